// The script XML classes over the runtime's XML tree. The tree belongs to a shared document record that the
// DOMDocument object, every node object and every list over it hold: the tree is freed after the last of them is
// finalized, whatever order the collector takes. The record also knows every node object and list that points
// into its tree, so that removing a subtree turns their view of it into nothing instead of freed memory.
#include "js_sys_xml_parser.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "js_sys_path.h"
#include "js_ui_util.h"
#include "orbxml.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

// Module name carried by every error this file records.
const char kModule[] = "JsSysXMLParser";

struct domnode_private_t;
struct domnodelist_private_t;

// A tree and whoever points into it.
struct XmlDocument {
    OrbxmlNode* root = nullptr;  // the document node; null when the text did not parse
    // Number of document, node and list records holding this tree; releaseDocument frees the tree
    // and this record when the count reaches zero. Example: a DOMDocument and two DOMNodes made
    // from it give 3, and whichever of the three is finalized last frees the tree.
    int holders = 0;
    // Sets: a script may keep many thousands of node objects, and each one's finalizer takes itself out.
    std::unordered_set<domnode_private_t*> nodes;
    // Every list record over this tree; childLeaves and subtreeFreed walk it before a node leaves
    // its parent or is freed.
    std::unordered_set<domnodelist_private_t*> lists;
};

// The XMLDOM object's record: only the widget context, which file reading uses and every document
// it makes receives.
struct xmldom_private_t {
    WidgetContext* context;
};

// Holds one count on its XmlDocument. The document is never null here, since wrapDocument and
// constructDocument both give up the record when the XmlDocument cannot be made.
struct domdocument_private_t {
    WidgetContext* context;
    XmlDocument* document;
};

struct domnode_private_t {
    WidgetContext* context;
    OrbxmlNode* element;  // null for a node without element
    // Position of attribute among the element's attributes; -1 with a null attribute stands before
    // the first, and getAttributeName walks on from here.
    int attributeIndex;
    OrbxmlAttribute* attribute;
    XmlDocument* document;  // null for a node without element
    bool filling;           // the object's own properties are being set from the element
};

// Array form: source is an array of nodes and count its length. Live form: source is a one-word cell holding
// the parent and count is -1.
struct domnodelist_private_t {
    WidgetContext* context;
    void* source;
    int count;
    // Index and member last reached by moveTo. A list starts at -1 and null, before its first
    // member, and falls back to them when its view of the tree changes.
    int cursorIndex;
    OrbxmlNode* cursor;
    XmlDocument* document;
};

// Node records alive: wrapNode and constructNode add one, releaseNodeRecord takes one away, and
// js_xml_live_node_count reports it.
int g_liveNodes = 0;

// A null document passes through, so a node of no document holds nothing and releases nothing.
XmlDocument* holdDocument(XmlDocument* document) {
    if (document) document->holders++;
    return document;
}

// Nothing is freed while another holder remains; the last release frees the tree and the record
// together.
void releaseDocument(XmlDocument* document) {
    if (!document || --document->holders > 0) return;
    orbxml_free_document(document->root);
    delete document;
}

// Erasing a record that is not in the set changes nothing.
template <typename T>
void forget(std::unordered_set<T*>& records, T* record) {
    records.erase(record);
}

// Records the error with this module's name and the source line, sets the result to null when one
// is given, and answers JS_FALSE.
JSBool fail(int code, const char* message, int line, jsval* rval) {
    widget_set_error(code, message, kModule, line);
    if (rval) *rval = JSVAL_NULL;
    return JS_FALSE;
}

bool isText(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }
bool isInteger(jsval v) { return JSVAL_IS_INT(v) && !JSVAL_IS_VOID(v); }

// The bytes of a string argument; null when it cannot be read.
const char* textOf(JSContext* cx, jsval v) {
    JSString* str = js_value_to_string(cx, v);
    return str ? widget_get_js_string_bytes(str) : nullptr;
}

// A reference into the list's one-word cell, so subtreeFreed can null the parent in place while
// the list lives.
OrbxmlNode*& liveParent(domnodelist_private_t* list) { return *static_cast<OrbxmlNode**>(list->source); }

// Only live lists carry -1; constructList's list has count 0 and no source, which makes an empty
// array-form list.
bool isLive(const domnodelist_private_t* list) { return list->count < 0; }

// ---- Keeping views of removed or moved nodes away from them. ----

void collectSubtree(OrbxmlNode* node, std::unordered_set<OrbxmlNode*>* out) {
    // An explicit stack instead of recursion, so a deep tree costs heap rather than call depth.
    // The starting node itself is included.
    std::vector<OrbxmlNode*> pending{node};
    while (!pending.empty()) {
        OrbxmlNode* n = pending.back();
        pending.pop_back();
        out->insert(n);
        for (OrbxmlNode* c = n->firstChild; c; c = c->next) pending.push_back(c);
    }
}

