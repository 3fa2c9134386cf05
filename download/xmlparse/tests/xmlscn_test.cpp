// The parse library's callback stream: its rules in one table, then the file entry over a real file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "xmlscn.h"
#include "xmlscn_recorder.h"

namespace {

using xmlscn_test::Recorder;

// Every line ends with "\n", so expected streams end with one too; no lines give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Each case gives the text, the callback index that answers 1, the expected result and the
// expected stream. For example, in "<a/><b/>" with stopAt 1, "start a" answers 1, yet "end a"
// still follows because an empty element is always ended, and no "doc-" is written once stopped.
TEST(XmlScan, CallbackStreamFollowsTheDocument) {
    // The parser's name buffer holds 31 characters and a terminator, so name31 fits exactly and
    // name32 is one too long.
    const std::string name31(31, 'n'), name32(32, 'n');
    struct Case {
        const char* what;
        std::string text;
        int stopAt;
        int result;
        std::string stream;
    } cases[] = {
        {"empty text", "", -1, 0, "doc+\ndoc-\n"},
        {"end tag closes an outer element", "<a><b></a>", -1, -1,
         "doc+\nstart a (null)\nstart b (null)\nerror 1001 b\n"},
        {"'<' inside a value", "<r><a k=\"x<y\">t</a></r>", -1, -1, "doc+\nstart r (null)\nerror 1002 a\n"},
        {"'>' before the opening quote", "<a k=>\"v\"/>", -1, -1, "doc+\nerror 1002 a\n"},
        {"empty element", "<a/>", -1, 0, "doc+\nstart a (null)\nend a\ndoc-\n"},
        {"short white run dropped, longer kept", "<a>\n</a><b>\n  \n</b>", -1, 0,
         "doc+\nstart a (null)\nend a\nstart b (null)\ntext b|\n  \n|\nend b\ndoc-\n"},
        {"empty a inside b inside a", "<a><b><a/></b></a>", -1, 0,
         "doc+\nstart a (null)\nstart b (null)\nstart a (null)\nend a\nend b\nend a\ndoc-\n"},
        {"first start asks to stop", "<a><b/></a>", 1, -1, "doc+\nstart a (null)\n"},
        {"stop on an empty element still ends it", "<a/><b/>", 1, -1, "doc+\nstart a (null)\nend a\n"},
        {"attributes in tag order, entities replaced",
         "<a z='1' b=\"x&amp;y&lt;\" c=\"&quot;q&apos;\"/>", -1, 0,
         "doc+\nstart a z=1 b=x&y< c=\"q'\nend a\ndoc-\n"},
        // irrXML alone loses the character after the last entity of a run.
        {"text entities, the last character kept", "<a>a&amp;b &gt;c &unknown; x</a>", -1, 0,
         "doc+\nstart a (null)\ntext a|a&b >c &unknown; x|\nend a\ndoc-\n"},
        {"CDATA, comments and declarations", "<?xml version=\"1.0\"?><!DOCTYPE a><a><!-- c --><![CDATA[<x>&amp;]]></a>",
         -1, 0, "doc+\nstart a (null)\ntext a|<x>&amp;|\nend a\ndoc-\n"},
        {"text outside any element", "x<a/>", -1, 0, "doc+\ntext -|x|\nstart a (null)\nend a\ndoc-\n"},
        {"end tag with nothing open", "</z>", -1, 0, "doc+\nend z\ndoc-\n"},
        {"document ends inside an element", "<a><b>t", -1, 0, "doc+\nstart a (null)\nstart b (null)\ndoc-\n"},
        {"31-character name", "<" + name31 + "/>", -1, 0,
         "doc+\nstart " + name31 + " (null)\nend " + name31 + "\ndoc-\n"},
        {"32-character name refused, not cut", "<a><" + name32 + "/></a>", -1, -1,
         "doc+\nstart a (null)\nerror 1002 " + name32 + "\n"},
        {"32-character end tag refused", "<a></" + name32 + ">", -1, -1, "doc+\nstart a (null)\nerror 1002 " + name32 + "\n"},
        // Constructs that never end: the document ends before them, nothing read past the text.
        {"unterminated start tag", "<a>x</a><b k=\"v", -1, 0, "doc+\nstart a (null)\ntext a|x|\nend a\ndoc-\n"},
        {"unterminated name", "<a><bb", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"lone '<'", "<a><", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"slash at the very end", "<a><b/", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"unterminated comment", "<a><!-- x", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"too short a comment", "<a><!>b</a>", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"unterminated CDATA", "<a><![CDATA[x]>", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"unterminated end tag", "<a></a", -1, 0, "doc+\nstart a (null)\ndoc-\n"},
        {"unterminated declaration", "<?xml", -1, 0, "doc+\ndoc-\n"},
        {"UTF-8 mark skipped", "\xEF\xBB\xBF<a/>", -1, 0, "doc+\nstart a (null)\nend a\ndoc-\n"},
        {"UTF-16 mark read as bytes", "\xFF\xFE<a/>", -1, 0, "doc+\ntext -|\xFF\xFE|\nstart a (null)\nend a\ndoc-\n"},
    };
    // The table is built once and shared. Each case gets a fresh Recorder, so neither lines nor
    // stopAt carry over.
    SaxCallbacks cb = Recorder::callbacks();
    for (const auto& c : cases) {
        Recorder rec;
        rec.stopAt = c.stopAt;
        // The case's description is attached so that a failure names the case.
        EXPECT_EQ(parseString(c.text.c_str(), &rec, &cb), c.result) << c.what;
        EXPECT_EQ(joined(rec.lines), c.stream) << c.what;
    }
}

TEST(XmlScan, NullArgumentsAndNullEntries) {
    SaxCallbacks cb = Recorder::callbacks();
    Recorder rec;
    // A null text or stream is refused before startDocument, so no line at all is recorded.
    EXPECT_EQ(parseString(nullptr, &rec, &cb), -1);
    EXPECT_EQ(parseFile(nullptr, &rec, &cb), -1);
    EXPECT_TRUE(rec.lines.empty());
    // An all-null table still parses. A mismatched end still returns -1 with no error callback to
    // call, and a null table behaves like an all-null one.
    SaxCallbacks none = {};
    EXPECT_EQ(parseString("<a k='v'>t</a>", nullptr, &none), 0);
    EXPECT_EQ(parseString("<a><b></a>", nullptr, &none), -1);
    EXPECT_EQ(parseString("<a>t</a>", nullptr, nullptr), 0);
}

TEST(XmlScan, FileIsReadFromItsStartAndLeftOpen) {
    // mkdtemp replaces the XXXXXX in place with a unique name.
    char dir[] = "/tmp/xmlscn_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/dd.xml";
    // "w+b" truncates and allows writing and then reading the same stream.
    FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    const char doc[] = "<media xmlns=\"urn\">\n  <name>N &amp; M</name>\n</media>\n";
    std::fputs(doc, f);  // the position is left at the end
    SaxCallbacks cb = Recorder::callbacks();
    Recorder rec;
    // parseFile seeks to the start itself, so the write position left at the end does not matter.
    EXPECT_EQ(parseFile(f, &rec, &cb), 0);
    // "\n  " after <media> is three characters and is kept as a white run. The single "\n" after
    // </name> is dropped, and the "\n" after </media> follows the last tag, so it is never a node.
    EXPECT_EQ(joined(rec.lines),
              "doc+\nstart media xmlns=urn\ntext media|\n  |\nstart name (null)\ntext name|N & M|\nend name\n"
              "end media\ndoc-\n");
    // Still open: the caller closes it.
    EXPECT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    // Reading the first byte after a seek shows the stream was left open and usable.
    EXPECT_EQ(std::fgetc(f), '<');
    std::fclose(f);

    // A NUL byte ends the document.
    f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    // The 13 bytes are the 8 of "<a>x</a>", the NUL and the 4 of "<b/>". The parse stops at the
    // NUL, so <b/> never appears.
    std::fwrite("<a>x</a>\0<b/>", 1, 13, f);
    Recorder nul;
    EXPECT_EQ(parseFile(f, &nul, &cb), 0);
    EXPECT_EQ(joined(nul.lines), "doc+\nstart a (null)\ntext a|x|\nend a\ndoc-\n");
    std::fclose(f);
    // The file goes first because rmdir only removes an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
