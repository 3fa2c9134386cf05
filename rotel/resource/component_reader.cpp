// Component readers: the TComponent level every component shares, the container level with its children, and the
// window reader.
#include "component_reader.h"

#include <memory>
#include <vector>

#include "behavior.h"
#include "boxed_values.h"
#include "resource_file_reader.h"
#include "t_background.h"
#include "t_check_box.h"
#include "t_combo_box.h"
#include "t_container.h"
#include "t_frame.h"
#include "t_image.h"
#include "t_label.h"
#include "t_label_ex.h"
#include "t_list.h"
#include "t_menu.h"
#include "t_message_box.h"
#include "t_media.h"
#include "t_menubar.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_search_field.h"
#include "t_slider.h"
#include "t_sliding_tab.h"
#include "t_softkey_pane.h"
#include "t_spin.h"
#include "t_tab.h"
#include "t_text_area.h"
#include "t_title.h"
#include "t_standard_dialog.h"
#include "t_text_field.h"
#include "t_wheel.h"
#include "t_time_picker.h"
#include "t_window.h"

namespace {

// The toolkit key value of a key table entry, by the low byte of its platform key code.
int keyValueOfEntry(int key) {
  // Only the low byte counts, so 0x0130 and 0x30 both give 48. Low bytes 239-255 index the table
  // from 0. For example, 250 gives index 11, and so 10.
  int low = key & 0xFF;
  // These low bytes pass through unchanged as their own key values.
  if (low == 35 || low == 42 || (low >= 48 && low <= 57)) return low;
  static const int kHigh[] = {/*239*/ 16, /*240*/ 3, /*241*/ 0, /*242*/ 13, /*243*/ 12, /*244*/ 4, /*245*/ 2,
                              /*246*/ 1,  /*247*/ 0, /*248*/ 0, /*249*/ 11, /*250*/ 10, /*251*/ 9, /*252*/ 8,
                              /*253*/ 7,  /*254*/ 6, /*255*/ 5};
  // Every other low byte below 239 gives 0, and so do 241, 247 and 248 through the table.
  return low >= 239 ? kHigh[low - 239] : 0;
}

// The three soft-key texts of a key-256 definition ("s" then one character, then parts cut at ";"): a part with no
// ";" after it is the rest of the text, and so is every part after it.
void cutSoftkeys(const TString& text, TString parts[3]) {
  const char* s = text.c_str();
  int n = text.length();
  // Parts start after the first two characters. A text shorter than that yields empty parts taken
  // from its end.
  int at = n < 2 ? n : 2;
  for (int i = 0; i < 3; ++i) {
    int end = at;
    while (end < n && s[end] != ';') ++end;
    if (end >= n) {
      // Tracing "sxA;B": part 0 is "A" and the scan restarts at 4. No ";" follows, so parts 1 and
      // 2 are both "B". With "sxA;B;C;D", the third part is "C" and "D" is never read.
      for (int j = i; j < 3; ++j) parts[j] = text.substring(at);
      return;
    }
    parts[i] = text.substring(at, end);
    at = end + 1;
  }
}

// A background of kind 1 (colour), or an image background of kind 2 or 3 set up from the stream's values, for a
// component state; kind 4 hides the component's background.
void applyBackground(TComponent* c, int kind, TBackground* image, int colour, int alpha, int mode, int centre,
                     int alignment, int state) {
  // Kind 1 builds a fresh colour background on each call, so different states never share one.
  if (kind == 1) {
    TObjectRef<TBackground> bg(new TBackground());
    if (bg.isNull()) return;
    // Only the low 8 bits of alpha count: 0x1FF becomes 0xFF.
    bg->setColor(static_cast<TColor>(colour), alpha & 0xFF);
    bg->setType(1);
    c->setBackground(bg.get(), state);
  } else if ((kind == 2 || kind == 3) && image) {
    image->setImageMode(mode);
    image->setCenterFilled(centre != 0);
    image->setAlignment(alignment);
    image->setColor(static_cast<TColor>(colour), alpha & 0xFF);
    image->setType(kind);
    c->setBackground(image, state);
  } else if (kind == 4) {
    // Kind 4 installs no background; it stores a property on the component. Kind 0 and kinds above
    // 4 do nothing at all.
    c->put(TString("bg.shows"), TObjectRef<IObject>(new TObjTString(TString("false"))));
  }
}

// A new component of the class with the reader's properties read into it. A new object is unreferenced: the
// caller takes the first reference.
template <class Component>
TComponent* makeAndRead(TComponentReader* reader, TResourceFileReader* file) {
  auto* c = new Component();
  if (!c) return nullptr;
  // This is a virtual call, so the reader's whole level chain runs, from the TComponent level down
  // to its own.
  reader->readProperties(file, c);
  return c;
}

// That many strings, each handed to `add` in file order. A count beyond the record ends at the record's end: each
// string takes at least its length word, and a string cut short is not added.
template <class Add>
void readStrings(TResourceFileReader* file, uint32_t count, Add add) {
  // The loop also stops at once when the record is already damaged before the first string.
  for (uint32_t i = 0; i < count && !file->isDamaged(); ++i) {
    TString text;
    file->readText(text);
    // A string that ran past the record's end is dropped and ends the list.
    if (file->isDamaged()) break;
    add(text);
  }
}

// A count byte, then that many strings.
template <class Add>
void readStringList(TResourceFileReader* file, Add add) {
  // The count byte is taken unsigned, so 0xFF means 255 strings rather than -1.
  readStrings(file, static_cast<uint8_t>(file->readInt8()), add);
}

}  // namespace

// ---- TComponent level --------------------------------------------------------------------------------------------

const TClass* TComponentReader::staticClass() {
  // There is one static class record per process, naming the class and the factory used by
  // createInstance.
  static const TClass record = {"TComponentReader", &TComponentReader::createInstance};
  return &record;
}
TObject* TComponentReader::createInstance() { return new TComponentReader(); }
const TClass* TComponentReader::getClass() const { return staticClass(); }
// This answers false for every class asked, including TComponentReader's own record.
bool TComponentReader::isKindOf(const TClass*) const { return false; }

