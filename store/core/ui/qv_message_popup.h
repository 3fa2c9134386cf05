// The store's popups: a wrapper around the toolkit's message box whose tag is
// the popup id. Texts are cut to what the box keeps (popup text 255 bytes,
// button texts 31) without splitting a double-byte character.
#pragma once
#include "object_ref.h"
#include "t_string.h"

class TMessageBox;
class TNotificationHandler;

class QVMessagePopup {
 public:
  static constexpr int kTextLimit = 255;
  static constexpr int kButtonTextLimit = 31;

  QVMessagePopup();
  virtual ~QVMessagePopup();
  QVMessagePopup(const QVMessagePopup&) = delete;
  QVMessagePopup& operator=(const QVMessagePopup&) = delete;

  // Sets up the box for a popup: id (the box's tag), type 0 to 11, text, auto-close and its time, and, when
  // useButtonTexts, the labels of the first and second buttons (either may be null). The caller is cleared.
  void configure(int id, int type, TString text, bool autoClose, int autoCloseMs, bool useButtonTexts,
                 const char* firstButton, const char* secondButton);
  // The screen that receives the box's component events (160 when it closes).
  void setCaller(TNotificationHandler* page);
  // Opens the box on window stack 0.
  void show();
  void close();
  // True when the box is open with that id.
  bool isShowing(int id);
  void setText(const TString& text);
  // Enables or disables the first button by the option.
  void applyOption();

  // Whether the box's first button is enabled; set before configure.
  bool option = true;

  TMessageBox* getBox() const { return m_box.get(); }

 private:
  TObjectRef<TMessageBox> m_box;
};

// The length of the longest start of `text` that fits in `limit` bytes without splitting a double-byte character.
int QVUi_fitLength(const char* text, int limit);
