// The developer screens' keys: the picture a key's file gives it shown also while it can be touched and focused.
#pragma once
#include "t_container.h"
#include "t_label.h"

namespace qv_developer {

inline void showKeyPictures(TComponent* component) {
  if (auto* key = dynamic_cast<TButton*>(component)) {
    if (TBackground* picture = key->getBackground(TComponent::BG_NORMAL)) {
      key->setBackground(picture, TComponent::BG_FOCUSABLE);
      key->setBackground(picture, TComponent::BG_FOCUSED);
    }
  }
  if (auto* box = dynamic_cast<TContainer*>(component))
    for (int i = 0; i < box->getComponentCount(); ++i) showKeyPictures(box->getComponent(i));
}

}  // namespace qv_developer
