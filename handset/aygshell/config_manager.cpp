// The configuration manager's certificate-store service: a provisioning document's certificates are checked
// against their thumbprints and kept below the root, one file per certificate: certstores/<store>/<THUMBPRINT>.cer
// (the DER bytes). A document is checked whole before any of its certificates is kept.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cfgmgrapi.h"
#include "handset.h"
#include "hresult.h"
#include "internal.h"

namespace {

// One certificate from the document: the store folder it goes to, its thumbprint upper-cased to
// match sha1Hex, and its decoded DER bytes.
struct Certificate {
  std::string store, thumbprint;
  std::vector<unsigned char> der;
};

// Returns the attribute's text, or an empty string when the attribute is absent.
std::string attr(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

// Text and comment nodes between elements fail this test, so the loops over children skip them.
bool named(xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Whitespace is dropped first, so line-wrapped base64 decodes. After that, only whole 4-character
// groups are accepted, and empty input fails.
bool decodeBase64(const std::string& text, std::vector<unsigned char>& out) {
  std::string clean;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
  if (clean.empty() || clean.size() % 4) return false;
  out.assign(clean.size() / 4 * 3, 0);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" gives n = 3 with pad 2, which leaves one
  // byte.
  size_t pad = (clean.end()[-1] == '=') + (clean.end()[-2] == '=');
  out.resize(static_cast<size_t>(n) - pad);
  return true;
}

// Gives 40 upper-case hex digits, two per digest byte with the high nibble first; thumbprints are
// compared and stored in this form.
std::string sha1Hex(const std::vector<unsigned char>& der) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(der.data(), der.size(), digest);
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : digest) hex += kHex[b >> 4], hex += kHex[b & 15];
  return hex;
}

// A store's name becomes a folder of the root: plain names only.
bool plainName(const std::string& s) {
  // Separators and dot names are refused, and the length stays below 128, so a store is always one
  // folder directly under certstores.
  return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\") == std::string::npos && s.size() < 128;
}

// One CertificateStore characteristic: store characteristics holding thumbprint characteristics.
bool readStores(xmlNode* service, std::vector<Certificate>& out) {
  // Only characteristic elements count. Any bad store name or certificate makes the whole call
  // false, even after earlier certificates were pushed into out.
  for (xmlNode* store = service->children; store; store = store->next) {
    if (!named(store, "characteristic")) continue;
    std::string storeName = attr(store, "type");
    if (!plainName(storeName)) return false;
    for (xmlNode* cert = store->children; cert; cert = cert->next) {
      if (!named(cert, "characteristic")) continue;
      Certificate c{storeName, attr(cert, "type"), {}};
      for (char& ch : c.thumbprint) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      bool encoded = false;
      // With several EncodedCertificate parms the last one decides, so a failed decode after a
      // good one still fails.
      for (xmlNode* parm = cert->children; parm; parm = parm->next)
        if (named(parm, "parm") && attr(parm, "name") == "EncodedCertificate")
          encoded = decodeBase64(attr(parm, "value"), c.der);
      // The thumbprint must equal the digest of the bytes exactly, so it is always 40 hex digits
      // when later used as a file name.
      if (!encoded || c.der.empty() || c.thumbprint != sha1Hex(c.der)) return false;
      out.push_back(c);
    }
  }
  return true;
}

bool keep(const Certificate& c) {
  const char* root = HsRoot();
  if (!root) return false;
  std::string dir = std::string(root) + "/certstores";
  // The mkdir result is ignored because the folder may already exist; a real failure shows when
  // the file is written.
  mkdir(dir.c_str(), 0700);
  dir += "/" + c.store;
  mkdir(dir.c_str(), 0700);
  return HsReplaceFile((dir + "/" + c.thumbprint + ".cer").c_str(), c.der.data(), c.der.size()) == 0;
}

}  // namespace

extern "C" HRESULT DMProcessConfigXML(LPCWSTR xmlIn, DWORD flags, LPWSTR* xmlOut) {
  // Cleared first so the caller sees null on every failure path.
  if (xmlOut) *xmlOut = nullptr;
  if (!xmlIn || !xmlOut) return E_INVALIDARG;
  std::string text = hs::utf16ToUtf8(xmlIn);
  // XML_PARSE_NONET keeps the parser from fetching anything over the network.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "provisioning.xml", "UTF-8",
                              XML_PARSE_NONET);
  xmlNode* top = doc ? xmlDocGetRootElement(doc) : nullptr;
  std::vector<Certificate> certificates;
  // Only the top element's direct children are walked, and the walk stops at the first bad
  // CertificateStore.
  bool ok = top && named(top, "wap-provisioningdoc");
  for (xmlNode* n = top ? top->children : nullptr; ok && n; n = n->next)
    if (named(n, "characteristic") && attr(n, "type") == "CertificateStore") ok = readStores(n, certificates);
  // The document is freed on both outcomes; each Certificate holds its own copies of the strings
  // and bytes.
  if (doc) xmlFreeDoc(doc);
  if (!ok) return E_INVALIDARG;
  // Without CFGFLAG_PROCESS the document is only checked and nothing is written.
  if (flags & CFGFLAG_PROCESS)
    for (const auto& c : certificates)
      if (!keep(c)) return E_FAIL;
  // On success the output is a copy of the input, terminator included, allocated with new[].
  size_t n = hs::u16len(xmlIn);
  *xmlOut = new WCHAR[n + 1];
  std::memcpy(*xmlOut, xmlIn, (n + 1) * sizeof(WCHAR));
  return S_OK;
}
