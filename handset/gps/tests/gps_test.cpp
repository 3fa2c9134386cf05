// The GPS intermediate driver over positions fed with handsetctl or into the
// feed file: the new-position event, the position record, stale positions,
// the device state.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../gps_feed.h"
#include "gpsapi.h"
#include "handset.h"
#include "handset_testkit.h"
#include "windows.h"

namespace {

// The record's layout is pinned at 344 bytes, so any change to the fields of GPS_POSITION fails
// the build here rather than as wrong values read back from GPSGetPosition.
static_assert(sizeof(GPS_POSITION) == 344, "the driver's position record, version 1");

// A zeroed record with its version and size set, as GPSGetPosition takes it; the test below shows
// that a record claiming version 2 is refused with ERROR_INVALID_PARAMETER.
GPS_POSITION newPosition() {
  GPS_POSITION p{};
  p.dwVersion = GPS_VERSION_1;
  p.dwSize = sizeof p;
  return p;
}

class Gps : public ::testing::Test {
 protected:
  // Each test gets a fresh handset root and two auto-reset events, created unsignalled: one for
  // new positions, one for device state changes.
  void SetUp() override {
    root = hs_test::makeRoot();
    fed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  void TearDown() override {
    // The device is closed only if it is still open; a test that closes it itself resets it to
    // null first.
    if (device) GPSCloseDevice(device);
    CloseHandle(fed);
    CloseHandle(changed);
  }
  std::string root;
  HANDLE fed = nullptr, changed = nullptr, device = nullptr;
};

TEST_F(Gps, FedPositionSignalsAndFillsTheRecord) {
  device = GPSOpenDevice(fed, changed, nullptr, 0);
  ASSERT_NE(device, nullptr);
  // Opening the device signals the state-change event, so the test waits for it before feeding and
  // the later wait on `fed` sees only the feed.
  EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0);
  // The feed's numbers are, in order, latitude, longitude, altitude, speed and heading, as the
  // checks below read them back.
  ASSERT_EQ(hs_test::ctl("gps feed 37.5665 -126.978 38 12.5 270"), 0);
  ASSERT_EQ(WaitForSingleObject(fed, 5000), WAIT_OBJECT_0);
  GPS_POSITION p = newPosition();
  ASSERT_EQ(GPSGetPosition(device, &p, 3000, 0), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_DOUBLE_EQ(p.dblLatitude, 37.5665);
  EXPECT_DOUBLE_EQ(p.dblLongitude, -126.978);
  EXPECT_FLOAT_EQ(p.flAltitudeWRTSeaLevel, 38.0f);
  EXPECT_FLOAT_EQ(p.flSpeed, 12.5f);
  EXPECT_FLOAT_EQ(p.flHeading, 270.0f);
  EXPECT_EQ(p.FixType, GPS_FIX_3D);
  EXPECT_EQ(p.dwSatelliteCount, 7u);
  ASSERT_EQ(p.dwSatellitesInView, 7u);
  EXPECT_EQ(p.rgdwSatellitesInViewElevation[1], 20u);
  EXPECT_EQ(p.rgdwSatellitesInViewAzimuth[1], 90u);
  DWORD wanted = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_UTC_TIME | GPS_VALID_SATELLITES_IN_VIEW;
  EXPECT_EQ(p.dwValidFields & wanted, wanted);
  EXPECT_GE(p.stUTCTime.wYear, 2024);
}

TEST_F(Gps, FeedFileGivesTimeAndDayAndStalePositionsHaveNoValidField) {
  ASSERT_TRUE(hsgps::writePosition({{"latitude", "-33.8568"},
                                    {"longitude", "151.2153"},
                                    {"view", "5:45:180:40,12:10:300:22"},
                                    {"time", "20100314090507"}}));
  // The state-change event may be null: only the new-position event is given here.
  device = GPSOpenDevice(fed, nullptr, nullptr, 0);
  ASSERT_NE(device, nullptr);
  // The feed file is written before the device opens, so the new-position event is set at once.
  ASSERT_EQ(WaitForSingleObject(fed, 5000), WAIT_OBJECT_0);  // a position was there already
  GPS_POSITION p = newPosition();
  // A maximum age of 60 s accepts the file just written.
  ASSERT_EQ(GPSGetPosition(device, &p, 60000, 0), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_DOUBLE_EQ(p.dblLatitude, -33.8568);
  // The time string is year, month, day, hour, minute and second, so 20100314090507 gives day 14,
  // a Sunday (day of week 0).
  EXPECT_EQ(p.stUTCTime.wDay, 14);
  EXPECT_EQ(p.stUTCTime.wDayOfWeek, 0);  // a Sunday
  EXPECT_EQ(p.dwSatellitesInView, 2u);
  EXPECT_EQ(p.rgdwSatellitesInViewPRNs[1], 12u);
  // The file gave no altitude, so its valid bit stays clear.
  EXPECT_EQ(p.dwValidFields & GPS_VALID_ALTITUDE_WRT_SEA_LEVEL, 0u);

  // Fed ten seconds ago: too old for a reader that takes three.
  timeval old[2];
  gettimeofday(&old[0], nullptr);
  // Both access and modification times are moved back 10 s, and utimes needs the pair.
  old[0].tv_sec -= 10;
  old[1] = old[0];
  ASSERT_EQ(utimes(hsgps::positionPath().c_str(), old), 0);
  p = newPosition();
  ASSERT_EQ(GPSGetPosition(device, &p, 3000, 0), static_cast<DWORD>(ERROR_SUCCESS));
  // A position older than the maximum age still answers ERROR_SUCCESS, but with no field marked
  // valid.
  EXPECT_EQ(p.dwValidFields, 0u);
}

TEST_F(Gps, PlayFeedsEveryLineInTurn) {
  std::string file = root + "/track";
  // Lines starting with '#' are skipped. Each other line is latitude and longitude, with an
  // optional altitude; the last line is what the device reads.
  std::ofstream(file) << "# a short walk\n1.5 2.5\n3.5 4.5 100\n";
  ASSERT_EQ(hs_test::ctl("gps play " + file + " 0"), 0);
  device = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
  GPS_POSITION p = newPosition();
  ASSERT_EQ(GPSGetPosition(device, &p, 60000, 0), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_DOUBLE_EQ(p.dblLatitude, 3.5);
  EXPECT_FLOAT_EQ(p.flAltitudeWRTSeaLevel, 100.0f);
  // A feed with only a latitude makes handsetctl exit with 2.
  EXPECT_EQ(hs_test::ctl("gps feed 1"), 2);
}

TEST_F(Gps, BadCallsAndAReceiverSwitchedOff) {
  GPS_POSITION p = newPosition();
  // 0x1234 was never handed out by GPSOpenDevice, so both calls answer ERROR_INVALID_HANDLE.
  EXPECT_EQ(GPSGetPosition(reinterpret_cast<HANDLE>(0x1234), &p, 0, 0), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GPSCloseDevice(reinterpret_cast<HANDLE>(0x1234)), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  device = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
  ASSERT_NE(device, nullptr);
  p.dwVersion = 2;
  EXPECT_EQ(GPSGetPosition(device, &p, 0, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  GPS_DEVICE d{};
  d.dwVersion = GPS_VERSION_1;
  d.dwSize = sizeof d;
  // GPSGetDeviceState takes a version-1 GPS_DEVICE with its size, like the position record.
  ASSERT_EQ(GPSGetDeviceState(&d), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(d.dwDeviceState, static_cast<DWORD>(SERVICE_STATE_ON));
  ASSERT_EQ(GPSCloseDevice(device), static_cast<DWORD>(ERROR_SUCCESS));
  device = nullptr;
  ASSERT_EQ(hs_test::ctl("gps off"), 0);
  // Once the receiver is switched off, opening the device fails with null.
  EXPECT_EQ(GPSOpenDevice(fed, changed, nullptr, 0), nullptr);
}

// Feeds from several processes at once each replace the whole file: a reader
// sees one of them entirely, never a mix or a part.
TEST_F(Gps, FeedsFromSeveralProcessesAtOnceNeverTear) {
  constexpr int kWriters = 3, kFeeds = 150;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kFeeds; ++i) {
        // Each feed gets its own value for all five fields; for example, writer 2's sixth feed is
        // 2005 everywhere. A record mixing two feeds then shows a latitude unequal to its
        // longitude.
        double v = w * 1000 + i;
        // `&& ok` comes last so every feed is still written after a failure, while the failure is
        // kept.
        ok = hsgps::writePosition(hsgps::simpleFix(v, v, v, v, v)) && ok;
      }
      // _exit ends the forked child without running the parent's exit handlers or flushing its
      // copied stdio buffers.
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  const DWORD whole = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_ALTITUDE_WRT_SEA_LEVEL | GPS_VALID_SPEED |
                      GPS_VALID_HEADING | GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_UTC_TIME;
  int torn = 0, reads = 0;
  // Reads keep going while writers run. waitpid with WNOHANG answers 0 while no child has ended,
  // so the loop stops only after every writer has been reaped.
  for (size_t done = 0; done < writers.size();) {
    GPS_POSITION p = newPosition();
    long long age = 0;
    if (hsgps::readPosition(p, age)) {
      ++reads;
      // A whole record has every expected valid bit, equal latitude and longitude, and seven
      // satellites in view.
      if ((p.dwValidFields & whole) != whole || p.dblLatitude != p.dblLongitude || p.dwSatellitesInView != 7) ++torn;
    }
    int status = 0;
    pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended > 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      ++done;
    }
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
  // Nothing written aside is left behind.
  std::vector<std::string> files;
  // Only the position file may remain in the gps folder: no file written aside before replacing
  // it. Names starting with '.' are skipped.
  if (DIR* d = opendir((root + "/gps").c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_EQ(files, std::vector<std::string>{"position"});
}

}  // namespace
