// The serial port. The reader watches the port for characters, CTS, DSR and
// ring; whatever arrived replaces the last text, and the read callback runs on
// the reader's thread. The text is replaced and copied under a lock.
#include "device_serial.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm.h"
#include "device_table.h"
#include "windows.h"

namespace varn {

namespace {

constexpr size_t kReadChunk = 128;

bool configure(HANDLE port) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return false;
  dcb.BaudRate = CBR_9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fTXContinueOnXoff = TRUE;
  if (!SetCommState(port, &dcb)) return false;
  COMMTIMEOUTS timeouts{};
  if (!GetCommTimeouts(port, &timeouts)) return false;
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 10;
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (!SetCommTimeouts(port, &timeouts)) return false;
  return EscapeCommFunction(port, SETDTR) && EscapeCommFunction(port, SETRTS);
}

}  // namespace

struct SerialPort::Shared {
  HANDLE port = INVALID_HANDLE_VALUE;
  std::atomic<bool> open{false};
  std::thread reader;
  std::mutex lock;  // guards the callback and the last text
  TIO_Callback callback = nullptr;
  intptr_t user = 0;
  int device = 0;
  bool received = false;
  std::string last;

  // The bytes waiting, read one at a time.
  std::vector<char> drain() {
    std::vector<char> bytes;
    bytes.reserve(kReadChunk);
    for (;;) {
      char c;
      DWORD n = 0;
      if (!ReadFile(port, &c, 1, &n, nullptr) || n != 1) break;
      if (bytes.size() == bytes.capacity()) bytes.reserve(bytes.size() + kReadChunk);
      bytes.push_back(c);
    }
    return bytes;
  }

  static void run(std::shared_ptr<Shared> self) {
    SetCommMask(self->port, EV_RXCHAR | EV_CTS | EV_DSR | EV_RING);
    DWORD events = EV_RXCHAR;  // characters may have come before the watch began
    while (self->open) {
      DWORD errors = 0;
      COMSTAT stat{};
      ClearCommError(self->port, &errors, &stat);
      if (events & EV_RXCHAR) {
        std::vector<char> bytes = self->drain();
        if (!bytes.empty()) self->deliver(bytes);
      }
      events = 0;
      if (!self->open || !WaitCommEvent(self->port, &events, nullptr)) return;
    }
  }

  void deliver(const std::vector<char>& bytes) {
    TIO_Callback cb;
    intptr_t u;
    {
      std::lock_guard<std::mutex> g(lock);
      // Kept as a text: up to the first zero byte, if any.
      last.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
      received = true;
      cb = callback;
      u = user;
    }
    if (cb) cb(device, 1, u);
  }
};

std::shared_ptr<SerialPort> SerialPort::open(int device) {
  auto shared = std::make_shared<Shared>();
  shared->device = device;
  shared->port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (shared->port == INVALID_HANDLE_VALUE) return nullptr;
  if (!configure(shared->port)) {
    CloseHandle(shared->port);
    return nullptr;
  }
  shared->open = true;
  try {
    shared->reader = std::thread(Shared::run, shared);
  } catch (const std::exception&) {
    shared->open = false;
    CloseHandle(shared->port);
    return nullptr;
  }
  return std::shared_ptr<SerialPort>(new SerialPort(shared));
}

SerialPort::~SerialPort() { close(); }

void SerialPort::setReadCallback(TIO_Callback callback, intptr_t user) {
  std::lock_guard<std::mutex> g(shared_->lock);
  shared_->callback = callback;
  shared_->user = user;
}

int SerialPort::copyLastText(char* buffer, int size) {
  std::lock_guard<std::mutex> g(shared_->lock);
  if (!shared_->received) return VARN_ERR_PENDING;
  const std::string& text = shared_->last;
  if (size < 0 || text.size() + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

int SerialPort::write(const uint8_t* bytes, int count) {
  if (!shared_->open) return VARN_FAILURE;
  for (int i = 0; i < count; ++i) {
    DWORD n = 0;
    WriteFile(shared_->port, bytes + i, 1, &n, nullptr);
  }
  return count;
}

void SerialPort::close() {
  Shared& s = *shared_;
  if (!s.open.exchange(false)) return;
  // The reader's wait ends with the port.
  CloseHandle(s.port);
  finishThread(s.reader);
}

}  // namespace varn
