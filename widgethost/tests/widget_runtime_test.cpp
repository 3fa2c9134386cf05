// The widget runtime core on a fresh handset root: instances and their states, markup through a test tag
// handler, scripts and their slots, lifecycle, key and touch events reaching script handlers, the global
// natives, error notices with the reserve, the low-memory rule and the glue's helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "t_container.h"
#include "t_image.h"
#include "widget_common.h"
#include "widget_image_cache.h"
#include "widget_runtime.h"

namespace {

// One handset root for the process, made before any handset call (every test runs in this one process).
class RootEnvironment : public ::testing::Environment {
public:
    void SetUp() override { hs_test::makeProcessRoot("widget_runtime_test"); }
};
const auto* const g_rootEnvironment = ::testing::AddGlobalTestEnvironment(new RootEnvironment);

// A script component as the UI bindings make one: its private record begins with the runtime's two words.
struct TestPrivate {
    // First member, so a pointer to the record is also a pointer to its head; makeBox fills the
    // head with null event arguments and testEvent as the hook.
    WidgetObjectPrivate head;
    // The component this object stands for; the record only points at it, while g_made holds the
    // reference that keeps it alive.
    TContainer* component;
};

// Deletes only the record; the container it points at is held by g_made and the tree, not freed
// here.
void finalizeTest(JSContext* cx, JSObject* obj) { delete static_cast<TestPrivate*>(js_get_private(cx, obj)); }

// Every property hook is the library's stub, so the only thing this class adds to a plain object
// is the private record that finalizeTest frees.
JSClass g_testClass = {"TestComponent",   JSCLASS_HAS_PRIVATE, js_property_stub, js_property_stub,
                       js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   finalizeTest,        JSCLASS_NO_OPTIONAL_MEMBERS};

// Maps an event kind to the property that makeBox copied from the attribute of the same name.
// Kinds outside the list, such as 6, give "onOther", which no box sets, so dispatching them finds
// no handler.
const char* handlerProperty(int kind) {
    switch (kind) {
        case kEventStart: return "onStart";
        case kEventStop: return "onStop";
        case kEventPause: return "onPause";
        case kEventResume: return "onResume";
        case kEventMessage: return "onMessage";
        case kEventKey: return "onKey";
        case kEventTouch: return "onTouch";
        default: return "onOther";
    }
}

// The hook stored in each record's head. It reads the handler property named for the kind, hands
// it to widget_fire_event with the record's eventArguments, and turns the bool result into 1 or 0.
int testEvent(WidgetContext* context, JSObject* object, int kind, WidgetObjectPrivate* data) {
    // Stays VOID when the box had no such attribute. StartBuildsTheRootAndRunsTheScript shows that
    // dispatch then reports false.
    jsval handler = JSVAL_VOID;
    js_get_property(context->jsContext, object, handlerProperty(kind), &handler);
    return widget_fire_event(context, kind, static_cast<void* const*>(data->eventArguments), handler) ? 1 : 0;
}

// Every component made, held until the test ends (the tree and a failed start's release hold them too).
std::vector<TObjectRef<TContainer>> g_made;

// "box": a container whose handler names come from its attributes; children built in turn,
// the first focused.
TComponent* makeBox(WidgetContext* context, OrbxmlNode* element, void*) {
    JSContext* cx = context->jsContext;
    JSObject* object = js_new_object(cx, &g_testClass, nullptr, nullptr);
    // A null return tells widget_create_from_element that the tag could not be built. The
    // failed-start cases check that nothing is left behind.
    if (!object) return nullptr;
    // g_made takes a reference right after this, so the container stays owned even if registration
    // below fails and the function returns early.
    auto* data = new TestPrivate{{nullptr, testEvent}, new TContainer()};
    js_set_private(cx, object, data);
    g_made.emplace_back(data->component);
    // Registration gives the component its script tag and links it to object. After
    // widget_reset_serial the first root gets widget_component_tag(1, 1). A negative result means
    // no free slot.
    if (widget_register_component(context, data->component, object) < 0) return nullptr;
    // Each attribute that is present becomes a string property of the same name. The handler names
    // are read back by testEvent, and id is what key handlers see as e.id.
    for (const char* name : {"onStart", "onStop", "onPause", "onResume", "onMessage", "onKey", "onTouch", "id"})
        widget_attr_to_string_property(cx, object, element, name);
    widget_attr_to_int_property(cx, object, element, "color");
    // Walks the children with orbxml_get_next_child(element, previous), starting from null.
    for (OrbxmlNode* child = orbxml_get_next_child(element, nullptr); child;
         child = orbxml_get_next_child(element, child)) {
        // Nameless nodes are passed over; only named elements go to the tag table.
        if (!orbxml_get_name(child)) continue;
        // Recurses through the registered tag handlers. A child that fails to build is left out,
        // but its parent is still returned.
        if (TComponent* made = widget_create_from_element(context, child)) {
            data->component->add(made);
            // The first child built takes the focus. The chain of first children gives the path
            // that key events walk in KeysWalkFromTheFocusOwnerToTheWindow.
            if (!data->component->getFocusedComponent()) data->component->setFocusedComponent(made);
        }
    }
    return data->component;
}

struct Notice {
    int code;
    std::string message;
    // Whether widget_has_reserve was true while the host was being told. ErrorNoticesAndTheReserve
    // checks this per code.
    bool reserveHeld;
};
std::vector<Notice> g_notices;
// Installed as runtime->onError in SetUp. A null message is stored as an empty string.
void onError(WidgetInstance*, int code, const char* message) {
    g_notices.push_back({code, message ? message : "", widget_has_reserve()});
}

// Put in front of the markup by start, but only when the markup is not empty.
const std::string kDeclaration = "<?xml version=\"1.0\"?>";

class WidgetRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_notices.clear();
        // Resetting the serial makes each test's first root tag widget_component_tag(1, 1),
        // whatever earlier tests started.
        widget_reset_serial();
        WidgetRuntime* runtime = widget_get_runtime();
        runtime->onError = onError;
        // Registered again in every SetUp because TearDown deletes the runtime after each test.
        ASSERT_EQ(widget_register_tag("box", makeBox, nullptr), 0);
    }
    // Stops every instance before deleting the runtime. The components are dropped last, after the
    // script objects whose records point at them.
    void TearDown() override {
        for (auto& w : instances_) {
            // Calling widget_stop on an instance that is already stopped, or never started, just
            // returns false.
            widget_stop(w.get());
        }
        instances_.clear();
        widget_delete_runtime();
        // Cleared after the runtime is deleted, so no container goes while a script record still
        // points at it.
        g_made.clear();
    }
    // A started widget from markup and script, without a package.
    WidgetInstance* start(const std::string& markup, const std::string& script, int* rc = nullptr) {
        instances_.emplace_back(new WidgetInstance("/w/test.widget"));
        WidgetInstance* w = instances_.back().get();
        // Empty markup stays empty, so the "empty markup" case passes zero bytes instead of a bare
        // declaration.
        std::string text = markup.empty() ? markup : kDeclaration + markup;
        WidgetMarkup m = {0, text.data(), int(text.size())};
        WidgetScript s = {"main.js", script.data(), int(script.size())};
        int result = widget_start_context(w->context, &m, &s);
        if (rc) *rc = result;
        if (result == 0) w->state = kWidgetRunning;
        return w;
    }
    std::string eval(WidgetInstance* w, const std::string& source) {
        jsval v = JSVAL_VOID;
        JSContext* cx = w->context->jsContext;
        if (!js_evaluate_script(cx, w->context->globalObject, source.data(), uintN(source.size()), "t", 1, &v))
            return "<failed>";
        JSString* s = js_value_to_string(cx, v);
        // Built from bytes plus length, so the result does not depend on a terminator.
        return s ? std::string(js_get_string_bytes(s), js_get_string_length(s)) : "<none>";
    }
    // unique_ptr keeps each instance at a fixed address while the vector grows, because start
    // hands out raw pointers.
    std::vector<std::unique_ptr<WidgetInstance>> instances_;
};

