// ARM code emitter. Encodings are those of the ARMv4 instruction set in ARM state, halfword
// transfers included. Every encoder counts its words; only the writing pass stores them.
#include "arm_emitter.h"

#include <cstring>

namespace imgconv {

namespace {

// Opcodes 8 to 11 (TST, TEQ, CMP, CMN) always set the flags and have no destination register.
bool IsCompare(int32_t opcode) { return opcode >= kOpTst && opcode <= kOpCmn; }

// Stores one word at the cursor (writing pass) and clears the one-shot condition and variant.
void Put(uint32_t word, ArmEmitter& e) {
    // The count rises in both passes, so both agree on every address. A word at or past the limit
    // sets failed instead of being stored, but it is still counted. The reset runs in both passes,
    // so a condition or variant reaches exactly one word.
    ++e.count;
    if (e.cursor == nullptr) return;
    if (e.cursor >= e.limit) {
        e.failed = 1;
    } else {
        *e.cursor++ = word;
    }
    e.condition = kAl;
    e.variant = 0;
}

uint32_t Cond(const ArmEmitter& e) { return static_cast<uint32_t>(e.condition & 15) << 28; }

// Opcode goes in bits 21 to 24, S in bit 20, rn in 16 to 19, rd in 12 to 15 and the operand below.
// MOV and MVN take no rn and compares take no rd, so those fields are zeroed. Example: ADD (4)
// with rd 1, rn 2 and register operand 3, unconditional, gives 0xE0821003.
uint32_t DataWord(int32_t opcode, int32_t rd, int32_t rn, uint32_t operand, const ArmEmitter& e) {
    const uint32_t s = (IsCompare(opcode) || (e.variant & kSetFlags)) ? 1u : 0u;
    if (opcode == kOpMov || opcode == kOpMvn) rn = 0;
    if (IsCompare(opcode)) rd = 0;
    return Cond(e) | (static_cast<uint32_t>(opcode & 15) << 21) | (s << 20) | (static_cast<uint32_t>(rn & 15) << 16) |
           (static_cast<uint32_t>(rd & 15) << 12) | operand;
}

// One byte of a constant, taken at an even bit position, as an immediate operand.
void EmitPiece(int32_t opcode, int32_t rd, int32_t rn, uint32_t value, int32_t bitPosition, ArmEmitter& e) {
    // bitPosition must be even, and the rotation argument is half of it. Example: 0x3F00 at bit 8
    // gives the byte 0x3F with rotation argument 4.
    EmitDataOpImm(opcode, rd, rn, (value >> bitPosition) & 0xFF, bitPosition / 2, e);
}

// Immediate pieces of value: the first with rn, the rest accumulating in rd.
void EmitPieces(int32_t opcode, int32_t rd, int32_t rn, uint32_t value, ArmEmitter& e) {
    // Example: 0x12345 has span 17 from bit 0, giving pieces 0x45, 0x2300 and 0x10000. The first
    // uses rn and the next two work on rd, so the pieces add up to the value.
    int32_t position = 0;
    const int32_t span = ImmediateSplit(value, &position);
    EmitPiece(opcode, rd, rn, value, position, e);
    for (int32_t extra = 8; extra < span && position + extra < 32; extra += 8)
        EmitPiece(opcode, rd, rd, value, position + extra, e);
}

}  // namespace

void ResetEmitter(ArmEmitter& e, uint32_t* cursor, int32_t capacityWords) {
    e.count = 0;
    e.cursor = cursor;
    // A null cursor marks the counting pass, which has no limit.
    e.limit = cursor == nullptr ? nullptr : cursor + capacityWords;
    e.condition = kAl;
    e.variant = 0;
    e.failed = 0;
}

void SetCondition(int32_t condition, ArmEmitter& e) {
    // Ignored while counting, since a condition does not change the word count.
    if (e.cursor != nullptr) e.condition = condition;
}

void SetTransferFlags(int32_t value, ArmEmitter& e) {
    // The same value is read as the S bit by data and multiply encoders (kSetFlags), as
    // write-back, indexing and size by single transfers, and as mode and write-back by block
    // transfers. The enum's values overlap for this reason.
    if (e.cursor != nullptr) e.variant = value;
}

void EmitDataOp(int32_t opcode, int32_t rd, int32_t rn, int32_t rm, ArmEmitter& e) {
    // A plain register operand: rm shifted left by 0.
    EmitDataOpShifted(opcode, rd, rn, rm, kLsl, 0, e);
}

void EmitDataOpShifted(int32_t opcode, int32_t rd, int32_t rn, int32_t rm, int32_t shiftType, int32_t amount,
                       ArmEmitter& e) {
    // The amount is masked to 5 bits, so 32 encodes as 0. An LSR or ASR by 0 is read by the
    // processor as a shift by 32.
    const uint32_t operand = (static_cast<uint32_t>(amount & 31) << 7) | (static_cast<uint32_t>(shiftType & 3) << 5) |
                             static_cast<uint32_t>(rm & 15);
    Put(DataWord(opcode, rd, rn, operand, e), e);
}

void EmitDataOpImm(int32_t opcode, int32_t rd, int32_t rn, uint32_t value8, int32_t position, ArmEmitter& e) {
    // position counts 2-bit steps. The field rotates right by twice its value, so 16 - position
    // rotates left by 2*position. Example: position 4 gives field 12, a right rotation by 24,
    // which puts the byte at bit 8.
    const uint32_t rotation = position == 0 ? 0u : static_cast<uint32_t>(16 - position) & 15;
    Put(DataWord(opcode, rd, rn, (1u << 25) | (rotation << 8) | (value8 & 0xFF), e), e);
}

void EmitDataOpRegShift(int32_t opcode, int32_t rd, int32_t rn, int32_t rm, int32_t shiftType, int32_t rs,
                        ArmEmitter& e) {
    // A register-specified shift: rs in bits 8 to 11 and bit 4 set.
    const uint32_t operand = (static_cast<uint32_t>(rs & 15) << 8) | (static_cast<uint32_t>(shiftType & 3) << 5) |
                             (1u << 4) | static_cast<uint32_t>(rm & 15);
    Put(DataWord(opcode, rd, rn, operand, e), e);
}

void EmitMultiply(int32_t opcode, int32_t rd, int32_t rm, int32_t rs, int32_t rn, ArmEmitter& e) {
    const uint32_t accumulate = opcode == kOpMla ? 1u : 0u;
    const uint32_t s = (e.variant & kSetFlags) ? 1u : 0u;
    // Unlike data operations, rd sits in bits 16 to 19. The accumulator rn is encoded for MLA
    // only, and S comes from the variant.
    Put(Cond(e) | (accumulate << 21) | (s << 20) | (static_cast<uint32_t>(rd & 15) << 16) |
            (accumulate ? static_cast<uint32_t>(rn & 15) << 12 : 0u) | (static_cast<uint32_t>(rs & 15) << 8) | 0x90u |
            static_cast<uint32_t>(rm & 15),
        e);
}

namespace {

// P, W and the transfer size of a single transfer's variant.
uint32_t IndexBits(int32_t variant) {
    // Post-indexed transfers clear P and ignore kWriteBack, because a post-indexed ARM transfer
    // always writes back. Otherwise P is set and W follows kWriteBack.
    const bool post = (variant & kPostIndexed) != 0;
    const bool writeBack = !post && (variant & kWriteBack) != 0;
    return (post ? 0u : 1u << 24) | (writeBack ? 1u << 21 : 0u);
}

uint32_t LoadBit(int32_t opcode) { return opcode == kOpLdr ? 1u << 20 : 0u; }

}  // namespace

void EmitLoadStore(int32_t opcode, int32_t rt, int32_t rn, int32_t offset, ArmEmitter& e) {
    // The offset's sign selects the U bit, and only the magnitude is encoded.
    const uint32_t up = offset < 0 ? 0u : 1u << 23;
    const uint32_t magnitude = offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset);
    const uint32_t regs = (static_cast<uint32_t>(rn & 15) << 16) | (static_cast<uint32_t>(rt & 15) << 12);
    uint32_t word;
    // In the halfword form the magnitude splits into a high nibble at bits 8 to 11 and a low
    // nibble at 0 to 3, with bit 22 choosing the immediate form. Example: offset -6 gives U clear
    // and nibbles 0 and 6.
    if (e.variant & kHalfword) {
        word = Cond(e) | IndexBits(e.variant) | up | (1u << 22) | LoadBit(opcode) | regs |
               ((magnitude & 0xF0) << 4) | 0xB0u | (magnitude & 0xF);
    } else {
        // In the word or byte form the magnitude keeps 12 bits, and kByte sets bit 22.
        word = Cond(e) | (1u << 26) | IndexBits(e.variant) | up | ((e.variant & kByte) ? 1u << 22 : 0u) |
               LoadBit(opcode) | regs | (magnitude & 0xFFF);
    }
    Put(word, e);
}