// The child leaves the children of parent (removed, or moved elsewhere): live lists of parent and lists whose
// cursor stands on the child start again from before their first member.
void childLeaves(XmlDocument* document, OrbxmlNode* parent, OrbxmlNode* child) {
    // A live list's cursor index counts positions among the parent's children, and the leaving
    // child shifts every later one. Example: with children A, B and C and the cursor on C at 2, B
    // leaves and C then stands at 1, so the cursor restarts instead of keeping a wrong index.
    // Array lists keep their members and restart only when their cursor is the child.
    for (domnodelist_private_t* list : document->lists) {
        if ((isLive(list) && liveParent(list) == parent) || list->cursor == child) {
            list->cursorIndex = -1;
            list->cursor = nullptr;
        }
    }
}

// The subtree is about to be freed: every view of a node in it becomes a view of nothing.
void subtreeFreed(XmlDocument* document, OrbxmlNode* top) {
    // The subtree is collected once, so each record below costs one lookup.
    std::unordered_set<OrbxmlNode*> gone;
    collectSubtree(top, &gone);
    for (domnode_private_t* node : document->nodes) {
        // Such a node keeps its object and record but loses its element and attribute cursor, so
        // its methods then answer null, 0 or nothing.
        if (gone.count(node->element)) {
            node->element = nullptr;
            node->attribute = nullptr;
            node->attributeIndex = -1;
        }
    }
    for (domnodelist_private_t* list : document->lists) {
        if (gone.count(list->cursor)) {
            list->cursorIndex = -1;
            list->cursor = nullptr;
        }
        // A live list over a removed parent answers length 0 from then on.
        if (isLive(list)) {
            if (gone.count(liveParent(list))) liveParent(list) = nullptr;
        } else {
            // Array members keep their slots, so the length stays the same, but a removed member
            // reads as null.
            auto** members = static_cast<OrbxmlNode**>(list->source);
            for (int i = 0; i < list->count; i++)
                if (gone.count(members[i])) members[i] = nullptr;
        }
    }
}

// ---- Classes and wrapping. ----

JSBool nodeGetProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
// Declared ahead because the class tables below name these hooks and finalizers.
JSBool nodeSetProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
void finalizeDom(JSContext* cx, JSObject* obj);
void finalizeDocument(JSContext* cx, JSObject* obj);
void finalizeNode(JSContext* cx, JSObject* obj);
void finalizeList(JSContext* cx, JSObject* obj);

JSClass g_domClass = {"XMLDOM",         JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                      js_property_stub, js_property_stub,    js_enumerate_stub, js_resolve_stub,
                      js_convert_stub,  finalizeDom,         JSCLASS_NO_OPTIONAL_MEMBERS};
JSClass g_documentClass = {"DOMDocument",    JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                           js_property_stub, js_property_stub,    js_enumerate_stub, js_resolve_stub,
                           js_convert_stub,  finalizeDocument,    JSCLASS_NO_OPTIONAL_MEMBERS};
// Only DOMNode fills the getProperty and setProperty slots, with nodeGetProperty and
// nodeSetProperty.
JSClass g_nodeClass = {"DOMNode",        JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       nodeGetProperty,  nodeSetProperty,     js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,  finalizeNode,        JSCLASS_NO_OPTIONAL_MEMBERS};
JSClass g_listClass = {"DOMNodeList",    JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       js_property_stub, js_property_stub,    js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,  finalizeList,        JSCLASS_NO_OPTIONAL_MEMBERS};

