// The images of the store's lists kept as files below the application's
// folder ("cache/banner", "cache/list", "cache/preview"), so that a list shown
// again takes them from the handset. It limits itself by a rough estimate of
// its size and the file system's free space. Main thread only.
#pragma once

class QVMessage;

class QVImageCache {
 public:
  static constexpr int kSmallest = 2048;  // images of at most this many bytes are not kept
  static constexpr int kFileEstimate = 20480;
  static constexpr unsigned kBudget = 4194304, kFreeFloor = 4194304;

  static QVImageCache* getInstance();
  static void destroyInstance();

  // The item's file into the buffer (at most `size` bytes): the count read, or
  // -1 when the item has no file name or its file cannot be read.
  int read(const char* id, int itemKind, const char* imagePath, unsigned char* buffer, int size);
  // Keeps the image of the message's current item.
  void store(QVMessage* message);
  void clear();

  // The file of an item ("cache/list/123.png"), or null when it has none; a static text.
  static const char* fileName(const char* id, int itemKind, const char* imagePath);
  // (screenshots + 10 x banners + details + list items) x 20480 bytes.
  long long estimate() const;
  int bannerCount() const { return m_banners; }
  int listCount() const { return m_list; }
  int previewCount() const { return m_previews; }

 private:
  QVImageCache();
  void initialise();

  int m_banners = 0, m_list = 0, m_details = 0, m_previews = 0;
};
