// The emitter's encodings against the GNU assembler (ARMv4), its constant builders run under the
// emulator against plain integer arithmetic, and the emission protocol's checks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "arm_emitter.h"
#include "arm_emulator.h"

using namespace imgconv;

namespace {

using Emit = std::function<void(ArmEmitter&)>;

// One case of the encoding table: the emitter calls to check against the assembler's words for the
// same text.
struct Encoding {
    std::string text;  // the same instructions in the assembler's syntax
    Emit emit;
};

// Runs an emission into a fresh buffer of `capacity` words and returns only the words written. A
// failed emission is reported but still returns what was counted.
std::vector<uint32_t> Write(const Emit& emit, int capacity = 64) {
    std::vector<uint32_t> words(capacity);
    ArmEmitter e;
    ResetEmitter(e, words.data(), capacity);
    emit(e);
    // Any refused operand or overflow sets `failed`, so every table entry is also checked to be
    // encodable.
    EXPECT_EQ(e.failed, 0);
    // Trims the unused capacity, so a sequence's length can be compared word for word.
    words.resize(e.count);
    return words;
}

// Words that the GNU assembler makes of the text (ARMv4, ARM state).
std::vector<uint32_t> Assemble(const std::string& text) {
    // The work directory and tool paths come from build definitions. `mkdir` may fail because the
    // directory already exists, which is why its result is not checked.
    const std::string dir = IMGCONV_ARM_WORK;
    mkdir(dir.c_str(), 0700);
    const std::string source = dir + "/encodings.s", object = dir + "/encodings.o", binary = dir + "/encodings.bin";
    std::ofstream(source) << ".syntax unified\n.arm\n" << text;
    // The object is assembled for ARMv4, then only its `.text` section is copied out as raw bytes,
    // so the file holds exactly the instruction words in order.
    const std::string command = std::string(IMGCONV_ARM_AS) + " -march=armv4 -o " + object + " " + source + " && " +
                                IMGCONV_ARM_OBJCOPY + " -O binary -j .text " + object + " " + binary;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(binary, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b) words[i] |= uint32_t{static_cast<uint8_t>(bytes[4 * i + b])} << (8 * b);
    return words;
}

// Shorthand for a load with transfer flags: the flags are pending state that the next emitted
// transfer consumes.
void Load(ArmEmitter& e, int32_t rt, int32_t rn, int32_t offset, int32_t flags) {
    SetTransferFlags(flags, e);
    EmitLoadStore(kOpLdr, rt, rn, offset, e);
}

// Wraps an emission so a condition and a variant are set just before it. Since pending values
// apply to one instruction only, they must be set inside the entry rather than once for the table.
Emit With(int32_t condition, int32_t variant, Emit emit) {
    return [=](ArmEmitter& e) {
        SetCondition(condition, e);
        SetTransferFlags(variant, e);
        emit(e);
    };
}

// Builds every checked case: each of the 16 data operations in register, shifted, immediate,
// register-shifted and flag-setting conditional forms, then multiplies, transfers, block
// transfers, branches and the constant builders.
std::vector<Encoding> EncodingTable() {
    static const char* kNames[16] = {"and", "eor", "sub", "rsb", "add", "adc", "sbc", "rsc",
                                     "tst", "teq", "cmp", "cmn", "orr", "mov", "bic", "mvn"};
    static const char* kShifts[4] = {"lsl", "lsr", "asr", "ror"};
    static const char* kConds[15] = {"eq", "ne", "hs", "lo", "mi", "pl", "vs", "vc",
                                     "hi", "ls", "ge", "lt", "gt", "le", ""};
    std::vector<Encoding> table;
    auto add = [&](const std::string& text, Emit emit) { table.push_back({text + "\n", std::move(emit)}); };
    for (int32_t op = 0; op < 16; ++op) {
        const std::string name = kNames[op];
        // Compares have no destination and moves have no first operand. Because the emitter is
        // always given registers 1, 2 and 3, matching the assembler requires it to leave out the
        // unused field.
        const bool compare = op >= kOpTst && op <= kOpCmn, move = op == kOpMov || op == kOpMvn;
        const std::string head = compare ? name + " r2, " : move ? name + " r1, " : name + " r1, r2, ";
        add(head + "r3", [=](ArmEmitter& e) { EmitDataOp(op, 1, 2, 3, e); });
        add(head + "r3, " + kShifts[op % 4] + " #" + std::to_string(op + 1),
            [=](ArmEmitter& e) { EmitDataOpShifted(op, 1, 2, 3, op % 4, op + 1, e); });
        // Immediate 0x81+op at position op: the assembler writes the rotation as 2*(16-op). For op
        // 0 the byte is unrotated, so no rotation is written.
        add(head + "#" + std::to_string(0x81 + op) + (op == 0 ? "" : ", " + std::to_string(2 * (16 - op))),
            [=](ArmEmitter& e) { EmitDataOpImm(op, 1, 2, 0x81 + op, op, e); });
        add(head + "r3, " + kShifts[(op + 1) % 4] + " r4",
            [=](ArmEmitter& e) { EmitDataOpRegShift(op, 1, 2, 3, (op + 1) % 4, 4, e); });
        // The S bit and a condition; compares set the flags without being asked to.
        const std::string s = compare ? "" : "s";
        // `kConds` has 15 entries, the last empty for the always condition, so op 14 checks an
        // unconditional flag-setting form.
        const std::string cond = kConds[op % 15];
        const std::string sHead = compare ? name + cond + " r2, "
                                  : move  ? name + s + cond + " r1, " : name + s + cond + " r1, r2, ";
        // Compares get variant 0 since writing "s" would not be valid syntax for them; their
        // encoding already sets the flags.
        add(sHead + "r3, asr #31", With(op % 15, compare ? 0 : kSetFlags,
                                        [=](ArmEmitter& e) { EmitDataOpShifted(op, 1, 2, 3, kAsr, 31, e); }));
    }
    // Position 4 is a rotation of 24: 18 ror 24 is 18<<8 = 0x1200.
    add("mov r0, #18, 24", [](ArmEmitter& e) { EmitDataOpImm(kOpMov, 0, 0, 18, 4, e); });
    add("mov r0, #255", [](ArmEmitter& e) { EmitDataOpImm(kOpMov, 0, 0, 255, 0, e); });
    add("mul r1, r2, r3", [](ArmEmitter& e) { EmitMultiply(kOpMul, 1, 2, 3, 0, e); });
    add("mla r1, r2, r3, r4", [](ArmEmitter& e) { EmitMultiply(kOpMla, 1, 2, 3, 4, e); });
    add("mulsne r5, r6, r7", With(kNe, kSetFlags, [](ArmEmitter& e) { EmitMultiply(kOpMul, 5, 6, 7, 0, e); }));
    add("mlas r11, r12, lr, r0", With(kAl, kSetFlags, [](ArmEmitter& e) { EmitMultiply(kOpMla, 11, 12, 14, 0, e); }));
    struct Transfer {
        const char* text;
        int32_t opcode, flags, offset;
    };
    // Word and byte offsets reach ±4095; halfword offsets only ±255, the limits being tested at
    // both signs.
    const Transfer immediate[] = {
        {"ldr r1, [r2, #4]", kOpLdr, 0, 4}, {"ldr r1, [r2, #-4095]", kOpLdr, 0, -4095},
        {"str r1, [r2, #8]!", kOpStr, kWriteBack, 8}, {"ldr r1, [r2], #-8", kOpLdr, kPostIndexed, -8},
        {"ldrb r1, [r2, #255]", kOpLdr, kByte, 255}, {"strb r1, [r2], #1", kOpStr, kByte + kPostIndexed, 1},
        {"ldrb r1, [r2, #-3]!", kOpLdr, kByte + kWriteBack, -3}, {"ldrh r1, [r2, #-2]", kOpLdr, kHalfword, -2},
        {"strh r1, [r2, #254]!", kOpStr, kHalfword + kWriteBack, 254},
        {"ldrh r1, [r2], #6", kOpLdr, kHalfword + kPostIndexed, 6}, {"strh r1, [r2, #-255]", kOpStr, kHalfword, -255},
    };
    for (const Transfer& t : immediate)
        add(t.text, With(kAl, t.flags, [=](ArmEmitter& e) { EmitLoadStore(t.opcode, 1, 2, t.offset, e); }));
    add("ldrbeq r1, [r2, #1]", With(kEq, kByte, [](ArmEmitter& e) { EmitLoadStore(kOpLdr, 1, 2, 1, e); }));
    struct Indexed {
        const char* text;
        int32_t opcode, flags, shiftType, amount;
    };
    const Indexed indexed[] = {
        {"ldr r1, [r2, r3, lsl #2]", kOpLdr, 0, kLsl, 2}, {"strb r1, [r2, r3]", kOpStr, kByte, kLsl, 0},
        {"ldrb r1, [r2, r3, asr #1]", kOpLdr, kByte, kAsr, 1}, {"ldrh r1, [r2, r3]", kOpLdr, kHalfword, 0, 0},
        {"strh r1, [r2], r3", kOpStr, kHalfword + kPostIndexed, 0, 0}, {"ldr r1, [r2, r3, ror #7]!", kOpLdr, kWriteBack, kRor, 7},
        {"str r1, [r2], r3, lsr #3", kOpStr, kPostIndexed, kLsr, 3},
    };
    for (const Indexed& t : indexed)
        add(t.text, With(kAl, t.flags, [=](ArmEmitter& e) { EmitLoadStoreReg(t.opcode, 1, 2, 3, t.shiftType, t.amount, e); }));
    struct Block {
        const char* text;
        int32_t opcode, rn, flags;
        uint32_t mask;
    };
    // Adding 16 to the flags gives the written-back forms (the "!" in the text). The mask holds
    // one bit per register, e.g. 0x4002 is r1 and lr.
    const Block blocks[] = {
        {"stmda r1, {r2, r3}", kOpStm, 1, kDecrementAfter, 0xC}, {"ldmda r1!, {r0}", kOpLdm, 1, kDecrementAfter + 16, 1},
        {"ldmia r1!, {r2-r4}", kOpLdm, 1, kIncrementAfter + 16, 0x1C}, {"stmia r0, {r1, lr}", kOpStm, 0, kIncrementAfter, 0x4002},
        {"ldmdb r5, {r0-r3}", kOpLdm, 5, kDecrementBefore, 0xF}, {"stmdb r5!, {r0}", kOpStm, 5, kDecrementBefore + 16, 1},
        {"ldmib r1, {r0}", kOpLdm, 1, kIncrementBefore, 1}, {"stmib r1!, {r0, r5}", kOpStm, 1, kIncrementBefore + 16, 0x21},
        {"stmdb sp!, {r3-r11, lr}", kOpStm, 13, kStackForm + 16, 0x4FF8},
        {"ldmia sp!, {r3-r11, pc}", kOpLdm, 13, kStackForm + 16, 0x8FF8},
        {"ldmia sp, {r0}", kOpLdm, 13, kStackForm, 1},
    };
    for (const Block& t : blocks)
        add(t.text, With(kAl, t.flags, [=](ArmEmitter& e) { EmitBlockTransfer(t.opcode, t.rn, t.mask, e); }));
    // Branch offsets are taken from the address 8 past the branch: 0 gives .+8, -24 gives .-16,
    // 4088 gives .+4096.
    add("b .+8", [](ArmEmitter& e) { EmitBranch(kOpB, 0, e); });
    add("blt .-16", With(kLt, 0, [](ArmEmitter& e) { EmitBranch(kOpB, -24, e); }));
    add("bne .+4096", With(kNe, 0, [](ArmEmitter& e) { EmitBranch(kOpB, 4088, e); }));
    // Constant builders whose sequences are fixed.
    add("mov r1, #0", [](ArmEmitter& e) { EmitConstantLoad(1, 0, e); });
    // -1 is the complement of 0, so a single mvn suffices.
    add("mvn r1, #0", [](ArmEmitter& e) { EmitConstantLoad(1, -1, e); });
    // 0x12345678 takes four rotated bytes: 0x9e ror 30 = 0x278, 0x15 ror 22 = 0x5400, 0x8d ror 14
    // = 0x2340000, 4 ror 6 = 0x10000000; their sum is 0x12345678.
    add("mov r1, #0x9e, 30\nadd r1, r1, #0x15, 22\nadd r1, r1, #0x8d, 14\nadd r1, r1, #4, 6",
        [](ArmEmitter& e) { EmitConstantLoad(1, 0x12345678, e); });
    // Multiplying by -12: x<<2 gives 4x, adding 4x<<1 gives 12x, subtracting from 0 gives -12x.
    add("mov r1, r1, lsl #2\nadd r1, r1, r1, lsl #1\nrsb r1, r1, #0",
        [](ArmEmitter& e) { EmitConstantMultiply(1, 1, 2, -12, e); });
    // A power-of-two divisor becomes a single arithmetic shift; the scratch register r3 goes
    // unused.
    add("mov r1, r2, asr #2", [](ArmEmitter& e) { EmitConstantDivide(1, 2, 3, 4, e); });
    // 0x44 fits one rotated byte (0x11 ror 30); 0xC84 needs two, 0x84 (0x21 ror 30) then 0xC00 (3
    // ror 22).
    add("add r1, pc, #0x11, 30", [](ArmEmitter& e) { EmitPcRelativeAddress(1, 0x44, 8, e); });
    add("add r1, pc, #0x21, 30\nadd r1, r1, #3, 22", [](ArmEmitter& e) { EmitPcRelativeAddress(1, 0xC84, 16, e); });
    // 0x3FC is encodable (0xff ror 30), so the compare is direct and scratch r5 untouched. 0x101
    // is not, so it is built in r5 as 1 + 0x100 first.
    add("cmp r4, #0xff, 30", [](ArmEmitter& e) { EmitConstantCompare(4, 5, 0x3FC, e); });
    add("mov r5, #1\nadd r5, r5, #1, 24\ncmp r4, r5", [](ArmEmitter& e) { EmitConstantCompare(4, 5, 0x101, e); });
    // A negative addend turns into a subtract of its magnitude: 1000 is 0xfa ror 30.
    add("sub r1, r2, #0xfa, 30",
        [](ArmEmitter& e) { EmitConstantAdd(1, 2, -1000, e); });
    return table;
}

// All texts are assembled in one run, since each run starts the assembler. `firstWord` records
// where each entry's words begin, so a mismatch is reported against its own entry and multi-word
// sequences stay aligned.
TEST(ArmEmitter, EncodingsEqualTheAssemblers) {
    const std::vector<Encoding> table = EncodingTable();
    std::string text;
    std::vector<uint32_t> ours;
    std::vector<size_t> firstWord;
    for (const Encoding& entry : table) {
        text += entry.text;
        firstWord.push_back(ours.size());
        const std::vector<uint32_t> words = Write(entry.emit);
        ours.insert(ours.end(), words.begin(), words.end());
    }
    const std::vector<uint32_t> theirs = Assemble(text);
    // Checked first: a count difference would shift every later comparison.
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const size_t end = i + 1 < table.size() ? firstWord[i + 1] : ours.size();
        for (size_t w = firstWord[i]; w < end; ++w)
            EXPECT_EQ(ours[w], theirs[w]) << table[i].text << std::hex << " ours " << ours[w] << " as " << theirs[w];
    }
}

