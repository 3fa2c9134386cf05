// The script bindings' helper module.
#include "js_ui_util.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "t_background.h"
#include "t_component.h"
#include "t_font.h"
#include "t_image.h"
#include "t_label.h"
#include "ui_set.h"
#include "widget_common.h"
#include "widget_image_cache.h"
#include "widget_runtime.h"
#include "wp_image.h"
#include "wp_runtime.h"

namespace {
// Module name passed with every error this file records through widget_set_error.
const char kModule[] = "JsUiUtil";

// Sets through js_set_property, so the property's class setter runs; the value is taken by value
// and its local address is passed. Returns 1 or 0 so the public setters below can return it
// unchanged.
int setProperty(JSContext* cx, JSObject* obj, const char* name, jsval value) {
    return js_set_property(cx, obj, name, &value) ? 1 : 0;
}
}  // namespace

// Order matters: null is swapped for an empty string in *vp before the type test, so a null
// argument yields "" and the caller's jsval now holds that string, while void, numbers and objects
// fail the test. The bytes come from js_get_string_bytes and stay valid only while the converted
// string lives.
char* jsui_getCString(JSContext* cx, jsval* vp) {
    if (!vp) return nullptr;
    if (JSVAL_IS_NULL(*vp)) {
        JSString* empty = js_new_string_copy_n(cx, "", 0);
        if (!empty) {
            widget_set_error(JS_ERR_JSAPIFAIL, "fail get js_string_t", kModule, __LINE__);
            return nullptr;
        }
        *vp = STRING_TO_JSVAL(empty);
    }
    if (!JSVAL_IS_STRING(*vp)) {
        wp_printf("jsui_getCString: vp is not string\n");
        widget_set_error(JS_ERR_INVALIDPARAM, "vp is not string", kModule, __LINE__);
        return nullptr;
    }
    JSString* str = js_value_to_string(cx, *vp);
    if (!str) {
        widget_set_error(JS_ERR_JSAPIFAIL, "fail get js_string_t", kModule, __LINE__);
        return nullptr;
    }
    char* bytes = js_get_string_bytes(str);
    if (!bytes) widget_set_error(JS_ERR_JSAPIFAIL, "fail get cstring", kModule, __LINE__);
    return bytes;
}

// Only a text longer than TString::kMaxLength is cut, walking whole characters. With a limit of 3,
// the bytes 'a', lead, trail, 'b' keep 3 (1, then 3, then 'b' would make 4). The bytes 'a', 'b',
// lead, trail keep only 2, because the pair would end at 4.
TString jsui_componentText(const char* text) {
    if (!text) return TString();
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(TString::kMaxLength)) {
        size_t kept = 0;
        while (kept < n) {
            // A byte of 0x81 or more starts a two-byte character, unless it is the text's last
            // byte; then it counts alone.
            size_t step = static_cast<unsigned char>(text[kept]) >= 0x81 && kept + 1 < n ? 2 : 1;
            if (kept + step > static_cast<size_t>(TString::kMaxLength)) break;
            kept += step;
        }
        n = kept;
    }
    TString out;
    out.setBytes(text, static_cast<int>(n));
    return out;
}

// An empty text gives null here, unlike jsui_setStringProperty, which stores an empty string.
JSString* jsui_newString(JSContext* cx, const char* text) {
    if (!text || !*text) return nullptr;
    return js_new_string_copy_z(cx, text);
}

int jsui_setStringProperty(JSContext* cx, JSObject* obj, const char* name, const char* text) {
    JSString* str = js_new_string_copy_z(cx, text ? text : "");
    return str ? setProperty(cx, obj, name, STRING_TO_JSVAL(str)) : 0;
}

int jsui_setNullProperty(JSContext* cx, JSObject* obj, const char* name) {
    return setProperty(cx, obj, name, JSVAL_NULL);
}

int jsui_setIntProperty(JSContext* cx, JSObject* obj, const char* name, int value) {
    return setProperty(cx, obj, name, INT_TO_JSVAL(value));
}

int jsui_setBoolProperty(JSContext* cx, JSObject* obj, const char* name, int value) {
    return setProperty(cx, obj, name, BOOLEAN_TO_JSVAL(value));
}

