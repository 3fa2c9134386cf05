// The extended label: a text wrapped into lines by pixel width, the lines flowing around an inset box at the top
// left of the text area. The label keeps the text and a list of already broken lines; its skin delegate breaks
// the lines at layout, fits the height to them, and draws them.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "t_class.h"
#include "t_component.h"
#include "t_string.h"

// A growable list of lines; the capacity starts at 5 and doubles when it is full.
class TTextLineList : public TObject {
 public:
  enum { INITIAL_CAPACITY = 5 };
  TTextLineList();
  ~TTextLineList() override;
  TTextLineList(const TTextLineList&) = delete;
  TTextLineList& operator=(const TTextLineList&) = delete;

  // False (nothing appended) when the larger array cannot be had.
  bool append(const TString& line);
  int count() const { return m_count; }
  int capacity() const { return m_capacity; }
  // A copy of the line; "" outside 0..count-1.
  TString lineAt(int index) const;
  // Back to no lines at the starting capacity.
  void clear();

 private:
  TString* m_lines;
  int m_capacity;
  int m_count;
};

class TLabelEx : public TComponent {
 public:
  // Component property a validated label carries, with the value "applied".
  static constexpr const char* kOutlineMarginKey = "scrollPane.outlineMargin";

  // Text "", no line list, inset box (0, 0, 0, 0), multi-line.
  TLabelEx();
  ~TLabelEx() override;

  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  bool isKindOf(const TClass* cls) const override;

  virtual TString getText();
  // A new text marks the layout and the size for recalculation; the current text changes nothing.
  virtual void setText(const TString& text);
  virtual TRectangle getInsetBox();
  virtual void setInsetBox(int x, int y, int width, int height);
  // Takes effect at the next layout; the layout is not marked.
  virtual void setInsetBox(const TRectangle& box);
  virtual bool isMultiline();
  virtual void setMultiline(bool on);

  // The broken lines, null before the delegate's first layout.
  TTextLineList* getLineList();
  void setLineList(TTextLineList* list);

  // Lays out when marked, makes sure of the outline margin property, raises event 8 and repaints, every time.
  bool validate() override;

 private:
  struct Data;
  Data* m_xrecord;
};
