// The menu bar: a strip of up to five image buttons, each with a normal and a selected (pressed) image, optionally
// ended by an extra button whose images come from the skin. The skin delegate divides the bar into cells and
// answers which cell a touch hit; the bar keeps the buttons and the cell pressed by the current touch.
#pragma once
#include "object_ref.h"
#include "t_class.h"
#include "t_component.h"
#include "t_image.h"

class TMenubar : public TComponent {
 public:
  enum { MAX_BUTTONS = 5 };
  // Component events: a button let go where it was pressed (with its cell), the extra button's (with its cell).
  enum { EVENT_SELECTED = 32, EVENT_EXTRA_SELECTED = 33 };

  // Focusable from the start, no buttons.
  TMenubar();
  ~TMenubar() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  // Marks the layout as needed. None of the bar's own operations repaints it.
  void setExtraButton(bool on);
  bool hasExtraButton() const;
  // Ignored for two null images or when five buttons exist.
  void addButton(TImage* normal, TImage* selected);
  // As addButton for an index at or above the count; below it, the later buttons move up. Ignored for two null
  // images, an index outside 0-4 or a full bar.
  void insertButton(int index, TImage* normal, TImage* selected);
  // Replaces one image of entry 0-4, shown or not; ignored for a null image.
  void setButtonImage(int index, TImage* image, bool selected);
  // Removes the button (the last one for an index at or above the count); ignored outside 0-4 or on an empty bar.
  void removeButton(int index);
  void removeAllButtons();
  TImage* getButtonImage(int index, bool selected) const;
  // The ordinary buttons shown: the count, but 4 when the fifth is hidden behind the extra button.
  int getButtonCount() const;
  // The cell pressed by the current touch, or -1.
  int getPressedIndex() const;

  bool handleTouchEvent(TEvent* event) override;
  // Losing the focus forgets the pressed cell.
  void setFocused(bool focused, const TEvent* cause = nullptr) override;

 private:
  TObjectRef<TImage> m_normal[MAX_BUTTONS];
  TObjectRef<TImage> m_selected[MAX_BUTTONS];
  int m_count = 0;
  int m_pressed = -1;
  bool m_extra = false;
};
