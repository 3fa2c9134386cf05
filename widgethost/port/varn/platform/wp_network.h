// The widget port's network layer for the script network objects: the handset's roaming and Wi-Fi state, the
// program's one data connection, thin socket operations with one-shot callbacks, deferred steps on the script
// timer table, and host-name lookups whose results are handed to the main thread. Main thread only, except that
// a lookup reports on a thread of its own (the port posts its result to the main thread's loop).
#pragma once

#include <cstdint>

// 1 while the handset reports roaming ("DEV_PHONE" / "Roaming"), else 0 (also when the status cannot be read).
int wp_is_roaming(void);
// 1 when the hardware Wi-Fi state has its "on" bit 0x10, else 0 (also when it cannot be read).
int wp_is_wifi_on(void);

// Result codes of the port.
constexpr int kWpsockFailed = -1;
constexpr int kWpsockInvalidSocket = -2;
constexpr int kWpsockInvalidArgument = -9;
constexpr int kWpnetAlreadyUp = -10;
constexpr int kWpsockInvalidKind = -16;
constexpr int kWpsockWouldBlock = -19;

// ---- The data connection. ----
// (status 0 connected, else the platform's negative status; user value).
typedef void (*wpnet_cb)(int status, intptr_t user);
// Brings the connection up on "PROFILE_WIFI" while Wi-Fi is on, else on "PROFILE_KR_MRX", and counts `holder`
// as one of its holders. 0: the callback follows. kWpnetAlreadyUp: the connection is up or being brought up;
// the requester already waiting keeps its callback (the caller goes on as if the connection were up). -7, -19 and
// -10 from the platform are passed on; any other refusal gives -1. A refused request holds nothing.
int wpnet_connect(wpnet_cb callback, intptr_t user, const void* holder);
// Drops `holder` (a holder never counted does nothing) and stops its callback; the last holder's release takes
// the connection down.
void wpnet_release(const void* holder);
// The platform's profile id in use: 0 while down, 1 while a request is pending or on the cellular profile, 4 on
// Wi-Fi.
int wpnet_profile(void);
// How many objects hold the connection.
int wpnet_holders(void);

// ---- Sockets. ----
// (socket, status 0 success or the platform's negative status, user value).
typedef void (*wpsock_cb)(int socket, int status, intptr_t user);
// (first IPv4 address in network order, all ones when the lookup failed; user value).
typedef void (*wpsock_host_cb)(uint32_t address, intptr_t user);

int wpsock_create(int family, int type);
int wpsock_connect(int socket, uint32_t address, uint16_t port, wpsock_cb callback, intptr_t user);
int wpsock_send(int socket, const void* bytes, int length);
// Count received; -19 when nothing is available; 0 when the connection failed or the peer closed it.
int wpsock_recv(int socket, void* buffer, int length);
int wpsock_sendto(int socket, const void* bytes, int length, uint32_t address, uint16_t port);
int wpsock_recvfrom(int socket, void* buffer, int length, uint32_t* address, uint16_t* port);
int wpsock_close(int socket);
int wpsock_bind(int socket, uint32_t address, uint16_t port);
int wpsock_set_accept_cb(int socket, wpsock_cb callback, intptr_t user);
int wpsock_set_read_cb(int socket, wpsock_cb callback, intptr_t user);
int wpsock_set_send_cb(int socket, wpsock_cb callback, intptr_t user);
int16_t wpsock_htons(uint16_t value);
int16_t wpsock_ntohs(uint16_t value);
uint32_t wpsock_htonl(uint32_t value);
uint32_t wpsock_ntohl(uint32_t value);
uint32_t wpsock_inet_aton(const char* text);
// Into a buffer of 16 bytes: 1, -18 or -1.
int wpsock_inet_ntoa(uint32_t address, char* buffer);

// Starts a lookup whose callback runs on the main thread: 0, -9 without a name or callback, -1 when it cannot
// be started. Several lookups may be under way at once; each reports to its own callback and user value.
int wpsock_gethostbyname(const char* name, wpsock_host_cb callback, intptr_t user);
// Detaches every pending lookup and one-shot socket callback made with this user value: they never run.
void wpsock_forget(intptr_t user);

// ---- Stalled peers. ----
// How long a socket may wait without a byte before its exchange ends in failure: the DWORD value
// "NetworkIdleLimitMs" of HKLM "Software\\Morvane\\VARN" when set above 0, else 60,000 ms. A connect, read
// or send callback that has not come within the limit of its request comes with kWpsockFailed; steps that poll a
// socket compare their own last byte with it.
int wpsock_idle_limit_ms(void);
// A monotonic clock in milliseconds, for the steps' last byte.
int64_t wpsock_now_ms(void);
// Whether a transfer whose last byte moved (or which began) at `sinceMs` has waited past the limit.
bool wpsock_idle_too_long(int64_t sinceMs);

// Calls the step with (socket, 0, user) 300 ms later on the main thread: 0; -9 without a step; -1 when the
// record cannot be made; kWpTimerFull (-12) when the timer table is full (the step then never runs).
int wpsock_read_later(int socket, wpsock_cb step, intptr_t user);
int wpsock_write_later(int socket, wpsock_cb step, intptr_t user);

// The event code of the lookup hand-over message (for tests that watch the loop).
int wpsock_lookup_event(void);
