// Module resources: a module exports a function answering one table of its resources ("hsResources",
// ce_resource.h); FindResourceW
// looks a resource up by type and id there, LoadResource hands out its bytes and LoadBitmapW makes a bitmap of
// a bitmap resource. The table is the module's own, but its bytes are read as outside input: every size and
// count is checked against the resource before use.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "internal.h"
#include "resources.h"
#include "windows.h"

namespace {

// A sane bound on the number of records a table may claim.
constexpr DWORD kMaxResources = 4096;

const HsResourceTable* tableOf(HMODULE module) {
  if (!module) module = GetModuleHandleW(nullptr);
  if (!module) return nullptr;
  auto table = reinterpret_cast<HsResourcesFunction>(dlsym(module, "hsResources"));
  return table ? table() : nullptr;
}

bool isNumber(LPCWSTR p) { return p && IS_INTRESOURCE(p); }
WORD numberOf(LPCWSTR p) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(p)); }

// The resources LoadResource has handed out, by record.
std::mutex& loadedLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<const HsResource*>& loaded() {
  static auto* v = new std::vector<const HsResource*>;
  return *v;
}

}  // namespace

namespace hs {

bool resourceBytes(HMODULE module, WORD type, WORD id, const uint8_t*& data, size_t& size) {
  HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!r) return false;
  const auto* e = reinterpret_cast<const HsResource*>(r);
  data = static_cast<const uint8_t*>(e->data);
  size = e->size;
  return data != nullptr;
}

const HsResource* resourceHolding(const void* data) {
  // Dialog templates come back to the handset as bare pointers: the resource they start tells their size.
  std::lock_guard<std::mutex> g(loadedLock());
  for (const HsResource* e : loaded())
    if (e->data == data) return e;
  return nullptr;
}

}  // namespace hs

extern "C" {

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!isNumber(name) || !isNumber(type)) {
    hs::setError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const HsResourceTable* table = tableOf(module);
  if (!table || !table->entries || table->count > kMaxResources) {
    hs::setError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  bool typeSeen = false;
  for (DWORD i = 0; i < table->count; ++i) {
    const HsResource& e = table->entries[i];
    if (e.type != numberOf(type)) continue;
    typeSeen = true;
    if (e.id == numberOf(name)) return reinterpret_cast<HRSRC>(const_cast<HsResource*>(&e));
  }
  hs::setError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    hs::setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto* e = reinterpret_cast<const HsResource*>(resource);
  {
    std::lock_guard<std::mutex> g(loadedLock());
    auto& v = loaded();
    if (std::find(v.begin(), v.end(), e) == v.end()) v.push_back(e);
  }
  return const_cast<void*>(e->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const HsResource*>(resource)->size : 0;
}

LPVOID LockResource(HGLOBAL data) { return data; }

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!isNumber(name) || !hs::resourceBytes(instance, 2, numberOf(name), data, size)) {
    hs::setError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  BITMAPINFOHEADER h;
  if (size < sizeof h) {
    hs::setError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  std::memcpy(&h, data, sizeof h);
  // Uncompressed rows of 16, 24 or 32 bits, after a header no larger than the resource.
  bool ok = h.biSize >= sizeof h && h.biSize <= size && h.biCompression == BI_RGB && h.biPlanes == 1 &&
            (h.biBitCount == 16 || h.biBitCount == 24 || h.biBitCount == 32) && h.biWidth > 0 &&
            h.biWidth <= 4096 && h.biHeight != 0 && h.biHeight >= -4096 && h.biHeight <= 4096;
  int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  int64_t stride = ((static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  if (!ok || static_cast<int64_t>(h.biSize) + stride * rows > static_cast<int64_t>(size)) {
    hs::setError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  BITMAPINFO info{};
  info.bmiHeader = h;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bm || !bits) return nullptr;
  std::memcpy(bits, data + h.biSize, static_cast<size_t>(stride * rows));
  return bm;
}

}  // extern "C"