void EmitLoadStoreReg(int32_t opcode, int32_t rt, int32_t rn, int32_t rm, int32_t shiftType, int32_t amount,
                      ArmEmitter& e) {
    const uint32_t regs = (static_cast<uint32_t>(rn & 15) << 16) | (static_cast<uint32_t>(rt & 15) << 12);
    uint32_t word;
    // The register offset is always added (U set). The halfword form has no shift field, so
    // shiftType and amount apply only to the word and byte form.
    if (e.variant & kHalfword) {
        word = Cond(e) | IndexBits(e.variant) | (1u << 23) | LoadBit(opcode) | regs | 0xB0u |
               static_cast<uint32_t>(rm & 15);
    } else {
        word = Cond(e) | (3u << 25) | IndexBits(e.variant) | (1u << 23) | ((e.variant & kByte) ? 1u << 22 : 0u) |
               LoadBit(opcode) | regs | (static_cast<uint32_t>(amount & 31) << 7) |
               (static_cast<uint32_t>(shiftType & 3) << 5) | static_cast<uint32_t>(rm & 15);
    }
    Put(word, e);
}

void EmitBlockTransfer(int32_t opcode, int32_t rn, uint32_t registerMask, ArmEmitter& e) {
    // kStackForm gives a full-descending stack: LDM as increment-after (pop) and STM as
    // decrement-before (push). Bit 1 of the mode gives P and bit 0 gives U.
    int32_t mode = e.variant & 7;
    if (mode == kStackForm) mode = opcode == kOpLdm ? kIncrementAfter : kDecrementBefore;
    const uint32_t before = (mode & 2) ? 1u << 24 : 0u;
    const uint32_t up = (mode & 1) ? 1u << 23 : 0u;
    const uint32_t writeBack = (e.variant & kBlockWriteBack) ? 1u << 21 : 0u;
    Put(Cond(e) | (4u << 25) | before | up | writeBack | (opcode == kOpLdm ? 1u << 20 : 0u) |
            (static_cast<uint32_t>(rn & 15) << 16) | (registerMask & 0xFFFF),
        e);
}