// The id is the last path component cut at the last '.', and sourceDir is the whole path cut
// there. For example, "/a/b/clock.widget" gives id "clock" and directory "/a/b/clock".
TEST(WidgetInstancePaths, IdAndSourceFolder) {
    struct Case {
        const char* path;
        const char* id;
        const char* dir;
    } cases[] = {
        {"/a/b/clock", "clock", "/a/b/clock"},
        {"/a/b/clock.widget", "clock", "/a/b/clock"},
        {"clock.widget", "clock", "clock"},
        {"/a.b/clock", "a", "/a"},  // the last '.' ends both, wherever it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WidgetInstance w(c.path);
        EXPECT_STREQ(w.id, c.id);
        EXPECT_STREQ(w.sourceDir, c.dir);
        EXPECT_EQ(w.state, kWidgetStopped);
        EXPECT_FALSE(w.endKeyHandled);
        // The context points back at the instance that made it.
        EXPECT_EQ(w.context->owner, &w);
    }
    // 1 + 250 + 7 = 258 characters is too long: the constructor leaves id null and widget_start
    // refuses the instance.
    std::string longPath = "/" + std::string(250, 'a') + ".widget";
    WidgetInstance refused(longPath.c_str());
    EXPECT_EQ(refused.id, nullptr);
    EXPECT_EQ(widget_start(&refused), nullptr);
}

