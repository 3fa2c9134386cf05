// The decoder filter frame: negotiation, allocator sizing, streaming and the two transforms.
#include "decoder_filter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"

const DecoderFilterClass kMPEG4DecoderFilterClass = {
    u"MPEG4 Decoder Filter",
    {0x7DD078A6, 0x6679, 0x4388, {0xAC, 0xFD, 0xA7, 0x32, 0xEF, 0x94, 0xCD, 0xCF}},
    "Module\\MPEG4DecoderFilter"};
const DecoderFilterClass kH264DecoderFilterClass = {
    u"Ostrel H264 Decoder Filter",
    {0x7DD078A6, 0x6679, 0x4388, {0xAC, 0xFD, 0xA7, 0x32, 0xEF, 0x94, 0xCD, 0xC2}},
    "Module\\H264DecoderFilter"};
const DecoderFilterClass kAACDecoderFilterClass = {
    u"Ostrel AAC Decoder Filter",
    {0x5B5B62C1, 0xD271, 0x4762, {0x91, 0x53, 0x7F, 0xD6, 0xCF, 0x20, 0x42, 0xD4}},
    "Module\\AACDecoderFilter"};

CDecoderTransform::CDecoderTransform(const DecoderFilterClass& cls, CDecoderImpl* impl)
    : CTransformFilter(cls.name, nullptr, cls.clsid), m_class(cls), m_pImpl(impl) {}

CDecoderTransform::~CDecoderTransform() { delete m_pImpl; }

HRESULT CDecoderTransform::CheckInputType(const CMediaType* in) {
  if (!m_pImpl || !in) return E_POINTER;
  // Only the format type: major type and subtype are left to the implementation's checks.
  if (!IsEqualGUID(*in->FormatType(), m_pImpl->GetInputFormatType())) return E_INVALIDARG;
  // Every accepted input type replaces the kept input format and rebuilds the output format.
  return m_pImpl->SetInputFormat(in->Format(), in->FormatLength());
}

HRESULT CDecoderTransform::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if (!m_pImpl || !in || !out) return E_POINTER;
  HRESULT hr = m_pImpl->CheckMediaFormat(out->Subtype(), in->Format(), in->FormatLength());
  if (FAILED(hr)) return hr;
  if (!IsEqualGUID(*out->Type(), m_pImpl->GetOutputMajorType())) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!IsEqualGUID(*out->FormatType(), m_pImpl->GetOutputFormatType())) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CDecoderTransform::GetMediaType(int position, CMediaType* type) {
  if (!m_pImpl || !type) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  const GUID major = m_pImpl->GetOutputMajorType(), subtype = m_pImpl->GetOutputSubtype(),
             format = m_pImpl->GetOutputFormatType();
  type->SetType(&major);
  type->SetSubtype(&subtype);
  type->SetFormatType(&format);
  type->SetSampleSize(m_pImpl->GetOutputBufferSize());
  type->SetTemporalCompression(FALSE);
  uint32_t length = 0;
  HRESULT hr = m_pImpl->GetOutputFormat(0, nullptr, &length);
  if (FAILED(hr)) return hr;
  BYTE* block = type->AllocFormatBuffer(length);
  if (!block && length != 0) return E_OUTOFMEMORY;
  if (block) m_pImpl->GetOutputFormat(0, block, &length);
  return S_OK;
}

HRESULT CDecoderTransform::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!m_pImpl || !allocator || !request) return E_POINTER;
  if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
  request->cBuffers = 1;
  request->cbAlign = 1;
  request->cbBuffer = static_cast<LONG>(m_pImpl->GetOutputBufferSize());
  if (request->cbBuffer == 0) {
    // No size of our own: as large as the buffers the input arrives in.
    IMemAllocator* upstream = nullptr;
    HRESULT hr = m_pInput->GetAllocator(&upstream);
    if (FAILED(hr)) return hr;
    ALLOCATOR_PROPERTIES props{};
    hr = upstream->GetProperties(&props);
    upstream->Release();
    if (FAILED(hr)) return hr;
    request->cbBuffer = props.cbBuffer;
  }
  if (request->cbBuffer <= 0) {
    // Neither side knows a size: a connection without buffers is refused, not asserted.
    char line[256];
    std::snprintf(line, sizeof line, "%s: DEBUGCHK failed in file %s at line %d \r\n", "Unknown", m_class.module, __LINE__);
    OutputDebugStringW(std::u16string(line, line + std::strlen(line)).c_str());
    return E_FAIL;
  }
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cBuffers > kDecoderMaxBuffers ? E_INVALIDARG : S_OK;
}

HRESULT CDecoderTransform::StartStreaming() {
  if (!m_pImpl) return E_POINTER;
  HRESULT hr = m_pImpl->Initialize();
  return FAILED(hr) ? hr : S_OK;
}