void EmitBranch(int32_t /*opcode*/, int32_t byteOffset, ArmEmitter& e) {
    // The offset is expected from PcOffset, which allows for the PC reading two words ahead.
    // Example: PcOffset(10, 4) is -32, stored as the 24-bit word count 0xFFFFF8.
    Put(Cond(e) | (0xAu << 24) | ((static_cast<uint32_t>(byteOffset) >> 2) & 0xFFFFFF), e);
}

void EmitWords(const void* source, uint32_t lengthBytes, ArmEmitter& e) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    for (uint32_t at = 0; at < lengthBytes; at += 4) {
        uint32_t word = 0;
        // The source is read only while writing. Both passes put ceil(length/4) words with the
        // last one zero-padded, so 6 bytes give two words, the second holding two bytes.
        if (e.cursor != nullptr) std::memcpy(&word, bytes + at, lengthBytes - at < 4 ? lengthBytes - at : 4);
        Put(word, e);
    }
}

void EmitMoveBack(int32_t n, ArmEmitter& e) {
    // Moves the last written word n places back and shifts the n words before it up by one: A B C
    // with n 2 becomes C A B. The count is unchanged, so this runs only in the writing pass and
    // needs at least n + 1 words written. It is skipped after a failure, since the last word may
    // not have been stored.
    if (e.cursor == nullptr || n <= 0 || e.failed) return;
    uint32_t* last = e.cursor - 1;
    const uint32_t moved = *last;
    for (int32_t i = 0; i < n; ++i) last[-i] = last[-i - 1];
    last[-n] = moved;
}

