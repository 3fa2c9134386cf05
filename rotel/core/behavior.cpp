// Behaviours.
#include "behavior.h"

namespace {
constexpr int kActionCode = 1;    // the component's own action
constexpr int kBehaviorCode = 4;  // a behaviour event whose parameter is the event that caused it
}  // namespace

TBehavior::TBehavior() : m_actions(new TIntStringTable()) {}
TBehavior::~TBehavior() = default;

// Code 5 with kind 2 is stored under 2 * 256 + 5 = 517.
void TBehavior::setAction(int code, TString text, int kind) {
  if (!m_actions.isNull()) m_actions->put(actionKey(code, kind), text);
}

void TBehavior::removeAction(int code, int kind) {
  if (!m_actions.isNull()) m_actions->remove(actionKey(code, kind));
}

// Only the two component event codes count: the action event looks up the select key as pressed,
// and a behaviour event looks up the key value and type of the event it carries.
const char* TBehavior::getAction(const TEvent* event) {
  if (!event || event->getType() != TEvent::COMPONENT_EVENT || m_actions.isNull()) return nullptr;
  int key;
  switch (event->getComponentEventType()) {
    case kActionCode:
      key = actionKey(JEP_KEY_SELECT, TEvent::KEY_PRESSED);
      break;
    case kBehaviorCode: {
      // The event's parameter is read as a pointer to the causing event; a null or non-key cause
      // gives null.
      const TEvent* cause = reinterpret_cast<const TEvent*>(event->getComponentEventParam());
      if (!cause || cause->getType() != TEvent::KEY_EVENT) return nullptr;
      key = actionKey(cause->getKeyValue(), cause->getKeyEventType());
      break;
    }
    default:
      return nullptr;
  }
  const TString* text = m_actions->find(key);
  return text ? text->c_str() : nullptr;
}
