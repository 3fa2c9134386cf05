// The SIM manager over the simulated SIM card (sim_store.h): open handles, the
// capabilities, the phone book, its group names and the message stores.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "internal.h"
#include "records.h"
#include "sim_store.h"
#include "simmgr.h"

namespace {

// Live SIM handles are plain numbers, not pointers: they start at 0x5100 and step by 4, and a
// closed one is not handed out again.
struct Handles {
  std::mutex lock;
  std::set<uintptr_t> open;
  uintptr_t next = 0x5100;
};

Handles& handles() {
  // The table is allocated and never destroyed, so a call made while other statics are being torn
  // down still finds it.
  static Handles* h = new Handles;
  return *h;
}

// Every entry point checks this first: a handle never issued, or already closed, gives
// E_INVALIDARG.
bool isOpen(HSIM sim) {
  Handles& h = handles();
  std::lock_guard<std::mutex> g(h.lock);
  return h.open.count(reinterpret_cast<uintptr_t>(sim)) != 0;
}

// Wide text of a fixed field: up to its first zero, never past the field.
std::string fromField(const WCHAR* text, size_t capacity) {
  // The count stops at `capacity`, so a field with no terminating zero is read only to its end.
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return hs::utf16ToUtf8(text, n);
}

// Fills a fixed wide field, cut to fit with its terminating zero.
void toField(WCHAR* field, size_t capacity, const std::string& utf8) {
  std::u16string w = hs::utf8ToUtf16(utf8);
  // Capacity counts the terminating zero: with capacity 4, "hello" is cut to "hel" and 4 units are
  // copied. Callers pass fixed field sizes, or a size already checked to be nonzero.
  if (w.size() >= capacity) w.resize(capacity - 1);
  std::memcpy(field, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
}

bool pbStorageOk(DWORD storage, const hssim::Capacity& c) {
  // A storage must have exactly one bit set, and that bit must be in the card's mask. With the
  // mask 0x1F, 0x4 passes, while 0x6 (two bits), 0x20 (not on the card) and 0 fail.
  return storage && (storage & (storage - 1)) == 0 && (storage & c.storages);
}

// Only the broadcast store and the SIM store hold messages.
bool smsStorageOk(DWORD storage) { return storage == SIM_SMSSTORAGE_BROADCAST || storage == SIM_SMSSTORAGE_SIM; }

std::string timeText(const SYSTEMTIME& t) {
  char b[32];
  // The modulo keeps each field to its width, so the text is always 14 digits, which is the only
  // form timeOf accepts.
  std::snprintf(b, sizeof b, "%04u%02u%02u%02u%02u%02u", t.wYear % 10000u, t.wMonth % 100u, t.wDay % 100u,
                t.wHour % 100u, t.wMinute % 100u, t.wSecond % 100u);
  return b;
}

SYSTEMTIME timeOf(const std::string& text) {
  SYSTEMTIME t{};
  auto part = [&](size_t at, size_t n) -> WORD {
    // A part past the end of the text gives 0; stoul only ever sees digits, because the check
    // below runs first.
    return at + n <= text.size() ? static_cast<WORD>(std::stoul(text.substr(at, n))) : 0;
  };
  // Any text that is not exactly 14 digits, the empty string included, gives an all-zero
  // SYSTEMTIME.
  if (text.size() == 14 && text.find_first_not_of("0123456789") == std::string::npos) {
    t.wYear = part(0, 4), t.wMonth = part(4, 2), t.wDay = part(6, 2);
    t.wHour = part(8, 2), t.wMinute = part(10, 2), t.wSecond = part(12, 2);
  }
  return t;
}

}  // namespace

extern "C" {

// The callback and the flags are ignored. The out handle is cleared first, so a caller never keeps
// a stale value after a failure.
HRESULT SimInitialize(DWORD, SIMCALLBACK, DWORD, LPHSIM sim) {
  if (!sim) return E_INVALIDARG;
  *sim = nullptr;
  if (!hssim::present()) return SIM_E_NOSIM;
  Handles& h = handles();
  std::lock_guard<std::mutex> g(h.lock);
  uintptr_t id = h.next;
  h.next += 4;
  h.open.insert(id);
  *sim = reinterpret_cast<HSIM>(id);
  return S_OK;
}

HRESULT SimDeinitialize(HSIM sim) {
  Handles& h = handles();
  std::lock_guard<std::mutex> g(h.lock);
  // erase returns how many entries it removed, so closing the same handle a second time gives
  // E_INVALIDARG.
  return h.open.erase(reinterpret_cast<uintptr_t>(sim)) ? S_OK : E_INVALIDARG;
}

HRESULT SimGetDevCaps(HSIM sim, DWORD, LPSIMCAPS caps) {
  if (!isOpen(sim) || !caps) return E_INVALIDARG;
  hssim::Capacity c = hssim::capacity();
  // The caller's cbSize survives the memset; the other fields are zero unless set below.
  DWORD size = caps->cbSize;
  std::memset(caps, 0, sizeof *caps);
  caps->cbSize = size;
  caps->dwParams = 0xFF;
  caps->dwPBStorages = c.storages;
  caps->dwMinPBIndex = 1;
  // Indices run from 1 to `entries` in each storage.
  caps->dwMaxPBIndex = c.entries;
  // The lengths leave room for the terminating zero of the fixed fields.
  caps->dwMaxPBEAddressLength = MAX_LENGTH_ADDRESS - 1;
  caps->dwMaxPBETextLength = MAX_LENGTH_PHONEBOOKENTRYTEXT - 1;
  caps->dwMaxPBEAdditionalNumbers = c.moreNumbers;
  caps->dwMaxPBEEmailAddresses = c.emails;
  caps->dwSMSStorages = SIM_SMSSTORAGE_BROADCAST | SIM_SMSSTORAGE_SIM;
  return S_OK;
}

HRESULT SimReadPhonebookEntry(HSIM sim, DWORD storage, DWORD index, LPSIMPHONEBOOKENTRY entry) {
  if (!isOpen(sim) || !entry) return E_INVALIDARG;
  hssim::Capacity cap = hssim::capacity();
  if (!pbStorageOk(storage, cap)) return E_INVALIDARG;
  // The storage is checked before the index, so a bad storage gives E_INVALIDARG even when the
  // index is also out of range.
  if (index < 1 || index > cap.entries) return SIM_E_INVALIDINDEX;
  // Each call reads the whole phone book again; the first entry with the same storage and index is
  // the one used.
  for (const auto& c : hssim::contacts()) {
    if (c.storage != storage || c.index != index) continue;
    DWORD size = entry->cbSize;
    std::memset(entry, 0, sizeof *entry);
    entry->cbSize = size;
    // Only the main number and the name are returned here; a second name, additional numbers and
    // e-mail addresses are stored but not reported.
    entry->dwParams = SIM_PARAM_PBE_ADDRESS | SIM_PARAM_PBE_ADDRESS_TYPE | SIM_PARAM_PBE_NUMPLAN | SIM_PARAM_PBE_TEXT;
    toField(entry->lpszAddress, MAX_LENGTH_ADDRESS, c.main.number);
    entry->dwAddressType = c.main.type;
    entry->dwNumPlan = c.main.plan;
    toField(entry->lpszText, MAX_LENGTH_PHONEBOOKENTRYTEXT, c.name);
    return S_OK;
  }
  return SIM_E_NOTFOUND;
}

HRESULT SimWritePhonebookEntryEx(HSIM sim, DWORD storage, DWORD index, const SIMPHONEBOOKENTRYEX* entry) {
  if (!isOpen(sim) || !entry) return E_INVALIDARG;
  hssim::Capacity cap = hssim::capacity();
  if (!pbStorageOk(storage, cap)) return E_INVALIDARG;
  // Fields whose flag is clear keep the Contact defaults (empty text, 0).
  DWORD p = entry->dwParams;
  hssim::Contact c;
  c.storage = storage;
  if (p & SIM_PARAM_PBE_ADDRESS) c.main.number = fromField(entry->lpszAddress, MAX_LENGTH_ADDRESS);
  if (p & SIM_PARAM_PBE_ADDRESS_TYPE) c.main.type = entry->dwAddressType;
  if (p & SIM_PARAM_PBE_NUMPLAN) c.main.plan = entry->dwNumPlan;
  if (p & SIM_PARAM_PBE_TEXT) c.name = fromField(entry->lpszText, MAX_LENGTH_PHONEBOOKENTRYTEXT);
  if (p & SIM_PARAM_PBE_SECONDNAME) c.secondName = fromField(entry->lpszSecondName, MAX_LENGTH_PHONEBOOKENTRYTEXT);
  if (p & SIM_PARAM_PBE_ADDITIONALNUMBERS) {
    DWORD n = entry->dwAdditionalNumberCount;
    // A count above the card's limit, or a nonzero count with no array, is refused before anything
    // is read or written.
    if (n > cap.moreNumbers || (n && !entry->lpAdditionalNumbers)) return E_INVALIDARG;
    for (DWORD i = 0; i < n; ++i) {
      const SIMPHONEBOOKADDITIONALNUMBER& a = entry->lpAdditionalNumbers[i];
      c.moreNumbers.push_back({fromField(a.lpszAddress, MAX_LENGTH_ADDRESS), a.dwAddressType, a.dwNumPlan});
    }
  }
  if (p & SIM_PARAM_PBE_EMAILS) {
    DWORD n = entry->dwEmailCount;
    if (n > cap.emails || (n && !entry->lpEmailAddresses)) return E_INVALIDARG;
    for (DWORD i = 0; i < n; ++i)
      c.emails.push_back(fromField(entry->lpEmailAddresses[i].lpszAddress, MAX_LENGTH_ADDRESS));
  }
  // The lock is taken only after the input is checked and copied. It covers the whole
  // read-change-write, so writers in other processes don't lose each other's entries, and it is
  // released on every return.
  hsrec::Lock lock("sim");
  auto all = hssim::contacts();
  if (index == SIM_PBINDEX_FIRSTAVAILABLE) {
    // With indices 1, 2 and 4 used in this storage, the new entry gets 3.
    index = hssim::firstFree(all, storage, cap.entries);
    if (!index) return SIM_E_MEMORYFULL;
  } else if (index < 1 || index > cap.entries) {
    return SIM_E_INVALIDINDEX;
  }
  c.index = index;
  // An entry already at this slot is removed and the new one appended, so the file's order is not
  // index order.
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it->storage == storage && it->index == index) {
      all.erase(it);
      break;
    }
  all.push_back(c);
  return hssim::saveContacts(all) ? S_OK : SIM_E_SIMFAILURE;
}

HRESULT SimDeletePhonebookEntry(HSIM sim, DWORD storage, DWORD index) {
  if (!isOpen(sim)) return E_INVALIDARG;
  hssim::Capacity cap = hssim::capacity();
  if (!pbStorageOk(storage, cap)) return E_INVALIDARG;
  // Deleting shares the read path's checks: E_INVALIDARG for a bad storage, then
  // SIM_E_INVALIDINDEX for an index out of range.
  if (index < 1 || index > cap.entries) return SIM_E_INVALIDINDEX;
  hsrec::Lock lock("sim");
  auto all = hssim::contacts();
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it->storage == storage && it->index == index) {
      all.erase(it);
      return hssim::saveContacts(all) ? S_OK : SIM_E_SIMFAILURE;
    }
  return SIM_E_NOTFOUND;
}