int32_t ImmediateSplit(uint32_t value, int32_t* position) {
    // Zero yields one piece of 0, so a constant load still emits one word.
    if (value == 0) {
        *position = 0;
        return 1;
    }
    const int32_t high = 31 - __builtin_clz(value);
    // The lowest set bit is rounded down to even to match ARM's even rotations. So 0x1FE has span
    // 9 from bit 0 and needs two pieces, though its set bits fit in 8.
    const int32_t low = __builtin_ctz(value) & ~1;
    *position = low;
    return high - low + 1;
}

void EmitConstantLoad(int32_t rd, int32_t value, ArmEmitter& e) {
    const uint32_t v = static_cast<uint32_t>(value);
    int32_t position = 0;
    // A negative value whose complement fits one piece loads with a single MVN; -1 becomes MVN rd,
    // #0.
    if (value < 0 && ImmediateSplit(~v, &position) <= 8) {
        EmitPiece(kOpMvn, rd, 0, ~v, position, e);
        return;
    }
    // Otherwise a MOV loads the lowest piece and ADDs bring in the rest. The word count depends
    // only on the value, so both passes agree.
    const int32_t span = ImmediateSplit(v, &position);
    EmitPiece(kOpMov, rd, 0, v, position, e);
    for (int32_t extra = 8; extra < span && position + extra < 32; extra += 8)
        EmitPiece(kOpAdd, rd, rd, v, position + extra, e);
}

void EmitConstantAdd(int32_t rd, int32_t rn, int32_t value, ArmEmitter& e) {
    // With rd different from rn, zero still emits ADD rd, rn, #0, which acts as a move.
    if (rd == rn && value == 0) return;
    int32_t position = 0;
    // A negative value spanning more than 24 bits would need four pieces, so its negation is
    // subtracted instead. Example: -4 (span 30) becomes SUB rd, rn, #4.
    if (value < 0 && ImmediateSplit(static_cast<uint32_t>(value), &position) > 24) {
        EmitConstantSub(rd, rn, static_cast<int32_t>(0u - static_cast<uint32_t>(value)), e);
        return;
    }
    EmitPieces(kOpAdd, rd, rn, static_cast<uint32_t>(value), e);
}

void EmitConstantSub(int32_t rd, int32_t rn, int32_t value, ArmEmitter& e) {
    if (rd == rn && value == 0) return;
    int32_t position = 0;
    // The mirror of EmitConstantAdd: -4 becomes ADD rd, rn, #4.
    if (value < 0 && ImmediateSplit(static_cast<uint32_t>(value), &position) > 24) {
        EmitConstantAdd(rd, rn, static_cast<int32_t>(0u - static_cast<uint32_t>(value)), e);
        return;
    }
    EmitPieces(kOpSub, rd, rn, static_cast<uint32_t>(value), e);
}

