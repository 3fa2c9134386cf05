// The SIM card. Every operation opens the SIM manager, works and closes it
// again; no handle stays open between calls.
#include "phone_sim.h"

#include <cstring>
#include <memory>
#include <new>

#include "simmgr.h"
#include "text_convert.h"

namespace varn {

namespace {

// Every message operation in this file works on this one store on the card.
constexpr DWORD kCardStore = SIM_SMSSTORAGE_SIM;
// The longest text a 256-character wide field holds, leaving the last place for the zero.
constexpr size_t kMaxText = 255;

// Owns one SIM manager handle for the span of a single operation. A failed SimInitialize leaves
// the handle null, operator bool reports that, and the destructor releases only a handle that was
// opened. Copying is deleted so the handle is never released twice.
class Sim {
 public:
  Sim() {
    if (FAILED(SimInitialize(SIM_INIT_NONE, nullptr, 0, &handle_))) handle_ = nullptr;
  }
  ~Sim() {
    if (handle_) SimDeinitialize(handle_);
  }
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  HSIM get() const { return handle_; }

  // Zeroes the record and sets cbSize before asking. The result is true only when SimGetDevCaps
  // succeeds; otherwise the caller must not rely on the fields.
  bool caps(SIMCAPS* out) const {
    std::memset(out, 0, sizeof *out);
    out->cbSize = sizeof *out;
    return SUCCEEDED(SimGetDevCaps(handle_, SIM_CAPSTYPE_ALL, out));
  }