TComponentReader::TComponentReader() = default;
TComponentReader::~TComponentReader() = default;

// The base reader makes no component. Each subclass returns a new component of its own type with
// its levels read in.
TComponent* TComponentReader::read(TResourceFileReader*) { return nullptr; }

// A level owns the ids from low to low + 999. The loop applies ids in range, skips ids below low
// without reading any value, and stops on an id above the range. For example, a label record "4,
// 10000, end" lets the component level apply 4, stop at 10000, and leave 10000 for the label
// level, which then meets the end marker.
template <class Apply>
void TComponentReader::readLevel(TResourceFileReader* file, int low, Apply apply) {
  while (!m_ended) {
    int id = file->readInt32();
    if (file->isDamaged()) {
      // m_ended stays set for the rest of this record, so every later level in the chain returns
      // at once without reading.
      m_ended = true;  // nothing more can be read from this record
      return;
    }
    // The end marker closes the whole record, not just this level, so deeper levels read nothing
    // more.
    if (static_cast<uint32_t>(id) == kEndMarker) {
      m_ended = true;
      return;
    }
    if (id > low + 999) {
      // The id is pushed back so that the next level's own readLevel reads it again as its first
      // id. Levels must therefore come in increasing order: an id of an earlier level met after a
      // higher one is skipped as below range.
      file->stepBack(4);
      return;
    }
    // Each handler must consume exactly the value of the id it takes, since the next readInt32 is
    // taken as the next id.
    if (id >= low) apply(id);
  }
}

TComponent* TComponentReader::readProperties(TResourceFileReader* file, TComponent* c) {
  if (!c || !file) return nullptr;
  // The reader object is reused from record to record, so the end flag left by the last record is
  // cleared here.
  m_ended = false;
  // The low four flag bits are applied before any id is read. Ids 5 and 6 then test isAutoSize, so
  // auto-size must already be set.
  c->setVisible(m_flags & 0x1);
  c->setFocusable(m_flags & 0x2);
  c->setEnabled(m_flags & 0x4);
  c->setAutoSize(m_flags & 0x8);

  // These hold the values of ids 7-9 and 12-18 until the level ends, so those ids may come in any
  // order. A record with none of them keeps kind 2 with no image, and so applies no background.
  int layout = 0, gapW = 0, gapH = 0, kind = 2, colour = 0, alpha = 255, mode = 0, centre = 0, alignment = 18;
  TObjectRef<TBackground> image;
  TString texts[3];
  TObjectRef<TBackground> keyBackgrounds[3];
  readLevel(file, 0, [&](int id) {
    switch (id) {
      case 4: c->setBounds(file->readRectangle()); break;
      case 5:
      case 6: {
        TRectangle r = file->readRectangle();
        // The rectangle is always read, even when it is ignored because the component is not
        // auto-sized, so the next id still lines up.
        if (!c->isAutoSize()) break;
        if (id == 5) c->setMinimumBounds(r);
        else c->setMaximumBounds(r);
        c->setSizeChanged(true, false);
        break;
      }
      case 7: layout = file->readInt8(); break;
      case 8: gapW = file->readInt16(); break;
      case 9: gapH = file->readInt16(); break;
      case 10: c->setTag(file->readInt32()); break;
      case 11: {
        // A count of 0 or less reads no entries, makes no behaviour and leaves any earlier
        // behaviour in place.
        int count = file->readInt32();
        TObjectRef<TBehavior> behavior;
        if (count >= 1) behavior = new TBehavior();
        // Each entry takes at least 8 bytes, so a damaged count ends at the record's end.
        for (int i = 0; i < count && !file->isDamaged(); ++i) {
          int key = file->readInt32();
          TString text;
          file->readString(text);
          if (file->isDamaged()) break;
          // Key 256 sets soft keys only from a text starting with 's'. Key 257 is read but
          // ignored. Every other key becomes an action on its mapped key value.
          if (key == 256) {
            if (text.length() > 0 && text.c_str()[0] == 's') {
              TString parts[3];
              cutSoftkeys(text, parts);
              c->setSoftkeys(parts[0], parts[1], parts[2]);
            }
          } else if (key != 257 && !behavior.isNull()) {
            behavior->setAction(keyValueOfEntry(key), text, 0);
          }
        }
        // The behaviour is installed whenever the count is at least 1, even when every entry was
        // key 256 or 257.
        if (!behavior.isNull()) c->setBehavior(behavior.get());
        break;
      }
      case 12: kind = file->readInt8(); break;
      case 13: colour = file->readColor(); break;
      case 14: alpha = file->readInt32(); break;
      case 15: image = file->readBackground(); break;
      case 16: mode = file->readInt8(); break;
      case 17: centre = file->readInt8(); break;
      case 18: alignment = file->readInt8(); break;
      case 19:
      case 21:
      // Ids 19, 21 and 23 fill slots 0, 1 and 2: for example, (23 - 19) / 2 = 2.
      case 23: file->readText(texts[(id - 19) / 2]); break;
      case 20:
      case 22:
      // Ids 20, 22 and 24 map to slots 0, 1 and 2 in the same way.
      case 24: keyBackgrounds[(id - 20) / 2] = file->readBackground(); break;
      default: break;
    }
  });
  // Layout and gaps are applied once after the level, with 0 for any id the record lacks.
  c->setLayout(layout, TDimension(gapW, gapH));
  // This level's background goes to the normal state; the container level can add backgrounds for
  // other states.
  applyBackground(c, kind, image.get(), colour, alpha, mode, centre, alignment, TComponent::BG_NORMAL);
  // A soft-key background is shown by an image label of its own at that position.
  TObjectRef<TComponent> labels[3];
  for (int i = 0; i < 3; ++i) {
    if (keyBackgrounds[i].isNull()) continue;
    labels[i] = new TImageLabel();
    if (!labels[i].isNull()) labels[i]->setBackground(keyBackgrounds[i].get(), TComponent::BG_NORMAL);
  }
  // This runs after the level, so the texts of ids 19-23 (empty when absent) are set after any
  // soft keys set by a key-256 entry.
  c->setSoftkeys(texts[0], texts[1], texts[2]);
  // A slot without a background passes a null label.
  c->setSoftkeyComponents(labels[0], labels[1], labels[2], true);
  return c;
}

