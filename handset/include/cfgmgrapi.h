// The handset's configuration manager: provisioning documents ("wap-provisioningdoc") handed to its
// configuration services. The handset knows one service, the certificate stores.
#pragma once
#include "ce_types.h"
#include "hresult.h"

#define CFGFLAG_PROCESS 0x0001
#define CFGFLAG_METADATA 0x0002

extern "C" {
/* Applies the document with CFGFLAG_PROCESS: each certificate of a "CertificateStore" characteristic
   (store, then the certificate's SHA-1 thumbprint, then its "EncodedCertificate" in Base64 and an optional
   "Role") is checked against its thumbprint and kept in that store (handsetctl certs). S_OK, or E_INVALIDARG
   for a document that is not one or holds a certificate that does not match, with no store changed. The
   answer document is a new copy of the input that the caller frees with delete[] (null on failure). */
HRESULT DMProcessConfigXML(LPCWSTR xmlIn, DWORD flags, LPWSTR* xmlOut);
}
