// The script XML classes through the script test host on a fresh handset root: their rules as one table of
// script expressions (argument errors, documents that do not parse, direct children by exact name, live lists
// following their parent, cursors, content and tagName, attributes, children moved and removed, file names),
// then node objects kept past their document's object through forced collections and objects of a removed
// subtree, which must never reach freed nodes (the sanitizers watch).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "js_sys_xml_parser.h"
#include "script_host.h"
#include "varn_fs.h"
#include "wpfile.h"

namespace {

using widget_test::ScriptHost;

class XmlScript : public ScriptHost {
 protected:
  void begin(const std::string& script) {
    ASSERT_EQ(start("var dom = new XMLDOM(widget);" + script + "var done = true;"), 0);
    ASSERT_NE(widget_get_source_dir(instance_->context), nullptr);
    dir_ = widget_get_source_dir(instance_->context);
    folder_ = sourceFolder();
    ASSERT_NE(folder_, "");
  }
  void put(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void collect() { js_gc(instance_->context->jsContext); }
  std::string dir_, folder_;
};

const char kDocument[] =
    "<?xml version=\"1.0\"?><r><a k=\"1\" m=\"2\">one</a><A/><b><a>deep</a></b><a>two</a><c/></r>";

TEST_F(XmlScript, Rules) {
  begin(std::string("var text = '") + kDocument + "';"
        "function doc() { return dom.parse(text, text.length); }"
        "function root() { return doc().getDocumentElement(); }"
        "function names(list) { var out = []; for (var i = 0; i < list.getLength(); i++) {"
        "  var n = list.item(i); out.push(n ? n.tagName : 'null'); } return out.join(','); }");
  struct Case {
    const char* script;
    const char* value;
    const char* error;  // "" when the expression must not fail
  };
  const Case cases[] = {
      // Argument checks.
      {"dom.parse(text, 'x')", "<failed>", "4 Not Exist Argument"},
      {"dom.parse(text)", "<failed>", "4 Not Exist Argument"},
      {"dom.parseFile(1)", "<failed>", "4 Not Exist Argument"},
      {"dom.createDocument(1)", "<failed>", "4 Not Exist Argument"},
      {"root().getAttributeName('0')", "<failed>", "4 Not Exist Argument"},
      {"root().setAttribute('a')", "<failed>", "4 Not Exist Argument"},
      {"root().addChild('x')", "<failed>", "4 Not Exist Argument"},
      {"root().getChildNodes().item()", "<failed>", "4 Not Exist Argument"},
      {"new XMLDOM()", "<failed>", "4 XMLDOM() invalid parameter"},
      {"new DOMNode('w')", "<failed>", "4 XMLDOM() invalid parameter"},
      {"new DOMDocument({})", "<failed>", "2 have no native object"},
      {"new DOMNodeList(dom)", "<failed>", "2 have no native object"},
      {"new XMLDOM(null)", "<failed>", "2 have no native object"},
      {"dom.parse.call({}, text, 1)", "<failed>", "2 Fail to get private"},
      {"root().getParentNode.call(dom)", "<failed>", "2 Fail to get private"},
      // A text that does not parse still gives a document, whose methods answer null.
      {"var bad = dom.parse('not xml', 7); typeof bad", "object", ""},
      {"bad.getDocumentElement()", "null", ""},
      {"bad.getElementsByTagName('a')", "null", ""},
      {"bad.toXML()", "null", ""},
      {"bad.createNode().tagName", "null", ""},
      // A new document's element is "root", and toXML writes the declaration and it.
      {"var fresh = dom.createDocument(); fresh.getDocumentElement().tagName", "root", ""},
      {"fresh.toXML()", "<?xml version=\"1.0\"?>\n<root />\n", ""},
      {"new DOMDocument(widget).getDocumentElement().tagName", "root", ""},
      // Direct children by their exact name only.
      {"names(doc().getElementsByTagName('a'))", "a,a", ""},
      {"doc().getElementsByTagName('a').item(1).content", "two", ""},
      {"root().getElementsByTagName('A').getLength()", "1", ""},
      {"root().getElementsByTagName('x').getLength()", "0", ""},
      {"root().getElementsByTagName('x').getFirstNode()", "null", ""},
      {"root().getElementsByTagName('b').item(0).getElementsByTagName('a').item(0).content", "deep", ""},
      // Nodes and lists made by the constructors hold nothing.
      {"var loose = new DOMNode(widget); String(loose.tagName) + String(loose.content)", "nullnull", ""},
      {"loose.getChildNodes()", "null", ""},
      {"loose.getAttributeCount()", "0", ""},
      {"loose.getElementsByTagName('a')", "null", ""},
      {"new DOMNodeList(widget).getLength()", "0", ""},
      {"new DOMNodeList(widget).getNextSibling()", "null", ""},
      // Live lists: the parent's current children, cursors kept with their index.
      {"var r = root(); var kids = r.getChildNodes(); kids.getLength()", "5", ""},
      {"kids.getPreviousSibling()", "null", ""},
      {"kids.getNextSibling().tagName", "a", ""},
      {"kids.getNextSibling().tagName", "A", ""},
      {"kids.getPreviousSibling().tagName", "a", ""},
      {"kids.getPreviousSibling()", "null", ""},
      {"kids.getLastNode().tagName", "c", ""},
      {"kids.getNextSibling()", "null", ""},
      {"kids.item(5)", "null", ""},
      {"kids.item(-1)", "null", ""},
      {"kids.getPreviousSibling().content", "two", ""},
      {"kids.item(3); r.removeChild(4); r.removeChild(3); kids.getLastNode().tagName", "b", ""},
      {"kids.getLength()", "3", ""},
      {"kids.getFirstNode().tagName + kids.getNextSibling().tagName", "aA", ""},
      {"var b = kids.item(2); var bk = b.getChildNodes(); bk.getLength()", "1", ""},
      // addChild moves a child of the same document, never into its own subtree nor across documents.
      {"b.addChild(kids.item(0)); names(kids) + '|' + names(bk)", "A,b|a,a", ""},
      {"b.addChild(r); names(kids)", "A,b", ""},
      {"bk.item(0).addChild(b); names(bk)", "a,a", ""},
      {"b.addChild(root().getChildNodes().item(1)); names(bk)", "a,a", ""},
      {"b.addChild(loose); names(bk)", "a,a", ""},
      {"bk.item(1).getParentNode().tagName", "b", ""},
      {"r.getParentNode()", "null", ""},
      {"r.removeChild(9); r.removeChild(-1); kids.getLength()", "2", ""},
      // content is the element's text; tagName only the script's.
      {"var e = root().getElementsByTagName('a').item(0); e.content = 'new & <text>';"
       "e.tagName = 'z'; e.getParentNode().getParentNode()", "null", ""},
      {"var d2 = doc(); var e2 = d2.getDocumentElement().getChildNodes().item(3);"
       "e2.content = 'x<y'; e2.tagName = 'q'; d2.toXML()",
       "<?xml version=\"1.0\"?>\n<r>\n\t<a k=\"1\" m=\"2\">one</a>\n\t<A />\n\t<b>\n\t\t<a>deep</a>\n\t</b>\n"
       "\t<a>x&lt;y</a>\n\t<c />\n</r>\n",
       ""},
      {"e2.tagName + e2.content", "qx<y", ""},
      // Attributes in order; an existing name gets its value replaced, a new one goes last.
      {"var at = root().getChildNodes().item(0); at.getAttributeCount()", "2", ""},
      {"at.getAttributeName(1) + at.getAttributeName(0) + at.getAttributeName(1)", "mkm", ""},
      {"at.getAttributeName(2)", "null", ""},
      {"at.getAttributeValue('k') + at.getAttributeValue('K')", "1null", ""},
      {"at.setAttribute('k', 'v'); at.getAttributeCount() + at.getAttributeValue('k')", "2v", ""},
      {"at.setAttribute('n', 'w'); at.getAttributeCount() + at.getAttributeName(2)", "3n", ""},
      // Files of the widget, never outside its folder.
      {"dom.parseFile('feed.xml').getDocumentElement().getChildNodes().item(0).content", "item one", ""},
      {"typeof dom.parseFile('missing.xml')", "undefined", ""},
      {"dom.parseFile('../feed.xml')", "null", ""},
      {"dom.parseFile('a/../../feed.xml')", "null", ""},
      {"dom.parseFile('/feed.xml')", "null", ""},
      {"dom.parseFile('')", "null", ""},
  };
  put("feed.xml", "<?xml version=\"1.0\"?><feed><item>item one</item></feed>");
  for (const Case& c : cases) {
    g_widgetError = WidgetError{};
    EXPECT_EQ(eval(c.script), c.value) << c.script;
    if (*c.error) EXPECT_EQ(error(), c.error) << c.script;
  }
  // A name that makes folder, "/", name and the zero longer than 256 bytes is refused (null) without reading;
  // one byte less goes to the reader, which finds nothing (undefined).
  std::string fits(256 - 2 - dir_.size(), 'f');
  EXPECT_EQ(eval("typeof dom.parseFile('" + fits + "')"), "undefined");
  EXPECT_EQ(eval("String(dom.parseFile('" + fits + "x'))"), "null");
}

TEST_F(XmlScript, ObjectsOutliveTheirDocumentObject) {
  begin(std::string("var text = '") + kDocument + "';"
        "var kept = dom.parse(text, 0).getDocumentElement().getChildNodes();"
        "var first = kept.item(0); var deep = kept.item(2).getChildNodes().item(0);"
        "var bs = dom.parse(text, 0).getDocumentElement().getElementsByTagName('b');");
  const int before = js_xml_live_node_count();
  for (int round = 0; round < 3; round++) {
    collect();
    EXPECT_EQ(eval("first.tagName + first.getAttributeValue('m') + kept.getLength() + deep.getParentNode().tagName"),
              "a25b");
    EXPECT_EQ(eval("bs.item(0).getChildNodes().item(0).content"), "deep");
    // Objects made and dropped are collected; the kept ones stay.
    EXPECT_EQ(eval("for (var i = 0; i < 50; i++) kept.item(i % 5).getParentNode(); 'made'"), "made");
  }
  collect();
  EXPECT_LE(js_xml_live_node_count(), before + 1);
  EXPECT_EQ(eval("kept = null; first = null; deep = null; bs = null; 'dropped'"), "dropped");
  collect();
  EXPECT_EQ(js_xml_live_node_count(), 0);
}

TEST_F(XmlScript, ObjectsOfARemovedSubtreeHoldNothing) {
  begin(std::string("var text = '") + kDocument + "';"
        "var d = dom.parse(text, 0); var r = d.getDocumentElement(); var kids = r.getChildNodes();"
        "var b = kids.item(2); var bk = b.getChildNodes(); var deep = bk.item(0);"
        "var named = b.getElementsByTagName('a'); var atList = r.getElementsByTagName('a');"
        "var first = kids.item(0); atList.getLastNode();");
  EXPECT_EQ(eval("r.removeChild(2); kids.getLength()"), "4");
  collect();
  const struct {
    const char* script;
    const char* value;
  } cases[] = {
      {"b.tagName", "b"},  // the script property stays
      {"b.getAttributeCount()", "0"},
      {"b.getChildNodes()", "null"},
      {"b.getParentNode()", "null"},
      {"b.getElementsByTagName('a')", "null"},
      {"b.getAttributeName(0)", "null"},
      {"b.setAttribute('x', 'y'); b.getAttributeValue('x')", "null"},
      {"b.content = 'z'; b.removeChild(0); b.addChild(first); kids.getLength()", "4"},
      {"r.addChild(b); kids.getLength()", "4"},
      {"bk.getLength()", "0"},
      {"bk.getFirstNode()", "null"},
      {"deep.getParentNode()", "null"},
      {"named.getLength()", "1"},
      {"named.item(0)", "null"},
      {"atList.getLength() + atList.item(1).content", "2two"},
      {"kids.item(2).tagName", "a"},
      {"first.getParentNode().tagName", "r"},
      {"d.toXML().indexOf('deep')", "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.script), c.value) << c.script;
  // Removing the root's whole content with node objects of every level alive.
  EXPECT_EQ(eval("while (kids.getLength() > 0) r.removeChild(0); '' + first.getAttributeCount() + kids.getLength()"),
            "00");
  collect();
  EXPECT_EQ(eval("d = null; r = null; 'dropped'"), "dropped");
  collect();
  EXPECT_EQ(eval("kids.getLength() + String(first.getParentNode())"), "0null");
}

}  // namespace

namespace {

// Real documents nobody here wrote, in a widget package made with zip: a script lists each as it walks it and
// writes it back with toXML; js_xml_peer.py compares both with xml.etree's listing and runs xmllint on the text.
TEST_F(XmlScript, RealDocumentsAgreeWithPythonsReader) {
  std::string work = root_ + "/peer";
  std::string peer = std::string("'") + VARN_PYTHON + "' '" + JS_XML_SCRIPTS + "/js_xml_peer.py' ";
  std::string out;
  ASSERT_EQ(hs_test::run(peer + "pick '" + work + "'", &out), 0) << out;
  ASSERT_TRUE(hs_test::install(work + "/script.widget", "\\My Storage\\script.widget"));
  begin("function esc(s) { return s.replace(/[\\x00-\\x1f\\\\]/g, function (c) {"
        "  var h = c.charCodeAt(0).toString(16); return '\\\\x' + (h.length < 2 ? '0' : '') + h; }); }"
        "function walk(n, out) {"
        "  out.push('E ' + esc(n.tagName));"
        "  for (var i = 0, c = n.getAttributeCount(); i < c; i++) {"
        "    var a = n.getAttributeName(i); out.push('A ' + esc(a) + '=' + esc(n.getAttributeValue(a))); }"
        "  var kids = n.getChildNodes();"
        "  if (kids.getLength() > 0) { for (var k = kids.getFirstNode(); k; k = kids.getNextSibling()) walk(k, out); }"
        "  else out.push('T ' + esc(n.content.replace(/^[ \\n\\r\\t\\f\\v]+/, '')));"
        "  out.push('/E'); }"
        "function list(name) { var out = []; walk(dom.parseFile(name).getDocumentElement(), out);"
        "  return out.join('\\n') + '\\n'; }");
  std::filesystem::create_directories(work + "/ours");
  std::ifstream names(work + "/names.txt");
  std::string name, source;
  int documents = 0;
  while (names >> name >> source) {
    for (const auto& kind : {std::make_pair("list('", ".txt"), std::make_pair("dom.parseFile('", ".out.xml")}) {
      std::string expression = std::string(kind.first) + name + (kind.second[1] == 't' ? "')" : "').toXML()");
      std::string text = eval(expression);
      ASSERT_NE(text, "<failed>") << expression << " " << error();
      std::ofstream(work + "/ours/" + name + kind.second, std::ios::binary) << text;
    }
    documents++;
  }
  // The packages the bootstrap installs bring two at least (a font's metainfo and a library's introspection data).
  EXPECT_GE(documents, 2);
  EXPECT_EQ(hs_test::run(peer + "check '" + work + "'", &out), 0) << out;
  std::printf("%s", out.c_str());
}

}  // namespace