// Tiny ids that the hooks receive as the property id of tagName and content.
enum NodeProperty { kTagName, kContent };
// Defined on the node prototype by initializeClasses and on each wrapped node by wrap.
JSPropertySpec g_nodeProperties[] = {
    {"tagName", kTagName, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"content", kContent, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// Declared ahead because the method tables are defined after all the methods.
extern JSFunctionSpec g_domFunctions[];
extern JSFunctionSpec g_documentFunctions[];
extern JSFunctionSpec g_nodeFunctions[];
extern JSFunctionSpec g_listFunctions[];

// The class check gives null for an object of another class, so a method called on such an object
// fails with kNoPrivate.
template <typename Record>
Record* recordOf(JSContext* cx, JSObject* obj, JSClass* clasp) {
    return static_cast<Record*>(js_get_instance_private(cx, obj, clasp, nullptr));
}

// A new object of the class whose parent is the caller's object, with the class's functions (and properties)
// and the record attached; null, with the record released by the caller's release function, when it cannot be
// made.
template <typename Record>
JSObject* wrap(JSContext* cx, JSObject* parent, JSClass* clasp, JSFunctionSpec* functions,
               JSPropertySpec* properties, Record* record, void (*release)(Record*)) {
    // The caller hands the record over: on each failure path it is released here, so callers do
    // not free it again.
    JSObject* obj = js_new_object(cx, clasp, nullptr, parent);
    if (!obj || !js_define_functions(cx, obj, functions) ||
        (properties && !js_define_const_doubles(cx, obj, properties))) {
        release(record);
        return nullptr;
    }
    // An object without its record is not answered; the record is released and null returned.
    if (!js_set_private(cx, obj, record)) {
        release(record);
        wp_printf("[JSERR] [%s][%d]\n", kModule, __LINE__);
        wp_printf("fail to set private");
        return nullptr;
    }
    return obj;
}

// Gives back the document record's one count, which may free the tree.
void releaseDocumentRecord(domdocument_private_t* record) {
    releaseDocument(record->document);
    delete record;
}

// The record leaves the set before its count is given back, because the release may delete the
// XmlDocument that owns the set. g_liveNodes drops here, so wrap's failure path also undoes
// wrapNode's count.
void releaseNodeRecord(domnode_private_t* record) {
    if (record->document) forget(record->document->nodes, record);
    releaseDocument(record->document);
    delete record;
    g_liveNodes--;
}

// Same order as for nodes. The source is freed by its form: a live cell came from new, an array
// from the XML library.
void releaseListRecord(domnodelist_private_t* record) {
    if (record->document) forget(record->document->lists, record);
    releaseDocument(record->document);
    if (isLive(record))
        delete static_cast<OrbxmlNode**>(record->source);
    else
        orbxml_free(record->source);
    delete record;
}

// A DOMDocument over the tree (a null tree makes a document whose methods answer null).
JSObject* wrapDocument(JSContext* cx, JSObject* parent, WidgetContext* context, OrbxmlNode* tree) {
    // Both allocations come before the tree is attached; if either fails, the tree is freed here,
    // so the caller does not free it. If wrap fails, releaseDocumentRecord drops the single count
    // to zero and frees the tree then.
    auto* document = new (std::nothrow) XmlDocument;
    auto* record = new (std::nothrow) domdocument_private_t{context, holdDocument(document)};
    if (!document || !record) {
        delete document;
        delete record;
        orbxml_free_document(tree);
        return nullptr;
    }
    // From here the tree belongs to the XmlDocument.
    document->root = tree;
    return wrap(cx, parent, &g_documentClass, g_documentFunctions, nullptr, record, releaseDocumentRecord);
}

// A DOMNode over the element of the document, its tagName and content filled from the element.
JSObject* wrapNode(JSContext* cx, JSObject* parent, WidgetContext* context, XmlDocument* document,
                   OrbxmlNode* element) {
    // filling starts true, so setting content below does not write the text back into the element
    // through nodeSetProperty.
    auto* record = new (std::nothrow) domnode_private_t{context, element, -1, nullptr, holdDocument(document), true};
    if (!record) return nullptr;
    g_liveNodes++;
    // Registered before wrap so that a removal reaches it at once; wrap's failure path takes it
    // out again through releaseNodeRecord.
    if (document) document->nodes.insert(record);
    JSObject* obj = wrap(cx, parent, &g_nodeClass, g_nodeFunctions, g_nodeProperties, record, releaseNodeRecord);
    if (!obj) return nullptr;
    // A missing name sets tagName to null instead of failing.
    const char* name = orbxml_get_name(element);
    if (name)
        jsui_setStringProperty(cx, obj, "tagName", name);
    else
        jsui_setNullProperty(cx, obj, "tagName");
    // Without an element, content is null; otherwise it starts as the element's text.
    if (element)
        jsui_setStringProperty(cx, obj, "content", orbxml_get_text(element));
    else
        jsui_setNullProperty(cx, obj, "content");
    // From here on, assigning content writes to the element.
    record->filling = false;
    return obj;
}

// A list over an array of nodes (owned by the list) or, with count -1, over the parent's children.
JSObject* wrapList(JSContext* cx, JSObject* parent, WidgetContext* context, XmlDocument* document, void* source,
                   int count) {
    // The record takes over source. When the record cannot be made, the source is freed here by
    // its form, so callers do not free it.
    auto* record = new (std::nothrow) domnodelist_private_t{context, source, count, -1, nullptr, holdDocument(document)};
    if (!record) {
        if (count < 0)
            delete static_cast<OrbxmlNode**>(source);
        else
            orbxml_free(source);
        return nullptr;
    }
    // Registered so that childLeaves and subtreeFreed reach it; a list of no document is
    // registered nowhere.
    if (document) document->lists.insert(record);
    return wrap(cx, parent, &g_listClass, g_listFunctions, nullptr, record, releaseListRecord);
}

// The answer of a method that makes an object: the object, or null with the allocation failure recorded.
JSBool answerObject(JSObject* obj, const char* failure, int line, jsval* rval) {
    if (!obj) return fail(JS_ERR_OUTOFMEMORY, failure, line, rval);
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

// Messages shared by the methods below.
const char kBadArgument[] = "Not Exist Argument";
const char kNoPrivate[] = "Fail to get private";
const char kDocumentFailed[] = "DOMDocument() allocation failed";
const char kNodeFailed[] = "DOMNode() allocation failed";

// ---- XMLDOM. ----

JSBool domParse(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2 || !isText(argv[0]) || !isInteger(argv[1])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    auto* dom = recordOf<xmldom_private_t>(cx, obj, &g_domClass);
    if (!dom) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    const char* text = textOf(cx, argv[0]);
    if (!text) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    // The parse result goes to wrapDocument even when it is null, so text that does not parse
    // still gives a DOMDocument, whose methods then answer null.
    return answerObject(wrapDocument(cx, obj, dom->context, orbxml_parse(text)), kDocumentFailed, __LINE__, rval);
}

// Reads a widget file by name and parses a zero-ended copy of its bytes.
JSBool domParseFile(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    auto* dom = recordOf<xmldom_private_t>(cx, obj, &g_domClass);
    if (!dom) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    const char* name = textOf(cx, argv[0]);
    if (!name) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    // Folder, "/", name and the terminating zero within 256 bytes, and nothing outside the widget's folder.
    char full[256];
    *rval = JSVAL_NULL;
    // An empty name, or one that jssys_full_path refuses, answers null without an error.
    if (!*name || !jssys_full_path(dom->context, name, full, sizeof full)) return JS_TRUE;
    int length = 0;
    void* bytes = widget_read_file(dom->context, name, &length);
    // A file that cannot be read answers undefined, as distinct from null for a refused name.
    if (!bytes) {
        *rval = JSVAL_VOID;
        return JS_TRUE;
    }
    // The parser reads up to a terminating zero, which a file's bytes need not have.
    auto* text = static_cast<char*>(wp_malloc(size_t(length > 0 ? length : 0) + 1));
    // A zero or negative length gives a one-byte text that holds only the terminating zero.
    if (text && length > 0) std::memcpy(text, bytes, size_t(length));
    // The file's bytes are given back as soon as they are copied, before parsing.
    widget_free_file(dom->context, bytes);
    if (!text) return fail(JS_ERR_OUTOFMEMORY, kDocumentFailed, __LINE__, rval);
    OrbxmlNode* tree = orbxml_parse(text);
    wp_free(text);
    return answerObject(wrapDocument(cx, obj, dom->context, tree), kDocumentFailed, __LINE__, rval);
}

// Answers a DOMDocument over a new empty tree.
JSBool domCreateDocument(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    auto* dom = recordOf<xmldom_private_t>(cx, obj, &g_domClass);
    if (!dom) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    OrbxmlNode* tree = orbxml_create_document();
    if (!tree) return fail(JS_ERR_OUTOFMEMORY, kDocumentFailed, __LINE__, rval);
    return answerObject(wrapDocument(cx, obj, dom->context, tree), kDocumentFailed, __LINE__, rval);
}

// ---- DOMDocument. ----

domdocument_private_t* documentOf(JSContext* cx, JSObject* obj) {
    return recordOf<domdocument_private_t>(cx, obj, &g_documentClass);
}

JSBool documentCreateNode(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domdocument_private_t* doc = documentOf(cx, obj);
    if (!doc) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    // Nothing gives such a node an element: it stays a node of no document.
    return answerObject(wrapNode(cx, obj, doc->context, nullptr, nullptr), kNodeFailed, __LINE__, rval);
}

// Answers null for a document whose text did not parse.
JSBool documentGetDocumentElement(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domdocument_private_t* doc = documentOf(cx, obj);
    if (!doc) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_NULL;
    // doc->document is never null here, but its root may be.
    OrbxmlNode* tree = doc->document->root;
    if (!tree) return JS_TRUE;
    OrbxmlNode* root = orbxml_get_root(tree);
    // A tree without a root element gets one named "root", so later calls find that same element.
    // If it cannot be attached, the new element is freed and an allocation failure is recorded.
    if (!root) {
        root = orbxml_create_element("root");
        if (!root || !orbxml_set_root(tree, root)) {
            orbxml_free_node(root);
            return fail(JS_ERR_OUTOFMEMORY, kNodeFailed, __LINE__, rval);
        }
    }
    return answerObject(wrapNode(cx, obj, doc->context, doc->document, root), kNodeFailed, __LINE__, rval);
}

// An array-form list of the element's direct children named exactly so; null when the array cannot be made.
JSBool childrenByName(JSContext* cx, JSObject* obj, WidgetContext* context, XmlDocument* document,
                      OrbxmlNode* element, jsval name, jsval* rval) {
    *rval = JSVAL_NULL;
    // The name is read before the element is checked, so an unreadable name is an error even on a
    // node without an element.
    const char* text = textOf(cx, name);
    if (!text) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    if (!element) return JS_TRUE;
    int count = 0;
    // The array and its count come from the XML library; from here the list owns the array and
    // frees it with orbxml_free.
    OrbxmlNode** members = orbxml_get_children_by_name(element, text, &count);
    if (!members) return JS_TRUE;
    return answerObject(wrapList(cx, obj, context, document, members, count), kDocumentFailed, __LINE__, rval);
}

JSBool documentGetElementsByTagName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domdocument_private_t* doc = documentOf(cx, obj);
    if (!doc) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    // Only the root element's direct children are searched, not deeper descendants.
    return childrenByName(cx, obj, doc->context, doc->document, orbxml_get_root(doc->document->root), argv[0], rval);
}

JSBool documentToXml(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domdocument_private_t* doc = documentOf(cx, obj);
    if (!doc) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_NULL;
    // A document whose text did not parse answers null.
    char* text = doc->document->root ? orbxml_to_text(doc->document->root) : nullptr;
    if (!text) return JS_TRUE;
    JSString* str = jsui_newString(cx, text);
    // The library's text is freed right after jsui_newString, whatever that answered.
    orbxml_free(text);
    if (str) *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

// ---- DOMNode. ----

domnode_private_t* nodeOf(JSContext* cx, JSObject* obj) { return recordOf<domnode_private_t>(cx, obj, &g_nodeClass); }

// Only content is checked, and only that the object has its record. The value read is the one
// stored on the object, which this hook leaves untouched.
JSBool nodeGetProperty(JSContext* cx, JSObject* obj, jsval id, jsval*) {
    if (!JSVAL_IS_INT(id) || JSVAL_TO_INT(id) != kContent) return JS_TRUE;
    if (!nodeOf(cx, obj)) return fail(JS_ERR_NULLPOINTER, "getting private fail..", __LINE__, nullptr);
    return JS_TRUE;
}

// Properties without a tiny id pass untouched.
JSBool nodeSetProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, "getting private fail..", __LINE__, nullptr);
    // tagName changes only the script property; content also becomes the element's text.
    if (JSVAL_TO_INT(id) != kContent || node->filling || !node->element || !isText(*vp)) return JS_TRUE;
    const char* text = textOf(cx, *vp);
    if (text) orbxml_set_text(node->element, text);
    return JS_TRUE;
}

// Each call makes a new DOMNode over the parent, so two calls answer different objects over one
// element.
JSBool nodeGetParentNode(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_NULL;
    OrbxmlNode* parent = orbxml_get_parent(node->element);
    // The document node above the root element is no element.
    if (!parent || !orbxml_get_name(parent)) return JS_TRUE;
    return answerObject(wrapNode(cx, obj, node->context, node->document, parent), kNodeFailed, __LINE__, rval);
}

// Answers a live list whose cell holds this element, so its length and members follow later
// additions and removals.
JSBool nodeGetChildNodes(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_NULL;
    if (!node->element) return JS_TRUE;
    // The cell is a separate allocation so that subtreeFreed can null the parent through it while
    // the list lives.
    auto* cell = new (std::nothrow) OrbxmlNode*(node->element);
    if (!cell) return fail(JS_ERR_OUTOFMEMORY, kDocumentFailed, __LINE__, rval);
    return answerObject(wrapList(cx, obj, node->context, node->document, cell, -1), kDocumentFailed, __LINE__, rval);
}

JSBool nodeGetElementsByTagName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    return childrenByName(cx, obj, node->context, node->document, node->element, argv[0], rval);
}

