// Behaviours: the action texts a component runs on keys and on its action event, and the handler through which
// windows load further component trees.
#pragma once
#include "int_tables.h"
#include "t_event.h"

class TBehavior : public TObject {
 public:
  TBehavior();
  ~TBehavior() override;

  // Stores the text under the action key kind * 256 + code, replacing an earlier text of the key.
  virtual void setAction(int code, TString text, int kind);
  virtual void removeAction(int code, int kind);
  // The action text of a component event (the action event, or a behaviour event caused by a key), valid while
  // the behaviour holds the text; null for any other event or when no text is stored.
  virtual const char* getAction(const TEvent* event);

  static int actionKey(int code, int kind) { return kind * 256 + code; }

 private:
  TObjectRef<TIntStringTable> m_actions;
};

class IBehaviorHandler {
 public:
  virtual ~IBehaviorHandler() = default;
  virtual TComponent* loadComponent(int resourceId, bool cache) {
    (void)resourceId;
    (void)cache;
    return nullptr;
  }
};
