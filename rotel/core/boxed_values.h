// Boxed values: a coordinate and a string as toolkit objects, for property tables that hold objects.
#pragma once
#include "object.h"

class TObjTCoord : public TObject {
 public:
  explicit TObjTCoord(int value) : m_value(value) {}
  operator int() const { return m_value; }

 private:
  int m_value;
};

// Holds its text shared with whoever gave it ("TRUE", "FALSE", "applied", "NotApplied" as property values).
class TObjTString : public TObject {
 public:
  explicit TObjTString(TString value) : m_value(value) {}
  operator TString() const { return m_value; }

 private:
  TString m_value;
};
