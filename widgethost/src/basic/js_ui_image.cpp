// The "image" tag.
#include "js_ui_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "js_ui_ximage.h"
#include "t_application.h"
#include "t_background.h"
#include "t_container.h"
#include "t_image.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The longest file name `src` takes.
constexpr size_t kSrcMax = 128;

// Record of an image object. kImageTag declares sizeof(ImageRecord), so the file name travels with
// the object.
struct ImageRecord : JsuiRecord {
    char srcName[kSrcMax + 1];  // the file of the picture shown through `src`; empty otherwise
};

// The order is relied on. kX..kEnable map to common properties by which - kX. kFocusedBgColor and
// kFocusedBgAlpha are told apart from the normal backgrounds by which >= kFocusedBgColor. Every id
// from kOnFocused on is handled as a handler in setProperty.
enum ImageProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kSrc, kBgColor, kBgAlpha, kFocusedBgColor,
    kFocusedBgAlpha, kHOffset, kVOffset, kPaintType, kBorderThickness, kBorderColor, kFocusedBorderColor,
    kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnClick
};

// Background image alignments (left and top; centre and middle) and modes (tiled, drawn once, stretched).
constexpr int kAlignLeftTop = 9;
constexpr int kAlignCentre = 18;
constexpr int kModeTiled = 0;
constexpr int kModeOnce = 1;
constexpr int kModeStretched = 2;

// Declared ahead because the hooks below report under the tag before its definition.
extern const JsuiTag kImageTag;

// Child 0, the pane, shows the picture as the image of its normal background; children 1-4 are the border strips
// (top, bottom, left, right) filled with the border colour.
class ImageComponent : public JsuiComponent<TContainer> {
public:
    // Builds the parts in the order the class comment gives: the pane first, then the four strips.
    // The pane's background starts at alpha 0, drawn once from the left-top. The strips start with
    // empty backgrounds and zero bounds until layoutBorder sizes them and showBorderColor fills
    // them.
    explicit ImageComponent(JsuiRecord* record) : JsuiComponent<TContainer>(record) {
        m_pane = new TContainer();
        TObjectRef<TBackground> background(new TBackground());
        background->setAlignment(kAlignLeftTop);
        background->setImageMode(kModeOnce);
        background->setType(1);
        background->setAlpha(0);
        m_pane->setBackground(background.get(), TComponent::BG_NORMAL);
        addPart(m_pane.get());
        for (TObjectRef<TContainer>& strip : m_strips) {
            strip = new TContainer();
            TObjectRef<TBackground> empty(new TBackground());
            strip->setBackground(empty.get(), TComponent::BG_NORMAL);
            strip->setBounds(0, 0, 0, 0);
            addPart(strip.get());
        }
        // Children are clipped to the image's own bounds.
        setClipChildren(true);
        setTouchFallback(true);
    }

    int thickness() const { return m_thickness; }
    // Stores one offset and lays the parts out again with the current thickness.
    void setOffset(bool vertical, int value) {
        (vertical ? m_vOffset : m_hOffset) = value;
        layoutBorder(m_thickness);
    }

