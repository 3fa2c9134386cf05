// The widget host's side of the widget runtime: the widget manager keeps the open widgets most recent first,
// opens packages (extraction retried in 100 ms steps), starts, pauses, resumes, brings forward and closes
// widgets, and answers the runtime's four host callbacks; the host screen is the full-screen host window the
// widgets' root components are shown in, with the End-key rule. Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "object_ref.h"
#include "t_message_box.h"
#include "t_timer.h"
#include "t_window.h"

struct WidgetInstance;
struct WidgetRuntime;
class TEvent;

// The code of the component event in which the application object wraps an input event for the host screen.
constexpr int kHostInputEvent = 4;
constexpr int kHostWindowTag = 10000;

class TDialog;
class TMessageBox;

// Dialog tags of the host screen.
constexpr int kExitDialogFirstTag = 93000;
constexpr int kExitDialogLastTag = 93006;
constexpr int kLoaderTag = 94000;
constexpr int kReplaceQuestionTag = 94002;

class THostScreen : public TNotificationHandler {
 public:
  // A dialog of the host screen waiting for its close notice: the widget to close then (or null) and a text of
  // its own (the replace question's path).
  struct PopupRecord {
    TObjectRef<TComponent> dialog;
    WidgetInstance* widget = nullptr;
    // A widget gone before its dialog closed whose program still ends with the dialog (it failed to start).
    bool endWhenClosed = false;
    bool hasText = false;
    std::string text;
  };

  THostScreen() = default;
  ~THostScreen() override;
  THostScreen(const THostScreen&) = delete;
  THostScreen& operator=(const THostScreen&) = delete;

  // The host window, made on the first request.
  TWindow* getHostWindow();
  // Tag, behaviour, notification handler, covering the indicator without soft keys, a content pane that clips
  // in the plain child order.
  void setUp();
  // Pushes the host window onto window stack 0 once, repaints it and has the application repaint.
  void show();
  void pushHostWindow();
  // A dialog not yet on window stack 0 goes there above the host window: opened (with its effect) when `open`
  // is 1, else pushed; 1 when shown.
  int showPopup(TDialog* dialog, int open);
  // The progress box of package preparation: made at current 0, advanced, closed at current == total.
  void showLoader(int current, int total);
  // The runtime's error notice: the dialog of the code, closing the widget when it closes (codes 1, 2, 8, 9).
  void showExitDialog(int code, WidgetInstance* widget, const char* text);
  // The question before another widget replaces the running one; the answer 3 opens the path.
  void askReplaceWidget(const char* path);
  void addPopupRecord(TComponent* dialog, WidgetInstance* widget, const char* text);
  // Takes the first record of the dialog out (it stays as the last record until the next one); null when none.
  PopupRecord* takePopupRecord(TComponent* dialog);
  // A widget that goes another way takes its records along: its dialogs close nothing later. With
  // endWhenClosed, its dialogs still bring the next widget forward or end the program when they close.
  void forgetWidget(WidgetInstance* widget, bool endWhenClosed);
  int getPopupRecordCount() const { return static_cast<int>(m_records.size()); }
  TMessageBox* getProgressBox() const { return m_progress.get(); }

  bool onErrorDialogClosed(TEvent* event);
  bool onLoaderClosed(TEvent* event);
  bool onReplaceAnswered(TEvent* event);
  const TEventMapEntry* getEventMap() override;

  // A wrapped input event (component event kHostInputEvent): the End-key rule. Other component events go to
  // the notification map.
  bool handleEvent(TEvent* event) override;
  // Keys the host window left go to the current widget.
  bool handleKeyEvent(TEvent* event) override;
  // A touch the window stack left goes to the current widget, relative to its root component.
  bool handleTouchEvent(TEvent* event);
  bool isPushed() const { return m_pushed; }

 private:
  TObjectRef<TWindow> m_window;
  TObjectRef<TMessageBox> m_progress;
  std::vector<PopupRecord> m_records;
  PopupRecord m_lastRecord;
  bool m_pushed = false;
};

class TWidgetManager : public ITimer {
 public:
  TWidgetManager();
  ~TWidgetManager() override;
  TWidgetManager(const TWidgetManager&) = delete;
  TWidgetManager& operator=(const TWidgetManager&) = delete;

  // The retry timer: a stopped widget is prepared again, any other is closed. The invoke timer: the waiting
  // "INVOKE_WIDGET" opens its package.
  void onTimer(void* parameter) override;

  // 1 when the path names the current widget or a widget was opened or brought forward, else 0. The
  // argument (copied) reaches the widget's start or resume handler.
  int openWidget(const char* path, const char* argument);
  // The widget (null: the current one) gets its stop event and is deleted; 1 when it was in the list. With
  // endFlag 1 the next widget comes forward, or the program ends when none is left.
  int closeWidget(WidgetInstance* widget, int endFlag);
  int switchToWidget(WidgetInstance* widget, const char* argument);
  int pauseWidget(WidgetInstance* widget);
  void closeAllWidgets();
  // The first widget in list order whose id is the path's whole base name (without ".widget"), or null.
  WidgetInstance* findWidgetByPath(const char* path);
  // -1 for null, 0 when no open widget matches, 2 for the current widget, else 1.
  int getWidgetPlace(const char* path);
  WidgetInstance* getCurrentWidget() const { return m_widgets.empty() ? nullptr : m_widgets.front(); }
  int getWidgetCount() const { return static_cast<int>(m_widgets.size()); }
  WidgetInstance* getWidgetAt(int index) const;
  void setWindowTitleFromWidget(WidgetInstance* widget);
  THostScreen* getHostScreen() const { return m_screen; }
  TTimer* getRetryTimer() const { return m_timer.get(); }
  // The host commands a widget sends with no target.
  int onPlayerCommand(WidgetInstance* widget, const char* command, intptr_t a, intptr_t b);

 private:
  int openNewWidget(const char* path, const char* argument);
  int prepareAndStartWidget(WidgetInstance* widget);
  int startWidget(WidgetInstance* widget, const char* argument);
  void pauseRunning(WidgetInstance* widget, bool* paused);
  void removeRoot(WidgetInstance* widget, TComponent* root);

  std::vector<WidgetInstance*> m_widgets;
  WidgetRuntime* m_runtime = nullptr;
  THostScreen* m_screen = nullptr;
  TObjectRef<TTimer> m_timer;
  // A widget's "INVOKE_WIDGET", run once its script's call has returned.
  TObjectRef<TTimer> m_invokeTimer;
  std::string m_invokePath;
  std::string m_invokeArgument;
  std::string m_startArgument;
};

// The program's widget manager, made on first use; null when it cannot be made.
TWidgetManager* getWidgetManager();
TWidgetManager* getWidgetManagerIfAny();
// Destroys the manager (closing every widget and shutting the runtime down) and forgets it.
void destroyWidgetManager();

// Whether a widget of this id is the package the path names: the id is the path's base name, whole, before
// its ".widget".
bool widgetIdMatchesPath(const char* id, const char* path);
