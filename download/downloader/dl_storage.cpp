// The install locations per handset model. One row per model names its
// entries in list order, each with the free-space member asked and the
// destination folder; the rows also give the LocationIndex values, the texts
// whose presence in the platform root selects the deep platform path, and the
// selector's vertical position.
#include "dl_storage.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "dl_trace.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "windows.h"

int g_nMainMemoryIndex = 0;
int g_nFirstStorageIndex = 1;
int g_nSecondStorageIndex = 2;
int g_nThirdStorageIndex = 3;

namespace {

constexpr const char* kSource = "..\\..\\source\\DLPort";
// "주 메모리", "저장소 카드", "카드" in the handset's code page.
constexpr const char* kMainMemory = "\xC1\xD6 \xB8\xDE\xB8\xF0\xB8\xAE";
constexpr const char* kKoreanCard = "\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5";
constexpr const char* kCardWord = "\xC4\xAB\xB5\xE5";

enum Member { kDeviceRoot, kMakerStorage, kKoliStore, kStorageCard, kKoreanNamedCard };
enum Destination { kMain, kMy, kLG, kLGT, kKoli, kPelo, kCard, kKoreanCardDest };

struct Folder {
  const char* native;
  const char* shallow;  // null: always the deep form
  const char* deep;
};

const Folder kFolders[] = {
    {"\\tmp\\", "/../../../../tmp/", "/../../../../../tmp/"},
    {"\\My Storage\\Kivostore\\", "/../../../../My Storage/Kivostore/", "/../../../../../My Storage/Kivostore/"},
    {"\\LG Storage\\Kivostore\\", "/../../../../LG Storage/Kivostore/", "/../../../../../LG Storage/Kivostore/"},
    {"\\LGT Storage\\Kivostore\\", "/../../../../LGT Storage/Kivostore/", "/../../../../../LGT Storage/Kivostore/"},
    {"\\Koli Store\\Kivostore\\", "/../../../../Koli Store/Kivostore/", "/../../../../../Koli Store/Kivostore/"},
    {"\\Pelo Store\\Kivostore\\", "/../../../../Pelo Store/Kivostore/", "/../../../../../Pelo Store/Kivostore/"},
    {"\\Storage Card\\Kivostore\\", "/../../../../Storage Card/Kivostore/", "/../../../../../Storage Card/Kivostore/"},
    {"\\\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5\\Kivostore\\", nullptr,
     "/../../../../../\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5/Kivostore/"},
};

struct Entry {
  const char* name;
  Member member;
  Destination destination;
};

enum Placement { kY88, kY120, kY88WithCard, kY88WhenKoliMadeWithoutCard };

struct Row {
  Entry entries[DL_MAX_LOCATIONS];  // the card entry, when there is one, is last
  int count;
  bool lastIsCard;
  int index[4];  // main, first, second, third storage
  const char* deep[3];
  Placement placement;
  bool cardChoices;  // "01", "13": every choice but the first is the card, always deep
};

const Entry kMainEntry{kMainMemory, kDeviceRoot, kMain};
const Entry kCardEntry{"Storage Card", kStorageCard, kCard};
const Entry kKoliEntry{"KOLI STORE", kKoliStore, kKoli};

const Row kKoreanRow{{kMainEntry, {kKoreanCard, kKoreanNamedCard, kKoreanCardDest}}, 2, true, {0, 1, 1, 1},
                     {kCardWord}, kY120, true};
const Row kF5Row{{kMainEntry, {"LG Storage", kMakerStorage, kLG}, kCardEntry}, 3, true, {0, 1, 2, 3}, {"LG", "Card"},
                 kY88, false};
const Row kMyRow{{{"My Storage", kMakerStorage, kMy}, kMainEntry, kCardEntry}, 3, true, {1, 0, 2, 3}, {"My", "Card"},
                 kY88, false};
const Row kLURow{{{"My Storage", kMakerStorage, kMy}, kMainEntry, kKoliEntry, kCardEntry}, 4, true, {1, 0, 2, 3},
                 {"My", "Koli", "Card"}, kY88WhenKoliMadeWithoutCard, false};
const Row kKoliRow{{kMainEntry, kKoliEntry, kCardEntry}, 3, true, {0, 1, 2, 3}, {"Koli", "Card"}, kY88, false};
const Row kAERow{{{"LGT Storage", kMakerStorage, kLGT}, kMainEntry, kCardEntry}, 3, true, {1, 0, 2, 3},
                 {"LGT", "Card"}, kY88, false};
const Row kOtherRow{{{"PELO STORE", kMakerStorage, kPelo}, kMainEntry, kKoliEntry, kCardEntry}, 4, true, {1, 0, 2, 3},
                    {"Pelo", "Koli", "Card"}, kY88WithCard, false};

const Row& rowOf(const char* model, const char* vendor) {
  std::string m = model ? model : "";
  if (m == "01" || m == "13") return kKoreanRow;
  if (m == "F5") return kF5Row;
  if (m == "Z0") return kMyRow;
  if (m == "LU") return kLURow;
  if (m == "ZT") return kKoliRow;
  if (m == "WG") return vendor && std::strcmp(vendor, "KS") == 0 ? kMyRow : kKoliRow;
  if (m == "AE") return kAERow;
  return kOtherRow;
}

bool deepFor(const Row& row, const char* root) {
  for (const char* text : row.deep)
    if (text && root && std::strstr(root, text)) return true;
  return false;
}

int space(const char16_t* path, uint32_t* totalKB, uint32_t* availKB) {
  ULARGE_INTEGER avail{}, total{}, free{};
  BOOL ok = GetDiskFreeSpaceExW(path, &avail, &total, &free);
  if (ok) {
    *totalKB = static_cast<uint32_t>(total.QuadPart >> 10);
    *availKB = static_cast<uint32_t>(avail.QuadPart >> 10);
  }
  return ok;
}

// The folder of the model's maker storage; null on model "13", which has none.
const char16_t* makerStoragePath(const char* model) {
  std::string m = model ? model : "";
  if (m == "13") return nullptr;
  if (m == "F5") return u"\\LG Storage\\";
  if (m == "Z0" || m == "LU" || m == "WG") return u"\\My Storage\\";
  if (m == "AE") return u"\\LGT Storage\\";
  return u"\\Pelo Store\\";
}

// The available kilobytes of a member's storage; false when its space cannot
// be read (the storage is not there), so it can take no package.
bool availableOf(Member member, const char* model, uint32_t* avail) {
  uint32_t total = 0;
  *avail = 0;
  switch (member) {
    case kDeviceRoot:
      return porting_GetStorageSpace(&total, avail) != 0;
    case kMakerStorage: {
      const char16_t* path = makerStoragePath(model);
      return path && space(path, &total, avail) != 0;
    }
    case kKoliStore:
      return porting_GetKoliStoreSpace(&total, avail) != 0;
    case kStorageCard:
      return porting_GetStorageCardSpace(&total, avail) != 0;
    case kKoreanNamedCard:
      return porting_GetKoreanCardSpace(&total, avail) != 0;
  }
  return false;
}

// "LU": the Koli Store folder is made when it is not there. True when it had
// to be made. The platform refuses a path climbing out of the program's folder
// ("/../../../../Koli Store/"), so the folder is named by its absolute form.
bool makeKoliStore() {
  const char* folder = "/abspath/Koli Store/";
  if (TFS_IsDir(folder) == 1) return false;
  int rc = TFS_Mkdir(folder);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "porting_AfterDD():TFS_Mkdir()_[nRtn:%d] \n", rc);
  return true;
}

}  // namespace

