// The contacts store over the personal-information store's objects.
#include "wm_contacts.h"

#include <cstring>

#include "pimstore.h"
#include "windows.h"

namespace {

// Bytes the shared conversion buffer holds, terminator included; a text whose ANSI form needs more
// does not convert.
constexpr int kConvertSize = 260;
constexpr size_t kMaxFullName = 128;
// Shared by every call, so a converted text must be copied out before the next conversion
// overwrites it.
char g_convert[kConvertSize];

// The size of the text converted into the conversion buffer, terminator included; 0 when it does not convert.
int convert(const char16_t* text) {
  if (!text) return 0;
  // A length of -1 makes the count include the terminator, so "Ann" gives 4; a failed or oversized
  // conversion gives 0.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, g_convert, kConvertSize, nullptr, nullptr);
  return n > 0 ? n : 0;
}

// Releases the interface only when one is held, then clears the slot, so releasing the same slot
// twice does nothing.
template <class T>
void release(T** held) {
  if (*held) (*held)->Release();
  *held = nullptr;
}

// A name part appended to the full name, with a blank between two non-empty parts.
bool appendName(BSTR part, char* fullName) {
  // A null part converts to 0, so it fails the whole name.
  int n = convert(part);
  if (n < 1) return false;
  // fullName must already hold terminated text, empty before the first part, because the part goes
  // after its current length.
  size_t built = std::strlen(fullName);
  // The name as it would be with this part (an empty part adds nothing) must stay within 128 bytes.
  size_t blank = built && n > 1 ? 1 : 0;
  // Example: 120 bytes built, a blank and "Jonathan" (n 9) give 120 + 1 + 8 = 129 > 128, so it
  // fails; at most 128 leaves byte 128 of the 129-byte field for the terminator.
  if (built + blank + static_cast<size_t>(n - 1) > kMaxFullName) return false;
  if (blank) fullName[built++] = ' ';
  // Copies n bytes, so the part's terminator comes along and the name stays terminated.
  std::memcpy(fullName + built, g_convert, static_cast<size_t>(n));
  return true;
}

}  // namespace

int wm_to_ansi_field(const char16_t* text, char* field, int fieldSize) {
  int n = convert(text);
  // n counts the terminator, so the 33-byte email field takes at most 32 characters.
  if (n == 0 || n > fieldSize) return -1;
  std::memcpy(field, g_convert, static_cast<size_t>(n));
  return 0;
}

int wm_poom_open(IPOutlookApp** app, IFolder** folder, IPOutlookItemCollection** items) {
  *app = nullptr;
  *folder = nullptr;
  *items = nullptr;
  // S_FALSE means COM was already initialized on this thread; it still needs the CoUninitialize
  // that close or the failure path makes.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool ok = hr == S_OK || hr == S_FALSE;
  if (ok)
    ok = CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                          reinterpret_cast<void**>(app)) == S_OK &&
         *app;
  bool loggedOn = ok && (*app)->Logon(reinterpret_cast<long>(GetActiveWindow())) == S_OK;
  ok = loggedOn && (*app)->GetDefaultFolder(olFolderContacts, folder) == S_OK && *folder &&
       (*folder)->get_Items(items) == S_OK && *items;
  // On success all three are held and must go to wm_poom_close.
  if (ok) return 0;
  release(items);
  release(folder);
  // Logoff only after a Logon that succeeded.
  if (*app && loggedOn) (*app)->Logoff();
  release(app);
  CoUninitialize();
  return -1;
}

void wm_poom_close(IPOutlookApp** app, IFolder** folder, IPOutlookItemCollection** items) {
  release(items);
  release(folder);
  if (*app) (*app)->Logoff();
  release(app);
  CoUninitialize();
}

int wm_contact_count(void) {
  IPOutlookApp* app;
  IFolder* folder;
  IPOutlookItemCollection* items;
  if (wm_poom_open(&app, &folder, &items) != 0) return -1;
  int count = 0;
  bool ok = items->get_Count(&count) == S_OK;
  wm_poom_close(&app, &folder, &items);
  return ok ? count : -1;
}

int wm_contact_read(int index, contact_record_t* record) {
  if (!record) return -1;
  IPOutlookApp* app;
  IFolder* folder;
  IPOutlookItemCollection* items;
  if (wm_poom_open(&app, &folder, &items) != 0) return -1;
  IContact* contact = nullptr;
  // The index is passed to the collection unchanged.
  bool ok = items->Item(index, &contact) == S_OK && contact;
  typedef HRESULT (IContact::*Getter)(BSTR*);
  // This order fixes the order of the parts in fullName, for example "Smith John Paul".
  const Getter names[] = {&IContact::get_LastName, &IContact::get_FirstName, &IContact::get_MiddleName};
  for (Getter g : names) {
    if (!ok) break;
    BSTR s = nullptr;
    // A failing getter or a part that does not fit stops the later getters; the string is freed
    // either way.
    ok = (contact->*g)(&s) == S_OK && appendName(s, record->fullName);
    SysFreeString(s);
  }
  // Each entry pairs a getter with its field and that field's real size, so the copy is bounded by
  // the record's widths.
  struct Field {
    Getter get;
    char* field;
    int size;
  } const fields[] = {
      {&IContact::get_MobileTelephoneNumber, record->mobileNumber, sizeof record->mobileNumber},
      {&IContact::get_HomeTelephoneNumber, record->homeNumber, sizeof record->homeNumber},
      {&IContact::get_BusinessTelephoneNumber, record->workNumber, sizeof record->workNumber},
      {&IContact::get_WebPage, record->url, sizeof record->url},
      {&IContact::get_Email1Address, record->email, sizeof record->email},
  };
  for (const Field& f : fields) {
    if (!ok) break;
    BSTR s = nullptr;
    // A null value converts to 0, so a contact lacking any of these values makes the read return
    // -1.
    ok = (contact->*f.get)(&s) == S_OK && wm_to_ansi_field(s, f.field, f.size) == 0;
    SysFreeString(s);
  }
  // The contact is released before the store it came from is closed.
  release(&contact);
  wm_poom_close(&app, &folder, &items);
  return ok ? 0 : -1;
}
