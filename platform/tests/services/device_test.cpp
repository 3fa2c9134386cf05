// Devices opened by name on a fresh handset: the GPS record of a fed
// position, the serial port against a peer on a pseudo-terminal, and the
// camera's capture; the device table's answers for bad handles and names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#include "device_gps.h"
#include "handset_testkit.h"
#include "varn_device.h"
#include "windows.h"

namespace {

// Reads a little-endian unsigned field of `bytes` bytes at offset `at`, folding from the highest
// byte down; bytes 0x78 0x00 at 16 give 120.
uint64_t field(const uint8_t* record, int at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | record[at + i];
  return v;
}

// Counts callbacks and keeps the device of the last one; the fields are atomic so waitFor can read
// them whichever thread the callback runs on.
struct Calls {
  std::atomic<int> count{0};
  std::atomic<int> device{0};
};

// A status of 1 records the device as given, any other status its negation, so a failed callback
// shows as a negative handle.
void count(int device, int status, intptr_t user) {
  auto* c = reinterpret_cast<Calls*>(user);
  c->device = status == 1 ? device : -device;
  ++c->count;
}

// Packs a Calls address into the user value that the device calls hand back to count.
intptr_t as(Calls& c) { return reinterpret_cast<intptr_t>(&c); }

// Expected values: latitude -33.5 plus 360 is 326.5, times 10^8 is 32650000000; speed 70000 is
// truncated and kept to its low 16 bits; the dilution values are truncated, 1.9 to 1; magnetic
// variation is stored as a signed 64-bit -2.
TEST(GpsRecord, TheDriversPositionBecomesThePlatformsRecord) {
  GPS_POSITION p{};
  p.dblLatitude = -33.5;
  p.dblLongitude = 127.25;
  p.flAltitudeWRTSeaLevel = 120.9f;
  p.flSpeed = 70000.7f;
  p.flHeading = 359.9f;
  p.FixType = GPS_FIX_3D;
  p.stUTCTime.wHour = 13;
  p.stUTCTime.wMinute = 14;
  p.stUTCTime.wSecond = 15;
  p.stUTCTime.wDayOfWeek = 4;
  p.flHorizontalDilutionOfPrecision = 1.9f;
  p.flPositionDilutionOfPrecision = 2.5f;
  p.flVerticalDilutionOfPrecision = 3.1f;
  p.dwSatelliteCount = 7;
  p.dblMagneticVariation = -2.0;
  p.SelectionType = GPS_FIX_SELECTION_AUTO;
  p.FixQuality = GPS_FIX_QUALITY_DGPS;
  p.dwSatellitesInView = 9;
  p.rgdwSatellitesInViewElevation[2] = 0x1FF;
  p.rgdwSatellitesInViewAzimuth[2] = 0x12345;
  uint8_t r[TIO_GPS_RECORD_SIZE];
  varn::buildGpsRecord(p, r);
  struct Field {
    const char* what;
    int at, bytes;
    uint64_t value;
  } fields[] = {
      {"latitude, turned by 360", 0, 8, 32650000000ull},
      {"longitude", 8, 8, 12725000000ull},
      {"altitude", 16, 4, 120},
      {"speed, low 16 bits", 20, 4, 70000 & 0xFFFF},
      {"speed again", 24, 4, 70000 & 0xFFFF},
      {"heading", 28, 2, 359},
      {"zero", 30, 1, 0},
      {"fix type", 31, 1, GPS_FIX_3D},
      {"hour", 32, 1, 13},
      {"minute", 33, 1, 14},
      {"second", 34, 2, 15},
      {"day of week", 36, 4, 4},
      {"hdop", 40, 4, 1},
      {"pdop", 44, 4, 2},
      {"vdop", 48, 4, 3},
      {"satellites used", 52, 4, 7},
      {"magnetic variation as its signed value", 56, 8, static_cast<uint64_t>(-2ll)},
      {"selection", 64, 1, GPS_FIX_SELECTION_AUTO},
      {"quality", 65, 1, GPS_FIX_QUALITY_DGPS},
      {"in view", 66, 1, 9},
      {"entry 2 number", 67 + 8, 1, 2},
      {"entry 2 elevation, low byte", 67 + 9, 1, 0xFF},
      {"entry 2 azimuth, 16 bits", 67 + 10, 2, 0x2345},
      {"entry 11 number", 67 + 44, 1, 11},
  };
  // Satellite entries start at 67 and take four bytes each, so entry 2 is at 75; elevation 0x1FF
  // keeps only 0xFF and azimuth 0x12345 only 0x2345, and entry 11 carries its number though only
  // nine are in view.
  for (const auto& f : fields) EXPECT_EQ(field(r, f.at, f.bytes), f.value) << f.what;

  // A height above the ellipsoid replaces the one above sea level.
  p.flAltitudeWRTEllipsoid = 70000.0f;
  varn::buildGpsRecord(p, r);
  // 70000 is 0x11170, so the field holds 0x1170.
  EXPECT_EQ(field(r, 16, 4), 70000u & 0xFFFF);
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override { root_ = hs_test::makeRoot(); }
  std::string root_;
};

TEST_F(Devices, AFedPositionReachesTheReadCallbackAndTheRecord) {
  Calls opened, reads;
  // The open callback runs once with the new handle before TIO_DevOpen returns.
  int gps = TIO_DevOpen("GPS", 0, 0, 0, count, as(opened));
  ASSERT_GT(gps, 0);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(opened.device, gps);
  ASSERT_EQ(TIO_DevSetReadCB(gps, count, as(reads)), 1);
  ASSERT_EQ(hs_test::ctl("gps feed 37.5 127.25 50 10 90"), 0);
  // The feed arrives later, so the test retries until the read callback has run and the record
  // shows latitude 37.5 × 10^8.
  ASSERT_TRUE(hs_test::waitFor([&] {
    uint8_t r[TIO_GPS_RECORD_SIZE];
    return reads.count > 0 && TIO_DevRead(gps, r, sizeof r) == 1 && field(r, 0, 8) == 3750000000ull;
  }));
  EXPECT_EQ(reads.device, gps);
  uint8_t r[TIO_GPS_RECORD_SIZE];
  ASSERT_EQ(TIO_DevRead(gps, r, sizeof r), 1);
  EXPECT_EQ(field(r, 8, 8), 12725000000ull);
  EXPECT_EQ(field(r, 16, 4), 50u);
  EXPECT_EQ(field(r, 20, 4), 10u);
  EXPECT_EQ(field(r, 28, 2), 90u);
  EXPECT_EQ(field(r, 52, 4), 7u);
  // A buffer one byte short of the record is refused; the GPS takes no writes and no controls.
  EXPECT_EQ(TIO_DevRead(gps, r, TIO_GPS_RECORD_SIZE - 1), VARN_ERR_BUFFER_SMALL);
  EXPECT_EQ(TIO_DevWrite(gps, "x", 1), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TIO_DevControl(gps, "CAPTURE", 0, nullptr, 0, 0, 0), VARN_ERR_NOT_SUPPORTED);

  // One driver serves both kinds: the assisted one closes the first and
  // fails, still answering "pending" but without calling back.
  Calls assisted;
  EXPECT_EQ(TIO_DevOpen("AGPS", 0, 0, 0, count, as(assisted)), VARN_ERR_PENDING);
  EXPECT_EQ(assisted.count, 0);
  EXPECT_EQ(TIO_DevRead(gps, r, sizeof r), -1) << "the GPS is closed";
  EXPECT_EQ(TIO_DevClose(gps), 1);
  // A handle closed once is unknown to a second close.
  EXPECT_EQ(TIO_DevClose(gps), -1);

  EXPECT_EQ(TIO_DevOpen("AGPS", 0, 0, 0, count, as(assisted)), VARN_ERR_PENDING);
  ASSERT_EQ(assisted.count, 1);
  int handle = assisted.device;
  EXPECT_GT(handle, 0);
  EXPECT_NE(handle, gps) << "a closed device's handle is never given again";
  EXPECT_EQ(TIO_DevRead(handle, r, sizeof r), 1);
  EXPECT_EQ(TIO_DevClose(handle), 1);

  ASSERT_EQ(hs_test::ctl("gps off"), 0);
  EXPECT_EQ(TIO_DevOpen("GPS", 0, 0, 0, count, as(opened)), -1);
  EXPECT_EQ(TIO_DevOpen("AGPS", 0, 0, 0, count, as(assisted)), VARN_ERR_PENDING);
  EXPECT_EQ(assisted.count, 1) << "no callback for an assisted GPS that did not come up";
}

// The pseudo-terminal master is the peer; its slave is attached as COM1, and only then does "USB"
// open.
TEST_F(Devices, TheSerialPortTalksToItsPeer) {
  int peer = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(grantpt(peer), 0);
  ASSERT_EQ(unlockpt(peer), 0);
  EXPECT_EQ(TIO_DevOpen("USB", 0, 0, 0, nullptr, 0), -1) << "no port yet";
  ASSERT_EQ(hs_test::ctl(std::string("serial attach COM1 ") + ptsname(peer)), 0);

  Calls opened, reads;
  int port = TIO_DevOpen("USB", 0, 0, 0, count, as(opened));
  ASSERT_GT(port, 0);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(TIO_DevOpen("USB", 0, 0, 0, nullptr, 0), -1) << "the open port is not shared";
  ASSERT_EQ(TIO_DevSetReadCB(port, count, as(reads)), 1);
  char text[16];
  // With nothing received yet a read answers pending.
  EXPECT_EQ(TIO_DevRead(port, text, sizeof text), VARN_ERR_PENDING);

  EXPECT_EQ(TIO_DevWrite(port, "AT\r", 3), 3);
  std::string got;
  // Reads the peer until three bytes came, stopping on a five-second poll timeout or end, so a
  // lost write fails the comparison instead of hanging.
  while (got.size() < 3) {
    pollfd p{peer, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) break;
    char b[16];
    ssize_t n = read(peer, b, sizeof b);
    if (n <= 0) break;
    got.append(b, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "AT\r");
  // Null data gives 0, while a zero length gives -1.
  EXPECT_EQ(TIO_DevWrite(port, nullptr, 3), 0);
  EXPECT_EQ(TIO_DevWrite(port, "x", 0), -1);

  ASSERT_EQ(write(peer, "OK", 2), 2);
  // A successful read returns 0 and a terminated text; two bytes cannot hold "OK" and its
  // terminator.
  ASSERT_TRUE(hs_test::waitFor([&] { return reads.count > 0 && TIO_DevRead(port, text, sizeof text) == 0; }));
  EXPECT_STREQ(text, "OK");
  EXPECT_EQ(reads.device, port);
  EXPECT_EQ(TIO_DevRead(port, text, 2), VARN_ERR_BUFFER_SMALL);
  // The serial port refuses CAPTURE with -1 where the GPS answered not supported.
  EXPECT_EQ(TIO_DevControl(port, "CAPTURE", 0, nullptr, 0, 0, 0), -1);
  EXPECT_EQ(TIO_DevClose(port), 1);
  EXPECT_EQ(TIO_DevWrite(port, "x", 1), -1);
  close(peer);
}

TEST_F(Devices, TheCameraCapturesWithItsSettings) {
  // The profile names the picture by its handset path under the fs root; a second open of the
  // camera returns the same handle, unlike the serial port.
  std::string picture = root_ + "/fs/shot.jpg";
  std::ofstream(picture) << "jpeg";
  ASSERT_EQ(hs_test::ctl("profile set camera.picture \\shot.jpg"), 0);
  Calls opened;
  int camera = TIO_DevOpen("CAMERA", 0, 0, 0, count, as(opened));
  ASSERT_GT(camera, 0);
  EXPECT_EQ(opened.count, 0) << "the camera has no open callback";
  EXPECT_EQ(TIO_DevOpen("CAMERA", 0, 0, 0, nullptr, 0), camera);

  TIO_CaptureConfig config{};
  config.width = 176;
  config.quality = 7;  // no quality the dialog knows: the current one stays
  EXPECT_EQ(TIO_DevControl(camera, "CONFIG_CAPTURE", 0, &config, 0, 0, 0), 1);
  // A null configuration is refused with -1, and an unknown control name is not supported.
  EXPECT_EQ(TIO_DevControl(camera, "CONFIG_CAPTURE", 0, nullptr, 0, 0, 0), -1);
  EXPECT_EQ(TIO_DevControl(camera, "ZOOM", 0, nullptr, 0, 0, 0), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TIO_DevControl(camera, "CAPTURE", 0, nullptr, 0, 0, 0), 1);
  const std::string path = "\\My Documents\\My Pictures\\shot.jpg";
  // The captures file gets one tab-separated line: the width set above, two values the
  // configuration left as they were, and the picture's handset path.
  EXPECT_EQ(hs_test::readFile(root_ + "/camera/captures"), "176\t320\t3\t" + path + "\n");
  char text[64];
  EXPECT_EQ(TIO_DevRead(camera, text, sizeof text), static_cast<int>(path.size()));
  EXPECT_EQ(std::string(text), path);
  // A read returns the path's length, so a buffer of exactly that length leaves no room for the
  // terminator.
  EXPECT_EQ(TIO_DevRead(camera, text, static_cast<int>(path.size())), VARN_ERR_BUFFER_SMALL);
  EXPECT_EQ(TIO_DevWrite(camera, "x", 1), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TIO_DevSetReadCB(camera, count, 0), 1);
  EXPECT_EQ(TIO_DevSetWriteCB(camera), 1);
  EXPECT_EQ(TIO_DevClose(camera), 1);
}

TEST_F(Devices, NamesHandlesAndTheList) {
  char list[16];
  // The list has 14 characters, so 14 bytes are too few and 15 fit it with its terminator.
  EXPECT_EQ(TIO_GetDevList(list, 14), VARN_ERR_BUFFER_SMALL);
  EXPECT_EQ(TIO_GetDevList(list, 15), 1);
  EXPECT_STREQ(list, "USB,GPS,CAMERA");
  // Names are matched with their case, so "gps" is as unknown as "USIM"; only a null name is
  // invalid.
  EXPECT_EQ(TIO_DevOpen("gps", 0, 0, 0, nullptr, 0), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TIO_DevOpen("USIM", 0, 0, 0, nullptr, 0), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TIO_DevOpen(nullptr, 0, 0, 0, nullptr, 0), VARN_ERR_INVALID);
  // Zero, a negative handle and one never given out are refused with -1 by every call.
  for (int bad : {0, -1, 12345}) {
    EXPECT_EQ(TIO_DevClose(bad), -1);
    EXPECT_EQ(TIO_DevRead(bad, list, sizeof list), -1);
    EXPECT_EQ(TIO_DevWrite(bad, "x", 1), -1);
    EXPECT_EQ(TIO_DevSetReadCB(bad, count, 0), -1);
    EXPECT_EQ(TIO_DevSetWriteCB(bad), -1);
    EXPECT_EQ(TIO_DevControl(bad, "CAPTURE", 0, nullptr, 0, 0, 0), -1);
  }
}

}  // namespace
