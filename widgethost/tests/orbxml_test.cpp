// orbxml: the parser's rules and errors, the writers and the tree functions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "orbxml.h"
#include "wp_runtime.h"

namespace {

// Owns one parsed document and frees it when the test scope ends, so tests never free `node`
// themselves. The error is read straight after the parse, before any other orbxml call runs, so it
// belongs to this parse.
struct Doc {
  explicit Doc(const std::string& text) : node(orbxml_parse(text.c_str())), error(orbxml_last_error()) {}
  ~Doc() { orbxml_free_document(node); }
  OrbxmlNode* root() const { return orbxml_get_root(node); }
  OrbxmlNode* node;
  int error;
};

// Copies the writer's text into a std::string and frees the buffer with orbxml_free. A null result
// becomes the string "(null)", so a refused tree can be compared as text, as the depth test does.
std::string textOf(OrbxmlNode* document) {
  char* text = orbxml_to_text(document);
  std::string s = text ? text : "(null)";
  orbxml_free(text);
  return s;
}

// Each input is paired with the error code the parser must report; 0 means the input is accepted.
TEST(OrbxmlParse, ErrorsAndLenientRules) {
  const struct {
    const char* text;
    int error;
  } cases[] = {
      {"<r/>", ORBXML_ERR_SYNTAX},                                      // no declaration
      {"  \n<?xml version=\"1.0\"?><r/>", 0},                           // declaration after white space
      {"<?xml version=\"1.0\"?><r>t<c/></r>", ORBXML_ERR_CONTENT},     // text then an element
      {"<?xml version=\"1.0\"?><r><a/><!-- c --><b/></r>", 0},          // comment between children
      {"<?xml version=\"1.0\"?><r><!--a--><!--b--><c/></r>", ORBXML_ERR_CONTENT},
      {"<?xml version=\"1.0\"?><r>&bogus;</r>", ORBXML_ERR_ENTITY},
      {"<?xml version=\"1.0\"?><r>&amp</r>", ORBXML_ERR_ENTITY},        // no ';'
      {"<?xml version=\"1.0\"?><r>&#65</r>", ORBXML_ERR_ENTITY},
      {"<?xml version=\"1.0\"?><r>&#x4</r>", ORBXML_ERR_ENTITY},        // "&#x" needs two digits
      {"<?xml version=\"1.0\"?><r>&#x</r>", ORBXML_ERR_ENTITY},
      {"<?xml version=\"1.0\"?><r><?pi?></r>", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><r>text", ORBXML_ERR_SYNTAX},            // text to the end
      {"<?xml version=\"1.0\"?><r><![CDATA[x", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><r><![CDATA[x]]>", ORBXML_ERR_SYNTAX},  // closed at the very end
      {"<?xml version=\"1.0\"?><r><!-- open", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><r a=\"1", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><r x", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><r>x</r", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><a>x</b>", 0},                           // end names are not compared
      {"<?xml version=\"1.0\"?><!-- first --><r/>", 0},                 // comments before the root
      {"<?xml version=\"1.0\"?>text<r/>", ORBXML_ERR_SYNTAX},           // never a node without a name
      {"<?xml version=\"1.0\"?>", ORBXML_ERR_SYNTAX},
      {"<?xml version=\"1.0\"?><>", ORBXML_ERR_SYNTAX},
      {"", ORBXML_ERR_SYNTAX},
  };
  for (const auto& c : cases) {
    Doc d(c.text);
    EXPECT_EQ(d.error, c.error) << c.text;
    // A parse gives a node exactly when it reports no error, so a failure never leaves a partial
    // tree behind.
    EXPECT_EQ(d.node != nullptr, c.error == 0) << c.text;
  }
}

TEST(OrbxmlParse, DeclarationAttributesEntitiesAndTexts) {
  // Covers declaration attributes, both quote styles, entity decoding and whitespace. Leading
  // space is dropped but trailing space is kept: "t &lt; u  " reads as "t < u  ".
  Doc d("<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<r a='1' b=\"x&amp;y\">t &lt; u  </r>");
  ASSERT_NE(d.node, nullptr);
  EXPECT_STREQ(orbxml_get_declared_version(d.node), "1.0");
  EXPECT_STREQ(orbxml_get_declared_encoding(d.node), "euc-kr");
  OrbxmlNode* r = d.root();
  EXPECT_STREQ(orbxml_get_name(r), "r");
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(r, "a")), "1");
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(r, "b")), "x&y");
  EXPECT_STREQ(orbxml_get_text(r), "t < u  ");

