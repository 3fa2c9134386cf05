// libFuzzer target of the HTTP/1.0 client's text readers: the input's first byte picks a split point; the bytes
// after it go to the head reader one at a time, then every lookup runs over what it kept (keys taken from the
// input too), and the whole input goes to the URL splitter and the length parser.
#include <cstdint>
#include <cstring>
#include <string>

#include "wp_http_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string url = text.substr(0, text.find('\0'));
  WphttpUrl parts;
  if (wphttp_split_url(url.c_str(), &parts)) wphttp_host_is_literal(parts.host);
  wphttp_text_is_clean(url.c_str());
  wphttp_parse_length(url.c_str());

  static WphttpLines head;
  std::memset(&head, 0, sizeof head);
  size_t keyLength = size ? data[0] % 24 : 0;
  std::string key = text.substr(size ? 1 : 0, keyLength);
  key = key.substr(0, key.find('\0'));
  for (size_t i = 1 + keyLength; i < size; ++i)
    if (wphttp_head_take(&head, data[i]) != 0) break;

  char out[300];
  wphttp_head_status_code(&head);
  wphttp_head_status_text(&head, out, 17);
  wphttp_head_status_text(&head, out, sizeof out);
  wphttp_head_field(&head, key.c_str(), out, sizeof out);
  wphttp_head_field(&head, "Content-Length", out, 16);
  wphttp_parse_length(out);
  wphttp_request_field(&head, key.c_str(), out, 256);
  return 0;
}
