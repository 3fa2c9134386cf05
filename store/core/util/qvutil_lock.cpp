// The store-lock record: the lock flag and the PIN kept only as a salted
// PBKDF2-HMAC-SHA-256 hash. The PIN is wiped once hashed and never written.
// "info/lockInfo.txt" holds one line: "2;<salt hex>;<iterations>;<hash hex>;<flag>".
// An older form held the PIN in clear ("1234;1"); it is rewritten at its first load.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qvlstd.h"
#include "qvutil.h"

namespace {

const char kLockFile[] = "info/lockInfo.txt";
const char kLockFileNew[] = "info/lockInfo.txt.new";  // the record being replaced, complete when it parses
constexpr int kIterations = 20000;
constexpr int kMostIterations = 10000000;  // a record asking more is not one the store wrote
constexpr size_t kPinLength = 4;
constexpr int kReadLimit = 200;

QVLockRecord g_lock;

bool hexDigit(char c, uint8_t* value) {
  if (c >= '0' && c <= '9') *value = static_cast<uint8_t>(c - '0');
  else if (c >= 'a' && c <= 'f') *value = static_cast<uint8_t>(c - 'a' + 10);
  else return false;
  return true;
}

bool readHex(const std::string& text, uint8_t* out, size_t bytes) {
  if (text.size() != bytes * 2) return false;
  for (size_t i = 0; i < bytes; ++i) {
    uint8_t high, low;
    if (!hexDigit(text[2 * i], &high) || !hexDigit(text[2 * i + 1], &low)) return false;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

std::string hexOf(const uint8_t* data, size_t bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

bool derive(const char* pin, size_t length, const uint8_t* salt, int iterations, uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(pin, static_cast<int>(length), salt, 16, iterations, EVP_sha256(), 32, out) == 1;
}

// Reads the lock file's first bytes; the count read, or -1 when it cannot be opened.
int readLockFile(const char* path, char* buffer) {
  int f = QVLStd_fopen(path, QVLSTD_READ, QVLSTD_AREA_HOME);
  if (f < 0) return -1;
  int n = QVLStd_fread(f, buffer, kReadLimit);
  QVLStd_fclose(f);
  return n < 0 ? 0 : n;
}

// A replacement cut short after the old record went but before the new one took
// its name leaves only the new one: it takes the name when it is complete.
void finishReplacement() {
  if (QVLStd_access(kLockFile, QVLSTD_AREA_HOME) == QVLSTD_OK) return;
  char buffer[kReadLimit + 1] = {};
  int n = readLockFile(kLockFileNew, buffer);
  QVLockRecord record;
  if (n > 0 && QVLock_parseLine(buffer, static_cast<size_t>(n), &record))
    QVLStd_rename(kLockFileNew, kLockFile, QVLSTD_AREA_HOME);
}

}  // namespace

bool QVLock_parseLine(const char* data, size_t length, QVLockRecord* record) {
  if (!data || !record) return false;
  *record = QVLockRecord{};
  std::string line(data, length);
  std::string fields[5];
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    size_t end = i < 4 ? line.find(';', at) : line.size();
    if (end == std::string::npos) return false;
    fields[i] = line.substr(at, end - at);
    at = end + 1;
  }
  if (fields[0] != "2" || fields[4].size() != 1 || fields[3].find(';') != std::string::npos) return false;
  if (fields[1].empty() != fields[3].empty()) return false;
  if (!fields[1].empty()) {
    if (!readHex(fields[1], record->salt, sizeof record->salt) || !readHex(fields[3], record->hash, sizeof record->hash))
      return false;
    if (fields[2].empty() || fields[2].size() > 8 || fields[2].find_first_not_of("0123456789") != std::string::npos)
      return false;
    record->iterations = std::atoi(fields[2].c_str());
    if (record->iterations < 1 || record->iterations > kMostIterations) return false;
    record->hasHash = true;
  } else if (fields[2] != "0") {
    return false;
  }
  record->flag = fields[4][0];
  return true;
}

bool QVUtil::hasLockFile() {
  finishReplacement();
  return QVLStd_access(kLockFile, QVLSTD_AREA_HOME) == QVLSTD_OK;
}

void QVUtil::loadLockInfo() {
  g_lock = QVLockRecord{};
  finishReplacement();
  char buffer[kReadLimit + 1] = {};
  int n = readLockFile(kLockFile, buffer);
  if (n < 0) return;
  QVLockRecord record;
  if (QVLock_parseLine(buffer, static_cast<size_t>(n), &record)) {
    g_lock = record;
    return;
  }
  // The clear form: the PIN before the first ';' among the first four bytes, the flag in the sixth.
  size_t pinLength = 0;
  while (pinLength < kPinLength && pinLength < static_cast<size_t>(n) && buffer[pinLength] != ';') ++pinLength;
  char pin[kPinLength + 1] = {};
  std::memcpy(pin, buffer, pinLength);
  g_lock.flag = n >= 6 ? buffer[5] : 0;
  if (pin[0]) setLockPin(pin);
  OPENSSL_cleanse(pin, sizeof pin);
  OPENSSL_cleanse(buffer, sizeof buffer);
  saveLockInfo(g_lock.flag == '1' ? 1 : 0);
}

bool QVUtil::hasLockPin() { return g_lock.hasHash; }

bool QVUtil::verifyLockPin(const char* text) {
  if (!g_lock.hasHash || !text) return false;
  uint8_t hash[32];
  if (!derive(text, std::strlen(text), g_lock.salt, g_lock.iterations, hash)) return false;
  bool same = CRYPTO_memcmp(hash, g_lock.hash, sizeof hash) == 0;
  OPENSSL_cleanse(hash, sizeof hash);
  return same;
}

void QVUtil::setLockPin(const char* text) {
  if (!text) return;
  char pin[kPinLength + 1] = {};
  size_t length = std::strlen(text);
  std::memcpy(pin, text, length < kPinLength ? length : kPinLength);
  uint8_t salt[16];
  uint8_t hash[32];
  bool ok = RAND_bytes(salt, sizeof salt) == 1 && derive(pin, std::strlen(pin), salt, kIterations, hash);
  OPENSSL_cleanse(pin, sizeof pin);
  if (!ok) {
    QVLStd_debugPrint("[QVUtil::setLockPin] the PIN could not be hashed\n");
    return;
  }
  std::memcpy(g_lock.salt, salt, sizeof salt);
  std::memcpy(g_lock.hash, hash, sizeof hash);
  g_lock.iterations = kIterations;
  g_lock.hasHash = true;
}

void QVUtil::setLockFlag(const char* text) {
  if (text) g_lock.flag = text[0];
}

bool QVUtil::isLockEnabled() { return g_lock.flag == '1'; }

int QVUtil::saveLockInfo(int flag) {
  std::string line = "2;";
  if (g_lock.hasHash)
    line += hexOf(g_lock.salt, sizeof g_lock.salt) + ";" + std::to_string(g_lock.iterations) + ";" +
            hexOf(g_lock.hash, sizeof g_lock.hash);
  else
    line += ";0;";
  line += flag == 1 ? ";1" : ";0";
  int rc = writeTextFile(kLockFile, line.c_str());
  return rc == QVLSTD_OK ? static_cast<int>(line.size()) : -1;
}
