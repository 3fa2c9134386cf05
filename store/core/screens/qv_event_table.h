// The screens' event tables: one static table of TEventMapEntry per class,
// walked in order by TNotificationHandler::handleEvent until a handler answers
// true. An entry names a handler of the class, the tags it takes (first -1:
// any tag) and the component event code; a table ends with an empty entry.
#pragma once
#include "t_window.h"

// Component event codes that the screens' tables use.
enum QVEventCode {
  kQVAction = 1,
  kQVFocusGained = 2,
  kQVPressed = 9,
  kQVReleased = 10,
  kQVItemChosen = 33,
  kQVEntryFinished = 38,
  kQVChanged = 64,
  kQVRowsChanged = 98,
  kQVPopupClosed = 160,
};

// One entry for a handler of a class derived from TNotificationHandler: qvEntry(&C::handler, firstTag, lastTag,
// code) or qvEntry(&C::handler, tag, code). The handler is cast to the base's member type where the table is
// written: GCC does not take that cast of a function's parameter as a constant expression, only of the constant
// itself, so a function cannot do it for the table.
using QVEventHandler = bool (TNotificationHandler::*)(TEvent*);
constexpr TEventMapEntry qvMakeEntry(QVEventHandler handler, int firstTag, int lastTag, int code) {
  return TEventMapEntry{handler, firstTag, lastTag, code};
}
constexpr TEventMapEntry qvMakeEntry(QVEventHandler handler, int tag, int code) {
  return qvMakeEntry(handler, tag, tag, code);
}
#define qvEntry(handler, ...) qvMakeEntry(static_cast<QVEventHandler>(handler), __VA_ARGS__)
constexpr TEventMapEntry qvTableEnd() { return TEventMapEntry{nullptr, 0, 0, 0}; }

// The four header buttons of the classes on the common page, in their order.
#define QV_HEADER_ENTRIES                                                      \
  qvEntry(&QVCommonPage::forwardHomeButton, QVCommonPage::kHomeButton, kQVAction),     \
  qvEntry(&QVCommonPage::forwardMyPageButton, QVCommonPage::kMyPageButton, kQVAction), \
  qvEntry(&QVCommonPage::forwardSearchButton, QVCommonPage::kSearchButton, kQVAction), \
  qvEntry(&QVCommonPage::forwardBackButton, QVCommonPage::kBackButton, kQVAction)
