// A serial port that is a pseudo-terminal, talked to from its peer side:
// settings, read time-outs, line signals, events, and the end of a wait when
// the port closes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "comm.h"
#include "handset_testkit.h"
#include "windows.h"

namespace {

class Serial : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    peer = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(grantpt(peer), 0);
    ASSERT_EQ(unlockpt(peer), 0);
    ASSERT_EQ(hs_test::ctl(std::string("serial attach COM1 ") + ptsname(peer)), 0);
    port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
    close(peer);
  }
  // What the peer receives within five seconds.
  std::string peerReads(size_t bytes) {
    std::string got;
    while (got.size() < bytes) {
      pollfd p{peer, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buf[64];
      ssize_t n = read(peer, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  // The port set up as the system sets it up.
  void configure() {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fTXContinueOnXoff = TRUE;
    ASSERT_TRUE(SetCommState(port, &dcb));
    COMMTIMEOUTS t{MAXDWORD, 0, 0, 10, 1000};
    ASSERT_TRUE(SetCommTimeouts(port, &t));
    ASSERT_TRUE(EscapeCommFunction(port, SETDTR));
    ASSERT_TRUE(EscapeCommFunction(port, SETRTS));
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR | EV_CTS | EV_DSR | EV_RING));
  }
  int peer = -1;
  HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(Serial, SettingsAndTimeoutsAreKept) {
  configure();
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port, &dcb));
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  COMMTIMEOUTS t{};
  ASSERT_TRUE(GetCommTimeouts(port, &t));
  EXPECT_EQ(t.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 1000u);
  // Nothing has arrived: a read returns at once with nothing.
  char c;
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(port, &c, 1, &got, nullptr));
  EXPECT_EQ(got, 0u);
  dcb.BaudRate = 12345;
  EXPECT_FALSE(SetCommState(port, &dcb));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Serial, BytesBothWaysWithTheReceiveEvent) {
  configure();
  std::string received;
  std::thread reader([&] {
    DWORD events = 0;
    if (!WaitCommEvent(port, &events, nullptr) || !(events & EV_RXCHAR)) return;
    COMSTAT stat;
    DWORD errors;
    ClearCommError(port, &errors, &stat);
    char c;
    DWORD n;
    while (ReadFile(port, &c, 1, &n, nullptr) && n == 1) received += c;
  });
  ASSERT_EQ(write(peer, "AT+CSQ\r", 7), 7);
  reader.join();
  EXPECT_EQ(received, "AT+CSQ\r");
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port, "OK\r\n", 4, &written, nullptr));
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(peerReads(4), "OK\r\n");  // carried as it is, no line-end translation
}

TEST_F(Serial, AWaitEndsWhenTheMaskChangesOrThePortCloses) {
  configure();
  DWORD events = 77;
  BOOL result = TRUE;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    result = WaitCommEvent(port, &events, nullptr);
    done = true;
  });
  // A new mask ends the wait that runs (repeated in case the wait had not begun yet).
  EXPECT_TRUE(hs_test::waitFor([&] { return SetCommMask(port, EV_RXCHAR) && done; }));
  waiter.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(events, 0u);

  // Closing the port ends a wait on it (or refuses one that begins after).
  DWORD error = 0;
  std::thread closed([&] {
    result = WaitCommEvent(port, &events, nullptr);
    error = GetLastError();
  });
  ASSERT_TRUE(CloseHandle(port));
  closed.join();
  port = INVALID_HANDLE_VALUE;
  EXPECT_FALSE(result);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Serial, APlainFileIsNoPort) {
  HANDLE file = CreateFileW(u"\\My Storage\\notes.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DCB dcb{};
  EXPECT_FALSE(GetCommState(file, &dcb));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(file);
  EXPECT_EQ(hs_test::ctl("serial attach COM1 /etc/hostname"), 1);  // no character device
  EXPECT_EQ(hs_test::ctl("serial attach LPT1 /dev/null"), 1);
}

}  // namespace
