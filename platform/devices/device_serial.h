// The serial port "COM1:" with its reader thread, which keeps the last text received and calls the read callback.
#pragma once
#include <cstdint>
#include <memory>

#include "varn_device.h"

namespace varn {

class SerialPort {
 public:
  // Opens and sets up the port and starts the reader; null on failure.
  static std::shared_ptr<SerialPort> open(int device);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  void setReadCallback(TIO_Callback callback, intptr_t user);
  // The last text received: 0, -19 before anything arrived, -18 when it and its zero do not fit.
  int copyLastText(char* buffer, int size);
  // Writes byte by byte, a failed byte skipped: the count.
  int write(const uint8_t* bytes, int count);
  // Closes the port and waits for the reader.
  void close();

  struct Shared;

 private:
  explicit SerialPort(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

}  // namespace varn