TEST(ArmEmitter, PendingValuesAndPasses) {
    // The counting pass counts every word but writes and remembers nothing.
    ArmEmitter e;
    // A null cursor with capacity 0 makes this the counting pass.
    ResetEmitter(e, nullptr, 0);
    SetCondition(kNe, e);
    SetTransferFlags(kSetFlags, e);
    // The counting pass does not remember pending values, so condition and variant read back as
    // always and 0.
    EXPECT_EQ(e.condition, kAl);
    EXPECT_EQ(e.variant, 0);
    EmitConstantLoad(1, 0x12345678, e);
    EmitWords("abcdefghi", 9, e);
    // Four words for the constant load and 9 bytes padded to 3 words.
    EXPECT_EQ(e.count, 4 + 3);
    // The counting pass cannot tell whether the address will fit, so it accepts and counts one
    // word.
    EXPECT_EQ(EmitPcRelativeAddress(0, 1 << 20, 8, e), 0);  // counted: the writing pass decides
    EXPECT_EQ(e.count, 8);

    // The pending condition and variant apply to the next written instruction only.
    const std::vector<uint32_t> words = Write([](ArmEmitter& w) {
        SetCondition(kNe, w);
        SetTransferFlags(kSetFlags, w);
        EmitDataOp(kOpAdd, 1, 2, 3, w);
        EmitDataOp(kOpAdd, 1, 2, 3, w);
    });
    // The first add carries NE and the S bit; the second is back to always without S.
    EXPECT_EQ(words[0], 0x10921003u);
    EXPECT_EQ(words[1], 0xE0821003u);
    // Position 0 leaves the rotation 0; position 4 puts the byte 8 bits up.
    EXPECT_EQ(Write([](ArmEmitter& w) { EmitDataOpImm(kOpMov, 0, 0, 7, 0, w); })[0] & 0xF00u, 0u);
    EXPECT_EQ(Write([](ArmEmitter& w) { EmitDataOpImm(kOpMov, 0, 0, 7, 4, w); })[0] & 0xFFFu, 0xC07u);
}

