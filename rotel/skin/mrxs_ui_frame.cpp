// The frame's and the dialog's skin delegates.
#include "mrxs_ui_frame.h"

#include "jep_graphics.h"
#include "mrxs_ui_softkey_pane.h"
#include "resource_file_reader.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_window_stack.h"

// ---- frames ------------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiFrame, MrxsUiWindow)

MrxsUiFrame::MrxsUiFrame() : m_titleSkin(new MrxsUiImageLabel()) {
  // The title skin gets an image gap before any record is read; reading the frame's record
  // replaces it with the one in the title skin's part.
  if (!m_titleSkin.isNull()) {
    TMargin gap(5, 0, 5, 0);
    m_titleSkin->assignProperty(MrxsUiImageLabel::kImageGap, &gap);
  }
}

void MrxsUiFrame::dressTitle(TFrame* frame, TImage* image) {
  TImageLabel* label = frame->getTitleLabel();
  if (!label) return;
  // The title skin is installed again on each dressing.
  label->setComponentUi(m_titleSkin.get(), true);
  label->setText(frame->getTitle());
  // The image is set as the label's focused look only.
  label->setImage(image, true, false);
  label->setAlwaysAnimate(true);
}

bool MrxsUiFrame::layout(TComponent* component) {
  auto* frame = dynamic_cast<TFrame*>(component);
  TWindowStack* stack = frame ? frame->getWindowStack() : nullptr;
  // A frame not on a window stack falls back to the window layout.
  if (!stack) return MrxsUiWindow::layout(component);
  TContainer* bar = frame->getTitleBar();
  TContainer* content = frame->getContentPane();
  // A frame missing its bar or content pane is left as it is and still counts as laid out.
  if (!bar || !content) return true;
  TRectangle screen = stack->getScreenBounds();
  CJepGraphics* g = stack->getGraphics();
  // The title row starts below the indicator strip, unless the frame covers it or the stack has no
  // graphics.
  int indicator = g && !frame->isCoveringIndicator() ? g->getIndicatorHeight() : 0;
  // Content gets the frame's focus on every layout.
  frame->setFocusedComponent(content);
  frame->setBounds(screen);
  const TMargin& tm = m_titleMargin;
  // Title row: full screen width, m_titleHeight tall, at y = indicator, then shrunk by the title
  // margin.
  TRectangle title = shrunk(TRectangle(0, indicator, screen.getWidth(), m_titleHeight), tm);
  int softkeys = MrxsUiSoftkeyPane::heightFor(frame);
  int titleBottom = title.getY() + title.getHeight();
  bar->setBounds(title);
  // Content fills from the title's bottom to the soft keys: a 240x320 screen, titleBottom 40 and
  // soft keys 30 give (0,40,240,250).
  content->setBounds(0, titleBottom, screen.getWidth(), screen.getHeight() - (titleBottom + softkeys));
  if (TImageLabel* label = frame->getTitleLabel())
    label->setBounds(shrunk(TRectangle(0, 0, title.getWidth(), title.getHeight()), tm));
  bar->setBackground(m_titleBackground.get(), TComponent::BG_NORMAL);
  dressTitle(frame, frame->getTitleImage());
  return true;
}

bool MrxsUiFrame::refresh(TComponent* component) {
  auto* frame = dynamic_cast<TFrame*>(component);
  // Answers false in every case, so a refresh never asks for a layout.
  if (m_titleSkin.isNull()) return false;
  if (frame && frame->getTitleLabel()) m_titleSkin->refresh(frame->getTitleLabel());
  return false;
}

bool MrxsUiFrame::readSkin(TResourceFileReader* reader) {
  if (!MrxsUiWindow::readSkin(reader)) return false;
  // The title skin's record follows the window record inline, then come the title height,
  // background and margin.
  if (!m_titleSkin.isNull() && !m_titleSkin->readSkin(reader)) return false;
  m_titleHeight = reader->readInt32();
  TObjectRef<TBackground> background(reader->readBackground());
  // A background without an image is not kept, and the previous title background stays.
  if (!background.isNull() && background->getImage()) m_titleBackground = background.get();
  m_titleMargin = reader->readMargin();
  return true;
}

TComponentUi* MrxsUiFrame::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiFrame*>(target) : new MrxsUiFrame();
  // The window fields are copied first; if that fails, null is answered.
  if (!to || !MrxsUiWindow::clone(to)) return nullptr;
  // The title skin's settings are copied into the target's own title skin.
  if (!m_titleSkin.isNull() && !to->m_titleSkin.isNull()) m_titleSkin->clone(to->m_titleSkin.get());
  to->m_titleHeight = m_titleHeight;
  to->m_titleBackground = m_titleBackground.get();
  to->m_titleMargin = m_titleMargin;
  return to;
}

bool MrxsUiFrame::publishProperties() {
  // Only the title skin property's result is answered.
  MrxsUiWindow::publishProperties();
  setProperty(kTitleHeight, 0, &m_titleHeight);
  setProperty(kTitleBackground, 8, &m_titleBackground);
  setProperty(kTitleMargin, 5, &m_titleMargin);
  return setProperty(kTitleSkin, 9, &m_titleSkin);
}

// ---- dialogs -----------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_CLASS(MrxsUiDialog, MrxsUiFrame)

TImage* MrxsUiDialog::icon(int type) const {
  // The type must fall inside both the array and the count the skin read: with count 3, type 3
  // answers null though slot 3 exists.
  if (type < 0 || type >= kMaxIcons || type >= m_iconCount) return nullptr;
  return m_icons[type].get();
}

