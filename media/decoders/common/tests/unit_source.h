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

}  // namespace decoder_test