// The XML attribute and the script property share the same name. The parsed colour is cast to int
// before it is stored.
int jsui_attrToColorProperty(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name) {
    OrbxmlAttribute* attribute = element && name ? orbxml_find_attribute(element, name) : nullptr;
    const char* text = attribute ? orbxml_get_attribute_value(attribute) : nullptr;
    if (!text) return -1;
    return jsui_setIntProperty(cx, obj, name, int(widget_parse_hex_color(text))) ? 0 : -1;
}

// A null or empty text becomes the string "undefined", so the slot always holds a string. When
// rooting fails, the slot still holds the new string but 0 is returned.
jsval jsui_setStringValue(JSContext* cx, jsval* slot, const char* text) {
    if (!cx || !slot) return 0;
    JSString* str = text && *text ? js_new_string_copy_n(cx, text, std::strlen(text))
                                  : js_new_string_copy_z(cx, "undefined");
    if (!str) return 0;
    *slot = STRING_TO_JSVAL(str);
    // Rooting an address that is rooted already changes nothing, so a slot set again keeps one root.
    if (!js_add_root(cx, slot)) return 0;
    return *slot;
}

// Unroots before clearing, so the collector no longer scans the slot, and JSVAL_VOID leaves no
// string behind in it. This pairs with jsui_setStringValue.
void jsui_releaseStringValue(JSContext* cx, jsval* slot) {
    if (!cx || !slot) return;
    js_remove_root(cx, slot);
    *slot = JSVAL_VOID;
}

// The component's tag is the lookup key, so a component whose tag was never registered in this
// widget's table yields null.
JSObject* jsui_getJsObject(WidgetContext* context, TComponent* component) {
    if (!context || !component) return nullptr;
    return widget_lookup_component(context, component->getTag());
}

const char* jsui_keyActionName(int action) { return widget_key_action_name(action); }
const char* jsui_touchActionName(int action) { return widget_touch_action_name(action); }
// 256 is answered here before the runtime's key name table is asked.
const char* jsui_keyName(int key) { return key == 256 ? "OEM_DONE" : widget_key_name(key); }

namespace {
// A null text matches nothing, which is why every parser below treats null as an empty text.
// Matching is case-sensitive and finds the word anywhere, even inside a longer word.
bool has(const char* text, const char* word) { return text && std::strstr(text, word); }
}  // namespace

// Each word found adds its bit. SHADOW also matches inside SHADOW_WHITE, so "BOLD SHADOW_WHITE"
// gives 1 + 32 + 64 = 97.
int jsui_parseFontStyle(const char* text) {
    static const struct {
        const char* word;
        int bit;
    } kStyles[] = {{"BOLD", 1},           {"ITALIC", 2}, {"UNDERLINE", 4},     {"OUTLINE", 8},
                   {"VARIABLEWIDTH", 16}, {"SHADOW", 32}, {"SHADOW_WHITE", 64}};
    int style = 0;
    for (const auto& s : kStyles)
        if (has(text, s.word)) style += s.bit;
    return style;
}

// Keeps the old vertical bits (0x38 = 8 + 16 + 32) and adds the first horizontal word found. For
// example, old 0x0A with "RIGHT" gives 8 + 4 = 12. With no word, the horizontal bits end up
// cleared.
int jsui_parseHAlign(int old, const char* text) {
    int align = old & 0x38;
    if (has(text, "LEFT")) align += 1;
    else if (has(text, "CENTER")) align += 2;
    else if (has(text, "RIGHT")) align += 4;
    return align;
}

// Mirror of jsui_parseHAlign, keeping the low three horizontal bits: old 0x0A with "BOTTOM" gives
// 2 + 32 = 34.
int jsui_parseVAlign(int old, const char* text) {
    int align = old & 0x7;
    if (has(text, "TOP")) align += 8;
    else if (has(text, "MIDDLE")) align += 16;
    else if (has(text, "BOTTOM")) align += 32;
    return align;
}

