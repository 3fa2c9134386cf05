// The "widget" tag.
#include "js_ui_widget.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_container.h"
#include "widget_common.h"
#include "widget_package.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

// The longest page file name the record keeps, and the longest title copy (in bytes).
constexpr size_t kPageNameMax = 63;
constexpr size_t kTitleMax = 31;

// One node of the singly linked list of page files already built into the root. Nodes come from
// wp_zalloc and are released with wp_free in finalize.
struct LoadedPage {
    LoadedPage* next;
    char name[kPageNameMax + 1];
};

// Laid out after JsuiRecord, so the record that jsui_record_of returns for this tag can be cast to
// it. manifest is owned here and destroyed in finalize.
struct WidgetRecord : JsuiRecord {
    char title[kTitleMax + 1];
    LoadedPage* pages;  // newest first
    WidgetManifest* manifest;
};

// Tiny ids shared by g_properties and the class's property hooks. Only kMainXml and kRunningMode
// are acted on.
enum WidgetProperty { kName = 10, kMainXml = 11, kRunningMode = 12 };

// Declared ahead because recordOf and fail need the tag before its tables are defined.
extern const JsuiTag kWidgetTag;

// The root native object of every widget record is a TContainer. loadPage, createComponent and
// fromElement rely on that.
TComponent* makeRoot(JsuiRecord*) { return new TContainer(); }

WidgetRecord* recordOf(JSContext* cx, JSObject* obj) {
    return static_cast<WidgetRecord*>(jsui_record_of(cx, obj, kWidgetTag));
}

JSBool fail(int code, const char* message, int line) { return jsui_fail(kWidgetTag, code, message, line); }

// The title cut to the field on a character boundary (a UTF-8 sequence is never split).
void copyTitle(char* field, const char* title) {
    size_t n = title ? std::strlen(title) : 0;
    if (n > kTitleMax) {
        n = kTitleMax;
        while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) n--;
    }
    if (n) std::memcpy(field, title, n);
    field[n] = '\0';
}

// Loads the UI XML file into the root container once: 1 when it is loaded now or was before, 0 when it could
// not be built, -1 (reported) for a name the record cannot keep.
int loadPage(WidgetRecord* r, const char* name) {
    auto* box = dynamic_cast<TContainer*>(r->obj);
    // Any other root type cannot take pages, so it counts as a failed build.
    if (!box) return 0;
    if (std::strlen(name) > kPageNameMax) {
        widget_set_error(JS_ERR_INVALIDPARAM, "file name is too long", kWidgetTag.module, __LINE__);
        return -1;
    }
    // A name already listed returns 1 without reading the file. Only successfully built pages are
    // listed, so a failed name can be tried again.
    for (LoadedPage* p = r->pages; p; p = p->next)
        if (std::strcmp(p->name, name) == 0) return 1;
    int length = 0;
    void* data = widget_read_file(r->context, name, &length);
    // A later load grows the widget's component table instead of making a new one.
    int serial = int((unsigned(box->getTag()) >> 14) & 0xFFFu);
    WidgetMarkup markup = {serial > 0 ? serial : 1, static_cast<const char*>(data), length};
    TComponent* page = data ? widget_load_xml(r->context, &markup) : nullptr;
    if (data) widget_free_file(r->context, data);
    // Runs whether or not the page was built, so after any attempted load the root no longer keeps
    // the plain child order set in fromElement.
    box->setPlainChildOrder(false);
    if (!page) return 0;
    auto* node = static_cast<LoadedPage*>(wp_zalloc(sizeof(LoadedPage)));
    if (!node) return 0;
    // The length was checked against kPageNameMax, so the name and its terminator fit the 64-byte
    // field.
    std::memcpy(node->name, name, std::strlen(name) + 1);
    node->next = r->pages;
    r->pages = node;
    box->add(page);
    // The root takes the page's bounds and the page moves to the root's origin. A page at (10, 20)
    // of 240x320 makes the root (10, 20, 240, 320) and the page (0, 0, 240, 320).
    TRectangle b = page->getBounds();
    box->setBounds(b);
    page->setBounds(0, 0, b.getWidth(), b.getHeight());
    return 1;
}

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval*) {
    // Other ids, name among them, pass through with no check.
    if (!JSVAL_IS_INT(id) || (JSVAL_TO_INT(id) != kMainXml && JSVAL_TO_INT(id) != kRunningMode)) return JS_TRUE;
    // Only checks that the object has a record; the stored value is returned untouched.
    if (!recordOf(cx, obj)) return fail(JS_ERR_INVALIDPARAM, "fail to js value to string", __LINE__);
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Only mainXML and runningMode are checked; any other property is stored without a check.
    if (!JSVAL_IS_INT(id) || (JSVAL_TO_INT(id) != kMainXml && JSVAL_TO_INT(id) != kRunningMode)) return JS_TRUE;
    WidgetRecord* r = recordOf(cx, obj);
    if (!r) return fail(JS_ERR_INVALIDPARAM, "fail to js value to string", __LINE__);
    JSString* s = js_value_to_string(cx, *vp);
    if (!s) return fail(JS_ERR_JSAPIFAIL, "Fail to get js_string", __LINE__);
    const char* text = js_get_string_bytes(s);
    if (!text) return fail(JS_ERR_JSAPIFAIL, "Fail to get bytes", __LINE__);
    // Assigning mainXML builds that page; a runningMode value is only checked to be convertible to
    // a string. The assignment is refused only for a name too long to keep. A page that cannot be
    // built still leaves the value stored.
    if (JSVAL_TO_INT(id) == kMainXml && loadPage(r, text) < 0) return JS_FALSE;
    return JS_TRUE;
}