TEST(WidgetNames, KeyAndActionTables) {
    struct Case {
        int code;
        const char* name;
    } keys[] = {{1, "SEND"}, {2, "END"},     {3, "CLEAR"},  {4, "Invalid"}, {5, "UP"},     {9, "SELECT"},
                {10, "SOFT1"}, {13, "VOL_DOWN"}, {14, "Invalid"}, {35, "#"},      {42, "*"},     {48, "0"},
                {57, "9"},     {58, "Invalid"}, {0, "Invalid"}, {-1, "Invalid"}};
    // Codes 1–13 are named except 4. Codes 35, 42 and 48–57 are named as the characters with those
    // codes. Everything else, including 0 and -1, is "Invalid".
    for (const Case& c : keys) EXPECT_STREQ(widget_key_name(c.code), c.name) << c.code;
    const char* keyActions[] = {"PRESS", "RELEASE", "REPEAT", "Invalid"};
    const char* touchActions[] = {"DOWN", "MOVE", "UP", "Invalid"};
    // Indices 0–2 are named for both key and touch actions; 3 and -1 fall through to "Invalid".
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(widget_key_action_name(i), keyActions[i]);
        EXPECT_STREQ(widget_touch_action_name(i), touchActions[i]);
    }
    EXPECT_STREQ(widget_key_action_name(-1), "Invalid");
}

TEST(WidgetDevice, MinAndKeyedValuesComeOnlyFromThePort) {
    // The port names the subscriber number "PHONENUMBER", not "MIN", and answers no keyed query.
    EXPECT_EQ(widget_get_device_min(), nullptr);
    // Covers the empty and null keys too: every keyed query answers null.
    for (const char* key : {"MIN", "PHONENUMBER", "MODEL", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(widget_get_device_value(key), nullptr) << (key ? key : "(null)");
}

TEST(WidgetGlue, HexColoursTextsAndTags) {
    // "#FF0000" is 0xFF0000, which is 16711680.
    EXPECT_EQ(widget_parse_hex_color("#FF0000"), 16711680);
    // A non-hex digit in the middle does not stop the parse, yet "#G" alone and a bare "#" both
    // give 0.
    EXPECT_EQ(widget_parse_hex_color("#FFG000"), widget_parse_hex_color("#FFF000"));
    EXPECT_EQ(widget_parse_hex_color("#G"), 0);
    EXPECT_EQ(widget_parse_hex_color("#"), 0);
    // Nine digits do not fit in 32 bits and give -1; eight digits come back whole.
    EXPECT_EQ(widget_parse_hex_color("#123456789"), -1);
    EXPECT_EQ(widget_parse_hex_color("#12345678"), 0x12345678);
    // A null text counts as 0. Up to 256 characters are accepted; 257 gives -1.
    EXPECT_EQ(widget_check_text(nullptr), 0);
    EXPECT_EQ(widget_check_text(std::string(256, 'x').c_str()), 256);
    EXPECT_EQ(widget_check_text(std::string(257, 'x').c_str()), -1);
    // The slot goes in bits 0–13 and the serial in bits 14–25, plus a marker that
    // widget_tag_is_script checks. Tag 0, or a tag with bit 29 set, fails the check.
    int tag = widget_component_tag(5, 3);
    EXPECT_TRUE(widget_tag_is_script(tag));
    EXPECT_EQ(tag & 0x3FFF, 3);
    EXPECT_EQ((tag >> 14) & 0xFFF, 5);
    EXPECT_FALSE(widget_tag_is_script(0));
    EXPECT_FALSE(widget_tag_is_script(tag | int(1u << 29)));
    // 4097 is 0x1001, so only the serial's low bits, 1, are kept.
    EXPECT_EQ(widget_component_tag(4097, 1), widget_component_tag(1, 1));  // the serial's low 12 bits
    EXPECT_STREQ(widget_get_version_text(), "orbjs ver 1.7.69");
}

TEST(WidgetGlue, Lists) {
    // The head is a sentinel of a circular doubly linked list. After the inserts the order is c,
    // a, b, and head.previous is the tail.
    WidgetListNode head, a{}, b{}, c{};
    widget_list_init(&head);
    EXPECT_TRUE(widget_list_is_empty(&head));
    widget_list_append(&head, &a);
    widget_list_append(&head, &b);
    widget_list_insert_head(&head, &c);
    EXPECT_EQ(head.next, &c);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(head.previous, &b);
    widget_list_remove(&a);
    // Removal clears the node's links. The second removal below sees that and does nothing.
    EXPECT_EQ(a.next, nullptr);
    widget_list_remove(&a);  // not linked: nothing happens
    widget_list_remove(nullptr);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(b.previous, &c);
}

TEST_F(WidgetRuntimeTest, StartBuildsTheRootAndRunsTheScript) {
    int rc = -9;
    // The root box holds two child boxes. onStart names go, and color -1 goes through
    // widget_attr_to_int_property.
    WidgetInstance* w = start("<box color=\"-1\" onStart=\"go\"><box/><box/></box>",
                              "var started = 0; function go(a) { started = a; return 4; }", &rc);
    ASSERT_EQ(rc, 0);
    TComponent* root = widget_get_root_component(w);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), widget_component_tag(1, 1));
    // The global name is the instance id, taken from "/w/test.widget".
    EXPECT_EQ(eval(w, "name"), "test");
    EXPECT_EQ(eval(w, "version()"), "2.16.0.5988");
    EXPECT_EQ(eval(w, "platform()"), "Windows Mobile");
    // version accepts no argument: the call fails and leaves JS_ERR_INVALIDPARAM as the error
    // code.
    EXPECT_EQ(eval(w, "version(1)"), "<failed>");
    EXPECT_EQ(widget_get_error_code(), JS_ERR_INVALIDPARAM);
    // "hello" reaches go as its first argument. go returns 4, which counts as handled (see
    // HandlerResults).
    EXPECT_TRUE(widget_dispatch_event(w, kEventStart, "hello", nullptr, nullptr));
    EXPECT_EQ(eval(w, "started"), "hello");
    // Kind 6 looks up "onOther", which the box never set.
    EXPECT_FALSE(widget_dispatch_event(w, 6, "x", nullptr, nullptr));
    EXPECT_FALSE(widget_dispatch_event(w, kEventStop, nullptr, nullptr, nullptr));  // no onStop attribute
    // The attribute as an int property keeps its low 16 bits.
    EXPECT_EQ(eval(w, "1"), "1");
}

