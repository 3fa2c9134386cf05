// The host's plain "widget" tag.
#include "plain_widget_tag.h"

#include <cstdlib>
#include <initializer_list>

#include "t_background.h"
#include "t_container.h"
#include "t_event.h"
#include "varn_graphics.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The plain container takes no keys of its own: they go on to the host screen, which offers them to the widget.
class PlainBox : public TContainer {
 public:
  // Key events answer false so they travel on to the host screen. Every other event keeps the
  // container's own handling.
  bool handleKeyEvent(TEvent* event) override {
    return event && event->getType() == TEvent::KEY_EVENT ? false : TContainer::handleKeyEvent(event);
  }
};

// The script object's private data. The tag part carries the event hook plainEvent and the
// context, and finalizePlain deletes it when the object is collected.
struct PlainPrivate {
  WidgetTagPrivate tag;
};

void finalizePlain(JSContext* cx, JSObject* obj) { delete static_cast<PlainPrivate*>(js_get_private(cx, obj)); }

// Objects of this class are named "Widget". Every hook is a stub except the finalizer, which frees
// the private data.
JSClass g_plainClass = {"Widget",         JSCLASS_HAS_PRIVATE, js_property_stub, js_property_stub,
                        js_property_stub, js_property_stub,    js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,  finalizePlain,       JSCLASS_NO_OPTIONAL_MEMBERS};

// The attribute names copied onto each object as string properties. They are the same names
// handlerOf returns, so plainEvent finds what was copied.
const char* const kHandlerNames[] = {"onStart", "onStop", "onPause", "onResume", "onMessage", "onKey", "onTouch"};

const char* handlerOf(int kind) {
  switch (kind) {
    case kEventStart: return "onStart";
    case kEventStop: return "onStop";
    case kEventPause: return "onPause";
    case kEventResume: return "onResume";
    case kEventMessage: return "onMessage";
    case kEventKey: return "onKey";
    case kEventTouch: return "onTouch";
    default: return nullptr;
  }
}

// Looks up the property named for the event kind and fires it with the event's arguments. It
// answers 0 for an unknown kind or a failed lookup, and otherwise whether widget_fire_event
// succeeded.
int plainEvent(WidgetContext* context, JSObject* object, int kind, WidgetObjectPrivate* data) {
  const char* name = handlerOf(kind);
  if (!name) return 0;
  jsval handler = JSVAL_VOID;
  if (!js_get_property(context->jsContext, object, name, &handler)) return 0;
  return widget_fire_event(context, kind, static_cast<void* const*>(data->eventArguments), handler) ? 1 : 0;
}

// At most 15 characters of the attribute are read. strtol takes a leading number, so "12px" gives
// 12, while "abc" or "40000" (outside -32768..32767) gives the fallback.
int intAttribute(OrbxmlNode* element, const char* name, int fallback) {
  char text[16];
  if (widget_attr_copy(element, name, text, sizeof text) != 0) return fallback;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || v < -32768 || v > 32767) return fallback;
  return int(v);
}

TComponent* makePlainWidget(WidgetContext* context, OrbxmlNode* element, void*) {
  JSContext* cx = context->jsContext;
  JSObject* object = js_new_object(cx, &g_plainClass, nullptr, nullptr);
  if (!object) return nullptr;
  // The hook is plainEvent and the context is kept for it. From here on the object's finalizer
  // owns this data.
  auto* data = new PlainPrivate{{{nullptr, plainEvent}, context}};
  js_set_private(cx, object, data);
  // The script reaches its widget as the global `widget` (the script system objects' first argument): the
  // outermost "widget" element, which is made first.
  JSBool defined = JS_FALSE;
  // A later "widget" element finds the global already defined and leaves it. The first stays
  // bound, read-only and permanent.
  if (js_has_property(cx, context->globalObject, "widget", &defined) && !defined)
    js_define_property(cx, context->globalObject, "widget", OBJECT_TO_JSVAL(object), nullptr, nullptr,
                       JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
  auto* box = new PlainBox();
  // On a failed registration only the container is deleted. The script object's data goes with its
  // finalizer.
  if (widget_register_component(context, box, object) < 0) {
    delete box;
    return nullptr;
  }
  for (const char* name : kHandlerNames) widget_attr_to_string_property(cx, object, element, name);
  // The display's size is the fallback for a missing width or height, so the box covers the screen
  // by default.
  TGRP_DisplayInfo info{};
  TGRP_GetDisplayInfo(0, &info);
  box->setBounds(intAttribute(element, "x", 0), intAttribute(element, "y", 0),
                 intAttribute(element, "width", info.width), intAttribute(element, "height", info.height));
  box->setFocusable(true);
  char colour[16];
  if (widget_attr_copy(element, "color", colour, sizeof colour) == 0) {
    long rgb = widget_parse_hex_color(colour);
    if (rgb >= 0) {
      // The normal and focused states each get their own solid background of the same colour.
      for (int state : {TComponent::BG_NORMAL, TComponent::BG_FOCUSED}) {
        auto* background = new TBackground();
        background->setType(1);
        background->setColor(TColor(uint32_t(rgb)), 255);
        box->setBackground(background, state);
      }
    }
  }
  // Children without a name are skipped. Each built child is added, and the first one becomes the
  // focused component.
  for (OrbxmlNode* child = orbxml_get_next_child(element, nullptr); child;
       child = orbxml_get_next_child(element, child)) {
    if (!orbxml_get_name(child)) continue;
    if (TComponent* made = widget_create_from_element(context, child)) {
      box->add(made);
      if (!box->getFocusedComponent()) box->setFocusedComponent(made);
    }
  }
  // The tree holds its children; the root is held by whoever shows it.
  return box;
}

}  // namespace

// When a handler for "widget" is already registered, nothing is changed and the answer is still 0.
// The widget class is set only after a successful registration.
int registerPlainWidgetTag() {
  void* argument = nullptr;
  if (widget_find_tag("widget", &argument)) return 0;
  if (widget_register_tag("widget", makePlainWidget, nullptr) != 0) return -1;
  widget_set_widget_class(&g_plainClass);
  return 0;
}
