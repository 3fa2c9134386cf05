// The time picker's skin delegate.
#include "mrxs_ui_time_picker.h"

#include "jep_graphics.h"
#include "resource_file_reader.h"
#include "t_label.h"
#include "t_time_picker.h"

JEP_IMPLEMENT_CLASS(MrxsUiTimePicker, MrxsUiDialog)

MrxsUiTimePicker::MrxsUiTimePicker() : m_buttonSkin(new MrxsUiButton()) {}

// ---- layout ------------------------------------------------------------------------------------------------------

bool MrxsUiTimePicker::layout(TComponent* component) {
  // Anything other than a time picker gets the plain dialog layout, so the row and button places
  // below are only ever computed for pickers.
  auto* picker = dynamic_cast<TTimePicker*>(component);
  if (!picker) return MrxsUiDialog::layout(component);
  TButton* ok = picker->getOkButton();
  TButton* cancel = picker->getCancelButton();
  for (TButton* b : {ok, cancel})
    if (b) b->setComponentUi(m_buttonSkin.get(), true);
  // Height of the arrow-frame-arrow column; with 10-pixel arrows, 4-pixel gaps and a 40-pixel
  // frame it is 10+4+40+4+10 = 68.
  int column = heightOf(m_upArrow) + m_arrowGap + heightOf(m_focusFrame) + m_arrowGap + heightOf(m_downArrow);
  // Five field cells (AM/PM, two hour digits, two minute digits) plus the one colon cell.
  int rowWidth = 5 * m_cellWidth + m_colonCellWidth;
  // The picker always takes the fixed rectangle from the record, whatever bounds it had before.
  picker->setBounds(m_dialogRect);
  int w = m_dialogRect.getWidth(), h = m_dialogRect.getHeight();
  if (TContainer* pane = picker->getContentPane()) pane->setBounds(0, 0, w, h);
  TMargin body;
  getPropertyValue(kBodyMargin, &body);
  // Centres the row; with w = 240, 40-pixel cells and a 20-pixel colon cell, rowWidth is 220 and
  // m_rowX is 10.
  m_rowX = (w - rowWidth) / 2;
  // m_rowY is the top of the focus frame; the arrows are painted above and below it. With h = 300,
  // 40-pixel buttons, 20 pixels above them and a 68-pixel column, it is (300-40-20-68)/2 +
  // body.top = 96 + body.top.
  m_rowY = (h - m_buttonHeight - m_spaceAboveButtons - column) / 2 + body.top;
  // The OK and Cancel pair is centred as one block and sits on the body's bottom margin.
  int x = (w - (2 * m_buttonWidth + m_buttonGap)) / 2;
  int y = h - body.bottom - m_buttonHeight;
  if (ok) ok->setBounds(x, y, m_buttonWidth, m_buttonHeight);
  if (cancel) cancel->setBounds(x + m_buttonWidth + m_buttonGap, y, m_buttonWidth, m_buttonHeight);
  return true;
}

int MrxsUiTimePicker::frameX(TTimePicker* picker) const {
  int field = picker->getFocusedField();
  // Centres the frame in the focused field's cell; fields 3 and 4 sit after the colon, so they
  // also shift by the colon cell. With m_rowX 10, 40-pixel cells, a 36-pixel frame and a 20-pixel
  // colon cell, field 3 gives 10+120+2+20 = 152.
  int x = m_rowX + field * m_cellWidth + (m_cellWidth - widthOf(m_focusFrame)) / 2;
  return field >= 3 ? x + m_colonCellWidth : x;
}

// ---- paint -------------------------------------------------------------------------------------------------------

