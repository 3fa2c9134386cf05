// A text field's bridge to the platform input method: the platform mode that belongs to the field's input kind,
// the toolkit's keypad keys as the input method's key codes, and the committed and composed text handed back in
// short buffers. The platform's mode is global, so each handler switches it to its own before every key.
#pragma once
#include "object.h"

class TImeHandler : public TObject {
 public:
  // Input kinds, the text field's input modes as the bridge sees them.
  enum Kind { KIND_DIGITS = 0, KIND_OTHER = 1, KIND_LOWER = 2, KIND_KOREAN = 3, KIND_COUNT = 4 };
  // Bytes of each text handed back.
  static constexpr int kOutputBytes = 5;

  // Finds the platform mode of each kind the first time (and again while no Korean mode has been found).
  TImeHandler();

  // 1 when the input method took the key, its other answers passed on with the outputs untouched, 0 for a key
  // the bridge does not send (the caller handles it itself). Korean: committed text to the first output, the
  // composed text to the second; any other kind: the composed text to the first, 0 bytes to the second. Each
  // output gets at most kOutputBytes bytes; the second pair may be null.
  int handleKey(int key, int ignored, char* first, int* firstLength, char* second, int* secondLength);
  // Ends whatever the input method is composing in this handler's mode; what it gives back is dropped.
  void flush();
  int setKind(int kind);
  int getKind();
  int getModeCount();
  const char* getSupportedModes(int kind);

  // The platform mode of each kind, -1 for a kind no mode produced (shared by every handler).
  static int kindMode(int kind);

 private:
  // Buffers as large as the platform may ever write; the platform is told the toolkit's 5 bytes.
  struct Exchange {
    char committed[10];
    char composing[10];
    int committedLength;
    int composingLength;
    void clear();
    int send(int key);
  };
  void probeModes();
  void enterMode(Exchange& x);

  int m_mode = 0;
};
