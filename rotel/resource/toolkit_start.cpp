// The toolkit's start and stop.
//
// The class lists and the UI bindings name their classes: a row whose classes are not registered (the component,
// delegate and reader classes arrive with their own modules) is skipped, so each module that adds classes makes
// its rows work without changing this table.
#include "toolkit_start.h"

#include <cstring>

#include "class_table.h"
#include "component_reader.h"
#include "format_print.h"
#include "jep_graphics.h"
#include "jeppl_memory.h"
#include "jeppl_system.h"
#include "mrxs_ui_button.h"
#include "mrxs_ui_calendar.h"
#include "mrxs_ui_check_box.h"
#include "mrxs_ui_message_box.h"
#include "mrxs_ui_combo_box.h"
#include "mrxs_ui_frame.h"
#include "mrxs_ui_label_ex.h"
#include "mrxs_ui_list.h"
#include "mrxs_ui_menu.h"
#include "mrxs_ui_menubar.h"
#include "mrxs_ui_progress.h"
#include "mrxs_ui_scroll.h"
#include "mrxs_ui_sliding_tab.h"
#include "mrxs_ui_softkey_pane.h"
#include "mrxs_ui_spin.h"
#include "mrxs_ui_title.h"
#include "mrxs_ui_standard_dialog.h"
#include "mrxs_ui_text_area.h"
#include "mrxs_ui_text_field.h"
#include "mrxs_ui_time_picker.h"
#include "mrxs_ui_wheel.h"
#include "mrxs_ui_window.h"
#include "resource_reader.h"
#include "type_id.h"
#include "ui_set.h"
#include "windows.h"

