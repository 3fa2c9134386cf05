// Routine generators: write the ARM routine of a plan through the emitter, with the plan's colour
// tables appended as literal data, and run generated routines under the emulator on this host.
#pragma once

#include <cstdint>
#include <string>

#include "arm_emulator.h"
#include "conversion_plan.h"

namespace imgconv {

// Result of a generator: 0 with the routine in the record's generated buffer, -1 no executable
// memory or a failed writing pass, -2 the buffer could not be made writable, 1 a class the
// generator does not handle, kNotGenerated when no generator covers this plan on this build.
enum : int32_t { kNotGenerated = 5 };

int32_t GenerateBlockRoutine(ConversionPlan& plan);
int32_t GenerateScaledRgbRoutine(ConversionPlan& plan);
int32_t GenerateScaledYuvRoutine(ConversionPlan& plan);
int32_t GenerateUnscaledRoutine(ConversionPlan& plan);
int32_t GenerateScaledRoutine(ConversionPlan& plan, int32_t rowsPerStep, int32_t columnsPerStep);

// Calls the generator of the routine the planner chose (the record's kernel kind). kNotGenerated
// leaves the reference kernel as the only implementation of the plan.
int32_t GenerateRoutine(ConversionPlan& plan);

// Makes the generated code the routine's entry: always on an ARM host; on any other host only
// when EmulateGeneratedRoutines() (the reference kernel stays the entry otherwise).
void InstallGeneratedEntry(ConversionRoutine& r);

// Whether conversions run the generated code under the emulator instead of the reference kernel:
// the environment variable VARN_IMGCONV_EMULATE=1 (slow; for checks and demonstrations).
bool EmulateGeneratedRoutines();

// Runs the routine's generated code on a machine holding the planes' memory (regions added, not
// yet mapped): the six arguments as the handset passes them, writable regions copied back.
bool CallGenerated(ArmMachine& machine, const ConversionRoutine& r, const int32_t rect[4],
                   const int32_t dstStrides[3], const int32_t srcStrides[3], uint8_t* const dst[3],
                   uint8_t* const src[3], std::string* error);

// Entry that runs a routine's generated code under the emulator, mapping the bound planes.
void EmulatedEntry(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                   uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);

}  // namespace imgconv
