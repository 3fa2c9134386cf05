// The trace module over the three builds: switches, log files and their size
// limits, family prefixes, hex dumps, '%' in messages and lines of two threads.
#include <gtest/gtest.h>

#include <cstdarg>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core_fixture.h"
#include "dl_trace_build.h"
#include "handset_testkit.h"
#include "varn_fs.h"

namespace {

using dltrace::Build;
using dltrace::Tracer;

// Keeps what the trace printed and which file it appended to.
struct CaptureSink : dltrace::Sink {
  // The two threads of the concurrency test append at once; the lock keeps each append whole in
  // the strings.
  std::mutex lock;
  std::string console_text, file_text, file_name;
  void console(const char* text, size_t length) override {
    std::lock_guard<std::mutex> g(lock);
    console_text.append(text, length);
  }
  // Only the last file name is kept. The size argument is ignored, because size limits are checked
  // against the real files in the platform test.
  void file(const char* name, long long, const char* text, size_t length) override {
    std::lock_guard<std::mutex> g(lock);
    file_name = name;
    file_text.append(text, length);
  }
};

// call, err and family build a va_list from their own arguments and hand it to the Tracer's
// va_list entry points. va_end runs only after the Tracer has returned.
void call(Tracer& t, void (Tracer::*f)(const char*, va_list), const char* format, ...) {
  va_list args;
  va_start(args, format);
  (t.*f)(format, args);
  va_end(args);
}
void err(Tracer& t, const char* source, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  t.errTrace(source, line, format, args);
  va_end(args);
}
void family(Tracer& t, int id, const char* format, ...) {
  va_list args;
  va_start(args, format);
  t.familyTrace(id, format, args);
  va_end(args);
}

struct BuildCase {
  const char* name;
  const Build* build;
};
// The order of the builds matters: the index b in the switch test picks the matching name from
// logs.
const BuildCase kBuilds[] = {
    {"downloader", &dltrace::kDownloader}, {"upgrader", &dltrace::kUpgrader}, {"library", &dltrace::kLibrary}};

TEST(OmadlTrace, MarkersSwitchTheConsoleAndTheBuildsLogFile) {
  struct Switches {
    bool debug, file, console, written;
  } table[] = {{false, false, false, false}, {false, true, false, false}, {true, false, true, false},
               {true, true, true, true}};
  const char* logs[] = {"DOWN_TRACE.log", "UPGADE_TRACE.log", "OMA20_TRACE.log"};
  for (int b = 0; b < 3; ++b)
    for (const Switches& s : table) {
      SCOPED_TRACE(std::string(kBuilds[b].name) + (s.debug ? " debug" : "") + (s.file ? " file" : ""));
      CaptureSink sink;
      Tracer t(*kBuilds[b].build, sink);
      t.setSwitches(s.debug, s.file);
      // One call of each kind. Output from any of them counts as written.
      call(t, &Tracer::trace, "line %d\n", 1);
      family(t, 100, "family\n");
      err(t, "src", 3, "error\n");
      t.hexDump("dump", "ab", 2);
      EXPECT_EQ(!sink.console_text.empty(), s.console);
      EXPECT_EQ(!sink.file_text.empty(), s.written);
      if (s.written) {
        EXPECT_EQ(sink.file_name, logs[b]);
      }
    }
}

TEST(OmadlTrace, FamiliesPrintTheirBuildsPrefixes) {
  struct Case {
    const Build* build;
    int family;
    const char* expected;  // after any time stamp; nullptr: nothing at all
  } cases[] = {
      {&dltrace::kDownloader, 100, "E_DL_APP:m"}, {&dltrace::kDownloader, 101, "E_DL_UI:m"},
      {&dltrace::kDownloader, 102, "m"},          {&dltrace::kDownloader, 103, "E_DL_ETC:m"},
      {&dltrace::kUpgrader, 102, "E_DL_ETC:m"},   {&dltrace::kUpgrader, 103, "m"},
      {&dltrace::kLibrary, 100, "E_DL_MAIN:m"},   {&dltrace::kLibrary, 104, "E_DL_HTTPREQSET:m"},
      {&dltrace::kLibrary, 105, nullptr},         {&dltrace::kLibrary, 112, "E_DL_SSL:m"},
      {&dltrace::kLibrary, 113, "E_DL_ETC:m"},    {&dltrace::kLibrary, 99, nullptr},
      {&dltrace::kLibrary, 114, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.family) + " " + k.build->logFile);
    CaptureSink sink;
    Tracer t(*k.build, sink);
    t.setSwitches(true, false);
    family(t, k.family, "%s", "m");
    if (!k.expected) {
      EXPECT_EQ(sink.console_text, "");
      continue;
    }
    // Builds that stamp family lines put six digits and a colon before the prefix. regex_match
    // requires the whole text to fit, so no extra characters are allowed.
    if (k.build->stampFamilyLines) {
      EXPECT_TRUE(std::regex_match(sink.console_text, std::regex("[0-9]{6}:" + std::string(k.expected))))
          << sink.console_text;
    } else {
      EXPECT_EQ(sink.console_text, k.expected);
    }
  }
}