// Frees the page list and the manifest before jsui_finalize handles the common part of the record.
void finalize(JSContext* cx, JSObject* obj) {
    if (auto* r = static_cast<WidgetRecord*>(js_get_private(cx, obj))) {
        while (LoadedPage* p = r->pages) {
            r->pages = p->next;
            wp_free(p);
        }
        if (r->manifest) {
            manifest_destroy(r->manifest);
            delete r->manifest;
            r->manifest = nullptr;
        }
    }
    // The root container stays with the host's window; the record lets only its own reference go.
    jsui_finalize(cx, obj);
}

// ---- Natives. ----

// The private record; null (reported with code 2 and the message) without one.
WidgetRecord* privateOf(JSContext* cx, JSObject* obj, const char* message) {
    WidgetRecord* r = recordOf(cx, obj);
    if (!r) fail(JS_ERR_NULLPOINTER, message, __LINE__);
    return r;
}

// The text of a string argument, or null (reported with code 7).
const char* bytesOf(JSContext* cx, jsval* v) {
    const char* text = jsui_getCString(cx, v);
    if (!text) fail(JS_ERR_JSAPIFAIL, "Fail to get bytes", __LINE__);
    return text;
}

// A null value is excluded explicitly, so a null argument counts as no string here.
bool isString(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }

// What a further sendMessage argument hands the host: a string's text, the dialog of a popup or picker script
// object, and 0 for anything else (the host is never given the address of another kind of object).
intptr_t messageArgument(JSContext* cx, jsval* v) {
    // The pointer handed over is to the string's bytes, valid only while that string lives.
    if (isString(*v)) return reinterpret_cast<intptr_t>(jsui_getCString(cx, v));
    if (!JSVAL_IS_OBJECT(*v) || JSVAL_IS_NULL(*v)) return 0;
    JSObject* o = JSVAL_TO_OBJECT(*v);
    const JsuiTag* tag = jsui_tag_of(o);
    if (!tag) return 0;
    // Only these three dialog tags yield their native object; a record without one gives 0.
    for (const char* dialog : {"popup", "timepicker", "datepicker"}) {
        if (std::strcmp(tag->tag, dialog) != 0) continue;
        JsuiRecord* record = jsui_record_of(cx, o, *tag);
        return record ? reinterpret_cast<intptr_t>(record->obj) : 0;
    }
    return 0;
}