// The group number is not range-checked: an unknown one gives SIM_E_NOTFOUND. The name is cut to
// `chars` - 1 characters plus a zero.
HRESULT SimReadPhonebookGroupName(HSIM sim, DWORD group, LPWSTR name, DWORD chars) {
  if (!isOpen(sim) || !name || chars == 0) return E_INVALIDARG;
  for (const auto& g : hssim::groups())
    if (g.index == group) {
      toField(name, chars, g.name);
      return S_OK;
    }
  return SIM_E_NOTFOUND;
}

HRESULT SimGetSmsStorageStatus(HSIM sim, DWORD storage, DWORD* used, DWORD* total) {
  if (!isOpen(sim) || !smsStorageOk(storage) || !used || !total) return E_INVALIDARG;
  DWORD n = 0;
  // Each matching message adds 1; the comparison's bool converts to 0 or 1.
  for (const auto& m : hssim::messages()) n += m.storage == storage;
  *used = n;
  *total = hssim::capacity().messages;
  return S_OK;
}

HRESULT SimReadMessage(HSIM sim, DWORD storage, DWORD index, LPSIMMESSAGE message) {
  // Message indices are not range-checked here: an unused one simply gives SIM_E_NOTFOUND.
  if (!isOpen(sim) || !smsStorageOk(storage) || !message) return E_INVALIDARG;
  for (const auto& m : hssim::messages()) {
    if (m.storage != storage || m.index != index) continue;
    DWORD size = message->cbSize;
    std::memset(message, 0, sizeof *message);
    message->cbSize = size;
    message->dwParams = SIM_PARAM_MSG_ALL;
    toField(message->lpszAddress, MAX_LENGTH_ADDRESS, m.address.number);
    message->dwAddressType = m.address.type;
    message->dwNumPlan = m.address.plan;
    message->stReceiveTime = timeOf(m.time);
    // A stored header longer than the field is cut to MAX_LENGTH_HEADER bytes.
    message->cbHdrLength = static_cast<DWORD>(std::min<size_t>(m.header.size(), MAX_LENGTH_HEADER));
    std::memcpy(message->rgbHeader, m.header.data(), message->cbHdrLength);
    toField(message->lpszMessage, MAX_LENGTH_MESSAGE, m.text);
    return S_OK;
  }
  return SIM_E_NOTFOUND;
}

