// The "Animator" script class.
#include "js_ui_animator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "animation_effect.h"
#include "animator.h"
#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_window.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

const char kModule[] = "..\\..\\src\\extend\\common\\JsUiAnimator";
// Tiny ids of the seven properties in `g_properties`, 0 to 6; `setProperty` switches on these to
// pick its check.
enum AnimatorProperty { kType, kTarget, kTarget2, kFrameCount, kDirection, kOnStart, kOnFinish };
// Stored in `frameCount` by the constructor, and the frame count `start` uses when it cannot read
// `frameCount`.
constexpr int kDefaultFrames = 5;

// Null means no observer; when set, `hand` passes it every parameter just before the effect
// receives it.
JsUiAnimatorObserver g_observer = nullptr;
// Set while the constructor stores its empty values: a new Animator records no error.
bool g_constructing = false;

// Records the error and returns JS_FALSE, so a script method can end with `return report(...)`.
JSBool report(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

// Calls the global function the Animator's property names, with no arguments.
void callHandler(JSContext* cx, JSObject* animator, const char* property) {
    // A void or null handler property means no handler, and nothing is recorded.
    jsval v = JSVAL_VOID;
    if (!js_get_property(cx, animator, property, &v) || JSVAL_IS_VOID(v) || JSVAL_IS_NULL(v)) return;
    if (!JSVAL_IS_STRING(v)) {
        report(JS_ERR_JSAPIFAIL, "function name is none", __LINE__);
        return;
    }
    const char* name = jsui_getCString(cx, &v);
    // The text "null" also means no handler.
    if (!name || std::strcmp(name, "null") == 0) return;
    jsval result = JSVAL_VOID;
    // The name is looked up on the global object, and the function's result is discarded.
    if (!js_call_function_name(cx, js_get_global_object(cx), name, 0, nullptr, &result))
        report(JS_ERR_JSAPIFAIL, "function name is none", __LINE__);
}

// One start's listener. The live ones are listed, so that an Animator that goes (with the widget's script
// context, or collected) cancels its own: a cancelled listener calls no handler.
class StartListener : public IEffectListener {
public:
    // Every listener joins the live list on construction, so `cancelFor` can reach it until it is
    // destroyed.
    StartListener(JSContext* cx, JSObject* animator) : m_cx(cx), m_animator(animator) { live().push_back(this); }
    ~StartListener() override {
        auto& all = live();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    void onEffectStart(int) override {
        if (m_animator) callHandler(m_cx, m_animator, "onStart");
    }
    void onEffectFinish(int) override {
        if (m_animator) callHandler(m_cx, m_animator, "onFinish");
        // The listener owns itself: it is deleted right after the finish handler runs, which also
        // removes it from the live list.
        delete this;
    }
    // Only clears the back-pointer; the listener stays allocated, so its effect can still report
    // start and finish without calling into a finalized Animator.
    static void cancelFor(JSObject* animator) {
        for (StartListener* l : live())
            if (l->m_animator == animator) l->m_animator = nullptr;
    }

private:
    // Never destroyed: a listener whose effect was dropped unplayed stays listed, not lost.
    static std::vector<StartListener*>& live() {
        static auto* all = new std::vector<StartListener*>();
        return *all;
    }
    JSContext* m_cx;
    JSObject* m_animator;
};

// The set hook only records what is wrong; every value is stored.
JSBool setProperty(JSContext*, JSObject*, jsval id, jsval* vp) {
    // Ids that are not one of the tiny ids are not checked.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    switch (JSVAL_TO_INT(id)) {
        case kType: case kDirection: case kOnStart: case kOnFinish:
            // The constructor's null is the "not set" of these properties.
            if (!JSVAL_IS_NULL(*vp) && !JSVAL_IS_STRING(*vp))
                widget_set_error(JS_ERR_INVALIDPARAM, "invalid parameter", kModule, __LINE__);
            break;
        case kTarget: case kTarget2:
            // Null is recorded as an error only outside the constructor, which stores null in both
            // targets.
            if (JSVAL_IS_NULL(*vp)) {
                if (!g_constructing)
                    widget_set_error(JS_ERR_NULLPOINTER, "target component is null", kModule, __LINE__);
            } else if (!JSVAL_IS_OBJECT(*vp)) {
                widget_set_error(JS_ERR_INVALIDPARAM, "invalid parameter", kModule, __LINE__);
            }
            break;
        case kFrameCount: {
            int n = 0;
            // A value that is not an integer is one error; an integer such as 0 or -3 is the
            // other. Either is still stored, and `start` later hands it on as the frame count.
            if (!jsui_int_value(*vp, &n)) widget_set_error(JS_ERR_INVALIDPARAM, "invalid parameter", kModule, __LINE__);
            else if (n < 1) widget_set_error(JS_ERR_INVALIDPARAM, "frame count is zero or less.", kModule, __LINE__);
            break;
        }
        default: break;
    }
    return JS_TRUE;
}

// Cancels every pending listener of this Animator, so an effect still playing calls no handler on
// a collected object.
void finalize(JSContext*, JSObject* obj) { StartListener::cancelFor(obj); }

// Only the set hook is custom: it checks each assignment, and the stubs handle get, add and
// delete.
JSClass g_animatorClass = {"Animator",       JSCLASS_HAS_PRIVATE,
                           js_property_stub, js_property_stub,
                           js_property_stub, setProperty,
                           js_enumerate_stub, js_resolve_stub,
                           js_convert_stub,  finalize,
                           JSCLASS_NO_OPTIONAL_MEMBERS};

// Permanent, so scripts cannot delete these properties; enumerable, so they show in for-in.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    {"type", kType, kPlain, nullptr, nullptr},
    {"target", kTarget, kPlain, nullptr, nullptr},
    {"target2", kTarget2, kPlain, nullptr, nullptr},
    {"frameCount", kFrameCount, kPlain, nullptr, nullptr},
    {"direction", kDirection, kPlain, nullptr, nullptr},
    {"onStart", kOnStart, kPlain, nullptr, nullptr},
    {"onFinish", kOnFinish, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// A string property's text, or null when it is not a string.
const char* textOf(JSContext* cx, JSObject* obj, const char* name) {
    jsval v = JSVAL_VOID;
    // Null when the property is missing or holds a non-string, as well as when it is null.
    if (!js_get_property(cx, obj, name, &v) || !JSVAL_IS_STRING(v) || JSVAL_IS_NULL(v)) return nullptr;
    return jsui_getCString(cx, &v);
}

// The component of a UI object property; null when it names none.
TComponent* componentOf(JSContext* cx, jsval v) {
    // The value must be a non-null object carrying a UI tag whose record has a component; any
    // missing step yields null.
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    JSObject* o = JSVAL_TO_OBJECT(v);
    const JsuiTag* tag = jsui_tag_of(o);
    JsuiRecord* r = tag ? jsui_record_of(cx, o, *tag) : nullptr;
    return r ? r->obj : nullptr;
}

// One direction word and the one or two key/value parameters `start` hands to the effect for it.
struct Word {
    const char* word;
    int key1, value1, key2, value2;  // key2 0: one parameter
};
// Shared by MOVE and WIPE. Words are matched with `strcmp`, so the match is case-sensitive.
const Word kMoveWords[] = {{"LEFT", 3000, 1, 3001, 0},       {"RIGHT", 3000, -1, 3001, 0},
                           {"UP", 3000, 0, 3001, 1},         {"DOWN", 3000, 0, 3001, -1},
                           {"LEFTUP", 3000, 1, 3001, 1},     {"RIGHTUP", 3000, -1, 3001, 1},
                           {"LEFTDOWN", 3000, 1, 3001, -1},  {"RIGHTDOWN", 3000, -1, 3001, -1}, {nullptr, 0, 0, 0, 0}};
const Word kStretchWords[] = {{"EXPAND", 5001, 0, 0, 0}, {"REDUCE", 5001, 1, 0, 0}, {nullptr, 0, 0, 0, 0}};
const Word kFlipWords[] = {{"LEFT", 2001, 1, 0, 0}, {"RIGHT", 2001, -1, 0, 0}, {"UP", 2002, 1, 0, 0},
                           {"DOWN", 2002, -1, 0, 0}, {nullptr, 0, 0, 0, 0}};
const Word kSlideWords[] = {{"LEFT", 3000, 1, 0, 0}, {"RIGHT", 3000, -1, 0, 0}, {"UP", 3001, 1, 0, 0},
                            {"DOWN", 3001, -1, 0, 0}, {nullptr, 0, 0, 0, 0}};
const Word kCubeWords[] = {{"LEFT", 6001, 1, 0, 0}, {"RIGHT", 6001, -1, 0, 0}, {nullptr, 0, 0, 0, 0}};

// One `type` word, the animator type it creates, its direction words, and the key for a partner
// component.
struct Effect {
    const char* name;
    int type;
    const Word* words;       // null: no direction
    const char* fallback;    // the direction when none is set
    int partnerKey;          // 0: no second component
};
// `start` searches this table by `name`; FLIP, SLIDE and CUBE need a second component, because
// their `partnerKey` is not 0.
const Effect kEffects[] = {
    {"MOVE", TAnimator::MOVE, kMoveWords, "RIGHT", 0},     {"ZOOM", TAnimator::ZOOM, nullptr, nullptr, 0},
    {"WIPE", TAnimator::WIPE, kMoveWords, "RIGHT", 0},     {"FADE", TAnimator::FADE, nullptr, nullptr, 0},
    {"STRETCH", TAnimator::STRETCH, kStretchWords, "EXPAND", 0},
    {"FLIP", TAnimator::FLIP, kFlipWords, "LEFT", 2000},   {"SLIDE", TAnimator::SLIDE, kSlideWords, "RIGHT", 4000},
    {"CUBE", TAnimator::CUBE, kCubeWords, "LEFT", 6000},
};

// The observer, when set, sees the parameter before the effect does, in the same order the effect
// receives them.
void hand(TAnimationEffect* effect, int type, TComponent* played, const TEffectParam& param) {
    if (g_observer) g_observer(type, played, &param);
    effect->setParam(param);
}

JSBool start(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) {
        wp_printf("animator start() [ERROR] : wrong function arguments.\n");
        return report(JS_ERR_INVALIDPARAM, "No Argument Necessary", __LINE__);
    }
    // Index 3 is FADE. A missing, non-string or unknown `type`, such as "SPIN", leaves FADE in
    // use.
    const Effect* effect = &kEffects[3];
    if (const char* type = textOf(cx, obj, "type"))
        for (const Effect& e : kEffects)
            if (std::strcmp(type, e.name) == 0) effect = &e;
    jsval target = JSVAL_VOID, target2 = JSVAL_VOID;
    js_get_property(cx, obj, "target", &target);
    js_get_property(cx, obj, "target2", &target2);
    // A missing target is reported with code 0, unlike the other failures here.
    if (JSVAL_IS_VOID(target) || JSVAL_IS_NULL(target)) return report(0, "target is not defined", __LINE__);
    // The target must be a tagged UI object that has a private record before its component is
    // looked up.
    if (!JSVAL_IS_OBJECT(target) || !jsui_tag_of(JSVAL_TO_OBJECT(target)) ||
        !js_get_private(cx, JSVAL_TO_OBJECT(target)))
        return report(JS_ERR_NULLPOINTER, "xlwc_comp is null", __LINE__);
    TComponent* played = componentOf(cx, target);
    if (!played) return report(JS_ERR_NULLPOINTER, "target component is null", __LINE__);
    // With a second component the two swap roles: the effect plays on the second, the first is its partner.
    TComponent* partner = nullptr;
    // Example: target A, target2 B plays the effect on B, with A as its partner. When target2
    // names no component, the effect plays on A with no partner.
    if (TComponent* second = componentOf(cx, target2)) {
        partner = played;
        played = second;
    }
    // With no second component, FLIP, SLIDE and CUBE fail here, before any effect is created.
    if (effect->partnerKey && !partner) return report(JS_ERR_NULLPOINTER, "target2 is null", __LINE__);
    // The window is taken from the component that plays the effect, so it is the second
    // component's window when one is given.
    TWindow* window = played->getWindow();
    TAnimator* runner = window ? window->getAnimator() : nullptr;
    if (!runner) return report(JS_ERR_NULLPOINTER, "owner window of target component is null", __LINE__);
    runner->setPerEffectFlush(false);
    TAnimationEffect* made = runner->createEffect(effect->type, played, true);
    if (!made) return report(JS_ERR_OUTOFMEMORY, "can not create animation", __LINE__);
    int frames = kDefaultFrames;
    jsval count = JSVAL_VOID;
    // If `frameCount` cannot be read, the frame count stays at the default of 5.
    if (js_get_property(cx, obj, "frameCount", &count)) jsui_int_value(count, &frames);
    // The frame count is always the first parameter, under key 0.
    hand(made, effect->type, played, TEffectParam(0, frames));
    // The partner is handed under the effect's own key, for example 2000 for FLIP.
    if (effect->partnerKey) hand(made, effect->type, played, TComponentEffectParam(effect->partnerKey, partner));
    if (effect->words) {
        const char* direction = textOf(cx, obj, "direction");
        // Example: a MOVE with no direction uses "RIGHT", which hands (3000, -1) and then (3001,
        // 0). An unknown word matches nothing, so no direction parameter is handed.
        if (!direction) direction = effect->fallback;
        for (const Word* w = effect->words; w->word; w++) {
            if (std::strcmp(direction, w->word) != 0) continue;
            hand(made, effect->type, played, TEffectParam(w->key1, w->value1));
            if (w->key2) hand(made, effect->type, played, TEffectParam(w->key2, w->value2));
            break;
        }
    }
    // The listener is not freed here: it deletes itself after the finish handler.
    if (auto* listener = new StartListener(cx, obj)) made->setListener(listener);
    made->start(0);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSFunctionSpec g_functions[] = {
    {"start", start, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Stores null in every property except `frameCount`, which gets 5, and runs each assignment
// through `setProperty`. A failed store does not stop the rest; it only makes the constructor
// return JS_FALSE.
JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval*) {
    if (argc != 0) {
        wp_printf("Animator Constructor() [ERROR] : wrong function arguments.\n");
        return JS_FALSE;
    }
    // Raised so the null targets stored below record no "target component is null" error; it is
    // lowered before the result is returned.
    g_constructing = true;
    bool stored = true;
    for (const char* name : {"type", "target", "target2", "direction", "onStart", "onFinish"}) {
        jsval none = JSVAL_NULL;
        stored = js_set_property(cx, obj, name, &none) && stored;
    }
    jsval frames = INT_TO_JSVAL(kDefaultFrames);
    stored = js_set_property(cx, obj, "frameCount", &frames) && stored;
    g_constructing = false;
    return stored ? JS_TRUE : JS_FALSE;
}

// Defines the class on the context's global object; returns 0 on success and -1 when the class
// cannot be defined.
int initializeClass(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    return js_init_class(cx, global, nullptr, &g_animatorClass, construct, 0, g_properties, g_functions, nullptr,
                         nullptr)
               ? 0
               : -1;
}

}  // namespace

// Gives the runtime `initializeClass` to run for each new widget context.
int JsUiAnimator_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }

// Replaces any earlier observer; passing null stops notification.
void JsUiAnimator_setObserver(JsUiAnimatorObserver observer) { g_observer = observer; }
