// The platform's named-object base: objects of a per-process list, told apart by a short name.
#pragma once
#include <cstring>

namespace varn {

class NamedObject {
 public:
  explicit NamedObject(const char* name) {
    std::strncpy(name_, name, sizeof name_ - 1);
    name_[sizeof name_ - 1] = 0;
  }
  virtual ~NamedObject() = default;
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;

  const char* name() const { return name_; }
  bool isNamed(const char* name) const { return std::strcmp(name_, name) == 0; }

  NamedObject* next = nullptr;

 private:
  char name_[64];
};

}  // namespace varn