extern "C" {

int porting_GetStorageSpace(uint32_t* totalKB, uint32_t* availKB) { return space(u"\\", totalKB, availKB); }

void porting_GetMakerStorageSpace(const char* model, uint32_t* totalKB, uint32_t* availKB) {
  if (const char16_t* path = makerStoragePath(model)) space(path, totalKB, availKB);
}

int porting_GetKoliStoreSpace(uint32_t* totalKB, uint32_t* availKB) { return space(u"\\Koli Store\\", totalKB, availKB); }
int porting_GetStorageCardSpace(uint32_t* totalKB, uint32_t* availKB) {
  return space(u"\\Storage Card", totalKB, availKB);
}
int porting_GetKoreanCardSpace(uint32_t* totalKB, uint32_t* availKB) {
  return space(u"\\\xC800\xC7A5\xC18C \xCE74\xB4DC", totalKB, availKB);
}

int DL_BuildLocations(const char* model, const char* vendor, int cardPresent,
                      const char* sizeText, InstallLocationEntry* entries, int* listY) {
  const Row& row = rowOf(model, vendor);
  bool koliMade = false;
  if (model && std::strcmp(model, "LU") == 0) koliMade = makeKoliStore();
  long size = sizeText ? std::strtol(sizeText, nullptr, 10) : 0;
  int needed = size > 0 ? static_cast<int>(size / 1024) : 0;
  int count = row.count - (row.lastIsCard && !cardPresent ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    const Entry& e = row.entries[i];
    uint32_t avail = 0;
    bool readable = availableOf(e.member, model, &avail);
    entries[i].pszName = e.name;
    entries[i].nNeededKB = needed;
    entries[i].nAvailKB = static_cast<int>(avail > 0x7FFFFFFFu ? 0x7FFFFFFFu : avail);
    // A storage whose space cannot be read is not there: even a package of
    // under 1 KB (0 KB needed) cannot go to it, so it is never the default.
    entries[i].bInsufficient = !readable || needed > entries[i].nAvailKB ? 1 : 0;
  }
  g_nMainMemoryIndex = row.index[0];
  g_nFirstStorageIndex = row.index[1];
  g_nSecondStorageIndex = row.index[2];
  g_nThirdStorageIndex = row.index[3];
  switch (row.placement) {
    case kY88:
      *listY = 88;
      break;
    case kY120:
      *listY = 120;
      break;
    case kY88WithCard:
      *listY = cardPresent ? 88 : 120;
      break;
    case kY88WhenKoliMadeWithoutCard:
      *listY = koliMade && !cardPresent ? 88 : 120;
      break;
  }
  return count;
}

int DL_MapLocation(const char* model, const char* vendor, const char* root, int choice, const char** nativeFolder,
                   const char** virtualFolder) {
  const Row& row = rowOf(model, vendor);
  if (choice < 0) return -1;
  const Entry* entry = nullptr;
  if (row.cardChoices) {
    entry = &row.entries[choice == g_nMainMemoryIndex ? 0 : 1];
  } else {
    if (choice >= row.count) return -1;
    entry = &row.entries[choice];
  }
  const Folder& f = kFolders[entry->destination];
  *nativeFolder = f.native;
  *virtualFolder = f.shallow && !deepFor(row, root) ? f.shallow : f.deep;
  return 0;
}

}  // extern "C"
