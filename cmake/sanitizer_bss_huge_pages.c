/* Linked into every program of the sanitizer tree.
 *
 * The sanitizer run-time is part of each program, and its tables (the stack depot above all) make the program's
 * zero-filled data about ten megabytes, most of it never written. The leak check at exit reads all of it as
 * possible roots: page by page, some two thousand page faults in every process, which on a virtual machine cost
 * more than the rest of a short test. Asking for huge pages over that data lets the kernel map it a two-megabyte
 * zero page at a time. Only a hint: where transparent huge pages are off, nothing changes. */
#define _GNU_SOURCE
#include <link.h>
#include <stdint.h>
#include <sys/mman.h>

enum { kHuge = 1 << 21 };

static int adviseWritableSegments(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  for (int i = 0; i < info->dlpi_phnum; i++) {
    const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
    if (ph->p_type != PT_LOAD || !(ph->p_flags & PF_W)) continue;
    uintptr_t begin = info->dlpi_addr + ph->p_vaddr, end = begin + ph->p_memsz;
    uintptr_t first = (begin + kHuge - 1) & ~(uintptr_t)(kHuge - 1), last = end & ~(uintptr_t)(kHuge - 1);
    if (first < last) madvise((void*)first, last - first, MADV_HUGEPAGE);
  }
  return 1; /* the program itself comes first; its libraries are left alone */
}

__attribute__((constructor)) static void adviseHugePagesForProgramData(void) {
  dl_iterate_phdr(adviseWritableSegments, 0);
}
