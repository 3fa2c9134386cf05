// The script class "Animator": plays one of the toolkit's component effects (zoom, flip, move, wipe, slide,
// stretch, fade, cube) on a UI component of the widget and calls named global functions when the effect starts
// and when it ends.
#ifndef WIDGETHOST_JS_UI_ANIMATOR_H
#define WIDGETHOST_JS_UI_ANIMATOR_H

class TComponent;
class TEffectParam;

// Registers the class initializer that defines "Animator" in each new script context of a widget.
int JsUiAnimator_register(void);

// Sees every effect start makes, its played component and each parameter handed to it, in order; null stops
// watching. For tests.
typedef void (*JsUiAnimatorObserver)(int effectType, TComponent* played, const TEffectParam* param);
void JsUiAnimator_setObserver(JsUiAnimatorObserver observer);

#endif
