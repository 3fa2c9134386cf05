// Time span arithmetic. Sums wrap at 64 bits and the 32-bit fields wrap as the handset's ints do.
#include "time_span.h"

namespace {
// Keeps the low 32 bits and reads them as a signed int, so 2^32 + 5 gives 5 and 2^32 - 1 gives -1.
int low32(int64_t v) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// Subtracts in unsigned 64-bit arithmetic, where wrapping is defined, then keeps the low 32 bits
// of the difference.
int wrapSub(int a, int64_t b) { return low32(static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b))); }
int64_t wrapAdd64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
}  // namespace

// Example: 1, 2, 3, 4 gives ((1 * 24 + 2) * 60 + 3) * 60 + 4 = 93784 seconds.
TTimeSpan::TTimeSpan(int days, int hours, int minutes, int seconds) {
  uint32_t v = static_cast<uint32_t>(days);
  v = v * 24 + static_cast<uint32_t>(hours);
  v = v * 60 + static_cast<uint32_t>(minutes);
  v = v * 60 + static_cast<uint32_t>(seconds);
  m_seconds = static_cast<int32_t>(v);
}

int TTimeSpan::getDays() const { return low32(m_seconds / 86400); }
int TTimeSpan::getTotalHours() const { return low32(m_seconds / 3600); }
// The hours left after whole days: 93784 seconds has 26 total hours and 1 day, so 26 - 24 = 2;
// -3700 seconds truncates to -1 hour and 0 days, giving -1.
int TTimeSpan::getHours() const { return wrapSub(getTotalHours(), static_cast<int64_t>(getDays()) * 24); }
int TTimeSpan::getTotalMinutes() const { return low32(m_seconds / 60); }
int TTimeSpan::getMinutes() const { return wrapSub(getTotalMinutes(), static_cast<int64_t>(getTotalHours()) * 60); }
int TTimeSpan::getTotalSeconds() const { return low32(m_seconds); }
int TTimeSpan::getSeconds() const { return wrapSub(getTotalSeconds(), static_cast<int64_t>(getTotalMinutes()) * 60); }

TTimeSpan TTimeSpan::operator+(const TTimeSpan& o) const { return TTimeSpan(wrapAdd64(m_seconds, o.m_seconds)); }
TTimeSpan TTimeSpan::operator-(const TTimeSpan& o) const {
  // Negates through unsigned 64-bit arithmetic, so subtracting the most negative count wraps
  // instead of overflowing.
  return TTimeSpan(wrapAdd64(m_seconds, static_cast<int64_t>(0 - static_cast<uint64_t>(o.m_seconds))));
}
TTimeSpan& TTimeSpan::operator+=(const TTimeSpan& o) { return *this = *this + o; }
TTimeSpan& TTimeSpan::operator-=(const TTimeSpan& o) { return *this = *this - o; }