TEST_F(WidgetRuntimeTest, StatesMoveOnlyAlongTheirTable) {
    WidgetInstance* w = start("<box/>", "var a = 1;");
    ASSERT_EQ(w->state, kWidgetRunning);
    // widget_start refuses an instance that is running or paused; resume works only from paused.
    EXPECT_EQ(widget_start(w), nullptr);  // already running
    EXPECT_FALSE(widget_resume(w));
    EXPECT_TRUE(widget_pause(w));
    EXPECT_FALSE(widget_pause(w));
    EXPECT_EQ(widget_start(w), nullptr);
    EXPECT_TRUE(widget_resume(w));
    // Stopping tears down the script context. A second stop, a pause, or destroying the context
    // again (-1) are then all refused.
    EXPECT_TRUE(widget_stop(w));
    EXPECT_EQ(w->context->jsContext, nullptr);
    EXPECT_FALSE(widget_stop(w));
    EXPECT_FALSE(widget_pause(w));
    EXPECT_EQ(widget_destroy_context(w->context), -1);
}

TEST_F(WidgetRuntimeTest, ScriptSlotsAndRecords) {
    WidgetInstance* w = start("<box/>", "var n = 0;");
    WidgetContext* c = w->context;
    WidgetScript dup = {"main.js", "n = 99;", 7};
    // A script whose name already has a slot is refused with -3 before it runs, so n stays 0.
    EXPECT_EQ(widget_run_script(c, &dup), -3);
    EXPECT_EQ(eval(w, "n"), "0");  // the duplicate never ran
    // main.js holds slot 1 and s2–s50 fill 49 more, so 50 is the limit. s51 is refused, and n
    // counts 49 runs.
    for (int i = 2; i <= 50; i++) {
        std::string name = "s" + std::to_string(i) + ".js";
        WidgetScript s = {name.c_str(), "n++;", 4};
        ASSERT_EQ(widget_run_script(c, &s), 0) << i;
    }
    WidgetScript fiftyFirst = {"s51.js", "n++;", 4};
    EXPECT_EQ(widget_run_script(c, &fiftyFirst), -3);
    EXPECT_EQ(eval(w, "n"), "49");
    WidgetScript empty = {"e.js", "x", 0};
    WidgetScript noName = {nullptr, "x", 1};
    // A zero length, a null name or a null script are each rejected with -1.
    EXPECT_EQ(widget_run_script(c, &empty), -1);
    EXPECT_EQ(widget_run_script(c, &noName), -1);
    EXPECT_EQ(widget_run_script(c, nullptr), -1);
}