  // Character references keep only their low byte, and byte 0 becomes a space. For example, &#321;
  // is 0x141, so it gives 0x41 = "A", and &#256; is 0x100, so it gives a space. An empty pair
  // "<e></e>" gives "", while "<e/>" gives no text at all.
  const struct {
    const char* body;
    const char* text;  // null: no text
  } texts[] = {
      {"<e>&#65;</e>", "A"},     {"<e>&#x41;</e>", "A"},  {"<e>&#0;</e>", " "}, {"<e>&#321;</e>", "A"},
      {"<e></e>", ""},           {"<e>   </e>", ""},      {"<e/>", nullptr},    {"<e><![CDATA[<b>&amp;]]></e>", "<b>&amp;"},
      {"<e>  lead</e>", "lead"}, {"<e>한글</e>", "한글"},
      // A reference to byte 0 never ends the text early, in either notation.
      {"<e>a&#x00;b</e>", "a b"}, {"<e>a&#0;b</e>", "a b"}, {"<e>a&#256;b</e>", "a b"}, {"<e>&#x1F;</e>", "\x1f"},
  };
  for (const auto& t : texts) {
    // Each body gets a declaration in front, since a document without one is a syntax error.
    Doc e(std::string("<?xml version=\"1.0\"?>") + t.body);
    ASSERT_NE(e.node, nullptr) << t.body;
    if (t.text)
      EXPECT_STREQ(orbxml_get_text(e.root()), t.text) << t.body;
    else
      EXPECT_EQ(orbxml_get_text(e.root()), nullptr) << t.body;
  }
  // The byte-0-to-space rule also holds inside attribute values.
  Doc zero("<?xml version=\"1.0\"?><e v=\"x&#x00;y\"/>");
  ASSERT_NE(zero.node, nullptr);
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(zero.root(), "v")), "x y");
  // A double-quoted value ends at an apostrophe.
  Doc q("<?xml version=\"1.0\"?><e v=\"it's\"/>");
  ASSERT_NE(q.node, nullptr);
  // The parser does not remember which quote opened the value, so "it's" yields only "it".
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(q.root(), "v")), "it");
  // Without declaration attributes the defaults answer.
  Doc bare("<?xml ?><e/>");
  ASSERT_NE(bare.node, nullptr);
  EXPECT_STREQ(orbxml_get_declared_version(bare.node), "1.0");
  EXPECT_STREQ(orbxml_get_declared_encoding(bare.node), "iso-8859-1");
}

// A document far deeper than kOrbxmlMaxDepth is refused with a syntax error, while kOrbxmlMaxDepth
// - 1 nested levels with text are accepted. A very wide list of 200000 siblings is counted in
// full.
TEST(OrbxmlParse, DeepNestingAndLongSiblingListsAreSafe) {
  std::string deep = "<?xml version=\"1.0\"?>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(Doc(deep).error, ORBXML_ERR_SYNTAX);
  std::string nested = "<?xml version=\"1.0\"?>";
  for (int i = 0; i < kOrbxmlMaxDepth - 1; ++i) nested += "<a>";
  nested += "x";
  for (int i = 0; i < kOrbxmlMaxDepth - 1; ++i) nested += "</a>";
  EXPECT_EQ(Doc(nested).error, 0);
  std::string wide = "<?xml version=\"1.0\"?><r>";
  for (int i = 0; i < 200000; ++i) wide += "<c/>";
  wide += "</r>";
  Doc w(wide);
  ASSERT_NE(w.node, nullptr);
  EXPECT_EQ(orbxml_get_child_count(w.root()), 200000);
}

