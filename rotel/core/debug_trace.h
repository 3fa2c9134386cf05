// Debugging aids of the object model: scope markers and stack dumps, which this system leaves without effect.
#pragma once

class TStackTracer {
 public:
  TStackTracer(const char* file, int line) {
    (void)file;
    (void)line;
  }
  ~TStackTracer() {}
  static void dumpStack() {}
  // The tracer's query by source position: nothing is traced, so it always answers 0.
  static int trace(const char* file, int line) {
    (void)file;
    (void)line;
    return 0;
  }
};

class TDebug {
 public:
  TDebug& operator=(const TDebug&) { return *this; }
};
