// The file resource over the handset's file calls.
#include <gtest/gtest.h>

#include <fstream>

#include "handset_testkit.h"
#include "m4_test_util.h"
#include "resource_impl.h"

TEST(ResourceImpl, FileResource) {
  hs_test::makeRoot();
  // Only kind 1 gives a resource; kinds 0, 2 and 3 give null.
  EXPECT_EQ(ResourceImpl::Create(0), nullptr);
  EXPECT_EQ(ResourceImpl::Create(2), nullptr);
  EXPECT_EQ(ResourceImpl::Create(3), nullptr);
  ResourceImpl* r = ResourceImpl::Create(1);
  ASSERT_NE(r, nullptr);
  uint8_t buffer[16] = {};
  EXPECT_EQ(r->Read(buffer, 4), -1);
  EXPECT_FALSE(r->Open(u"\\My Documents\\missing.mp4", 1));
  EXPECT_EQ(r->size(), 0u);

  std::string host = testing::TempDir() + "m4_resource.bin";
  {
    std::ofstream f(host, std::ios::binary);
    // Byte i holds i mod 256, so the byte at offset 996 is 228.
    for (int i = 0; i < 1000; ++i) f.put(static_cast<char>(i));
  }
  ASSERT_TRUE(hs_test::install(host, "\\My Documents\\clip.mp4"));
  ASSERT_TRUE(r->OpenA("\\My Documents\\clip.mp4", 0, 0));
  EXPECT_TRUE(r->IsOpen());
  EXPECT_EQ(r->size(), 1000u);
  // Only 4 of the 16 bytes asked for lie before the end at 1000.
  EXPECT_EQ(r->ReadAt(buffer, 996, 16), 4);
  EXPECT_EQ(buffer[0], static_cast<uint8_t>(996));
  EXPECT_EQ(r->Seek(10, 0), 10);
  // Origin 5 answers 0 and leaves the position at 10, as the next read shows.
  EXPECT_EQ(r->Seek(0, 5), 0);
  EXPECT_EQ(r->Read(buffer, 2), 2);
  EXPECT_EQ(buffer[0], 10);
  // A seek that cannot land fails the read instead of reading from the old position.
  EXPECT_EQ(r->ReadAt(buffer, 0x80000000u, 4), -1);
  r->Close();
  EXPECT_FALSE(r->IsOpen());
  // Once closed, the resource fails reads as it did before the open.
  EXPECT_EQ(r->Read(buffer, 4), -1);
  ResourceImpl::Destroy(r);
}
