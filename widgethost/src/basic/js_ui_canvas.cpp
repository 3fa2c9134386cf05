// The "canvas" tag.
#include "js_ui_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "js_ui_util.h"
#include "js_ui_ximage.h"
#include "t_font.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

// The values are the tiny ids in the property table and the cases of the getter and setter, so
// their order matters. The getter answers only the range kX to kEnable. The setter takes kX to
// kOnTouchEvent, and the three handler ids at the end fall to its default case. kName lies below
// both ranges, so neither hook touches it.
enum CanvasProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kClipX, kClipY, kClipWidth, kClipHeight,
    kTranslateX, kTranslateY, kOnFocused, kOnKeyEvent, kOnTouchEvent
};
// The first eight are the common rows every component tag starts its table with.
static_assert(kEnable == 7 && kClipX == 8, "the canvas's own properties follow the common ones");

// Declared ahead because the argument checks and property hooks report through the tag, which can
// only be defined at the end, after the tables it points to.
extern const JsuiTag kCanvasTag;
// One message for every "component is not a canvas" failure, also handed to the tag.
const char kNoCanvas[] = "xlwc_canvas not eixst";

// The factory the tag calls to build the toolkit component behind a new record.
TComponent* makeCanvas(JsuiRecord* record) { return new JsUiCanvasComponent(record); }

// ---- argument checks ---------------------------------------------------------------------------------------------

// The kinds a native takes, one letter an argument: i an integral number, s a string, o an object.
bool argumentsFit(uintN argc, jsval* argv, const char* kinds) {
    // The argument count must equal the number of kind letters exactly, so extra arguments are
    // refused as well as missing ones.
    if (argc != std::strlen(kinds)) return false;
    for (uintN i = 0; i < argc; i++) {
        int n = 0;
        // For 's' a null value is refused. The 'o' test is JSVAL_IS_OBJECT, which in this engine
        // also holds for null, so drawImage can be handed null.
        bool fits = kinds[i] == 'i'   ? jsui_int_value(argv[i], &n)
                    : kinds[i] == 's' ? JSVAL_IS_STRING(argv[i]) && !JSVAL_IS_NULL(argv[i])
                                      : JSVAL_IS_OBJECT(argv[i]);
        if (!fits) return false;
    }
    return true;
}