TEST(OrbxmlWrite, LayoutEscapesAndDeclaration) {
  Doc d("<?xml version=\"1.0\"?><r><a><b k=\"v\">x&lt;y</b><c/></a><d><![CDATA[<raw>]]></d></r>");
  ASSERT_NE(d.node, nullptr);
  // The writer indents each depth with one tab and keeps a leaf's text on its own line. It writes
  // an empty element as "<c />" with a space and keeps a CDATA section as a section.
  EXPECT_EQ(textOf(d.node),
            "<?xml version=\"1.0\"?>\n"
            "<r>\n"
            "\t<a>\n"
            "\t\t<b k=\"v\">x&lt;y</b>\n"
            "\t\t<c />\n"
            "\t</a>\n"
            "\t<d><![CDATA[<raw>]]></d>\n"
            "</r>\n");
  OrbxmlNode* empty = orbxml_create_document();
  // A document with no root writes only the declaration.
  EXPECT_EQ(textOf(empty), "<?xml version=\"1.0\"?>\n");
  // Attribute values never end their quotes or open markup.
  OrbxmlNode* e = orbxml_create_element("e");
  orbxml_set_root(empty, e);
  orbxml_set_attribute(e, "v", "\"/><x a=\"&<");
  // Inside attribute values the writer escapes every quote, &, < and >. Reading the text back
  // gives the original value unchanged.
  EXPECT_EQ(textOf(empty), "<?xml version=\"1.0\"?>\n<e v=\"&quot;/&gt;&lt;x a=&quot;&amp;&lt;\" />\n");
  Doc again(textOf(empty));
  ASSERT_NE(again.node, nullptr);
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(again.root(), "v")), "\"/><x a=\"&<");
  orbxml_free_document(empty);

  Doc decl("<?xml version=\"1.0\" encoding=\"euc-kr\"?><r>it's &amp; \"q\" &gt;</r>");
  // The encoding declared in the source is written back. In text, apostrophes and double quotes
  // are escaped as well as & and >.
  EXPECT_EQ(textOf(decl.node),
            "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<r>it&apos;s &amp; &quot;q&quot; &gt;</r>\n");
  // orbxml_print writes to stdout only while debug output is on. It is turned off again so later
  // tests print nothing.
  wp_set_debug_output(1);
  testing::internal::CaptureStdout();
  orbxml_print(decl.node);
  std::string printed = testing::internal::GetCapturedStdout();
  wp_set_debug_output(0);
  EXPECT_NE(printed.find("<r>it&apos;s &amp; &quot;q&quot; &gt;</r>"), std::string::npos) << printed;
}

