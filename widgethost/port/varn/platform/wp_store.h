// The device service port: the one function set through which the script objects reach the handset's stores
// (the private phone book, the photo album; no history store is served) and its services (USIM, calls, text
// messages, vibrator, backlight, manner mode, password check, network type). Results: 0 or a count, negative
// codes. Id lists are null-terminated heap arrays of heap texts, freed with wp_store_free_ids. Main thread only.
#pragma once
#include <cstdint>

#include "wm_contacts.h"

struct history_record_t {
  uint8_t isSent;
  char number[35];
  int32_t recvKind;
  char date[20];
  int32_t talkingTime;
};
static_assert(sizeof(history_record_t) == 64, "the history objects read the record at these places");

struct usim_open_param_t {
  void* buffer;
  int32_t size;
};

int wp_store_is_supported(const char* store);
int wp_store_get_count(const char* store);
char** wp_store_list_ids(const char* store, int n);
void wp_store_free_ids(char** ids);
int wp_store_get_record(const char* store, const char* id, contact_record_t* record);
int wp_store_get_size(const char* store, const char* id);
int wp_store_get_data(const char* store, const char* id, void* buffer, int size);
int wp_store_get_ui_name(const char* store, const char* id, char* out, int size);
int wp_store_get_mime_type(const char* store, const char* id, char* out);
// Match kinds: 1 the field equals the value, 2 contains it. Fields "UINAME", and "NUMBER" for the phone book.
char** wp_store_search(const char* store, const char* field, const char* value, int kind, int* count);
int wp_store_add(const char* store, char* idOut, int idSize, const char* displayName, const char* mimeType,
                 const void* data, int size, int mode);
char** wp_phonebook_list_ids(int n);
char** wp_phonebook_search(const char* field, const char* value, int kind, int* count);
char** wp_photo_search(const char* field, const char* value, int kind, int* count);

// The history stores and the USIM device live in a unit of their own, so that a test program can link its own
// stand-in for them. This port serves no history store and finds no USIM device.
bool wp_history_is_served(const char* store);
char** wp_history_list_ids(const char* store, int* count);
int wp_history_get_record(const char* store, const char* id, history_record_t* record);

int wp_usim_open(usim_open_param_t* param);
int wp_usim_close(int handle);
int wp_usim_read(int handle, void* buffer, int size);
int wp_usim_write(int handle, const void* data, int size);

int wp_voice_call(const char* number);
int wp_video_call(const char* number);
int wp_send_sms(const char* destination, const char* callback, const char* text, int length, uint32_t* messageId);
int wp_get_manner_mode(uint8_t* flag);
int wp_release_manner_mode(void);
int wp_vibrate(int level, int durationMs);
void wp_vibrator_timeout(int timerId, intptr_t user);
int wp_control_backlight(int target, int mode, int colour);
int wp_is_locked(const char* lockType, int* flag);
int wp_check_password(const char* password);
int wp_is_using_network(const char* networkType);
int wp_is_non_wcdma_service(void);