TEST(ArmEmitter, MoveBackAndShortSequences) {
    const Emit three = [](ArmEmitter& e) {
        EmitDataOp(kOpAdd, 1, 1, 1, e);
        EmitDataOp(kOpAdd, 2, 2, 2, e);
        EmitDataOp(kOpAdd, 3, 3, 3, e);
    };
    const std::vector<uint32_t> plain = Write(three);
    // Moving back by 0 leaves the words as they were.
    EXPECT_EQ(Write([&](ArmEmitter& e) { three(e); EmitMoveBack(0, e); }), plain);
    const std::vector<uint32_t> moved = Write([&](ArmEmitter& e) { three(e); EmitMoveBack(2, e); });
    // Moving back by 2 takes the last word and puts it two places earlier, ahead of the other two.
    EXPECT_EQ(moved, (std::vector<uint32_t>{plain[2], plain[0], plain[1]}));
    // Identity operations in place emit nothing: dividing or multiplying by 1, adding 0.
    EXPECT_TRUE(Write([](ArmEmitter& e) { EmitConstantDivide(4, 4, 5, 1, e); }).empty());
    EXPECT_TRUE(Write([](ArmEmitter& e) { EmitConstantMultiply(4, 4, 5, 1, e); }).empty());
    EXPECT_TRUE(Write([](ArmEmitter& e) { EmitConstantAdd(4, 4, 0, e); }).empty());
    // A divisor of 1 into another register moves the value (an ASR #0 would be ASR #32).
    EXPECT_EQ(Write([](ArmEmitter& e) { EmitConstantDivide(4, 5, 6, 1, e); }),
              Write([](ArmEmitter& e) { EmitDataOp(kOpMov, 4, 0, 5, e); }));
}

