// A download descriptor for the tests: one product with one media object and
// two icons, its addresses filled in, any part replaced by an edit.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace omadl_test {

using Edits = std::vector<std::pair<std::string, std::string>>;

// The descriptor with each edit's first text replaced by its second, in order.
inline std::string descriptor(const Edits& edits = {}) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<media xmlns=\"urn:oma:xml:dl:dd:2.0\" DDVersion=\"2.0\">\n"
      "  <vendor><name>MRX</name><home>http://mrx.example/</home><support>help</support></vendor>\n"
      "  <product>\n"
      "    <name>Puzzle</name>\n"
      "    <compound>true</compound>\n"
      "    <installNotifyURI>NOTIFY</installNotifyURI>\n"
      "    <iconURI>ICON1</iconURI>\n"
      "    <iconURI>ICON2</iconURI>\n"
      "    <mediaObject>\n"
      "      <name>Puzzle game</name>\n"
      "      <size>SIZE</size>\n"
      "      <type>application/vnd.ms-cab-compressed</type>\n"
      "      <objectID>P0001</objectID>\n"
      "      <objectVersion>1.2</objectVersion>\n"
      "      <server>SERVER</server>\n"
      "      <infoURL>INFO</infoURL>\n"
      "      <iconURI>ICON1</iconURI>\n"
      "      <iconURI>ICON2</iconURI>\n"
      "      <addInfo key=\"ID\" value=\"0000123\"/>\n"
      "      <addInfo key=\"player_progname\" value=\"player\" />\n"
      "      <suppressUserConfirmation>Always</suppressUserConfirmation>\n"
      "      <progressiveDownloadFlag>TRUE</progressiveDownloadFlag>\n"
      "    </mediaObject>\n"
      "  </product>\n"
      "  <nextURL>http://mrx.example/next</nextURL>\n"
      "</media>\n";
  for (const auto& e : edits) {
    size_t at = text.find(e.first);
    if (at != std::string::npos) text.replace(at, e.first.size(), e.second);
  }
  return text;
}

}  // namespace omadl_test
