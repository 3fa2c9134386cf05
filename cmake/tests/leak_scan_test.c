/* The leak check of the sanitizer tree's programs, with their exit-time trimming of never-touched data
 * (sanitizer_leak_scan.c): blocks nobody points to are reported, small and large; a block whose only pointer lies
 * in a page of zero-filled data surrounded by megabytes never touched is not.
 *
 *   leak_scan_test          runs itself as "leak_scan_test leaker" and reads the leak report it writes */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

enum { kSmallLost = 1000, kLargeLost = 1 << 20, kKept = 777, kKeptInData = 555 };

static void* keptHere;
static char farData[6 << 20];

__attribute__((noinline)) static void lose(size_t size) {
  void* volatile p = malloc(size);
  memset(p, 1, size);
  p = 0;
}

__attribute__((noinline)) static void wipeStack(void) {
  volatile char scratch[16384];
  memset((char*)scratch, 0, sizeof scratch);
}

static int leaker(void) {
  keptHere = malloc(kKept);
  void* inData = malloc(kKeptInData);
  memcpy(farData + (3 << 20) + 24, &inData, sizeof inData); /* one page touched, megabytes on either side not */
  inData = 0;
  lose(kSmallLost);
  lose(kLargeLost);
  wipeStack();
  return 0;
}

static int reported(const char* report, int size) {
  char line[64];
  snprintf(line, sizeof line, "leak of %d byte(s)", size);
  return strstr(report, line) != 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "leaker") == 0) return leaker();
  int out[2];
  if (pipe(out) != 0) return perror("pipe"), 2;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    const char* options = getenv("ASAN_OPTIONS");
    char all[1024];
    snprintf(all, sizeof all, "%s%sdetect_leaks=1:abort_on_error=0", options ? options : "", options ? ":" : "");
    setenv("ASAN_OPTIONS", all, 1);
    execl("/proc/self/exe", argv[0], "leaker", (char*)0);
    _exit(127);
  }
  close(out[1]);
  static char report[1 << 16];
  size_t length = 0;
  ssize_t got;
  while (length + 1 < sizeof report && (got = read(out[0], report + length, sizeof report - 1 - length)) > 0)
    length += (size_t)got;
  report[length] = 0;
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  int failures = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) failures++, fprintf(stderr, "the leaker ended without a leak\n");
  if (!reported(report, kSmallLost)) failures++, fprintf(stderr, "the small lost block was not reported\n");
  if (!reported(report, kLargeLost)) failures++, fprintf(stderr, "the large lost block was not reported\n");
  if (reported(report, kKept)) failures++, fprintf(stderr, "a block a global points to was reported\n");
  if (reported(report, kKeptInData)) failures++, fprintf(stderr, "a block pointed to from far data was reported\n");
  if (failures) fprintf(stderr, "the leaker's report:\n%s", report);
  return failures ? 1 : 0;
}