namespace {

// Outstanding starts, 0 when stopped. TJEP_Initialize builds only on the step from 0 to 1 and
// TJEP_Finalize tears down only on the step from 1 to 0, so nested starts share one toolkit.
int g_startCount = 0;
// The input-method resource library, loaded at the first start and freed at the last stop; null
// while stopped or when the load failed.
HMODULE g_imeModule = nullptr;

// One row of the UI set: a component class and its delegate class by name, plus the preload flag
// and style resource id handed to TUiSet::addUi (0 in rows with no style record).
struct Binding {
  const char* component;
  const char* ui;
  bool preload;
  int styleId;
};

// The UI set "mrxs": each component class with its skin delegate and the resource id of its style in the default
// skin (package 1, the component's type code).
const Binding kMrxsBindings[] = {
    {"TContainer", "TComponentUi", true, 0},
    {"TWindow", "MrxsUiWindow", true, 0x400002},
    {"TLabel", "MrxsUiLabel", true, 0x40000A},
    {"TScrollBar", "MrxsUiScrollBar", false, 0x40000B},
    {"TScrollPane", "MrxsUiScrollPane", false, 0x40000C},
    {"TList", "MrxsUiList", false, 0x40000D},
    {"TFrame", "MrxsUiFrame", false, 0x400014},
    {"TImageLabel", "MrxsUiImageLabel", false, 0x400019},
    {"TDialog", "MrxsUiDialog", false, 0x400015},
    {"TStandardDialog", "MrxsUiStandardDialog", false, 0x400033},
    {"TProgressBar", "MrxsUiProgressBar", false, 0x400035},
    {"TSlider", "MrxsUiSlider", false, 0x400036},
    {"TTab", "MrxsUiTab", false, 0x40004D},
    {"TButton", "MrxsUiButton", false, 0x40001A},
    {"TTextField", "MrxsUiTextField", false, 0x40000E},
    {"TTextArea", "MrxsUiTextArea", false, 0x40001E},
    {"TSpin", "MrxsUiSpin", false, 0x40001D},
    {"TCheckBox", "MrxsUiCheckBox", false, 0x40001B},
    {"TRadioButton", "MrxsUiRadioButton", false, 0x40001C},
    {"TMessageBox", "MrxsUiMessageBox", false, 0x400032},
    {"TComboBox", "MrxsUiComboBox", false, 0x400034},
    {"TMenu", "MrxsUiMenu", false, 0x400016},
    {"TSearchField", "MrxsUiSearchField", false, 0x400047},
    {"TSubTitle", "MrxsUiSubTitle", false, 0x400048},
    {"TTitle", "MrxsUiTitle", false, 0x400049},
    {"TMenubar", "MrxsUiMenubar", false, 0x40004A},
    {"TTimePicker", "MrxsUiTimePicker", false, 0x40004C},
    {"TCalendar", "MrxsUiCalendar", false, 0x40004E},
    {"TLabelEx", "MrxsUiLabelEx", false, 0x400064},
    {"TSlidingTab", "MrxsUiSlidingTab", false, 0x400065},
    {"TMedia", "TComponentUi", true, 0},
#ifndef ROTEL_STORE_BUILD  // the store build has no wheel
    {"TWheel", "MrxsUiWheel", false, 0x40004F},
#endif
    {"TSoftkeyPane", "MrxsUiSoftkeyPane", true, 0x400003}};

// The delegate and reader classes registered by name at the start. The skin delegates and the component readers
// list their records here as they are built, in the order the start registers them.
const TClass* const* uiClassRecords(int* count) {
  // A function-local static, so the array and each staticClass() call in it are made once, on the
  // first call. The count is taken from the array's size: 31 records, or 30 when ROTEL_STORE_BUILD
  // drops the wheel.
  static const TClass* const records[] = {MrxsUiSoftkeyPane::staticClass(),
                                          MrxsUiWindow::staticClass(), MrxsUiButton::staticClass(),
                                          MrxsUiCheckBox::staticClass(),
                                          MrxsUiComboBox::staticClass(),
                                          MrxsUiDialog::staticClass(),
                                          MrxsUiFrame::staticClass(),
                                          MrxsUiImageLabel::staticClass(), MrxsUiLabel::staticClass(),
                                          MrxsUiList::staticClass(),           MrxsUiMenu::staticClass(),
                                          MrxsUiMessageBox::staticClass(),
                                          MrxsUiProgressBar::staticClass(),
                                          MrxsUiRadioButton::staticClass(),
                                          MrxsUiScrollBar::staticClass(), MrxsUiScrollPane::staticClass(),
                                          MrxsUiSlider::staticClass(),
                                          MrxsUiSpin::staticClass(),           MrxsUiStandardDialog::staticClass(),
                                          MrxsUiTab::staticClass(),            MrxsUiTextArea::staticClass(),
                                          MrxsUiTextField::staticClass(),      MrxsUiSearchField::staticClass(),
                                          MrxsUiSubTitle::staticClass(), MrxsUiTitle::staticClass(),
                                          MrxsUiMenubar::staticClass(),        MrxsUiTimePicker::staticClass(),
                                          MrxsUiCalendar::staticClass(),       MrxsUiLabelEx::staticClass(),
                                          MrxsUiSlidingTab::staticClass(),
#ifndef ROTEL_STORE_BUILD
                                          MrxsUiWheel::staticClass(),
#endif
  };
  *count = static_cast<int>(sizeof records / sizeof records[0]);
  return records;
}

// A class by name: the class table's, else one of the delegate classes this start registers. The set's bindings
// are made before the delegate classes are registered by name, so they would otherwise never find them.
const TClass* classNamed(const char* name) {
  // The class table answers first, so once registerUiClasses has run its registered record is
  // used; before that, the scan below compares names with strcmp across the delegate records.
  if (const TClass* c = findClass(name)) return c;
  int n = 0;
  const TClass* const* records = uiClassRecords(&n);
  for (int i = 0; i < n; ++i)
    if (std::strcmp(records[i]->name, name) == 0) return records[i];
  // A null here makes initUiSet skip the binding row.
  return nullptr;
}
// The component reader classes, registered after the delegates: 30 records, or 29 in the store
// build. The standard dialog and the calendar have no record in this list.
const TClass* const* readerClassRecords(int* count) {
  static const TClass* const records[] = {StdReaderSoftkeyPane::staticClass(), StdReaderWindow::staticClass(),
                                          StdReaderButton::staticClass(),
                                          StdReaderCheckBox::staticClass(),
                                          StdReaderComboBox::staticClass(),
                                          StdReaderDialog::staticClass(),
                                          StdReaderFrame::staticClass(),
                                          StdReaderImageLabel::staticClass(),  StdReaderLabel::staticClass(),
                                          StdReaderList::staticClass(),        StdReaderMenu::staticClass(),
                                          StdReaderMessageBox::staticClass(),
                                          StdReaderProgressBar::staticClass(),
                                          StdReaderRadioButton::staticClass(),
                                          StdReaderScrollBar::staticClass(),   StdReaderScrollPane::staticClass(),
                                          StdReaderSlider::staticClass(),
                                          StdReaderSpin::staticClass(),        StdReaderTab::staticClass(),
                                          StdReaderTextArea::staticClass(),
                                          StdReaderTextField::staticClass(),   StdReaderSearchField::staticClass(),
                                          StdReaderSubTitle::staticClass(), StdReaderTitle::staticClass(),
                                          StdReaderMenubar::staticClass(),     StdReaderTimePicker::staticClass(),
                                          StdReaderLabelEx::staticClass(),     StdReaderSlidingTab::staticClass(),
                                          StdReaderMedia::staticClass(),
#ifndef ROTEL_STORE_BUILD
                                          StdReaderWheel::staticClass(),
#endif
  };
  *count = static_cast<int>(sizeof records / sizeof records[0]);
  return records;
}

// The fixed head of the text TJEP_getJepVersion builds.
const char kVersion[] = "2.0";

}  // namespace