void EmitConstantAnd(int32_t rd, int32_t rn, uint32_t mask, ArmEmitter& e) {
    int32_t position = 0;
    // Emits exactly one AND, using the mask's 8-bit window from the even position at or below its
    // lowest set bit. The mask must therefore fit one immediate.
    ImmediateSplit(mask, &position);
    EmitPiece(kOpAnd, rd, rn, mask, position, e);
}

void EmitConstantCompare(int32_t rn, int32_t scratch, int32_t value, ArmEmitter& e) {
    int32_t position = 0;
    // A value that fits one immediate is compared directly. Any other value is loaded into
    // scratch, which is overwritten; -1, for example, spans 32 bits, so it is loaded by MVN and
    // compared register to register.
    if (ImmediateSplit(static_cast<uint32_t>(value), &position) <= 8) {
        EmitPiece(kOpCmp, 0, rn, static_cast<uint32_t>(value), position, e);
        return;
    }
    EmitConstantLoad(scratch, value, e);
    EmitDataOp(kOpCmp, 0, rn, scratch, e);
}

int32_t EmitPcRelativeAddress(int32_t rd, int32_t byteOffset, int32_t width, ArmEmitter& e) {
    if (width != 8 && width != 16) return 1;
    const int32_t words = width / 8;
    // While counting, the offset may not be known yet (a forward address), so width/8 words are
    // counted without checking it.
    if (e.cursor == nullptr) {
        e.count += words;
        return 0;
    }
    int32_t position = 0;
    const uint32_t v = static_cast<uint32_t>(byteOffset);
    if (byteOffset < 0 || ImmediateSplit(v, &position) > width) {
        // The counting pass counted these words: emitting nothing would shift every later address.
        e.failed = 1;
        return 1;
    }
    EmitPiece(kOpAdd, rd, kPc, v, position, e);
    // Width 16 always emits its second ADD, even when that byte is zero, to match the counted
    // words.
    if (width == 16) EmitPiece(kOpAdd, rd, rd, v, position + 8, e);
    return 0;
}

void EmitConstantDivide(int32_t rd, int32_t rn, int32_t scratch, int32_t divisor, ArmEmitter& e) {
    const uint32_t d = static_cast<uint32_t>(divisor < 1 ? 1 : divisor);
    // A power of two becomes an arithmetic shift, which rounds toward minus infinity for negative
    // values. Divisors below 1 are treated as 1.
    if ((d & (d - 1)) == 0) {
        const int32_t k = __builtin_ctz(d);
        if (k == 0) {
            // ASR #0 would encode ASR #32: a plain move keeps the value.
            if (rd != rn) EmitDataOp(kOpMov, rd, 0, rn, e);
        } else {
            EmitDataOpShifted(kOpMov, rd, 0, rn, kAsr, k, e);
        }
        return;
    }
    if (d == 3) {
        // Multiplies n + 1 by 5, 17 and 257, 21845 in all, then shifts right by 16. Example: n 9
        // gives 218450 >> 16 = 3, and n 8 gives 196605 >> 16 = 2.
        EmitDataOpImm(kOpAdd, rd, rn, 1, 0, e);
        EmitDataOpShifted(kOpAdd, rd, rd, rd, kLsl, 2, e);
        EmitDataOpShifted(kOpAdd, rd, rd, rd, kLsl, 4, e);
        EmitDataOpShifted(kOpAdd, rd, rd, rd, kLsl, 8, e);
        EmitDataOpShifted(kOpMov, rd, 0, rd, kAsr, 16, e);
        return;
    }
    // The general case takes (n + 1) times the truncated 65536/d, minus 1, shifted right by 16. t
    // is scratch when rd is rn, so rn survives until the MLA. Example: d 5 gives 13107; n 10 gives
    // 144176 >> 16 = 2, and n 9 gives 131069 >> 16 = 1.
    const int32_t reciprocal = static_cast<int32_t>(65536u / d);
    const int32_t t = rd == rn ? scratch : rd;
    EmitConstantLoad(t, reciprocal, e);
    EmitMultiply(kOpMla, t, rn, t, t, e);
    EmitDataOpImm(kOpSub, rd, t, 1, 0, e);
    EmitDataOpShifted(kOpMov, rd, 0, rd, kAsr, 16, e);
}

