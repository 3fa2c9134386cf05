// Voice calls: the telephony request that hands a number to the handset's dialer.
#pragma once
#include "ce_types.h"

#define TAPIERR_NOREQUESTRECIPIENT (-2L)
#define TAPIERR_REQUESTQUEUEFULL (-3L)
#define TAPIERR_INVALDESTADDRESS (-4L)
#define TAPIERR_REQUESTFAILED (-16L)

extern "C" {
// Places a voice call to the number: 0 when the dialer takes it, else a
// TAPIERR_ code (no number, or the radio is off).
LONG tapiRequestMakeCall(LPCWSTR destAddress, LPCWSTR appName, LPCWSTR calledParty, LPCWSTR comment);
}
