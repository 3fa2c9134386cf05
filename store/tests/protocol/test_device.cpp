#include "test_device.h"

#include <cstdlib>
#include <cstring>

#include "qv_device.h"

namespace test_device {
Values& values() {
  static Values v;
  return v;
}
void restore() { values() = Values(); }
}  // namespace test_device

using test_device::values;

const char* QVDevice::phoneNumber() { return values().phone.c_str(); }
const char* QVDevice::modelCode() { return values().model.c_str(); }
const char* QVDevice::carrierName() { return values().carrier.c_str(); }
const char* QVDevice::orderId() { return values().orderId.c_str(); }
const char* QVDevice::todayText() { return values().today.c_str(); }
const char* QVDevice::nowText() { return values().now.c_str(); }

// The year of a YYMMDD birth date on the fixed clock (years above 20 are of the 1900s).
int QVDevice::age(const char* birthDate) {
  if (!birthDate || strlen(birthDate) != 6) return 0;
  const int yy = (birthDate[0] - '0') * 10 + (birthDate[1] - '0');
  return values().year - (yy > 20 ? 1900 + yy : 2000 + yy);
}
