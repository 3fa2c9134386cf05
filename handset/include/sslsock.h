// Secure sockets of the handset's Winsock: the socket option that makes a
// socket secure and the WSAIoctl controls that configure and start TLS.
#pragma once
#include "winsock2.h"

// setsockopt(s, SOL_SOCKET, SO_SECURE, &value, sizeof value) with value SO_SEC_SSL.
#define SO_SECURE 0x2001
#define SO_SEC_SSL 0x2004

// WSAIoctl controls.
#define SO_SSL_SET_FLAGS 0x90730002u        // in: DWORD flags
#define SO_SSL_SET_PROTOCOLS 0x90730003u    // in: SSLPROTOCOLS
#define SO_SSL_SET_PEERNAME 0x90730004u     // in: the expected server name (narrow text, also sent as SNI)
#define SO_SSL_SET_VALIDATE_CERT_HOOK 0x90730008u  // in: SSLVALIDATECERTHOOK
#define SO_SSL_PERFORM_HANDSHAKE 0x1073000Du

// Flag of SO_SSL_SET_FLAGS: no handshake at connect; SO_SSL_PERFORM_HANDSHAKE starts it.
#define SSL_FLAG_DEFER_HANDSHAKE 0x0008

typedef struct SSLPROTOCOL {
  DWORD dwProtocol;
  DWORD dwVersion;
  DWORD dwFlags;
} SSLPROTOCOL;
typedef struct SSLPROTOCOLS {
  DWORD dwCount;
  SSLPROTOCOL ProtocolList[1];
} SSLPROTOCOLS;

#ifndef HS_BLOB_DEFINED
#define HS_BLOB_DEFINED
typedef struct _BLOB {
  ULONG cbSize;
  BYTE* pBlobData;
} BLOB, *LPBLOB;
#endif

// The certificate hook: called during the handshake with the server's
// certificate (DER, chain length 1) and the handset's verdict on it in
// dwFlags (0: the chain leads to a trusted root and the certificate names the
// expected peer). It answers SSL_ERR_OKAY to accept.
#define SSL_CERT_X509 1
#define SSL_ERR_OKAY 0
#define SSL_ERR_BAD_DATA 1
#define SSL_ERR_CERT_UNKNOWN 5
#define SSL_CERT_FLAG_ISSUER_UNKNOWN 0x0001
#define SSL_CERT_FLAG_NAME_MISMATCH 0x0100
typedef int (*SSLVALIDATECERTFUNC)(DWORD dwType, LPVOID pvArg, DWORD dwChainLen, LPBLOB pCertChain, DWORD dwFlags);
typedef struct SSLVALIDATECERTHOOK {
  SSLVALIDATECERTFUNC HookFunc;
  LPVOID pvArg;
} SSLVALIDATECERTHOOK;

// The trusted roots: a PEM file in the handset root.
#define HS_TRUSTED_ROOTS_FILE "trusted_roots.pem"

int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
             LPVOID overlapped, LPVOID completion);