    // Offsets, thickness and size are whole 32-bit numbers: their sums are made in 64 bits and held to the
    // range a bounds field takes.
    void layoutBorder(int t) {
        // For example, a 100x60 image with thickness 2, hOffset 5 and vOffset 3 gives the pane (7,
        // 5, 91, 53). The strips become (0, 0, 100, 2), (0, 58, 100, 2), (0, 0, 2, 60) and (98, 0,
        // 2, 60).
        TRectangle b = getBounds();
        int64_t w = b.getWidth(), h = b.getHeight(), t64 = t, ho = m_hOffset, vo = m_vOffset;
        auto held = [](int64_t v) {
            return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max()));
        };
        // The pane's right and bottom edges stay at w - t and h - t whatever the offsets. Sizes
        // can come out negative and are only held to the 32-bit range.
        m_pane->setBounds(held(ho + t64), held(vo + t64), held(w - ho - 2 * t64), held(h - vo - 2 * t64));
        m_strips[0]->setBounds(TRectangle(0, 0, held(w), t));
        m_strips[1]->setBounds(TRectangle(0, held(h - t64), held(w), t));
        m_strips[2]->setBounds(TRectangle(0, 0, t, held(h)));
        m_strips[3]->setBounds(TRectangle(held(w - t64), 0, t, held(h)));
        // Kept so that moves, resizes and offset changes lay out with the same thickness.
        m_thickness = t;
    }

    // Stores the normal or the focused colour. The strips are repainted only when that colour is
    // the one in force now: the focused colour while focused outside touch mode, and the normal
    // colour in touch mode or while unfocused.
    void setBorderColor(uint32_t colour, bool focusedLook) {
        if (focusedLook) {
            m_focusedBorder = colour;
            if (m_focused && !TApplication::isTouchMode()) showBorderColor(colour);
        } else {
            m_border = colour;
            if (TApplication::isTouchMode() || !m_focused) showBorderColor(colour);
        }
    }

    // The picture (null: none) as the pane's background image; the placement stays.
    void showPicture(TImage* image) {
        // Only the image changes. Alignment and mode stay, and the margin becomes a default
        // TMargin.
        TBackground* b = paneBackground();
        b->setImage(image, TMargin());
        repaint();
    }

    // Mode 0 (NORMAL) draws once from the left-top and 1 (CENTER) draws once centred. Mode 2
    // (TILE) tiles, and any other value, 3 (FIT) included, stretches. Tiling and stretching keep
    // the last alignment.
    void setPaintType(int mode) {
        TBackground* b = paneBackground();
        if (mode == 0 || mode == 1) {
            b->setAlignment(mode == 0 ? kAlignLeftTop : kAlignCentre);
            b->setImageMode(kModeOnce);
        } else {
            b->setImageMode(mode == 2 ? kModeTiled : kModeStretched);
        }
        repaint();
    }

    // Without a record this is plain container handling. Otherwise, non-touch events and touch
    // types 3 and 4 are declined. A handler that claims the event ends it. A type 0 touch shows
    // the focused border colour before the container handles the event.
    bool handleTouchEvent(TEvent* event) override {
        if (!record()) return TContainer::handleTouchEvent(event);
        if (!event || event->getType() != TEvent::TOUCH_EVENT || event->getTouchEventType() == 3 ||
            event->getTouchEventType() == 4)
            return false;
        if (raiseTouch(event) != 0) return true;
        if (event->getTouchEventType() == 0) showBorderColor(m_focusedBorder);
        return TContainer::handleTouchEvent(event);
    }

    // Tracks the focus for setBorderColor and switches the strip colour. Gaining focus outside
    // touch mode shows the focused colour. Losing focus or an action restores the normal colour.
    // Each event then goes on to the base class.
    bool fireComponentEvent(TEvent* event) override {
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT) {
            switch (event->getComponentEventType()) {
                case JEP_EV_FOCUS_GAINED:
                    m_focused = true;
                    if (!TApplication::isTouchMode()) showBorderColor(m_focusedBorder);
                    break;
                case JEP_EV_FOCUS_LOST:
                    m_focused = false;
                    showBorderColor(m_border);
                    break;
                // This also restores the normal colour after a touch press showed the focused one.
                case JEP_EV_ACTION: showBorderColor(m_border); break;
                default: break;
            }
        }
        return JsuiComponent<TContainer>::fireComponentEvent(event);
    }

private:
    // The parts never take the focus: keys and focus stay with the image.
    void addPart(TContainer* part) {
        // Each part is visible, enabled and never focusable before it is added.
        part->setVisible(true);
        part->setEnabled(true);
        part->setFocusable(false);
        add(part);
    }

    // Returns the pane's normal background. If there is none, a new one is made and installed
    // first, so callers always get one to write to.
    TBackground* paneBackground() {
        TBackground* b = m_pane->getBackground(TComponent::BG_NORMAL);
        if (b) return b;
        TObjectRef<TBackground> made(new TBackground());
        m_pane->setBackground(made.get(), TComponent::BG_NORMAL);
        return made.get();
    }

    // Fills all four strips with the colour at alpha 255, creating a background for any strip
    // without one, then repaints once.
    void showBorderColor(uint32_t colour) {
        for (TObjectRef<TContainer>& strip : m_strips) {
            TObjectRef<TBackground> b(strip->getBackground(TComponent::BG_NORMAL));
            if (b.isNull()) b = new TBackground();
            b->setColor(TColor(colour), 255);
            b->setType(1);
            strip->setBackground(b.get(), TComponent::BG_NORMAL);
        }
        repaint();
    }

    // Set and cleared only by focus events in fireComponentEvent.
    bool m_focused = false;
    // The last thickness given to layoutBorder. It starts at 0, so there is no border.
    int m_thickness = 0;
    // Normal and focused border colours, both 0 until set.
    uint32_t m_border = 0;
    uint32_t m_focusedBorder = 0;
    int m_hOffset = 0;
    int m_vOffset = 0;
    TObjectRef<TContainer> m_pane;
    // In order: top, bottom, left, right, as layoutBorder places them.
    TObjectRef<TContainer> m_strips[4];
};

