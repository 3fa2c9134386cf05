// The two buffers of the store protocol's codec: the request body being written
// and the reply being read. Encodings are those of qv_protocol.h.
#pragma once
#include <cstdint>

// A request body of fixed capacity (1024 bytes, zero-filled). Every put answers
// the bytes written, or -9 when the field does not fit what remains, for a null
// source or a width below 1; nothing is written then.
class QVWriteBuffer {
 public:
  explicit QVWriteBuffer(int capacity = 1024);
  ~QVWriteBuffer();
  QVWriteBuffer(const QVWriteBuffer&) = delete;
  QVWriteBuffer& operator=(const QVWriteBuffer&) = delete;

  int putShort(int value);
  int putByte(int value);
  int putDigit(int value);
  int putInt(int value);
  // The text's characters then zero bytes up to n; a text of n or more
  // characters gives its first n bytes with no terminator.
  int putText(const char* text, int n);
  int putBytes(const void* data, int n);
  // n zero bytes (reserved and unused parts of a layout).
  int putZeros(int n);

  const uint8_t* data() const { return m_data; }
  int size() const { return m_position; }
  int capacity() const { return m_capacity; }

 private:
  uint8_t* reserve(int n);

  uint8_t* m_data;
  int m_capacity;
  int m_position = 0;
};

// A reply, not owned. A read past the end never moves the position.
class QVReadBuffer {
 public:
  QVReadBuffer(const void* data, int length);

  int getShort();  // 0-65535, or -9 past the end
  int getDigit();  // the digit's value (a non-digit is 0), or -9 past the end
  bool getFlag();  // the byte is 'Y'; false past the end
  int getInt();    // or -9 past the end
  // Copies n bytes into the field; -9 for a null field, n below 1 or past the
  // end, leaving the field unchanged.
  int getBytes(void* field, int n);
  int skip(int n);

  // The forms the readers use: a field past the end keeps its value (a short
  // reply leaves what it lacks as it was); true when the field was read.
  bool readShort(int* into);
  bool readInt(int* into);
  bool readDigit(int* into);
  bool readFlag(bool* into);
  // A text of n bytes into a field of `size` bytes: at most size - 1 bytes are
  // kept and the field is always zero-terminated inside itself.
  bool readText(char* field, int size, int n);
  template <int N>
  bool readText(char (&field)[N], int n) {
    return readText(field, N, n);
  }

  int remaining() const { return m_length - m_position; }
  int position() const { return m_position; }

 private:
  const uint8_t* take(int n);

  const uint8_t* m_data;
  int m_length;
  int m_position = 0;
};
