// The contacts of the personal-information store, kept in the handset root
// (ROOT/pim/contacts, one contact a line in the order of the store's
// indices): last, first and middle name, mobile, home and business number,
// web page and first e-mail address, in UTF-8.
#pragma once
#include <string>
#include <vector>

#include "objbase.h"

namespace hspim {

constexpr const char* kContactsFile = "pim/contacts";
enum Field { kLast, kFirst, kMiddle, kMobile, kHome, kBusiness, kWebPage, kEmail, kFieldCount };
// The field names handsetctl contacts takes ("last=Hong").
extern const char* const kFieldNames[kFieldCount];

using Contact = std::vector<std::string>;  // kFieldCount texts
std::vector<Contact> contacts();
bool saveContacts(const std::vector<Contact>& all);

// The store's application object, for CoCreateInstance.
HRESULT createApplication(REFIID iid, void** object);

}  // namespace hspim