// XML 1.0 holds no control character but tab, line feed and carriage return, not even as a reference: the others
// are left out, so that xmllint and this parser both read the text, and read back what XML can carry.
TEST(OrbxmlWrite, ControlBytesAreLeftOutAndTheTextReadsBack) {
  OrbxmlNode* doc = orbxml_create_document();
  OrbxmlNode* r = orbxml_set_root(doc, orbxml_create_element("r"));
  // Each case holds the text set on a <t> element, its kind, the fragment the writer must produce
  // and the text that must come back after a re-parse.
  const struct {
    const char* text;
    int kind;
    const char* written;
    const char* read;
  } cases[] = {
      {"a\x1f" "b\tc\nd\re", ORBXML_TEXT_PLAIN, "<t>ab\tc\nd\re</t>", "ab\tc\nd\re"},
      {"\x01\x02<\x0b\x0c\x7f", ORBXML_TEXT_PLAIN, "<t>&lt;\x7f</t>", "<\x7f"},
      {"<ok>", ORBXML_TEXT_CDATA, "<t><![CDATA[<ok>]]></t>", "<ok>"},
      // Raw in a section they cannot be: such a text is written escaped.
      {"x\x1f<", ORBXML_TEXT_CDATA, "<t>x&lt;</t>", "x<"},
      {"a]]><b/>", ORBXML_TEXT_CDATA, "<t>a]]&gt;&lt;b/&gt;</t>", "a]]><b/>"},
  };
  // The <t> children are added in case order, so the read-back loop can match children to cases by
  // position.
  for (const auto& c : cases) {
    OrbxmlNode* t = orbxml_add_element(r, "t");
    orbxml_set_text(t, c.text);
    orbxml_set_text_kind(t, c.kind);
  }
  // In attribute values tab, line feed and carriage return go out as references.
  orbxml_set_attribute(r, "v", "1\x1f" "2\t3\n4\r5\x01");
  std::string text = textOf(doc);
  EXPECT_NE(text.find("<r v=\"12&#x09;3&#x0A;4&#x0D;5\">"), std::string::npos) << text;
  for (const auto& c : cases) EXPECT_NE(text.find(c.written), std::string::npos) << c.written;
  // The process id in the file name keeps runs of this test from writing the same file. xmllint
  // must be on the PATH, and an exit status of 0 means it read the file.
  std::string path = ::testing::TempDir() + "orbxml_controls." + std::to_string(getpid()) + ".xml";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  EXPECT_EQ(std::system(("xmllint --noout --nonet " + path).c_str()), 0) << text;
  std::remove(path.c_str());
  Doc again(text);
  ASSERT_NE(again.node, nullptr);
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(again.root(), "v")), "12\t3\n4\r5");
  int i = 0;
  // The loop walks the next links of the re-parsed tree. ASSERT_LT stops the test before cases[i]
  // runs past the five entries.
  for (OrbxmlNode* t = orbxml_get_next_child(again.root(), nullptr); t; t = t->next, ++i) {
    ASSERT_LT(i, 5);
    EXPECT_STREQ(orbxml_get_text(t), cases[i].read);
  }
  EXPECT_EQ(i, 5);
  orbxml_free_document(doc);
}

TEST(OrbxmlWrite, TreesDeeperThanTheParserReadsAreNotWritten) {
  // As deep as the parser reads: written, and read back.
  auto chain = [](int depth) {
    OrbxmlNode* doc = orbxml_create_document();
    OrbxmlNode* e = orbxml_set_root(doc, orbxml_create_element("a"));
    for (int i = 1; i < depth; ++i) e = orbxml_add_element(e, "a");
    orbxml_set_text(e, "x");
    return doc;
  };
  OrbxmlNode* fits = chain(kOrbxmlMaxDepth);
  std::string text = textOf(fits);
  EXPECT_EQ(Doc(text).error, 0);
  orbxml_free_document(fits);
  OrbxmlNode* over = chain(kOrbxmlMaxDepth + 1);
  // One level beyond what the parser reads makes orbxml_to_text return null.
  EXPECT_TRUE(textOf(over) == "(null)");
  orbxml_free_document(over);
  // A million levels: refused, and freed, without running out of stack.
  OrbxmlNode* deep = chain(1000000);
  EXPECT_TRUE(textOf(deep) == "(null)");
  orbxml_free_document(deep);
}

