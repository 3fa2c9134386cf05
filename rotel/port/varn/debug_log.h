// The toolkit's debug output: assertion messages, the optional log sink, the elapsed-time traces and the
// housekeeping of "jep.log".
#pragma once

// Where log text goes besides the console, when a port installs one.
class IJepLogSink {
 public:
  virtual ~IJepLogSink() = default;
  virtual void write(const char* text, int length) = 0;
  virtual void close() = 0;
};

// Formats the message (cut to 1,023 bytes), writes it to the log and shows it as an assertion; 0.
int debugAssertf(const char* format, ...);
// The message as text (never as a format) to the sink when one is installed, and to the console.
void jepLogWrite(const char* message);
// "[time: %4d, now: %.0f]\r\n" (milliseconds since the previous call of the same form, then the clock, which the
// engine prints as ".0f") before the message, to the console only.
void jepTraceTime(const char* format, ...);
// The message followed by the same time line, to the sink and the console.
void jepTraceTimeAfter(const char* format, ...);
void setJepLogSink(IJepLogSink* sink);
void closeJepLogSink();
// Removes "jep.log" when it is larger than 102,400 bytes; its size, or the removal's result.
int jepLogHousekeeping();
void setJepLogOption(int option);
int getJepLogOption();
void clearJepLogOption();