// True for an element with no parent, or whose parent has no name, which is the document node.
bool isTopLevel(OrbxmlNode* element) {
    OrbxmlNode* parent = orbxml_get_parent(element);
    return !parent || !orbxml_get_name(parent);
}

// Moves an element of the same document under this one; each refusal answers undefined without an
// error.
JSBool nodeAddChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_VOID;
    JSObject* childObj = JSVAL_TO_OBJECT(argv[0]);
    domnode_private_t* child = childObj ? nodeOf(cx, childObj) : nullptr;
    // Nodes without an element, or of another document, are refused.
    if (!child || !node->element || !child->element || child->document != node->document) return JS_TRUE;
    OrbxmlNode* element = child->element;
    // Never into its own subtree; a root element stays where it is.
    for (OrbxmlNode* p = node->element; p; p = orbxml_get_parent(p))
        if (p == element) return JS_TRUE;
    // Example for the walk above: when B is the parent of A, A.addChild(B) meets B on the way up
    // from A and is refused, and so is A.addChild(A).
    if (isTopLevel(element)) return JS_TRUE;
    OrbxmlNode* from = orbxml_get_parent(element);
    // Lists are told before the element leaves, while from is still its parent. The subtree is
    // moved, not freed, so node views of it stay valid.
    childLeaves(node->document, from, element);
    orbxml_remove_child(from, element);
    orbxml_append_child(node->element, element);
    return JS_TRUE;
}

