// The store's settings under HKLM "Software\Morvane\Store", which the
// self-upgrade program reads too: one rule for each value, wherever it is read.
#pragma once

// The value's text (printable ASCII only) into `out`; false (and the empty
// text) when it is missing, not text, or does not fit.
bool QVLStd_readStoreSetting(const char* name, char* out, int size);
// The session value of the "Cookie" header: the "SessionValue" setting when it
// is fit for a header line (characters 0x21 to 0x7E, no ';'), else the build's
// value. Never traced.
void QVLStd_getSessionValue(char* out, int size);