TComponent* makeImage(JsuiRecord* record) { return new ImageComponent(record); }

ImageRecord* recordOf(JSContext* cx, JSObject* obj) {
    return static_cast<ImageRecord*>(jsui_record_of(cx, obj, kImageTag));
}

// Null for a missing record or a native object that is not an ImageComponent.
ImageComponent* imageOf(ImageRecord* r) { return r ? dynamic_cast<ImageComponent*>(r->obj) : nullptr; }

// Reports under the image tag. Callers return its result.
JSBool fail(int code, const char* message, int line) { return jsui_fail(kImageTag, code, message, line); }

// The record and its component for the hooks; null (reported) without either.
ImageComponent* hookTarget(JSContext* cx, JSObject* obj, ImageRecord** record) {
    *record = recordOf(cx, obj);
    if (!*record) {
        fail(JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
        return nullptr;
    }
    ImageComponent* image = imageOf(*record);
    // A record without a component reports the tag's noComponent text and yields null.
    if (!image) fail(JS_ERR_NOTEXIST, kImageTag.noComponent, __LINE__);
    return image;
}

// Only kX..kEnable are read natively. Other ids return JS_TRUE with *vp untouched. A missing
// record or component makes the read fail.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < kX || which > kEnable) return JS_TRUE;
    ImageRecord* r = nullptr;
    if (!hookTarget(cx, obj, &r)) return JS_FALSE;
    return jsui_get_common(cx, kImageTag, r, JsuiCommonProperty(which - kX), vp);
}

// The text of a string value for `src` and `paintType`; null (reported) when it cannot be had.
const char* textOf(JSContext* cx, jsval* vp) {
    // Any value is converted to a string first, so a number gives its string form.
    JSString* s = js_value_to_string(cx, *vp);
    if (!s) {
        fail(JS_ERR_JSAPIFAIL, "js_value_to_string fails", __LINE__);
        return nullptr;
    }
    const char* text = widget_get_js_string_bytes(s);
    if (!text) fail(JS_ERR_JSAPIFAIL, "js get bytes fail..", __LINE__);
    return text;
}

// null and the empty text clear the picture and keep srcName. A name longer than kSrcMax fails
// before anything changes. Otherwise the previous file is forgotten, the new one is loaded and
// shown, and its name is kept.
JSBool setSrc(JSContext* cx, ImageRecord* r, ImageComponent* image, jsval* vp) {
    if (JSVAL_IS_NULL(*vp)) {
        image->showPicture(nullptr);
        return JS_TRUE;
    }
    const char* name = textOf(cx, vp);
    if (!name) return JS_FALSE;
    if (!*name) {
        image->showPicture(nullptr);
        return JS_TRUE;
    }
    // A 128-character name fits with its terminator in srcName[129]. A 129-character name fails.
    if (std::strlen(name) > kSrcMax) return fail(JS_ERR_INVALIDPARAM, "image name too long", __LINE__);
    // The file is read again: a changed file shows its new picture.
    if (r->srcName[0]) jsui_forgetImage(r->context, r->srcName);
    TImage* picture = jsui_loadImage(r->context, name);
    if (!picture) return fail(JS_ERR_JSAPIFAIL, "js image create fail..", __LINE__);
    image->showPicture(nullptr);
    image->showPicture(picture);
    // The terminator is copied too. The length check above keeps the copy inside srcName.
    std::memcpy(r->srcName, name, std::strlen(name) + 1);
    return JS_TRUE;
}

// null puts the text NORMAL in *vp but leaves the drawing mode as it is. Unknown text is accepted
// and ignored. Matching is case-sensitive: "FIT" selects mode 3 (stretched), while "fit" changes
// nothing.
JSBool setPaintType(JSContext* cx, ImageComponent* image, jsval* vp) {
    if (JSVAL_IS_NULL(*vp)) {
        JSString* normal = js_new_string_copy_z(cx, "NORMAL");
        if (normal) *vp = STRING_TO_JSVAL(normal);
        return JS_TRUE;
    }
    const char* text = textOf(cx, vp);
    if (!text) return JS_FALSE;
    static const char* const kModes[] = {"NORMAL", "CENTER", "TILE", "FIT"};
    for (int mode = 0; mode < 4; mode++)
        if (std::strcmp(text, kModes[mode]) == 0) image->setPaintType(mode);
    return JS_TRUE;
}