 private:
  HSIM handle_ = nullptr;
};

// A narrow text into a wide field of 256 characters, cut at 255.
void wideField(WCHAR* field, const char* text) {
  // Emptied first, so a null or unconvertible text leaves an empty string rather than old content.
  field[0] = 0;
  if (!text) return;
  WideText wide = wideFromNarrow(text);
  if (!wide) return;
  size_t n = 0;
  // Stops at 255 characters or at the converted text's zero. A 300-character text keeps its first
  // 255 characters, and the zero goes into place 255.
  while (n < kMaxText && wide[n]) {
    field[n] = wide[n];
    ++n;
  }
  field[n] = 0;
}

// Fields of a 14-digit time stamp; a field past the text's end is 0.
SYSTEMTIME timeStamp(const char* text) {
  SYSTEMTIME t{};
  if (!text) return t;
  size_t length = std::strlen(text);
  // Reads up to width digits from `at` and stops at the first non-digit or at the end of the text.
  // For example, "12345" gives year 1234, month 5 from its one remaining digit, and every other
  // field 0.
  auto field = [&](size_t at, size_t width) -> WORD {
    unsigned value = 0;
    for (size_t i = at; i < at + width && i < length && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return static_cast<WORD>(value);
  };
  t.wYear = field(0, 4);
  t.wMonth = field(4, 2);
  t.wDay = field(6, 2);
  t.wHour = field(8, 2);
  t.wMinute = field(10, 2);
  t.wSecond = field(12, 2);
  return t;
}

// The extended phone-book record with its arrays, sized as the SIM allows.
struct PhoneBookRecord {
  // The entry passed to SimWritePhonebookEntryEx. Its array pointers point into numbers and
  // emails, so the record must outlive the write.
  SIMPHONEBOOKENTRYEX entry{};
  std::unique_ptr<SIMPHONEBOOKADDITIONALNUMBER[]> numbers;
  std::unique_ptr<SIMPHONEBOOKEMAILADDRESS[]> emails;
  // One slot each until the SIM's caps say otherwise. A cap of zero still allocates one slot, yet
  // add then accepts no entry of that kind.
  DWORD numberRoom = 1, emailRoom = 1;

  // When the caps cannot be read, the default of one slot each stays. The result is false when
  // either array could not be allocated, and the caller stops there.
  bool allocate(const Sim& sim) {
    SIMCAPS caps;
    if (sim.caps(&caps)) {
      numberRoom = caps.dwMaxPBEAdditionalNumbers;
      emailRoom = caps.dwMaxPBEEmailAddresses;
    }
    numbers.reset(new (std::nothrow) SIMPHONEBOOKADDITIONALNUMBER[numberRoom ? numberRoom : 1]());
    emails.reset(new (std::nothrow) SIMPHONEBOOKEMAILADDRESS[emailRoom ? emailRoom : 1]());
    entry.cbSize = sizeof entry;
    entry.lpAdditionalNumbers = numbers.get();
    entry.lpEmailAddresses = emails.get();
    return numbers && emails;
  }

  // Each known kind sets its parameter bits in dwParams together with its value, so only the kinds
  // given are written. A later field of the same single-value kind overwrites the earlier text,
  // and unknown kinds are ignored.
  void add(const TSIM_PBField& f) {
    switch (f.kind) {
      case TSIM_FIELD_NUMBER:
        entry.dwParams |= SIM_PARAM_PBE_ADDRESS | SIM_PARAM_PBE_ADDRESS_TYPE | SIM_PARAM_PBE_NUMPLAN;
        wideField(entry.lpszAddress, f.text);
        entry.dwAddressType = f.addressType;
        entry.dwNumPlan = f.numberingPlan;
        break;
      case TSIM_FIELD_SECOND_TEXT:
        entry.dwParams |= SIM_PARAM_PBE_TEXT;
        wideField(entry.lpszText, f.text);
        break;
      case TSIM_FIELD_THIRD_TEXT:
        entry.dwParams |= SIM_PARAM_PBE_SECONDNAME;
        wideField(entry.lpszSecondName, f.text);
        break;
      case TSIM_FIELD_MORE_NUMBER: {
        // Extra numbers beyond the SIM's room are dropped without error; emails below follow the
        // same rule.
        if (entry.dwAdditionalNumberCount >= numberRoom) break;
        SIMPHONEBOOKADDITIONALNUMBER& n = numbers[entry.dwAdditionalNumberCount++];
        n.cbSize = sizeof n;
        n.dwParams = 0xF;
        wideField(n.lpszAddress, f.text);
        n.dwAddressType = f.addressType;
        n.dwNumPlan = f.numberingPlan;
        entry.dwParams |= SIM_PARAM_PBE_ADDITIONALNUMBERCOUNT | SIM_PARAM_PBE_ADDITIONALNUMBERS;
        break;
      }
      case TSIM_FIELD_EMAIL: {
        if (entry.dwEmailCount >= emailRoom) break;
        SIMPHONEBOOKEMAILADDRESS& e = emails[entry.dwEmailCount++];
        e.cbSize = sizeof e;
        e.dwParams = 1;
        wideField(e.lpszAddress, f.text);
        entry.dwParams |= SIM_PARAM_PBE_EMAILCOUNT | SIM_PARAM_PBE_EMAILS;
        break;
      }
      default:
        break;
    }
  }
};

// Value-initialized, so every field starts at zero, with cbSize set. The result is null when
// allocation fails.
SIMMESSAGE* newMessage() {
  auto* m = new (std::nothrow) SIMMESSAGE();
  if (m) m->cbSize = sizeof *m;
  return m;
}

}  // namespace

int simPhoneBookStorages(uint8_t* out) {
  Sim sim;
  SIMCAPS caps;
  if (!sim || !sim.caps(&caps)) return VARN_ERR_SIM_UNREADABLE;
  int count = 0;
  // Tests bits 1, 2, 4, 8 and 16 of dwPBStorages and writes each set bit as one byte. Storages
  // 0x0B give out = {1, 2, 8} and a count of 3. With a null out, only the count is returned.
  for (uint32_t bit = 1; bit <= 16; bit <<= 1)
    if (caps.dwPBStorages & bit) {
      if (out) out[count] = static_cast<uint8_t>(bit);
      ++count;
    }
  return count;
}

int simReadEntry(uint32_t storage, uint32_t index, void* entry) {
  Sim sim;
  if (!sim) return VARN_FAILURE;
  // The caller's buffer is filled directly as a SIMPHONEBOOKENTRY.
  auto* e = static_cast<SIMPHONEBOOKENTRY*>(entry);
  return SUCCEEDED(SimReadPhonebookEntry(sim.get(), storage, index, e)) ? VARN_SUCCESS : VARN_FAILURE;
}

int simWriteRecord(uint32_t storage, uint32_t index, int count, const TSIM_PBField* fields) {
  Sim sim;
  if (!sim) return VARN_ERR_INVALID;
  PhoneBookRecord record;
  if (!record.allocate(sim)) return VARN_ERR_NO_MEMORY;
  // Fields are applied in order, so for the single-value kinds the last one wins.
  for (int i = 0; i < count; ++i) record.add(fields[i]);
  return SUCCEEDED(SimWritePhonebookEntryEx(sim.get(), storage, index, &record.entry)) ? VARN_SUCCESS
                                                                                       : VARN_ERR_INVALID;
}

int simDeleteRecord(uint32_t storage, uint32_t index) {
  Sim sim;
  if (!sim) return VARN_ERR_INVALID;
  return SUCCEEDED(SimDeletePhonebookEntry(sim.get(), storage, index)) ? VARN_SUCCESS : VARN_ERR_INVALID;
}

int simGroupName(uint32_t group, TSIM_PBGroup* record) {
  Sim sim;
  if (!sim) return VARN_FAILURE;
  WCHAR name[MAX_LENGTH_PHONEBOOKENTRYTEXT] = {};
  if (FAILED(SimReadPhonebookGroupName(sim.get(), group, name, MAX_LENGTH_PHONEBOOKENTRYTEXT))) return VARN_FAILURE;
  NarrowText narrow = narrowFromWide(name);
  if (!narrow) return VARN_FAILURE;
  size_t bytes = std::strlen(narrow.get());
  // The narrow name and its zero must fit in capacity. A 10-byte name needs a capacity of 11 or
  // more; otherwise buffer-small is returned and nothing is copied.
  if (bytes + 1 > record->capacity) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(record->name, narrow.get(), bytes + 1);
  // The length counts wide characters, which can differ from the narrow byte count copied above.
  size_t chars = 0;
  while (name[chars]) ++chars;
  record->size = 128;
  record->length = static_cast<uint32_t>(chars);
  return VARN_SUCCESS;
}

int simMessageCapacity(uint32_t* total, uint32_t* used) {
  Sim sim;
  DWORD t = 0, u = 0;
  // SimGetSmsStorageStatus fills used before total, the reverse of this function's parameters.
  // Both outputs are written only on success.
  if (!sim || FAILED(SimGetSmsStorageStatus(sim.get(), kCardStore, &u, &t))) return VARN_FAILURE;
  *total = t;
  *used = u;
  return VARN_SUCCESS;
}

int simWriteMessage(const char* number, const char* text, const char* time) {
  Sim sim;
  if (!sim) return VARN_FAILURE;
  std::unique_ptr<SIMMESSAGE> m(newMessage());
  if (!m) return VARN_ERR_NO_MEMORY;
  m->dwParams = SIM_PARAM_MSG_ALL;
  wideField(m->lpszAddress, number);
  m->dwAddressType = SIM_ADDRTYPE_INTERNATIONAL;
  // The time text is read as a 14-digit stamp; missing digits give zero fields.
  m->stReceiveTime = timeStamp(time);
  wideField(m->lpszMessage, text);
  DWORD used = 0, total = 0;
  // The store must have room for one more message: used 10 of total 10 fails before anything is
  // written.
  if (FAILED(SimGetSmsStorageStatus(sim.get(), kCardStore, &used, &total)) || used + 1 > total) return VARN_FAILURE;
  DWORD index = used + 1;
  return SUCCEEDED(SimWriteMessage(sim.get(), kCardStore, &index, m.get())) ? VARN_SUCCESS : VARN_FAILURE;
}

int simDeleteMessage(uint32_t index) {
  Sim sim;
  if (!sim) return VARN_ERR_INVALID;
  return SUCCEEDED(SimDeleteMessage(sim.get(), kCardStore, index)) ? VARN_SUCCESS : VARN_ERR_INVALID;
}

// Written back as a new message first: the old one goes only once the new one is there.
int simUpdateReadStatus(uint32_t index, uint8_t status) {
  Sim sim;
  if (!sim) return VARN_ERR_INVALID;
  std::unique_ptr<SIMMESSAGE> m(newMessage());
  if (!m) return VARN_ERR_NO_MEMORY;
  if (FAILED(SimReadMessage(sim.get(), kCardStore, index, m.get()))) return VARN_ERR_INVALID;
  m->dwParams = SIM_PARAM_MSG_ALL;
  // The header is replaced by one byte holding the status, whatever header the read returned.
  m->cbHdrLength = 1;
  m->rgbHeader[0] = status;
  DWORD written = 0;
  if (FAILED(SimWriteMessage(sim.get(), kCardStore, &written, m.get()))) return VARN_ERR_INVALID;
  // When this delete fails, the result is invalid while the new copy stays in the store.
  return SUCCEEDED(SimDeleteMessage(sim.get(), kCardStore, index)) ? VARN_SUCCESS : VARN_ERR_INVALID;
}

}  // namespace varn