bool MrxsUiTimePicker::paint(TComponent* component, CJepGraphics* g) {
  auto* picker = dynamic_cast<TTimePicker*>(component);
  if (!picker || !g) return false;
  paintBackground(component, g);
  TRectangle b = picker->getBounds();
  TRectangle saved = g->getClip();
  // Everything below draws in the picker's own coordinates; the translation and the saved clip are
  // undone before every return after this point.
  g->translate(CJepPoint(b.getX(), b.getY()));
  TRectangle clip;
  // When the picker lies wholly outside the current clip, nothing is drawn, but the call still
  // counts as handled.
  if (!clip.intersection(g->getClip(), TRectangle(0, 0, b.getWidth(), b.getHeight()))) {
    g->translate(CJepPoint(-b.getX(), -b.getY()));
    g->setClip(saved);
    return true;
  }
  g->setClip(clip);
  // Hour 0 is shown as 12.
  int hour = picker->getHour() == 0 ? 12 : picker->getHour();
  int minute = picker->getMinute();
  // The digit strip holds ten equal glyphs side by side, so digit v is cut from x = v *
  // digitWidth.
  int digitWidth = widthOf(m_digits) / 10, digitHeight = heightOf(m_digits);
  int frameWidth = widthOf(m_focusFrame), frameHeight = heightOf(m_focusFrame);
  int digitY = m_rowY + (frameHeight - digitHeight) / 2;
  int offset = (m_cellWidth - digitWidth) / 2;
  // The content pane (the buttons) is painted before the row, and the row's clip is set again
  // afterwards.
  if (TContainer* pane = picker->getContentPane()) {
    pane->paint(g);
    g->setClip(clip);
  }
  int pen = m_rowX;
  // Draws one digit centred in its cell and moves the pen one cell on; without a digit strip it
  // draws nothing and the pen stays put.
  auto digit = [&](int value) {
    if (m_digits.isNull()) return;
    g->drawImage(CJepPoint(pen + offset, digitY), m_digits.get(),
                 TRectangle(digitWidth * value, 0, digitWidth, digitHeight), 0, false);
    pen += m_cellWidth;
  };
  if (!m_amPm.isNull()) {
    // The AM/PM strip has two halves, and getAmPm() picks the half to draw.
    int glyph = widthOf(m_amPm) / 2;
    g->drawImage(CJepPoint(pen + (digitWidth - glyph) / 2, digitY), m_amPm.get(),
                 TRectangle(glyph * picker->getAmPm(), 0, glyph, heightOf(m_amPm)), 0, false);
    pen += m_cellWidth;
  }
  // For hour 9 this draws 0 then 9.
  digit(hour / 10);
  digit(hour % 10);
  if (!m_colon.isNull()) {
    g->drawImage(CJepPoint(pen + (m_colonCellWidth - widthOf(m_colon)) / 2, digitY), m_colon.get(),
                 TRectangle(0, 0, widthOf(m_colon), heightOf(m_colon)), 0, false);
    pen += m_colonCellWidth;
  }
  digit(minute / 10);
  digit(minute % 10);
  int fx = frameX(picker);
  if (!m_focusFrame.isNull())
    g->drawImage(CJepPoint(fx, m_rowY), m_focusFrame.get(), TRectangle(0, 0, frameWidth, frameHeight), 0, false);
  // Each arrow strip has two halves: the left one normally, the right one while that arrow is
  // marked. Either half is centred over the frame.
  auto arrow = [&](const TObjectRef<TImage>& strip, int y, bool held) {
    if (strip.isNull()) return;
    int a = strip->getWidth() / 2;
    g->drawImage(CJepPoint(fx + (frameWidth - a) / 2, y), strip.get(), TRectangle(held ? a : 0, 0, a, strip->getHeight()),
                 0, false);
  };
  arrow(m_upArrow, m_rowY - m_arrowGap - heightOf(m_upArrow), picker->isUpMarked());
  arrow(m_downArrow, m_rowY + frameHeight + m_arrowGap, picker->isDownMarked());
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  g->setClip(saved);
  return true;
}

// ---- hit test ----------------------------------------------------------------------------------------------------

int MrxsUiTimePicker::containsPoint(TComponent* component, const CJepPoint& p) {
  auto* picker = dynamic_cast<TTimePicker*>(component);
  if (!picker) return TTimePicker::PART_NONE;
  TButton* ok = picker->getOkButton();
  TButton* cancel = picker->getCancelButton();
  // The buttons are tested first, so they win over any row part they might overlap.
  if (ok && ok->getBounds().contains(p)) return TTimePicker::PART_OK;
  if (cancel && cancel->getBounds().contains(p)) return TTimePicker::PART_CANCEL;
  int fx = frameX(picker);
  int fw = widthOf(m_focusFrame), fh = heightOf(m_focusFrame);
  // The focused field answers PART_FOCUSED, not its PART_FIELD number, because this test comes
  // before the field loop.
  if (TRectangle(fx, m_rowY, fw, fh).contains(p)) return TTimePicker::PART_FOCUSED;
  int up = heightOf(m_upArrow), down = heightOf(m_downArrow);
  // The up area spans the arrow and twice the gap, ending at the frame's top; with a 10-pixel
  // arrow and 4-pixel gaps it covers rowY-18 to rowY.
  if (!m_upArrow.isNull() && TRectangle(fx, m_rowY - 2 * m_arrowGap - up, fw, up + 2 * m_arrowGap).contains(p))
    return TTimePicker::PART_UP;
  if (!m_downArrow.isNull() && TRectangle(fx, m_rowY + fh, fw, down + 2 * m_arrowGap).contains(p))
    return TTimePicker::PART_DOWN;
  int left = m_rowX;
  for (int field = 0; field < 5; ++field) {
    // Each field is tested with the frame's size at its cell's left edge; after field 2 the colon
    // cell is skipped.
    if (TRectangle(left, m_rowY, fw, fh).contains(p)) return TTimePicker::PART_FIELD0 + field;
    left += field == 2 ? m_cellWidth + m_colonCellWidth : m_cellWidth;
  }
  return TTimePicker::PART_NONE;
}

