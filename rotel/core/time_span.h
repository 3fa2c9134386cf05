// A signed span of time in seconds.
#pragma once
#include <cstdint>

#include "jeppl_memory.h"

class TTimeSpan {
 public:
  JEP_TOOLKIT_ALLOCATION

  TTimeSpan() : m_seconds(0) {}
  explicit TTimeSpan(int64_t seconds) : m_seconds(seconds) {}
  TTimeSpan(const TTimeSpan& other) = default;
  // ((days * 24 + hours) * 60 + minutes) * 60 + seconds, in 32-bit arithmetic (wrapping), widened with its sign.
  TTimeSpan(int days, int hours, int minutes, int seconds);
  virtual ~TTimeSpan() = default;

  int64_t getValue() const { return m_seconds; }
  // Signed divisions truncating toward zero; 32-bit results.
  int getDays() const;
  int getTotalHours() const;
  int getHours() const;
  int getTotalMinutes() const;
  int getMinutes() const;
  int getTotalSeconds() const;
  int getSeconds() const;

  TTimeSpan& operator=(const TTimeSpan& other) = default;
  TTimeSpan operator+(const TTimeSpan& o) const;
  TTimeSpan operator-(const TTimeSpan& o) const;
  TTimeSpan& operator+=(const TTimeSpan& o);
  TTimeSpan& operator-=(const TTimeSpan& o);
  // The counts compared as unsigned 64-bit numbers.
  bool operator==(const TTimeSpan& o) const { return m_seconds == o.m_seconds; }
  bool operator!=(const TTimeSpan& o) const { return m_seconds != o.m_seconds; }
  bool operator<(const TTimeSpan& o) const { return u() < o.u(); }
  bool operator>(const TTimeSpan& o) const { return u() > o.u(); }
  bool operator<=(const TTimeSpan& o) const { return u() <= o.u(); }
  bool operator>=(const TTimeSpan& o) const { return u() >= o.u(); }

 private:
  uint64_t u() const { return static_cast<uint64_t>(m_seconds); }
  int64_t m_seconds;
};
