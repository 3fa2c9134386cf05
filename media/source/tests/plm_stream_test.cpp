// The source filter's output pin made by hand, before the filter gives it a type or a duration:
// its seeking interface's defaults and rate, its buffer answers; and FourCCToText.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plm_source_filter.h"

namespace {

TEST(PlmSourceStream, SeekingDefaultsRateAndBuffers) {
  auto* filter = new CPlmSourceFilter();
  filter->NonDelegatingAddRef();
  HRESULT hr = S_OK;
  auto* pin = new CPlmSourceStream("Output Pin", &hr, filter, u"Audio Out", 1);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(filter->GetPinCount(), 1);
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  LONGLONG duration = 0, stop = 0;
  seeking->GetDuration(&duration);
  seeking->GetStopPosition(&stop);
  EXPECT_EQ(duration, 600000000);  // 60 seconds until the filter says otherwise
  EXPECT_EQ(stop, 600000000);
  pin->SetRtDuration(2064);
  seeking->GetDuration(&duration);
  EXPECT_EQ(duration, 20640000);

  EXPECT_EQ(seeking->SetRate(1.0), E_INVALIDARG);
  EXPECT_EQ(seeking->SetRate(0.5), E_INVALIDARG);
  double rate = 0;
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(seeking->SetRate(2.0), S_OK);  // no thread yet: nothing to restart
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 2.0);
  // A stop before the current position, and one after it, without a thread.
  LONGLONG at = 0;
  EXPECT_EQ(seeking->SetPositions(nullptr, 0, &at, AM_SEEKING_AbsolutePositioning), S_OK);
  seeking->Release();

  HRESULT made = S_OK;
  auto* allocator = new CMemAllocator("allocator", nullptr, &made);
  allocator->NonDelegatingAddRef();
  ALLOCATOR_PROPERTIES request{};
  EXPECT_EQ(pin->DecideBufferSize(nullptr, &request), E_POINTER);
  EXPECT_EQ(pin->DecideBufferSize(allocator, nullptr), E_POINTER);
  // A type without a sample size asks for nothing and fails.
  CMediaType type;
  type.InitMediaType();
  type.SetVariableSize();
  pin->SetType(type);
  EXPECT_EQ(pin->DecideBufferSize(allocator, &request), E_FAIL);
  type.SetSampleSize(65535);
  pin->SetType(type);
  EXPECT_EQ(pin->DecideBufferSize(allocator, &request), S_OK);
  ALLOCATOR_PROPERTIES granted{};
  allocator->GetProperties(&granted);
  EXPECT_EQ(granted.cBuffers, 1);
  EXPECT_EQ(granted.cbBuffer, 65535);
  allocator->Release();
  // A fetch without a demuxer.
  EXPECT_EQ(filter->FetchSample(1, nullptr), E_POINTER);
  filter->Release();  // the pin goes with its filter
}

TEST(PlmSourceFilter, FourCCToText) {
  struct Case {
    uint32_t code;
    int length;
    const char* text;
  } cases[] = {{0x61766331, 4, "avc1"}, {0x6D700A00, 4, "mp.."}, {0x61766331, 2, "av"}, {0x61766331, 6, "avc1.."},
               {0x61766331, 0, nullptr}, {0x61766331, -3, nullptr}};
  for (const Case& c : cases) {
    char* text = CPlmSourceFilter::FourCCToText(c.code, c.length);
    if (!c.text) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(text), c.text);
    }
    std::free(text);
  }
}

}  // namespace
