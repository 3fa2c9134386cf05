// The store client's portability layer: the only way its code reaches the
// platform library and the handset. Results are the layer's codes: 0 success,
// negative failures (see QVLStd_mapResult).
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// ---- result codes ----
constexpr int QVLSTD_OK = 0;
constexpr int QVLSTD_FAIL = -1;
constexpr int QVLSTD_BAD_HANDLE = -2;
constexpr int QVLSTD_NO_PATH = -3;
constexpr int QVLSTD_INVALID = -9;
constexpr int QVLSTD_CONNECTED = -10;
constexpr int QVLSTD_NO_TIMER = -12;
constexpr int QVLSTD_UNSUPPORTED = -16;
constexpr int QVLSTD_NO_MEMORY = -17;
constexpr int QVLSTD_TOO_SMALL = -18;
constexpr int QVLSTD_PENDING_SOCKET = -19;
constexpr int QVLSTD_UNREACHABLE = -20;
constexpr int QVLSTD_NOT_FOUND = -28;
constexpr int QVLSTD_NET_DOWN = -52;
constexpr int QVLSTD_PENDING = -98;

// A platform result or a Winsock error as a layer code.
int QVLStd_mapResult(int platformResult);

// ---- memory ----
void* QVLStd_malloc(int size);
void* QVLStd_calloc(int size);
void QVLStd_free(void* block);
// The handset's available physical memory in bytes, at most 0xFFFFFFFF.
uint32_t QVLStd_getAvailableMemory();

// ---- text ----
void* QVLStd_memcpy(void* to, const void* from, size_t n);
int QVLStd_memcmp(const void* a, const void* b, size_t n);
void* QVLStd_memset(void* to, int value, size_t n);
int QVLStd_atoi(const char* text);
long QVLStd_atol(const char* text);
char* QVLStd_strcpy(char* to, const char* from);
char* QVLStd_strncpy(char* to, const char* from, size_t n);
char* QVLStd_strcat(char* to, const char* from);
int QVLStd_strcmp(const char* a, const char* b);
int QVLStd_strncmp(const char* a, const char* b, size_t n);
const char* QVLStd_strstr(const char* text, const char* word);
size_t QVLStd_strlen(const char* text);

// The length of the longest start of `text` (of `length` bytes) that fits in
// `limit` bytes without splitting a double-byte character of the Korean code page.
size_t QVLStd_fitText(const char* text, size_t length, size_t limit);
// Copies as much of `text` as fits `size` bytes with its zero, cut on a
// character boundary; returns the length copied. Nothing for a size of 0.
size_t QVLStd_copyText(char* to, size_t size, const char* text);