// Routines applying each body (r4 from r5, r6 scratch) to every input of an array, all run on one
// machine (starting an emulator costs more than running it).
std::vector<std::vector<int32_t>> ApplyEach(const std::vector<Emit>& bodies, std::vector<int32_t> inputs) {
    // Word index where each body's routine starts; the call address is `code + 4*index`.
    std::vector<int32_t> entries;
    const std::vector<uint32_t> words = Write([&](ArmEmitter& e) {
        for (const Emit& body : bodies) {
            entries.push_back(e.count);
            // Each routine saves r4 to r11 and lr, so bodies may use r4 to r6 freely. Arguments
            // arrive as r0 input pointer, r1 output pointer and r2 count.
            SetTransferFlags(kStackForm + kBlockWriteBack, e);
            EmitBlockTransfer(kOpStm, kSp, 0x4FF0, e);
            const int32_t loop = e.count;
            // Loads the next input into r5 and advances r0 by 4.
            Load(e, 5, 0, 4, kPostIndexed);
            body(e);
            SetTransferFlags(kPostIndexed, e);
            EmitLoadStore(kOpStr, 4, 1, 4, e);
            SetTransferFlags(kSetFlags, e);
            // Decrements the count with flags set, so the branch repeats while inputs remain. The
            // loop runs at least once, so the count must be nonzero.
            EmitDataOpImm(kOpSub, 2, 2, 1, 0, e);
            SetCondition(kNe, e);
            EmitBranch(kOpB, PcOffset(e.count, loop), e);
            SetTransferFlags(kStackForm + kBlockWriteBack, e);
            // Restores the saved registers with lr's slot loaded into pc, which returns from the
            // call.
            EmitBlockTransfer(kOpLdm, kSp, 0x8FF0, e);
        }
    }, static_cast<int>(bodies.size()) * 32);
    std::vector<int32_t> outputs(inputs.size() * bodies.size());
    ArmMachine machine;
    const uint32_t code = machine.LoadCode(words.data(), words.size() * 4);
    // The input is read-only to the routine; only outputs are copied back.
    machine.AddRegion(reinterpret_cast<uint8_t*>(inputs.data()), inputs.size() * 4, false);
    machine.AddRegion(reinterpret_cast<uint8_t*>(outputs.data()), outputs.size() * 4, true);
    EXPECT_TRUE(machine.MapRegions());
    std::vector<std::vector<int32_t>> results;
    for (size_t b = 0; b < bodies.size(); ++b) {
        const uint32_t args[3] = {machine.Translate(reinterpret_cast<uint8_t*>(inputs.data())),
                                  machine.Translate(reinterpret_cast<uint8_t*>(&outputs[b * inputs.size()])),
                                  static_cast<uint32_t>(inputs.size())};
        std::string error;
        EXPECT_TRUE(machine.Call(code + 4 * entries[b], args, 3, nullptr, &error)) << error;
    }
    // Copied back once after every body has run, because the host vector is not updated during
    // calls.
    machine.CopyBack();
    for (size_t b = 0; b < bodies.size(); ++b)
        results.emplace_back(outputs.begin() + b * inputs.size(), outputs.begin() + (b + 1) * inputs.size());
    return results;
}

