// The operator's boxes: the DVD box with its text menu, lyrics, the 'mxlf' data, and the 'vtnz'
// container with its table and data boxes. Their contents are kept as read; every length and
// count inside them is held against the payload before anything is allocated for it.
#include "m4_box_readers.h"
#include "m4_read_util.h"

using namespace m4;

namespace {

// A bounded cursor over the text menu's payload.
struct Cursor {
  const uint8_t* p;
  size_t left;
  bool take(size_t n, const uint8_t** out) {
    if (n > left) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
};

uint32_t be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

// A table's count byte; a payload that ends before it leaves the table empty.
uint8_t countByte(Cursor* c) {
  const uint8_t* b = nullptr;
  return c->take(1, &b) ? *b : 0;
}

// The text length L that closes an entry's fixed fields, then L bytes of text, kept with a zero.
bool readText(Cursor* c, uint8_t* length, std::vector<uint8_t>* text) {
  const uint8_t* b = nullptr;
  if (!c->take(1, &b)) return false;
  *length = *b;
  if (!c->take(*length, &b)) return false;
  text->assign(b, b + *length);
  text->push_back(0);
  return true;
}

bool readTableA(Cursor* c, uint8_t* count, std::vector<MRXDVDTextEntry>* table) {
  *count = countByte(c);
  table->resize(*count);
  for (MRXDVDTextEntry& e : *table) {
    const uint8_t* b = nullptr;
    if (!c->take(7, &b)) return false;
    e.valueA = be32(b);
    e.valueB = be24(b + 4);
    if (!readText(c, &e.textLength, &e.text)) return false;
  }
  return true;
}

bool readTableB(Cursor* c, uint8_t* count, std::vector<MRXDVDTextItem>* table) {
  *count = countByte(c);
  table->resize(*count);
  for (MRXDVDTextItem& e : *table) {
    const uint8_t* b = nullptr;
    if (!c->take(12, &b)) return false;
    e.valueA = be32(b);
    e.valueB = be32(b + 4);
    e.valueC = be32(b + 8);
    if (!readText(c, &e.textLength, &e.text)) return false;
  }
  return true;
}

// The rest of the payload, kept with a zero byte added; empty stays empty.
int readZeroEnded(Atom* a, M4Stream* s, uint64_t* read, std::vector<uint8_t>* data, uint32_t* length) {
  int e = readRest(a, s, read, data);
  if (e != M4OK) return e;
  *length = static_cast<uint32_t>(data->size());
  if (!data->empty()) data->push_back(0);
  return endCheck(a, *read);
}

}  // namespace

namespace m4readers {

int readMxdv(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MRXDVDBoxAtom*>(atom);
  a->firstValue = static_cast<uint16_t>(read16(s, read));
  a->secondValue = static_cast<uint16_t>(read16(s, read));
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    if (c->type == M4Code("mxtm")) {
      int e = intoSlot(a->textMenu, c, M4AtomBadSize);
      if (e != M4OK) return e;
    }
    a->children.items.push_back(c);
    return int{M4OK};
  });
}

// The tables are decoded from the payload, the declared size less the header.
int readMxtm(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MRXDVDTextMenuAtom*>(atom);
  std::vector<uint8_t> bytes;
  int e = readRest(a, s, read, &bytes);
  if (e != M4OK) return e;
  Cursor c{bytes.data(), bytes.size()};
  if (!readTableA(&c, &a->entryCount1, &a->table1) || !readTableA(&c, &a->entryCount2, &a->table2) ||
      !readTableB(&c, &a->entryCount3, &a->table3))
    return M4AtomSizeMismatch;
  return endCheck(a, *read);
}

int readLyrc(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<LYRCAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  skip(s, read, 14);
  int e = readZeroEnded(a, s, read, &a->text, &a->textLength);
  // The text length counts the added zero byte.
  if (!a->text.empty()) ++a->textLength;
  return e;
}

int readMxlf(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MLFAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  return readZeroEnded(a, s, read, &a->data, &a->dataLength);
}

int readVdat(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<VDATAtom*>(atom);
  return readZeroEnded(a, s, read, &a->data, &a->dataLength);
}

int readVtnz(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<VTNZAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    a->children.items.push_back(c);
    return int{M4OK};
  });
}

int readVtst(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<VTSTAtom*>(atom);
  a->firstValue = read32(s, read);
  a->entryCount = read32(s, read);
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  if (!fits(a->entryCount, 9, left)) return M4AtomSizeMismatch;
  a->entries.resize(a->entryCount);
  int e = readBatches(s, read, a->entryCount, 9, 100, [a](uint32_t i, const uint8_t* p) {
    a->entries[i] = {be32(p), be24(p + 4), (uint32_t{p[7]} << 8) | p[8]};
  });
  return e != M4OK ? e : endCheck(a, *read);
}

}  // namespace m4readers
