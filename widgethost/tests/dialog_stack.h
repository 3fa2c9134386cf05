// The host shell's part for script tests of the dialog tags: an application whose window stack holds a page
// window, and the widget's "SHOW_POPUP" command answered as the host answers it (a dialog not yet on the stack is
// opened on it, without its effect).
#pragma once
#include <string>

#include "object_ref.h"
#include "t_application.h"
#include "t_frame.h"
#include "t_window_stack.h"
#include "widget_runtime.h"

namespace widget_test {

class DialogStack {
 public:
  void open() {
    app_ = new Quiet();
    app_->addRef();
    stack_ = app_->getWindowStack(0);
    base_ = new TWindow();
    stack_->push(base_.get(), nullptr);
    shown_ = 0;
    current_ = this;
    widget_get_runtime()->onCommand = [](WidgetInstance*, const char*, const char* command, intptr_t a, intptr_t) {
      if (std::string(command) != "SHOW_POPUP" || !current_) return 0;
      ++current_->shown_;
      auto* dialog = dynamic_cast<TDialog*>(reinterpret_cast<TComponent*>(a));
      if (!dialog || current_->stack_->indexOf(dialog) >= 0) return 0;
      dialog->open(current_->stack_, false);
      return 1;
    };
  }
  void close() {
    widget_get_runtime()->onCommand = nullptr;
    current_ = nullptr;
    base_ = nullptr;
    app_->setExitWhenEmpty(true);
    app_->release();
    stack_ = nullptr;
  }
  TWindowStack* stack() const { return stack_; }
  TWindow* base() const { return base_.get(); }
  // How many times the widget asked for a dialog to be shown.
  int shown() const { return shown_; }

 private:
  class Quiet : public TApplication {
   public:
    void terminate() override {}
  };
  static inline DialogStack* current_ = nullptr;
  Quiet* app_ = nullptr;
  TWindowStack* stack_ = nullptr;
  TObjectRef<TWindow> base_;
  int shown_ = 0;
};

}  // namespace widget_test
