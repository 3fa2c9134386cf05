// Key and touch events of the toolkit, made in one line for the tests.
#pragma once
#include "t_event.h"

inline TEvent key(int kind, JepKeyValue value) {
  TEvent e;
  e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), value, 0);
  return e;
}

inline TEvent touch(int kind, int x, int y) {
  TEvent e;
  e.setTouchEvent(kind, CJepPoint(x, y));
  return e;
}