// The codec instance stays until the next Initialize replaces it or the filter goes.
HRESULT CDecoderTransform::StopStreaming() { return m_pImpl ? S_OK : E_POINTER; }

HRESULT CDecoderTransform::DecodeSample(IMediaSample* in, IMediaSample* out, int32_t* keyFrame) {
  if (!m_pImpl || !in || !out) return E_POINTER;
  BYTE* input = nullptr;
  BYTE* output = nullptr;
  HRESULT hr = in->GetPointer(&input);
  if (FAILED(hr)) return hr;
  hr = out->GetPointer(&output);
  if (FAILED(hr)) return hr;
  const LONG inputLength = in->GetActualDataLength(), outputSize = out->GetSize();
  if (inputLength < 0 || outputSize < 0) return E_INVALIDARG;
  uint32_t length = static_cast<uint32_t>(outputSize);
  hr = m_pImpl->Decode(input, static_cast<uint32_t>(inputLength), output, &length, keyFrame);
  if (FAILED(hr)) {
    NotifyEvent(EC_ERRORABORT, hr, 0);
    m_pOutput->DeliverEndOfStream();
    return hr;
  }
  // S_FALSE: this sample yields nothing to deliver.
  if (hr != S_OK) return hr;
  // A decoder claiming more than the buffer holds is refused rather than believed.
  if (length > static_cast<uint32_t>(outputSize)) return E_UNEXPECTED;
  return out->SetActualDataLength(static_cast<LONG>(length));
}

// ---- Audio ----

void CAudioDecoderFilter::Init(int32_t mode, const MvxFilterCanvas*) {
  m_nDisplayMode = mode;
  if (m_pImpl) m_pImpl->SetMode(mode);
}

HRESULT CAudioDecoderFilter::Transform(IMediaSample* in, IMediaSample* out) {
  if (!m_pImpl || !in || !out) return E_POINTER;
  LONGLONG from = 0, to = 0;
  const bool spanned = in->GetMediaTime(&from, &to) == S_OK;
  m_pImpl->KeepSpan(spanned, from, to);
  HRESULT hr = DecodeSample(in, out, nullptr);
  if (hr != S_OK) return hr;
  if (spanned) {
    // The block plays from its first kept sound for as long as what was kept; a run cut away
    // whole gives nothing.
    const LONG bytes = out->GetActualDataLength();
    const WAVEFORMATEX* w = reinterpret_cast<const WAVEFORMATEX*>(m_pOutput->CurrentMediaType().Format());
    if (bytes <= 0 || !w || m_pOutput->CurrentMediaType().FormatLength() < sizeof(WAVEFORMATEX) ||
        w->nAvgBytesPerSec == 0)
      return S_FALSE;
    REFERENCE_TIME start = 0, stop = 0;
    if (in->GetTime(&start, &stop) == S_OK) {
      start += m_pImpl->KeptStart();
      stop = start + static_cast<REFERENCE_TIME>(bytes) * 10000000 / w->nAvgBytesPerSec;
      out->SetTime(&start, &stop);
    }
    out->SetMediaTime(nullptr, nullptr);
  }
  out->SetSyncPoint(TRUE);
  if (m_pCallback) m_pCallback(m_pCallbackContext, eMVX_FEVENT_AUDIO_SAMPLE, reinterpret_cast<intptr_t>(out), 0);
  return S_OK;
}

// ---- Video ----

void CVideoDecoderFilter::Init(int32_t mode, const MvxFilterCanvas* canvas) {
  m_nDisplayMode = mode;
  if (canvas) m_canvas = *canvas;
  if (!m_pImpl) return;
  m_pImpl->SetMode(mode);
  videoImpl()->SetPictureSize(m_canvas.m_nRight - m_canvas.m_nLeft, m_canvas.m_nBottom - m_canvas.m_nTop);
}

void CVideoDecoderFilter::SetRotation(int32_t degrees) {
  m_nRotation = degrees;
  if (m_pImpl) videoImpl()->SetRotation(degrees);
}

HRESULT CVideoDecoderFilter::Transform(IMediaSample* in, IMediaSample* out) {
  if (!m_pImpl || !in || !out) return E_POINTER;
  if (in->IsDiscontinuity() == S_OK) videoImpl()->ResetKeyFrame();
  int32_t keyFrame = 0;
  HRESULT hr = DecodeSample(in, out, &keyFrame);
  if (hr != S_OK) return hr;
  // A preroll picture is decoded for the pictures that refer to it, never shown.
  if (in->IsPreroll() == S_OK) return S_FALSE;
  out->SetSyncPoint(keyFrame != 0);
  return S_OK;
}
