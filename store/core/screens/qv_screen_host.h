// What the screens and the screen manager need of the store's application
// object beyond the toolkit application (which they reach as the port's
// current application): the store's delayed application events, the
// program's end and whether the store is on top. The application object derives from it and installs itself
// as the host (QVScreenHost::install); tests install a recording one.
#pragma once
#include "t_string.h"

class QVScreenHost {
 public:
  // Application events that the screens post.
  enum Event {
    kRetry = 20481,        // the top screen's onRetry
    kRepaintTop = 20484,   // the top screen repaints
    kShowPending = 20492,  // the pending message on the top screen
  };

  virtual ~QVScreenHost() = default;
  // An application event after the delay (0 counts as 1 ms) on the first or
  // second event timer; arming a running timer replaces its pending code.
  virtual void postDelayedEvent(int code, int delayMs) = 0;
  virtual void postDelayedEvent2(int code, int delayMs) = 0;
  // Ends the program (the toolkit's terminate after the store's services stop).
  virtual void terminate() = 0;
  // Cancels the exchange, closes the data connection, then terminate.
  virtual void shutdown() = 0;
  // Whether the store is on top (not covered by another program).
  virtual bool isForeground() = 0;
  // The program's launch arguments, counted from 0 (none unless the host has them).
  virtual int getLaunchArgumentCount() { return 0; }
  virtual TString getLaunchArgument(int index) {
    (void)index;
    return TString();
  }

  // The installed host; null while none.
  static QVScreenHost* get();
  static void install(QVScreenHost* host);
};
