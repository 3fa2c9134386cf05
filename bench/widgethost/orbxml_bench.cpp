// orbxml_parse (a whole tree) beside libxml2's SAX parse of the same bytes: a large generated
// document of the kind widgets load, and a real document when the machine has one.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <glob.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench_pairs.h"
#include "orbxml.h"

namespace {

std::string generated() {
  std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget id=\"clock\" version=\"1.0\">\n";
  for (int i = 0; i < 4000; ++i) {
    doc += "  <item id=\"" + std::to_string(i) + "\" color=\"#FF00" + std::to_string(i % 10) +
           "0\" x=\"10\" y=\"20\">\n    <title>Item &amp; title " + std::to_string(i) +
           "</title>\n    <!-- note -->\n    <body><![CDATA[<b>raw</b>]]></body>\n    <empty/>\n  </item>\n";
  }
  return doc + "</widget>\n";
}

// The largest document of a few Debian packages' that lies in orbxml's subset.
std::string real() {
  std::string best;
  for (const char* pattern : {"/usr/share/gir-1.0/*.gir", "/usr/share/glib-2.0/schemas/*.xml",
                              "/usr/share/metainfo/*.xml", "/usr/share/wayland/*.xml"}) {
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0) {
      for (size_t i = 0; i < found.gl_pathc; ++i) {
        std::ifstream in(found.gl_pathv[i], std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        if (text.size() <= best.size() || text.size() > (8u << 20)) continue;
        OrbxmlNode* tree = orbxml_parse(text.c_str());
        if (tree) best = text;
        orbxml_free_document(tree);
      }
    }
    globfree(&found);
  }
  return best.empty() ? generated() : best;
}

const std::string& document(int which) {
  static const std::string docs[2] = {generated(), real()};
  return docs[which];
}

void BM_orbxml(benchmark::State& state) {
  const std::string& doc = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OrbxmlNode* tree = orbxml_parse(doc.c_str());
    if (!tree) state.SkipWithError("orbxml refused the document");
    // The parse is measured; handing the tree back is not.
    state.PauseTiming();
    orbxml_free_document(tree);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

void noStart(void*, const xmlChar*, const xmlChar**) {}
void noEnd(void*, const xmlChar*) {}
void noText(void*, const xmlChar*, int) {}

void BM_libxml2_sax(benchmark::State& state) {
  const std::string& doc = document(static_cast<int>(state.range(0)));
  xmlSAXHandler sax{};
  sax.startElement = noStart;
  sax.endElement = noEnd;
  sax.characters = noText;
  sax.cdataBlock = noText;
  for (auto _ : state) {
    if (xmlSAXUserParseMemory(&sax, nullptr, doc.data(), static_cast<int>(doc.size())) != 0)
      state.SkipWithError("libxml2 refused the document");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}

BENCHMARK(BM_orbxml)->Arg(0)->Arg(1);
BENCHMARK(BM_libxml2_sax)->Arg(0)->Arg(1);
// Goal: at least libxml2's speed.
VARN_BENCH_PAIR("BM_orbxml/0", "BM_libxml2_sax/0", 1.0);
VARN_BENCH_PAIR("BM_orbxml/1", "BM_libxml2_sax/1", 1.0);

}  // namespace