JSBool sendMessage(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments: target, command, and two arguments for the host. Exactly four are required.
    if (argc != 4) return fail(JS_ERR_INVALIDPARAM, "sendMessage() Invalid arguments count", __LINE__);
    if (JSVAL_IS_NULL(argv[1]) || JSVAL_IS_VOID(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "sendMessage() 2nd argument is null", __LINE__);
    if (!JSVAL_IS_STRING(argv[1])) return fail(JS_ERR_INVALIDPARAM, "vp is not string", __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "sendMessage() invalid widget object");
    if (!r) return JS_FALSE;
    const char* target = nullptr;
    // A null target is sent as null. Any other non-string target records an error but still sends,
    // with a null target.
    if (isString(argv[0])) target = jsui_getCString(cx, &argv[0]);
    else if (!JSVAL_IS_NULL(argv[0])) widget_set_error(JS_ERR_INVALIDPARAM, "vp is not string", kWidgetTag.module, __LINE__);
    const char* command = bytesOf(cx, &argv[1]);
    if (!command) return JS_FALSE;
    widget_send_command(r->context, target, command, messageArgument(cx, &argv[2]), messageArgument(cx, &argv[3]));
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// Uses recordOf, not privateOf, so a missing record or file returns false without an error. The
// result is true only when widget_run_script returns 0.
JSBool loadJavascript(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isString(argv[0])) return fail(JS_ERR_INVALIDPARAM, "loadJavascript", __LINE__);
    const char* name = bytesOf(cx, &argv[0]);
    if (!name) return JS_FALSE;
    *rval = JSVAL_FALSE;
    WidgetRecord* r = recordOf(cx, obj);
    if (!r) return JS_TRUE;
    int length = 0;
    void* text = widget_read_file(r->context, name, &length);
    if (!text) return JS_TRUE;
    WidgetScript script = {name, static_cast<const char*>(text), length};
    bool ran = widget_run_script(r->context, &script) == 0;
    widget_free_file(r->context, text);
    *rval = BOOLEAN_TO_JSVAL(ran);
    return JS_TRUE;
}

JSBool loadXML(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Returns true for a page built now or earlier and false when it cannot be built. It throws
    // only when the name is too long to keep.
    if (argc != 1 || !isString(argv[0])) return fail(JS_ERR_INVALIDPARAM, "loadXML", __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "have no native object");
    if (!r) return JS_FALSE;
    const char* name = bytesOf(cx, &argv[0]);
    if (!name) return JS_FALSE;
    int rc = loadPage(r, name);
    if (rc < 0) return JS_FALSE;
    *rval = BOOLEAN_TO_JSVAL(rc == 1);
    return JS_TRUE;
}

// Takes the tag name and an optional second string, which is passed to the component constructor
// together with argc - 1.
JSBool createComponent(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc < 1 || argc > 2 || !isString(argv[0]) || (argc == 2 && !isString(argv[1])))
        return fail(JS_ERR_INVALIDPARAM, "js_widget_createComponent", __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "have no native object");
    if (!r) return JS_FALSE;
    const char* tag = bytesOf(cx, &argv[0]);
    if (!tag || (argc == 2 && !bytesOf(cx, &argv[1]))) return JS_FALSE;
    *rval = JSVAL_NULL;
    WidgetComponentConstructor make = widget_find_component_class(tag);
    // An unknown tag or a failed constructor returns null rather than throwing.
    if (!make) return JS_TRUE;
    JSObject* made = make(cx, r->context->globalObject, argc - 1, argv + 1);
    if (!made) return JS_TRUE;
    // Only a "window" is attached to the widget's root container; other components are returned
    // unattached.
    if (std::strcmp(tag, "window") == 0) {
        const JsuiTag* madeTag = jsui_tag_of(made);
        JsuiRecord* child = madeTag ? jsui_record_of(cx, made, *madeTag) : nullptr;
        auto* box = dynamic_cast<TContainer*>(r->obj);
        if (child && child->obj && box) box->add(child->obj);
    }
    *rval = OBJECT_TO_JSVAL(made);
    return JS_TRUE;
}

