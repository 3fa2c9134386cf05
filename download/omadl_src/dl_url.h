// Splitting a URL into the host, port and path of a request.
#pragma once
#include "dl_records.h"

// Sets host, port, path and the "Host" header of the request from the URL.
// 1 when set; 0 when the URL does not begin with the scheme "http" or "https"
// (in any case) and "://", or its authority is not followed by a "/" (nothing
// is set, so the request has no "Host"); -9 when a part does
// not fit its field or the port is no number of 1 to 65535 (nothing is set).
int DL_SplitURL(OMAdl_Request* request, const char* url);