// Type ids are made before the class table; the result is the class table's. Each entry point
// holds a TSystemHeapChecker for its whole body.
int initToolkitModules() {
  TSystemHeapChecker heap(true);
  initTypeIDs();
  return initClassTable();
}

// Tears down in this order: class table, UI manager, type ids, graphics, media. Always returns 1.
int finalizeToolkitModules() {
  TSystemHeapChecker heap(true);
  finalizeClassTable();
  TPlugUiManager::destroy();
  finalizeTypeIDs();
  CJepGraphics::destroy();
  JEPPL_finalizeMedia();
  return 1;
}

// Builds the "mrxs" set and registers it with TPlugUiManager; 1 when registration succeeds, else
// 0. It runs before registerUiClasses, which is why each name goes through classNamed and not
// findClass alone.
int initUiSet() {
  TObjectRef<TUiSet> set(new TUiSet(TString("mrxs")));
  if (set.isNull()) return 0;
  TObjectRef<TResourceReader> reader(new TResourceReader());
  if (!reader.isNull()) {
    // A skin that cannot be read leaves the set unstyled.
    reader->addFile(TString(JEPPL_getFrameworkResName()), 0, 0);
    set->setResourceReader(reader.get());
  }
  // A row is bound only when both names resolve. In the store build the TWheel row is compiled
  // out, and a component class that no module has registered drops its row with no error.
  for (const Binding& b : kMrxsBindings) {
    const TClass* component = classNamed(b.component);
    const TClass* ui = classNamed(b.ui);
    if (component && ui) set->addUi(component, ui, b.preload, b.styleId);
  }
  return TPlugUiManager::registerUiSet(set.get()) ? 1 : 0;
}

// Removes the set by the same name initUiSet registered it under; 1 on success.
int finalizeUiSet() { return TPlugUiManager::removeUiSet(TString("mrxs")) ? 1 : 0; }

// Returns the list's size, 31 or 30, not how many registrations registerClass accepted.
int registerUiClasses() {
  int n = 0;
  const TClass* const* records = uiClassRecords(&n);
  for (int i = 0; i < n; ++i) registerClass(records[i]);
  return n;
}

int registerReaderClasses() {
  int n = 0;
  const TClass* const* records = readerClassRecords(&n);
  for (int i = 0; i < n; ++i) registerClass(records[i]);
  return n;
}

// Null while the toolkit is stopped or when the library did not load.
void* getImeResourceModule() { return g_imeModule; }

