// A label that draws several text runs on one line, each in its own font size
// and colour (list rows and headers that mix a title, a count and a price).
#pragma once
#include "object_ref.h"
#include "t_font.h"
#include "t_label.h"
#include "t_string.h"

class QVRecordList;

// One run of a multi-font label.
struct QVTextRun {
  TString text;
  int color = 0;
  TObjectRef<TFont> font;
  int xOffset = 0;  // written by the label's paint
  int pixelSize = 24;
};

class QVMultiFontLabel : public TLabel {
 public:
  // Alignment modes of the whole line; any other value draws as left.
  enum { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

  QVMultiFontLabel();
  ~QVMultiFontLabel() override;

  bool paint(CJepGraphics* g) override;
  virtual void setAlignmentMode(int mode);
  // Indices outside the runs are ignored.
  virtual void setRunColor(int index, int color);
  virtual void setRunText(int index, const TString& text);

  // Appends a run in the face "고딕": size kind 8 draws 16 pixels, 16 draws 32, any other kind 24.
  void addText(const TString& text, int color, int sizeKind, int style);
  // Every run empty, colour 0, no font, size 24; the alignment mode left.
  void reset();

  int getAlignmentMode() const { return m_alignmentMode; }
  // How wide the runs are on the line (a space ending a run counts), as the paint places them.
  int getLineWidth() const;
  int getRunCount() const;
  // The run of an index, or null.
  const QVTextRun* getRun(int index) const;

 private:
  TObjectRef<QVRecordList> m_runs;
  int m_alignmentMode = ALIGN_LEFT;
};
