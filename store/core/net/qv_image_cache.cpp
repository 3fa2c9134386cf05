/*
 * Keeps list, banner and preview images as files under the home area so they can be read back
 * instead of fetched again. Banner, list and preview counts start from the folder contents and
 * rise with each new file. `estimate` turns those counts into a rough size, and `store` empties
 * the whole cache once that size passes the budget. `fileName` maps an item to its file for both
 * `read` and `store`. The instance is a lazily made singleton.
 */
#include "qv_image_cache.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "qv_messages.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvutil.h"

namespace {

const char kRoot[] = "cache";
const char kBanners[] = "cache/banner";
const char kList[] = "cache/list";
const char kPreviews[] = "cache/preview";

QVImageCache* g_cache = nullptr;

// Ids name files: letters, digits, '_' and '-' only.
bool isIdText(const char* id) {
  if (!id || !*id) return false;
  for (const char* c = id; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '-'))
      return false;
  return true;
}

// A screenshot's name from its path: no way out of its folder, nothing hidden, no control character.
bool isFileText(const char* name) {
  // A preview name is taken from its URL, so this keeps the file inside the preview folder.
  if (!name || !*name || name[0] == '.' || std::strstr(name, "..")) return false;
  for (const char* c = name; *c; ++c) {
    unsigned char b = static_cast<unsigned char>(*c);
    if (b < 0x20 || b == 0x7F || b == '/' || b == '\\' || b == ':') return false;
  }
  return true;
}

int countOf(const char* folder) {
  int n = QVLStd_countFiles(folder, QVLSTD_AREA_HOME);
  if (n == QVLSTD_NOT_FOUND) return 0;
  // A folder that cannot be counted makes the next store empty the cache.
  return n < 0 ? 10000 : n;
}

}  // namespace

QVImageCache* QVImageCache::getInstance() {
  if (!g_cache) g_cache = new QVImageCache();
  return g_cache;
}

void QVImageCache::destroyInstance() {
  delete g_cache;
  g_cache = nullptr;
}

QVImageCache::QVImageCache() { initialise(); }

void QVImageCache::initialise() {
  // Making a folder that already exists is harmless here, because the counts are then read from
  // whatever files it holds.
  for (const char* folder : {kRoot, kBanners, kList, kPreviews}) QVLStd_mkdir(folder, QVLSTD_AREA_HOME);
  m_banners = countOf(kBanners);
  m_list = countOf(kList);
  m_previews = countOf(kPreviews);
  m_details = 0;
}

const char* QVImageCache::fileName(const char* id, int itemKind, const char* imagePath) {
  // The static buffer is overwritten by the next call, which is why `store` copies the name before
  // it makes more calls.
  static char name[96];
  name[0] = 0;
  switch (itemKind) {
    case kItemBanner:
    case kItemList:
    case kItemDetail:
      // Ids are capped at 32 characters, so "cache/banner/" plus the id plus ".png" stays well
      // inside 96. Detail items share the list folder.
      if (!isIdText(id) || std::strlen(id) > 32) return nullptr;
      std::snprintf(name, sizeof name, "%s/%s.png", itemKind == kItemBanner ? kBanners : kList, id);
      return name;
    case kItemPreview: {
      const char* file = QVUtil::getFileNameFromUrl(imagePath);
      if (!isFileText(file)) return nullptr;
      std::snprintf(name, sizeof name, "%s/%s", kPreviews, file);
      return name;
    }
    default:
      return nullptr;
  }
}

long long QVImageCache::estimate() const {
  // For example, 20 previews, 10 banners and 50 list files give (20 + 100 + 0 + 50) × 20480 =
  // 3481600, which is under the budget. About 205 weighted files pass it.
  return (static_cast<long long>(m_previews) + 10LL * m_banners + m_details + m_list) * kFileEstimate;
}

int QVImageCache::read(const char* id, int itemKind, const char* imagePath, unsigned char* buffer, int size) {
  const char* name = fileName(id, itemKind, imagePath);
  if (!name || !buffer || size <= 0) return -1;
  int length = QVLStd_getFileSize(name, QVLSTD_AREA_HOME);
  if (length <= 0) return -1;
  int f = QVLStd_fopen(name, QVLSTD_READ, QVLSTD_AREA_HOME);
  if (f < 0) return -1;
  // Reads the smaller of the file size and `size`. A zero-length or unreadable file gives -1.
  int n = QVLStd_fread(f, buffer, length < size ? length : size);
  QVLStd_fclose(f);
  return n > 0 ? n : -1;
}

void QVImageCache::store(QVMessage* message) {
  if (!message || !message->getItemList()) return;
  auto* item = message->getItemList()->at<QVImageItem>(message->getPageCount());
  // The free-space check and the budget clear run before the item is checked, so a store with an
  // unusable item can still empty the cache.
  if (QVLStd_getFreeSpace() < kFreeFloor) return;
  if (estimate() > static_cast<long long>(kBudget)) clear();
  if (!item || item->getValue() <= kSmallest || !item->getData()) return;
  const char* found = fileName(item->getId(), item->getItemKind(), item->getImageUrl());
  if (!found) return;
  char name[96];
  std::snprintf(name, sizeof name, "%s", found);
  // An image already on file is kept and not counted again.
  if (QVLStd_access(name, QVLSTD_AREA_HOME) == QVLSTD_OK) return;
  // Written beside its place and renamed when whole: a cut never leaves a truncated image to serve.
  char temporary[104];
  std::snprintf(temporary, sizeof temporary, "%s.part", name);
  QVLStd_remove(temporary, QVLSTD_AREA_HOME);
  int f = QVLStd_fopen(temporary, QVLSTD_WRITE, QVLSTD_AREA_HOME);
  if (f < 0) return;
  int written = QVLStd_fwrite(f, item->getData(), item->getValue());
  int closed = QVLStd_fclose(f);
  if (written != item->getValue() || closed != QVLSTD_OK ||
      QVLStd_rename(temporary, name, QVLSTD_AREA_HOME) != QVLSTD_OK) {
    QVLStd_remove(temporary, QVLSTD_AREA_HOME);
    return;
  }
  // Counts rise only after the rename succeeds, so a failed write never inflates the estimate.
  switch (item->getItemKind()) {
    case kItemBanner: ++m_banners; break;
    case kItemList: ++m_list; break;
    case kItemPreview: ++m_previews; break;
    default: break;  // the detail count is never raised
  }
}

void QVImageCache::clear() {
  // Removing the root also takes the preview folder. `initialise` then recreates all the folders
  // and recounts them.
  for (const char* folder : {kBanners, kList, kRoot}) QVLStd_removeTree(folder, QVLSTD_AREA_HOME);
  initialise();
}