// Returns the index of the first word found in list order. "eng" is tried before "ENG", and a text
// holding both KOR and NUM gives 0.
int jsui_parseInputMode(const char* text) {
    static const char* const kModes[] = {"KOR", "SPC", "NUM", "eng", "ENG"};
    for (int i = 0; i < int(sizeof kModes / sizeof kModes[0]); i++)
        if (has(text, kModes[i])) return i;
    return -1;
}

// The first match wins in the order ALL, KOR, NUM, ENG, so "NUM ENG" gives 4, not 28.
int jsui_parseInputModes(const char* text) {
    if (has(text, "ALL")) return -1;
    if (has(text, "KOR")) return 1;
    if (has(text, "NUM")) return 4;
    if (has(text, "ENG")) return 24;
    return 0;
}

// ---- Images. ----
namespace {
// The cache key of a widget's file; false (code 4 recorded) when it would not fit its 127 characters.
bool imageKey(WidgetContext* context, const char* name, char (&key)[kJsuiImageKeyMax + 1]) {
    // snprintf returns the length it would have written. A result over 127 therefore means the key
    // was cut: a 100-character id, the slash and a 30-character name make 131 and are rejected. A
    // null id gives "/name".
    const char* id = widget_get_id(context);
    int n = std::snprintf(key, sizeof key, "%s/%s", id ? id : "", name);
    if (n < 0 || n > kJsuiImageKeyMax) {
        widget_set_error(JS_ERR_INVALIDPARAM, "image name too long", kModule, __LINE__);
        return false;
    }
    return true;
}
}  // namespace

// Order of steps: build the key, try the cache, read the file, decode it, free the file buffer,
// store the image in the cache, then return the cache's entry.
TImage* jsui_loadImage(WidgetContext* context, const char* name) {
    if (!context || !name || !*name) return nullptr;
    char key[kJsuiImageKeyMax + 1];
    if (!imageKey(context, name, key)) return nullptr;
    WidgetImageCache* cache = widget_get_image_cache();
    if (!cache) return nullptr;
    // A cache hit returns at once without reading the file. Because the key includes the widget
    // id, two widgets' files of the same name stay apart.
    if (TImage* cached = cache->get(TString(key))) return cached;
    int length = 0;
    void* bytes = widget_read_file(context, name, &length);
    if (!bytes) return nullptr;
    TImage* image = TImage::createImage(static_cast<const unsigned char*>(bytes), length, -1, -1);
    // The file buffer is freed whether or not decoding worked, before the result is checked.
    widget_free_file(context, bytes);
    if (!image) return nullptr;
    cache->put(TString(key), image);
    // Returns the cache's entry rather than image, so a put that kept nothing gives null.
    return cache->get(TString(key));
}

void jsui_forgetImage(WidgetContext* context, const char* name) {
    if (!context || !name || !*name) return;
    char key[kJsuiImageKeyMax + 1];
    WidgetImageCache* cache = widget_get_image_cache();
    // Without a cache, or with a key too long (the error is then recorded), nothing is removed.
    if (cache && imageKey(context, name, key)) cache->remove(TString(key));
}

TImage* jsui_createImage(const unsigned char* bytes, int size, int width, int height) {
    // Fills in a side only when exactly one is negative and the data's size can be read. For a
    // 200x100 picture with width -1 and height 50, width = 200 * 50 / 100 = 100. Both negative,
    // both set, or unreadable info pass through unchanged.
    if ((width < 0) != (height < 0)) {
        char mime[16];
        int imageWidth = 0;
        int imageHeight = 0;
        if (wp_get_image_info(bytes, size, mime, sizeof mime, &imageWidth, &imageHeight) == 0 && imageWidth > 0 &&
            imageHeight > 0) {
            // The 64-bit product keeps a large side times the other from overflowing int before
            // the division.
            if (width < 0) width = int(int64_t(imageWidth) * height / imageHeight);
            else height = int(int64_t(imageHeight) * width / imageWidth);
        }
    }
    return TImage::createImage(bytes, size, width, height);
}

bool jsui_setLabelImage(WidgetContext* context, TImageLabel* label, const char* name, int state) {
    // The label is checked before loading, so a null label loads nothing and gives false.
    TImage* image = label ? jsui_loadImage(context, name) : nullptr;
    if (!image) return false;
    label->setTextPosition(416);
    label->setImage(image, state == 1, false);
    return true;
}

