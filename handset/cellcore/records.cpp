// Line files in the handset root: escaping, reading, replacing and appending.
#include "records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "handset.h"

namespace hsrec {

namespace {

void makeParents(const std::string& path) {
  // The search starts at index 1 so an absolute path's leading slash makes no empty mkdir; the
  // last component, the file itself, is never created, and mkdir errors such as an existing folder
  // are ignored.
  for (size_t i = path.find('/', 1); i != std::string::npos; i = path.find('/', i + 1))
    mkdir(path.substr(0, i).c_str(), 0755);
}

std::string lineOf(const Record& record) {
  std::string line;
  for (size_t i = 0; i < record.size(); ++i) {
    if (i) line += '\t';
    line += escape(record[i]);
  }
  return line + "\n";
}

}  // namespace

// Commas are escaped as well as line characters, so one escaping serves both tab-separated record
// fields and comma-separated lists inside a field.
std::string escape(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case ',': out += "\\,"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A lone backslash at the very end is kept as it is.
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char n = text[++i];
    // Any other escaped character stands for itself, so a backslash before a comma gives a comma
    // and a doubled backslash gives one backslash.
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

std::vector<std::string> splitEscaped(const std::string& text, char separator) {
  // Starting with one empty part means empty text yields one empty field, and n separators always
  // give n + 1 parts.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // Escape pairs are copied still escaped, so an escaped separator never splits; example: a\,b,c
    // split on ',' gives "a\,b" and "c", and callers unescape each part.
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

std::string joinList(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + escape(items[i]);
  return out;
}

std::vector<std::string> splitList(const std::string& value) {
  std::vector<std::string> items;
  // An empty value is an empty list, so joinList of a list holding one empty item also reads back
  // as an empty list.
  if (value.empty()) return items;
  for (const auto& part : splitEscaped(value, ',')) items.push_back(unescape(part));
  return items;
}

std::string rootPath(const std::string& relative) {
  const char* root = HsRoot();
  return root ? std::string(root) + "/" + relative : std::string();
}

std::vector<Record> readAll(const std::string& relative) {
  std::vector<Record> records;
  std::string path = rootPath(relative);
  if (path.empty()) return records;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are skipped rather than read as records with one empty field.
    if (line.empty()) continue;
    Record r;
    for (const auto& field : splitEscaped(line, '\t')) r.push_back(unescape(field));
    records.push_back(std::move(r));
  }
  return records;
}

bool writeAll(const std::string& relative, const std::vector<Record>& records) {
  std::string path = rootPath(relative);
  if (path.empty()) return false;
  makeParents(path);
  std::string text;
  for (const auto& r : records) text += lineOf(r);
  return HsReplaceFile(path.c_str(), text.data(), text.size()) == 0;
}

bool append(const std::string& relative, const Record& record) {
  std::string path = rootPath(relative);
  if (path.empty()) return false;
  makeParents(path);
  // O_APPEND puts the single write of each whole line at the file's end; a short write makes the
  // call return false.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string line = lineOf(record);
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

Lock::Lock(const std::string& name) {
  std::string path = rootPath("run/" + name + ".lock");
  if (path.empty()) return;
  makeParents(path);
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock blocks until the exclusive lock is held, and closing the descriptor in the destructor
  // releases it; if the root is unset or open fails, the Lock holds nothing and the guarded code
  // runs unlocked.
  if (fd_ >= 0) flock(fd_, LOCK_EX);
}

Lock::~Lock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace hsrec
