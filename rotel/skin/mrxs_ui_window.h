// The window's delegate in the default skin: the window background, and the content pane placed between the
// indicator strip and the soft keys.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"

class MrxsUiWindow : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  static constexpr int kBackground = 2000;

  // The component's own background for its state, else the skin's window background (also when the component
  // hides its own with "bg.shows").
  TBackground* getBackground(TComponent* component) override;
  // Sizes the content pane; false.
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  TBackground* windowBackground() const { return m_background.get(); }

 private:
  TObjectRef<TBackground> m_background;
};
