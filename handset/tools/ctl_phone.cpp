// handsetctl's phone commands: calls placed and incoming, messages sent, and
// the SIM card (presence, phone book, groups, message store).
#include <cstdio>
#include <cstdlib>

#include "../cellcore/network_state.h"
#include "../cellcore/phone_log.h"
#include "../cellcore/records.h"
#include "../cellcore/sim_store.h"
#include "ctl_commands.h"
#include "handset.h"

namespace {

int usage(const char* what) {
  std::fprintf(stderr, "usage: handsetctl %s\n", what);
  return 2;
}

// Base 0 takes "16", "0x10" and "020" alike as 16; text that is no number gives 0, with no error.
DWORD number(const std::string& s) { return static_cast<DWORD>(std::strtoul(s.c_str(), nullptr, 0)); }

// Every record of a phone log, one a line, its fields escaped and separated by tabs.
void printRecords(const char* file) {
  for (const auto& r : hsrec::readAll(file)) {
    for (size_t i = 0; i < r.size(); ++i) std::printf("%s%s", i ? "\t" : "", hsrec::escape(r[i]).c_str());
    std::printf("\n");
  }
}

int calls(const ctl::Args& a) {
  if (!a.empty()) return usage("calls");
  // Calls and sent share printRecords and differ only in the file read.
  printRecords(hsphone::kCallsFile);
  return 0;
}

int call(const ctl::Args& a) {
  // The number is stored first; if storing it fails, the phone status is left as it was.
  if (a.size() == 2 && a[0] == "incoming")
    return HsProfileSet("call.number", a[1].c_str()) == 0 && hsnet::changePhoneStatus(hsnet::kPhoneIncomingCall, 0)
               ? 0
               : 1;
  if (a.size() == 1 && a[0] == "answer")
    return hsnet::changePhoneStatus(hsnet::kPhoneCallInProgress, hsnet::kPhoneIncomingCall) ? 0 : 1;
  if (a.size() == 1 && a[0] == "end")
    return hsnet::changePhoneStatus(0, hsnet::kPhoneIncomingCall | hsnet::kPhoneCallInProgress) ? 0 : 1;
  return usage("call incoming NUMBER | answer | end");
}

int sent(const ctl::Args& a) {
  if (!a.empty()) return usage("sent");
  printRecords(hsphone::kSentFile);
  return 0;
}

void listPhoneBook() {
  for (const auto& c : hssim::contacts()) {
    // Storage, index, main number and name always; a second name only when set; further numbers
    // each prefixed with '+', then the e-mail addresses.
    std::printf("%u\t%u\t%s\t%s", c.storage, c.index, c.main.number.c_str(), hsrec::escape(c.name).c_str());
    if (!c.secondName.empty()) std::printf("\t%s", hsrec::escape(c.secondName).c_str());
    for (const auto& n : c.moreNumbers) std::printf("\t+%s", n.number.c_str());
    for (const auto& e : c.emails) std::printf("\t%s", hsrec::escape(e).c_str());
    std::printf("\n");
  }
}

// Adds an entry at the storage's first free index (the SIM's own storage when none is given).
int addContact(const ctl::Args& a) {
  // STORAGE is optional and parsed like number(), so "0x10" works; without it storage 16 is used.
  DWORD storage = a.size() > 3 ? number(a[3]) : 16;
  // Held across reading, choosing a free index and saving, so two adds taking the "sim" lock
  // cannot pick the same index.
  hsrec::Lock lock("sim");
  auto all = hssim::contacts();
  DWORD index = hssim::firstFree(all, storage, hssim::capacity().entries);
  // firstFree returns 0 when the storage has no free index up to the SIM's capacity.
  if (!index) {
    std::fprintf(stderr, "handsetctl: the phone book is full\n");
    return 1;
  }
  hssim::Contact c;
  c.storage = storage;
  c.index = index;
  // Arguments are pb NUMBER NAME [STORAGE], so a[1] is the number and a[2] the name.
  c.main.number = a[1];
  c.name = a[2];
  all.push_back(c);
  if (!hssim::saveContacts(all)) return 1;
  // The index given to the new entry, for scripts to refer to it later.
  std::printf("%u\n", index);
  return 0;
}

int sim(const ctl::Args& a) {
  if (a.size() == 1 && (a[0] == "present" || a[0] == "absent")) return HsProfileSet("sim", a[0].c_str()) == 0 ? 0 : 1;
  // The comma operator lists the phone book, then returns 0.
  if (a.size() == 1 && a[0] == "pb") return listPhoneBook(), 0;
  if ((a.size() == 3 || a.size() == 4) && a[0] == "pb") return addContact(a);
  if (a.size() == 1 && a[0] == "messages") {
    for (const auto& m : hssim::messages())
      std::printf("%u\t%u\t%s\t%s\t%s\n", m.storage, m.index, m.address.number.c_str(), m.time.c_str(),
                  hsrec::escape(m.text).c_str());
    return 0;
  }
  // "group 3 Family" renames every existing group with index 3, or adds {3, "Family"} when there
  // is none; the whole list is saved back.
  if (a.size() == 3 && a[0] == "group") {
    hsrec::Lock lock("sim");
    auto all = hssim::groups();
    // Parsed like number(): base 0, and 0 for text that is no number.
    DWORD index = number(a[1]);
    bool found = false;
    for (auto& g : all)
      if (g.index == index) g.name = a[2], found = true;
    if (!found) all.push_back({index, a[2]});
    return hssim::saveGroups(all) ? 0 : 1;
  }
  return usage("sim present|absent | pb [NUMBER NAME [STORAGE]] | messages | group INDEX NAME");
}

ctl::Registration r1({"calls", "  the calls placed, one number a line (tab, video for a video call)", calls});
ctl::Registration r2({"call", "incoming NUMBER | answer | end  a call coming in, taken, or ended", call});
ctl::Registration r3({"sent", "  the short messages sent: number, tab, text (tab, callback number)", sent});
ctl::Registration r4({"sim", "present|absent | pb [NUMBER NAME [STORAGE]] | messages | group INDEX NAME  the SIM card",
                      sim});

}  // namespace