JSBool nodeRemoveChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_VOID;
    int index = JSVAL_TO_INT(argv[0]);
    // Example: with 3 children, index 3 or -1 changes nothing.
    if (!node->element || index < 0 || index >= orbxml_get_child_count(node->element)) return JS_TRUE;
    OrbxmlNode* child = orbxml_get_child_at(node->element, index);
    if (!child) return JS_TRUE;
    // Views are updated before the subtree goes. subtreeFreed walks the child's links, which must
    // still be intact, and no record may keep a pointer into freed nodes.
    childLeaves(node->document, node->element, child);
    subtreeFreed(node->document, child);
    orbxml_remove_child(node->element, child);
    orbxml_free_node(child);
    return JS_TRUE;
}

// Answers 0 for a node without an element.
JSBool nodeGetAttributeCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = INT_TO_JSVAL(node->element ? orbxml_get_attribute_count(node->element) : 0);
    return JS_TRUE;
}

// Answers null outside 0 to count - 1. Example: after index 2, index 3 takes one step from the
// cursor, while index 1 restarts from before the first attribute and takes two.
JSBool nodeGetAttributeName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_NULL;
    int index = JSVAL_TO_INT(argv[0]);
    if (!node->element || index < 0 || index >= orbxml_get_attribute_count(node->element)) return JS_TRUE;
    // The cursor walks on from where it stands, and starts again when it lies beyond the index.
    if (node->attributeIndex > index || !node->attribute) {
        node->attributeIndex = -1;
        node->attribute = nullptr;
    }
    while (node->attributeIndex < index) {
        OrbxmlAttribute* next = orbxml_get_next_attribute(node->element, node->attribute);
        // If the attributes run out early, null is answered and the cursor stays on the last one
        // reached.
        if (!next) return JS_TRUE;
        node->attribute = next;
        node->attributeIndex++;
    }
    JSString* str = jsui_newString(cx, orbxml_get_attribute_name(node->attribute));
    if (str) *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

