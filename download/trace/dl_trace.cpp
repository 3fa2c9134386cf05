// The DL_ trace functions of one deliverable: compiled into each with
// DL_TRACE_BUILD naming its table (1 downloader, 2 upgrader, 3 download library).
#include "dl_trace.h"

#include "dl_trace_build.h"

#ifndef DL_TRACE_BUILD
#error "DL_TRACE_BUILD names the deliverable's trace table"
#endif

namespace {

// The table is chosen at compile time; any value other than 1 or 2 falls to the library's table.
const dltrace::Build& buildTable() {
#if DL_TRACE_BUILD == 1
  return dltrace::kDownloader;
#elif DL_TRACE_BUILD == 2
  return dltrace::kUpgrader;
#else
  return dltrace::kLibrary;
#endif
}

dltrace::Tracer& tracer() {
  // A function-local static builds the one tracer on first use, so every DL_ call of the
  // deliverable shares its switches, lock and buffers; the switches stay off until DL_TraceInit
  // reads the markers.
  static dltrace::Tracer t(buildTable(), dltrace::platformSink());
  return t;
}

}  // namespace

extern "C" {

void DL_TraceInit(void) { tracer().readMarkers(); }
int DL_TraceOn(void) { return tracer().debugOn() ? 1 : 0; }
int DL_TraceFileOn(void) { return tracer().fileOn() ? 1 : 0; }

// Each variadic entry turns its arguments into a va_list for the tracer and ends that list once
// the tracer returns.
void DL_Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  tracer().trace(format, args);
  va_end(args);
}

void DL_ErrTrace(const char* source, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tracer().errTrace(source, line, format, args);
  va_end(args);
}

void DL_FamilyTrace(int family, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tracer().familyTrace(family, format, args);
  va_end(args);
}

void DL_HexDump(const char* name, const void* data, int length) { tracer().hexDump(name, data, length); }

void DL_PrintableText(char* out, const void* data, int length) {
  // A null out is ignored, and null data counts as zero bytes, so out then gets only its
  // terminator.
  if (out) dltrace::printableText(out, static_cast<const unsigned char*>(data), data ? length : 0);
}

}  // extern "C"