// The checks every drawing native makes first; the canvas, or null (reported).
JsUiCanvasComponent* canvasCall(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, const char* kinds,
                                const char* native) {
    // Wrong arguments are both printed and raised as an error; the native then returns JS_FALSE.
    if (!argumentsFit(argc, argv, kinds)) {
        wp_printf("%s %s() [ERROR] : wrong function arguments.\n", kCanvasTag.label, native);
        jsui_fail(kCanvasTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        return nullptr;
    }
    JsuiRecord* r = jsui_record_of(cx, obj, kCanvasTag);
    if (!r) {
        jsui_fail(kCanvasTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
        return nullptr;
    }
    // The record may hold a component of another kind; only a JsUiCanvasComponent is drawn on.
    auto* canvas = dynamic_cast<JsUiCanvasComponent*>(r->obj);
    if (!canvas) jsui_fail(kCanvasTag, JS_ERR_NOTEXIST, kNoCanvas, __LINE__);
    return canvas;
}

// n starts at 0, and that is the result whenever jsui_int_value does not write it.
int intArg(jsval v) {
    int n = 0;
    jsui_int_value(v, &n);
    return n;
}

// Sets the drawing clip and the colour; the graphics, or null when nothing can be drawn.
CJepGraphics* prepare(JsUiCanvasComponent* canvas, int colour, TRectangle* clip) {
    // A canvas without graphics draws nothing, and its clip and colour are left as they were.
    CJepGraphics* g = canvas->graphics();
    if (!g) return nullptr;
    *clip = canvas->drawingClip();
    g->setClip(*clip);
    g->setColor(TColor(static_cast<uint32_t>(colour)));
    // The clip and colour are set on the graphics before the validity test, so they stay set even
    // when null is returned.
    return clip->isValid() ? g : nullptr;
}

JSBool accept(jsval* rval) {
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// ---- lines -------------------------------------------------------------------------------------------------------

// Cuts the segment to the box (Liang-Barsky); false when nothing of it lies inside.
bool clipSegment(double box[4], double& x1, double& y1, double& x2, double& y2) {
    // The box is left, top, right, bottom. Example: box 0,0,10,10 and segment (-5,5) to (15,5)
    // give dx 20, p {-20,20,0,0} and q {-5,15,5,5}. Side 0 raises t0 to 0.25 and side 1 lowers t1
    // to 0.75, which yields (0,5) to (10,5).
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box[0], box[2] - x1, y1 - box[1], box[3] - y1};
    for (int i = 0; i < 4; i++) {
        // A segment parallel to a side lies wholly outside when it starts beyond that side, and is
        // otherwise unbounded by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // The original start is kept because x1 and y1 are overwritten before the end point is
    // computed from them.
    double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

// A line stamped with filled circles of the thickness, one per step of its longer axis. Only the part of the line
// within the clip grown by the thickness is walked, so far-off ends cost nothing; very thick lines stamp every
// eighth of their thickness, which leaves the same outline to within a pixel.
void drawThickLine(CJepGraphics* g, const TRectangle& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int t) {
    // Growing the box by the thickness keeps the stamps whose centres fall outside the clip but
    // whose discs reach into it.
    const double grow = t > 1 ? t : 1;
    double box[4] = {clip.getX() - grow, clip.getY() - grow, clip.getX() + clip.getWidth() + grow,
                     clip.getY() + clip.getHeight() + grow};
    double ax = double(x1), ay = double(y1), bx = double(x2), by = double(y2);
    if (!clipSegment(box, ax, ay, bx, by)) return;
    // The clipped ends lie within the grown clip, so the int casts below cannot overflow.
    int64_t px = std::llround(ax), py = std::llround(ay), qx = std::llround(bx), qy = std::llround(by);
    if (t <= 1) {
        g->drawLine(CJepPoint(int(px), int(py)), CJepPoint(int(qx), int(qy)));
        return;
    }
    int64_t dx = qx - px, dy = qy - py;
    int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    bool alongX = std::llabs(dx) >= std::llabs(dy);
    int64_t major = alongX ? std::llabs(dx) : std::llabs(dy), minor = alongX ? std::llabs(dy) : std::llabs(dx);
    // Bresenham's decision term: each step moves along the major axis and, when the term is not
    // negative, along the minor axis too.
    int64_t error = 2 * minor - major;
    // Example: thickness 40 stamps every fifth step, while thickness 15 and below stamps every
    // step.
    const int64_t stride = t >= 16 ? t / 8 : 1;
    int64_t x = px, y = py;
    for (int64_t i = 0; i <= major; i++) {
        // The last point is always stamped, so the end cap is drawn even when major is not a
        // multiple of stride.
        if (i % stride == 0 || i == major)
            g->fillArc(TRectangle(int(x - t / 2), int(y - t / 2), t, t), 0, 360);
        if (error < 0) {
            if (alongX) x += sx;
            else y += sy;
            error += 2 * minor;
        } else {
            x += sx;
            y += sy;
            error += 2 * (minor - major);
        }
    }
}

// Outlines one pixel apart, inward from the rectangle, t of them; insets whose outline cannot meet the clip are
// passed over at once, so a huge rectangle or thickness costs no more than the clip.
template <class Outline>
void insetOutlines(const TRectangle& clip, int x, int y, int w, int h, int t, Outline outline) {
    // The values are widened to 64 bits so that right and bottom edges and the repeated insets
    // cannot overflow.
    int64_t left = x, top = y, width = w, height = h;
    const int64_t cx = clip.getX(), cy = clip.getY(), cr = cx + clip.getWidth() - 1, cb = cy + clip.getHeight() - 1;
    for (int64_t i = 0; i < t && width > 0;) {
        int64_t right = left + width - 1, bottom = top + height - 1;
        // An outline entirely to one side of the clip means every smaller inset is too, so the
        // loop ends. The vertical test is skipped once the height is no longer positive.
        if (right < cx || left > cr || (height > 0 && (bottom < cy || top > cb))) {
            // Every further inset lies inside this one: once beside the clip, they stay beside it.
            if (right < cx || left > cr) return;
            if (bottom < cy || top > cb) return;
        }
        // The smallest gap between the outline and the clip on any side. Example: clip 0..99 both
        // ways and an outline from -10 to 109 give a jump of 10, so 9 insets are skipped and the
        // next outline, at -1, is drawn.
        int64_t jump = std::min({cx - left, right - cr, cy - top, bottom - cb});
        if (jump > 1) {
            // The outline surrounds the clip without touching it; so do the next jump - 1 insets.
            jump = std::min(jump - 1, int64_t(t) - i);
            left += jump;
            top += jump;
            width -= 2 * jump;
            height -= 2 * jump;
            i += jump;
            continue;
        }
        // The width is capped at the int maximum. The height, which can go to zero or below as
        // insets shrink, is kept within the int range.
        outline(TRectangle(int(left), int(top), int(std::min<int64_t>(width, INT32_MAX)),
                           int(std::max<int64_t>(std::min<int64_t>(height, INT32_MAX), INT32_MIN))));
        left++;
        top++;
        width -= 2;
        height -= 2;
        i++;
    }
}

}  // namespace

// ---- the component -----------------------------------------------------------------------------------------------

JsUiCanvasComponent::~JsUiCanvasComponent() {
    // The image and graphics references are cleared in the body, before the base class is torn
    // down.
    m_image = nullptr;
    m_graphics = nullptr;
}

bool JsUiCanvasComponent::resize(int width, int height) {
    // Sizes outside 1..kMaxSide are refused and the old image stays in place.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    TObjectRef<TImage> image(TImage::createImage(width, height));
    if (image.isNull()) return false;
    TObjectRef<CJepGraphics> g(image->getGraphics());
    if (g.isNull()) return false;
    // The part both sizes share is copied. Example: old 100x50 and new 80x120 keep the top-left
    // 80x50.
    if (!m_image.isNull()) {
        TRectangle kept(0, 0, std::min(width, m_image->getWidth()), std::min(height, m_image->getHeight()));
        g->drawImageRegion(CJepPoint(0, 0), m_image.get(), kept, 0, false);
    }
    // The new image and graphics replace the old only after every step has succeeded.
    m_image = image.get();
    m_graphics = g.get();
    setImage(m_image.get(), true, false);
    return true;
}

TRectangle JsUiCanvasComponent::drawingClip() {
    TRectangle b = getBounds();
    TRectangle whole(0, 0, b.getWidth(), b.getHeight()), clip;
    // With no valid clip rectangle the whole component, taken from the origin, is the drawing
    // area.
    if (!m_clip.isValid()) return whole;
    // A clip that misses the component gives an empty rectangle at the origin rather than the
    // whole area.
    return clip.intersection(whole, m_clip) ? clip : TRectangle(0, 0, 0, 0);
}

// ---- drawing natives ---------------------------------------------------------------------------------------------

JSBool JsUiCanvas_drawLine(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments are x1, y1, x2, y2, colour and thickness.
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "iiiiii", "drawLine");
    if (!canvas) return JS_FALSE;
    TRectangle clip;
    CJepGraphics* g = prepare(canvas, intArg(argv[4]), &clip);
    // A stamp wider than the canvas twice over covers as much as any wider one.
    int t = std::min(intArg(argv[5]), 2 * JsUiCanvasComponent::kMaxSide);
    if (g) drawThickLine(g, clip, intArg(argv[0]), intArg(argv[1]), intArg(argv[2]), intArg(argv[3]), t);
    return accept(rval);
}

JSBool JsUiCanvas_drawRect(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments are x, y, width, height, colour and thickness; each inset is drawn as a one-pixel
    // outline.
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "iiiiii", "drawRect");
    if (!canvas) return JS_FALSE;
    TRectangle clip;
    if (CJepGraphics* g = prepare(canvas, intArg(argv[4]), &clip))
        insetOutlines(clip, intArg(argv[0]), intArg(argv[1]), intArg(argv[2]), intArg(argv[3]), intArg(argv[5]),
                      [&](const TRectangle& r) { g->drawRect(r); });
    return accept(rval);
}

JSBool JsUiCanvas_drawArc(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments are the box, then start angle, sweep, colour and thickness; every inset draws the
    // same arc.
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "iiiiiiii", "drawArc");
    if (!canvas) return JS_FALSE;
    TRectangle clip;
    // Read once here, because the lambda below uses them for every inset.
    int start = intArg(argv[4]), sweep = intArg(argv[5]);
    if (CJepGraphics* g = prepare(canvas, intArg(argv[6]), &clip))
        insetOutlines(clip, intArg(argv[0]), intArg(argv[1]), intArg(argv[2]), intArg(argv[3]), intArg(argv[7]),
                      [&](const TRectangle& r) { g->drawArc(r, start, sweep); });
    return accept(rval);
}

