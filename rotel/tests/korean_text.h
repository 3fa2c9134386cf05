// Korean test texts: written in UTF-8 and turned into the toolkit's code page (CP949) with iconv; results go back
// through iconv, which refuses any text with a character cut in two.
#pragma once
#include <iconv.h>

#include <string>

namespace korean_text {

// The bytes converted; ok (when given) tells whether every byte was converted.
inline std::string convert(const std::string& in, const char* to, const char* from, bool* ok = nullptr) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return std::string();
  }
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = &out[0];
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (ok) *ok = r != static_cast<size_t>(-1) && srcLeft == 0;
  out.resize(out.size() - dstLeft);
  return out;
}

// CP949 bytes from UTF-8 text.
inline std::string cp949(const std::string& utf8) { return convert(utf8, "CP949", "UTF-8"); }

// True when the bytes are whole CP949 characters.
inline bool decodes(const std::string& bytes) {
  bool ok = false;
  convert(bytes, "UTF-8", "CP949", &ok);
  return ok;
}

}  // namespace korean_text
