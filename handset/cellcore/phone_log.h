// What the handset was asked to do with its phone, kept in the root for tests
// and handsetctl: ROOT/phone/calls (one placed call a line: the number, and a
// tab and "video" for a video call) and
// ROOT/phone/sms-sent (one sent message a line: number, tab, text, and a tab and the
// callback number when the message carries one), in UTF-8.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace hsphone {

constexpr const char* kCallsFile = "phone/calls";
constexpr const char* kSentFile = "phone/sms-sent";

bool recordCall(const std::string& number, bool video = false);
bool recordSentMessage(const std::string& number, const std::string& text, const std::string& callback = "");
std::vector<std::string> calls();
std::vector<std::pair<std::string, std::string>> sentMessages();

// Whether the phone can place calls and send messages now (radio on, SIM present).
bool phoneAvailable();

}  // namespace hsphone
