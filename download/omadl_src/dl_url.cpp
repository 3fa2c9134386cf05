// URL split: the authority after the scheme up to the first "/", the path
// (query included) from there. Every part is checked against its field before
// anything is written, so a refused URL leaves the request as it was.
#include "dl_url.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

int DL_SplitURL(OMAdl_Request* request, const char* url) {
  if (!request || !url) return -9;
  // The scheme is what comes before the first ':' and nothing else: an "http://" further on (in a query, after
  // another scheme) names no server.
  const char* colonAfterScheme = std::strchr(url, ':');
  if (!colonAfterScheme || std::strncmp(colonAfterScheme, "://", 3) != 0) return 0;
  size_t schemeLength = static_cast<size_t>(colonAfterScheme - url);
  bool secure;
  if (schemeLength == 5 && strncasecmp(url, "https", 5) == 0)
    secure = true;
  else if (schemeLength == 4 && strncasecmp(url, "http", 4) == 0)
    secure = false;
  else
    return 0;
  const char* authority = colonAfterScheme + 3;
  const char* slash = std::strchr(authority, '/');
  if (!slash) return 0;

  size_t authorityLength = static_cast<size_t>(slash - authority);
  size_t pathLength = std::strlen(slash);
  if (authorityLength == 0 || authorityLength >= sizeof(DLHeader::value) || pathLength >= sizeof request->path)
    return -9;
  char hostPort[sizeof(DLHeader::value)] = {};
  std::memcpy(hostPort, authority, authorityLength);

  // The scheme decides the transport: "https" goes over TLS, by default to port 443.
  char host[kDLHostSize] = {};
  int port = secure ? 443 : 80;
  const char* colon = std::strchr(hostPort, ':');
  size_t hostLength = colon ? static_cast<size_t>(colon - hostPort) : authorityLength;
  if (hostLength == 0 || hostLength >= sizeof host) return -9;
  std::memcpy(host, hostPort, hostLength);
  if (colon) {
    char* end = nullptr;
    long value = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1 || *end || value < 1 || value > 65535) return -9;
    port = static_cast<int>(value);
  }

  int rc = DLhdr_Value(request->headers, "Host") ? DLhdr_SetValue(request->headers, "Host", hostPort)
                                                 : DLhdr_Add(request->headers, "Host", hostPort);
  if (rc != 1) return rc == -1 ? -17 : rc;
  std::memset(request->host, 0, sizeof request->host);
  std::memcpy(request->host, host, hostLength);
  request->port = port;
  request->secure = secure ? 1 : 0;
  std::memset(request->path, 0, sizeof request->path);
  std::memcpy(request->path, slash, pathLength);
  request->pathLength = static_cast<int>(pathLength);
  return 1;
}
