/* Data connections over the cellular network or Wi-Fi, and non-blocking IPv4 sockets with main-thread callbacks. */
#ifndef VARN_NETWORK_H
#define VARN_NETWORK_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Network kinds of the connection profiles. */
#define TNETWORK_KIND_CELLULAR 1
#define TNETWORK_KIND_WIFI 4

/* Called on the main thread: network kind, status (1 connected, -52 lost or
   failed) and the user value given with the request. */
typedef void (*TNETWORK_ConnectCB)(int kind, int status, intptr_t user);

/* profile: "PROFILE_KR_MRX" (cellular) or "PROFILE_WIFI". */
int TNETWORK_ConnectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user);
int TNETWORK_DisconnectNetwork(int kind);
int TNETWORK_GetDisconnectNetworkLinger(intptr_t unused, int32_t* linger);
int TNETWORK_SetDisconnectNetworkLinger(intptr_t unused, int32_t linger);
/* Kind 4: 4 while Wi-Fi is connected, else 0; any other kind -16. */
int TNETWORK_GetNetworkStatus(int kind);
void TNETWORK_Initialize(void);
void TNETWORK_Finalize(void);

/* Socket families and types. */
#define TNETWORK_AF_INET 2
#define TNETWORK_SOCK_STREAM 1
#define TNETWORK_SOCK_DGRAM 2

/* Socket options. */
#define TNETWORK_OPT_REUSEADDR 4
#define TNETWORK_OPT_NODELAY 8
#define TNETWORK_OPT_LINGER 64

/* Notice kinds and statuses of the socket callbacks. */
#define TNETWORK_NOTICE_ACCEPT 0
#define TNETWORK_NOTICE_CONNECT 1
#define TNETWORK_NOTICE_READ 2
#define TNETWORK_NOTICE_SEND 3

/* A socket handle is a positive number that names one socket until it is
   closed; it is never given to another socket. Callbacks run on the main
   thread as callback(socket, status 1 ready or -1 failed, user value). */
typedef void (*TNETWORK_SocketCB)(int socket, int status, intptr_t user);
/* Called on the lookup's own thread (not the main thread) with the first
   IPv4 address (network byte order), or 0xFFFFFFFF when the lookup failed. */
typedef void (*TNETWORK_HostCB)(uint32_t address, intptr_t user);

/* Addresses and ports are in network byte order. */
int TNETWORK_SocketCreate(int family, int type);
int TNETWORK_SocketClose(int socket);
int TNETWORK_SocketBind(int socket, uint32_t address, uint16_t port);
int TNETWORK_SocketConnect(int socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user);
int TNETWORK_Listen(int socket, int backlog);
int TNETWORK_Accept(int socket, uint32_t* address, uint32_t* port);
int TNETWORK_SetAcceptCB(int socket, TNETWORK_SocketCB callback, intptr_t user);
int TNETWORK_SetSendCB(int socket, TNETWORK_SocketCB callback, intptr_t user);
int TNETWORK_SetReadCB(int socket, TNETWORK_SocketCB callback, intptr_t user);
int TNETWORK_SocketSend(int socket, const void* bytes, int length);
int TNETWORK_SocketSendTo(int socket, const void* bytes, int length, uint32_t address, uint16_t port);
int TNETWORK_SocketRecv(int socket, void* buffer, int length);
int TNETWORK_SocketRecvFrom(int socket, void* buffer, int length, uint32_t* address, uint32_t* port);
int TNETWORK_GetHostByName(const char* name, TNETWORK_HostCB callback, intptr_t user);

uint32_t TNETWORK_Htonl(uint32_t value);
uint32_t TNETWORK_Ntohl(uint32_t value);
uint16_t TNETWORK_Htons(uint16_t value);
uint16_t TNETWORK_Ntohs(uint16_t value);
int TNETWORK_InetAton(const char* text, uint32_t* address);
int TNETWORK_InetNtoa(uint32_t address, char* buffer, int size);
int TNETWORK_GetSocketOption(int socket, int option, void* value, int length);
int TNETWORK_SetSocketOption(int socket, int option, const void* value, int length);

VARN_END_DECLS

#endif