// ---- containers --------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(TContainerReader, TComponentReader)

TComponent* TContainerReader::read(TResourceFileReader* file) {
  // makeAndRead runs readProperties on the new TContainer, so the component and container levels
  // are both read.
  return makeAndRead<TContainer>(this, file);
}

TComponent* TContainerReader::readProperties(TResourceFileReader* file, TComponent* component) {
  // The component level runs first and reads ids 0-999. A null from it is passed on, and this
  // level reads nothing.
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  // The cast assumes the component passed in is a TContainer.
  auto* container = static_cast<TContainer*>(component);
  uint32_t flags = getFlags();
  // Flag bits 11, 12 and 13 set traversal, flow layout and select handling.
  container->setTraversable(flags & 0x800);
  container->setFlowLayout(flags & 0x1000);
  container->setSelectHandled(flags & 0x2000);
  readLevel(file, 1000, [&](int id) {
    if (id == 1000) {
      container->setLayoutDirection(file->readInt8());
    } else if (id == 1001) {
      // Entries of 25 bytes, every field read whatever the kind: state, kind, colour, alpha, image background,
      // fill mode, fill flag, alignment.
      int count = file->readInt8();
      for (int i = 0; i < count && !file->isDamaged(); ++i) {
        int state = file->readInt8();
        int kind = file->readInt8();
        int colour = file->readColor();
        int alpha = file->readInt32();
        TObjectRef<TBackground> image(file->readBackground());
        // Fill mode keeps 2 bits and the fill flag 1 bit; the alignment byte is used whole.
        int mode = file->readInt8() & 3;
        int fill = file->readInt8() & 1;
        int alignment = file->readInt8();
        // An entry cut short by the record's end is dropped, and so are all after it.
        if (file->isDamaged()) break;
        // Each entry's state byte picks which look of the container it sets, unlike the component
        // level, which always sets the normal look.
        applyBackground(container, kind, image.get(), colour, alpha, mode, fill, alignment, state);
      }
    }
  });
  return component;
}

void TContainerReader::readChildren(TResourceFileReader* file, TContainer* container, int count) {
  // A count of 0 or less adds nothing.
  if (!file || !container) return;
  for (int i = 0; i < count; ++i) {
    // The child is held by this reference while it is added to the container.
    TObjectRef<TComponent> child(file->readComponent());
    // Reading stops at the first child that fails; the children already added stay.
    if (child.isNull()) return;
    container->add(child.get());
  }
}

// ---- windows -----------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderWindow, TContainerReader)

TComponent* StdReaderWindow::read(TResourceFileReader* file) {
  return makeAndRead<TWindow>(this, file);
}

TComponent* StdReaderWindow::readProperties(TResourceFileReader* file, TComponent* component) {
  // The window level follows the component and container levels, in that order, and reads ids
  // 2000-2999.
  if (!TContainerReader::readProperties(file, component)) return nullptr;
  auto* window = static_cast<TWindow*>(component);
  uint32_t flags = getFlags();
  // Flag bits 19 and 20 set soft-key showing and the covering indicator.
  window->setSoftkeyShown(flags & 0x80000);
  window->setCoveringIndicator(flags & 0x100000);
  // The content pane takes the window's flow-layout setting, which the container level set from
  // flag bit 12.
  if (TContainer* pane = window->getContentPane()) pane->setFlowLayout(window->isFlowLayout());
  TTransitionSettings transition;
  // Flag bit 21 gives option 1 and its absence gives 0.
  transition.option = (flags & 0x200000) ? 1 : 0;
  readLevel(file, 2000, [&](int id) {
    switch (id) {
      case 2000:
      case 2001: {
        int kind = file->readInt8();
        (id == 2000 ? transition.pushEffect : transition.popEffect) = kind == 255 ? -1 : kind;
        break;
      }
      case 2002: transition.frames = file->readInt32(); break;
      case 2003: transition.duration = file->readInt32(); break;
      // The value of id 2004 is read only to keep the stream aligned.
      case 2004: file->readInt32(); break;
      default: break;
    }
  });
  // The transition is set even when the record has no ids 2000-2004, with the option from the
  // flags and the defaults of TTransitionSettings.
  window->setTransition(transition);
  return component;
}

// ---- frames and dialogs ------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderFrame, StdReaderWindow)

TComponent* StdReaderFrame::read(TResourceFileReader* file) { return makeAndRead<TFrame>(this, file); }

TComponent* StdReaderFrame::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderWindow::readProperties(file, component)) return nullptr;
  auto* frame = static_cast<TFrame*>(component);
  // Frames add ids 20000-20999 after the window levels.
  readLevel(file, 20000, [&](int id) {
    if (id == 20000) {
      TString title;
      frame->setTitle(file->readText(title));
    } else if (id == 20001) {
      // The title image is held by this reference across setTitleImage.
      TObjectRef<TImage> image(file->readImageRef());
      frame->setTitleImage(image.get());
    }
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderDialog, StdReaderFrame)

TComponent* StdReaderDialog::read(TResourceFileReader* file) { return makeAndRead<TDialog>(this, file); }

TComponent* StdReaderDialog::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderFrame::readProperties(file, component)) return nullptr;
  auto* dialog = static_cast<TDialog*>(component);
  // Id 21003 is read at a later level than flag bit 3, so when present it overrides the auto-size
  // set at the component level.
  readLevel(file, 21000, [&](int id) {
    switch (id) {
      case 21000: dialog->setAutoCloseTime(file->readInt32()); break;
      case 21001: dialog->setAutoClose(file->readBool()); break;
      case 21002: dialog->setCentered(file->readBool()); break;
      case 21003: dialog->setAutoSize(file->readBool()); break;
      case 21004: dialog->setDimming(file->readBool()); break;
      case 21005: dialog->setCloseOnOutsideTouch(file->readBool()); break;
      case 21006: dialog->setIconType(file->readInt8()); break;
      default: break;
    }
  });
  return component;
}