// Formats (at most 1023 bytes) into the destination of `size` bytes, cut on
// a character boundary; returns the length written.
int QVLStd_snprintf(char* to, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same into an array, bounded by the array's size.
template <size_t N, typename... Args>
int QVLStd_sprintf(char (&to)[N], const char* format, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
  return QVLStd_snprintf(to, N, format, args...);
#pragma GCC diagnostic pop
}
// Formats (at most 1023 bytes) and writes the text to the debug output.
void QVLStd_debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- time ----
struct QVLStd_tm {
  int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};
// The system time in milliseconds since 1 January 1601.
int64_t QVLStd_currentTimeMillis();
// Seconds since 1 January 1970 UTC; 0 when the system time cannot be converted.
uint32_t QVLStd_time();
// The seconds in the handset's zone (its bias; no daylight saving), in a static record.
QVLStd_tm* QVLStd_localtime(uint32_t seconds);

// ---- other ----
// Where a platform could forbid network use before a request: never here.
int QVLStd_isNetworkBlocked();
// The height the connection notice lays itself out on.
int QVLStd_getNoticeLayoutValue();
// The developer memory test's splash picture "loading_bg.png": load, frame buffer, release, and all three.
int QVLStd_loadSplashImage();
int QVLStd_getSplashFrameBuffer();
void QVLStd_destroySplashImage();
// A new splash picture in the kept slot, whatever it held: the memory test
// keeps the former one alive on purpose (set aside, never released).
int QVLStd_keepSplashImage();
int QVLStd_splashImageCycle();

// ---- package data and device values ----
// The named value ("PROFILEURI", "MODEL", "PHONENUMBER", "VENDOR", "CARRIER",
// "PACKAGE_AID", "PACKAGE_VER") as text in the buffer: 0, or a failure code;
// -16 for a name it does not know.
int QVLStd_getPackageInfo(const char* name, char* buffer, int size);
// The handset is on a foreign network.
bool QVLStd_isRoaming();
// The model number of the handset's model code (141 to 151), 0 for another model; kept once found.
int QVLStd_getDeviceModelId();
// The name of a known model number, else the handset's model code; null when that cannot be read.
const char* QVLStd_getModelName(int modelId);

// ---- files ----
// Areas: 1 (or 0) a path relative to the application's home folder, 2 a path
// in the platform's shared folder. Paths are at most 255 characters with the
// area's prefix. Modes: 1 read, 2 and 4 write (created or emptied), 8 read and
// write (created for appending when missing).
constexpr int QVLSTD_AREA_HOME = 1, QVLSTD_AREA_SHARED = 2;
constexpr int QVLSTD_READ = 1, QVLSTD_WRITE = 2, QVLSTD_CREATE = 4, QVLSTD_UPDATE = 8;
int QVLStd_fopen(const char* path, int mode, int area);
int QVLStd_fclose(int handle);
int QVLStd_fread(int handle, void* buffer, int size);
int QVLStd_fwrite(int handle, const void* data, int size);
int QVLStd_fseek(int handle, int offset, int origin);
int QVLStd_access(const char* path, int area);
int QVLStd_remove(const char* path, int area);
int QVLStd_rename(const char* from, const char* to, int area);
int QVLStd_getFileSize(const char* path, int area);
int QVLStd_mkdir(const char* path, int area);
int QVLStd_rmdir(const char* path, int area);
int QVLStd_listFolder(const char* path, char* buffer, int size, int area);
int QVLStd_countFiles(const char* path, int area);
int QVLStd_removeTree(const char* path, int area);
// Free bytes of the application folder's file system, at most 0xFFFFFFFF; 0 when unknown.
uint32_t QVLStd_getFreeSpace();

// ---- data connection and plain sockets ----
// Network kinds: 7 Wi-Fi, 3 cellular (-1 until first determined).
constexpr int QVLSTD_NET_WIFI = 7, QVLSTD_NET_CELLULAR = 3;
// Callbacks run on the main thread with the layer's code of the outcome.
typedef void (*QVLStd_NetCallback)(int result, void* user);
typedef void (*QVLStd_SocketCallback)(int socket, int result, void* user);
int QVLStd_getNetworkKind();
void QVLStd_setNetworkKind(int kind);
// With the wish 7: the kind becomes 7 when Wi-Fi is there and its connection
// is up, else 3. Any other wish tries Wi-Fi again only while the kind is 7.
void QVLStd_initNetworkKind(int wish);
// Brings up the connection of the current kind: 0 when the request was
// accepted (the outcome follows through the callback, the network-down code
// -52 always, any other code once), else a failure code; -1 without a callback.
int QVLStd_connectNetwork(QVLStd_NetCallback callback, void* user);
// Releases the connection (no linger) and forgets the callback.
void QVLStd_disconnectNetwork();
// One current socket: its callbacks hear of that socket only.
int QVLStd_socketCreate(int family, int type);
int QVLStd_socketSend(int socket, const void* data, int length);
// The count received, or a code: -19 nothing yet (the read callback follows once set again).
int QVLStd_socketRecv(int socket, void* buffer, int size);
int QVLStd_socketSetReadCallback(int socket, QVLStd_SocketCallback callback, void* user);
int QVLStd_socketSetSendCallback(int socket, QVLStd_SocketCallback callback, void* user);
// 0 when connected at once (the callback is not called for it), -19 while
// pending (the callback follows), another code on failure. Address and port in network order.
int QVLStd_socketConnect(int socket, uint32_t address, uint16_t port, QVLStd_SocketCallback callback, void* user);
int QVLStd_socketClose(int socket);
uint16_t QVLStd_htons(uint16_t port);
// Looks a host name up off the main thread: 0 and later callback(address in
// network order, 0 or -1, user) on the main thread; one lookup at a time, a
// new one or a cancel drops the callback of the one before.
typedef void (*QVLStd_LookupCallback)(uint32_t address, int result, void* user);
int QVLStd_lookupHost(const char* name, QVLStd_LookupCallback callback, void* user);
void QVLStd_cancelLookup();
// Dotted address text to an address in network order: 0, or a failure code.
int QVLStd_inetAddress(const char* text, uint32_t* address);

// ---- secure sockets ----
// One current secure socket, TLS through the handset's secure-socket provider.
// Its blocking waits run on a worker thread; every outcome reaches the
// callback on the main thread as callback(event, socket, result, user):
// 0 connected, 1 writable again, 2 readable again (result -20 after 10 s
// without), 3 closed (user null). The server must chain to a trusted root of
// the handset and name the host connected to; nothing is sent before that.
typedef void (*QVLStd_SecureCallback)(int event, int socket, int result, void* user);
int QVLStd_secureSocketCreate(int family, int type, QVLStd_SecureCallback callback);
// -98: the outcome follows as event 0. -9 without a host, -1 when the host has no address.
int QVLStd_secureSocketConnect(int socket, const char* host, int port, void* user);
// The count, -98 when the event of the wait follows, -9 for another socket, else a failure code.
int QVLStd_secureSocketSend(int socket, const void* data, int length);
// As send; 0 when the peer has closed the connection.
int QVLStd_secureSocketRecv(int socket, void* buffer, int size);
// Wakes and ends a worker still waiting, closes the socket and calls event 3; 0.
int QVLStd_secureSocketClose(int socket);

// ---- one-shot timers ----
// Ids 1 to 30. Created and started on any thread; the callback runs on the
// main thread (the thread that started the program), as callback(id, user).
typedef void (*QVLStd_TimerCallback)(int id, void* user);
// The id of a new timer, -12 when all 30 are in use.
int QVLStd_timerCreate(QVLStd_TimerCallback callback);
void QVLStd_timerStart(int id, int delayMs, void* user);
void QVLStd_timerDelete(int id);
int QVLStd_timerIsRunning(int id);
void QVLStd_timerDeleteAll();
// On the main thread: makes the layer ready to take starts from other threads.
// Every timer call on the main thread does it; the program calls it once before
// its first worker runs, since a worker's start waits until it has been done.
void QVLStd_timerPrepare();

// ---- program launch, application manager, system commands ----
// The downloader's program file: its install folder from the registry and
// "\l0000zeldl.exe" (a static text; no folder when the key or value is missing).
const char* QVLStd_getDownloaderPath();
// Whether the downloader is installed: its install key names a folder and its program file is there.
bool QVLStd_isDownloaderInstalled();
// Starts the downloader: mode 0 a content download of the descriptor URL `argument`
// (with "Wi-Fi" for network kind 7 or "3G" for another kind but 0), 1 a return,
// 2 an upgrade through the platform, 3 a value-added service. 0, the system's
// error code when the start fails, or -9 for an argument that is not one word.
int QVLStd_launchDownloader(const char* argument, int networkKind, int mode);
// Sends the wide text to the application manager's window by copy data: 1, or -1 without that window.
int QVLStd_sendToAppManager(HWND sender, const WCHAR* text);
// 0 upgrade request for the application id, 5 the maker's data-warning switch,
// 6 the data-connection confirmation, 8 the package version (`text`); other commands -9.
int QVLStd_systemCommand(const char* appId, int command, const char* text, int reserved);
// 1 when the self-upgrade program is installed beside the store's own folder.
int QVLStd_hasUpgrader();
// Brings the installer's window forward: 0, or -1.
int QVLStd_bringInstallerToFront();
