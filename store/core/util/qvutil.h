// The store client's utilities: device and account values, text formatting for
// the screens, URL splitting, small data files, the order id, the launch target,
// the main loop and the store-lock record. Everything runs on the main thread;
// an operation that returns text returns its own static buffer, which its next
// call overwrites.
#pragma once
#include <cstddef>
#include <cstdint>

class QVRecordList;
class TLabel;

class QVUtil {
 public:
  // Device and account values (cached once they have their expected length).
  static const char* getModelCode();
  static const char* getPhoneNumber();
  static const char* getDeviceModelName();
  static const char* getCarrierName();
  static bool isSsmModel();
  static bool isOtherCarrier();
  static const char* getVersion();
  static const char* getPlatformName();
  static void saveVersion(const char* text);

  // Formatting.
  static const char* formatNumber(int number);
  static const char* formatSize(int bytes);
  static const char* formatPhoneNumber(const char* text);
  static const char* formatCardNumber(const char* text);
  // An 8-character date YYYYMMDD with the separator; the empty text for another length.
  static const char* formatDate(const char* date, char separator);
  static const char* formatUntilDate(const char* text);
  static const char* getTodayText();
  static const char* getNowText();
  // Completed years since a birth date (YYMMDD, or a 13-character resident registration number) today.
  static int getAge(const char* text);
  // The same on a given day (month 1 to 12).
  static int getAgeOn(const char* text, int year, int month, int day);
  static int indexOf(const char* text, int start, char c);
  // Lays two labels of one parent out side by side, centred on one line; the second sizes itself to its text
  // (at most 140 pixels) and scrolls when the pair is wider than the parent. Defined with the store's UI parts.
  static void layoutTextPair(TLabel* first, TLabel* second);

  // True when a list of image items is null, holds a null item, or an item with a path whose image has not
  // arrived (size 0): screens keep asking for images while it is. Defined with the image records, in the
  // store's protocol library.
  static bool hasPendingImages(const QVRecordList* items);

  // URLs and replies. A part longer than its buffer is refused (null, false,
  // 0 or -1 as the operation says), never cut.
  static bool isHttpUrl(const char* text);
  static bool isHttpsUrl(const char* text);
  static const char* getUrlHost(const char* url);
  // The path with its query into the caller's buffer of `size` bytes; false
  // (and the empty text) when the URL or the path does not fit.
  static bool getUrlPath(const char* url, char* out, size_t size);
  static int getUrlPort(const char* url);
  static const char* getRequestPath(const char* url);
  static const char* getFileNameFromUrl(const char* url);
  static int getHttpStatusCode(const char* statusLine);
  static const char* extractDdUrl(const char* reply);
  static bool isCodeOk(const char* reply);
  static const char* skipLeadingLineBreaks(const char* data, int* length);

  // Small files in the application's folder.
  static void makeInfoFolder();
  static int writeTextFile(const char* path, const char* text);
  static int writeNumberFile(const char* path, int number);
  static int saveUpdateCount(int count);
  static void saveChargeGuideChoice(bool showAgain);

  // The order id of a purchase: "M", nine digits of the phone number and ten of the time.
  static const char* makeOrderId();
  static const char* getOrderId();

  // The screen the start arguments ask for: 1 search, 2 product, 3 instance, 4 update, 0 none.
  static int getLaunchTarget(int argc, const char* const* argv);

  // Runs the store's main window and loop until the program ends.
  static int runMainLoop(int argc, char** argv);

  // The store-lock record.
  static bool hasLockFile();
  static void loadLockInfo();
  static bool hasLockPin();
  static bool verifyLockPin(const char* text);
  static void setLockPin(const char* text);
  static void setLockFlag(const char* text);
  static bool isLockEnabled();
  static int saveLockInfo(int flag);
};

// The lock record as the file holds it, read from its bytes (the reader of "info/lockInfo.txt").
struct QVLockRecord {
  uint8_t salt[16];
  int iterations;
  uint8_t hash[32];
  bool hasHash;
  char flag;  // 0 when none
};
// True for a line of the current form; false otherwise (the older clear form, or anything else).
bool QVLock_parseLine(const char* data, size_t length, QVLockRecord* record);
