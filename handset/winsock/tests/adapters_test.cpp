// The IP helper's adapter list from the handset's profile.
#include <gtest/gtest.h>

#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "iphlpapi.h"

namespace {

TEST(Adapters, SizeQueryHardwareAddressAndKinds) {
  // Sizes first: a null buffer with a size pointer gives ERROR_BUFFER_OVERFLOW and the size
  // needed, and a null size pointer gives ERROR_INVALID_PARAMETER.
  hs_test::makeRoot();
  ULONG size = 0;
  ASSERT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  ASSERT_GE(size, sizeof(IP_ADAPTER_INFO));
  EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // The profile's colon-separated text becomes the adapter's six address bytes, checked one by one
  // below.
  HsProfileSet("net.mac", "0a:1b:2c:3d:4e:5f");
  std::vector<unsigned char> buf(size);
  auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buf.data());
  ASSERT_EQ(GetAdaptersInfo(info, &size), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(info->Next, nullptr);
  EXPECT_EQ(info->Type, static_cast<UINT>(MIB_IF_TYPE_ETHERNET));
  ASSERT_EQ(info->AddressLength, 6u);
  const BYTE mac[] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
  EXPECT_EQ(std::vector<BYTE>(info->Address, info->Address + 6), std::vector<BYTE>(mac, mac + 6));

  // The profile's adapter kind picks the reported type, and "none" leaves no adapter, so the call
  // answers ERROR_NO_DATA.
  HsProfileSet("net.adapter", "wireless");
  ASSERT_EQ(GetAdaptersInfo(info, &size), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(info->Type, static_cast<UINT>(IF_TYPE_IEEE80211));
  HsProfileSet("net.adapter", "none");
  EXPECT_EQ(GetAdaptersInfo(info, &size), static_cast<DWORD>(ERROR_NO_DATA));
}

}  // namespace
