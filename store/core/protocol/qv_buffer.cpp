/*
 * Encodes request fields into a fixed, zero-filled byte array and decodes reply fields from a
 * borrowed one, both big-endian with a position that only moves forward. Every put and get goes
 * through reserve or take, which check the width against what remains and move the position only
 * on success, so a failed field leaves the buffer as it was. The get forms answer -9 past the end.
 * The read forms check remaining() first and leave their target untouched, so a message reader can
 * walk a short reply field by field and QVMessage::readReply can notice the shortfall afterwards
 * from position().
 */
#include "qv_buffer.h"

#include <cstring>

#include "qv_protocol.h"
#include "qvlstd.h"

using qvproto::kBufferError;

QVWriteBuffer::QVWriteBuffer(int capacity)
    : m_data(static_cast<uint8_t*>(QVLStd_calloc(capacity))), m_capacity(m_data ? capacity : 0) {}

QVWriteBuffer::~QVWriteBuffer() { QVLStd_free(m_data); }

uint8_t* QVWriteBuffer::reserve(int n) {
  // Comparing against m_capacity - m_position avoids overflow in m_position + n. With capacity
  // 1024 and position 1020, reserve(4) succeeds and reserve(5) fails; n of 0 or less always fails.
  if (n < 1 || n > m_capacity - m_position) return nullptr;
  uint8_t* at = m_data + m_position;
  m_position += n;
  return at;
}

int QVWriteBuffer::putShort(int value) {
  uint8_t* at = reserve(2);
  if (!at) return kBufferError;
  // High byte first, and only the low 16 bits are kept: 0x1234 gives 12 34, and 70000 (0x11170)
  // gives 11 70.
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
  return 2;
}

int QVWriteBuffer::putByte(int value) {
  uint8_t* at = reserve(1);
  if (!at) return kBufferError;
  at[0] = static_cast<uint8_t>(value);
  return 1;
}

// The servers read one character: 12 goes out as '1', -3 as '-'.
int QVWriteBuffer::putDigit(int value) {
  // Sixteen characters hold the decimal text of any int along with its terminator.
  char text[16];
  QVLStd_sprintf(text, "%d", value);
  return putByte(text[0]);
}

int QVWriteBuffer::putInt(int value) {
  uint8_t* at = reserve(4);
  if (!at) return kBufferError;
  // Shifting the unsigned copy keeps the shifts defined for negative values; -2 goes out as FF FF
  // FF FE.
  const uint32_t v = static_cast<uint32_t>(value);
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
  return 4;
}

int QVWriteBuffer::putText(const char* text, int n) {
  if (!text) return kBufferError;
  uint8_t* at = reserve(n);
  if (!at) return kBufferError;
  // strnlen stops at n, so a source with no terminator within n bytes is never read past n. Only
  // the reserved bytes follow the text, and since the position never moves back they have never
  // been written and are still zero from construction: "AB" with n 5 gives 'A' 'B' 0 0 0.
  const size_t length = strnlen(text, static_cast<size_t>(n));
  memcpy(at, text, length);  // the rest is zero already
  return n;
}

int QVWriteBuffer::putBytes(const void* data, int n) {
  if (!data) return kBufferError;
  uint8_t* at = reserve(n);
  if (!at) return kBufferError;
  memcpy(at, data, static_cast<size_t>(n));
  return n;
}

int QVWriteBuffer::putZeros(int n) {
  uint8_t* at = reserve(n);
  if (!at) return kBufferError;
  memset(at, 0, static_cast<size_t>(n));
  return n;
}

QVReadBuffer::QVReadBuffer(const void* data, int length)
    : m_data(static_cast<const uint8_t*>(data)), m_length(data && length > 0 ? length : 0) {}

const uint8_t* QVReadBuffer::take(int n) {
  if (n < 1 || n > m_length - m_position) return nullptr;
  const uint8_t* at = m_data + m_position;
  m_position += n;
  return at;
}

int QVReadBuffer::getShort() {
  const uint8_t* at = take(2);
  // A valid short is never negative, so -9 cannot be mistaken for a value.
  return at ? (at[0] << 8) | at[1] : kBufferError;
}

int QVReadBuffer::getDigit() {
  const uint8_t* at = take(1);
  if (!at) return kBufferError;
  // '7' gives 7; any other byte, such as 'A' or a space, gives 0.
  return at[0] >= '0' && at[0] <= '9' ? at[0] - '0' : 0;
}

bool QVReadBuffer::getFlag() {
  const uint8_t* at = take(1);
  // Only an upper-case 'Y' is true; 'y', 'N' and a zero byte are all false.
  return at && at[0] == 'Y';
}

int QVReadBuffer::getInt() {
  const uint8_t* at = take(4);
  if (!at) return kBufferError;
  // Reassembled as unsigned, then cast, so 0xFFFFFFF7 reads as -9, the same as the past-end
  // answer.
  return static_cast<int32_t>((uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3]);
}

int QVReadBuffer::getBytes(void* field, int n) {
  if (!field) return kBufferError;
  const uint8_t* at = take(n);
  if (!at) return kBufferError;
  memcpy(field, at, static_cast<size_t>(n));
  return n;
}

int QVReadBuffer::skip(int n) { return take(n) ? n : kBufferError; }

bool QVReadBuffer::readShort(int* into) {
  // Checking remaining() first means a stored -9 is still taken as a value and a missing field
  // leaves *into as it was.
  if (remaining() < 2) return false;
  *into = getShort();
  return true;
}

bool QVReadBuffer::readInt(int* into) {
  if (remaining() < 4) return false;
  *into = getInt();
  return true;
}

bool QVReadBuffer::readDigit(int* into) {
  if (remaining() < 1) return false;
  *into = getDigit();
  return true;
}

bool QVReadBuffer::readFlag(bool* into) {
  if (remaining() < 1) return false;
  *into = getFlag();
  return true;
}

bool QVReadBuffer::readText(char* field, int size, int n) {
  if (!field || size < 1) return false;
  // n bytes are consumed whatever the field size: with size 5 and n 8, four bytes are kept,
  // field[4] is zero and the position moves by 8. An n below 1 fails and leaves the field
  // untouched.
  const uint8_t* at = take(n);
  if (!at) return false;
  const int kept = n < size - 1 ? n : size - 1;
  memcpy(field, at, static_cast<size_t>(kept));
  field[kept] = '\0';
  return true;
}
