// The simulated SIM card's files and size.
#include "sim_store.h"

#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "records.h"

namespace hssim {

namespace {

// Base 0 reads "0x1F" as hexadecimal, a leading 0 as octal, and anything else as decimal; empty or
// non-numeric text gives 0.
DWORD number(const std::string& text) { return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 0)); }

DWORD profileNumber(const char* key, DWORD fallback) {
  std::string v = hs::profile(key);
  // An empty profile value counts as unset and yields the fallback.
  return v.empty() ? fallback : number(v);
}

// A missing trailing field reads as empty, so shorter lines still parse, with their missing
// numbers as 0.
std::string field(const hsrec::Record& r, size_t i) { return i < r.size() ? r[i] : std::string(); }

std::string hex(const std::string& bytes) {
  std::string out;
  char b[3];
  // Each byte becomes two lowercase digits. Reading the byte as unsigned char keeps bytes above
  // 0x7F from sign extension: bytes 0x05 and 0xA0 give "05a0".
  for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02x", c), out += b;
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  // Digits are read in pairs; an odd last digit is dropped.
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out += static_cast<char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

std::string numberItem(const Number& n) {
  // The number {"0101234", 1, 2} is written as "0101234:1:2".
  return n.number + ":" + std::to_string(n.type) + ":" + std::to_string(n.plan);
}

Number parseNumberItem(const std::string& item) {
  Number n;
  size_t b = item.rfind(':');
  // The split is at the last two colons, so "a:b:1:2" keeps "a:b" as the number. With fewer than
  // two usable colons, the whole item is the number and the type and plan stay 0.
  size_t a = b == std::string::npos || b == 0 ? std::string::npos : item.rfind(':', b - 1);
  if (a == std::string::npos) {
    n.number = item;
    return n;
  }
  n.number = item.substr(0, a);
  n.type = number(item.substr(a + 1, b - a - 1));
  n.plan = number(item.substr(b + 1));
  return n;
}

}  // namespace

// Any other value, unset included, means a card is present.
bool present() { return hs::profile("sim") != "absent"; }

Capacity capacity() {
  Capacity c;
  // Each limit is taken from the profile, else from Capacity's default.
  c.storages = profileNumber("sim.pb.storages", c.storages);
  c.entries = profileNumber("sim.pb.total", c.entries);
  c.moreNumbers = profileNumber("sim.pb.numbers", c.moreNumbers);
  c.emails = profileNumber("sim.pb.emails", c.emails);
  c.messages = profileNumber("sim.sms.total", c.messages);
  return c;
}

std::vector<Contact> contacts() {
  std::vector<Contact> out;
  // A missing file yields no records, hence an empty phone book.
  for (const auto& r : hsrec::readAll(kPhoneBookFile)) {
    Contact c;
    c.storage = number(field(r, 0));
    c.index = number(field(r, 1));
    c.main.number = field(r, 2);
    c.main.type = number(field(r, 3));
    c.main.plan = number(field(r, 4));
    c.name = field(r, 5);
    c.secondName = field(r, 6);
    for (const auto& item : hsrec::splitList(field(r, 7))) c.moreNumbers.push_back(parseNumberItem(item));
    c.emails = hsrec::splitList(field(r, 8));
    out.push_back(std::move(c));
  }
  return out;
}

bool saveContacts(const std::vector<Contact>& all) {
  std::vector<hsrec::Record> rows;
  for (const auto& c : all) {
    std::vector<std::string> more;
    for (const auto& n : c.moreNumbers) more.push_back(numberItem(n));
    // The field order here must match the indices that contacts() reads, 0 to 8.
    rows.push_back({std::to_string(c.storage), std::to_string(c.index), c.main.number, std::to_string(c.main.type),
                    std::to_string(c.main.plan), c.name, c.secondName, hsrec::joinList(more),
                    hsrec::joinList(c.emails)});
  }
  // The whole file is replaced; callers in sim.cpp hold the "sim" lock around the
  // read-change-write.
  return hsrec::writeAll(kPhoneBookFile, rows);
}

std::vector<Group> groups() {
  std::vector<Group> out;
  for (const auto& r : hsrec::readAll(kGroupsFile)) out.push_back({number(field(r, 0)), field(r, 1)});
  return out;
}

bool saveGroups(const std::vector<Group>& all) {
  std::vector<hsrec::Record> rows;
  for (const auto& g : all) rows.push_back({std::to_string(g.index), g.name});
  return hsrec::writeAll(kGroupsFile, rows);
}

std::vector<Message> messages() {
  std::vector<Message> out;
  for (const auto& r : hsrec::readAll(kMessagesFile)) {
    Message m;
    m.storage = number(field(r, 0));
    m.index = number(field(r, 1));
    m.address.number = field(r, 2);
    m.address.type = number(field(r, 3));
    m.address.plan = number(field(r, 4));
    m.time = field(r, 5);
    // Headers are stored as hexadecimal, so raw bytes such as tabs or zeros survive the line
    // format.
    m.header = unhex(field(r, 6));
    m.text = field(r, 7);
    out.push_back(std::move(m));
  }
  return out;
}

bool saveMessages(const std::vector<Message>& all) {
  std::vector<hsrec::Record> rows;
  for (const auto& m : all)
    rows.push_back({std::to_string(m.storage), std::to_string(m.index), m.address.number,
                    std::to_string(m.address.type), std::to_string(m.address.plan), m.time, hex(m.header), m.text});
  return hsrec::writeAll(kMessagesFile, rows);
}

}  // namespace hssim
