// The test filter libraries' knobs and records, reached by the tests
// through the libraries' extra exports (the builder sees only
// CreateMvxFilter). A test keeps its own handle on a library, so its state
// outlives the builder's loads and frees.
#pragma once
#include <atomic>
#include <cstdint>

#include "dshow.h"
#include "mvx_filter.h"

// The test source: one 16 x 16 RGB565 video pin and one 8 kHz mono PCM
// audio pin, both with 40 ms samples.
struct MvxTestSourceConfig {
  int32_t pins = 3;  // bit 0 the video pin, bit 1 the audio pin
  int32_t samples = 25;  // per pin
  uint16_t colour = 0xF800;
  int64_t durationMs = 60000;
  HRESULT openResult = S_OK;    // OpenResource(url, 1)
  HRESULT reopenResult = S_OK;  // OpenResource(url, 0)
  HRESULT setPositionResult = S_OK;
  int64_t seekPositionMs = 0;  // what GetSeekPosition answers
  int32_t videoComponent = 3;  // GetComponentID(2)
  int32_t audioComponent = 6;  // GetComponentID(3)
};

struct MvxTestSourceRecord {
  std::atomic<int32_t> alive{0}, created{0}, terms{0};
  std::atomic<int32_t> mode{-1}, canvasRight{-1}, rotation{-1};
  std::atomic<int32_t> opens{0}, reopens{0}, plays{0}, resumes{0}, resumeSeeks{0};
  std::atomic<int64_t> lastPositionMs{-1};
  std::atomic<DWORD> openTicks[16] = {};  // GetTickCount of the first opens
};

struct MvxTestDecoderRecord {
  std::atomic<int32_t> alive{0}, created{0}, mode{-1};
  std::atomic<int32_t> rotation{-1}, durationMs{-1};
  std::atomic<int32_t> samples{0};  // transformed
};

extern "C" {
typedef void (*MvxTestSourceSetup_t)(const MvxTestSourceConfig* config);
typedef MvxTestSourceRecord* (*MvxTestSourceRecord_t)();
// Calls the live source's callback; -2 without a source or callback.
typedef int (*MvxTestSourceFire_t)(int event, intptr_t param1, intptr_t param2);
typedef MvxTestDecoderRecord* (*MvxTestDecoderRecord_t)();
}

#define MVX_TEST_EXPORT extern "C" __attribute__((visibility("default")))

// What every test filter does the same way at the common level: the
// object is its DirectShow filter (`Filter`), Destroy deletes it, and the
// callback is kept for the filter to report through.
template <class Level, class Filter>
class MvxTestFilter : public Level, public Filter {
 public:
  explicit MvxTestFilter(REFCLSID clsid) : Filter("test filter", nullptr, clsid) {}
  void Term() override {}
  void Destroy() override { delete this; }
  HRESULT QueryInterfaceX(REFIID iid, void** out) override {
    if (!out || !IsEqualGUID(iid, IID_IBaseFilter)) return E_FAIL;
    *out = static_cast<IBaseFilter*>(this);
    return S_OK;
  }
  void SetCallback(MvxFilterCallback callback, void* context) override {
    m_callback = callback;
    m_context = context;
  }

 protected:
  int report(int event, intptr_t param1, intptr_t param2) {
    return m_callback ? m_callback(m_context, event, param1, param2) : -2;
  }

 private:
  MvxFilterCallback m_callback = nullptr;
  void* m_context = nullptr;
};

template <class T>
HRESULT MvxTestCreate(IMvxFilter** filter) {
  if (!filter) return E_POINTER;
  *filter = new T;
  return S_OK;
}