// The first start, at count 0, runs in order: modules and class table, the mrxs set, delegate
// classes, reader classes, then the library. Each later call only adds one, so two calls return 1
// and then 2; a negative count is left as it is.
extern "C" int TJEP_Initialize(void) {
  TSystemHeapChecker heap(true);
  if (g_startCount == 0) {
    initToolkitModules();
    initUiSet();
    registerUiClasses();
    registerReaderClasses();
    // By its bare name: the handset looks for it in its own folders, never in the program's working folder.
    g_imeModule = LoadLibraryW(u"rotelImeRes.dll");
    if (!g_imeModule) GetLastError();
    // The count becomes 1 even when the library did not load; getImeResourceModule then returns
    // null.
    g_startCount = 1;
  } else if (g_startCount > 0) {
    ++g_startCount;
  }
  return g_startCount;
}

// Mirrors TJEP_Initialize. With no start outstanding it does nothing and returns 0; after two
// starts the first stop returns 1 and keeps everything up, and only the second tears down.
extern "C" int TJEP_Finalize(void) {
  TSystemHeapChecker heap(true);
  if (g_startCount == 1) {
    // The set is removed while the class table and UI manager still exist; finalizeToolkitModules
    // drops those next.
    finalizeUiSet();
    finalizeToolkitModules();
    if (g_imeModule) FreeLibrary(g_imeModule);
    g_imeModule = nullptr;
    g_startCount = 0;
  } else if (g_startCount > 1) {
    --g_startCount;
  }
  return g_startCount;
}

// Writes at most size-1 characters and then a terminator; with size 1 the result is empty, and a
// null buffer or a size below 1 writes nothing.
extern "C" void TJEP_getJepVersion(char* buffer, int size) {
  if (!buffer || size < 1) return;
  char text[32];
  // kVersion, a space, then __DATE__ and __TIME__ in parentheses: 3 + 2 + 11 + 1 + 8 + 1 = 26
  // characters, which fits the 32-byte text.
  formatPrintf(text, sizeof text, "%s (%s %s)", kVersion, __DATE__, __TIME__);
  size_t n = std::strlen(text);
  // Cuts to the caller's room: with size 8, n becomes 7, so the buffer holds "2.0 (" and two more
  // characters of the date.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

// ---- reader sets -----------------------------------------------------------------------------------------------

TReaderSet::TReaderSet(const TString& name) : m_name(name) {}
TReaderSet::~TReaderSet() = default;

// Each call makes a fresh reader from the reader class's factory. A null argument, or a record
// whose factory makes nothing, returns false. The table is created on the first successful add.
bool TReaderSet::addReader(const TClass* componentClass, const TClass* readerClass) {
  if (!componentClass || !readerClass) return false;
  TObjectRef<TObject> reader(TClass::newInstance(readerClass));
  if (reader.isNull()) return false;
  if (m_readers.isNull()) m_readers = new TReaderTable();
  // Adding again for the same component class leaves the newer reader in place of the first.
  return !m_readers.isNull() && m_readers->put(componentClass, TObjectRef<IObject>(reader.get()));
}

// Null before any add or when the class has no reader; the table keeps the reference to what is
// returned.
TObject* TReaderSet::getReader(const TClass* componentClass) const {
  if (m_readers.isNull()) return nullptr;
  const TObjectRef<IObject>* found = m_readers->find(componentClass);
  return found ? static_cast<TObject*>(found->get()) : nullptr;
}

// Builds the "std" set with readers for window, text field and text area. A pair whose class is
// not registered yet reaches addReader as null and is refused, so these readers exist only after
// registerReaderClasses has run.
TReaderSet* TReaderSet::makeStandardSet() {
  auto* set = new TReaderSet(TString("std"));
  if (!set) return nullptr;
  const char* pairs[][2] = {{"TWindow", "StdReaderWindow"}, {"TTextField", "StdReaderTextField"},
                            {"TTextArea", "StdReaderTextArea"}};
  for (auto& p : pairs) set->addReader(findClass(p[0]), findClass(p[1]));
  return set;
}
