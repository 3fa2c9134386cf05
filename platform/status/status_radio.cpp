// Radio interface queries. The radio answers on its own thread; the result
// callback only stores the text and signals the event the caller waits on.
#include "status_radio.h"

#include <cstring>
#include <mutex>
#include <string>

#include "ril.h"
#include "status_text.h"
#include "text_convert.h"
#include "varn_types.h"
#include "windows.h"

namespace varn {

namespace {

// Asks the radio interface layer for the subscriber number or the user identity and waits for its
// answer. radioQuery lets one caller through at a time, loads the library, creates an event and
// stores it in the shared Answers state. ask then looks up the entry points, opens the radio with
// the query kind as the callback parameter, sends the request and waits. onResult runs on the
// radio's thread, stores the text under the lock and signals. radioQuery then clears the event and
// copies the stored text out.
constexpr DWORD kAnswerWaitMs = 3000;
constexpr DWORD kRadioPort = 1;
constexpr DWORD kAskIdentity = 1;
constexpr DWORD kAskNumber = 2;
// Answers are cut to 255 bytes, so each text with its zero stays within 256.
constexpr size_t kTextBytes = 256;

using Initialize = HRESULT (*)(DWORD, RILRESULTCALLBACK, RILNOTIFYCALLBACK, DWORD, DWORD, HRIL*);
using Deinitialize = HRESULT (*)(HRIL);
using Request = HRESULT (*)(HRIL);

// Shared by the asking thread and the result callback. Event, answered and the texts are touched
// only under lock, while query is held for the whole of radioQuery.
struct Answers {
  std::mutex query;  // one query at a time
  std::mutex lock;
  HANDLE event = nullptr;
  bool answered = false;
  std::string number;    // at most 255 bytes
  std::string identity;  // at most 255 bytes
};

// Created on first use and never freed.
Answers& answers() {
  static Answers* a = new Answers;
  return *a;
}

// Takes bytes until the reported size, a zero byte or 255 bytes, whichever comes first. For
// example, size 300 with no zero gives 255 bytes.
std::string bounded(const char* text, size_t size) {
  size_t n = 0;
  while (n < size && n + 1 < kTextBytes && text[n]) ++n;
  return std::string(text, n);
}

// The event is signalled for every result, even a failed one, so the waiter wakes at once. In that
// case answered stays false and the stored text is unchanged.
void onResult(DWORD code, HRESULT, const void* data, DWORD size, DWORD param) {
  Answers& a = answers();
  std::lock_guard<std::mutex> g(a.lock);
  if (code == RIL_RESULT_OK && data) {
    if (param == kAskIdentity) {
      a.identity = bounded(static_cast<const char*>(data), size);
      a.answered = true;
    } else if (param == kAskNumber && size >= sizeof(RILSUBSCRIBERINFO)) {
      RILSUBSCRIBERINFO first;
      std::memcpy(&first, data, sizeof first);
      first.raAddress.wszAddress[MAXLENGTH_ADDRESS - 1] = 0;
      NarrowText number = narrowFromWide(first.raAddress.wszAddress);
      a.number = number ? bounded(number.get(), kTextBytes) : std::string();
      a.answered = true;
    }
  }
  if (a.event) SetEvent(a.event);
}

template <typename T>
T procedure(HMODULE library, const char* name) {
  return reinterpret_cast<T>(GetProcAddress(library, name));
}

// Opens the radio, asks, waits and closes: whether an answer came.
bool ask(HMODULE library, DWORD what) {
  auto init = procedure<Initialize>(library, "RIL_Initialize");
  auto deinit = procedure<Deinitialize>(library, "RIL_Deinitialize");
  Request request;
  if (what == kAskNumber) {
    request = procedure<Request>(library, "RIL_GetSubscriberNumbers");
  } else {
    request = procedure<Request>(library, "RIL_GetUserIdentity");
    // The identity is asked only when the library also exports RIL_GetCellTowerInfo. Otherwise the
    // query gives up as if the request were missing.
    if (!procedure<Request>(library, "RIL_GetCellTowerInfo")) request = nullptr;
  }
  if (!init || !deinit || !request) return false;
  HRIL ril = nullptr;
  if (FAILED(init(kRadioPort, onResult, nullptr, 0, what, &ril))) return false;
  Answers& a = answers();
  // A request counts as sent only with a positive result, and the wait ends after 3 seconds
  // without a signal.
  bool waited = request(ril) > 0 && WaitForSingleObject(a.event, kAnswerWaitMs) == WAIT_OBJECT_0;
  deinit(ril);
  std::lock_guard<std::mutex> g(a.lock);
  return waited && a.answered;
}

}  // namespace

int radioQuery(RadioQuery which, char* buffer, int size) {
  std::lock_guard<std::mutex> one(answers().query);
  HMODULE library = LoadLibraryW(u"ril.dll");
  if (!library) return VARN_FAILURE;
  Answers& a = answers();
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"GetUserIdEvent");
  if (!event) {
    FreeLibrary(library);
    return VARN_FAILURE;
  }
  {
    std::lock_guard<std::mutex> g(a.lock);
    a.event = event;
    a.answered = false;
  }
  bool answered = ask(library, which == RadioQuery::Number ? kAskNumber : kAskIdentity);
  std::string text;
  {
    std::lock_guard<std::mutex> g(a.lock);
    a.event = nullptr;
    text = which == RadioQuery::Number ? a.number : a.identity;
  }
  // The event is closed only after the shared pointer was cleared under the lock, so a late
  // callback finds no event to signal.
  CloseHandle(event);
  FreeLibrary(library);
  return answered ? giveText(text, buffer, size) : VARN_FAILURE;
}

}  // namespace varn