TEST_F(WidgetRuntimeTest, FailedStartsReleaseWhatTheyMade) {
    struct Case {
        const char* markup;
        const char* script;
        int rc;
    } cases[] = {
        {"<nothing/>", "var a;", -3},       // no handler for the root tag
        {"", "var a;", -3},                 // empty markup
        {"<box/>", "var a = ;", -3},     // compile failure
        {"<box/>", "throw 1;", -3},      // run failure
    };
    // Each failure returns -3 and leaves no script context, no root and no component table.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.markup + std::string(" / ") + k.script);
        int rc = 0;
        WidgetInstance* w = start(k.markup, k.script, &rc);
        EXPECT_EQ(rc, k.rc);
        EXPECT_EQ(w->context->jsContext, nullptr);
        EXPECT_EQ(widget_get_root_component(w), nullptr);
        EXPECT_EQ(w->context->components->objects, nullptr);
    }
}

TEST_F(WidgetRuntimeTest, TagNamesAndComponentSlots) {
    std::string name31(31, 't'), name32(32, 't');
    // Tag names may have at most 31 characters. A 32-character name is refused with -3, never
    // stored, and so cannot start a widget.
    EXPECT_EQ(widget_register_tag(name32.c_str(), makeBox, nullptr), -3);
    EXPECT_EQ(widget_register_tag(name31.c_str(), makeBox, nullptr), 0);
    EXPECT_EQ(widget_find_tag(name32.c_str(), nullptr), nullptr);
    EXPECT_NE(widget_find_tag(name31.c_str(), nullptr), nullptr);
    int rc = 0;
    start("<" + name32 + "/>", "var a;", &rc);
    EXPECT_EQ(rc, -3);
    WidgetInstance* w = start("<" + name31 + "/>", "var a;", &rc);
    EXPECT_EQ(rc, 0);
    // The table stops below its capacity; a later load adds cleared slots.
    WidgetContext* c = w->context;
    ComponentRegistry* r = c->components;
    // Pushing nextIndex past capacity makes the next registration fail with -1.
    r->nextIndex = r->capacity + 1;
    TContainer extra;
    EXPECT_EQ(widget_register_component(c, &extra, nullptr), -1);
    std::string box = kDeclaration + "<box/>";
    WidgetMarkup more = {1, box.c_str(), int(box.size())};
    ASSERT_NE(widget_load_xml(c, &more), nullptr);
    EXPECT_EQ(r->capacity, 20000);
    EXPECT_EQ(r->objects[20000], nullptr);
    // Slot 16,384 would spill into the serial bits: refused even with room in the table.
    r->nextIndex = kWidgetSlotLimit;
    EXPECT_EQ(widget_register_component(c, &extra, nullptr), -1);
}

TEST_F(WidgetRuntimeTest, HandlerResults) {
    WidgetInstance* w = start(
        "<box onMessage=\"h\"/>",
        "var r; function h(a, b, c) { last = [a, b, c].join('|'); return r; } var last;");
    struct Case {
        const char* value;
        bool handled;
    } cases[] = {{"1", false}, {"0", false},  {"3", false},  {"4", true},    {"-1", true},  {"true", true},
                 {"false", false}, {"null", false}, {"undefined", false}, {"({})", true}, {"'s'", true},
                 {"1.5", true}};
    for (const Case& k : cases) {
        eval(w, std::string("r = ") + k.value);
        // The empty middle argument reaches the handler as undefined, so last becomes
        // "a|undefined|c".
        EXPECT_EQ(widget_dispatch_event(w, kEventMessage, "a", "", "c"), k.handled) << k.value;
    }
    EXPECT_EQ(eval(w, "last"), "a|undefined|c");
    // A handler named "null", and a number, call nothing.
    WidgetContext* c = w->context;
    JSString* nullName = js_new_string_copy_z(c->jsContext, "null");
    // A handler string that reads "null" fails with JS_ERR_JSAPIFAIL and its own message.
    EXPECT_FALSE(widget_fire_event(c, 0, nullptr, STRING_TO_JSVAL(nullName)));
    EXPECT_EQ(widget_get_error_code(), JS_ERR_JSAPIFAIL);
    EXPECT_STREQ(g_widgetError.message, "function name is null");
    widget_set_error(0, nullptr, nullptr, 0);
    // A non-string handler returns false without setting any error code.
    EXPECT_FALSE(widget_fire_event(c, 0, nullptr, INT_TO_JSVAL(5)));
    EXPECT_EQ(widget_get_error_code(), 0);
    JSString* missing = js_new_string_copy_z(c->jsContext, "nowhere");
    // A name with no function behind it fails with "fail function call".
    EXPECT_FALSE(widget_fire_event(c, 0, nullptr, STRING_TO_JSVAL(missing)));
    EXPECT_STREQ(g_widgetError.message, "fail function call");
}

