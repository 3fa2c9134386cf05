// The operator profile and user-agent texts of the handset makers' libraries.
#include "profile_text.h"

#include <cctype>
#include <cstring>

#include "internal.h"

namespace hsoem {

namespace {

// Maps the first three digits of the number through the table and returns the prefix itself,
// padded with '0' to three characters, when it is not listed: "0161234567" gives "KTF", "12" gives
// "120" and an empty number gives "000".
std::string carrierCode(const std::string& number) {
  static const char* const kCodes[][2] = {{"011", "MRX"}, {"016", "KTF"}, {"017", "STI"},
                                          {"018", "HSP"}, {"019", "LGT"}, {"010", "010"}};
  std::string head = number.substr(0, 3);
  for (const auto& c : kCodes)
    if (head == c[0]) return c[1];
  head.resize(3, '0');
  return head;
}

}  // namespace

// The model keeps only its letters and digits, the last four of them, padded with '0': "SPH-W2400"
// gives "2400". The head is padded or cut to 25 characters, and digits 4 to 11 of the number
// follow. For "0161234567" these are "1234567", padded to "12345670". The whole text is always 44
// characters.
std::string composedText(const char* vendor) {
  std::string number = hs::profile("phone.number");
  std::string model;
  for (char c : hs::profile("model"))
    if (std::isalnum(static_cast<unsigned char>(c))) model += c;
  model = model.size() > 4 ? model.substr(model.size() - 4) : model;
  model.resize(4, '0');
  std::string text = hs::profile("roaming") == "on" ? "I10" : carrierCode(number);
  text += "63";
  text += vendor;
  text += model;
  text.resize(25, '0');
  std::string digits = number.size() > 3 ? number.substr(3, 8) : "";
  digits.resize(8, '0');
  return text + digits + ";;;;05;0450";
}

std::string textOf(const char* profileKey, const char* vendor) {
  std::string set = hs::profile(profileKey);
  return set.empty() ? composedText(vendor) : set;
}

// Needs room for the text and its terminating zero, so a 44-character text needs a size of at
// least 45. A null buffer or a negative size also gives -1.
int give(const std::string& text, char* buffer, int size) {
  if (!buffer || size < 0 || text.size() + 1 > static_cast<size_t>(size)) return -1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

}  // namespace hsoem