// The manifest texts: the named part, "" when the manifest has none.
JSBool manifestText(JSContext* cx, JSObject* obj, uintN argc, jsval* rval, const char* (*part)(WidgetManifest*),
                    const char* countMessage) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, countMessage, __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "have no native object");
    if (!r) return JS_FALSE;
    // An empty string is returned both when the manifest could not be allocated and when it has no
    // such part.
    const char* text = r->manifest ? part(r->manifest) : nullptr;
    JSString* s = js_new_string_copy_z(cx, text ? text : "");
    if (!s) return fail(JS_ERR_OUTOFMEMORY, "allocation fail", __LINE__);
    *rval = STRING_TO_JSVAL(s);
    return JS_TRUE;
}

JSBool getTitle(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return manifestText(cx, obj, argc, rval, manifest_get_title, "getTitle()");
}
JSBool getDescription(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return manifestText(cx, obj, argc, rval, manifest_get_description, "getDescription()");
}
JSBool getIcon(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return manifestText(cx, obj, argc, rval, manifest_get_icon, "getIcon()");
}
JSBool getVersion(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return manifestText(cx, obj, argc, rval, manifest_get_version, "getVersion()");
}
JSBool getAuthor(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return manifestText(cx, obj, argc, rval, manifest_get_author, "js_widget_getAuthor");
}

// A command to the host without arguments.
JSBool hostCommand(JSContext* cx, JSObject* obj, uintN argc, jsval* rval, const char* command,
                   const char* countMessage) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, countMessage, __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "have no native object");
    if (!r) return JS_FALSE;
    // No target and both arguments 0.
    widget_send_command(r->context, nullptr, command, 0, 0);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool quit(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return hostCommand(cx, obj, argc, rval, "QUIT_WIDGET", "quit()");
}
JSBool refresh(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return hostCommand(cx, obj, argc, rval, "REPAINT", "repaint()");
}

JSBool readResource(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isString(argv[0])) return fail(JS_ERR_INVALIDPARAM, "readResource", __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "have no native object");
    if (!r) return JS_FALSE;
    const char* name = bytesOf(cx, &argv[0]);
    if (!name) return JS_FALSE;
    *rval = JSVAL_NULL;
    int length = 0;
    void* data = widget_read_file(r->context, name, &length);
    if (!data) return JS_TRUE;
    // The string is made before the buffer is freed. A missing or empty file returns null; only a
    // failed string for non-empty data throws.
    JSString* s = length > 0 ? js_new_string_copy_n(cx, static_cast<const char*>(data), size_t(length)) : nullptr;
    widget_free_file(r->context, data);
    if (length <= 0) return JS_TRUE;
    if (!s) return fail(JS_ERR_OUTOFMEMORY, "readResource() allocation fail", __LINE__);
    *rval = STRING_TO_JSVAL(s);
    return JS_TRUE;
}

JSBool getAppId(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "getAppId()", __LINE__);
    WidgetRecord* r = privateOf(cx, obj, "have no native object");
    if (!r) return JS_FALSE;
    const char* id = widget_get_id(r->context);
    // A missing or empty id gives null rather than "".
    JSString* s = id && *id ? js_new_string_copy_z(cx, id) : nullptr;
    *rval = s ? STRING_TO_JSVAL(s) : JSVAL_NULL;
    return JS_TRUE;
}