// ---- Skin properties, backgrounds and fonts. ----
bool jsui_setUiProperty(TComponent* component, int id, const void* value) {
    // Works on a copy only when the component still points at its class's shared delegate. A
    // component already holding its own delegate is changed in place and then set again.
    if (!component) return false;
    TComponentUi* shared = TPlugUiManager::getUi(component->getClass());
    TComponentUi* current = component->getComponentUi();
    if (!current) return false;
    // The class's delegate serves every component that has not changed its look: change a copy of it.
    TObjectRef<TComponentUi> ui(current == shared ? current->getUnshared(true) : current);
    // Fails without touching the component when the copy cannot be made or the delegate rejects
    // the id. The reference then releases any copy made.
    if (ui.isNull() || !ui->assignProperty(id, value)) return false;
    return component->setComponentUi(ui.get(), true);
}

bool jsui_setUiProperty(TComponent* component, int id, IObject* value) {
    return jsui_setUiProperty(component, id, static_cast<const void*>(value));
}

// Reads the default from the class's shared delegate and writes it through jsui_setUiProperty, so
// a component still sharing that delegate gets a copy holding the same value.
bool jsui_resetUiProperty(TComponent* component, int id) {
    TComponentUi* shared = component ? TPlugUiManager::getUi(component->getClass()) : nullptr;
    return shared && jsui_setUiProperty(component, id, static_cast<const void*>(shared->getProperty(id)));
}

namespace {
// Property ids whose value is wrapped in a TBackground instead of being given as the bare TImage.
bool takesBackground(int id) {
    return (id >= 25002 && id <= 25004) || (id >= 53001 && id <= 53003) || id == 74000 || id == 74001;
}

TObjectRef<TBackground> imageBackground(TImage* image, int mode, const TMargin& margin) {
    TObjectRef<TBackground> background(new TBackground());
    background->setImageMode(mode);
    background->setImage(image, margin);
    return background;
}
}  // namespace

bool jsui_setImageUiProperty(WidgetContext* context, TComponent* component, int id, const char* name) {
    TImage* image = jsui_loadImage(context, name);
    if (!image) return false;
    // Ids outside takesBackground receive the cached picture itself as the property value.
    if (!takesBackground(id)) return jsui_setUiProperty(component, id, static_cast<IObject*>(image));
    TObjectRef<TBackground> background = imageBackground(image, 1, TMargin());
    return jsui_setUiProperty(component, id, static_cast<IObject*>(background.get()));
}

// "frame.png,4,6" gives file "frame.png" and margins {4, 6, 0, 0}. Text that does not parse as a
// number reads as 0 through strtol.
bool jsui_setMarginImageUiProperty(WidgetContext* context, TComponent* component, int id, const char* text) {
    if (!text) return false;
    const char* comma = std::strchr(text, ',');
    size_t fileLength = comma ? size_t(comma - text) : std::strlen(text);
    // Checked before copying, so file (kJsuiMarginFileMax + 1 bytes) always has room for the
    // terminator.
    if (fileLength > size_t(kJsuiMarginFileMax)) {
        widget_set_error(JS_ERR_INVALIDPARAM, "image name too long", kModule, __LINE__);
        return false;
    }
    char file[kJsuiMarginFileMax + 1];
    std::memcpy(file, text, fileLength);
    file[fileLength] = '\0';
    // Up to four margins follow, each part ending at the next comma; parts beyond the fourth are not read.
    int margins[4] = {0, 0, 0, 0};
    for (int i = 0; comma && i < 4; i++) {
        margins[i] = int(std::strtol(comma + 1, nullptr, 10));
        comma = std::strchr(comma + 1, ',');
    }
    TImage* image = jsui_loadImage(context, file);
    if (!image) return false;
    TObjectRef<TBackground> background =
        imageBackground(image, 0, TMargin(margins[0], margins[1], margins[2], margins[3]));
    return jsui_setUiProperty(component, id, static_cast<IObject*>(background.get()));
}

