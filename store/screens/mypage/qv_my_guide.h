// The store guide: four tabs of guide pages held in the resource file, an
// index of five entries that scrolls the first tab's page, the upgrade notice
// and the information lines (version with the image cache's size, build date,
// handset). No request of its own but the count badge's.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class TComponent;
class TContainer;
class TImage;
class TImageLabel;
class TLabel;
class TScrollPane;

class QVMyGuide : public QVCommonPage {
 public:
  static constexpr int kTabs = 4;
  static constexpr int kIndexEntries = 5;
  // Where the index entries scroll tab 0's pane to.
  static constexpr int kIndexOffsets[kIndexEntries] = {0, 418, 772, 942, 1264};
  // The handset whose information lines have their own places.
  static constexpr int kLgf5ModelId = 147;

  QVMyGuide();
  ~QVMyGuide() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onEvent(TEvent* event);

  // The tab pressed (0 to 3) and the index entry pressed (0 to 4).
  void pressTab(int tab);
  void pressIndex(int entry);

  int getGuideTab() const { return m_guideTab; }
  int getGuideIndex() const { return m_guideIndex; }
  TScrollPane* getPane(int tab) const { return tab >= 0 && tab < kTabs ? m_panes[tab].get() : nullptr; }
  TContainer* getTabPage(int tab) const { return tab >= 0 && tab < kTabs ? m_pages[tab].get() : nullptr; }
  TImageLabel* getIndexButton(int entry) const {
    return entry >= 0 && entry < kIndexEntries ? m_indexButtons[entry].get() : nullptr;
  }
  TImage* getIndexImage(int entry, bool selected) const {
    if (entry < 0 || entry >= kIndexEntries) return nullptr;
    return selected ? m_indexSelected[entry].get() : m_indexNormal[entry].get();
  }
  TImage* getTitleImage(int tab) const { return tab >= 0 && tab < kTabs ? m_titleImages[tab].get() : nullptr; }
  TImageLabel* getTitleLabel() const { return m_titleLabel.get(); }
  TContainer* getContent() const { return m_content.get(); }

 private:
  void restyleLabels();
  void showTab();
  void showIndex();
  void scrollToIndex();
  void showInformation();

  int m_guideTab = 0;
  int m_guideIndex = 0;
  TObjectRef<TContainer> m_content;
  TObjectRef<TContainer> m_indexBar;
  TObjectRef<TScrollPane> m_panes[kTabs];
  TObjectRef<TContainer> m_pages[kTabs];
  TObjectRef<TImageLabel> m_titleLabel;
  TObjectRef<TImageLabel> m_indexButtons[kIndexEntries];
  TObjectRef<TImage> m_titleImages[kTabs];
  TObjectRef<TImage> m_indexSelected[kIndexEntries];
  TObjectRef<TImage> m_indexNormal[kIndexEntries];
};