// ---- message boxes -----------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderMessageBox, StdReaderDialog)

TComponent* StdReaderMessageBox::read(TResourceFileReader* file) { return makeAndRead<TMessageBox>(this, file); }

TComponent* StdReaderMessageBox::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderDialog::readProperties(file, component)) return nullptr;
  auto* box = static_cast<TMessageBox*>(component);
  TString message, first, second;
  TObjectRef<TImage> image;
  // Only a position above 0 is applied, so 0 and the default -1 both leave the part's own
  // position.
  int position = -1;
  readLevel(file, 50000, [&](int id) {
    switch (id) {
      case 50000: file->readText(message); break;
      case 50001: image = file->readImageRef(); break;
      case 50002: box->setType(file->readInt8()); break;
      case 50003: position = file->readInt32(); break;
      case 50004: box->setTextAlignment(file->readInt8()); break;
      case 50005: file->readText(first); break;
      case 50006: file->readText(second); break;
      case 50007: {
        TString sub;
        box->setSubText(file->readText(sub));
        break;
      }
      default: break;
    }
  });
  // Texts are applied after the level, and only when non-empty, so an empty text in the record
  // leaves the box's own text unchanged.
  if (first.length() > 0) box->setPartText(TMessageBox::PART_BUTTON1, first);
  if (second.length() > 0) box->setPartText(TMessageBox::PART_BUTTON2, second);
  if (message.length() > 0) box->setText(message);
  // A box without a message part gets neither the image nor the position.
  if (auto* part = static_cast<TImageLabel*>(box->getPart(TMessageBox::PART_MESSAGE))) {
    if (!image.isNull()) part->setImage(image.get(), true, false);
    if (position > 0) part->setTextPosition(position);
  }
  return component;
}

// ---- standard dialogs --------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderStandardDialog, StdReaderDialog)

TComponent* StdReaderStandardDialog::read(TResourceFileReader* file) {
  return makeAndRead<TStandardDialog>(this, file);
}

TComponent* StdReaderStandardDialog::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderDialog::readProperties(file, component)) return nullptr;
  // The caller is the dialog's window, which for a dialog is the dialog itself: a counted reference to itself would
  // never be freed, so a dialog read from a record has no caller until the text field that opens it names itself.
  TWindow* window = component->getWindow();
  // The window is stored as a counted reference under a property key, and only when it is another
  // window than the dialog itself.
  if (window && window != component) component->put(TString("dialog.caller"), TObjectRef<IObject>(window));
  return component;
}

// ---- time pickers ------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderTimePicker, StdReaderDialog)

TComponent* StdReaderTimePicker::read(TResourceFileReader* file) { return makeAndRead<TTimePicker>(this, file); }

TComponent* StdReaderTimePicker::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderDialog::readProperties(file, component)) return nullptr;
  // This level's ids are passed over with no value read and none applied. The loop still stops at
  // the end marker or at a higher id.
  readLevel(file, 76000, [](int) {});
  return component;
}

// ---- menus -------------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderMenu, StdReaderDialog)

TComponent* StdReaderMenu::read(TResourceFileReader* file) { return makeAndRead<TMenu>(this, file); }

TMenu* StdReaderMenu::findSubmenu(TMenu* menu, int id, TBackground* background) {
  // Ids below 1 never match.
  if (!menu || id < 1) return nullptr;
  // The search is depth first: item i is checked, then its submenu is searched, before item i + 1
  // is checked.
  for (int i = 0; i < menu->getItemCount(); ++i) {
    if (menu->getItemId(i) == id) {
      // A matching item gets a submenu if it had none. The background is set on the submenu's
      // state 1 every time it is found.
      TMenu* sub = menu->getOrCreateSubMenu(i);
      if (sub && background) sub->setBackground(background, 1);
      return sub;
    }
    // An item without a submenu gives null here, which the check above returns at once.
    if (TMenu* found = findSubmenu(menu->getSubMenu(i), id, background)) return found;
  }
  return nullptr;
}

TComponent* StdReaderMenu::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderDialog::readProperties(file, component)) return nullptr;
  auto* menu = static_cast<TMenu*>(component);
  // Flag bit 28 limits the menu's size.
  menu->setSizeLimited(getFlags() & 0x10000000);
  readLevel(file, 22000, [&](int id) {
    if (id == 22000) {
      menu->setAlignment(file->readInt8());
    } else if (id == 22001) {
      // The menu's state-0 background is held for the whole entry list, so every submenu found
      // shares it.
      TObjectRef<TBackground> background(menu->getBackground(0));
      int count = file->readInt8();
      // Items are added only when read whole: a count past the record's end stops at its end.
      for (int i = 0; i < count && !file->isDamaged(); ++i) {
        int parent = file->readInt32();
        int item = file->readInt32();
        TString text;
        file->readText(text);
        bool enabled = file->readInt8() != 0;
        bool hasHotKey = file->readBool();
        TObjectRef<TImage> icon(file->readImageRef());
        int code = file->readInt32();
        if (file->isDamaged()) break;
        // Parent 0 adds to the top menu. For example, parent 7 adds to the submenu of the item
        // with id 7, wherever it sits. A parent that matches no item also falls back to the top
        // menu.
        TMenu* target = parent == 0 ? menu : findSubmenu(menu, parent, background.get());
        if (!target) target = menu;
        // When the add fails, the entry's image is skipped.
        if (!target->addItem(text, item, enabled)) continue;
        // The image goes to the item just added, the last one in the target menu.
        if (hasHotKey) target->setItemImage(target->getItemCount() - 1, code, icon.get());
      }
    }
  });
  return component;
}

// ---- labels and buttons ------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderLabel, TComponentReader)

