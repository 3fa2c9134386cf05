// Generated conversion routines: for a table of plans (worked cases and a fixed-seed random draw of
// format pairs, sizes and options) every generated word outside the appended tables disassembles
// to an ARMv4 instruction, and the routine run under the emulator writes the target planes byte
// for byte as the reference kernel does, and nothing around them.
#include <gtest/gtest.h>

#include <capstone/capstone.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "arm_emulator.h"
#include "arm_generators.h"
#include "conversion_plan.h"
#include "img_conv.h"

using namespace imgconv;

namespace {

// Bytes of guard in front of plane 0 and after the last plane; Compare requires every one of them
// to keep kGuardByte after the emulated run.
constexpr size_t kGuard = 64;
// Every byte of a new picture starts as this value, so padding inside the planes (RGB row offsets,
// the spare byte after semi-planar chroma) holds it too and must come out equal in both targets.
constexpr uint8_t kGuardByte = 0xA5;

// A picture in one block of memory, planes one after another, guard bytes around them.
struct Picture {
    // The whole block: leading guard, the planes in order, trailing guard.
    std::vector<uint8_t> bytes;
    // Byte offsets of each plane's first row inside bytes.
    size_t start[3] = {};
    int32_t stride[3] = {};

    // The pointers point into this picture's own vector: a copy of a Picture needs its own Buffer
    // call, which is why Compare asks each copy separately.
    ImgConvBuffer Buffer() {
        uint8_t* base = bytes.data();
        return {base + start[0], stride[0], base + start[1], stride[1], base + start[2], stride[2]};
    }
};

// offset: extra bytes in front of plane 0 (to place its rows off word boundaries).
Picture MakePicture(uint32_t format, uint32_t w, uint32_t h, size_t offset) {
    // The descriptor is normalised only to learn the class, bit depth and chroma factors that set
    // the strides and row counts below.
    PlannerDescriptor d;
    EXPECT_EQ(NormaliseDescriptor({ImgConv_FormatWord(format), w, h, 0}, d), kPlanOk) << std::hex << format;
    Picture p;
    size_t rows[3] = {h, 0, 0};
    if (d.classCode == kClassRgb) {
        // The offset widens each RGB row as well as moving plane 0: with w = 16 at 24 bits and
        // offset 2 the stride is 50, so row starts fall at 66, 116, 166 from the block's start.
        p.stride[0] = static_cast<int32_t>(w * d.depthOrMatrix / 8 + offset);
    } else if (IsPacked422(d.classCode)) {
        // Two pixels per four-byte unit, width rounded up to even: w = 5 gives three units, 12
        // bytes.
        p.stride[0] = static_cast<int32_t>((w + 1) / 2 * 4);
    } else if (IsPacked444(d.classCode)) {
        p.stride[0] = static_cast<int32_t>(w * 3);
    } else if (IsPlanar(d.classCode)) {
        // Planar chroma rows and row counts round up by the chroma factors: w = 15, h = 11 at
        // factor 2 give chroma planes of 8 bytes by 6 rows.
        p.stride[0] = static_cast<int32_t>(w);
        for (int c = 1; c < 3; ++c) {
            p.stride[c] = static_cast<int32_t>((w + d.maskOrHFactor[c] - 1) / d.maskOrHFactor[c]);
            rows[c] = (h + d.vFactor[c] - 1) / d.vFactor[c];
        }
    } else if (d.classCode == kClassSemiPlanar) {
        // One interleaved chroma plane: each U,V pair takes two bytes, so the stride is the width
        // rounded up to even, over half the rows rounded up.
        p.stride[0] = static_cast<int32_t>(w);
        p.stride[1] = p.stride[2] = static_cast<int32_t>((w + 1) / 2 * 2);
        rows[1] = (h + 1) / 2;
    } else {
        // One byte per pixel for the remaining classes.
        p.stride[0] = static_cast<int32_t>(w);
    }
    // Planes follow one another with no gap; a plane with no rows adds nothing.
    p.start[0] = kGuard + offset;
    p.start[1] = p.start[0] + p.stride[0] * rows[0];
    p.start[2] = p.start[1] + p.stride[1] * rows[1];
    size_t end = p.start[2] + p.stride[2] * rows[2];
    if (d.classCode == kClassSemiPlanar) {
        // Semi-planar V is read from the same interleaved plane one byte after U, and the block
        // ends with that plane.
        p.start[2] = p.start[1] + 1;
        end = p.start[1] + p.stride[1] * rows[1];
    }
    // Trailing guard appended; all bytes, guards included, set to kGuardByte.
    p.bytes.assign(end + kGuard, kGuardByte);
    return p;
}

// Fills only between the guards, so the guard bytes keep kGuardByte; the same seed gives the same
// bytes.
void FillRandom(Picture& p, uint32_t seed) {
    for (size_t i = kGuard; i + kGuard < p.bytes.size(); ++i) {
        // Linear congruential step; the top byte of the state is stored, as its low bits repeat
        // with short periods.
        seed = seed * 1664525u + 1013904223u;
        p.bytes[i] = static_cast<uint8_t>(seed >> 24);
    }
}

// The routine's memory for the emulated calls: the whole test pictures, guards included.
struct EmulatedPictures {
    // Source and target pictures of the running comparison; the whole blocks, guards included,
    // become the emulator's memory.
    Picture* source;
    Picture* target;
    // First failure reported by any emulated call; later ones are dropped.
    std::string error;
    // Number of emulated calls; Compare requires at least one.
    int calls;
};
// Set by Compare only around the emulated conversion, since TestEntry's signature carries no
// pointer of its own.
EmulatedPictures* g_pictures = nullptr;

// Stands in as a routine's entry: runs the routine's generated ARM code in the emulator with the
// arguments the converter passed.
void TestEntry(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
               uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    // One machine is reused across all calls; Clear drops the previous call's regions before the
    // current pictures are added.
    static ArmMachine machine;
    machine.Clear();
    EmulatedPictures& p = *g_pictures;
    // The source is added with the flag false and the target with true; both blocks are whole, so
    // any write that strays into a guard shows as a changed guard byte.
    machine.AddRegion(p.source->bytes.data(), p.source->bytes.size(), false);
    machine.AddRegion(p.target->bytes.data(), p.target->bytes.size(), true);
    std::string error;
    // CallGenerated reports failure through its return value; only the first message is kept in
    // p.error.
    if (!CallGenerated(machine, *routine, rect, dstStrides, srcStrides, dst, src, &error) && p.error.empty())
        p.error = error;
    ++p.calls;
}

// Collects routine1 to routine3 in order, skipping null slots; a tier-256 handle fills all three,
// others only routine1.
std::vector<ConversionRoutine*> Routines(ImgConvHandle* h) {
    std::vector<ConversionRoutine*> out;
    for (ConversionRoutine* r : {h->routine1, h->routine2, h->routine3})
        if (r != nullptr) out.push_back(r);
    return out;
}

// Every word before the appended tables is an instruction of the ARMv4 set.
void ExpectArmV4(const ConversionRoutine& r, const std::string& name) {
    // Data processing, shifts, MUL and MLA, word, byte and halfword loads and stores, the LDM and
    // STM forms, PUSH, POP and B; any other instruction, such as BL or BX, fails the check.
    static const std::set<unsigned> kAllowed = {
        ARM_INS_AND, ARM_INS_EOR, ARM_INS_SUB, ARM_INS_RSB, ARM_INS_ADD, ARM_INS_ADC, ARM_INS_SBC, ARM_INS_RSC,
        ARM_INS_TST, ARM_INS_TEQ, ARM_INS_CMP, ARM_INS_CMN, ARM_INS_ORR, ARM_INS_MOV, ARM_INS_BIC, ARM_INS_MVN,
        ARM_INS_LSL, ARM_INS_LSR, ARM_INS_ASR, ARM_INS_ROR, ARM_INS_MUL, ARM_INS_MLA, ARM_INS_LDR, ARM_INS_STR,
        ARM_INS_LDRB, ARM_INS_STRB, ARM_INS_LDRH, ARM_INS_STRH, ARM_INS_LDM, ARM_INS_LDMDA, ARM_INS_LDMDB,
        ARM_INS_LDMIB, ARM_INS_STM, ARM_INS_STMDA, ARM_INS_STMDB, ARM_INS_STMIB, ARM_INS_PUSH, ARM_INS_POP,
        ARM_INS_B,
    };
    csh handle;
    ASSERT_EQ(cs_open(CS_ARCH_ARM, CS_MODE_ARM, &handle), CS_ERR_OK);
    // Start of the generated code buffer, read as bytes so each word can be handed to the
    // disassembler.
    const auto* words = reinterpret_cast<const uint8_t*>(r.generated->base);
    ASSERT_GT(r.generatedCodeWords, 0);
    // Words from generatedCodeWords up to generatedWords are the appended tables, which need not
    // decode and are not checked.
    ASSERT_LE(r.generatedCodeWords, r.generatedWords);
    for (int32_t i = 0; i < r.generatedCodeWords; ++i) {
        cs_insn* insn = nullptr;
        // One word at a time, at a made-up address of 0x10000 plus its offset; the address only
        // changes how branch targets print.
        const size_t n = cs_disasm(handle, words + 4 * i, 4, 0x10000 + 4 * i, 1, &insn);
        ASSERT_EQ(n, 1u) << name << ": word " << i << " is no instruction";
        EXPECT_TRUE(kAllowed.count(insn[0].id)) << name << ": word " << i << " " << insn[0].mnemonic;
        cs_free(insn, n);
    }
    cs_close(&handle);
}

// offset is passed to MakePicture; only the target side of the random plans uses a nonzero one.
struct Side {
    uint32_t format, width, height;
    size_t offset;
};

struct Case {
    std::string name;
    Side src, dst;
    ImgConvOptions options;
};

// kRefused: creation failed; kNoCode: a routine lacks generated code; kCompared: both runs done
// and checked.
enum Outcome { kRefused, kNoCode, kCompared };

// Converts with the reference kernels and with the generated routines. kNoCode when some routine
// of the plan has no generated code on this build, kRefused when the converter refuses the plan.
Outcome Compare(const Case& c, std::vector<uint8_t>* emulatedTarget = nullptr) {
    // The sides go to ImgConv_Create in the form the test tables give them.
    const ImgConvDescriptor src{c.src.format, c.src.width, c.src.height, 0};
    const ImgConvDescriptor dst{c.dst.format, c.dst.width, c.dst.height, 0};
    ImgConvHandle* h = nullptr;
    // A refused plan leaves no handle to destroy.
    if (ImgConv_Create(&src, &dst, &c.options, &h) != kImgConvOk) return kRefused;
    const std::vector<ConversionRoutine*> routines = Routines(h);
    for (ConversionRoutine* r : routines) {
        // One routine without code skips the whole plan, since the emulated run would mix emulated
        // and reference routines.
        if (r->generated == nullptr) {
            ImgConv_Destroy(h);
            return kNoCode;
        }
    }
    // Every routine is disassembled before anything is run.
    for (ConversionRoutine* r : routines) ExpectArmV4(*r, c.name);

    Picture source = MakePicture(c.src.format, c.src.width, c.src.height, c.src.offset);
    // The seed depends only on the name's length and the source width, so two cases with names of
    // equal length and equal source widths get the same fill.
    FillRandom(source, static_cast<uint32_t>(c.name.size()) * 7919u + c.src.width);
    Picture reference = MakePicture(c.dst.format, c.dst.width, c.dst.height, c.dst.offset);
    // Copied before either run, so both targets start with the same guard pattern.
    Picture emulated = reference;
    ImgConvBuffer sourceBuffer = source.Buffer(), referenceBuffer = reference.Buffer();
    ImgConvBuffer emulatedBuffer = emulated.Buffer();
    // The reference run uses the routines' installed entries.
    EXPECT_EQ(ImgConv_Convert(h, &sourceBuffer, &referenceBuffer), kImgConvOk);

    // Each entry is saved and replaced by TestEntry; the saved ones are put back before the handle
    // is destroyed.
    std::vector<RoutineEntry> entries;
    for (ConversionRoutine* r : routines) {
        entries.push_back(r->entry);
        r->entry = TestEntry;
    }
    // Set only around the emulated run, so TestEntry never sees a stale picture.
    EmulatedPictures pictures{&source, &emulated, "", 0};
    g_pictures = &pictures;
    EXPECT_EQ(ImgConv_Convert(h, &sourceBuffer, &emulatedBuffer), kImgConvOk);
    g_pictures = nullptr;
    for (size_t i = 0; i < routines.size(); ++i) routines[i]->entry = entries[i];
    ImgConv_Destroy(h);

    EXPECT_TRUE(pictures.error.empty()) << c.name << ": " << pictures.error;
    EXPECT_GT(pictures.calls, 0) << c.name;
    // The first and last kGuard bytes of the emulated target must be untouched.
    for (size_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(emulated.bytes[i], kGuardByte) << c.name << ": guard before the planes written";
        EXPECT_EQ(emulated.bytes[emulated.bytes.size() - 1 - i], kGuardByte) << c.name << ": guard after";
    }
    size_t differ = 0;
    while (differ < reference.bytes.size() && reference.bytes[differ] == emulated.bytes[differ]) ++differ;
    EXPECT_EQ(differ, reference.bytes.size()) << c.name << ": first difference at byte " << differ << " of "
                                              << reference.bytes.size() << " (plane 1 at " << reference.start[1]
                                              << ", plane 2 at " << reference.start[2] << ")";
    // Passes the emulated target out for comparisons across cases.
    if (emulatedTarget != nullptr) *emulatedTarget = emulated.bytes;
    return kCompared;
}

// Field order is that of ImgConvOptions: quality, orientation, tier, fit, brightness, contrast,
// saturation.
ImgConvOptions Options(int32_t quality, int32_t orientation, int32_t tier, int32_t fit = 0, int32_t b = 0,
                       int32_t con = 0, int32_t sat = 0) {
    return {quality, orientation, tier, fit, b, con, sat};
}

// Kind of the kernel routine1 runs; on a tier-256 plan that is the tier-1 routine.
RoutineKind KindOf(const Case& c) {
    const ImgConvDescriptor src{c.src.format, c.src.width, c.src.height, 0};
    const ImgConvDescriptor dst{c.dst.format, c.dst.width, c.dst.height, 0};
    ImgConvHandle* h = nullptr;
    EXPECT_EQ(ImgConv_Create(&src, &dst, &c.options, &h), kImgConvOk);
    // Read before destroy frees the routine.
    const RoutineKind kind = h->routine1->kernel.kind;
    ImgConv_Destroy(h);
    return kind;
}

TEST(GeneratedRoutines, WorkedCasesEqualTheReferenceKernels) {
    const Case cases[] = {
        // Planar 4:2:0 to RGB565 at unity: one chroma sample per 2x2 block.
        {"420 to 565", {15, 32, 24, 0}, {5, 32, 24, 0}, Options(1, 0, 3)},
        // Doubling: every source pixel becomes four equal target pixels.
        {"420 to 565 doubled", {15, 16, 12, 0}, {5, 32, 24, 0}, Options(1, 0, 3)},
        // The decoders' mirrored copy of their intermediate picture.
        {"565 mirrored copy", {5, 48, 32, 0}, {5, 48, 32, 0}, Options(1, 5, 3)},
        // A 24-bit target whose rows start two bytes past a word boundary.
        {"420 to 24-bit off a word", {15, 16, 12, 0}, {1, 16, 12, 2}, Options(1, 0, 3)},
        // Halving into RGB: top-left aligned sampling takes even columns and rows.
        {"352x288 to 176x144", {15, 352, 288, 0}, {5, 176, 144, 0}, Options(1, 0, 3)},
        {"420 turned right", {15, 24, 16, 0}, {5, 16, 24, 0}, Options(1, 2, 3)},
        {"420 turned left", {15, 24, 16, 0}, {5, 16, 24, 0}, Options(1, 1, 3)},
        {"420 half turn", {15, 24, 16, 0}, {5, 24, 16, 0}, Options(1, 3, 3)},
        {"packed 529 to 565", {0x50000110, 16, 12, 0}, {5, 16, 12, 0}, Options(1, 0, 3)},
        {"packed 513 to 565", {0x50000010, 16, 12, 0}, {5, 16, 12, 0}, Options(1, 0, 3)},
        {"grey to 32-bit", {18, 16, 12, 0}, {0x17000777, 16, 12, 0}, Options(1, 0, 3)},
        {"24-bit to 565", {1, 16, 12, 0}, {5, 16, 12, 0}, Options(1, 0, 3)},
        {"420 adjusted", {15, 16, 12, 0}, {5, 16, 12, 0}, Options(1, 0, 3, 0, 128, 128, -128)},
        {"fit 64x48 into 48x48", {15, 64, 48, 0}, {5, 48, 48, 0}, Options(1, 0, 3, 1)},
        {"fill 64x48 into 48x48", {15, 64, 48, 0}, {5, 48, 48, 0}, Options(1, 0, 3, 2)},
        {"split 6x5", {5, 6, 5, 0}, {6, 6, 5, 0}, Options(1, 0, 256)},
        // Interpolation: a step of 65536 across leaves the fraction 0 (columns copied); enlarging
        // down reads the last row as its own neighbour and nothing below it.
        {"smooth down only", {15, 16, 12, 0}, {5, 16, 24, 0}, Options(2, 0, 1)},
        {"smooth enlarged 2x2", {15, 16, 12, 0}, {5, 40, 30, 0}, Options(2, 0, 2)},
        {"smooth packed 529 turned", {0x50000110, 16, 12, 0}, {1, 30, 40, 0}, Options(2, 2, 1)},
        {"smooth grey", {18, 10, 6, 0}, {5, 24, 16, 0}, Options(2, 3, 2)},
        {"smooth semi-planar split", {0x70000002, 16, 12, 0}, {5, 26, 22, 0}, Options(2, 4, 256)},
        // YUV targets: RGB to 4:2:0 takes each block's chroma from its top-left pixel (after the
        // turn); 4:2:0 copied unchanged; a limited-range source into a full-range target.
        {"565 to 420", {5, 16, 12, 0}, {15, 16, 12, 0}, Options(1, 0, 3)},
        {"24-bit to 420 turned", {1, 12, 16, 0}, {15, 16, 12, 0}, Options(1, 2, 3)},
        {"420 copy", {15, 16, 12, 0}, {15, 16, 12, 0}, Options(1, 0, 3)},
        {"420 to full range", {15, 16, 12, 0}, {0x50001811, 16, 12, 0}, Options(1, 0, 3)},
        {"420 to packed 422 halved", {15, 32, 24, 0}, {8, 16, 12, 0}, Options(1, 4, 3)},
        {"565 to semi-planar mirrored", {5, 16, 12, 0}, {0x70000002, 16, 12, 0}, Options(1, 5, 2)},
        {"smooth 565 enlarged", {5, 12, 10, 0}, {6, 30, 22, 0}, Options(2, 0, 1)},
        {"smooth 24-bit shrunk across", {2, 20, 8, 0}, {31, 12, 16, 0}, Options(2, 4, 1)},
        {"smooth 32-bit turned 2x2", {0x17000777, 10, 8, 0}, {5, 16, 20, 0}, Options(2, 1, 2)},
        {"smooth 420 to 420 enlarged", {15, 12, 10, 0}, {15, 20, 16, 0}, Options(2, 0, 2)},
        {"smooth 565 to 422 turned", {5, 10, 8, 0}, {20, 14, 18, 0}, Options(2, 1, 1)},
        {"smooth grey to packed 444", {18, 8, 6, 0}, {0x50000000, 20, 16, 0}, Options(2, 3, 2, 0, 20, -30, 40)},
        {"420 to packed 529 mirrored", {15, 16, 12, 0}, {0x50000110, 16, 12, 0}, Options(1, 4, 3)},
        {"565 to packed 531 turned", {5, 12, 16, 0}, {41, 16, 12, 0}, Options(1, 2, 1)},
        // Single-pixel steps into YUV: every pixel writes its group's chroma (the last one stays).
        {"565 to 420 tier 1 turned", {5, 14, 10, 0}, {15, 10, 14, 0}, Options(1, 2, 1)},
        {"420 to general planar", {15, 20, 12, 0}, {0x50000833, 16, 16, 0}, Options(1, 0, 1)},
        {"24-bit to 420 split half turn", {1, 18, 14, 0}, {15, 18, 14, 0}, Options(1, 3, 256)},
    };
    for (const Case& c : cases) EXPECT_EQ(Compare(c), kCompared) << c.name;
    // The 4:2:0 to RGB565 case at unity and at exact doubling both take the block routine; the
    // 352x288 to 176x144 halving takes the scaled RGB routine.
    EXPECT_EQ(KindOf(cases[0]), kBlockRoutine);
    EXPECT_EQ(KindOf(cases[1]), kBlockRoutine);
    EXPECT_EQ(KindOf(cases[4]), kScaledRgbRoutine);

    // The same bytes read as 529 and as 513: the two luma samples of every pair change places
    // (both share the pair's chroma, so the two RGB565 pixels of each pair trade places).
    std::vector<uint8_t> swapped, plain;
    // Cases 8 and 9 differ only in the source format word; with the same width and the same new
    // name they get the same seed and so the same source bytes.
    Case a = cases[8], b = cases[9];
    a.name = b.name = "same bytes";  // the same random fill
    ASSERT_EQ(Compare(a, &swapped), kCompared);
    ASSERT_EQ(Compare(b, &plain), kCompared);
    // Each step covers two 16-bit target pixels of four bytes: bytes 0 and 1 of the swapped output
    // equal bytes 2 and 3 of the plain one.
    for (size_t i = kGuard; i + kGuard < plain.size(); i += 4) {
        EXPECT_EQ(swapped[i], plain[i + 2]);
        EXPECT_EQ(swapped[i + 1], plain[i + 3]);
    }
}

TEST(GeneratedRoutines, RandomPlansEqualTheReferenceKernels) {
    // Formats drawn for the source side; the table may hold repeats and formats the converter
    // refuses, which count as kRefused.
    const uint32_t sources[] = {15, 39, 19, 20, 21, 18, 8, 7, 40, 0x50000110, 0x50000000, 0x50000600,
                                0x70000002, 5, 6, 1, 2, 3, 17, 31, 0x17000777, 0x50001811, 0x50000833};
    const uint32_t targets[] = {5, 6, 1, 2, 3, 4, 17, 31, 32, 0x17000777, 0x17001777, 15, 39, 19, 20, 21, 18,
                                8, 9, 0x50000110, 40, 0x50000000, 0x50002811, 0x70000002, 0x50000833};
    struct Geometry {
        uint32_t sw, sh, dw, dh;
    };
    const Geometry geometries[] = {{16, 12, 16, 12}, {16, 12, 32, 24}, {32, 24, 16, 12}, {20, 12, 32, 20},
                                   {30, 18, 16, 12}, {12, 16, 16, 12}, {24, 16, 20, 20}, {18, 14, 18, 14}};
    // Tier 3 listed twice so it is drawn twice as often; 256 asks for three routines of tiers 1 to
    // 3.
    const int32_t tiers[] = {1, 2, 3, 3, 256};
    // Fixed seed, so each run draws the same plans from a given build.
    uint32_t state = 2026;
    // Linear congruential step; the low 8 bits, the least random, are dropped before the modulo.
    auto pick = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    int generated = 0, drawn = 0;
    for (int i = 0; i < 160; ++i) {
        const Geometry g = geometries[pick(std::size(geometries))];
        Case c;
        c.src = {sources[pick(std::size(sources))], g.sw, g.sh, 0};
        // About one target in four gets rows shifted by two bytes.
        c.dst = {targets[pick(std::size(targets))], g.dw, g.dh, pick(4) == 0 ? size_t{2} : size_t{0}};
        // About one plan in four gets brightness, contrast and saturation, each drawn from -128 to
        // 128.
        const bool adjust = pick(4) == 0;
        c.options = Options(pick(3) == 0 ? 2 : 1, static_cast<int32_t>(pick(6)), tiers[pick(std::size(tiers))],
                            static_cast<int32_t>(pick(3)), adjust ? static_cast<int32_t>(pick(257)) - 128 : 0,
                            adjust ? static_cast<int32_t>(pick(257)) - 128 : 0,
                            adjust ? static_cast<int32_t>(pick(257)) - 128 : 0);
        char name[160];
        std::snprintf(name, sizeof(name), "case %d: %#x %ux%u to %#x %ux%u+%zu, q%d o%d t%d f%d b%d c%d s%d", i,
                      c.src.format, g.sw, g.sh, c.dst.format, g.dw, g.dh, c.dst.offset, c.options.quality,
                      c.options.orientation, c.options.tier, c.options.fit, c.options.brightness,
                      c.options.contrast, c.options.saturation);
        c.name = name;
        const Outcome outcome = Compare(c);
        // drawn counts plans the converter accepts; generated counts those whose routines all had
        // code and were compared.
        drawn += outcome != kRefused;
        generated += outcome == kCompared;
    }
    // Interpolating tier-1 and tier-2 routines and YUV targets have no generator yet; the rest do.
    std::printf("%d of %d drawn plans had generated routines\n", generated, drawn);
    // More than half of the accepted plans must have generated routines.
    EXPECT_GT(generated, drawn / 2);
}

// Whole file as bytes; empty if it cannot be opened.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The decoders' two conversions of each shown frame, with the routines run under the emulator
// through the converter's own setting, give the reference kernels' pictures.
TEST(GeneratedRoutines, DecoderConversionsOfAClip) {
    // Scratch directory given by the build; mkdir fails harmlessly if it already exists.
    const std::string dir = IMGCONV_ARM_WORK;
    mkdir(dir.c_str(), 0700);
    const std::string clip = dir + "/clip.yuv";
    // Two frames of the 320x240 generated test picture as raw planar 4:2:0.
    const std::string command = std::string(IMGCONV_ARM_FFMPEG) +
                                " -v error -y -f lavfi -i testsrc2=size=320x240:rate=10 -frames:v 2"
                                " -pix_fmt yuv420p -f rawvideo " + clip;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> frames = ReadAll(clip);
    // Y plane of 76800 bytes plus two 160x120 chroma planes: 115200 bytes per frame.
    constexpr size_t kFrame = 320 * 240 * 3 / 2;
    ASSERT_EQ(frames.size(), 2 * kFrame);

    auto convert = [&](bool emulate, size_t frame) {
        // The variable is read at creation: set before both handles are made and removed right
        // after, so the reference run never sees it.
        if (emulate) setenv("VARN_IMGCONV_EMULATE", "1", 1);
        const ImgConvDescriptor decoded{15, 320, 240, 0}, picture{5, 480, 800, 0};
        const ImgConvOptions turn = Options(1, 2, 3), mirror = Options(1, 5, 3);
        ImgConvHandle* first = nullptr;
        ImgConvHandle* second = nullptr;
        EXPECT_EQ(ImgConv_Create(&decoded, &picture, &turn, &first), kImgConvOk);
        EXPECT_EQ(ImgConv_Create(&picture, &picture, &mirror, &second), kImgConvOk);
        unsetenv("VARN_IMGCONV_EMULATE");
        std::vector<uint8_t> yuv(frames.begin() + frame * kFrame, frames.begin() + (frame + 1) * kFrame);
        // Two bytes per RGB565 pixel; the row stride of 960 is 480 pixels.
        std::vector<uint8_t> middle(480 * 800 * 2), out(480 * 800 * 2);
        if (emulate) {
            EXPECT_EQ(first->routine1->entry, EmulatedEntry);
            EXPECT_EQ(second->routine1->entry, EmulatedEntry);
        }
        // The three planes of the frame: Y at 0, U at 76800, V at 96000, chroma rows 160 bytes.
        const ImgConvBuffer source{yuv.data(), 320, yuv.data() + 320 * 240, 160, yuv.data() + 320 * 240 * 5 / 4, 160};
        const ImgConvBuffer between{middle.data(), 960, nullptr, 0, nullptr, 0};
        const ImgConvBuffer target{out.data(), 960, nullptr, 0, nullptr, 0};
        EXPECT_EQ(ImgConv_Convert(first, &source, &between), kImgConvOk);
        EXPECT_EQ(ImgConv_Convert(second, &between, &target), kImgConvOk);
        ImgConv_Destroy(first);
        ImgConv_Destroy(second);
        return out;
    };
    // Runs frame 1 only.
    for (size_t frame = 1; frame < 2; ++frame) {  // the second frame: one is enough and slow enough
        const std::vector<uint8_t> reference = convert(false, frame), emulated = convert(true, frame);
        EXPECT_TRUE(reference == emulated) << "frame " << frame;
        // A target of nothing but zeros would let both runs agree while doing nothing.
        EXPECT_NE(std::count(reference.begin(), reference.end(), 0), static_cast<long>(reference.size()));
    }
}

}  // namespace