TEST(OmadlTrace, ErrorLinesAndMessagesWithPercentSignsPrintAsTheyStand) {
  // The URL is passed as an argument, not as part of the format, so its %20, %s and %n must appear
  // unchanged in the output.
  const char* url = "http://host/a%20b%s%n";
  for (const BuildCase& b : kBuilds) {
    SCOPED_TRACE(b.name);
    CaptureSink sink;
    Tracer t(*b.build, sink);
    t.setSwitches(true, false);
    err(t, "..\\..\\source\\DLProcess", 42, "bad %s\n", url);
    // The library build marks errors with *DL-ERR*, the other builds with *APP-ERR*. Then come the
    // source path as given, ", line N:" and the formatted message.
    std::string prefix = b.build == &dltrace::kLibrary ? "*DL-ERR*:" : "*APP-ERR*:";
    EXPECT_EQ(sink.console_text, prefix + "..\\..\\source\\DLProcess, line 42:bad " + url + "\n");
    // A message longer than the line buffer is kept as far as it fits.
    sink.console_text.clear();
    std::string huge(5000, 'x');
    call(t, &Tracer::trace, "%s", huge.c_str());
    // A 5000-character message is cut to kLineSize - 1 characters, with no line break added.
    EXPECT_EQ(sink.console_text, std::string(Tracer::kLineSize - 1, 'x'));
  }
}

// Twenty bytes fill one row of 16 and leave a last row of 4. The 12 missing slots of 3 characters
// each give the 36 spaces of padding checked below.
TEST(OmadlTrace, HexDumpPadsTheShortLastRow) {
  CaptureSink sink;
  Tracer t(dltrace::kLibrary, sink);
  t.setSwitches(true, false);
  unsigned char data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<unsigned char>(0x2C + i);  // ',' '-' '.' '/' '0'...
  t.hexDump("buf", data, 20);
  const std::string& out = sink.console_text;
  // rfind at position 0 checks that the dump begins with its header, which carries the byte count
  // 20.
  EXPECT_EQ(out.rfind("\r\n\r\n --- DEBUG [buf] Start [20]--- ", 0), 0u) << out;
  std::regex row("\r\n[0-9a-f]{8,16} - ((?:[0-9a-f]{2} )+)((?:   )*) \\| ([^ ]*) ");
  std::vector<std::smatch> rows;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back(*it);
  ASSERT_EQ(rows.size(), 2u) << out;
  EXPECT_EQ(rows[0][1].str(), "2c 2d 2e 2f 30 31 32 33 34 35 36 37 38 39 3a 3b ");
  EXPECT_EQ(rows[0][2].str(), "");
  // In the text column, bytes 0x2C to 0x2F print as dots while the digits and ':;' print as
  // themselves.
  EXPECT_EQ(rows[0][3].str(), "....0123456789:;");
  EXPECT_EQ(rows[1][1].str(), "3c 3d 3e 3f ");
  EXPECT_EQ(rows[1][2].str(), std::string(36, ' '));
  EXPECT_EQ(rows[1][3].str(), "<=>?");
  EXPECT_NE(out.find("\r\n --- DEBUG [buf]  End  --- \r\n\r\n"), std::string::npos);
}