TComponent* StdReaderLabel::read(TResourceFileReader* file) { return makeAndRead<TLabel>(this, file); }

TComponent* StdReaderLabel::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* label = static_cast<TLabel*>(component);
  uint32_t flags = getFlags();
  // Flag bits 11 and 13 set multiline and ellipsis.
  label->setMultiline(flags & 0x800);
  label->setEllipsisEnabled(flags & 0x2000);
  readLevel(file, 10000, [&](int id) {
    switch (id) {
      case 10000: {
        TString text;
        label->setText(file->readText(text));
        break;
      }
      case 10001: label->setAlignment(file->readInt8()); break;
      case 10002: label->setScrollInterval(file->readInt16()); break;
      case 10003: label->setScrollDelay(file->readInt16()); break;
      case 10004: label->setScrollMode(file->readInt8()); break;
      case 10005: label->setScrollStartOutside(file->readInt8() != 0); break;
      default: break;
    }
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderImageLabel, StdReaderLabel)

TComponent* StdReaderImageLabel::read(TResourceFileReader* file) { return makeAndRead<TImageLabel>(this, file); }

TComponent* StdReaderImageLabel::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderLabel::readProperties(file, component)) return nullptr;
  auto* label = static_cast<TImageLabel*>(component);
  readLevel(file, 25000, [&](int id) {
    switch (id) {
      case 25000:
      // Both ids set the image. The second argument is true only for 25000.
      case 25001: label->setImage(file->readImageRef(), id == 25000, false); break;
      case 25002: label->setTextPosition(file->readInt32()); break;
      default: break;
    }
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderButton, StdReaderImageLabel)

TComponent* StdReaderButton::read(TResourceFileReader* file) { return makeAndRead<TButton>(this, file); }

TComponent* StdReaderButton::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderImageLabel::readProperties(file, component)) return nullptr;
  // With flag bit 18 set, the focused and focusable looks keep whatever backgrounds the lower
  // levels gave them.
  if (!(getFlags() & 0x40000)) {
    // One background that draws nothing serves both looks.
    TObjectRef<TBackground> none(new TBackground());
    if (!none.isNull()) {
      none->setType(4);
      component->setBackground(none.get(), TComponent::BG_FOCUSED);
      component->setBackground(none.get(), TComponent::BG_FOCUSABLE);
    }
  }
  return component;
}

// ---- check boxes and radio buttons -------------------------------------------------------------------------------

namespace {
// A soft-key label of a toggle: centred both ways, with the record's background (or none) as its normal look.
void dressToggleLabel(TImageLabel* label, TBackground* background) {
  label->setAlignment(18);
  label->setBackground(background, TComponent::BG_NORMAL);
}
}  // namespace

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderCheckBox, StdReaderImageLabel)

TComponent* StdReaderCheckBox::read(TResourceFileReader* file) { return makeAndRead<TCheckBox>(this, file); }

TComponent* StdReaderCheckBox::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderImageLabel::readProperties(file, component)) return nullptr;
  auto* box = static_cast<TCheckBox*>(component);
  // A check box with no id 27001 triggers on the second soft key.
  int mode = TCheckBox::TRIGGER_SOFT2;
  TString uncheckText, checkText;
  TObjectRef<TImageLabel> uncheckLabel, checkLabel;
  TObjectRef<TBackground> background;
  readLevel(file, 27000, [&](int id) {
    switch (id) {
      case 27000: box->setChecked(file->readBool()); break;
      case 27001: mode = file->readInt8(); break;
      case 27002:
      case 27004: {
        // A label is made also when its image is missing.
        TObjectRef<TImage> image(file->readImageRef());
        (id == 27002 ? uncheckLabel : checkLabel) = new TImageLabel(image.get());
        break;
      }
      case 27003: file->readText(uncheckText); break;
      case 27005: file->readText(checkText); break;
      case 27006: background = file->readBackground(); break;
      default: break;
    }
  });
  // Both labels share the one background from id 27006, or none when that id is absent.
  if (!uncheckLabel.isNull()) dressToggleLabel(uncheckLabel.get(), background.get());
  if (!checkLabel.isNull()) dressToggleLabel(checkLabel.get(), background.get());
  // The un-check pair is what a checked box offers, the check pair what an unchecked one offers.
  box->setSoftkeyInfo(mode, uncheckText, checkText, uncheckLabel.get(), checkLabel.get());
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderRadioButton, StdReaderImageLabel)

TComponent* StdReaderRadioButton::read(TResourceFileReader* file) { return makeAndRead<TRadioButton>(this, file); }

TComponent* StdReaderRadioButton::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderImageLabel::readProperties(file, component)) return nullptr;
  auto* button = static_cast<TRadioButton*>(component);
  // A radio button with no id 27001 triggers on select.
  int mode = TCheckBox::TRIGGER_SELECT;
  TString text;
  TObjectRef<TImageLabel> label;
  TObjectRef<TBackground> background;
  readLevel(file, 28000, [&](int id) {
    switch (id) {
      case 28000: button->setSelected(file->readBool()); break;
      case 28001: mode = file->readInt8(); break;
      case 28002: {
        // No label without an image.
        TObjectRef<TImage> image(file->readImageRef());
        if (!image.isNull()) label = new TImageLabel(image.get());
        break;
      }
      case 28003: file->readText(text); break;
      case 28004: background = file->readBackground(); break;
      default: break;
    }
  });
  if (!label.isNull()) dressToggleLabel(label.get(), background.get());
  // With no image in the record, the label passed is null.
  button->setSoftkeyInfo(mode, text, label.get());
  return component;
}

// ---- scroll bars -------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderScrollBar, TComponentReader)

TComponent* StdReaderScrollBar::read(TResourceFileReader* file) { return makeAndRead<TScrollBar>(this, file); }

// ---- progress bars and sliders ----------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderProgressBar, TComponentReader)

TComponent* StdReaderProgressBar::read(TResourceFileReader* file) { return makeAndRead<TProgressBar>(this, file); }

