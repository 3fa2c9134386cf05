// The contacts store beneath the device services' phone book: counts the handset's contacts and reads one by
// its 1-based index through the personal-information store's objects, each call with its own connection.
// Main thread only (one conversion buffer for the process).
#pragma once

class IPOutlookApp;
class IFolder;
class IPOutlookItemCollection;

// One contact, every field NUL-terminated text in the handset's code page, empty when the contact has none.
struct contact_record_t {
  char fullName[129];  // last, first and middle name, one blank between non-empty parts
  char mobileNumber[65];
  char homeNumber[65];
  char workNumber[65];
  char url[129];
  char email[33];
};
static_assert(sizeof(contact_record_t) == 486, "the script objects read the record's fields by these widths");

// The number of contacts, or -1 when the store cannot be opened or counted.
int wm_contact_count(void);
// 0 with the record filled; -1 on any failure (the record may then be partly filled).
int wm_contact_read(int index, contact_record_t* record);
// 0 with all three held; -1 with none held.
int wm_poom_open(IPOutlookApp** app, IFolder** folder, IPOutlookItemCollection** items);
void wm_poom_close(IPOutlookApp** app, IFolder** folder, IPOutlookItemCollection** items);
// 0 with the field filled; -1 when the conversion is empty or does not fit the field's size.
int wm_to_ansi_field(const char16_t* text, char* field, int fieldSize);