// Wraps the exact 64-bit result to 32 bits in two's complement, as register arithmetic does, e.g.
// 0x7FFFFFFF + 1 gives INT32_MIN.
int32_t Wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

TEST(ArmEmitter, ConstantBuildersComputeUnderTheEmulator) {
    uint32_t state = 12345;
    // A fixed-seed linear congruential generator, so every run tests the same values.
    auto next = [&] { state = state * 1103515245u + 12345u; return state; };
    const std::vector<int32_t> small = {0, 1, -7, 123456};
    // Values around the 8-bit rotated-immediate limits, sign boundaries, extremes and patterns
    // needing several bytes.
    const int32_t loads[] = {0, -1, 0x12345678, 255, 256, 0x3FC00, -256, -257, 0x7FFFFFFF,
                             static_cast<int32_t>(0x80000000), 0x00FF00FF, -1000, 65536};
    std::vector<Emit> bodies;
    for (int32_t value : loads) {
        bodies.push_back([=](ArmEmitter& e) { EmitConstantLoad(4, value, e); });
        bodies.push_back([=](ArmEmitter& e) { EmitConstantAdd(4, 5, value, e); });
        bodies.push_back([=](ArmEmitter& e) { EmitConstantSub(4, 5, value, e); });
    }
    const auto constants = ApplyEach(bodies, small);
    for (size_t v = 0; v < std::size(loads); ++v) {
        for (size_t i = 0; i < small.size(); ++i) {
            // Results come in threes per value: load, add, subtract.
            EXPECT_EQ(constants[3 * v][i], loads[v]);
            EXPECT_EQ(constants[3 * v + 1][i], Wrapped(int64_t{small[i]} + loads[v])) << loads[v];
            EXPECT_EQ(constants[3 * v + 2][i], Wrapped(int64_t{small[i]} - loads[v])) << loads[v];
        }
    }
    // Divisions of picture coordinates (0..32766), into another register and in place.
    std::vector<int32_t> coordinates;
    // 0..199 exhaustively, then the maximum 32766, then random coordinates below 32767.
    for (int i = 0; i < 2000; ++i) coordinates.push_back(i < 200 ? i : i == 200 ? 32766 : static_cast<int32_t>(next() % 32767));
    const int32_t divisors[] = {1, 2, 3, 4, 5, 7, 16};
    bodies.clear();
    for (int32_t divisor : divisors) {
        bodies.push_back([=](ArmEmitter& e) { EmitConstantDivide(4, 5, 6, divisor, e); });
        // The in-place form divides r5 itself and then copies it to r4, since the harness stores
        // r4.
        bodies.push_back([=](ArmEmitter& e) {
            EmitConstantDivide(5, 5, 6, divisor, e);
            EmitDataOp(kOpMov, 4, 0, 5, e);
        });
    }
    const auto quotients = ApplyEach(bodies, coordinates);
    for (size_t d = 0; d < std::size(divisors); ++d)
        for (size_t i = 0; i < coordinates.size(); ++i)
            for (int form = 0; form < 2; ++form)
                ASSERT_EQ(quotients[2 * d + form][i], coordinates[i] / divisors[d])
                    << coordinates[i] << " / " << divisors[d] << " form " << form;
    std::vector<int32_t> values;
    // Random values in -32768..32767, so products by the larger factors also test wrapping.
    for (int i = 0; i < 1000; ++i) values.push_back(static_cast<int32_t>(next() % 65536) - 32768);
    const int32_t factors[] = {-12, 0, 1, 2, 3, 5, 8, 9, 10, 12, 40, 65536, 0x8000, 0x6666, -1, -3, -7, -100000};
    bodies.clear();
    for (int32_t factor : factors) {
        bodies.push_back([=](ArmEmitter& e) { EmitConstantMultiply(4, 5, 6, factor, e); });
        bodies.push_back([=](ArmEmitter& e) {
            EmitConstantMultiply(5, 5, 6, factor, e);
            EmitDataOp(kOpMov, 4, 0, 5, e);
        });
    }
    const auto products = ApplyEach(bodies, values);
    for (size_t f = 0; f < std::size(factors); ++f)
        for (size_t i = 0; i < values.size(); ++i)
            for (int form = 0; form < 2; ++form)
                ASSERT_EQ(products[2 * f + form][i], Wrapped(int64_t{values[i]} * factors[f]))
                    << values[i] << " * " << factors[f] << " form " << form;
}