TComponent* StdReaderProgressBar::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* bar = static_cast<TProgressBar*>(component);
  readLevel(file, 53000, [&](int id) {
    switch (id) {
      // Ids are applied in record order, so maximum, minimum and value are set in the order the
      // record gives them.
      case 53000: bar->setMaximum(file->readInt32()); break;
      case 53001: bar->setMinimum(file->readInt32()); break;
      case 53002: bar->setValue(file->readInt32()); break;
      // The value of id 53003 is read only to keep the stream aligned.
      case 53003: file->readBool(); break;
      default: break;
    }
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderSlider, StdReaderProgressBar)

TComponent* StdReaderSlider::read(TResourceFileReader* file) { return makeAndRead<TSlider>(this, file); }

// ---- text fields -------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderTextField, TComponentReader)

TComponent* StdReaderTextField::read(TResourceFileReader* file) { return makeAndRead<TTextField>(this, file); }

TComponent* StdReaderTextField::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* field = static_cast<TTextField*>(component);
  uint32_t flags = getFlags();
  // Read-only first: it also sets the soft-key mode text, which bit 11 then decides.
  field->setReadOnly(flags & 0x8000);
  // Flag bits 11 and 12 decide where the mode is shown; bits 14 to 19 set the other editing
  // options.
  field->setShowsModeOnSoftkey(flags & 0x800);
  field->setShowsModeOnSoftkeyComp(flags & 0x1000);
  field->setOverwriteMode(flags & 0x4000);
  field->setInPlaceEditingAlways(flags & 0x10000);
  field->setCursorBlink(flags & 0x20000);
  field->setAlwaysShowCursor(flags & 0x40000);
  field->setShowScrollArrows(flags & 0x80000);
  TString text;
  int cursor = 0;
  readLevel(file, 14000, [&](int id) {
    switch (id) {
      case 14000: file->readText(text); break;
      case 14001: {
        TString hint;
        field->setHintText(file->readText(hint));
        break;
      }
      case 14002: field->setAlignment(file->readInt8()); break;
      case 14003: field->setHintAlignment(file->readInt8()); break;
      case 14004: field->setInputRestriction(file->readInt8()); break;
      case 14005: field->setInputMode(file->readInt8()); break;
      case 14006: field->setMaxLength(file->readInt16()); break;
      case 14007: cursor = file->readInt16(); break;
      default: break;
    }
  });
  // The text is set after the level, so the maximum length and restriction from ids 14004-14006
  // are already in place.
  field->setText(text);
  // The record's position is held to the text, on a character's start.
  TString kept = field->getText();
  // Worked example: for bytes 61 C3 A9 62 and cursor 2, at 0 takes one byte, and at 1 takes two
  // because 1 + 2 > 2, so the cursor settles at 1. A cursor of 3 settles at 3.
  int at = 0;
  for (int size = 1; at < kept.length(); at += size) {
    // A byte of 0x80 or above counts as a two-byte start, except as the last byte, where it counts
    // as one.
    size = static_cast<unsigned char>(kept.charAt(at)) >= 0x80 && at + 1 < kept.length() ? 2 : 1;
    if (at + size > cursor) break;
  }
  // A cursor at or past the text's length goes to its end.
  field->setCursorPosition(cursor >= kept.length() ? kept.length() : at);
  // Password mode is set last, after the text and cursor are in place.
  field->setPasswordMode(flags & 0x2000, true);
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderTextArea, StdReaderTextField)

TComponent* StdReaderTextArea::read(TResourceFileReader* file) { return makeAndRead<TTextArea>(this, file); }

TComponent* StdReaderTextArea::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderTextField::readProperties(file, component)) return nullptr;
  auto* area = static_cast<TTextArea*>(component);
  // Flag bits 21 and 22 set the scroll bar's visibility and enabling.
  area->setScrollBarAlwaysVisible(getFlags() & 0x200000);
  area->setScrollBarEnabled(getFlags() & 0x400000);
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderSearchField, StdReaderTextField)

TComponent* StdReaderSearchField::read(TResourceFileReader* file) { return makeAndRead<TSearchField>(this, file); }

TComponent* StdReaderSearchField::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderTextField::readProperties(file, component)) return nullptr;
  // This level's ids are passed over with none applied.
  readLevel(file, 71000, [](int) {});
  return component;
}

// ---- scroll panes ------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderScrollPane, TContainerReader)

TComponent* StdReaderScrollPane::read(TResourceFileReader* file) { return makeAndRead<TScrollPane>(this, file); }

TComponent* StdReaderScrollPane::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TContainerReader::readProperties(file, component)) return nullptr;
  auto* pane = static_cast<TScrollPane*>(component);
  readLevel(file, 12000, [&](int id) {
    // Only id 12000 is applied, reading its mode byte.
    if (id == 12000) pane->setKeyScrollMode(file->readInt8());
  });
  return component;
}

// ---- lists -------------------------------------------------------------------------------------------------------

struct StdReaderList::ItemStyles {
  // A default entry is a plain item: not selected, no marker and no image.
  struct Entry {
    bool selected = false;
    bool hasHotKey = false;
    TObjectRef<TImage> hotKeyIcon;
    int hotKeyCode = 0;
    TObjectRef<TImage> image;
  };
  std::vector<Entry> entries;
};

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderList, StdReaderScrollPane)

StdReaderList::StdReaderList() : m_styles(nullptr) {}
// The list reader owns the table through this raw pointer.
StdReaderList::~StdReaderList() { delete m_styles; }

TComponent* StdReaderList::read(TResourceFileReader* file) { return makeAndRead<TList>(this, file); }

