// Reading helpers shared by the box readers.
#pragma once
#include <cstdint>
#include <vector>

#include "m4_atom.h"

namespace m4 {

inline uint32_t read8(M4Stream* s, uint64_t* n) { *n += 1; return M4Stream_ReadBits(s, 8); }
inline uint32_t read16(M4Stream* s, uint64_t* n) { *n += 2; return M4Stream_ReadBits(s, 16); }
inline uint32_t read32(M4Stream* s, uint64_t* n) { *n += 4; return M4Stream_ReadBits(s, 32); }
inline uint64_t read64(M4Stream* s, uint64_t* n) { *n += 8; return M4Stream_ReadBits64(s, 64); }
inline void skip(M4Stream* s, uint64_t* n, uint32_t count) { *n += count; M4Stream_Skip(s, count); }

inline uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The payload still to read, taken on 32 bits; a declared size below what was read is -32.
inline int payload(const Atom* a, uint64_t read, uint32_t* left) {
  int32_t rem = static_cast<int32_t>(static_cast<uint32_t>(a->size) - static_cast<uint32_t>(read));
  if (rem < 0) return M4AtomBadSize;
  *left = static_cast<uint32_t>(rem);
  return M4OK;
}

inline int endCheck(const Atom* a, uint64_t read) { return read == a->size ? M4OK : M4AtomSizeMismatch; }

// Whether count entries of entrySize bytes fit in the payload that remains: checked before any
// table is allocated or looped over.
inline bool fits(uint64_t count, uint64_t entrySize, uint32_t left) { return count * entrySize <= left; }

// Reads exactly count bytes (several stream reads when needed); false when the data ends first.
inline bool readFully(M4Stream* s, uint8_t* dst, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    int32_t got = M4Stream_ReadBytes(s, dst + done, count - done);
    if (got <= 0) return false;
    done += static_cast<uint32_t>(got);
  }
  return true;
}

// Reads the whole remaining payload into bytes.
inline int readRest(Atom* atom, M4Stream* s, uint64_t* read, std::vector<uint8_t>* bytes) {
  uint32_t left = 0;
  if (payload(atom, *read, &left) != M4OK) return M4AtomBadSize;
  bytes->assign(left, 0);
  if (left && !readFully(s, bytes->data(), left)) return M4AtomSizeMismatch;
  *read += left;
  return M4OK;
}

// Reads count entries of entrySize bytes in batches of perBatch, handing each entry's bytes to take.
template <class Take>
int readBatches(M4Stream* s, uint64_t* read, uint32_t count, uint32_t entrySize, uint32_t perBatch, Take take) {
  uint8_t buffer[1024];
  for (uint32_t done = 0; done < count;) {
    uint32_t n = count - done < perBatch ? count - done : perBatch;
    if (!readFully(s, buffer, n * entrySize)) return M4AtomSizeMismatch;
    *read += uint64_t{n} * entrySize;
    for (uint32_t i = 0; i < n; ++i) take(done + i, buffer + i * entrySize);
    done += n;
  }
  return M4OK;
}

// Moves a stream that stands before end on to end: past a body a reader left unread or ended early.
inline void passOver(M4Stream* s, uint64_t end) {
  if (M4Stream_GetPosition(s) < end) M4Stream_Skip(s, end - M4Stream_GetPosition(s));
}

// Parses the next box of a parent, leaves the stream at the box's declared end and counts its
// declared size into the parent's bytes read. A box that fails is destroyed here.
inline int parseChild(M4Stream* s, uint64_t* read, Atom** out) {
  uint64_t start = M4Stream_GetPosition(s);
  Atom* child = nullptr;
  uint64_t childRead = 0;
  *out = nullptr;
  int e = ParseAtom(&child, s, &childRead);
  if (e < 0) {
    FreeAtom(child);
    return e;
  }
  passOver(s, start + child->size);
  *read += child->size;
  *out = child;
  return M4OK;
}

// Parses count boxes one after another (a count the payload cannot hold, at four bytes for the
// smallest box, is a size mismatch); place(child) adopts or destroys each and may fail.
template <class Place>
int readCountedChildren(Atom* parent, M4Stream* s, uint64_t* read, uint32_t count, Place place) {
  uint32_t left = 0;
  if (payload(parent, *read, &left) != M4OK) return M4AtomBadSize;
  if (!fits(count, 4, left)) return M4AtomSizeMismatch;
  for (uint32_t i = 0; i < count; ++i) {
    Atom* c = nullptr;
    int e = parseChild(s, read, &c);
    if (e != M4OK) return e;
    e = place(c);
    if (e != M4OK) {
      FreeAtom(c);
      return e;
    }
  }
  return endCheck(parent, *read);
}

constexpr int kStop = 1;  // a placement result: the container stops reading after this child

// Reads the children of a container until its declared size. place(child, childBytesRead) adopts
// the child (or destroys it) and returns 0, kStop, or a failure, on which the child is destroyed
// here. A child whose reader stopped short of its declared end (or left its body unread) is passed
// over to that end.
template <class Place>
int readChildren(Atom* parent, M4Stream* s, uint64_t* read, Place place) {
  while (*read < parent->size) {
    uint64_t start = M4Stream_GetPosition(s);
    Atom* child = nullptr;
    uint64_t childRead = 0;
    int e = ParseAtom(&child, s, &childRead);
    if (e < 0) {
      FreeAtom(child);
      return e;
    }
    uint64_t childSize = child->size;
    e = place(child, childRead);
    if (e < 0) {
      FreeAtom(child);
      return e;
    }
    passOver(s, start + childSize);
    *read += childSize;
    if (e == kStop) {
      if (*read < parent->size) M4Stream_Skip(s, parent->size - *read);
      *read = parent->size;
      return M4OK;
    }
  }
  return endCheck(parent, *read);
}

// Puts a child into a slot that takes one box; a second one is `second`.
template <class T>
int intoSlot(T*& slot, Atom* child, int second) {
  if (slot) return second;
  slot = static_cast<T*>(child);
  return M4OK;
}

}  // namespace m4