struct PassContext {
    // Selects the misbehaviour `TestPass` shows to `EmitRoutine`.
    int mode;  // 0 fine, 1 refused address, 2 more words when writing
};

bool TestPass(void* context, ArmEmitter& e) {
    const auto& c = *static_cast<PassContext*>(context);
    EmitDataOp(kOpMov, 0, 0, 1, e);
    // Mode 1 asks for an address that the writing pass refuses, though the counting pass accepted
    // it.
    if (c.mode == 1) EmitPcRelativeAddress(0, 0x1234, 8, e);
    // Mode 2 writes an extra word only when a cursor exists, i.e. in the writing pass, so its
    // count differs from the counting pass.
    if (c.mode == 2 && e.cursor != nullptr) EmitDataOp(kOpMov, 0, 0, 1, e);
    EmitDataOp(kOpMov, kPc, 0, kLr, e);
    return true;
}

TEST(ArmEmitter, ProtocolFailsWritingPassesThatDifferFromTheCount) {
    for (int mode = 0; mode < 3; ++mode) {
        PassContext context{mode};
        CodeBuffer* buffer = nullptr;
        int32_t words = 0;
        // `EmitRoutine` calls the pass once to count and once to write; any failure or count
        // mismatch gives -1 and no buffer.
        const int32_t result = EmitRoutine(TestPass, &context, &buffer, &words);
        if (mode == 0) {
            ASSERT_EQ(result, 0);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(words, 2);
            // The second word is the return `mov pc, lr`.
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(buffer->base)[1], 0xE1A0F00Eu);
        } else {
            EXPECT_EQ(result, -1) << mode;
            EXPECT_EQ(buffer, nullptr);
        }
        // Freed in every mode, including the failing ones where the buffer stays null.
        CodecPort_CodeBufferFree(buffer);
    }
}

}  // namespace
