// Serial port settings, time-outs, line signals and events on the
// pseudo-terminal behind a "COMn:" handle (comm_ports.h).
//
// The core opens the port (CreateFileW); these calls work on its descriptor.
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "comm.h"
#include "comm_ports.h"
#include "handles.h"
#include "windows.h"

namespace {

// What callers set that a terminal does not keep.
struct PortState {
  DCB dcb{};
  COMMTIMEOUTS timeouts{};
  DWORD mask = 0;
  unsigned generation = 0;  // bumped by SetCommMask: a running wait returns
};

std::mutex g_lock;
std::map<dev_t, PortState>& states() {
  static auto* s = new std::map<dev_t, PortState>;
  return *s;
}

// The descriptor of a port handle and its device; -1 (ERROR_INVALID_HANDLE) otherwise.
int portFd(HANDLE h, dev_t* device) {
  int fd = hs::fileDescriptor(h);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !hsdev::portDevices().count(st.st_rdev)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  *device = st.st_rdev;
  return fd;
}

struct Baud {
  DWORD rate;
  speed_t speed;
};
const Baud kBauds[] = {{110, B110},     {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
                       {4800, B4800},   {9600, B9600},   {19200, B19200},   {38400, B38400},   {57600, B57600},
                       {115200, B115200}, {230400, B230400}};

bool fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

extern "C" {

BOOL GetCommState(HANDLE port, LPDCB dcb) {
  dev_t dev;
  int fd = portFd(port, &dev);
  if (fd < 0) return FALSE;
  if (!dcb) return fail(ERROR_INVALID_PARAMETER);
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return fail(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> g(g_lock);
  DCB out = states()[dev].dcb;
  out.DCBlength = sizeof(DCB);
  out.BaudRate = 9600;
  for (const auto& b : kBauds)
    if (cfgetospeed(&t) == b.speed) out.BaudRate = b.rate;
  tcflag_t size = t.c_cflag & CSIZE;
  out.ByteSize = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
  out.Parity = !(t.c_cflag & PARENB)  ? NOPARITY
               : (t.c_cflag & CMSPAR) ? ((t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY)
               : (t.c_cflag & PARODD) ? ODDPARITY
                                      : EVENPARITY;
  out.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  out.fBinary = 1;
  out.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
  out.fOutX = (t.c_iflag & IXON) != 0;
  out.fInX = (t.c_iflag & IXOFF) != 0;
  *dcb = out;
  return TRUE;
}

BOOL SetCommState(HANDLE port, const DCB* dcb) {
  dev_t dev;
  int fd = portFd(port, &dev);
  if (fd < 0) return FALSE;
  if (!dcb || dcb->ByteSize < 5 || dcb->ByteSize > 8 || dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS)
    return fail(ERROR_INVALID_PARAMETER);
  const Baud* baud = nullptr;
  for (const auto& b : kBauds)
    if (b.rate == dcb->BaudRate) baud = &b;
  if (!baud) return fail(ERROR_INVALID_PARAMETER);
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return fail(ERROR_INVALID_HANDLE);
  // A serial line carries bytes as they are: no echo, no line editing, no translation.
  cfmakeraw(&t);
  cfsetspeed(&t, baud->speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag |= dcb->ByteSize == 5 ? CS5 : dcb->ByteSize == 6 ? CS6 : dcb->ByteSize == 7 ? CS7 : CS8;
  if (dcb->Parity != NOPARITY) t.c_cflag |= PARENB;
  if (dcb->Parity == ODDPARITY || dcb->Parity == MARKPARITY) t.c_cflag |= PARODD;
  if (dcb->Parity == MARKPARITY || dcb->Parity == SPACEPARITY) t.c_cflag |= CMSPAR;
  if (dcb->StopBits == TWOSTOPBITS) t.c_cflag |= CSTOPB;
  if (dcb->fOutxCtsFlow || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE) t.c_cflag |= CRTSCTS;
  if (dcb->fOutX) t.c_iflag |= IXON;
  if (dcb->fInX) t.c_iflag |= IXOFF;
  std::lock_guard<std::mutex> g(g_lock);
  PortState& s = states()[dev];
  // Keep the read time-outs that were set before.
  struct termios now;
  if (tcgetattr(fd, &now) == 0) {
    t.c_cc[VMIN] = now.c_cc[VMIN];
    t.c_cc[VTIME] = now.c_cc[VTIME];
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(ERROR_INVALID_PARAMETER);
  s.dcb = *dcb;
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts) {
  dev_t dev;
  if (portFd(port, &dev) < 0) return FALSE;
  if (!timeouts) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(g_lock);
  *timeouts = states()[dev].timeouts;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts) {
  dev_t dev;
  int fd = portFd(port, &dev);
  if (fd < 0) return FALSE;
  if (!timeouts) return fail(ERROR_INVALID_PARAMETER);
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return fail(ERROR_INVALID_HANDLE);
  const COMMTIMEOUTS& c = *timeouts;
  auto tenths = [](DWORD ms) { return static_cast<cc_t>(ms >= 25500 ? 255 : (ms + 99) / 100); };
  if (c.ReadIntervalTimeout == MAXDWORD && c.ReadTotalTimeoutMultiplier == 0 && c.ReadTotalTimeoutConstant == 0) {
    t.c_cc[VMIN] = 0;  // a read returns at once with what has arrived
    t.c_cc[VTIME] = 0;
  } else if (c.ReadTotalTimeoutConstant || c.ReadTotalTimeoutMultiplier) {
    t.c_cc[VMIN] = 0;  // a read waits at most the total time for its first byte
    t.c_cc[VTIME] = tenths(c.ReadTotalTimeoutConstant ? c.ReadTotalTimeoutConstant : c.ReadTotalTimeoutMultiplier);
  } else {
    t.c_cc[VMIN] = 1;  // a read waits for a byte, then for gaps of the interval
    t.c_cc[VTIME] = c.ReadIntervalTimeout ? tenths(c.ReadIntervalTimeout) : 0;
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(g_lock);
  states()[dev].timeouts = c;
  return TRUE;
}

BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  dev_t dev;
  int fd = portFd(port, &dev);
  if (fd < 0) return FALSE;
  int bits = function == SETRTS || function == CLRRTS ? TIOCM_RTS : TIOCM_DTR;
  switch (function) {
    case SETDTR:
    case SETRTS:
      // A pseudo-terminal has no modem lines; the request is taken all the same.
      ioctl(fd, TIOCMBIS, &bits);
      return TRUE;
    case CLRDTR:
    case CLRRTS:
      ioctl(fd, TIOCMBIC, &bits);
      return TRUE;
    case SETXOFF:
      return tcflow(fd, TCOOFF) == 0 || fail(ERROR_INVALID_PARAMETER);
    case SETXON:
      return tcflow(fd, TCOON) == 0 || fail(ERROR_INVALID_PARAMETER);
    case SETBREAK:
      return ioctl(fd, TIOCSBRK) == 0 || fail(ERROR_INVALID_PARAMETER);
    case CLRBREAK:
      return ioctl(fd, TIOCCBRK) == 0 || fail(ERROR_INVALID_PARAMETER);
    default:
      return fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL SetCommMask(HANDLE port, DWORD mask) {
  dev_t dev;
  if (portFd(port, &dev) < 0) return FALSE;
  std::lock_guard<std::mutex> g(g_lock);
  PortState& s = states()[dev];
  s.mask = mask;
  ++s.generation;
  return TRUE;
}

BOOL GetCommMask(HANDLE port, DWORD* mask) {
  dev_t dev;
  if (portFd(port, &dev) < 0) return FALSE;
  if (!mask) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(g_lock);
  *mask = states()[dev].mask;
  return TRUE;
}

BOOL WaitCommEvent(HANDLE port, DWORD* events, LPVOID) {
  dev_t dev;
  int fd = portFd(port, &dev);
  if (fd < 0) return FALSE;
  if (!events) return fail(ERROR_INVALID_PARAMETER);
  unsigned generation;
  DWORD mask;
  {
    std::lock_guard<std::mutex> g(g_lock);
    generation = states()[dev].generation;
    mask = states()[dev].mask;
  }
  if (!mask) return fail(ERROR_INVALID_PARAMETER);
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int n = poll(&p, 1, 50);
    // Closed meanwhile: the handle is gone, or its descriptor now names something else.
    struct stat st;
    if (!hs::lookup(port) || fstat(fd, &st) != 0 || st.st_rdev != dev) return fail(ERROR_INVALID_HANDLE);
    {
      std::lock_guard<std::mutex> g(g_lock);
      if (states()[dev].generation != generation) {
        *events = 0;
        return TRUE;
      }
    }
    if (n > 0 && (p.revents & POLLIN) && (mask & EV_RXCHAR)) {
      *events = EV_RXCHAR;
      return TRUE;
    }
    // No peer on the other side yet (or any more), or bytes waiting that the
    // mask does not ask about: poll would return at once, so wait without spinning.
    if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

BOOL ClearCommError(HANDLE port, DWORD* errors, LPCOMSTAT stat) {
  dev_t dev;
  int fd = portFd(port, &dev);
  if (fd < 0) return FALSE;
  if (errors) *errors = 0;
  if (stat) {
    std::memset(stat, 0, sizeof *stat);
    int in = 0, out = 0;
    if (ioctl(fd, FIONREAD, &in) == 0) stat->cbInQue = static_cast<DWORD>(in);
    if (ioctl(fd, TIOCOUTQ, &out) == 0) stat->cbOutQue = static_cast<DWORD>(out);
  }
  return TRUE;
}

}  // extern "C"
