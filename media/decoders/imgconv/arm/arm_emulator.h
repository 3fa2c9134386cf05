// An ARM machine emulated with unicorn: runs generated routines on a host that is not an ARM
// processor. Host memory is mapped as copies at 32-bit addresses (keeping each byte's position
// inside its page, so alignment is as on the host) and copied back after the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace imgconv {

class ArmMachine {
public:
    ArmMachine();
    ~ArmMachine();
    ArmMachine(const ArmMachine&) = delete;
    ArmMachine& operator=(const ArmMachine&) = delete;

    bool Ready() const;
    // Code, readable and executable only, replacing the code loaded before. Returns its address.
    uint32_t LoadCode(const void* words, size_t bytes);
    // Host memory for the code; regions may overlap. Only writable regions are copied back.
    void AddRegion(uint8_t* host, size_t bytes, bool writable);
    // Maps the regions added so far; false when a region does not fit the 32-bit space.
    bool MapRegions();
    // Address of a host byte inside a mapped region; 0 for null or an unmapped byte.
    uint32_t Translate(const uint8_t* host) const;
    // Bytes placed in the argument area (above the stack); returns their address.
    uint32_t PushData(const void* data, size_t bytes);
    // Calls code at entry with the arguments of the handset's calling convention (four in
    // r0-r3, the rest on the stack) and stops when it returns. r0 on return in *result.
    bool Call(uint32_t entry, const uint32_t* args, int count, uint32_t* result, std::string* error);
    // Copies the writable regions back to the host.
    void CopyBack();
    // Unmaps the regions, so the machine can run on other memory (starting an emulator costs
    // far more than a call).
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace imgconv