// The component's own background of the state, made when missing; a colour makes it opaque.
void setBackground(ImageComponent* image, bool focused, bool alpha, int value) {
    // Works on the image's own background for the state, not the pane's. An alpha write uses only
    // the low byte, so 300 becomes 44.
    int state = focused ? TComponent::BG_FOCUSED : TComponent::BG_NORMAL;
    TObjectRef<TBackground> b(image->getBackground(state));
    if (b.isNull()) b = new TBackground();
    if (alpha) b->setAlpha(uint8_t(value & 0xFF));
    else b->setColor(TColor(uint32_t(value)), 255);
    b->setType(1);
    image->setBackground(b.get(), state);
}

// Geometry writes lay the border out again. Handler ids are accepted only as strings. Offsets
// never fail. The rest must be integral numbers and are written back to *vp as ints before use.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName) return JS_TRUE;
    ImageRecord* r = nullptr;
    ImageComponent* image = hookTarget(cx, obj, &r);
    if (!image) return JS_FALSE;
    // Handler ids, onClick included, all take this path.
    if (which >= kOnFocused) {
        // Refused without a message of its own.
        if (JSVAL_IS_STRING(*vp) && !JSVAL_IS_NULL(*vp)) return JS_TRUE;
        return fail(JS_ERR_INVALIDPARAM, "", __LINE__);
    }
    switch (which) {
        case kX: case kY: case kWidth: case kHeight:
            if (!jsui_set_common(cx, kImageTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter"))
                return JS_FALSE;
            // The parts follow the new size with the kept thickness.
            image->layoutBorder(image->thickness());
            return JS_TRUE;
        case kVisible: case kFocusable: case kEnable:
            return jsui_set_common(cx, kImageTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
        case kSrc: return setSrc(cx, r, image, vp);
        case kPaintType: return setPaintType(cx, image, vp);
        case kHOffset: case kVOffset: {
            // Anything but an integral number is an offset of 0.
            int n = 0;
            if (!jsui_int_value(*vp, &n)) n = 0;
            *vp = INT_TO_JSVAL(n);
            image->setOffset(which == kVOffset, n);
            return JS_TRUE;
        }
        default: break;
    }
    // Left here are the four background values, borderThickness, borderColor and
    // focusedBorderColor.
    int n = 0;
    if (!jsui_int_value(*vp, &n)) return fail(JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    *vp = INT_TO_JSVAL(n);
    switch (which) {
        case kBgColor: case kBgAlpha: case kFocusedBgColor: case kFocusedBgAlpha:
            setBackground(image, which >= kFocusedBgColor, which == kBgAlpha || which == kFocusedBgAlpha, n);
            break;
        case kBorderThickness: image->layoutBorder(n); break;
        // Only kBorderColor and kFocusedBorderColor reach this case. The int's bits are the
        // colour.
        default: image->setBorderColor(uint32_t(n), which == kFocusedBorderColor); break;
    }
    return JS_TRUE;
}

// ---- Natives. ----

JSBool imageSetFocus(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // setFocus takes no arguments. After requesting the focus, it also makes the image its
    // parent's focused component.
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "setFocus", "setFocus() must have no arguments");
    if (!c) return JS_FALSE;
    c->requestFocus(0);
    if (TContainer* parent = c->getParent()) parent->setFocusedComponent(c);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// Repaints the native component and returns undefined.
JSBool imageRefresh(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "refresh", nullptr);
    if (!c) return JS_FALSE;
    c->repaint();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// The parent's script object; undefined without a parent.
JSBool imageGetParent(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // The shared getter runs first. An image without a native parent then gets undefined, whatever
    // the shared getter returned.
    if (!jsui_native_getParent(cx, obj, argc, argv, rval)) return JS_FALSE;
    ImageComponent* image = imageOf(recordOf(cx, obj));
    if (image && !image->getParent()) *rval = JSVAL_VOID;
    return JS_TRUE;
}

// After the shared setBounds the border is laid out for the new size. Without a component the
// shared result stands.
JSBool imageSetBounds(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (!jsui_native_setBounds(cx, obj, argc, argv, rval)) return JS_FALSE;
    ImageComponent* image = imageOf(recordOf(cx, obj));
    if (image) image->layoutBorder(image->thickness());
    return JS_TRUE;
}

// The picture of a script XImage object, read through its accessor: true when one was shown; false for an XImage
// without picture and for any other object, which change nothing.
JSBool imageSetImage(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Exactly one object is needed. JSVAL_IS_OBJECT also holds for null, hence the second check
    // with the same message.
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0]))
        return fail(JS_ERR_INVALIDPARAM, "setImage() must have 1 arguments", __LINE__);
    if (JSVAL_IS_NULL(argv[0])) return fail(JS_ERR_INVALIDPARAM, "setImage() must have 1 arguments", __LINE__);
    // Only checks that a native component exists. The argument count was already checked, so 0 is
    // passed.
    if (!jsui_native_component(cx, obj, 0, 0, "setImage", nullptr)) return JS_FALSE;
    *rval = JSVAL_FALSE;
    // Held while src lets the shown picture go, whoever else holds it.
    TObjectRef<TImage> picture(js_ximage_get_image(cx, JSVAL_TO_OBJECT(argv[0])));
    if (picture.isNull()) return JS_TRUE;
    ImageComponent* image = imageOf(recordOf(cx, obj));
    if (!image) return JS_TRUE;
    // src reads null from now on; its file name stays for the image cache.
    jsui_setNullProperty(cx, obj, "src");
    // The picture keeps the current alignment and mode.
    image->showPicture(picture.get());
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// getProperty and setProperty handle every tiny-id property. jsui_finalize runs when the engine
// collects the object.
JSClass g_imageClass = {"image",          JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                        js_property_stub, js_property_stub,
                        getProperty,      setProperty,
                        js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,  jsui_finalize,
                        JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// The image's own entries start at kSrc, after JSUI_COMMON_PROPERTIES. Each id must match
// ImageProperty.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"src", kSrc, kPlain, nullptr, nullptr},
    {"bgColor", kBgColor, kPlain, nullptr, nullptr},
    {"bgAlpha", kBgAlpha, kPlain, nullptr, nullptr},
    {"focusedBgColor", kFocusedBgColor, kPlain, nullptr, nullptr},
    {"focusedBgAlpha", kFocusedBgAlpha, kPlain, nullptr, nullptr},
    {"hOffset", kHOffset, kPlain, nullptr, nullptr},
    {"vOffset", kVOffset, kPlain, nullptr, nullptr},
    {"paintType", kPaintType, kPlain, nullptr, nullptr},
    {"borderThickness", kBorderThickness, kPlain, nullptr, nullptr},
    {"borderColor", kBorderColor, kPlain, nullptr, nullptr},
    {"focusedBorderColor", kFocusedBorderColor, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {"onClick", kOnClick, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// Only these five methods. There are no common or container function macros here.
JSFunctionSpec g_functions[] = {
    {"setFocus", imageSetFocus, 0, 0, 0},
    {"refresh", imageRefresh, 0, 0, 0},
    {"getParent", imageGetParent, 0, 0, 0},
    {"setBounds", imageSetBounds, 0, 0, 0},
    {"setImage", imageSetImage, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Defaults: white backgrounds at alpha 0, no border, offsets 0 and paintType NORMAL. onClick has
// no default.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"src", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"focusedBgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"focusedBgAlpha", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"hOffset", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"vOffset", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"paintType", kJsuiString, kJsuiDefaultString, 0, "NORMAL"},
    {"borderThickness", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"borderColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"focusedBorderColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onClick", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Adds the click event, tied to the onClick attribute, to the common handlers.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kJsuiEventClick, "onClick"}, {0, nullptr}};

// The last entry is the noComponent text that hookTarget reports.
const JsuiTag kImageTag = {"image",        "..\\..\\src\\basic\\JsUiImage",
                           "Image",        &g_imageClass,
                           g_properties,   g_functions,
                           kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                           "image_%d",     sizeof(ImageRecord),
                           makeImage,      jsui_dispatch,
                           kHandlers,      true,
                           "xlwc_image not eixst"};

// Only the element itself is built. Child elements are not read.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kImageTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kImageTag, cx, argc, argv);
}

}  // namespace

// Registers the tag with both constructors and returns jsui_register_tag's result.
int JsUiImage_register(void) { return jsui_register_tag(&kImageTag, fromScript, fromElement); }
