// The resource ids my page looks up: the components of its file and the images and looks of its file and of the
// shared pool.
#pragma once
#include "qv_page.h"

namespace qv_my_page_ids {

constexpr int kPackage = 110;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kPackage, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

// Components of the screen's file.
constexpr int kMain = ownId(0x02);
constexpr int kListPanel = ownId(0x23);
constexpr int kSettingsPanel = ownId(0x0D);
constexpr int kTabs[3] = {ownId(0x1F), ownId(0x29), ownId(0x0C)};  // purchase, wish, settings
constexpr int kTabBar = ownId(0x04);
constexpr int kHeaderImage = ownId(0x0B);
constexpr int kCountLabel = ownId(0x09);
constexpr int kCountText = ownId(0x13);
constexpr int kPhoneLabel = ownId(0x0F);
constexpr int kPageLabel = ownId(0x12);
constexpr int kPreviousPage = ownId(0x10);
constexpr int kNextPage = ownId(0x11);
constexpr int kPeriodBox = ownId(0x41);
constexpr int kPeriodSearch = ownId(0x0E);
constexpr int kBar = ownId(0x06);
constexpr int kList = ownId(0x07);
constexpr int kEndStore = ownId(0x03);
constexpr int kFixedLabels[3] = {ownId(0x14), ownId(0x16), ownId(0x20)};
constexpr int kLockOn = ownId(0x26);
constexpr int kLockOff = ownId(0x27);
constexpr int kChangePin = ownId(0x28);
constexpr int kLockImage = ownId(0x1E);

// Images: the tab bar's backgrounds by tab, the list headers (purchase, wish), the lock states (on, off).
constexpr int kTabImages[3] = {ownId(0x1C), ownId(0x1D), ownId(0x1E)};
constexpr int kHeaderImages[2] = {ownId(0x11), ownId(0x01)};
constexpr int kLockImages[2] = {ownId(0x19), ownId(0x1A)};
constexpr int kDefaultProductImage = poolId(0x62);
constexpr int kPlaceholderImage = poolId(0x6A);
constexpr int kRowBackgroundImage = poolId(0x44);
constexpr int kStarImages[6] = {poolId(0x5B), poolId(0x5C), poolId(0x5D), poolId(0x63), poolId(0x6B), poolId(0x6C)};
// Looks.
constexpr int kTitleLook = poolId(0x53);
constexpr int kTextLook = poolId(0x0E);
constexpr int kSmallLook = ownId(0x14);
constexpr int kListLook = poolId(0x38);
constexpr int kUpdateLook = ownId(0x04);
constexpr int kDeleteLook = ownId(0x2C);
// The look of the page's other keys, their pictures (normal, focused), and those keys.
constexpr int kKeyLook = ownId(0x17);
constexpr int kKeyImages[2] = {ownId(0x34), ownId(0x35)};
constexpr int kKeys[7] = {kPreviousPage, kNextPage, kPeriodSearch, kEndStore, kLockOn, kLockOff, kChangePin};

}  // namespace qv_my_page_ids