void EmitConstantMultiply(int32_t rd, int32_t rn, int32_t scratch, int32_t factor, ArmEmitter& e) {
    // Works on the magnitude and negates with RSB at the end. p starts at the even position at or
    // below the lowest set bit and moves up one when f >> p is exactly 2, so powers of two reach q
    // 1; 8 gives p 3.
    const uint32_t f = factor < 0 ? 0u - static_cast<uint32_t>(factor) : static_cast<uint32_t>(factor);
    int32_t p = 0;
    ImmediateSplit(f, &p);
    if ((f >> p) == 2) ++p;
    const uint32_t q = f >> p;
    if (q == 0) {
        EmitDataOpImm(kOpMov, rd, 0, 0, 0, e);
        return;
    }
    if (q == 1) {
        if (!(p == 0 && rd == rn)) EmitDataOpShifted(kOpMov, rd, 0, rn, kLsl, p, e);
    } else if (q == 3 || q == 5 || q == 9) {
        // q of 3, 5 or 9 is rn + (rn << k) with k 1, 2 or 3. Example: 12 gives p 2 and q 3, so MOV
        // rd, rn LSL 2 then ADD rd, rd, rn LSL 3, that is 4n + 8n.
        const int32_t k = q == 3 ? 1 : q == 5 ? 2 : 3;
        if (p == 0) {
            EmitDataOpShifted(kOpAdd, rd, rn, rn, kLsl, k, e);
        } else {
            EmitDataOpShifted(kOpMov, rd, 0, rn, kLsl, p, e);
            if (rd == rn)
                EmitDataOpShifted(kOpAdd, rd, rd, rd, kLsl, k, e);
            else
                EmitDataOpShifted(kOpAdd, rd, rd, rn, kLsl, k + p, e);
        }
    } else {
        // Any other factor loads the signed factor and uses MUL, returning before the RSB because
        // the sign is already in the constant. 6 ends up here since its q is 6.
        const int32_t t = rd == rn ? scratch : rd;
        EmitConstantLoad(t, factor, e);
        EmitMultiply(kOpMul, rd, rd == rn ? scratch : rn, rd, 0, e);
        return;
    }
    if (factor < 0) EmitDataOpImm(kOpRsb, rd, rd, 0, 0, e);
}

int32_t EmitRoutine(EmitPass pass, void* context, CodeBuffer** out, int32_t* words) {
    *out = nullptr;
    ArmEmitter e;
    ResetEmitter(e, nullptr, 0);
    // In the counting pass the generator must emit the same words as in the writing pass, so its
    // choices must not depend on the cursor.
    if (!pass(context, e)) return -1;
    const int32_t counted = e.count;
    if (counted <= 0) return -1;
    const uint32_t bytes = static_cast<uint32_t>(counted) * 4;
    CodeBuffer* buffer = CodecPort_CodeBufferCreate(bytes);
    if (buffer == nullptr) return -1;
    uint8_t* base = CodecPort_CodeBufferBeginWrite(buffer, bytes);
    if (base == nullptr) {
        CodecPort_CodeBufferFree(buffer);
        return -2;
    }
    ResetEmitter(e, reinterpret_cast<uint32_t*>(base), counted);
    const bool ok = pass(context, e);
    // EndWrite runs whether or not the writing pass succeeded, before any check.
    CodecPort_CodeBufferEndWrite(buffer, bytes);
    // A count that differs from the counting pass, or any failure flag, discards the buffer,
    // because every address computed while counting would no longer hold.
    if (!ok || e.failed || e.count != counted) {
        CodecPort_CodeBufferFree(buffer);
        return -1;
    }
    *out = buffer;
    if (words != nullptr) *words = counted;
    return 0;
}

}  // namespace imgconv