bool MrxsUiDialog::layout(TComponent* component) {
  auto* dialog = dynamic_cast<TDialog*>(component);
  TWindowStack* stack = dialog ? dialog->getWindowStack() : nullptr;
  // A dialog not on a window stack falls back to the window layout.
  if (!stack) return MrxsUiWindow::layout(component);
  TContainer* bar = dialog->getTitleBar();
  TContainer* content = dialog->getContentPane();
  if (!bar || !content) return true;
  TRectangle screen = stack->getScreenBounds();
  TRectangle d = dialog->getBounds();
  const TMargin& tm = m_titleMargin;
  const TMargin& bm = m_bodyMargin;
  // Unlike the frame, a dialog keeps the bar's background when the skin gives none.
  if (!m_titleBackground.isNull()) bar->setBackground(m_titleBackground.get(), TComponent::BG_NORMAL);
  TImage* image = dialog->getTitleImage();
  // The dialog's own title image wins; otherwise the icon for its icon type.
  dressTitle(dialog, image ? image : icon(dialog->getIconType()));
  TImageLabel* label = dialog->getTitleLabel();
  dialog->setFocusedComponent(content);
  // Auto size: the width is the larger of the content width and the title width, and the height
  // adds the title height and the body margins.
  if (dialog->isAutoSize()) {
    int titleWidth = 0;
    if (label) {
      // A label without a laid-out line answers a negative width: no text.
      int line = label->getLineWidth(0);
      titleWidth = (line > 0 ? line : 0) + tm.left + tm.right;
      if (TImage* shown = label->getCurrentImage()) titleWidth += shown->getWidth();
    }
    TRectangle k = content->getChildrenBounds();
    // Children bounds (8,6,100,50) give w = 116 and h = 62: the same gap is left right and below
    // as left and above.
    int w = k.getWidth() + 2 * k.getX();
    if (w < titleWidth) w = titleWidth;
    int h = k.getHeight() + 2 * k.getY();
    // With body margins of 2 on every side and a title height of 20 that example becomes 120x86 at
    // the dialog's old place.
    d = TRectangle(d.getX(), d.getY(), w + bm.left + bm.right, m_titleHeight + h + bm.top + bm.bottom);
    dialog->setBounds(d);
  }
  TRectangle title = shrunk(TRectangle(0, 0, d.getWidth(), m_titleHeight), tm);
  int titleBottom = title.getY() + title.getHeight();
  // The body takes the body margins and the title row with its margins off the dialog: with zero
  // title margins the example gives (2,22,116,62), the content's own size.
  TRectangle body(bm.left, titleBottom + bm.top, d.getWidth() - (bm.left + bm.right),
                  d.getHeight() - (bm.top + bm.bottom) - (title.getHeight() + tm.top + tm.bottom));
  bar->setBounds(title);
  if (label) {
    // The gap is set on the delegate getUnshared answers, and that delegate is installed on the
    // label, which then fills the whole bar.
    TObjectRef<TComponentUi> own(label->getComponentUi() ? label->getComponentUi()->getUnshared(true) : nullptr);
    if (!own.isNull()) {
      own->assignProperty(MrxsUiImageLabel::kImageGap, &m_titleImageGap);
      label->setComponentUi(own.get(), true);
    }
    label->setBounds(0, 0, title.getWidth(), title.getHeight());
  }
  content->setBounds(body);
  // Centring uses the final size: a 240x320 screen and a 120x86 dialog give (60,117).
  if (dialog->isCentered())
    dialog->setBounds((screen.getWidth() - d.getWidth()) / 2, (screen.getHeight() - d.getHeight()) / 2, d.getWidth(),
                      d.getHeight());
  return true;
}

bool MrxsUiDialog::readSkin(TResourceFileReader* reader) {
  if (!MrxsUiFrame::readSkin(reader)) return false;
  // The icon count is a single byte.
  int count = reader->readInt8();
  // The array keeps the size of the first count read; icons past the five the dialog can name are read over.
  if (m_iconCount == 0) m_iconCount = count < kMaxIcons ? count : kMaxIcons;
  // Every icon in the record is consumed so the margins after them line up, unless the reader
  // reports damage.
  for (int i = 0; i < count && !reader->isDamaged(); ++i) {
    TObjectRef<TImage> image(reader->readImageRef());
    // A null image leaves the slot as it was.
    if (i < m_iconCount && !image.isNull()) m_icons[i] = image.get();
  }
  m_titleImageGap = reader->readMargin();
  m_bodyMargin = reader->readMargin();
  return true;
}

TComponentUi* MrxsUiDialog::clone(TComponentUi* target) {
  auto* to = target ? dynamic_cast<MrxsUiDialog*>(target) : new MrxsUiDialog();
  if (!to || !MrxsUiFrame::clone(to)) return nullptr;
  to->m_iconCount = m_iconCount;
  // All five slots are copied whatever the count.
  for (int i = 0; i < kMaxIcons; ++i) to->m_icons[i] = m_icons[i].get();
  to->m_titleImageGap = m_titleImageGap;
  to->m_bodyMargin = m_bodyMargin;
  to->m_dialogRect = m_dialogRect;
  return to;
}

bool MrxsUiDialog::publishProperties() {
  MrxsUiFrame::publishProperties();
  setProperty(kIconCount, 0, &m_iconCount);
  // Every slot: the properties are published once, possibly before the skin names its icons.
  for (int i = 0; i < kMaxIcons; ++i) setProperty(kFirstIcon + i, 10, &m_icons[i]);
  setProperty(kTitleImageGap, 5, &m_titleImageGap);
  setProperty(kBodyMargin, 5, &m_bodyMargin);
  return setProperty(kDialogRect, 7, &m_dialogRect);
}
