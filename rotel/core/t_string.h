// The toolkit's byte string: copy-on-write, shared buffers in capacity classes, Korean double-byte (CP949) aware.
#pragma once
#include <cstdint>

#include "jeppl_memory.h"

// The buffer a string points at: the record, then its inline text. Shared by every string that copied it.
struct TStringBuffer {
  char* text;            // the zero-terminated text: the inline area, or a separate block (flag bit 1)
  uint16_t shareCount;   // strings pointing here; 65535 marks the permanent empty buffer
  uint16_t length;       // bytes of text before the terminating zero
  uint16_t capacity;     // bytes the text area holds before its terminating zero
  uint16_t flags;        // bit 0: taken while the system heap was chosen; bit 1: text in a separate block
};

class TString {
 public:
  JEP_TOOLKIT_ALLOCATION

  static constexpr int kMaxLength = 65535;  // a longer text is refused, never wrapped
  static constexpr int kMaxShares = 65534;  // past this many sharers a copy gets a buffer of its own

  TString();
  TString(char c);
  TString(const char* text);
  TString(const TString& other);
  ~TString();

  TString& operator=(const TString& other);
  TString& operator=(const char* text);

  // Replaces the text by n bytes; false (and nothing changes) for a null pointer with n > 0, a negative n or more
  // than kMaxLength bytes.
  bool setBytes(const char* bytes, int n);
  const char* c_str() const { return m_buf->text; }
  int length() const { return m_buf->length; }
  bool isEmpty() const { return m_buf->length == 0; }
  char charAt(int index) const;
  void setCharAt(int index, char c);
  void clear();
  // A private writable text area of n bytes; the string's length becomes n. Null for n outside 0..kMaxLength;
  // for 0 the string is empty and the area must not be written.
  char* getBuffer(int n);
  // Copies the other's text into this string's current buffer, which every sharer sees.
  bool copyFrom(const TString& other);

  int compareTo(const char* text) const;
  int compareTo(const TString& other) const { return compareTo(other.c_str()); }
  int compareToIgnoreCase(const char* text) const;
  int compareToIgnoreCase(const TString& other) const { return compareToIgnoreCase(other.c_str()); }
  bool equals(const char* text) const { return compareTo(text) == 0; }
  bool equals(const TString& other) const { return compareTo(other.c_str()) == 0; }
  bool operator==(const char* text) const { return equals(text); }
  bool operator!=(const char* text) const { return !equals(text); }
  bool operator==(const TString& other) const { return equals(other); }
  bool operator!=(const TString& other) const { return !equals(other); }
  bool startsWith(const char* text) const;
  bool startsWith(const TString& other) const { return startsWith(other.c_str()); }
  bool endsWith(const char* text) const;
  bool endsWith(const TString& other) const { return endsWith(other.c_str()); }

  // Searches find only whole characters: a match starts and ends on character boundaries, so the second byte of a
  // double-byte character never matches.
  int indexOf(char c, int from = 0) const;
  int indexOf(const TString& pattern, int from = 0) const;
  int count(char c) const;
  int count(const TString& pattern) const;
  // Characters: a byte with the top bit set makes one character with the byte after it.
  int charCount() const;

  TString substring(int begin, int end) const;
  TString substring(int begin) const { return substring(begin, length()); }
  TString slice(int begin, int end) const { return substring(begin, end); }
  TString remove(int begin, int count) const;
  TString replace(const TString& from, const TString& to) const;
  TString toLowerCase() const;
  TString toUpperCase() const;
  TString trimLeft() const;
  TString trimRight() const;
  TString trim() const;
  TString extractDigits() const;

  TString& operator+=(const char* text);
  TString& operator+=(char c);
  TString& operator+=(const TString& other);

  static TString valueOf(int value);
  int toInt() const;

  // Inspection of the shared buffer (tests and diagnostics).
  int capacity() const { return m_buf->capacity; }
  int shareCount() const { return m_buf->shareCount; }
  const TStringBuffer* buffer() const { return m_buf; }

 private:
  static TStringBuffer* allocate(int n);
  static void drop(TStringBuffer* buffer);
  static TStringBuffer* emptyBuffer();
  void share(TStringBuffer* buffer);
  void prepare(int n);
  bool append(const char* bytes, int n);
  TString caseMapped(char lowest, char highest, int delta) const;
  static TString joined(const char* a, int na, const char* b, int nb);
  friend TString operator+(const TString& a, const TString& b);
  friend TString operator+(const char* a, const TString& b);
  friend TString operator+(const TString& a, const char* b);
  friend TString operator+(char a, const TString& b);
  friend TString operator+(const TString& a, char b);

  TStringBuffer* m_buf;
};

TString operator+(const TString& a, const TString& b);
TString operator+(const char* a, const TString& b);
TString operator+(const TString& a, const char* b);
TString operator+(char a, const TString& b);
TString operator+(const TString& a, char b);
