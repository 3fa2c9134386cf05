// handsetctl's commands: each component of the handset adds its own from its
// own file (tools/ctl_<component>.cpp) through a static registration.
#pragma once
#include <string>
#include <vector>

namespace ctl {

using Args = std::vector<std::string>;
using Run = int (*)(const Args& args);

struct Command {
  const char* name;
  const char* help;  // one line: arguments and what it does
  Run run;
};

// Adds a command; used through a static Registration object.
void add(const Command& c);
const std::vector<Command>& all();

struct Registration {
  explicit Registration(const Command& c) { add(c); }
};

}  // namespace ctl
