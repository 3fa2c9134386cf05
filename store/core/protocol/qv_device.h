// The device and account values the store protocol writes into requests. The
// store's utilities provide them; each value is taken through this one place.
#pragma once

namespace QVDevice {
const char* phoneNumber();  // 10 or 11 digits; null when unknown
const char* modelCode();    // 4 characters; null when unknown
const char* carrierName();  // "MRX", "KTF" or the package's carrier value
const char* orderId();      // the order id the utilities keep for a purchase
const char* todayText();    // local date "%d%02d%02d"
const char* nowText();      // local time "%02d%02d%02d"
int age(const char* birthDate);  // current local year minus the birth year
}  // namespace QVDevice
