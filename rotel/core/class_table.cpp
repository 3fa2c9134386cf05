// The process-wide class table.
#include "class_table.h"

#include "component_ui.h"
#include "t_calendar.h"
#include "object_ref.h"
#include "t_check_box.h"
#include "t_combo_box.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_label_ex.h"
#include "t_list.h"
#include "t_menu.h"
#include "t_message_box.h"
#include "t_media.h"
#include "t_menubar.h"
#include "t_progress_bar.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_slider.h"
#include "t_sliding_tab.h"
#include "t_search_field.h"
#include "t_text_area.h"
#include "t_text_field.h"
#include "t_softkey_pane.h"
#include "t_spin.h"
#include "t_tab.h"
#include "t_time_picker.h"
#include "t_title.h"
#include "t_wheel.h"
#include "t_standard_dialog.h"
#include "t_window.h"

namespace {
// Null before initClassTable and again after finalizeClassTable; every function below checks it
// first, so a call outside that window does nothing or finds nothing.
TObjectRef<TClassTable> g_classTable;
}

// The name becomes a TString key, and put replaces the record under an equal name, so of two
// records with one name the later registration wins; put's result is dropped and the answer is 0
// either way.
int registerClass(const TClass* record) {
  if (g_classTable.isNull() || !record || !record->name) return 0;
  g_classTable->put(TString(record->name), record);
  return 0;
}

const TClass* findClass(const char* name) {
  if (g_classTable.isNull() || !name) return nullptr;
  // find gives the address of the record pointer stored inside the table, so it is read here at
  // once, before anything can change the table.
  const TClass* const* found = g_classTable->find(TString(name));
  return found ? *found : nullptr;
}

// A call on an existing table runs every registration again; since put replaces by name, the entry
// count stays the same.
int initClassTable() {
  if (g_classTable.isNull()) {
    g_classTable = new TClassTable();
    if (g_classTable.isNull()) return 0;
  }
  // The component classes, in the order the toolkit registers them; the others join as they are built.
  registerClass(TSoftkeyPane::staticClass());
  // The table starts at 31 buckets with threshold 31 * 750 / 1024 = 22, and put grows only when
  // the count is already above that, so the 24th registration makes it 63 buckets (threshold 46),
  // room for all of them.
  registerClass(TComponentUi::staticClass());
  registerClass(TContainer::staticClass());
  registerClass(TWindow::staticClass());
  registerClass(TButton::staticClass());
  registerClass(TCheckBox::staticClass());
  registerClass(TComboBox::staticClass());
  registerClass(TDialog::staticClass());
  registerClass(TFrame::staticClass());
  registerClass(TImageLabel::staticClass());
  registerClass(TLabel::staticClass());
  registerClass(TList::staticClass());
  registerClass(TMenu::staticClass());
  registerClass(TMessageBox::staticClass());
  registerClass(TProgressBar::staticClass());
  registerClass(TRadioButton::staticClass());
  registerClass(TScrollBar::staticClass());
  registerClass(TScrollPane::staticClass());
  registerClass(TSlider::staticClass());
  registerClass(TSpin::staticClass());
  registerClass(TStandardDialog::staticClass());
  registerClass(TTab::staticClass());
  registerClass(TTextArea::staticClass());
  registerClass(TTextField::staticClass());
  registerClass(TSearchField::staticClass());
  registerClass(TSubTitle::staticClass());
  registerClass(TTitle::staticClass());
  registerClass(TMenubar::staticClass());
  registerClass(TTimePicker::staticClass());
  registerClass(TCalendar::staticClass());
  registerClass(TLabelEx::staticClass());
  registerClass(TSlidingTab::staticClass());
  registerClass(TMedia::staticClass());
#ifndef ROTEL_STORE_BUILD  // the store build has no wheel
  registerClass(TWheel::staticClass());
#endif
  return 1;
}

int finalizeClassTable() {
  // Releases this reference to the table; the class records are static and are not touched.
  g_classTable = nullptr;
  return 1;
}
