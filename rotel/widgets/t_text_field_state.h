// The text field's private record and flag bits, shared by the files that implement the field.
#pragma once
#include <cstdint>

#include "int_tables.h"
#include "object_ref.h"
#include "t_event.h"
#include "t_ime_handler.h"
#include "t_string.h"
#include "t_text_field.h"
#include "t_text_model.h"
#include "t_timer.h"

enum : uint32_t {
  kCursorShown = 1u << 0,
  kCommitted = 1u << 5,
  kRestrictionShift = 6,
  kRestrictionMask = 0x1Fu << kRestrictionShift,
  kReadOnly = 1u << 11,
  kOverwrite = 1u << 12,
  kPassword = 1u << 13,
  kDevicePassword = 1u << 14,
  kInPlaceAlways = 1u << 15,
  kBlink = 1u << 16,
  kModeAsText = 1u << 17,
  kModeAsComponent = 1u << 18,
  kLineHeightSet = 1u << 19,
  kLineGapSet = 1u << 20,
  kAlwaysShowCursor = 1u << 21,
  kScrollArrows = 1u << 22,
};

struct TTextField::Record {
  int cursor = 0;
  int lastMode = -1;
  int mode = 0;
  int inputType = 0;
  int maxLength = kDefaultMaxLength;
  int hintAlignment = 18;
  int idleTicks = 0;
  TObjectRef<TImeHandler> ime;
  TObjectRef<TTimer> timer;
  TEvent pendingKey;
  int compositionLength = 0;
  TObjectRef<TTextModel> model;
  TString realText;
  TString clipboard;
  TString hint;
  // The title handed to the handset's text-entry dialog; kept in both builds, only the store's passes it on.
  TString keypadTitle;
  // The pushed symbol dialog, compared but never reached through: its stack owns it.
  TDialog* symbolDialog = nullptr;
  int arrowState = 0;
  CJepPoint touchDown;
  CJepPoint touch;
  int selAnchor = 0;
  int selEnd = 0;
  char* keypadBuffer = nullptr;
  TObjectRef<TIntObjectTable> pressedKeys;
  uint32_t flags = kCursorShown | kCommitted | kRestrictionMask | kDevicePassword | kModeAsText;
  char passwordChar = '*';
};
