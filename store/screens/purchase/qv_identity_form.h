// The name and resident registration number form that the identity and adult
// confirmation screens share: its fields, the input check and the real-name
// request (kind 18). The typed number is wiped when the form is cleared.
#pragma once
#include "object_ref.h"
#include "t_string.h"

class QVPage;
class QVRealNameMessage;
class TContainer;
class TTextField;
class TWindow;

class QVIdentityForm {
 public:
  static constexpr int kNameSize = 32;
  static constexpr int kIdentitySize = 16;
  static constexpr int kFrontLength = 6;
  static constexpr int kBackLength = 7;

  QVIdentityForm() = default;
  ~QVIdentityForm();
  QVIdentityForm(const QVIdentityForm&) = delete;
  QVIdentityForm& operator=(const QVIdentityForm&) = delete;

  // Looks the components up in the root window; package is the screen's resource package.
  void create(QVPage* page, TWindow* root, int package);
  // The shared input check: the first failure shows its popup on the page and answers false.
  bool check(QVPage* page);
  // Sends the real-name request with the page as the listener (popup 3267 when it cannot go).
  void request(QVPage* page);
  void releaseMessage();
  // The request's start (loading strip, fields locked) and its end (listener cleared, strip hidden, fields
  // open again).
  void requestStarted(QVPage* page);
  void requestEnded(QVPage* page);
  // The sixth digit typed at the end of the front part moves the focus to the back part.
  void autoAdvance();
  // Empties the fields and wipes the kept name and number.
  void clear();

  int localId(int local) const;
  const char* getName() const { return m_name; }
  const char* getIdentityNumber() const { return m_identity; }

 private:
  int m_package = 0;
  QVRealNameMessage* m_message = nullptr;
  char m_name[kNameSize] = {};
  char m_identity[kIdentitySize] = {};
  TObjectRef<TContainer> m_form;
  TObjectRef<TTextField> m_nameField;
  TObjectRef<TContainer> m_numberRow;
  TObjectRef<TTextField> m_front;
  TObjectRef<TTextField> m_back;
};
