// The device values the protocol tests give the messages: a fixed handset
// whose values a test may change, on a clock fixed in 2012.
#pragma once
#include <string>

namespace test_device {
struct Values {
  std::string phone = "01012345678";
  std::string model = "SSMF";
  std::string carrier = "MRX";
  std::string orderId = "ORD20120207000001";
  std::string today = "20120207";
  std::string now = "101530";
  int year = 2012;
};
// The values in force; restore() puts the defaults back.
Values& values();
void restore();
}  // namespace test_device