// Looks the attribute up by name and answers null when there is none.
JSBool nodeGetAttributeValue(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_NULL;
    const char* name = textOf(cx, argv[0]);
    if (!name) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    OrbxmlAttribute* attribute = node->element ? orbxml_find_attribute(node->element, name) : nullptr;
    if (!attribute) return JS_TRUE;
    JSString* str = js_new_string_copy_z(cx, orbxml_get_attribute_value(attribute));
    if (str) *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

// Replaces the value of an attribute already named so, or else adds one. Both strings are read
// first, so a bad one is an error even on a node without an element.
JSBool nodeSetAttribute(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2 || !isText(argv[0]) || !isText(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnode_private_t* node = nodeOf(cx, obj);
    if (!node) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = JSVAL_VOID;
    const char* name = textOf(cx, argv[0]);
    const char* value = textOf(cx, argv[1]);
    if (!name || !value) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    if (!node->element) return JS_TRUE;
    if (OrbxmlAttribute* existing = orbxml_find_attribute(node->element, name))
        orbxml_set_attribute_value(existing, value);
    else
        orbxml_set_attribute(node->element, name, value);
    return JS_TRUE;
}

// ---- DOMNodeList. ----

domnodelist_private_t* listOf(JSContext* cx, JSObject* obj) {
    return recordOf<domnodelist_private_t>(cx, obj, &g_listClass);
}

// A live list's length is counted anew on each call from its parent's current children, and is 0
// once that parent was removed.
int lengthOf(domnodelist_private_t* list) {
    if (!isLive(list)) return list->count;
    OrbxmlNode* parent = liveParent(list);
    return parent ? orbxml_get_child_count(parent) : 0;
}

// Moves the cursor to the index and answers its member; null, the cursor unchanged, outside the list.
OrbxmlNode* moveTo(domnodelist_private_t* list, int index) {
    // Outside the current length the cursor stays put. An array list indexes directly. A live list
    // walks on from the cursor when the cursor stands at or before the index, and from the start
    // otherwise: with the cursor at 1, index 3 takes two steps, while index 0 restarts and takes
    // one.
    if (index < 0 || index >= lengthOf(list)) return nullptr;
    if (!isLive(list)) {
        list->cursorIndex = index;
        list->cursor = static_cast<OrbxmlNode**>(list->source)[index];
        return list->cursor;
    }
    OrbxmlNode* parent = liveParent(list);
    int at = list->cursorIndex;
    OrbxmlNode* node = list->cursor;
    if (at > index || !node) {
        at = -1;
        node = nullptr;
    }
    while (at < index) {
        node = orbxml_get_next_child(parent, node);
        // A walk that ends early answers null and leaves the cursor as it was.
        if (!node) return nullptr;
        at++;
    }
    list->cursorIndex = at;
    list->cursor = node;
    return node;
}

// The member as a DOMNode, or null (a member whose subtree was removed is null too).
JSBool answerMember(JSContext* cx, JSObject* obj, domnodelist_private_t* list, OrbxmlNode* member, jsval* rval) {
    *rval = JSVAL_NULL;
    // An array slot nulled by a removal answers null.
    if (!member) return JS_TRUE;
    // Each answer is a new DOMNode over the member.
    return answerObject(wrapNode(cx, obj, list->context, list->document, member), kNodeFailed, __LINE__, rval);
}

// The cursor methods: the argument check, the record, then the member the step moves to.
JSBool walkList(JSContext* cx, JSObject* obj, bool argumentsFit, jsval* argv, jsval* rval,
                OrbxmlNode* (*step)(domnodelist_private_t* list, jsval* argv)) {
    if (!argumentsFit) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnodelist_private_t* list = listOf(cx, obj);
    if (!list) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    return answerMember(cx, obj, list, step(list, argv), rval);
}

JSBool listItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return walkList(cx, obj, argc == 1 && isInteger(argv[0]), argv, rval,
                    [](domnodelist_private_t* list, jsval* a) { return moveTo(list, JSVAL_TO_INT(a[0])); });
}

JSBool listGetFirstNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return walkList(cx, obj, argc == 0, argv, rval, [](domnodelist_private_t* list, jsval*) { return moveTo(list, 0); });
}