// ---- record, copies and properties -------------------------------------------------------------------------------

bool MrxsUiTimePicker::readSkin(TResourceFileReader* reader) {
  // The reads follow the record's fixed order, so the dialog's part must come first and a failure
  // there stops everything.
  if (!MrxsUiDialog::readSkin(reader)) return false;
  if (!m_buttonSkin.isNull()) m_buttonSkin->readSkin(reader);
  m_buttonHeight = reader->readInt32();
  m_buttonWidth = reader->readInt32();
  m_buttonGap = reader->readInt32();
  // Six image references in this fixed order; a null reference leaves the image already held.
  for (TObjectRef<TImage>* image : {&m_upArrow, &m_downArrow, &m_focusFrame, &m_digits, &m_amPm, &m_colon}) {
    TObjectRef<TImage> read(reader->readImageRef());
    if (!read.isNull()) *image = read.get();
  }
  m_cellWidth = reader->readInt32();
  m_colonCellWidth = reader->readInt32();
  m_arrowGap = reader->readInt32();
  m_spaceAboveButtons = reader->readInt32();
  int v[4];
  for (int& x : v) x = reader->readInt16();
  // Four 16-bit values: x, y, width and height of the picker's place.
  m_dialogRect = TRectangle(v[0], v[1], v[2], v[3]);
  return true;
}

TComponentUi* MrxsUiTimePicker::clone(TComponentUi* target) {
  // With no target a new delegate is made; a target of another class yields nullptr.
  auto* to = target ? dynamic_cast<MrxsUiTimePicker*>(target) : new MrxsUiTimePicker();
  if (!to || !MrxsUiDialog::clone(to)) return nullptr;
  // The button look goes into the target's own button look, so the two delegates do not share one.
  if (!m_buttonSkin.isNull() && !to->m_buttonSkin.isNull()) m_buttonSkin->clone(to->m_buttonSkin.get());
  to->m_buttonHeight = m_buttonHeight;
  to->m_buttonWidth = m_buttonWidth;
  to->m_buttonGap = m_buttonGap;
  to->m_upArrow = m_upArrow.get();
  to->m_downArrow = m_downArrow.get();
  to->m_focusFrame = m_focusFrame.get();
  to->m_digits = m_digits.get();
  to->m_amPm = m_amPm.get();
  to->m_colon = m_colon.get();
  to->m_cellWidth = m_cellWidth;
  to->m_colonCellWidth = m_colonCellWidth;
  to->m_arrowGap = m_arrowGap;
  to->m_spaceAboveButtons = m_spaceAboveButtons;
  return to;
}

bool MrxsUiTimePicker::publishProperties() {
  MrxsUiDialog::publishProperties();
  setProperty(kButtonHeight, 0, &m_buttonHeight);
  setProperty(kButtonWidth, 0, &m_buttonWidth);
  setProperty(kButtonGap, 0, &m_buttonGap);
  TObjectRef<TImage>* images[] = {&m_upArrow, &m_downArrow, &m_focusFrame, &m_digits, &m_amPm, &m_colon};
  // The ids kUpArrow to kColon run in the same order as this array, so the order of both must stay
  // matched.
  for (int i = 0; i < 6; ++i) setProperty(kUpArrow + i, 10, images[i]);
  int* ints[] = {&m_cellWidth, &m_colonCellWidth, &m_arrowGap, &m_spaceAboveButtons};
  // The ids kCellWidth to kSpaceAboveButtons match the order of ints.
  for (int i = 0; i < 4; ++i) setProperty(kCellWidth + i, 0, ints[i]);
  return true;
}