JSBool JsUiCanvas_fillRect(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments are x, y, width, height and colour. The fill is bounded only by the clip that
    // prepare set.
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "iiiii", "fillRect");
    if (!canvas) return JS_FALSE;
    TRectangle clip;
    if (CJepGraphics* g = prepare(canvas, intArg(argv[4]), &clip))
        g->fillRect(TRectangle(intArg(argv[0]), intArg(argv[1]), intArg(argv[2]), intArg(argv[3])));
    return accept(rval);
}

JSBool JsUiCanvas_fillArc(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "iiiiiii", "fillArc");
    if (!canvas) return JS_FALSE;
    TRectangle clip;
    if (CJepGraphics* g = prepare(canvas, intArg(argv[6]), &clip)) {
        TRectangle r(intArg(argv[0]), intArg(argv[1]), intArg(argv[2]), intArg(argv[3]));
        // The arc outline is drawn and then the sector is filled with the same box and angles.
        g->drawArc(r, intArg(argv[4]), intArg(argv[5]));
        g->fillArc(r, intArg(argv[4]), intArg(argv[5]));
    }
    return accept(rval);
}

// The picture of an XImage, read through its accessor: its source part stretched onto the destination, cut to the
// canvas and the clip rectangle. Null, an XImage without picture and any other object draw nothing and succeed.
JSBool JsUiCanvas_drawImage(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments are the image object, the destination x, y, width and height, then the source x,
    // y, width and height.
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "oiiiiiiii", "drawImage");
    if (!canvas) return JS_FALSE;
    TObjectRef<TImage> image(js_ximage_get_image(cx, JSVAL_TO_OBJECT(argv[0])));
    CJepGraphics* g = canvas->graphics();
    if (image.isNull() || !g) return accept(rval);
    // Worked in 64 bits: sums and products of script integers overflow an int.
    int64_t dx = intArg(argv[1]), dy = intArg(argv[2]), dw = intArg(argv[3]), dh = intArg(argv[4]);
    int64_t sx = intArg(argv[5]), sy = intArg(argv[6]), sw = intArg(argv[7]), sh = intArg(argv[8]);
    const int64_t iw = image->getWidth(), ih = image->getHeight();
    // The source is cut at the image's right and bottom. Example: width 200, sx 150 and sw 100
    // give sw 50.
    if (sx + sw > iw) sw = iw - sx;
    if (sy + sh > ih) sh = ih - sy;
    // An empty destination or source draws nothing and still succeeds.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return accept(rval);
    // The source in destination units, and the size the whole image takes at that scale.
    int64_t ox = sx * dw / sw, oy = sy * dh / sh, scaledW = iw * dw / sw, scaledH = ih * dh / sh;
    // A destination starting left of the canvas moves the source origin by the part cut off.
    // Example: dx -30 turns ox 100 and dw 200 into 130 and 170.
    if (dx < 0) {
        ox -= dx;
        dw += dx;
        dx = 0;
    }
    if (dy < 0) {
        oy -= dy;
        dh += dy;
        dy = 0;
    }
    // A source origin past the scaled image leaves nothing of it to draw.
    if (dw <= 0 || dh <= 0 || scaledW <= 0 || scaledH <= 0 || ox >= scaledW || oy >= scaledH) return accept(rval);
    // A destination reaching past the int range is cut there, far beyond any canvas. A scale that puts the image
    // beyond the int range (one pixel of it wider than any canvas many times over) draws nothing.
    dw = std::min<int64_t>(dw, INT32_MAX - dx);
    dh = std::min<int64_t>(dh, INT32_MAX - dy);
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (!fits(ox) || !fits(oy) || !fits(scaledW) || !fits(scaledH)) return accept(rval);
    TRectangle target(static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(dw), static_cast<int>(dh)), met;
    TRectangle b = canvas->getBounds();
    // The target is cut to the component's area when the two meet.
    if (met.intersection(target, TRectangle(0, 0, b.getWidth(), b.getHeight()))) target = met;
    if (canvas->clipRect().isValid()) {
        // A clip rectangle that the target misses ends the call without drawing.
        if (!met.intersection(target, canvas->clipRect())) return accept(rval);
        target = met;
    }
    // This native sets the graphics clip itself to the target and sets no colour, unlike the shape
    // natives.
    g->setClip(target);
    g->drawImageRegion(CJepPoint(int(dx), int(dy)), image.get(), TRectangle(int(ox), int(oy), int(scaledW), int(scaledH)),
                       0, true);
    return accept(rval);
}