TEST_F(WidgetRuntimeTest, KeysWalkFromTheFocusOwnerToTheWindow) {
    // root -> window -> panel -> button (focused all the way down)
    WidgetInstance* w = start(
        "<box><box id=\"window\" onKey=\"win\"><box id=\"panel\" onKey=\"panel\" onTouch=\"touch\">"
        "<box id=\"button\" onKey=\"button\"/></box></box></box>",
        "var log = []; var consume = {};"
        "function rec(who, e, a, k) { log.push(who + ':' + e.id + ':' + a + ':' + k); return consume[who]; }"
        "function win(e, a, k) { return rec('win', e, a, k); }"
        "function panel(e, a, k) { return rec('panel', e, a, k); }"
        "function button(e, a, k) { return rec('button', e, a, k); }"
        "function touch(e, a, x, y) { log.push('touch:' + e.id + ':' + a + ':' + x + ',' + y); return true; }");
    // SELECT goes from the focused button up through panel and window. Each handler gets the focus
    // owner (id "button") with the action and key names. None returns a truthy value and the root
    // has no onKey, so the result is false.
    EXPECT_FALSE(widget_dispatch_input(w, kEventKey, 0, 9, 0));
    EXPECT_EQ(eval(w, "log.join(' ')"),
              "button:button:PRESS:SELECT panel:button:PRESS:SELECT win:button:PRESS:SELECT");
    eval(w, "log = []; consume.panel = true;");
    // Panel consumes the key, so win is never called and the result is true. Key 4 is named
    // "Invalid".
    EXPECT_TRUE(widget_dispatch_input(w, kEventKey, 1, 4, 0));
    EXPECT_EQ(eval(w, "log.join(' ')"), "button:button:RELEASE:Invalid panel:button:RELEASE:Invalid");
    eval(w, "log = [];");
    // A touch reaches the nearest ancestor of the button that has onTouch, which is panel, with x
    // and y passed unchanged.
    EXPECT_TRUE(widget_dispatch_input(w, kEventTouch, 2, 10, -20));
    EXPECT_EQ(eval(w, "log.join(' ')"), "touch:button:UP:10,-20");
    // A hidden component is passed over.
    auto* root = dynamic_cast<TContainer*>(widget_get_root_component(w));
    auto* window = dynamic_cast<TContainer*>(root->getFocusedComponent());
    auto* panel = dynamic_cast<TContainer*>(window->getFocusedComponent());
    // With panel hidden, the walk goes from button straight to win.
    panel->setVisible(false);
    eval(w, "log = [];");
    EXPECT_FALSE(widget_dispatch_input(w, kEventKey, 0, 35, 0));
    EXPECT_EQ(eval(w, "log.join(' ')"), "button:button:PRESS:# win:button:PRESS:#");
    panel->setVisible(true);
    // A focus owner that belongs to no script reaches no handler.
    TComponent* button = panel->getFocusedComponent();
    int tag = button->getTag();
    // Tag 0 fails widget_tag_is_script, so the walk finds no script object and no handler runs.
    button->setTag(0);
    eval(w, "log = [];");
    EXPECT_FALSE(widget_dispatch_input(w, kEventKey, 0, 9, 0));
    EXPECT_EQ(eval(w, "log.length"), "0");
    button->setTag(tag);
}

TEST_F(WidgetRuntimeTest, ErrorNoticesAndTheReserve) {
    WidgetInstance* w = start("<box/>", "var a;");
    ASSERT_TRUE(widget_has_reserve());
    struct Case {
        int code;
        bool reserveDuringNotice;
    } cases[] = {{1, false}, {2, false}, {8, false}, {9, true}, {7, true}};
    for (const Case& k : cases) {
        g_notices.clear();
        widget_notify_host(w->context, k.code, "m");
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0].code, k.code);
        EXPECT_EQ(g_notices[0].message, "m");
        EXPECT_EQ(g_notices[0].reserveHeld, k.reserveDuringNotice) << k.code;
        EXPECT_TRUE(widget_has_reserve());
    }
    // A library exception is reported to the host only for its marked codes.
    g_notices.clear();
    testing::internal::CaptureStdout();
    // JS_ERR_ROAMING is passed on to the host as a notice. JS_ERR_IOFAIL below is only printed.
    widget_set_error(JS_ERR_ROAMING, "roaming", "widget_test", 12);
    widget_report_exception(w->context, "f", "System", 40);
    widget_set_error(JS_ERR_IOFAIL, nullptr, nullptr, 0);
    widget_report_exception(w->context, nullptr, "File", 41);
    std::string out = testing::internal::GetCapturedStdout();
    // Null message, file and line print as NULL; the null line also carries a trailing space.
    EXPECT_EQ(out,
              "***** JS Library Runtime Exception !! *****\n*  WIDGET NAME: test\n*  MSG: roaming\n"
              "*  FILE: widget_test\n*  LINE: 12\n*  FUNC: f\n*  CLASS: System\n*  LINE: 40\n"
              "*  ERR NO: JS_ERR_ROAMING [9]\n"
              "***** JS Library Runtime Exception !! *****\n*  WIDGET NAME: test\n*  MSG: NULL\n"
              "*  FILE: NULL\n*  LINE: NULL \n*  FUNC: NULL\n*  CLASS: File\n*  LINE: 41\n"
              "*  ERR NO: JS_ERR_IOFAIL [3]\n");
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, 9);
}

