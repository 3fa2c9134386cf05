// ARM code emitter: encoders for the ARMv4 instruction forms the routine generators use, builders
// that turn 32-bit constants into short instruction sequences, and the two-pass emission protocol
// (count, allocate, write) over the codec porting layer's executable code buffers.
#pragma once

#include <cstdint>

#include "codec_port_layer.h"

namespace imgconv {

// Opcodes selecting what an encoder produces.
enum EmitterOpcode : int32_t {
    kOpAnd = 0, kOpEor = 1, kOpSub = 2, kOpRsb = 3, kOpAdd = 4, kOpAdc = 5, kOpSbc = 6, kOpRsc = 7,
    kOpTst = 8, kOpTeq = 9, kOpCmp = 10, kOpCmn = 11, kOpOrr = 12, kOpMov = 13, kOpBic = 14, kOpMvn = 15,
    kOpMul = 16, kOpMla = 17, kOpLdr = 22, kOpStr = 23, kOpB = 32, kOpLdm = 61, kOpStm = 62,
};

enum ShiftType : int32_t { kLsl = 0, kLsr = 1, kAsr = 2, kRor = 3 };

enum Condition : int32_t {
    kEq = 0, kNe = 1, kHs = 2, kLo = 3, kMi = 4, kPl = 5, kHi = 8, kLs = 9,
    kGe = 10, kLt = 11, kGt = 12, kLe = 13, kAl = 14,
};

// Pending variant of the next transfer (values add up), or the S bit of the next data operation.
enum TransferFlags : int32_t {
    kSetFlags = 1,
    kWriteBack = 1, kPostIndexed = 2, kByte = 16, kHalfword = 32,
    kDecrementAfter = 0, kIncrementAfter = 1, kDecrementBefore = 2, kIncrementBefore = 3, kStackForm = 4,
    kBlockWriteBack = 16,
};

enum Register : int32_t { kSp = 13, kLr = 14, kPc = 15 };

struct ArmEmitter {
    int32_t count;       // words emitted (or counted)
    uint32_t* cursor;    // next word of the code buffer; null while counting
    int32_t condition;   // for the next written instruction
    int32_t variant;     // for the next written instruction
    uint32_t* limit;     // end of the writable words; nothing is written at or past it
    int32_t failed;      // the writing pass ran past the buffer or an address was refused
};

// Starts a pass: the counting pass with a null cursor, the writing pass with the buffer's words.
void ResetEmitter(ArmEmitter& e, uint32_t* cursor, int32_t capacityWords);

void SetCondition(int32_t condition, ArmEmitter& e);
void SetTransferFlags(int32_t value, ArmEmitter& e);

void EmitDataOp(int32_t opcode, int32_t rd, int32_t rn, int32_t rm, ArmEmitter& e);
void EmitDataOpShifted(int32_t opcode, int32_t rd, int32_t rn, int32_t rm, int32_t shiftType, int32_t amount,
                       ArmEmitter& e);
void EmitDataOpImm(int32_t opcode, int32_t rd, int32_t rn, uint32_t value8, int32_t position, ArmEmitter& e);
void EmitDataOpRegShift(int32_t opcode, int32_t rd, int32_t rn, int32_t rm, int32_t shiftType, int32_t rs,
                        ArmEmitter& e);
// MUL rd, rm, rs (opcode 16) or MLA rd, rm, rs, rn (opcode 17).
void EmitMultiply(int32_t opcode, int32_t rd, int32_t rm, int32_t rs, int32_t rn, ArmEmitter& e);
void EmitLoadStore(int32_t opcode, int32_t rt, int32_t rn, int32_t offset, ArmEmitter& e);
void EmitLoadStoreReg(int32_t opcode, int32_t rt, int32_t rn, int32_t rm, int32_t shiftType, int32_t amount,
                      ArmEmitter& e);
void EmitBlockTransfer(int32_t opcode, int32_t rn, uint32_t registerMask, ArmEmitter& e);
void EmitBranch(int32_t opcode, int32_t byteOffset, ArmEmitter& e);
void EmitWords(const void* source, uint32_t lengthBytes, ArmEmitter& e);
void EmitMoveBack(int32_t n, ArmEmitter& e);

// Span of the value's set bits from the even position at or below its lowest one.
int32_t ImmediateSplit(uint32_t value, int32_t* position);
void EmitConstantLoad(int32_t rd, int32_t value, ArmEmitter& e);
void EmitConstantAdd(int32_t rd, int32_t rn, int32_t value, ArmEmitter& e);
void EmitConstantSub(int32_t rd, int32_t rn, int32_t value, ArmEmitter& e);
void EmitConstantAnd(int32_t rd, int32_t rn, uint32_t mask, ArmEmitter& e);
void EmitConstantCompare(int32_t rn, int32_t scratch, int32_t value, ArmEmitter& e);
// 0, or 1 when the offset does not fit the width (nothing emitted in the writing pass).
int32_t EmitPcRelativeAddress(int32_t rd, int32_t byteOffset, int32_t width, ArmEmitter& e);
void EmitConstantDivide(int32_t rd, int32_t rn, int32_t scratch, int32_t divisor, ArmEmitter& e);
void EmitConstantMultiply(int32_t rd, int32_t rn, int32_t scratch, int32_t factor, ArmEmitter& e);

// Byte offset from the instruction at count `from` to the point at count `to`.
inline int32_t PcOffset(int32_t from, int32_t to) { return (to - from - 2) * 4; }

// Runs a generator twice (counting, then writing into a fresh code buffer) and makes the buffer
// executable. Results: 0 with the buffer stored; -1 no executable memory or a failed writing pass;
// -2 the buffer could not be made writable. The generator returns false to fail the generation.
using EmitPass = bool (*)(void* context, ArmEmitter& e);
int32_t EmitRoutine(EmitPass pass, void* context, CodeBuffer** out, int32_t* words);

}  // namespace imgconv
