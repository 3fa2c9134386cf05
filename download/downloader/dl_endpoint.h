/* The store endpoints the downloader asks, and the checks on what a store
   answer may put into a request address. */
#ifndef DL_ENDPOINT_H
#define DL_ENDPOINT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { DL_SERVER_PURCHASE = 0, DL_SERVER_AGENT = 1 };

/* "host:port" of the purchase or agent server, plain or secure, commercial or
   test, into out (size bytes): 1, or -1 when it does not fit. The hosts and
   ports are settings (HKLM "Software\Morvane\Downloader"), see dl_endpoint.cpp. */
int DL_Endpoint(int server, int secure, int test, char* out, size_t size);

/* 1 when the host is one of the four endpoints' hosts (letter case aside). */
int DL_IsStoreHost(const char* host);

/* A host name or dotted IPv4 address: letters, digits, '.' and '-' only. */
int DL_IsHostText(const char* text);
/* A decimal port from 1 to 65535, digits only. */
int DL_IsPortText(const char* text);
/* The first "http://" address in a notification's text (null when none),
   and its host into host (hostSize bytes): empty unless the address names a
   plain host, optionally with a decimal port, that fits. */
const char* DL_NotificationAddress(const char* text, char* host, size_t hostSize);
/* Percent-encodes every byte but letters, digits and "-._~" into out (size
   bytes): the length written, or -1 when it does not fit. */
int DL_PercentEncode(const char* text, char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