// An empty list asks for index -1, which moveTo answers with null.
JSBool listGetLastNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return walkList(cx, obj, argc == 0, argv, rval,
                    [](domnodelist_private_t* list, jsval*) { return moveTo(list, lengthOf(list) - 1); });
}

// Back one from the cursor; nothing at the first member or without cursor.
JSBool listGetPreviousSibling(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return walkList(cx, obj, argc == 0, argv, rval, [](domnodelist_private_t* list, jsval*) {
        return list->cursorIndex >= 1 ? moveTo(list, list->cursorIndex - 1) : nullptr;
    });
}

// On one from the cursor (the first member without cursor); nothing past the last.
JSBool listGetNextSibling(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Without a cursor the index is 0, so this answers the first member.
    return walkList(cx, obj, argc == 0, argv, rval,
                    [](domnodelist_private_t* list, jsval*) { return moveTo(list, list->cursorIndex + 1); });
}

JSBool listGetLength(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, kBadArgument, __LINE__, rval);
    domnodelist_private_t* list = listOf(cx, obj);
    if (!list) return fail(JS_ERR_NULLPOINTER, kNoPrivate, __LINE__, rval);
    *rval = INT_TO_JSVAL(lengthOf(list));
    return JS_TRUE;
}

// ---- Finalizers. ----

void finalizeDom(JSContext* cx, JSObject* obj) { delete static_cast<xmldom_private_t*>(js_get_private(cx, obj)); }

// The record is taken without a class check, because only this class's objects reach this
// finalizer.
void finalizeDocument(JSContext* cx, JSObject* obj) {
    if (auto* record = static_cast<domdocument_private_t*>(js_get_private(cx, obj))) releaseDocumentRecord(record);
}

void finalizeNode(JSContext* cx, JSObject* obj) {
    auto* record = static_cast<domnode_private_t*>(js_get_private(cx, obj));
    if (!record) return;
    // The count before the release decides the print: with 20 before it, 19 is printed.
    int before = g_liveNodes;
    releaseNodeRecord(record);
    if (before % 10 == 0) wp_printf("js_DOMNode_finalize %d\n", g_liveNodes);
}

void finalizeList(JSContext* cx, JSObject* obj) {
    if (auto* record = static_cast<domnodelist_private_t*>(js_get_private(cx, obj))) releaseListRecord(record);
}

