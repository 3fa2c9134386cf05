// Codec porting layer: the memory status, as the handset reports it.
#include "codec_port_layer.h"

#include "ce_shell.h"

extern "C" int32_t CodecPort_MemoryStatus(CodecPortMemoryStatus* status, uint32_t, uint32_t, uint32_t) {
    MEMORYSTATUS m{};
    m.dwLength = sizeof m;
    GlobalMemoryStatus(&m);
    if (status != nullptr) {
        // 32-bit words, as the engines read them: the sums wrap as the system's do.
        status->inUse = m.dwTotalPhys + m.dwTotalVirtual - m.dwAvailPhys - m.dwAvailVirtual;
        status->free = m.dwAvailPhys + m.dwAvailVirtual;
    }
    return 1;
}