TComponent* StdReaderList::readProperties(TResourceFileReader* file, TComponent* component) {
  // A table left by a record whose children never came belongs to no one now.
  delete m_styles;
  m_styles = nullptr;
  if (!StdReaderScrollPane::readProperties(file, component)) return nullptr;
  auto* list = static_cast<TList*>(component);
  uint32_t flags = getFlags();
  list->setPageMode(flags & 0x1000000);
  list->setFixedRows(flags & 0x2000000);
  list->setNumberKeySelection(flags & 0x4000000);
  readLevel(file, 13000, [&](int id) {
    switch (id) {
      case 13000: list->setSelectionType(file->readInt8()); break;
      case 13001: list->setNumberKeyFocusOnly(file->readInt8() & 1); break;
      case 13002: {
        // A second id 13002 in the same record replaces the first table.
        auto* table = new ItemStyles();
        int count = file->readInt8();
        // A count past the record's end stops at the end: entries are kept only when read whole.
        for (int i = 0; i < count && !file->isDamaged(); ++i) {
          ItemStyles::Entry e;
          e.selected = file->readBool();
          e.hasHotKey = file->readBool();
          e.hotKeyIcon = file->readImageRef();
          e.hotKeyCode = file->readInt32();
          e.image = file->readImageRef();
          if (file->isDamaged()) break;
          // Entries are copied into the table, so each copy holds its own references to the
          // images.
          table->entries.push_back(e);
        }
        delete m_styles;
        m_styles = table;
        break;
      }
      case 13003: {
        int perPage = file->readInt16();
        // The per-page count is always read but is applied only when flag bit 24 (page mode) is
        // set.
        if (flags & 0x1000000) list->setItemsPerPage(perPage);
        break;
      }
      default: break;
    }
  });
  return component;
}

void StdReaderList::readChildren(TResourceFileReader* file, TContainer* container, int count) {
  // The table is this list's alone: a list nested among the children reads its own into the field meanwhile.
  std::unique_ptr<ItemStyles> styles(m_styles);
  m_styles = nullptr;
  auto* list = dynamic_cast<TList*>(container);
  if (!file || !list) return;
  // Children beyond the table's end, or all children when the record has no table, are styled from
  // this plain entry.
  static const ItemStyles::Entry kPlain;
  for (int i = 0; i < count; ++i) {
    TObjectRef<TComponent> child(file->readComponent());
    if (child.isNull()) return;
    const ItemStyles::Entry& e = styles && i < static_cast<int>(styles->entries.size()) ? styles->entries[i] : kPlain;
    // Each child is added with its own tag and enabled state. When the add fails, the child's
    // entry is skipped but i still advances, so the next child takes entry i + 1.
    if (!list->addItem(child.get(), 0, child->getTag(), child->isEnabled())) continue;
    // The added item is taken to be the last component of the list.
    int index = list->getComponentCount() - 1;
    if (!e.image.isNull()) list->setItemImage(index, e.image.get());
    if (e.hasHotKey) list->setItemMarkerImage(index, e.hotKeyCode, e.hotKeyIcon.get());
    if (e.selected) list->selectItem(index);
  }
}

// ---- the soft-key pane -------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderSoftkeyPane, TContainerReader)

TComponent* StdReaderSoftkeyPane::read(TResourceFileReader* file) { return makeAndRead<TSoftkeyPane>(this, file); }

// ---- title bars and menu bars ------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderTitle, StdReaderImageLabel)

TComponent* StdReaderTitle::read(TResourceFileReader* file) { return makeAndRead<TTitle>(this, file); }

TComponent* StdReaderTitle::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!StdReaderImageLabel::readProperties(file, component)) return nullptr;
  // This level's ids are passed over with none applied.
  readLevel(file, 73000, [](int) {});
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderSubTitle, TContainerReader)

TComponent* StdReaderSubTitle::read(TResourceFileReader* file) { return makeAndRead<TSubTitle>(this, file); }

TComponent* StdReaderSubTitle::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TContainerReader::readProperties(file, component)) return nullptr;
  // This level's ids are passed over with none applied.
  readLevel(file, 72000, [](int) {});
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderComboBox, TContainerReader)

TComponent* StdReaderComboBox::read(TResourceFileReader* file) { return makeAndRead<TComboBox>(this, file); }

TComponent* StdReaderComboBox::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TContainerReader::readProperties(file, component)) return nullptr;
  auto* box = static_cast<TComboBox*>(component);
  readLevel(file, 52000, [&](int id) {
    switch (id) {
      // Applied in file order: before the items it finds nothing to select.
      case 52000: box->setSelectedIndex(file->readInt16()); break;
      case 52001: {
        // A 32-bit count: taken unsigned, bounded by the record like any other list.
        auto count = static_cast<uint32_t>(file->readInt32());
        // A count whose read damaged the record adds no items. For example, 0xFFFFFFFF is taken as
        // 4294967295 and stops when the record ends.
        if (!file->isDamaged()) readStrings(file, count, [&](const TString& item) { box->addItem(item); });
        break;
      }
      case 52002: box->setItemStyle(file->readInt16()); break;
      default: break;
    }
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderMenubar, TRootClass)

TComponent* StdReaderMenubar::read(TResourceFileReader* file) { return makeAndRead<TMenubar>(this, file); }

TComponent* StdReaderMenubar::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* bar = static_cast<TMenubar*>(component);
  // Flag bit 11 gives the bar its extra button.
  bar->setExtraButton(getFlags() & 0x800);
  readLevel(file, 74000, [&](int id) {
    if (id != 74000) return;
    // Pairs are added only when read whole: a count past the record's end stops at its end.
    int count = file->readInt8();
    for (int i = 0; i < count && !file->isDamaged(); ++i) {
      TObjectRef<TImage> normal(file->readImageRef());
      TObjectRef<TImage> selected(file->readImageRef());
      if (file->isDamaged()) break;
      // Each button gets its normal and selected images, which are held by reference across the
      // call.
      bar->addButton(normal.get(), selected.get());
    }
  });
  return component;
}

#ifndef ROTEL_STORE_BUILD  // the store build has no wheel
// ---- wheels ------------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderWheel, TRootClass)

TComponent* StdReaderWheel::read(TResourceFileReader* file) { return makeAndRead<TWheel>(this, file); }

