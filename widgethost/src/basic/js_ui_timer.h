// The "timer" tag: a named script object that calls a global function of the widget again and again at a period.
// It has no component: its native object is a runnable over the toolkit timer.
#ifndef WIDGETHOST_JS_UI_TIMER_H
#define WIDGETHOST_JS_UI_TIMER_H

#include "js_api.h"
#include "object_ref.h"
#include "t_timer.h"
#include "widget_common.h"

struct JsUiTimerRecord;

// Arms the toolkit timer for one period at a time and, after each tick, calls the handler the script object names
// and arms it again while it runs. A failing handler stops it until the next start.
class JsUiTimerRunnable : public ITimer {
public:
    JsUiTimerRunnable(JsUiTimerRecord* record, JSContext* cx);
    ~JsUiTimerRunnable() override;
    JsUiTimerRunnable(const JsUiTimerRunnable&) = delete;
    JsUiTimerRunnable& operator=(const JsUiTimerRunnable&) = delete;

    // Restarts the count from now with the period; makes the toolkit timer on first use.
    void start(int interval);
    void stop();
    bool isRunning() const { return m_running; }
    int interval() const { return m_interval; }
    void onTimer(void* record) override;

private:
    bool m_running;
    int m_interval;
    TObjectRef<TTimer> m_timer;
    JsUiTimerRecord* m_record;
    JSContext* m_cx;
};

int JsUiTimer_register(void);

#endif
