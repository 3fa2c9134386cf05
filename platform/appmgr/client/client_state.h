// State the client core keeps between start-up and shut-down.
#pragma once
#include "windows.h"

// The event window that notices are posted to (null before start-up).
HWND appmgrEventWindow();
// Made when the collaboration pool is set up.
void appmgrCreateExchangeLock();

// Reserves a request on the request channel, copies its payload in and sends
// it; false when there is no request channel or the packet cannot be built or sent.
bool appmgrRequest(int category, int code, const void* payload, int length);
// A request on the request channel and its one-int answer; -1 when the exchange fails.
int appmgrRequestInt(int category, int code, const void* payload, int length);
