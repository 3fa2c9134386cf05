// The simulated SIM card's contents in the handset root: the phone book
// (ROOT/sim/phonebook), the group names (ROOT/sim/groups) and the message
// stores (ROOT/sim/messages), as record lines (records.h), and its size from
// the profile. Text is UTF-8.
//
//   phonebook: storage, index, number, address type, numbering plan, name,
//              second name, additional numbers ("number:type:plan" items), e-mail addresses
//   groups:    index, name
//   messages:  storage, index, address, address type, numbering plan,
//              receive time (YYYYMMDDhhmmss), header (hexadecimal), text
#pragma once
#include <string>
#include <vector>

#include "ce_types.h"

namespace hssim {

constexpr const char* kPhoneBookFile = "sim/phonebook";
constexpr const char* kGroupsFile = "sim/groups";
constexpr const char* kMessagesFile = "sim/messages";

struct Number {
  std::string number;
  DWORD type = 0;
  DWORD plan = 0;
};

struct Contact {
  DWORD storage = 0;
  DWORD index = 0;
  Number main;
  std::string name, secondName;
  std::vector<Number> moreNumbers;
  std::vector<std::string> emails;
};

struct Message {
  DWORD storage = 0;
  DWORD index = 0;
  Number address;
  std::string time;    // YYYYMMDDhhmmss
  std::string header;  // raw bytes
  std::string text;
};

struct Group {
  DWORD index = 0;
  std::string name;
};

// Profile: "sim" ("absent" takes the card out), "sim.pb.storages" (bit mask,
// 0x1F), "sim.pb.total" (entries per storage, 250), "sim.pb.numbers" and
// "sim.pb.emails" (per extended entry, 2 and 1), "sim.sms.total" (messages per store, 30).
struct Capacity {
  DWORD storages = 0x1F;
  DWORD entries = 250;
  DWORD moreNumbers = 2;
  DWORD emails = 1;
  DWORD messages = 30;
};

bool present();
Capacity capacity();

std::vector<Contact> contacts();
bool saveContacts(const std::vector<Contact>& all);
std::vector<Group> groups();
bool saveGroups(const std::vector<Group>& all);
std::vector<Message> messages();
bool saveMessages(const std::vector<Message>& all);

// The first index from 1 to `total` that no item of the storage uses; 0 when none.
template <typename T>
DWORD firstFree(const std::vector<T>& items, DWORD storage, DWORD total) {
  for (DWORD i = 1; i <= total; ++i) {
    bool used = false;
    for (const auto& it : items) used |= it.storage == storage && it.index == i;
    if (!used) return i;
  }
  return 0;
}

}  // namespace hssim