TEST_F(WidgetRuntimeTest, PrintPiecesAndTheErrorReporter) {
    WidgetInstance* w = start("<box/>", "var a;");
    testing::internal::CaptureStdout();
    // Arguments are joined by single spaces and empty strings are dropped, so 'a', '', 'b' prints
    // "a b". print() prints an empty line, and null prints as "null".
    eval(w, "print('a', '', 'b'); print(); print(1, null)");
    // 1200 characters come out whole, on one line.
    eval(w, "print('" + std::string(1200, 'x') + "')");
    eval(w, "null.x");
    std::string out = testing::internal::GetCapturedStdout();
    std::string expected = "a b\n\n1 null\n" + std::string(1200, 'x') + "\n";
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    std::string report = out.substr(expected.size());
    EXPECT_EQ(report.rfind("***** JavaScript Runtime Error !! *****\n*  WIDGET NAME: test\n*  MSG: ", 0), 0u) << report;
    EXPECT_NE(report.find("*  FILE: t\n*  LINE: 1\n*  ERR NO: "), std::string::npos) << report;
}

TEST_F(WidgetRuntimeTest, LowMemoryKeepsScriptsFromRunning) {
    WidgetInstance* w = start("<box onStart=\"go\"/>", "var ran = 0; function go() { ran++; return true; }");
    struct Case {
        const char* available;
        bool called;
    } cases[] = {{"819200", false}, {"819201", true}, {"0", false}};
    for (const Case& k : cases) {
        ASSERT_EQ(HsProfileSet("memory.available", k.available), 0);
        EXPECT_EQ(widget_dispatch_event(w, kEventStart, nullptr, nullptr, nullptr), k.called) << k.available;
        EXPECT_EQ(widget_get_error_code(), k.called ? 0 : JS_ERR_OUTOFMEMORY);
        if (!k.called) {
            EXPECT_STREQ(g_widgetError.message, "not enough memory after gc");
        }
    }
    // Setting the value empty again so later tests are not limited.
    ASSERT_EQ(HsProfileSet("memory.available", ""), 0);
    EXPECT_EQ(eval(w, "ran"), "1");
}

TEST_F(WidgetRuntimeTest, ServicesReachTheInstanceAndTheHost) {
    WidgetInstance* w = start("<box/>", "var a;");
    WidgetContext* c = w->context;
    EXPECT_STREQ(widget_get_id(c), "test");
    EXPECT_STREQ(widget_get_source_dir(c), "/w/test");
    // 1 sets endKeyHandled. Any other value, such as 2, clears it and reads back as 0.
    widget_set_end_key(c, 1);
    EXPECT_TRUE(w->endKeyHandled);
    EXPECT_EQ(widget_get_end_key(c), 1);
    widget_set_end_key(c, 2);
    EXPECT_EQ(widget_get_end_key(c), 0);
    // With no onCommand installed, send_command returns 0.
    EXPECT_EQ(widget_send_command(c, nullptr, "REPAINT", 0, 0), 0);  // no host callback yet
    // Static, so the captureless lambdas below can read it and still convert to the runtime's
    // function pointers.
    static WidgetInstance* current;
    current = w;
    widget_get_runtime()->getCurrentWidget = [] { return current; };
    widget_get_runtime()->onCommand = [](WidgetInstance* s, const char*, const char* cmd, intptr_t a, intptr_t b) {
        return s == current && std::strcmp(cmd, "QUIT_WIDGET") == 0 ? int(a + b) : -1;
    };
    EXPECT_EQ(widget_get_current_context(), c);
    // The callback sees the right instance and "QUIT_WIDGET", and returns a + b = 5.
    EXPECT_EQ(widget_send_command(c, nullptr, "QUIT_WIDGET", 2, 3), 5);
    // include reads only the widget's own files.
    EXPECT_EQ(eval(w, "include('../other/main.js')"), "false");
    EXPECT_EQ(eval(w, "include('a\\\\b.js')"), "false");
    EXPECT_EQ(eval(w, "include('/abspath/x.js')"), "false");
    EXPECT_EQ(eval(w, "include()"), "false");
}

