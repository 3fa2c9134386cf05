// handsetctl's contacts command: the contacts of the personal-information
// store, added field by field ("last=Hong first=Gildong mobile=0101234"),
// listed with their 1-based index, or cleared.
#include <cstdio>
#include <cstring>

#include "../cellcore/records.h"
#include "../ole/contacts.h"
#include "ctl_commands.h"

namespace {

constexpr const char* kUsage = "contacts add FIELD=VALUE... | list | clear";

int usage() {
  std::fprintf(stderr, "usage: handsetctl %s (fields: last first middle mobile home work web email)\n", kUsage);
  return 2;
}

int add(const ctl::Args& a) {
  // One slot per field, in the order of kFieldNames; a field not named on the command line keeps
  // the value the constructor gave it.
  hspim::Contact c(hspim::kFieldCount);
  for (size_t i = 1; i < a.size(); ++i) {
    auto eq = a[i].find('=');
    int field = -1;
    // The name must be exactly the text before the first '=', so "first=Gildong" (eq 5) matches
    // "first" but "firs=Gildong" matches nothing; a word without '=' leaves field at -1.
    for (int f = 0; f < hspim::kFieldCount && eq != std::string::npos; ++f)
      if (a[i].compare(0, eq, hspim::kFieldNames[f]) == 0 && std::strlen(hspim::kFieldNames[f]) == eq) field = f;
    // One bad word rejects the whole command before the store is touched, so nothing is half
    // added.
    if (field < 0) return usage();
    // The value is everything after the first '=', so "web=a=b" stores "a=b".
    c[static_cast<size_t>(field)] = a[i].substr(eq + 1);
  }
  // Held from reading to saving, so the read, the append and the save happen under one hold of the
  // "pim" lock.
  hsrec::Lock lock("pim");
  auto all = hspim::contacts();
  all.push_back(c);
  if (!hspim::saveContacts(all)) return 1;
  // The new count is the added contact's 1-based index, the number list shows for it.
  std::printf("%zu\n", all.size());
  return 0;
}

int contacts(const ctl::Args& a) {
  // "add" needs at least one FIELD=VALUE word.
  if (a.size() >= 2 && a[0] == "add") return add(a);
  if (a.size() == 1 && a[0] == "clear") {
    hsrec::Lock lock("pim");
    return hspim::saveContacts({}) ? 0 : 1;
  }
  if (a.size() != 1 || a[0] != "list") return usage();
  size_t index = 0;
  for (const auto& c : hspim::contacts()) {
    // Pre-incremented, so the first contact is numbered 1.
    std::printf("%zu", ++index);
    for (const auto& f : c) std::printf("\t%s", hsrec::escape(f).c_str());
    std::printf("\n");
  }
  return 0;
}

ctl::Registration r1({"contacts", "add FIELD=VALUE... | list | clear  the contacts of the personal-information store",
                      contacts});

}  // namespace