TEST(OmadlTrace, TwoThreadsTracingAtOnceGiveWholeLines) {
  for (const BuildCase& b : kBuilds) {
    SCOPED_TRACE(b.name);
    CaptureSink sink;
    Tracer t(*b.build, sink);
    t.setSwitches(true, true);
    auto run = [&](int thread) {
      for (int i = 0; i < 300; ++i) {
        err(t, "src", thread, "thread %d line %d\n", thread, i);
        family(t, 100, "thread %d family %d\n", thread, i);
      }
    };
    std::thread a(run, 1), c(run, 2);
    a.join();
    c.join();
    std::istringstream lines(sink.file_text);
    // The backreference requires the line number in the prefix to match the thread named in the
    // message. A line that mixes the output of the two threads fails the match.
    std::regex whole("\\*(APP|DL)-ERR\\*:src, line ([12]):thread \\2 line [0-9]+|([0-9]{6}:)?E_DL_(APP|MAIN):thread [12] family [0-9]+");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) ASSERT_TRUE(std::regex_match(line, whole)) << line;
    // Two threads run 300 rounds of two lines each, for 1200 lines in all.
    EXPECT_EQ(count, 1200);
  }
}

// The platform's files: a fresh handset root; the log goes to the program's home folder.
TEST(OmadlTraceFile, TheLogStartsAgainAboveOneMebibyteUnlessItIsTheLibrarys) {
  // A fresh root and home folders, so the log files and markers start from a known state.
  hs_test::makeRoot();
  omadl_test::makeHomeFolders();
  struct Case {
    const Build* build;
    long long before;
    bool restarted;
  } cases[] = {{&dltrace::kDownloader, 1048577, true},  {&dltrace::kDownloader, 1048576, false},
               {&dltrace::kUpgrader, 1048577, true},    {&dltrace::kLibrary, 1048577, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.build->logFile) + " " + std::to_string(k.before));
    TFS_Remove(k.build->logFile);
    TfsFileHandle* f = TFS_Fopen(k.build->logFile, "wb");
    ASSERT_NE(f, nullptr);
    std::string fill(static_cast<size_t>(k.before), 'f');
    ASSERT_EQ(TFS_Fwrite(fill.data(), 1, fill.size(), f), static_cast<int>(fill.size()));
    TFS_Fclose(f);

    Tracer t(*k.build, dltrace::platformSink());
    t.setSwitches(true, true);
    call(t, &Tracer::trace, "next\n");
    // "next\n" is 5 bytes, so the size is 5 after a restart or the old size plus 5 otherwise.
    EXPECT_EQ(TFS_GetFileSize(k.build->logFile), k.restarted ? 5 : k.before + 5);
    TFS_Remove(k.build->logFile);
  }
}

TEST(OmadlTraceFile, MarkerFilesAreReadFromTheHomeFolder) {
  hs_test::makeRoot();
  omadl_test::makeHomeFolders();
  Tracer t(dltrace::kLibrary, dltrace::platformSink());
  t.readMarkers();
  EXPECT_FALSE(t.debugOn());
  TfsFileHandle* f = TFS_Fopen("SetFileDebugMode.dat", "wb");
  ASSERT_NE(f, nullptr);
  TFS_Fclose(f);
  t.readMarkers();
  // The file marker alone turns on the file switch but not the debug switch. Debug turns on only
  // once SetDebugMode.dat exists and the markers are read again.
  EXPECT_FALSE(t.debugOn());
  EXPECT_TRUE(t.fileOn());
  f = TFS_Fopen("SetDebugMode.dat", "wb");
  TFS_Fclose(f);
  t.readMarkers();
  EXPECT_TRUE(t.debugOn());
  // Removing both markers keeps them from switching on tracing in later tests that share this
  // root.
  TFS_Remove("SetDebugMode.dat");
  TFS_Remove("SetFileDebugMode.dat");
}

}  // namespace
