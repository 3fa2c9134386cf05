// The "canvas" tag: an image label showing one off-screen image, the backing image, into which the script draws
// lines, rectangles, arcs, filled shapes, images and text. What is drawn stays until drawn over, and keeps its
// top-left part when the canvas is resized.
#ifndef WIDGETHOST_JS_UI_CANVAS_H
#define WIDGETHOST_JS_UI_CANVAS_H

#include "jep_graphics.h"
#include "js_ui_component.h"
#include "object_ref.h"
#include "t_image.h"
#include "t_label.h"

class JsUiCanvasComponent : public JsuiComponent<TImageLabel> {
public:
    // The largest backing image, in pixels a side; a larger size keeps the current image.
    static constexpr int kMaxSide = 4096;

    explicit JsUiCanvasComponent(JsuiRecord* record) : JsuiComponent<TImageLabel>(record) {}
    ~JsUiCanvasComponent() override;

    TImage* backingImage() const { return m_image.get(); }
    CJepGraphics* graphics() const { return m_graphics.get(); }
    // A new backing image of the size holding the old one's top-left part; false (nothing changed) for a side of 0
    // or less, a size above the limit, or an image that cannot be made.
    bool resize(int width, int height);
    void setClipRect(int x, int y, int width, int height) { m_clip = TRectangle(x, y, width, height); }
    TRectangle clipRect() const { return m_clip; }
    // The drawing clip in the context's coordinates: the component less what the clip rectangle leaves out;
    // empty when nothing can be drawn.
    TRectangle drawingClip();

private:
    TObjectRef<CJepGraphics> m_graphics;
    TObjectRef<TImage> m_image;
    TRectangle m_clip;
};

// The canvas's natives, for the tests and the drawing fuzz target: each checks its arguments and draws as the
// script's call does.
JSBool JsUiCanvas_drawLine(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_drawRect(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_drawArc(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_fillRect(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_fillArc(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_drawImage(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_drawString(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool JsUiCanvas_getStringWidth(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);

int JsUiCanvas_register(void);

#endif
