// The device service port: argument checks, the back-end chosen by store name or vendor, results mapped.
#include "wp_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "regext.h"
#include "varn_memory.h"
#include "varn_status.h"
#include "windows.h"
#include "wm_photo.h"
#include "wm_telephony.h"
#include "wp_timer.h"

namespace {

constexpr char kPhoneBook[] = "PHONEBOOK/PRIVATE";
constexpr char kPhoto[] = "PHOTO";
// Status words travel in 8-byte buffers; only the first four bytes carry the int32 value, in host
// byte order.
constexpr int kStatusWord = 8;
constexpr int kPasswordRecord = 520;
constexpr int kPasswordOffset = 8;
// The password starts at byte 8 of a 520-byte record, so the longest accepted password is 520 - 8
// - 1 = 511 bytes, which always leaves at least one zero byte after it.
constexpr int kMaxPassword = kPasswordRecord - kPasswordOffset - 1;
// A photo name of 1024 bytes or more makes wp_store_get_ui_name return -18, which ends a photo
// search with no result.
constexpr int kUiNameSize = 1024;

// A null store never matches, so every dispatcher below falls through to its "unsupported" return
// for null.
bool is(const char* store, const char* name) { return store && std::strcmp(store, name) == 0; }

// Id of the pending vibrator-off timer, 0 when none.
int g_vibratorTimer = 0;
// The dim policy kept by the first forced-on, with 0 meaning nothing is kept, so a kept policy of
// 0 is treated as none.
int32_t g_savedPolicy = 0;

// Allocates n + 1 zeroed slots so the list stays null-terminated when full; for example, n = 3
// gives 4 slots, and a negative n gives only the terminator.
char** newList(int n) { return static_cast<char**>(TMEM_Calloc(static_cast<size_t>(n < 0 ? 0 : n) + 1, sizeof(char*))); }

char* copyText(const char* text) {
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(TMEM_Malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

bool matches(const char* field, const char* value, int kind) {
  return kind == 1 ? std::strcmp(field, value) == 0 : std::strstr(field, value) != nullptr;
}

// The common search: the field of each of the store's n entries fetched in store order, the matches copied.
template <class Fetch>
char** search(int n, char** (*listIds)(int), const char* value, int kind, int* count, Fetch&& fetch) {
  *count = 0;
  // An empty store gives null with *count 0, the same as a search with no match.
  if (n < 1) return nullptr;
  char** all = listIds(n);
  // One mark per entry lets the copy pass keep store order without fetching every field again.
  std::vector<char> marks(static_cast<size_t>(n), 0);
  if (!all) return nullptr;
  int found = 0;
  bool ok = true;
  // The loop also stops at the first null id, in case the list is shorter than n, and at the first
  // failed fetch.
  for (int i = 0; i < n && all[i] && ok; ++i) {
    std::string field;
    // The kind is checked per entry, so a kind other than 1 or 2 fails the whole search instead of
    // matching nothing.
    ok = (kind == 1 || kind == 2) && fetch(all[i], field);
    if (ok && matches(field.c_str(), value, kind)) marks[static_cast<size_t>(i)] = 1, ++found;
  }
  char** result = nullptr;
  // Any failed fetch discards all matches, so the result is null and the count stays 0.
  if (ok && found) {
    result = newList(found);
    int k = 0;
    for (int i = 0; result && i < n && all[i]; ++i) {
      if (!marks[static_cast<size_t>(i)]) continue;
      // When a copy fails, its slot is null, so wp_store_free_ids stops there after freeing the
      // copies made so far.
      if (!(result[k++] = copyText(all[i]))) {
        wp_store_free_ids(result);
        result = nullptr;
      }
    }
    // The count is set only when every copy succeeded.
    if (result) *count = found;
  }
  // The id list is freed on every path once it exists, because the result holds copies of the ids.
  wp_store_free_ids(all);
  return result;
}

int readWord(const char* category, const char* key, int32_t* value) {
  uint8_t buffer[kStatusWord] = {};
  // Only a platform result of exactly 1 counts as success.
  if (TSS_GetSystemStatus(category, key, buffer, sizeof buffer) != 1) return -1;
  std::memcpy(value, buffer, sizeof *value);
  return 0;
}

int writeWord(const char* category, const char* key, int32_t value) {
  uint8_t buffer[kStatusWord] = {};
  std::memcpy(buffer, &value, sizeof value);
  return TSS_SetSystemStatus(category, key, buffer, sizeof buffer) == 1 ? 0 : -1;
}

bool readText(const char* key, char* buffer, int size) {
  // Clearing the buffer first means a failed read leaves an empty text.
  std::memset(buffer, 0, static_cast<size_t>(size));
  return TSS_GetSystemStatus("DEV_SYSTEM", key, buffer, size) == 1;
}

}  // namespace

int wp_store_is_supported(const char* store) {
  if (!store) return -1;
  if (is(store, kPhoto) || is(store, kPhoneBook)) return 0;
  // Any other name is asked of the history unit, which serves none in this port, so it gives -16.
  // A null store gives -1.
  return wp_history_is_served(store) ? 0 : -16;
}

int wp_store_get_count(const char* store) {
  if (is(store, kPhoneBook)) return wm_contact_count();
  if (is(store, kPhoto)) return wm_photo_count();
  return -16;
}

// Phone-book ids are generated as "1".."n". Any other store, including null, gives null.
char** wp_store_list_ids(const char* store, int n) {
  if (is(store, kPhoneBook)) return wp_phonebook_list_ids(n);
  if (is(store, kPhoto)) return wm_photo_list(n);
  return nullptr;
}

// Frees each text up to the terminator, then the array. A null list is ignored.
void wp_store_free_ids(char** ids) {
  if (!ids) return;
  for (char** p = ids; *p; ++p) TMEM_Free(*p);
  TMEM_Free(ids);
}

int wp_store_get_record(const char* store, const char* id, contact_record_t* record) {
  if (!store || !id || !record) return -9;
  if (!is(store, kPhoneBook)) return -16;
  // atoi turns the id into a contact index, so "3" and "3abc" both read contact 3.
  return wm_contact_read(std::atoi(id), record) == 0 ? 0 : -1;
}

int wp_store_get_size(const char* store, const char* id) {
  if (!is(store, kPhoto)) return -29;
  return wm_photo_size(id);
}

int wp_store_get_data(const char* store, const char* id, void* buffer, int size) {
  if (!store || !id || !buffer || size < 1) return -9;
  if (!is(store, kPhoto)) return -16;
  int need = wm_photo_size(id);
  // The size is checked before reading: a missing photo gives -23, and a buffer smaller than the
  // photo gives -18.
  if (need < 0) return -23;
  if (need > size) return -18;
  return wm_photo_read(id, buffer, size);
}

int wp_store_get_ui_name(const char* store, const char* id, char* out, int size) {
  if (is(store, kPhoneBook)) {
    if (!id || !out) return -1;
    contact_record_t record{};
    if (wm_contact_read(std::atoi(id), &record) != 0) return -1;
    // The name must fit with its terminator, so a 7-character name needs a size of at least 8.
    if (std::strlen(record.fullName) >= static_cast<size_t>(size)) return -18;
    std::memcpy(out, record.fullName, std::strlen(record.fullName) + 1);
    return 0;
  }
  if (is(store, kPhoto)) {
    if (!id || !out) return -9;
    // The photo's name is the part after the last backslash, so "\Photos\cat.jpg" gives "cat.jpg".
    // An id without a backslash gives -9.
    const char* slash = std::strrchr(id, '\\');
    if (!slash) return -9;
    if (std::strlen(slash + 1) >= static_cast<size_t>(size)) return -18;
    std::memcpy(out, slash + 1, std::strlen(slash + 1) + 1);
    return 0;
  }
  return -16;
}

int wp_store_get_mime_type(const char* store, const char*, char* out) {
  if (!is(store, kPhoto) || !out) return -29;
  // Every photo is reported as "image/jpeg", and out must hold its 11 bytes.
  std::memcpy(out, "image/jpeg", sizeof "image/jpeg");
  return 0;
}

char** wp_store_search(const char* store, const char* field, const char* value, int kind, int* count) {
  // count is checked first because every later path writes it.
  if (!count) return nullptr;
  *count = 0;
  if (!store || !field || !value) return nullptr;
  if (is(store, kPhoneBook)) return wp_phonebook_search(field, value, kind, count);
  if (is(store, kPhoto)) return wp_photo_search(field, value, kind, count);
  return nullptr;
}

char** wp_phonebook_list_ids(int n) {
  // Asking for more ids than there are contacts gives null. For example, n = 3 gives "1", "2", "3"
  // and the terminator, matching the atoi indexing of wp_store_get_record.
  if (n > wm_contact_count()) return nullptr;
  if (n < 0) n = 0;
  char** list = newList(n);
  if (!list) return nullptr;
  for (int i = 1; i <= n; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", i);
    if (!(list[i - 1] = copyText(text))) {
      wp_store_free_ids(list);
      return nullptr;
    }
  }
  return list;
}

char** wp_phonebook_search(const char* field, const char* value, int kind, int* count) {
  *count = 0;
  bool byName = std::strcmp(field, "UINAME") == 0;
  // Only UINAME (full name) and NUMBER (mobile number) can be searched, and only with kinds 1 and
  // 2.
  if ((!byName && std::strcmp(field, "NUMBER") != 0) || (kind != 1 && kind != 2)) return nullptr;
  return search(wm_contact_count(), wp_phonebook_list_ids, value, kind, count, [&](const char* id, std::string& f) {
    contact_record_t record{};
    bool ok = byName ? wm_contact_read(std::atoi(id), &record) == 0
                     : wp_store_get_record(kPhoneBook, id, &record) == 0;
    f = byName ? record.fullName : record.mobileNumber;
    return ok;
  });
}

char** wp_photo_search(const char* field, const char* value, int kind, int* count) {
  *count = 0;
  // Photos are searched only by their display name, which wp_store_get_ui_name takes from the id's
  // path.
  if (std::strcmp(field, "UINAME") != 0) return nullptr;
  return search(wm_photo_count(), wm_photo_list, value, kind, count, [](const char* id, std::string& f) {
    std::vector<char> name(kUiNameSize);
    if (wp_store_get_ui_name(kPhoto, id, name.data(), kUiNameSize) != 0) return false;
    f = name.data();
    return true;
  });
}

int wp_store_add(const char* store, char* idOut, int idSize, const char* displayName, const char* mimeType,
                 const void* data, int size, int mode) {
  if (!store || !idOut || !displayName || !mimeType || !data || size < 0) return -9;
  if (mode != 1) return -27;
  // Only mode 1 and JPEG data into the photo store are accepted.
  if (!is(store, kPhoto) || std::strcmp(mimeType, "image/jpeg") != 0) return -29;
  int found = 0;
  char** same = wp_photo_search("UINAME", displayName, 1, &found);
  wp_store_free_ids(same);
  // An existing photo with exactly the same display name refuses the add with -5. The search list
  // is freed at once because only its count is used.
  if (found > 0) return -5;
  return wm_photo_write(idOut, idSize, displayName, data, size);
}

int wp_voice_call(const char* number) {
  // The "SS" dialer places every call as video while its flag is set: a voice call asked after a video
  // call clears it first.
  char vendor[128];
  // If the vendor cannot be read, the flag is left alone and the call is still placed.
  if (readText("VENDOR", vendor, sizeof vendor) && std::strcmp(vendor, "SS") == 0)
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Samsung\\VT\\KeyValue", u"IS_VMODE", 0);
  return wm_voice_call(number);
}

int wp_video_call(const char* number) {
  char vendor[128];
  // A video call needs a known vendor: an unreadable vendor gives -1 and any other vendor gives
  // -16.
  if (!readText("VENDOR", vendor, sizeof vendor)) return -1;
  if (std::strcmp(vendor, "SS") == 0) return wm_samsung_video_call(number);
  if (std::strcmp(vendor, "LG") == 0) return wm_lg_video_call(number);
  return -16;
}

int wp_send_sms(const char* destination, const char* callback, const char* text, int length, uint32_t* messageId) {
  return wm_send_sms(destination, callback, text, length, messageId);
}

int wp_get_manner_mode(uint8_t* flag) {
  uint8_t buffer[kStatusWord] = {};
  bool ok = TSS_GetSystemStatus("DEV_SETTING", "MannerMode", buffer, sizeof buffer) == 1;
  // On failure the flag is set to 0, so callers may read it without checking the result.
  if (flag) *flag = ok ? buffer[0] : 0;
  return ok ? 0 : -1;
}

int wp_release_manner_mode(void) {
  uint8_t buffer[kStatusWord] = {};
  // Writing an all-zero status word switches manner mode off.
  return TSS_SetSystemStatus("DEV_SETTING", "MannerMode", buffer, sizeof buffer) == 1 ? 0 : -1;
}

void wp_vibrator_timeout(int, intptr_t) { wm_vibrator_off(); }

int wp_vibrate(int level, int durationMs) {
  wm_vibrator_off();
  // Each call switches the motor off first, and a zero level or duration only stops it.
  if (level == 0 || durationMs == 0) return 0;
  wm_vibrator_on();
  // A new call replaces the pending timer. For example, 500 ms followed by 2000 ms stops the motor
  // 2000 ms after the second call.
  if (g_vibratorTimer) wptimer_delete(g_vibratorTimer);
  g_vibratorTimer = wptimer_create(wp_vibrator_timeout);
  if (g_vibratorTimer > 0)
    wptimer_start(g_vibratorTimer, static_cast<int64_t>(durationMs), 0);
  else
    g_vibratorTimer = 0;
  return 0;
}

int wp_control_backlight(int target, int mode, int) {
  // Only target 0 and modes 0 to 4 are accepted, and the colour is ignored. Mode 0 turns dimming
  // off, modes 1 and 4 turn it on, mode 2 forces the light on and mode 3 restores.
  if (target != 0 || mode < 0 || mode > 4) return -16;
  switch (mode) {
    case 0:
      return writeWord("DEV_POWER", "LCDDim", 0);
    case 1:
    case 4:
      return writeWord("DEV_POWER", "LCDDim", 1);
    case 2: {
      // Only the policy in force before the first forced-on is kept: a second forced-on would otherwise save
      // its own "never dim" and the user's policy would be lost.
      int32_t policy = 0;
      if (g_savedPolicy == 0 && readWord("DEV_POWER", "PolicyLCDDim", &policy) == 0) g_savedPolicy = policy;
      return writeWord("DEV_POWER", "PolicyLCDDim", -1);
    }
    // Mode 3 puts back the kept policy, or the current policy when none is kept. It then clears
    // the kept value so the next forced-on saves again.
    default: {
      writeWord("DEV_POWER", "LCDDim", 0);
      int32_t policy = g_savedPolicy;
      if (policy == 0) readWord("DEV_POWER", "PolicyLCDDim", &policy);
      g_savedPolicy = 0;
      return writeWord("DEV_POWER", "PolicyLCDDim", policy);
    }
  }
}

// The lock state is never reported, so every call gives -16.
int wp_is_locked(const char*, int*) { return -16; }

int wp_check_password(const char* password) {
  if (!password) return -1;
  size_t n = std::strlen(password);
  // Passwords longer than 511 bytes are refused without asking the platform.
  if (n > static_cast<size_t>(kMaxPassword)) return -1;
  uint8_t record[kPasswordRecord] = {};
  std::memcpy(record + kPasswordOffset, password, n);
  int rc = TSS_SetSystemStatus("DEV_PASSWORD", "ConfirmPassword", record, sizeof record);
  // The password does not stay on the stack after the check.
  volatile uint8_t* wipe = record;
  // Writing through a volatile pointer keeps these stores from being dropped as dead writes.
  for (size_t i = 0; i < sizeof record; ++i) wipe[i] = 0;
  return rc == 1 ? 0 : -1;
}

int wp_is_using_network(const char* networkType) {
  if (!networkType) return 0;
  char service[65];
  // The answer is 1 only while the service type reads "WCDMA" and the asked type is one of these
  // four.
  if (!readText("SERVICE_TYPE", service, sizeof service) || std::strcmp(service, "WCDMA") != 0) return 0;
  for (const char* t : {"R99", "R5", "R4", "WCDMA"})
    if (std::strcmp(networkType, t) == 0) return 1;
  return 0;
}

int wp_is_non_wcdma_service(void) {
  char service[65];
  // The answer is 1 only when the service type can be read and is not "WCDMA", so an unreadable
  // type gives 0 here and in wp_is_using_network.
  return readText("SERVICE_TYPE", service, sizeof service) && std::strcmp(service, "WCDMA") != 0 ? 1 : 0;
}