JSBool JsUiCanvas_drawString(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Arguments are text, x, y, face name, size, style text and colour.
    JsUiCanvasComponent* canvas = canvasCall(cx, obj, argc, argv, "siisisi", "drawString");
    if (!canvas) return JS_FALSE;
    jsval text = argv[0], face = argv[3], style = argv[5];
    const char* bytes = jsui_getCString(cx, &text);
    const char* faceName = jsui_getCString(cx, &face);
    const char* styleText = jsui_getCString(cx, &style);
    // A failed string conversion fails the call before anything is drawn.
    if (!bytes || !faceName || !styleText) return JS_FALSE;
    // A canvas without graphics succeeds without drawing, and no font is made.
    if (!canvas->graphics()) return accept(rval);
    // A new font is built on each call from the face, the size and the parsed style.
    TObjectRef<TFont> font(new TFont(faceName, intArg(argv[4]), FontStyle(jsui_parseFontStyle(styleText)), 0));
    if (font.isNull()) return jsui_fail(kCanvasTag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
    TRectangle clip;
    if (CJepGraphics* g = prepare(canvas, intArg(argv[6]), &clip)) {
        g->setFont(font.get());
        // The byte length of the converted text is passed, and x and y are the point given to
        // drawString.
        g->drawString(CJepPoint(intArg(argv[1]), intArg(argv[2])), bytes, int(std::strlen(bytes)));
    }
    return accept(rval);
}

JSBool JsUiCanvas_getStringWidth(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // One argument measures in the default font; four give the face, size and style. Any other
    // count fails the kind check, because the lengths differ.
    bool full = argc == 4;
    if (!canvasCall(cx, obj, argc, argv, full ? "ssis" : "s", "getStringWidth")) return JS_FALSE;
    jsval text = argv[0];
    const char* bytes = jsui_getCString(cx, &text);
    if (!bytes) return JS_FALSE;
    TObjectRef<TFont> font;
    if (full) {
        jsval face = argv[1], style = argv[3];
        const char* faceName = jsui_getCString(cx, &face);
        const char* styleText = jsui_getCString(cx, &style);
        if (!faceName || !styleText) return JS_FALSE;
        font = new TFont(faceName, intArg(argv[2]), FontStyle(jsui_parseFontStyle(styleText)), 0);
    } else {
        font = new TFont("DEFAULT", 12, FONT_STYLE_PLAIN, 0);
    }
    *rval = INT_TO_JSVAL(font.isNull() ? 0 : font->getStringWidth(bytes, int(std::strlen(bytes))));
    return JS_TRUE;
}

namespace {

JSBool canvasSetBounds(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // The common setBounds runs first. Only when it succeeds is the image resized to the new width
    // and height.
    if (!jsui_native_setBounds(cx, obj, argc, argv, rval)) return JS_FALSE;
    JsuiRecord* r = jsui_record_of(cx, obj, kCanvasTag);
    if (auto* canvas = r ? dynamic_cast<JsUiCanvasComponent*>(r->obj) : nullptr)
        canvas->resize(intArg(argv[2]), intArg(argv[3]));
    return JS_TRUE;
}

// ---- properties --------------------------------------------------------------------------------------------------

JsUiCanvasComponent* propertyCanvas(JSContext* cx, JSObject* obj) {
    JsuiRecord* r = jsui_record_of(cx, obj, kCanvasTag);
    if (!r) {
        jsui_fail(kCanvasTag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
        return nullptr;
    }
    auto* canvas = dynamic_cast<JsUiCanvasComponent*>(r->obj);
    if (!canvas) jsui_fail(kCanvasTag, JS_ERR_NOTEXIST, kNoCanvas, __LINE__);
    return canvas;
}

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Ids that are not integers, and integer ids outside the served range, return with *vp as the
    // engine passed it.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < kX || which > kEnable) return JS_TRUE;
    JsUiCanvasComponent* canvas = propertyCanvas(cx, obj);
    if (!canvas) return JS_FALSE;
    TRectangle b = canvas->getBounds();
    switch (which) {
        case kX: *vp = INT_TO_JSVAL(b.getX()); break;
        case kY: *vp = INT_TO_JSVAL(b.getY()); break;
        case kWidth: *vp = INT_TO_JSVAL(b.getWidth()); break;
        case kHeight: *vp = INT_TO_JSVAL(b.getHeight()); break;
        case kVisible: *vp = BOOLEAN_TO_JSVAL(canvas->isVisible()); break;
        case kFocusable: *vp = BOOLEAN_TO_JSVAL(canvas->isFocusable()); break;
        default: *vp = BOOLEAN_TO_JSVAL(canvas->isEnabled()); break;
    }
    return JS_TRUE;
}

// The writer takes integers as given; a value that is no integral number counts as 0.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < kX || which > kOnTouchEvent) return JS_TRUE;
    JsUiCanvasComponent* canvas = propertyCanvas(cx, obj);
    if (!canvas) return JS_FALSE;
    int n = intArg(*vp);
    TRectangle b = canvas->getBounds(), clip = canvas->clipRect();
    switch (which) {
        case kX: b.setX(n); canvas->setBounds(b); break;
        case kY: b.setY(n); canvas->setBounds(b); break;
        case kWidth:
        case kHeight:
            if (which == kWidth) b.setWidth(n);
            else b.setHeight(n);
            canvas->setBounds(b);
            // The image follows the new size. A size that resize refuses leaves the bounds changed
            // and the old image in place.
            canvas->resize(b.getWidth(), b.getHeight());
            break;
        case kVisible:
        case kFocusable:
        case kEnable: {
            // Only true and false change the state.
            if (*vp != JSVAL_TRUE && *vp != JSVAL_FALSE) break;
            bool on = *vp == JSVAL_TRUE;
            if (which == kVisible) canvas->setVisible(on);
            else if (which == kFocusable) canvas->setFocusable(on);
            else canvas->setEnabled(on);
            break;
        }
        // Each clip property replaces one field and keeps the other three.
        case kClipX: canvas->setClipRect(n, clip.getY(), clip.getWidth(), clip.getHeight()); break;
        case kClipY: canvas->setClipRect(clip.getX(), n, clip.getWidth(), clip.getHeight()); break;
        case kClipWidth: canvas->setClipRect(clip.getX(), clip.getY(), n, clip.getHeight()); break;
        case kClipHeight: canvas->setClipRect(clip.getX(), clip.getY(), clip.getWidth(), n); break;
        case kTranslateX:
        case kTranslateY:
            if (CJepGraphics* g = canvas->graphics()) {
                // The origin is kept within a range where origin plus any clipped coordinate stays in an int.
                constexpr int64_t kOriginLimit = 1 << 20;
                // The property names an absolute origin, so the difference from the current
                // translation is applied. Example: at x 100 and a new value of 300, the graphics
                // move by 200.
                int64_t to = std::clamp<int64_t>(n, -kOriginLimit, kOriginLimit);
                CJepPoint at = g->getTranslation();
                int64_t dx = which == kTranslateX ? to - at.x : 0, dy = which == kTranslateY ? to - at.y : 0;
                g->translate(CJepPoint(int(dx), int(dy)));
            }
            break;
        default:
            // The handler properties take only non-null strings. Any other value fails the set.
            if (!JSVAL_IS_STRING(*vp) || JSVAL_IS_NULL(*vp))
                return jsui_fail(kCanvasTag, JS_ERR_INVALIDPARAM, "", __LINE__);
            break;
    }
    return JS_TRUE;
}

// The tiny ids from the property table reach these two hooks, which do all reading and writing.
JSClass g_canvasClass = {"canvas",         JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                         js_property_stub, js_property_stub,
                         getProperty,      setProperty,
                         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,  jsui_finalize,
                         JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent. The specs carry no getter or setter of their own, so the class hooks
// serve them.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"clipX", kClipX, kPlain, nullptr, nullptr},
    {"clipY", kClipY, kPlain, nullptr, nullptr},
    {"clipWidth", kClipWidth, kPlain, nullptr, nullptr},
    {"clipHeight", kClipHeight, kPlain, nullptr, nullptr},
    {"translateX", kTranslateX, kPlain, nullptr, nullptr},
    {"translateY", kTranslateY, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// setBounds is bound to canvasSetBounds rather than the common native, so the image follows the
// size.
JSFunctionSpec g_functions[] = {
    {"setFocus", jsui_native_setFocus, 0, 0, 0},
    {"refresh", jsui_native_refresh, 0, 0, 0},
    {"getParent", jsui_native_getParent, 0, 0, 0},
    {"setBounds", canvasSetBounds, 0, 0, 0},
    {"drawLine", JsUiCanvas_drawLine, 0, 0, 0},
    {"drawRect", JsUiCanvas_drawRect, 0, 0, 0},
    {"drawArc", JsUiCanvas_drawArc, 0, 0, 0},
    {"fillRect", JsUiCanvas_fillRect, 0, 0, 0},
    {"fillArc", JsUiCanvas_fillArc, 0, 0, 0},
    {"drawImage", JsUiCanvas_drawImage, 0, 0, 0},
    {"drawString", JsUiCanvas_drawString, 0, 0, 0},
    {"getStringWidth", JsUiCanvas_getStringWidth, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"clipX", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"clipY", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"clipWidth", kJsuiInt, kJsuiDefaultInt, -1, nullptr},
    {"clipHeight", kJsuiInt, kJsuiDefaultInt, -1, nullptr},
    {"translateX", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"translateY", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
};

// The common handlers close with a zero entry.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {0, nullptr}};

// Bundles the class, the tables, the factory and the dispatcher that the shared construction and
// registration code works from.
const JsuiTag kCanvasTag = {"canvas",      "..\\..\\src\\basic\\JsUiCanvas",
                            "Canvas",      &g_canvasClass,
                            g_properties,  g_functions,
                            kAttributes,   int(sizeof kAttributes / sizeof kAttributes[0]),
                            "canvas_%d",   sizeof(JsuiRecord),
                            makeCanvas,    jsui_dispatch,
                            kHandlers,     true,
                            kNoCanvas};

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    // Built from a markup element; a failed construction gives a null component.
    JsuiRecord* r = jsui_construct_from_element(kCanvasTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    auto* context = static_cast<WidgetContext*>(js_get_context_private(cx));
    const char* name = nullptr;
    // An optional first argument gives the name. A missing, non-string or null one passes a null
    // name.
    if (argc > 0 && JSVAL_IS_STRING(argv[0]) && !JSVAL_IS_NULL(argv[0])) name = jsui_getCString(cx, &argv[0]);
    JsuiRecord* r = jsui_construct_from_script(kCanvasTag, context, name);
    return r ? r->jsObject : nullptr;
}

}  // namespace

// Registers the tag with its script constructor and its element constructor, and returns the
// registration's result.
int JsUiCanvas_register(void) { return jsui_register_tag(&kCanvasTag, fromScript, fromElement); }
