// The decoder filter frame shared by the three decoder libraries: one CTransformFilter joined
// to the decoder level of IMvxFilter, an implementation object behind it, media-type
// negotiation, allocator sizing and the per-sample transform.
//
// The filter object is IMvxFilter first (its table is what CreateMvxFilter hands out), then the
// DirectShow filter. It lives until Destroy or, once its IBaseFilter is in a graph, until the
// graph releases it. The implementation is created with the filter, owned by it, and reached
// only under the base class's locks (negotiation on the filter lock, Transform on the receive
// lock, which StartStreaming and StopStreaming also take).
#pragma once
#include <cstdint>
#include <new>

#include "decoder_impl.h"
#include "mvx_filter.h"
#include "streams.h"

// One row per decoder library: the friendly name (also the base class's name and GetName's
// answer), the class id the base class reports and the module named in assertion texts.
struct DecoderFilterClass {
  const char16_t* name;
  CLSID clsid;
  const char* module;
};
extern const DecoderFilterClass kMPEG4DecoderFilterClass;
extern const DecoderFilterClass kH264DecoderFilterClass;
extern const DecoderFilterClass kAACDecoderFilterClass;

// ERROR_NOT_FOUND as an HRESULT: the input is not this codec or the output subtype is not ours.
constexpr HRESULT kDecoderNotFound = static_cast<HRESULT>(0x80070490L);
// Allocators granting more buffers than this are refused.
constexpr LONG kDecoderMaxBuffers = 10;

// The DirectShow half: the six negotiation overrides, common to every decoder.
class CDecoderTransform : public CTransformFilter {
 public:
  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;

 protected:
  // Takes `impl` (which may be null when its allocation failed: every override then answers
  // E_POINTER).
  CDecoderTransform(const DecoderFilterClass& cls, CDecoderImpl* impl);
  ~CDecoderTransform() override;

  // Transform's shared steps: the two buffers, then Decode into the output; on success the
  // output's length is set. `keyFrame` null for decoders that report none. A failed decode ends
  // the stream: the source stops delivering when its sample is refused, so the graph hears of the
  // failure here and the renderer gets its end of stream.
  HRESULT DecodeSample(IMediaSample* in, IMediaSample* out, int32_t* keyFrame);

  const DecoderFilterClass& m_class;
  CDecoderImpl* m_pImpl;
  MvxFilterCallback m_pCallback = nullptr;
  void* m_pCallbackContext = nullptr;
  int32_t m_nDisplayMode = 65535;
};

// The IMvxFilter half on top, at the level the library exports (decoder or video decoder).
template <class Level>
class CDecoderFilter : public Level, public CDecoderTransform {
 public:
  void Term() override {}
  void Destroy() override { delete static_cast<CTransformFilter*>(this); }
  LPCWSTR GetName() override { return m_class.name; }
  HRESULT QueryInterfaceX(REFIID iid, void** out) override {
    if (!out || !IsEqualGUID(iid, IID_IBaseFilter)) return E_FAIL;
    *out = static_cast<IBaseFilter*>(this);
    return S_OK;
  }
  void SetCallback(MvxFilterCallback callback, void* context) override {
    m_pCallback = callback;
    m_pCallbackContext = context;
  }
  IPin* GetInputPin() override { return GetPin(0); }
  IPin* GetOutputPin() override { return GetPin(1); }

 protected:
  CDecoderFilter(const DecoderFilterClass& cls, CDecoderImpl* impl) : CDecoderTransform(cls, impl) {}
};

// The audio decoder's filter: every output is a sync point and is reported through the callback
// (event 2) before the base class delivers it, so the builder counts the play position.
class CAudioDecoderFilter : public CDecoderFilter<IMvxDecoderFilter> {
 public:
  CAudioDecoderFilter(const DecoderFilterClass& cls, CDecoderImpl* impl) : CDecoderFilter(cls, impl) {}
  void Init(int32_t mode, const MvxFilterCanvas* canvas) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
};

// The video decoders' filter: the canvas gives the picture size, the rotation goes to the
// implementation, and a discontinuity makes it wait for the next key frame.
class CVideoDecoderFilter : public CDecoderFilter<IMvxVideoDecoderFilter> {
 public:
  CVideoDecoderFilter(const DecoderFilterClass& cls, CVideoDecoderImpl* impl) : CDecoderFilter(cls, impl) {}
  void Init(int32_t mode, const MvxFilterCanvas* canvas) override;
  void SetRotation(int32_t degrees) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

 protected:
  CVideoDecoderImpl* videoImpl() { return static_cast<CVideoDecoderImpl*>(m_pImpl); }
  MvxFilterCanvas m_canvas{};
};

// The body of a video decoder library's CreateMvxFilter: the video frame around a new `Impl`.
template <class Impl>
HRESULT CreateVideoDecoderFilter(const DecoderFilterClass& cls, IMvxFilter** filter) {
  if (!filter) return E_POINTER;
  IMvxFilter* made = new (std::nothrow) CVideoDecoderFilter(cls, new (std::nothrow) Impl);
  if (!made) return E_FAIL;
  *filter = made;
  return S_OK;
}
