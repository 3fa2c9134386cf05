// The strip of the three soft keys (left, centre, right) of whatever has the focus: per position a text button or
// a component placed there, or a progress bar with a text on the left key. A touch released on the left or right
// key becomes the press of that soft key. Its look and the placement of its parts are its skin delegate's.
#pragma once
#include "object_ref.h"
#include "t_class.h"
#include "t_container.h"

class TButton;
class TProgressBar;

class TSoftkeyPane : public TContainer {
 public:
  enum { LEFT = 0, CENTER = 1, RIGHT = 2 };

  // Children by index: 0-2 the buttons, 3 the progress bar (100, 0, 0), 4-6 the components of positions 0-2
  // (hidden image label placeholders at first).
  TSoftkeyPane();
  ~TSoftkeyPane() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  bool handleTouchEvent(TEvent* event) override;
  // Straight to the dirty area of the stack of the pane's window: the pane lies over the window, not inside it.
  void repaint() override;
  void repaint(const TRectangle& r) override;

  // Shows the text on the position's button (an empty text hides it); a component placed there is removed.
  void setSoftkeyText(int position, const TString& text);
  TString getSoftkeyText(int position);
  // Nothing when all three are empty; otherwise the three positions, the progress bar hidden, repainted.
  void setSoftkeyTexts(const TString& left, const TString& center, const TString& right);
  void getSoftkeyTexts(TString& left, TString& center, TString& right);
  // The component at the position (null: a hidden placeholder); the position's button is hidden either way.
  void setSoftkeyComponent(int position, TComponent* component);
  // Nothing when all three are null; otherwise the three positions, the progress bar hidden, repainted.
  void setSoftkeyComponents(TComponent* left, TComponent* center, TComponent* right);
  using TComponent::setSoftkeyComponents;  // a component's own soft-key components stay reachable
  // The position's button when it is visible, else null.
  TButton* getSoftkeyButton(int position);
  void getSoftkeyButtons(TButton*& left, TButton*& center, TButton*& right);
  TComponent* getSoftkeyComponent(int position);
  TProgressBar* getProgressBar();
  // The left button shows the text, the others are hidden, the progress bar shows the value.
  void showProgress(const TString& text, int value);
  void setProgress(int value);
  bool hasContent();
  void clear();
  // Fills the positions from the component and its parents: the first soft-key text and component of each.
  void updateSoftkeys(TComponent* start);
  // What the focused component shows: as updateSoftkeys, but the pane is emptied when there is no component or
  // nothing up its parents names a soft key, so that keys of what had the focus before never stay.
  void updateFrom(TComponent* focused);

 private:
  bool validPosition(int position) const { return position >= LEFT && position <= RIGHT; }
  void removeComponentAt(int position);
  int positionOf(TComponent* child);
  // The walk of updateSoftkeys; whether it found any text or component.
  bool fillFrom(TComponent* start);

  struct Record;
  Record* m_skrecord;
};