// Assigns on the scroll bar delegate in place, without copying it. A missing picture, a missing
// scroll bar property, or one that is no TComponentUi gives false.
bool jsui_setScrollbarImage(WidgetContext* context, TComponent* component, int id, const char* name) {
    if (!component) return false;
    TImage* image = jsui_loadImage(context, name);
    TComponentUi* ui = image ? component->getComponentUi() : nullptr;
    auto* scrollbar = ui ? dynamic_cast<TComponentUi*>(static_cast<IObject*>(ui->getProperty(kJsuiScrollbarUiProperty)))
                         : nullptr;
    if (!scrollbar) return false;
    TObjectRef<TBackground> background = imageBackground(image, 0, TMargin());
    return scrollbar->assignProperty(id, static_cast<IObject*>(background.get()));
}

namespace {
// The component's own background of the state (made when it has none), changed and set back.
template <class Change>
bool changeBackground(TComponent* component, bool focused, Change change) {
    if (!component) return false;
    int state = focused ? TComponent::BG_FOCUSED : TComponent::BG_NORMAL;
    TObjectRef<TBackground> background(component->getBackground(state));
    if (background.isNull()) background = new TBackground();
    change(background.get());
    component->setBackground(background.get(), state);
    return true;
}
}  // namespace

bool jsui_setBackgroundImage(WidgetContext* context, TComponent* component, const char* name, bool focused) {
    TImage* image = component ? jsui_loadImage(context, name) : nullptr;
    if (!image) return false;
    return changeBackground(component, focused, [image](TBackground* b) {
        b->setImage(image, TMargin());
        b->setType(2);
    });
}

// context is unused. The new colour keeps the background's current alpha.
bool jsui_setBackgroundColor(WidgetContext* context, TComponent* component, int colour, bool focused) {
    (void)context;
    return changeBackground(component, focused, [colour](TBackground* b) {
        b->setColor(TColor(uint32_t(colour)), b->getAlpha());
        b->setType(1);
    });
}

bool jsui_setBackgroundAlpha(WidgetContext* context, TComponent* component, int alpha, bool focused) {
    (void)context;
    return changeBackground(component, focused, [alpha](TBackground* b) {
        // Only the low 8 bits count, so 300 becomes 44.
        b->setAlpha(uint8_t(alpha & 0xFF));
        b->setType(1);
    });
}

namespace {
TFont* fontOf(TComponentUi* ui, int id) {
    return ui ? dynamic_cast<TFont*>(static_cast<IObject*>(ui->getProperty(id))) : nullptr;
}
}  // namespace

// Mixes two fonts: the named part comes from the skin default, the other two from the component's
// own font. Part 1 keeps its own face and style with the skin's size. The rebuilt font goes
// through jsui_setUiProperty, so a still-shared delegate is copied first.
bool jsui_resetFontPart(TComponent* component, int id, int part) {
    if (!component || part < 0 || part > 2) return false;
    TFont* skin = fontOf(TPlugUiManager::getUi(component->getClass()), id);
    TFont* own = fontOf(component->getComponentUi(), id);
    if (!skin || !own) return false;
    TString face = (part == 0 ? skin : own)->getFontName();
    int size = (part == 1 ? skin : own)->getFontSizeEx();
    int style = (part == 2 ? skin : own)->getFontStyle();
    TObjectRef<TFont> font(new TFont(face.c_str(), size, FontStyle(style), 0));
    return jsui_setUiProperty(component, id, static_cast<IObject*>(font.get()));
}

// Reads all three current texts and replaces one. A position outside 0 to 2 changes nothing but
// still resends the command. The host hears 0 and the keys are cleared only when all three end up
// empty.
bool jsui_setSoftkey(WidgetContext* context, TComponent* component, int position, const char* text) {
    if (!text || !component) return false;
    TString keys[3];
    component->getSoftkeys(keys[0], keys[1], keys[2]);
    if (position >= 0 && position <= 2) keys[position] = TString(text);
    if (keys[0].isEmpty() && keys[1].isEmpty() && keys[2].isEmpty()) {
        widget_send_command(context, nullptr, "SET_SOFTKEY", 0, 0);
        component->clearSoftkeys();
    } else {
        widget_send_command(context, nullptr, "SET_SOFTKEY", 1, 0);
        component->setSoftkeys(keys[0], keys[1], keys[2]);
    }
    return true;
}