TEST(OrbxmlWrite, ParseErrorsAreReportedOnTheDebugOutput) {
  wp_set_debug_output(1);
  testing::internal::CaptureStdout();
  Doc d("<?xml version=\"1.0\"?><r>&nope;</r>");
  std::string printed = testing::internal::GetCapturedStdout();
  wp_set_debug_output(0);
  EXPECT_EQ(d.node, nullptr);
  // The message carries the parser's error number, and a position line follows it.
  EXPECT_NE(printed.find("xml parser has error (no:-5)!!!\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("error position : "), std::string::npos) << printed;
}

// Counts its calls through `argument` and returns -1 on the second call. The test expects that to
// stop the walk and make orbxml_for_each_child return the child at index 1.
int stopAtSecond(OrbxmlNode*, OrbxmlNode*, void* argument, OrbxmlNode*) {
  int* seen = static_cast<int*>(argument);
  return ++*seen == 2 ? -1 : 0;
}

TEST(OrbxmlTree, Operations) {
  EXPECT_STREQ(orbxml_get_version(), "orbxml ver 1.4.52");
  OrbxmlNode* doc = orbxml_create_document();
  OrbxmlNode* root = orbxml_create_element("root");
  EXPECT_EQ(orbxml_set_root(doc, root), root);
  OrbxmlNode* other = orbxml_create_element("other");
  // Once a root is refused, `other` is attached nowhere and has to be freed on its own.
  EXPECT_EQ(orbxml_set_root(doc, other), nullptr);  // already has one: nothing changes
  EXPECT_EQ(orbxml_get_root(doc), root);
  orbxml_free_node(other);

  // Text set before any child exists is dropped as soon as the first child is added.
  orbxml_set_text(root, "gone");
  OrbxmlNode* a = orbxml_add_element(root, "item");
  orbxml_add_element(root, "x");
  OrbxmlNode* b = orbxml_add_element(root, "item");
  EXPECT_EQ(orbxml_get_text(root), nullptr);  // text dropped for children
  int count = 0;
  // Returns matches in child order, skipping "x", in an array the caller frees with orbxml_free.
  OrbxmlNode** items = orbxml_get_children_by_name(root, "item", &count);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(items[0], a);
  EXPECT_EQ(items[1], b);
  orbxml_free(items);
  EXPECT_EQ(orbxml_find_child(root, "ite"), nullptr);  // whole names only
  EXPECT_EQ(orbxml_get_child_at(root, 3), nullptr);
  EXPECT_EQ(orbxml_get_next_child(root, nullptr), a);

  int seen = 0;
  EXPECT_EQ(orbxml_for_each_child(root, stopAtSecond, &seen), orbxml_get_child_at(root, 1));

  // Setting an existing name again does not replace it; it adds a second attribute.
  // orbxml_find_attribute then returns the first one, "1".
  orbxml_set_attribute(a, "k", "1");
  orbxml_set_attribute(a, "k", "2");
  EXPECT_EQ(orbxml_get_attribute_count(a), 2);
  EXPECT_STREQ(orbxml_get_attribute_value(orbxml_find_attribute(a, "k")), "1");
  OrbxmlAttribute* second = orbxml_get_attribute_at(a, 1);
  // The removed attribute is returned detached and is then freed by the caller.
  EXPECT_EQ(orbxml_remove_attribute(a, second), second);
  orbxml_free_attribute(second);
  EXPECT_EQ(orbxml_get_attribute_count(a), 1);

  // Removing the first child makes the next one first, without a previous link.
  EXPECT_EQ(orbxml_remove_child(root, a), a);
  EXPECT_EQ(orbxml_get_next_child(root, nullptr)->previous, nullptr);
  EXPECT_EQ(orbxml_remove_child(root, a), a);  // not its child any more: left alone
  orbxml_free_node(a);
  EXPECT_EQ(orbxml_get_child_count(root), 2);

  orbxml_set_text(b, "t<");
  // Kind 1 gives a CDATA section in the output. The out-of-range kind 7 leaves the kind at 1.
  orbxml_set_text_kind(b, 1);
  orbxml_set_text_kind(b, 7);  // ignored
  EXPECT_NE(textOf(doc).find("<item><![CDATA[t<]]></item>"), std::string::npos);

  EXPECT_EQ(orbxml_remove_root(doc), root);  // attached with set_root: detached
  EXPECT_EQ(orbxml_get_root(doc), nullptr);
  // After detaching, the root no longer belongs to doc, so it is freed separately before the
  // document.
  orbxml_free_node(root);
  orbxml_free_document(doc);

  Doc parsed("<?xml version=\"1.0\"?><r/>");
  OrbxmlNode* proot = parsed.root();
  // Because the parsed root stays attached, the Doc destructor frees it along with the document.
  EXPECT_EQ(orbxml_remove_root(parsed.node), proot);  // a parsed root has no parent: stays
  EXPECT_EQ(parsed.root(), proot);
}


TEST(OrbxmlTree, AppendingANodeThatIsLinkedOrAnAncestorIsRefused) {
  // doc: <r><a><b/></a></r>; a second tree <o><c/></o>.
  OrbxmlNode* doc = orbxml_create_document();
  OrbxmlNode* r = orbxml_set_root(doc, orbxml_create_element("r"));
  OrbxmlNode* a = orbxml_add_element(r, "a");
  OrbxmlNode* b = orbxml_add_element(a, "b");
  OrbxmlNode* o = orbxml_create_element("o");
  OrbxmlNode* c = orbxml_add_element(o, "c");
  // The parsed text has a second top-level element <t/> after <p>, reached through the root's next
  // link. `s` is the <s/> element inside <q>.
  Doc parsed("<?xml version=\"1.0\"?><p><q><s/></q></p><t/>");
  ASSERT_NE(parsed.root(), nullptr);
  OrbxmlNode* s = orbxml_get_child_at(orbxml_get_child_at(parsed.root(), 0), 0);
  // The text written before the attempts is kept to show afterwards that every refused append left
  // the tree unchanged.
  const std::string before = textOf(doc);
  const struct {
    OrbxmlNode* parent;
    OrbxmlNode* child;
    const char* what;
  } refused[] = {
      {a, a, "itself"},
      {b, a, "its parent"},
      {b, r, "the root above it"},
      {o, b, "a child of another tree"},
      {o, doc, "a document"},
      {s, parsed.root(), "a parsed root below itself"},
      {o, parsed.root()->next, "a parsed top-level sibling"},
  };
  OrbxmlNode* spare = orbxml_create_document();
  for (const auto& t : refused) {
    ASSERT_EQ(orbxml_append_child(t.parent, t.child), nullptr) << t.what;
    // Each refused child is also refused as the root of a fresh document, except the parsed root.
    if (t.child != parsed.root()) EXPECT_EQ(orbxml_set_root(spare, t.child), nullptr) << t.what;
  }
  orbxml_free_document(spare);
  EXPECT_EQ(textOf(doc), before);
  EXPECT_EQ(orbxml_get_child_count(o), 1);
  // The parsed document still writes both of its top-level elements, in their original order.
  EXPECT_EQ(textOf(parsed.node), "<?xml version=\"1.0\"?>\n<p>\n\t<q>\n\t\t<s />\n\t</q>\n</p>\n<t />\n");

  // Once detached it goes anywhere, the root of another document too.
  ASSERT_EQ(orbxml_remove_child(a, b), b);
  // The node appended to `o` goes after c, and its previous link now points to c.
  EXPECT_EQ(orbxml_append_child(o, b), b);
  EXPECT_EQ(orbxml_get_child_at(o, 1), b);
  EXPECT_EQ(b->previous, c);
  OrbxmlNode* other = orbxml_create_document();
  // `other` takes `a` as its root and frees it with itself, so `a` needs no free of its own.
  EXPECT_EQ(orbxml_set_root(other, orbxml_remove_child(r, a)), a);
  orbxml_free_document(other);
  // Freeing `o` releases c and the moved b with it, and doc then holds only r.
  orbxml_free_node(o);
  orbxml_free_document(doc);
}

}  // namespace
