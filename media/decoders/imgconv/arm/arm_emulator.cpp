// ARM machine over unicorn. The processor model is the StrongARM SA-1100 (ARMv4), so code using
// instructions of later architectures faults instead of running.
#include "arm_emulator.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <vector>

namespace imgconv {

namespace {

// Unicorn maps and unmaps memory in whole pages of this size, so every mapping below is rounded
// with PageDown and PageUp.
constexpr uint64_t kPage = 4096;
// Emulated address layout: code lies in [kCodeBase, kRegionBase), host regions in [kRegionBase,
// kRegionLimit), and the stack mapping starts at kStackBase.
constexpr uint32_t kCodeBase = 0x00010000;
constexpr uint32_t kRegionBase = 0x01000000;
constexpr uint32_t kRegionLimit = 0x70000000;
constexpr uint32_t kStackBase = 0x7F000000;
constexpr uint32_t kStackBytes = 0x00100000;  // the lower half stack, the upper half arguments
// Put in lr before a call. Emulation stops when pc reaches it, so returning from the routine ends
// the run without this address ever being mapped.
constexpr uint32_t kReturnAddress = 0xFFFF0000;

uint64_t PageDown(uint64_t v) { return v / kPage * kPage; }
uint64_t PageUp(uint64_t v) { return (v + kPage - 1) / kPage * kPage; }

}  // namespace

// Holds the state that carries over between calls, so one engine can serve many routines and
// pictures.
struct ArmMachine::Impl {
    uc_engine* uc = nullptr;
    // A copy of the loaded bytes, so LoadCode can tell when the same routine is loaded again.
    std::vector<uint8_t> code;  // the routine mapped at codeAt
    uint32_t codeAt = 0;
    uint32_t codeBytes = 0;
    uint32_t nextCode = kCodeBase;
    // The argument area fills downward from the top of the stack mapping. PushData lowers this
    // value and Clear restores it.
    uint32_t argumentTop = kStackBase + kStackBytes;
    struct Range {
        uintptr_t first, end;  // host bytes
        uint32_t at;           // emulated address of `first`
        bool writable;         // copied back after a call
    };
    // Ranges added since the last MapRegions, still without emulated addresses.
    std::vector<Range> pending;
    // Ranges with emulated addresses. Translate, CopyBack and Clear all work from these.
    std::vector<Range> mapped;
    uint32_t nextRegion = kRegionBase;
};

// If unicorn cannot open or the stack cannot be mapped, uc stays null, Ready returns false, and
// every method then gives up early.
ArmMachine::ArmMachine() : impl_(new Impl) {
    if (uc_open(UC_ARCH_ARM, UC_MODE_ARM, &impl_->uc) != UC_ERR_OK) {
        impl_->uc = nullptr;
        return;
    }
    uc_ctl_set_cpu_model(impl_->uc, UC_CPU_ARM_SA1100);
    // The stack is mapped once for the machine's whole life. Clear never unmaps it.
    if (uc_mem_map(impl_->uc, kStackBase, kStackBytes, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) {
        uc_close(impl_->uc);
        impl_->uc = nullptr;
    }
}

ArmMachine::~ArmMachine() {
    if (impl_->uc != nullptr) uc_close(impl_->uc);
}

bool ArmMachine::Ready() const { return impl_->uc != nullptr; }

uint32_t ArmMachine::LoadCode(const void* words, size_t bytes) {
    // The code must fit below the region area, which allows at most 0xFF0000 bytes.
    if (!Ready() || bytes == 0 || bytes > kRegionBase - kCodeBase) return 0;
    Impl& m = *impl_;
    const auto* data = static_cast<const uint8_t*>(words);
    // Identical bytes keep their existing mapping and address.
    if (m.codeBytes == bytes && std::equal(data, data + bytes, m.code.begin())) return m.codeAt;
    if (m.codeBytes != 0) uc_mem_unmap(m.uc, m.codeAt, PageUp(m.codeBytes));
    m.codeBytes = 0;
    // Each routine goes to fresh addresses, so no translation of an earlier routine is reused;
    // only when the code area is used up are all translations dropped.
    const uint64_t span = PageUp(bytes);
    // For example, 8 KiB of code loaded again and again moves up by 0x2000 each time. Once the
    // next load would pass kRegionBase, addresses restart at kCodeBase.
    if (m.nextCode + span > kRegionBase) {
        uc_ctl_flush_tlb(m.uc);
        m.nextCode = kCodeBase;
    }
    if (uc_mem_map(m.uc, m.nextCode, span, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) return 0;
    uc_mem_write(m.uc, m.nextCode, words, bytes);
    // The pages are mapped writable only long enough to copy the code in, then changed to read and
    // execute.
    uc_mem_protect(m.uc, m.nextCode, span, UC_PROT_READ | UC_PROT_EXEC);
    m.code.assign(data, data + bytes);
    m.codeAt = m.nextCode;
    m.codeBytes = static_cast<uint32_t>(bytes);
    m.nextCode += static_cast<uint32_t>(span);
    return m.codeAt;
}

void ArmMachine::AddRegion(uint8_t* host, size_t bytes, bool writable) {
    if (host == nullptr || bytes == 0) return;
    const auto first = reinterpret_cast<uintptr_t>(host);
    impl_->pending.push_back({first, first + bytes, 0, writable});
}

bool ArmMachine::MapRegions() {
    if (!Ready()) return false;
    auto& pending = impl_->pending;
    // Sorting by host address lets a single pass merge overlapping ranges.
    std::sort(pending.begin(), pending.end(), [](const Impl::Range& a, const Impl::Range& b) {
        return a.first < b.first;
    });
    // Overlapping regions become one mapping; others get pages of their own (only their own bytes
    // are copied, never the host memory between them).
    std::vector<Impl::Range> merged;
    for (const Impl::Range& r : pending) {
        // Ranges that merely touch are joined as well. A merged range is writable if any of its
        // parts is, so a read-only part inside it is also copied back.
        if (!merged.empty() && r.first <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
            merged.back().writable = merged.back().writable || r.writable;
        } else
            merged.push_back(r);
    }
    pending.clear();
    for (Impl::Range& r : merged) {
        // The byte's offset within its page is kept. For a range starting at host 0x12345678,
        // pageFirst is 0x12345000 and r.at becomes at + 0x678.
        const uint64_t pageFirst = PageDown(r.first);
        const uint64_t span = PageUp(r.end) - pageFirst;
        // Ranges mapped before a failure stay in mapped until Clear.
        if (impl_->nextRegion + span > kRegionLimit) return false;
        const uint32_t at = impl_->nextRegion;
        if (uc_mem_map(impl_->uc, at, span, UC_PROT_READ | UC_PROT_WRITE) != UC_ERR_OK) return false;
        r.at = at + static_cast<uint32_t>(r.first - pageFirst);
        uc_mem_write(impl_->uc, r.at, reinterpret_cast<const void*>(r.first), r.end - r.first);
        impl_->mapped.push_back(r);
        // An unmapped page is left after each mapping, so a run past one range faults instead of
        // reading the next range.
        impl_->nextRegion = at + static_cast<uint32_t>(span) + static_cast<uint32_t>(kPage);  // a gap page
    }
    return true;
}

uint32_t ArmMachine::Translate(const uint8_t* host) const {
    const auto p = reinterpret_cast<uintptr_t>(host);
    if (host == nullptr) return 0;
    for (const Impl::Range& r : impl_->mapped)
        if (p >= r.first && p <= r.end) return r.at + static_cast<uint32_t>(p - r.first);
    return 0;
}

uint32_t ArmMachine::PushData(const void* data, size_t bytes) {
    // The size is rounded up to whole words: 10 bytes take 12, and 16 stay 16.
    const uint32_t aligned = static_cast<uint32_t>((bytes + 3) & ~size_t{3});
    // Arguments may only use the upper half of the stack mapping. Data that does not fit returns
    // 0.
    if (!Ready() || aligned > impl_->argumentTop - (kStackBase + kStackBytes / 2)) return 0;
    impl_->argumentTop -= aligned;
    uc_mem_write(impl_->uc, impl_->argumentTop, data, bytes);
    return impl_->argumentTop;
}

bool ArmMachine::Call(uint32_t entry, const uint32_t* args, int count, uint32_t* result, std::string* error) {
    if (!Ready()) {
        if (error) *error = "no emulator";
        return false;
    }
    static constexpr int kArgRegs[4] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3};
    // The stack pointer starts at the midpoint. Arguments after the fourth sit just below it,
    // args[4] at sp and args[5] at sp + 4.
    uint32_t sp = kStackBase + kStackBytes / 2;
    const int onStack = count > 4 ? count - 4 : 0;
    sp -= static_cast<uint32_t>(onStack) * 4;
    for (int i = 0; i < onStack; ++i) uc_mem_write(impl_->uc, sp + 4u * i, &args[4 + i], 4);
    for (int i = 0; i < 4; ++i) {
        // Argument registers without a value are set to 0.
        uint32_t v = i < count ? args[i] : 0;
        uc_reg_write(impl_->uc, kArgRegs[i], &v);
    }
    uint32_t lr = kReturnAddress;
    uc_reg_write(impl_->uc, UC_ARM_REG_SP, &sp);
    uc_reg_write(impl_->uc, UC_ARM_REG_LR, &lr);
    // The timeout is in microseconds (20 seconds), and a count of 0 puts no limit on instructions.
    const uc_err err = uc_emu_start(impl_->uc, entry, kReturnAddress, 20 * 1000 * 1000, 0);
    uint32_t pc = 0, spAfter = 0;
    uc_reg_read(impl_->uc, UC_ARM_REG_PC, &pc);
    uc_reg_read(impl_->uc, UC_ARM_REG_SP, &spAfter);
    if (err != UC_ERR_OK || pc != kReturnAddress) {
        if (error) {
            char text[160];
            snprintf(text, sizeof(text), "%s at pc 0x%08x (offset %d words)", uc_strerror(err), pc,
                     static_cast<int>((pc - impl_->codeAt) / 4));
            *error = text;
        }
        return false;
    }
    // The routine must return sp exactly as it was at entry.
    if (spAfter != sp) {
        if (error) *error = "stack pointer not restored";
        return false;
    }
    if (result != nullptr) uc_reg_read(impl_->uc, UC_ARM_REG_R0, result);
    return true;
}

void ArmMachine::Clear() {
    if (!Ready()) return;
    for (const Impl::Range& r : impl_->mapped) {
        // The span is rebuilt from r.at. Because MapRegions kept each range's offset within its
        // page, this covers the same pages it mapped.
        const uint64_t pageFirst = PageDown(r.at);
        uc_mem_unmap(impl_->uc, pageFirst, PageUp(r.at + (r.end - r.first)) - pageFirst);
    }
    impl_->mapped.clear();
    impl_->pending.clear();
    // Region addresses start over. The loaded code stays, so LoadCode can reuse it.
    impl_->nextRegion = kRegionBase;
    impl_->argumentTop = kStackBase + kStackBytes;
}

void ArmMachine::CopyBack() {
    for (const Impl::Range& r : impl_->mapped)
        if (r.writable) uc_mem_read(impl_->uc, r.at, reinterpret_cast<void*>(r.first), r.end - r.first);
}

}  // namespace imgconv
