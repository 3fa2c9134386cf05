// A skin-painted list at the screen's size for the list benchmarks: a handset root of its own, the default skin's
// list delegate, the list with its rows laid out once, and an off-screen frame of the screen's size to paint into.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "jep_graphics.h"
#include "mrxs_ui_list.h"
#include "object_ref.h"
#include "resource_file_reader.h"
#include "resource_reader.h"
#include "skinned_handset.h"
#include "t_list.h"

namespace bench_list {

constexpr int kScreenWidth = 480, kScreenHeight = 800;

struct ListScene {
  std::string root;
  std::vector<unsigned char> skinBytes;
  SkinInMemory skin;
  TObjectRef<MrxsUiList> ui;
  TObjectRef<TList> list;
  TObjectRef<CJepGraphics> frame;
};

// Starts the handset on the root "<name>.<pid>" with the skin file, takes the skin's list delegate, gives the list
// the item style (-1 keeps the list's own) and `rows` rows, each added by addRow(list, index), lays it out and makes
// the frame; aborts when any of it fails.
template <class AddRow>
ListScene* makeListScene(const std::string& name, const char* handsetctl, const char* image, const char* skinFile,
                         int rows, int itemStyle, AddRow addRow) {
  auto* s = new ListScene();
  s->root = bench_skin::startHandset(name, handsetctl, image, skinFile, s->skinBytes, s->skin);
  s->ui = new MrxsUiList();
  if (!s->skin.reader->getComponentUi(0x40000D, false, s->ui.get())) std::abort();
  s->list = new TList();
  s->list->setBounds(0, 0, kScreenWidth, kScreenHeight);
  s->list->setFocusable(true);
  if (itemStyle >= 0) s->list->setItemStyle(itemStyle);
  for (int i = 0; i < rows; ++i) addRow(s->list.get(), i);
  s->list->setComponentUi(s->ui.get(), true);
  s->ui->layout(s->list.get());
  s->list->setLayoutNeeded(false);
  s->frame = CJepGraphics::getGraphics(kScreenWidth, kScreenHeight);
  if (s->frame.isNull()) std::abort();
  return s;
}

}  // namespace bench_list
