// Test support for the decoder filters: a source filter whose one pin pushes given units (each
// the bytes of one sample) with a given media type, as the source filter's pins do.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "streams.h"

namespace decoder_test {

constexpr CLSID kUnitSourceClsid = {0xA1, 0xA2, 0xA3, {0, 0, 0, 0, 0, 0, 0, 0x47}};

// Pushes one sample per unit (each a run of access units), stamped from stream time 0. The first
// sample and those at the indexes in `breaks` are marked as discontinuities.
class UnitSource : public CSource {
 public:
  UnitSource(const CMediaType& type, std::vector<std::vector<uint8_t>> units, REFERENCE_TIME unitTime,
             std::vector<size_t> breaks = {})
      : CSource("units", nullptr, kUnitSourceClsid),
        m_type(type),
        m_units(std::move(units)),
        m_unitTime(unitTime),
        m_breaks(std::move(breaks)) {
    m_pin = new Pin(this);
  }
  IPin* pin() { return m_pin; }

 private:
  class Pin : public CSourceStream {
   public:
    explicit Pin(UnitSource* f) : CSourceStream("unit pin", &m_hr, f, u"Out"), m_owner(f) {}
    HRESULT GetMediaType(CMediaType* t) override {
      *t = m_owner->m_type;
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* r) override {
      r->cBuffers = 1;
      r->cbBuffer = 65535;
      ALLOCATOR_PROPERTIES got{};
      return a->SetProperties(r, &got);
    }
    HRESULT OnThreadCreate() override {
      m_next = 0;
      return S_OK;
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      if (m_next >= m_owner->m_units.size()) return S_FALSE;
      const std::vector<uint8_t>& unit = m_owner->m_units[m_next];
      BYTE* p = nullptr;
      s->GetPointer(&p);
      std::memcpy(p, unit.data(), unit.size());
      s->SetActualDataLength(static_cast<LONG>(unit.size()));
      REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_next) * m_owner->m_unitTime, end = start + m_owner->m_unitTime;
      s->SetTime(&start, &end);
      s->SetSyncPoint(TRUE);
      bool gap = m_next == 0;
      for (size_t b : m_owner->m_breaks) gap = gap || b == m_next;
      s->SetDiscontinuity(gap);
      ++m_next;
      return S_OK;
    }

   private:
    HRESULT m_hr = S_OK;
    UnitSource* m_owner;
    size_t m_next = 0;
  };

  CMediaType m_type;
  std::vector<std::vector<uint8_t>> m_units;
  REFERENCE_TIME m_unitTime;
  std::vector<size_t> m_breaks;
  Pin* m_pin;
};

// A filter graph in which a unit source feeds a decoder whose output the graph renders.
struct UnitGraph {
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;

  // S_OK once both filters are in the graph, connected, and the decoder's output rendered.
  HRESULT Build(UnitSource* source, IBaseFilter* decoder, LPCWSTR name, IPin* input, IPin* output) {
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, 1, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    if (FAILED(hr)) return hr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    if (FAILED(hr = graph->AddFilter(source, u"Units"))) return hr;
    if (FAILED(hr = graph->AddFilter(decoder, name))) return hr;
    if (FAILED(hr = graph->Connect(source->pin(), input))) return hr;
    return graph->Render(output);
  }
  // Runs the graph until it completes or aborts and stops it; the last event's code, 0 when
  // an event did not come within the time.
  LONG RunToEnd(LONG timeoutMs) {
    if (control->Run() != S_OK) return 0;
    LONG code = 0;
    intptr_t p1 = 0, p2 = 0;
    do {
      if (events->GetEvent(&code, &p1, &p2, timeoutMs) != S_OK) return 0;
      events->FreeEventParams(code, p1, p2);
    } while (code != EC_COMPLETE && code != EC_ERRORABORT);
    control->Stop();
    return code;
  }
  // The graph holds the decoder through its IBaseFilter and destroys it here, so this comes
  // before the decoder's library is freed.
  void Release() {
    if (events) events->Release();
    if (control) control->Release();
    if (graph) graph->Release();
    events = nullptr;
    control = nullptr;
    graph = nullptr;
  }
};

}  // namespace decoder_test