HRESULT SimWriteMessage(HSIM sim, DWORD storage, DWORD* index, const SIMMESSAGE* message) {
  if (!isOpen(sim) || !smsStorageOk(storage) || !index || !message) return E_INVALIDARG;
  DWORD p = message->dwParams;
  // The header length is checked before any copy, so the assign below never reads past rgbHeader.
  if ((p & SIM_PARAM_MSG_HEADER_LENGTH) && message->cbHdrLength > MAX_LENGTH_HEADER) return E_INVALIDARG;
  hssim::Message m;
  m.storage = storage;
  if (p & SIM_PARAM_MSG_ADDRESS) m.address.number = fromField(message->lpszAddress, MAX_LENGTH_ADDRESS);
  if (p & SIM_PARAM_MSG_ADDRESS_TYPE) m.address.type = message->dwAddressType;
  if (p & SIM_PARAM_MSG_NUMPLAN) m.address.plan = message->dwNumPlan;
  if (p & SIM_PARAM_MSG_RECEIVE_TIME) m.time = timeText(message->stReceiveTime);
  // The header is kept only when both the header flag and the length flag are set.
  if ((p & SIM_PARAM_MSG_HEADER) && (p & SIM_PARAM_MSG_HEADER_LENGTH))
    m.header.assign(reinterpret_cast<const char*>(message->rgbHeader), message->cbHdrLength);
  if (p & SIM_PARAM_MSG_MESSAGE) m.text = fromField(message->lpszMessage, MAX_LENGTH_MESSAGE);
  hsrec::Lock lock("sim");
  auto all = hssim::messages();
  // The caller cannot choose the slot: a new message always takes the first free index of its
  // store. That index is reported only after the save succeeds.
  m.index = hssim::firstFree(all, storage, hssim::capacity().messages);
  if (!m.index) return SIM_E_MEMORYFULL;
  all.push_back(m);
  if (!hssim::saveMessages(all)) return SIM_E_SIMFAILURE;
  *index = m.index;
  return S_OK;
}

HRESULT SimDeleteMessage(HSIM sim, DWORD storage, DWORD index) {
  if (!isOpen(sim) || !smsStorageOk(storage)) return E_INVALIDARG;
  hsrec::Lock lock("sim");
  auto all = hssim::messages();
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it->storage == storage && it->index == index) {
      all.erase(it);
      return hssim::saveMessages(all) ? S_OK : SIM_E_SIMFAILURE;
    }
  return SIM_E_NOTFOUND;
}

}  // extern "C"
