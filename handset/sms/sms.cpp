// The short message library over the phone's log: a sent message is recorded
// with its destination, its text and the callback number it carries, and
// answered with a message id.
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "../cellcore/phone_log.h"
#include "../cellcore/records.h"
#include "internal.h"
#include "sms.h"

namespace {

constexpr char16_t kTextProtocol[] = u"Microsoft Text SMS Protocol";

std::mutex g_lock;
std::set<SMS_HANDLE>& handles() {
  static auto* h = new std::set<SMS_HANDLE>;
  return *h;
}
SMS_HANDLE g_next = 0x5301;

bool isOpen(SMS_HANDLE h) {
  std::lock_guard<std::mutex> lock(g_lock);
  return handles().count(h) != 0;
}

// An address's text, or false when it is not ended within its field.
bool addressText(const SMS_ADDRESS* a, std::string& out) {
  size_t n = 0;
  while (n < SMS_MAX_ADDRESS_LENGTH && a->ptsAddress[n]) ++n;
  if (n == 0 || n == SMS_MAX_ADDRESS_LENGTH) return false;
  out = hs::utf16ToUtf8(a->ptsAddress, n);
  return true;
}

// The callback number of the text protocol's provider data; false when its count does not fit.
bool callbackNumber(const BYTE* data, DWORD size, std::string& out) {
  out.clear();
  if (!data || size < SMS_CALLBACK_OFFSET) return size == 0;
  int32_t count = 0;
  std::memcpy(&count, data + SMS_CALLBACK_COUNT_OFFSET, sizeof count);
  if (count < 0 || count > SMS_CALLBACK_MAX || SMS_CALLBACK_OFFSET + static_cast<DWORD>(count) > size) return false;
  for (int32_t i = 0; i < count; ++i) {
    BYTE c = data[SMS_CALLBACK_OFFSET + i];
    out += c == 10 ? '*' : c == 11 ? '#' : static_cast<char>(c);
  }
  return true;
}

}  // namespace

extern "C" {

HRESULT SmsOpen(LPCWSTR protocol, DWORD modes, SMS_HANDLE* handle, HANDLE* messageAvailable) {
  if (!handle) return E_INVALIDARG;
  *handle = 0;
  if (!protocol || !hs::u16equalNoCase(protocol, kTextProtocol)) return SMS_E_INVALIDPROTOCOL;
  // Only sending is offered: receiving would need the event, which this handset never signals.
  if (modes != SMS_MODE_SEND || messageAvailable) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(g_lock);
  *handle = g_next++;
  handles().insert(*handle);
  return S_OK;
}

HRESULT SmsSendMessage(SMS_HANDLE handle, const SMS_ADDRESS*, const SMS_ADDRESS* destination, const void*,
                       const BYTE* data, DWORD dataSize, const BYTE* providerData, DWORD providerDataSize,
                       DWORD, DWORD, SMS_MESSAGE_ID* messageId) {
  if (!isOpen(handle)) return E_HANDLE;
  std::string to, callback;
  if (!destination || !addressText(destination, to) || (dataSize && !data) || dataSize % 2 != 0 ||
      !callbackNumber(providerData, providerDataSize, callback))
    return E_INVALIDARG;
  if (!hsphone::phoneAvailable()) return SMS_E_NOTAVAILABLE;
  std::u16string text(dataSize / 2, u'\0');
  if (dataSize) std::memcpy(&text[0], data, dataSize);
  hsrec::Lock lock("sms");
  auto id = static_cast<SMS_MESSAGE_ID>(hsphone::sentMessages().size() + 1);
  if (!hsphone::recordSentMessage(to, hs::utf16ToUtf8(text.c_str(), text.size()), callback)) return E_FAIL;
  if (messageId) *messageId = id;
  return S_OK;
}

HRESULT SmsClose(SMS_HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  return handles().erase(handle) ? S_OK : E_HANDLE;
}

}  // extern "C"