TComponent* StdReaderWheel::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* wheel = static_cast<TWheel*>(component);
  readLevel(file, 79000, [&](int id) {
    switch (id) {
      // The byte of id 79000 is read only to keep the stream aligned.
      case 79000: file->readInt8(); break;
      case 79001: wheel->setRowCount(file->readInt8()); break;
      case 79002: wheel->setTextAlignment(file->readInt16()); break;
      case 79003: {
        // Items are added only when read whole: a count past the record's end stops at its end.
        int count = file->readInt8();
        for (int i = 0; i < count && !file->isDamaged(); ++i) {
          TString text, value;
          file->readText(text);
          file->readText(value);
          bool enabled = file->readBool();
          if (file->isDamaged()) break;
          // Each item carries a shown text, a value text and an enabled flag.
          wheel->addItem(text, value, enabled);
        }
        break;
      }
      default: break;
    }
  });
  return component;
}
#endif

// ---- extended labels, sliding tabs and media views ---------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderLabelEx, TRootClass)

TComponent* StdReaderLabelEx::read(TResourceFileReader* file) { return makeAndRead<TLabelEx>(this, file); }

TComponent* StdReaderLabelEx::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* label = static_cast<TLabelEx*>(component);
  // Flag bit 11 sets multiline.
  label->setMultiline(getFlags() & 0x800);
  readLevel(file, 100000, [&](int id) {
    if (id == 100000) {
      TString text;
      label->setText(file->readText(text));
    } else if (id == 100001) {
      // The rectangle of id 100001 sets the inset box.
      label->setInsetBox(file->readRectangle());
    }
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderSlidingTab, TRootClass)

TComponent* StdReaderSlidingTab::read(TResourceFileReader* file) { return makeAndRead<TSlidingTab>(this, file); }

TComponent* StdReaderSlidingTab::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* tabs = static_cast<TSlidingTab*>(component);
  readLevel(file, 101000, [&](int id) {
    // Tab titles are added in file order.
    if (id == 101000) readStringList(file, [&](const TString& title) { tabs->addTab(title); });
  });
  return component;
}

// ---- spins and tabs ----------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderSpin, TRootClass)

TComponent* StdReaderSpin::read(TResourceFileReader* file) { return makeAndRead<TSpin>(this, file); }

TComponent* StdReaderSpin::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* spin = static_cast<TSpin*>(component);
  // Flag bit 18 sets traversal.
  spin->setTraversable(getFlags() & 0x40000);
  readLevel(file, 29000, [&](int id) {
    if (id == 29000) readStringList(file, [&](const TString& item) { spin->addItem(item); });
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderTab, TRootClass)

TComponent* StdReaderTab::read(TResourceFileReader* file) { return makeAndRead<TTab>(this, file); }

TComponent* StdReaderTab::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* tab = static_cast<TTab*>(component);
  // Flag bit 11 sets traversal.
  tab->setTraversable(getFlags() & 0x800);
  readLevel(file, 77000, [&](int id) {
    if (id == 77000) readStringList(file, [&](const TString& title) { tab->addTab(title); });
    // Applied in file order: before the titles it finds no tab to select.
    if (id == 77001) tab->setSelectedIndex(file->readInt32());
  });
  return component;
}

JEP_IMPLEMENT_INSTANCE_CLASS(StdReaderMedia, TRootClass)

TComponent* StdReaderMedia::read(TResourceFileReader* file) { return makeAndRead<TMedia>(this, file); }

TComponent* StdReaderMedia::readProperties(TResourceFileReader* file, TComponent* component) {
  if (!TComponentReader::readProperties(file, component)) return nullptr;
  auto* media = static_cast<TMedia*>(component);
  media->setRepeat(getFlags() & 0x800);
  TDimension size;
  readLevel(file, 102000, [&](int id) {
    switch (id) {
      case 102000: {
        TString source;
        media->setSource(file->readText(source));
        break;
      }
      case 102001:
      case 102002: {
        // Each id changes one side and keeps the other, and the size is set after every change.
        // For example, 102001 with 320 then 102002 with 240 sets 320 by the default height first,
        // then 320 by 240.
        int v = file->readInt16();
        size.setSize(id == 102001 ? v : size.getWidth(), id == 102002 ? v : size.getHeight());
        media->setSize(size);
        break;
      }
      // Id 102003 sets the volume.
      case 102003: media->setVolume(file->readInt16()); break;
      default: break;
    }
  });
  return component;
}

// Each call returns a new reader that the caller holds. Type codes 3 and 12 both give a scroll
// pane reader, code 79 gives a wheel reader only outside the store build, and unknown codes give
// null.
TComponentReader* makeBuiltInComponentReader(int typeCode) {
  switch (typeCode) {
    case 1: return new TContainerReader();
    case 2: return new StdReaderWindow();
    case 3:
    case 12: return new StdReaderScrollPane();
    case 13: return new StdReaderList();
    case 14: return new StdReaderTextField();
    case 10: return new StdReaderLabel();
    case 11: return new StdReaderScrollBar();
    case 20: return new StdReaderFrame();
    case 21: return new StdReaderDialog();
    case 22: return new StdReaderMenu();
    case 25: return new StdReaderImageLabel();
    case 26: return new StdReaderButton();
    case 27: return new StdReaderCheckBox();
    case 28: return new StdReaderRadioButton();
    case 29: return new StdReaderSpin();
    case 30: return new StdReaderTextArea();
    case 50: return new StdReaderMessageBox();
    case 51: return new StdReaderStandardDialog();
    case 52: return new StdReaderComboBox();
    case 53: return new StdReaderProgressBar();
    case 72: return new StdReaderSubTitle();
    case 73: return new StdReaderTitle();
    case 74: return new StdReaderMenubar();
    case 54: return new StdReaderSlider();
    case 71: return new StdReaderSearchField();
    case 76: return new StdReaderTimePicker();
    case 77: return new StdReaderTab();
#ifndef ROTEL_STORE_BUILD
    case 79: return new StdReaderWheel();
#endif
    case 100: return new StdReaderLabelEx();
    case 101: return new StdReaderSlidingTab();
    case 102: return new StdReaderMedia();
    default: return nullptr;
  }
}
