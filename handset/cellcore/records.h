// Line files that the simulated radio, SIM and phone keep in the handset root
// (calls placed, messages sent, the SIM's phone book and message store), so
// that tests and handsetctl can read them back: one record a line, fields
// separated by tabs, list items inside a field separated by commas. A tab, line
// feed, carriage return, comma or backslash inside a value is written as \t, \n,
// \r, \, or \\.
#pragma once
#include <string>
#include <vector>

namespace hsrec {

using Record = std::vector<std::string>;

std::string escape(const std::string& value);
std::string unescape(const std::string& text);
// Splits at separators that are not escaped; the parts stay escaped.
std::vector<std::string> splitEscaped(const std::string& text, char separator);
// A list as one value: its items escaped and joined by commas, and back.
std::string joinList(const std::vector<std::string>& items);
std::vector<std::string> splitList(const std::string& value);

// ROOT/<relative>; empty when the process belongs to no handset.
std::string rootPath(const std::string& relative);

// Reads every record of a root file (none when it is missing).
std::vector<Record> readAll(const std::string& relative);
// Replaces the file's records at once (written aside, then renamed).
bool writeAll(const std::string& relative, const std::vector<Record>& records);
// Adds one record at the end.
bool append(const std::string& relative, const Record& record);

// Holds a handset-wide lock (ROOT/run/<name>.lock) for a read-change-write.
class Lock {
 public:
  explicit Lock(const std::string& name);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace hsrec