// getProperty and setProperty serve as the class-wide getter and setter hooks for every property.
// finalize frees the record's own parts.
JSClass g_widgetClass = {"widget",         JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                         js_property_stub, js_property_stub,
                         getProperty,      setProperty,
                         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,  finalize,
                         JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent, with no per-property getter or setter, so reads and writes reach the
// class hooks above.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    {"name", kName, kPlain, nullptr, nullptr},
    {"mainXML", kMainXml, kPlain, nullptr, nullptr},
    {"runningMode", kRunningMode, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// Arity 0 throughout: each native checks argc itself.
JSFunctionSpec g_functions[] = {
    {"sendMessage", sendMessage, 0, 0, 0},
    {"loadJavascript", loadJavascript, 0, 0, 0},
    {"loadXML", loadXML, 0, 0, 0},
    {"createComponent", createComponent, 0, 0, 0},
    {"getTitle", getTitle, 0, 0, 0},
    {"getDescription", getDescription, 0, 0, 0},
    {"getIcon", getIcon, 0, 0, 0},
    {"getVersion", getVersion, 0, 0, 0},
    {"getAuthor", getAuthor, 0, 0, 0},
    {"quit", quit, 0, 0, 0},
    {"refresh", refresh, 0, 0, 0},
    {"readResource", readResource, 0, 0, 0},
    {"getAppId", getAppId, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Copied after the object has its slot, so that the page of "mainXML" is built into a table that has the widget.
const JsuiAttribute kAttributes[] = {
    {"mainXML", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"runningMode", kJsuiString, kJsuiDefaultString, 0, "FLOATING"},
    {"onStart", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onStop", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onPause", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onResume", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onChangeRunningMode", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onMessage", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Pairs each runtime event with the attribute that names its handler function; the {0, nullptr}
// entry ends the list.
const JsuiHandler kHandlers[] = {{kEventStart, "onStart"},   {kEventStop, "onStop"},
                                 {kEventPause, "onPause"},   {kEventResume, "onResume"},
                                 {kEventRunningMode, "onChangeRunningMode"}, {kEventMessage, "onMessage"},
                                 {0, nullptr}};

// Ties the tag name, error module, class, property and function tables, the "widget_%d" name
// pattern, the record size, the root maker, the dispatcher and the handler list together for the
// jsui_* helpers.
const JsuiTag kWidgetTag = {"widget",       "..\\..\\src\\basic\\JsUiWidget",
                            "Widget",       &g_widgetClass,
                            g_properties,   g_functions,
                            nullptr,        0,
                            "widget_%d",    sizeof(WidgetRecord),
                            makeRoot,       jsui_dispatch,
                            kHandlers,      false,
                            "have no native object"};

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    auto* r = static_cast<WidgetRecord*>(jsui_construct_from_element(kWidgetTag, context, element));
    if (!r) return nullptr;
    JSContext* cx = context->jsContext;
    // When allocation fails, manifest stays null; the manifest getters then return "" and the
    // title stays as the record was made.
    r->manifest = new (std::nothrow) WidgetManifest{};
    if (r->manifest) {
        manifest_open(r->manifest, context, "Manifest");
        copyTitle(r->title, manifest_get_title(r->manifest));
    }
    // The static cast holds because makeRoot always makes a TContainer.
    auto* box = static_cast<TContainer*>(r->obj);
    box->setFocusable(true);
    box->setPlainChildOrder(true);
    // The script system classes take the widget as the global `widget`, whatever the element's name.
    JSBool defined = JS_FALSE;
    // Only the first widget element defines the global, since it is made read-only and permanent.
    // If js_has_property fails, nothing is defined.
    if (js_has_property(cx, context->globalObject, "widget", &defined) && !defined)
        js_define_property(cx, context->globalObject, "widget", OBJECT_TO_JSVAL(r->jsObject), nullptr, nullptr,
                           JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
    jsui_copy_attributes(cx, r->jsObject, element, kAttributes, int(sizeof kAttributes / sizeof kAttributes[0]));
    // The page comes from "mainXML" and loadXML; the element's own children are not built.
    return r->obj;
}

}  // namespace

// On registration failure -1 is returned and the runtime is not given the class.
int JsUiWidget_register(void) {
    if (jsui_register_tag(&kWidgetTag, nullptr, fromElement) != 0) return -1;
    widget_set_widget_class(&g_widgetClass);
    return 0;
}
