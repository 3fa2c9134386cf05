/* Linked into every program of the sanitizer tree, beside sanitizer_bss_huge_pages.c.
 *
 * The leak check at exit reads every writable segment of every loaded module as possible roots, the sanitizer
 * run-time's own tables included (some ten megabytes in each program), and most of those pages were never
 * touched: each read maps a fresh page, at tens of microseconds a page on a virtual machine. A page of zero-filled
 * data that was never touched holds zeros, so it can hold no pointer: once the program is exiting, the modules'
 * segments are shown to the leak check without their runs of never-touched pages (read from /proc/self/pagemap).
 * Every page that was ever written, or that holds file contents, is scanned as before.
 *
 * The leak check finds the segments through dl_iterate_phdr; this program's definition takes the place of the C
 * library's and hands every call to it, changing nothing until exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

typedef int (*PhdrCallback)(struct dl_phdr_info*, size_t, void*);
typedef int (*PhdrIterator)(PhdrCallback, void*);

/* Runs shorter than kMinGap pages are scanned: each run left out costs a segment of its own. */
enum { kPage = 4096, kMinGap = 16, kMaxHeaders = 512, kMaxModules = 64 };

struct TrimmedModule {
  uintptr_t base;
  int count;
  const ElfW(Phdr)* headers;
};

static ElfW(Phdr) headerStore[kMaxHeaders];
static struct TrimmedModule modules[kMaxModules];
static int moduleCount, headersUsed, pagemap = -1;
enum { kRunning, kExiting, kTrimming, kTrimmed };
static int state = kRunning;

static PhdrIterator libraryIterator(void) {
  static PhdrIterator real;
  if (!real) real = (PhdrIterator)dlsym(RTLD_NEXT, "dl_iterate_phdr");
  return real;
}

static ElfW(Phdr)* newHeader(const ElfW(Phdr)* from) {
  if (headersUsed == kMaxHeaders) return 0;
  ElfW(Phdr)* h = &headerStore[headersUsed++];
  *h = *from;
  return h;
}

/* A piece [begin, end) of the loadable segment `from` of a module loaded at `base`. */
static int addPiece(const ElfW(Phdr)* from, uintptr_t base, uintptr_t begin, uintptr_t end) {
  ElfW(Phdr)* h = newHeader(from);
  if (!h) return 0;
  uintptr_t segment = base + from->p_vaddr, fileEnd = segment + from->p_filesz;
  h->p_vaddr = h->p_paddr = begin - base;
  h->p_offset = from->p_offset + (begin - segment);
  h->p_filesz = begin < fileEnd ? (fileEnd < end ? fileEnd : end) - begin : 0;
  h->p_memsz = end - begin;
  return 1;
}

/* The writable segment as pieces without its runs of never-touched zero-filled pages. */
static int addTrimmedSegment(const ElfW(Phdr)* ph, uintptr_t base) {
  uintptr_t begin = base + ph->p_vaddr, end = begin + ph->p_memsz;
  /* The pages holding file contents are scanned whatever the page tables say. */
  uintptr_t page = (begin + ph->p_filesz + kPage - 1) & ~(uintptr_t)(kPage - 1);
  uintptr_t piece = begin, gap = 0;
  uint64_t entries[kPage / 8];
  while (page < end) {
    size_t n = (end - page + kPage - 1) / kPage;
    if (n > kPage / 8) n = kPage / 8;
    if (syscall(SYS_pread64, pagemap, entries, n * 8, (off_t)(page / kPage * 8)) != (long)(n * 8)) return 0;
    for (size_t i = 0; i < n; i++, page += kPage) {
      if (entries[i] >> 62) { /* present, or swapped out */
        if (gap && page - gap >= kMinGap * kPage) {
          if (!addPiece(ph, base, piece, gap)) return 0;
          piece = page;
        }
        gap = 0;
      } else if (!gap) {
        gap = page;
      }
    }
  }
  if (gap && end - gap >= kMinGap * kPage) end = gap;
  return piece < end ? addPiece(ph, base, piece, end) : 1;
}

static int trimModule(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  if (moduleCount == kMaxModules) return 1;
  int first = headersUsed, ok = 1;
  for (int i = 0; ok && i < info->dlpi_phnum; i++) {
    const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
    ok = ph->p_type == PT_LOAD && (ph->p_flags & PF_W) ? addTrimmedSegment(ph, info->dlpi_addr) : newHeader(ph) != 0;
  }
  if (!ok) { /* the module is shown as it is */
    headersUsed = first;
    return 0;
  }
  modules[moduleCount++] = (struct TrimmedModule){info->dlpi_addr, headersUsed - first, &headerStore[first]};
  return 0;
}

struct Caller {
  PhdrCallback callback;
  void* data;
};

static int showTrimmed(struct dl_phdr_info* info, size_t size, void* data) {
  const struct Caller* caller = data;
  for (int i = 0; i < moduleCount; i++) {
    if (modules[i].base != info->dlpi_addr) continue;
    struct dl_phdr_info copy;
    size_t copied = size < sizeof copy ? size : sizeof copy;
    memcpy(&copy, info, copied);
    copy.dlpi_phdr = modules[i].headers;
    copy.dlpi_phnum = (ElfW(Half))modules[i].count;
    return caller->callback(&copy, copied, caller->data);
  }
  return caller->callback(info, size, caller->data);
}

int dl_iterate_phdr(PhdrCallback callback, void* data) {
  PhdrIterator real = libraryIterator();
  int expected = kExiting;
  if (__atomic_compare_exchange_n(&state, &expected, kTrimming, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    /* The first call once exiting: the leak check taking its locks, before it stops the program's threads. */
    pagemap = (int)syscall(SYS_openat, AT_FDCWD, "/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap >= 0) {
      real(trimModule, 0);
      syscall(SYS_close, pagemap);
    }
    __atomic_store_n(&state, kTrimmed, __ATOMIC_RELEASE);
  }
  if (__atomic_load_n(&state, __ATOMIC_ACQUIRE) != kTrimmed) return real(callback, data);
  struct Caller caller = {callback, data};
  return real(showTrimmed, &caller);
}

static void markExiting(void) { __atomic_store_n(&state, kExiting, __ATOMIC_RELEASE); }

/* Handlers run in the reverse order of their registration: this one, registered after the sanitizer run-time
 * registered its leak check, runs before it. */
__attribute__((constructor)) static void watchForExit(void) { atexit(markExiting); }
