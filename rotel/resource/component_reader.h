// Component readers: one per component type code and file reader, each makes a component of its class and reads
// the property stream of a component record level by level, from TComponent's ids (0-999) up to its own class's
// range (type code N: N*1000 to N*1000+999). The end marker 0xFFFFFFFF ends the whole stream; an id above a level's
// range is stepped back for the next level.
#pragma once
#include <cstdint>

#include "object_hash.h"
#include "t_class.h"

class TComponent;
class TContainer;
class TMenu;
class TBackground;
class TResourceFileReader;

// The class-level operations of a reader class: its record (made by the default constructor), its instances'
// getClass and the instance type test.
#define ROTEL_READER_CLASS()                 \
 public:                                     \
  static const TClass* staticClass();        \
  static TObject* createInstance();          \
  const TClass* getClass() const override;   \
  bool isKindOf(const TClass* cls) const override;

class TComponentReader : public TObjectHash {
 public:
  static const TClass* staticClass();
  static TObject* createInstance();
  const TClass* getClass() const override;
  // True for the records of the reader's ancestor reader classes, never its own.
  virtual bool isKindOf(const TClass* cls) const;

  TComponentReader();
  ~TComponentReader() override;

  virtual TComponent* read(TResourceFileReader* file);
  // Reads the TComponent level into the component; null for a null component.
  virtual TComponent* readProperties(TResourceFileReader* file, TComponent* component);

  void setFlags(uint32_t flags) { m_flags = flags; }
  uint32_t getFlags() const { return m_flags; }
  bool isEnded() const { return m_ended; }

  static const uint32_t kEndMarker = 0xFFFFFFFFu;

 protected:
  // Reads ids of [low, low+999] until the end marker (ended) or an id above the range (stepped back); every id
  // the level does not know is passed over without a payload. A damaged stream ends the level.
  template <class Apply>
  void readLevel(TResourceFileReader* file, int low, Apply apply);
  void setEnded(bool ended) { m_ended = ended; }

 private:
  uint32_t m_flags = 0;
  bool m_ended = false;
};

// Type code 1: a plain container, and the base of the container classes' readers.
class TContainerReader : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
  // Reads count records with the file reader's readComponent and adds each; stops at the first that gives none.
  virtual void readChildren(TResourceFileReader* file, TContainer* container, int count);
};

// Type code 2: a window.
class StdReaderWindow : public TContainerReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 20: a frame (the window level first): its title text and image.
class StdReaderFrame : public StdReaderWindow {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 21: a dialog (the frame level first): auto-close, centring, sizing, dimming, outside touch, icon.
class StdReaderDialog : public StdReaderFrame {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 22: a menu (the dialog level first): its side and its item tree, each item added to the menu whose
// item id is the item's parent id.
class StdReaderMenu : public StdReaderDialog {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
  // Depth first through the tree built so far: the sub-menu of the first row whose item id is `id`, made on first
  // use and given the remembered background; null for an id below 1 or none found.
  static TMenu* findSubmenu(TMenu* menu, int id, TBackground* background);
};

// Type code 50: a message box (the dialog level first): the type, alignment and second text at once; the button
// texts, the message text and the message part's image and text position after the level, over the parts the type
// built.
class StdReaderMessageBox : public StdReaderDialog {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 51: a standard input dialog (the dialog level first; no level of its own). Made by type code only: its
// class is not registered by name.
class StdReaderStandardDialog : public StdReaderDialog {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 10: a label.
class StdReaderLabel : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 25: an image label (the label level first).
class StdReaderImageLabel : public StdReaderLabel {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 26: a button, read as an image label; without flags bit 18 its focused and focusable looks draw no
// background.
class StdReaderButton : public StdReaderImageLabel {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 27: a check box (the image-label level first); its trigger mode, soft-key texts and labels are applied
// after its level.
class StdReaderCheckBox : public StdReaderImageLabel {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 28: a radio button (the image-label level first); its trigger mode, soft-key text and label are applied
// after its level.
class StdReaderRadioButton : public StdReaderImageLabel {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 11: a scroll bar, read at the base level only (it has no ids of its own).
class StdReaderScrollBar : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
};

// Type code 53: a progress bar (the base level first): maximum, minimum, value.
class StdReaderProgressBar : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 54: a slider, read as a progress bar; it has no ids of its own.
class StdReaderSlider : public StdReaderProgressBar {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
};

// Type code 14: a text field: its flags, texts, alignments, modes and lengths; the text, the cursor and password
// mode after the level.
class StdReaderTextField : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 30: a text area, read as a text field; bits 21 (scroll bar always visible) and 22 (scroll bar
// enabled) after that level. It has no ids of its own.
class StdReaderTextArea : public StdReaderTextField {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 71: a search field, read as a text field, then a level whose ids are all passed over.
class StdReaderSearchField : public StdReaderTextField {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type codes 3 and 12: a scroll pane (the container level first; ids 12000-12999 for both codes).
class StdReaderScrollPane : public TContainerReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 13: a list (the scroll pane level first). Its record may carry a table of item styles that its
// children, turned into list rows, take one entry each.
class StdReaderList : public StdReaderScrollPane {
  ROTEL_READER_CLASS()

  StdReaderList();
  ~StdReaderList() override;
  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
  void readChildren(TResourceFileReader* file, TContainer* container, int count) override;

  struct ItemStyles;

 private:
  // The table of the list record read last, until its children take it.
  ItemStyles* m_styles;
};

// The soft-key pane, read as a container; it has no type code of its own and is made through its class record.
class StdReaderSoftkeyPane : public TContainerReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
};

// Type code 29: a spin (the base level first; bit 18 traversable, its items). Although a spin is an image label,
// its record carries no label or image-label ids.
class StdReaderSpin : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 77: a tab (bit 11 traversable, its titles, the selected tab).
class StdReaderTab : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 73: a main title, read as an image label, then a level whose ids are all passed over.
class StdReaderTitle : public StdReaderImageLabel {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 72: a sub-title, read as a container (its children go into it), then a level whose ids are all passed
// over.
class StdReaderSubTitle : public TContainerReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 52: a combo box, read as a container (it refuses children), then its selected index, items and item
// style in file order.
class StdReaderComboBox : public TContainerReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 74: a menu bar (bit 11 the extra button, its buttons' image pairs).
class StdReaderMenubar : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 76: a time picker, read as a dialog, then a level whose ids are all passed over.
class StdReaderTimePicker : public StdReaderDialog {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 79: a wheel (its row count, text alignment and items; the orientation id is read and passed over, so
// wheels from records stay vertical).
class StdReaderWheel : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 100: an extended label (bit 11 multi-line, its text and inset box).
class StdReaderLabelEx : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 101: a sliding tab (its titles).
class StdReaderSlidingTab : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// Type code 102: a media view (bit 11 repeat, its source, size and volume).
class StdReaderMedia : public TComponentReader {
  ROTEL_READER_CLASS()

  TComponent* read(TResourceFileReader* file) override;
  TComponent* readProperties(TResourceFileReader* file, TComponent* component) override;
};

// The built-in reader of a type code (those whose component classes exist); null for any other code.
TComponentReader* makeBuiltInComponentReader(int typeCode);
