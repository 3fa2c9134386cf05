// The scroll bar's and the scroll pane's delegates in the default skin. The bar: a track and a thumb sized and
// placed from the bar's values, with looks for key and touch mode and for both orientations, and the part of the
// bar under a point. The pane: the children moved inside the content margin once, the content measured, the bar
// placed and given its range, the offset kept inside it; the children painted through the scrolled origin and
// the bar on top.
#pragma once
#include "mrxs_ui.h"
#include "t_background.h"

class TScrollBar;

class MrxsUiScrollBar : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  // Tracks, thumbs and thumb insets: key mode 11000-11004, touch mode 11005-11009.
  enum { kKeyTrack = 11000, kKeyThumbInset = 11004, kTouchTrack = 11005, kTouchThumbInset = 11009 };

  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  // The part code under the point (in the bar's own coordinates): 1 top end, 2 track before the thumb, 3 track
  // after it, 4 bottom end, 5 thumb, 0 none. Measured vertically whatever the orientation.
  int containsPoint(TComponent* component, const CJepPoint& point) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

 private:
  // Per mode (0 key, 1 touch): vertical and horizontal track, vertical and horizontal thumb.
  TObjectRef<TBackground> m_tracks[2][2];
  TObjectRef<TBackground> m_thumbs[2][2];
  int m_insets[2] = {0, 0};
};

class MrxsUiScrollPane : public MrxsUi {
  JEP_DECLARE_CLASS()

 public:
  enum { kContentMargin = 12000, kBarSkin = 12001, kBackground = 12002, kBarThickness = 12003, kBarEdge = 12004,
         kBarStep = 12005 };

  MrxsUiScrollPane();

  // The component's own background, else the pane background.
  TBackground* getBackground(TComponent* component) override;
  bool paint(TComponent* component, CJepGraphics* g) override;
  bool layout(TComponent* component) override;
  bool readSkin(TResourceFileReader* reader) override;
  TComponentUi* clone(TComponentUi* target) override;
  bool publishProperties() override;

  MrxsUiScrollBar* barSkin() const { return m_barSkin.get(); }
  TMargin contentMargin() const { return m_margin; }
  int barThickness() const { return m_thickness; }
  int barEdge() const { return m_edge; }
  int barStep() const { return m_step; }

 private:
  TObjectRef<TBackground> m_background;
  TMargin m_margin;
  int m_thickness = 0;
  int m_edge = 0;
  int m_step = 0;
  TObjectRef<MrxsUiScrollBar> m_barSkin;
};