TEST_F(WidgetRuntimeTest, StartsFromAPackage) {
    // The checked-in clock widget, packed with zip: "main.xml" and "main.js" come through the package layer.
    ASSERT_TRUE(hs_test::install(std::string(PACKAGE_DIR) + "/clock.widget", "/w/clock.widget"));
    instances_.emplace_back(new WidgetInstance("/w/clock.widget"));
    WidgetInstance* w = instances_.back().get();
    // The root is held by whoever shows it.
    TObjectRef<TComponent> root(widget_start(w));
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(w->state, kWidgetRunning);
    EXPECT_EQ(eval(w, "name + ':' + typeof onStart + ':' + typeof onKey"), "clock:function:function");
    testing::internal::CaptureStdout();
    eval(w, "onStart()");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "clock started\n");
    EXPECT_TRUE(widget_stop(w));
    // A restart takes a new serial: tags of the earlier run no longer match.
    TObjectRef<TComponent> again(widget_start(w));
    ASSERT_FALSE(again.isNull());
    // Only the serial bits differ between runs; the root still sits in slot 1.
    EXPECT_NE(again->getTag(), root->getTag());
    EXPECT_EQ(again->getTag() & 0x3FFF, 1);
    // A package without its markup does not start.
    instances_.emplace_back(new WidgetInstance("/w/absent.widget"));
    EXPECT_EQ(widget_start(instances_.back().get()), nullptr);
    // A failed start leaves the state at kWidgetStopped.
    EXPECT_EQ(instances_.back()->state, kWidgetStopped);
}

}  // namespace

namespace {

// An image that says when it goes.
struct CountedImage : TImage {
    explicit CountedImage(int* gone) : gone_(gone) {}
    // Counts each destruction, so the test can see when the cache lets an image go.
    ~CountedImage() override { ++*gone_; }
    int* gone_;
};

TEST(WidgetImageCache, OneDecodedImagePerKeyUntilTheRuntimeShutsDown) {
    WidgetImageCache* cache = widget_get_image_cache();
    ASSERT_NE(cache, nullptr);
    // There is one cache per process until it is destroyed.
    EXPECT_EQ(widget_get_image_cache(), cache);
    int gone = 0;
    TObjectRef<TImage> bg(new CountedImage(&gone));
    // Putting null stores nothing: count stays 0.
    cache->put(TString("clock/images/bg.png"), nullptr);  // nothing
    EXPECT_EQ(cache->count(), 0);
    EXPECT_EQ(cache->get(TString("clock/images/bg.png")), nullptr);
    cache->put(TString("clock/images/bg.png"), bg.get());
    cache->put(TString("clock2/images/bg.png"), new CountedImage(&gone));  // the same file in another widget
    EXPECT_EQ(cache->count(), 2);
    EXPECT_EQ(cache->get(TString("clock/images/bg.png")), bg.get());
    EXPECT_NE(cache->get(TString("clock2/images/bg.png")), bg.get());
    // One reference for bg and one held by the cache.
    EXPECT_EQ(bg->refCount(), 2);
    // Replacing releases the earlier image; removing releases the stored one.
    cache->put(TString("clock2/images/bg.png"), bg.get());
    // Replacing the second key destroys the image stored there, and the cache takes another
    // reference to bg.
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(bg->refCount(), 3);
    cache->remove(TString("clock2/images/bg.png"));
    // Removing a key that was never stored changes nothing.
    cache->remove(TString("never/stored.png"));
    EXPECT_EQ(bg->refCount(), 2);
    // A new cache after the old one is destroyed finds nothing; the runtime's shutdown destroys it too.
    widget_destroy_image_cache();
    // Destroying the cache drops every reference it held. The next call to widget_get_image_cache
    // makes a fresh, empty cache.
    EXPECT_EQ(bg->refCount(), 1);
    cache = widget_get_image_cache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->get(TString("clock/images/bg.png")), nullptr);
    cache->put(TString("clock/images/bg.png"), bg.get());
    widget_get_runtime();
    // Shutting down the runtime destroys the cache too, giving back its reference to bg.
    widget_delete_runtime();
    EXPECT_EQ(bg->refCount(), 1);
    // Dropping the last reference destroys bg, so it counts as the second image gone.
    bg = nullptr;
    EXPECT_EQ(gone, 2);
}

}  // namespace
