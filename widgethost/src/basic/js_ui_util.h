// The script bindings' helper module: typed values stored in script properties (through the objects' class
// setters), script strings converted to and from zero-terminated byte strings, the script object of a toolkit
// component, key and touch names, parsers of style and alignment words, a widget's images by file name through
// the runtime's image cache, and a component's skin properties (copied on write), backgrounds, fonts and soft
// keys. No helper keeps state of its own. Main thread only.
#ifndef WIDGETHOST_JS_UI_UTIL_H
#define WIDGETHOST_JS_UI_UTIL_H

#include "js_api.h"
#include "orbxml.h"
#include "t_string.h"

class IObject;
class TComponent;
class TImage;
class TImageLabel;
struct WidgetContext;

// The longest image cache key ("<widget id>/<file name>") and file part of a margin image text.
constexpr int kJsuiImageKeyMax = 127;
constexpr int kJsuiMarginFileMax = 131;
// Skin property ids the helpers know: the scroll bar delegate a scroll pane's delegate holds.
constexpr int kJsuiScrollbarUiProperty = 12001;

// The bytes of a string value (one per character), valid while the string lives; a null value is first
// replaced, in place, by the empty string. Null, with the error recorded, for a value that is no string (4) or
// that cannot be converted (7).
char* jsui_getCString(JSContext* cx, jsval* vp);
// A component's text from a script's bytes (null: empty): a text longer than a toolkit string holds keeps its
// first part, ending before a double-byte character that would not fit whole.
TString jsui_componentText(const char* text);
// A new string of the bytes; null for a null or empty text, or when it cannot be made.
JSString* jsui_newString(JSContext* cx, const char* text);
// Set the named property (its class setter runs); 1 on success, 0 otherwise. A null text is stored as the
// empty string.
int jsui_setStringProperty(JSContext* cx, JSObject* obj, const char* name, const char* text);
int jsui_setNullProperty(JSContext* cx, JSObject* obj, const char* name);
int jsui_setIntProperty(JSContext* cx, JSObject* obj, const char* name, int value);
int jsui_setBoolProperty(JSContext* cx, JSObject* obj, const char* name, int value);
// The attribute's colour text ("#RRGGBB") as an integer property: 0; -1 when the attribute is missing or the
// property cannot be set.
int jsui_attrToColorProperty(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name);
// Stores a new string of the whole byte string (the string "undefined" for a null or empty one) in the slot and
// roots the slot; the value, or 0 when the string cannot be made. The slot's owner ends the root with
// jsui_releaseStringValue before the slot goes.
jsval jsui_setStringValue(JSContext* cx, jsval* slot, const char* text);
void jsui_releaseStringValue(JSContext* cx, jsval* slot);

// The script object a component was registered with in the widget's component table; null for a null component
// or one that carries no script component id of this table.
JSObject* jsui_getJsObject(WidgetContext* context, TComponent* component);

// Names given to key and touch handlers: actions "PRESS"/"RELEASE"/"REPEAT" and "DOWN"/"MOVE"/"UP", the
// toolkit's key values by name ("OEM_DONE" for 256); "Invalid" for anything else.
const char* jsui_keyActionName(int action);
const char* jsui_keyName(int key);
const char* jsui_touchActionName(int action);

// Words found anywhere in the text: style bits (BOLD 1, ITALIC 2, UNDERLINE 4, OUTLINE 8, VARIABLEWIDTH 16,
// SHADOW 32, SHADOW_WHITE 64 besides); alignment (LEFT 1, CENTER 2, RIGHT 4 replacing the horizontal bits; TOP 8,
// MIDDLE 16, BOTTOM 32 replacing the vertical ones); an input mode (KOR 0, SPC 1, NUM 2, eng 3, ENG 4, else -1)
// and a set of modes (ALL every bit, KOR 1, NUM 4, ENG 24, else 0). Null texts count as empty.
int jsui_parseFontStyle(const char* text);
int jsui_parseHAlign(int old, const char* text);
int jsui_parseVAlign(int old, const char* text);
int jsui_parseInputMode(const char* text);
int jsui_parseInputModes(const char* text);

// The picture of a file of the widget, decoded once and then shared through the image cache (the cache keeps its
// reference; the caller gets none). Null for a null context, an empty name, a missing file, undecodable data, or
// a key over 127 characters (recorded as code 4).
TImage* jsui_loadImage(WidgetContext* context, const char* name);
// Drops the file's picture from the cache, so that the next load decodes the file again.
void jsui_forgetImage(WidgetContext* context, const char* name);
// The bytes decoded at the given size; a single negative side is computed from the picture's own proportions.
TImage* jsui_createImage(const unsigned char* bytes, int size, int width, int height);
// The label's normal (state other than 1) or focused (state 1) picture from the file, not stretched, its text
// placed below; false when the picture cannot be loaded.
bool jsui_setLabelImage(WidgetContext* context, TImageLabel* label, const char* name, int state);

// Sets one skin property on the component's own delegate, copying the delegate of its class first when the
// component still shares it. The value is in the form TComponentUi::assignProperty takes (an object for
// reference properties, the address of the value for plain ones). False when nothing was set.
bool jsui_setUiProperty(TComponent* component, int id, const void* value);
bool jsui_setUiProperty(TComponent* component, int id, IObject* value);
// The same, with the value the class's shared delegate holds (the skin default).
bool jsui_resetUiProperty(TComponent* component, int id);
// The file's picture as the skin property: wrapped in a background (aligned, no margins) for the properties that
// take one, as the picture itself for the others.
bool jsui_setImageUiProperty(WidgetContext* context, TComponent* component, int id, const char* name);
// "file[,left[,top[,right[,bottom]]]]": a background of the picture with those margins (missing ones 0).
bool jsui_setMarginImageUiProperty(WidgetContext* context, TComponent* component, int id, const char* text);
// The file's picture as a background (nine regions) set on the scroll bar delegate the component's delegate
// holds; that delegate is shared, so the change reaches every holder.
bool jsui_setScrollbarImage(WidgetContext* context, TComponent* component, int id, const char* name);
// The component's own background of the normal (or focused) state, made when missing: a picture, a colour
// keeping its alpha, or the alpha's low 8 bits.
bool jsui_setBackgroundImage(WidgetContext* context, TComponent* component, const char* name, bool focused);
bool jsui_setBackgroundColor(WidgetContext* context, TComponent* component, int colour, bool focused);
bool jsui_setBackgroundAlpha(WidgetContext* context, TComponent* component, int alpha, bool focused);
// Rebuilds the font of the skin property with its face (part 0), pixel size (1) or style (2) back at the skin
// default; false when either font is missing or the part is unknown.
bool jsui_resetFontPart(TComponent* component, int id, int part);
// Sets the soft key text at the position (0 left, 1 centre, 2 right) and tells the host whether soft keys show
// ("SET_SOFTKEY" 1 or 0); false for a null text or component.
bool jsui_setSoftkey(WidgetContext* context, TComponent* component, int position, const char* text);

#endif
