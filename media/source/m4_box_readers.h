// Readers of the box kinds, one per kind, dispatched from the factory table.
#pragma once
#include "m4_atom.h"

namespace m4readers {
// Gives every reader one signature (the box being filled, the stream, and a 64-bit out-value), so
// all of them can sit behind one function-pointer type. The macro is undefined right after the
// list, so the name stays out of every file that includes this header.
#define M4_READER(name) int name(Atom* atom, M4Stream* s, uint64_t* read)
M4_READER(readFtyp);
M4_READER(readMoov);
M4_READER(readMvhd);
M4_READER(readTrak);
M4_READER(readTkhd);
M4_READER(readTref);
M4_READER(readReferenceType);
M4_READER(readEdts);
M4_READER(readElst);
M4_READER(readMdia);
M4_READER(readMdhd);
M4_READER(readHdlr);
M4_READER(readMinf);
M4_READER(readVmhd);
M4_READER(readSmhd);
M4_READER(readMpegMediaHeader);
M4_READER(readDinf);
M4_READER(readDref);
M4_READER(readUrl);
M4_READER(readUrn);
M4_READER(readUdta);
M4_READER(readCprt);
M4_READER(readMdat);
M4_READER(readFreeSpace);
M4_READER(readVoid);
M4_READER(readStbl);
M4_READER(readStts);
M4_READER(readCtts);
M4_READER(readStsc);
M4_READER(readStsz);
M4_READER(readStz2);
M4_READER(readStco);
M4_READER(readCo64);
M4_READER(readStss);
M4_READER(readStsh);
M4_READER(readPadb);
M4_READER(readStsf);
M4_READER(readStsd);
M4_READER(readMp4v);
M4_READER(readMp4a);
M4_READER(readMp4s);
M4_READER(readEsds);
M4_READER(readMxdv);
M4_READER(readMxtm);
M4_READER(readLyrc);
M4_READER(readMxlf);
M4_READER(readVtnz);
M4_READER(readVtst);
M4_READER(readVdat);
#undef M4_READER
}  // namespace m4readers
