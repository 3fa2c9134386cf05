// A library handler for the collaboration tests: it only says that it was chosen and released.
extern "C" int TCLB_dllInit(void) { return 1; }
extern "C" int TCLB_dllClose(void) { return 1; }