// Null-terminated method tables, one for each class.
JSFunctionSpec g_domFunctions[] = {
    {"parse", domParse, 0, 0, 0},
    {"parseFile", domParseFile, 0, 0, 0},
    {"createDocument", domCreateDocument, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};
JSFunctionSpec g_documentFunctions[] = {
    {"createNode", documentCreateNode, 0, 0, 0},
    {"getDocumentElement", documentGetDocumentElement, 0, 0, 0},
    {"getElementsByTagName", documentGetElementsByTagName, 0, 0, 0},
    {"toXML", documentToXml, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};
JSFunctionSpec g_nodeFunctions[] = {
    {"getParentNode", nodeGetParentNode, 0, 0, 0},
    {"getChildNodes", nodeGetChildNodes, 0, 0, 0},
    {"getElementsByTagName", nodeGetElementsByTagName, 0, 0, 0},
    {"addChild", nodeAddChild, 0, 0, 0},
    {"removeChild", nodeRemoveChild, 0, 0, 0},
    {"getAttributeCount", nodeGetAttributeCount, 0, 0, 0},
    {"getAttributeName", nodeGetAttributeName, 0, 0, 0},
    {"getAttributeValue", nodeGetAttributeValue, 0, 0, 0},
    {"setAttribute", nodeSetAttribute, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};
JSFunctionSpec g_listFunctions[] = {
    {"getLength", listGetLength, 0, 0, 0},
    {"item", listItem, 0, 0, 0},
    {"getFirstNode", listGetFirstNode, 0, 0, 0},
    {"getLastNode", listGetLastNode, 0, 0, 0},
    {"getPreviousSibling", listGetPreviousSibling, 0, 0, 0},
    {"getNextSibling", listGetNextSibling, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// ---- Constructors: the widget object is the one argument. ----

// The widget's context from the constructor's arguments; null with the failure recorded.
WidgetContext* constructorContext(JSContext* cx, uintN argc, jsval* argv) {
    // Each constructor takes the widget object as its one argument.
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0])) {
        fail(JS_ERR_INVALIDPARAM, "XMLDOM() invalid parameter", __LINE__, nullptr);
        return nullptr;
    }
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) fail(JS_ERR_NULLPOINTER, "have no native object", __LINE__, nullptr);
    return context;
}

// The XMLDOM record keeps only the widget context.
JSBool constructDom(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    WidgetContext* context = constructorContext(cx, argc, argv);
    if (!context) return JS_FALSE;
    auto* record = new (std::nothrow) xmldom_private_t{context};
    if (!record) return fail(JS_ERR_OUTOFMEMORY, "XMLDOM() allocation failed", __LINE__, nullptr);
    js_set_private(cx, obj, record);
    return JS_TRUE;
}

// A script-made DOMDocument starts with an empty tree. Each allocation runs only when the one
// before it succeeded, so a null record covers all three failures.
JSBool constructDocument(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    WidgetContext* context = constructorContext(cx, argc, argv);
    if (!context) return JS_FALSE;
    OrbxmlNode* tree = orbxml_create_document();
    auto* document = tree ? new (std::nothrow) XmlDocument : nullptr;
    auto* record = document ? new (std::nothrow) domdocument_private_t{context, holdDocument(document)} : nullptr;
    if (!record) {
        delete document;
        orbxml_free_document(tree);
        return fail(JS_ERR_OUTOFMEMORY, kDocumentFailed, __LINE__, nullptr);
    }
    document->root = tree;
    js_set_private(cx, obj, record);
    return JS_TRUE;
}

// A node of no element and no document, registered in no set; its tagName and content are set to
// null while filling is true.
JSBool constructNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    WidgetContext* context = constructorContext(cx, argc, argv);
    if (!context) return JS_FALSE;
    auto* record = new (std::nothrow) domnode_private_t{context, nullptr, -1, nullptr, nullptr, true};
    if (!record) return fail(JS_ERR_OUTOFMEMORY, kNodeFailed, __LINE__, nullptr);
    g_liveNodes++;
    js_set_private(cx, obj, record);
    jsui_setNullProperty(cx, obj, "tagName");
    jsui_setNullProperty(cx, obj, "content");
    record->filling = false;
    return JS_TRUE;
}

// An empty array-form list: its length is 0 and each member is null.
JSBool constructList(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    WidgetContext* context = constructorContext(cx, argc, argv);
    if (!context) return JS_FALSE;
    auto* record = new (std::nothrow) domnodelist_private_t{context, nullptr, 0, -1, nullptr, nullptr};
    if (!record) return fail(JS_ERR_OUTOFMEMORY, "DOMNodeList() allocation failed", __LINE__, nullptr);
    js_set_private(cx, obj, record);
    return JS_TRUE;
}

// Defines the four classes on the global object and stops at the first failure; answers 0 or -1.
int initializeClasses(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    bool ok = js_init_class(cx, global, nullptr, &g_domClass, constructDom, 1, nullptr, g_domFunctions, nullptr,
                            nullptr) &&
              js_init_class(cx, global, nullptr, &g_documentClass, constructDocument, 0, nullptr,
                            g_documentFunctions, nullptr, nullptr) &&
              js_init_class(cx, global, nullptr, &g_nodeClass, constructNode, 0, g_nodeProperties, g_nodeFunctions,
                            nullptr, nullptr) &&
              js_init_class(cx, global, nullptr, &g_listClass, constructList, 0, nullptr, g_listFunctions, nullptr,
                            nullptr);
    return ok ? 0 : -1;
}

}  // namespace

// Each new widget context gets the four classes through this initializer.
int js_xml_handler_register(void) { return widget_add_class_initializer(initializeClasses, nullptr); }

// The number of node records alive.
int js_xml_live_node_count(void) { return g_liveNodes; }
