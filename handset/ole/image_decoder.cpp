// The decoder the factory makes over a stream.
#include "image_decoder.h"

#include <algorithm>

namespace hs {
namespace ole {

ImageDecoder::~ImageDecoder() {
  if (sink_) sink_->Release();
}

// The decoder owns the bytes; a GIF is walked here so that its frame count and delays are known
// before any decoding.
HRESULT ImageDecoder::init(std::vector<uint8_t>&& data) {
  data_ = std::move(data);
  format_ = sniff(data_.data(), data_.size());
  if (format_ == Format::Unknown) return IMGERR_CODECNOTFOUND;
  // Data in the other formats is not checked until Decode.
  return format_ == Format::Gif ? gif_.open(data_.data(), data_.size()) : S_OK;
}

HRESULT ImageDecoder::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IImageDecoder))
    return give(static_cast<IImageDecoder*>(this), object);
  return refuse(object);
}

// Releases any sink still held without calling EndSink on it.
HRESULT ImageDecoder::TerminateDecoder() {
  // The data stays until the decoder goes: the GIF frames refer to it.
  if (sink_) sink_->Release();
  sink_ = nullptr;
  return S_OK;
}

HRESULT ImageDecoder::BeginDecode(IImageSink* sink, void*) {
  if (!sink) return E_INVALIDARG;
  // Only one decode runs at a time: a second BeginDecode before EndDecode or TerminateDecoder is
  // refused.
  if (sink_) return IMGERR_OBJECTBUSY;
  sink->AddRef();
  sink_ = sink;
  return S_OK;
}

// Decodes the whole active frame afresh on every call and pushes it to the sink in one piece.
HRESULT ImageDecoder::Decode() {
  if (!sink_) return E_UNEXPECTED;
  Pixels frame;
  HRESULT hr;
  if (format_ == Format::Gif) {
    // A GIF renders the selected frame; other formats ignore active_ and decode their only frame.
    hr = gif_.render(active_, frame);
  } else {
    Format format;
    hr = decodeFirstFrame(data_.data(), data_.size(), format, frame);
  }
  if (FAILED(hr)) return hr;
  ImageInfo info;
  // rawFormatOf reports the format that init found.
  describe(frame, rawFormatOf(format_), &info);
  RECT whole{0, 0, static_cast<LONG>(frame.width), static_cast<LONG>(frame.height)};
  // Passed as a separate copy because BeginSink may rewrite it; the push still covers the whole
  // frame.
  RECT subarea = whole;
  hr = sink_->BeginSink(&info, &subarea);
  if (FAILED(hr)) return hr;
  BitmapData data{frame.width, frame.height, static_cast<INT>(frame.stride), frame.format, frame.bytes.data(), 0};
  // The pixels belong to the local frame, so the sink must copy them during this call; TRUE is the
  // last-pass flag.
  return sink_->PushPixelData(&whole, &data, TRUE);
}

HRESULT ImageDecoder::EndDecode(HRESULT status) {
  if (!sink_) return E_UNEXPECTED;
  // The sink is released even when EndSink fails, so a new BeginDecode can follow.
  HRESULT hr = sink_->EndSink(status);
  sink_->Release();
  sink_ = nullptr;
  return hr;
}

HRESULT ImageDecoder::GetFrameDimensionsCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  *count = 1;
  return S_OK;
}

HRESULT ImageDecoder::GetFrameDimensionsList(GUID* dimensions, UINT count) {
  if (!dimensions || count != 1) return E_INVALIDARG;
  // FrameDimensionTime for a GIF, FrameDimensionPage for anything else.
  dimensions[0] = dimension();
  return S_OK;
}

HRESULT ImageDecoder::GetFrameCount(const GUID* dimension, UINT* count) {
  if (!dimension || !count || !IsEqualGUID(*dimension, this->dimension())) return E_INVALIDARG;
  *count = frames();
  return S_OK;
}

HRESULT ImageDecoder::SelectActiveFrame(const GUID* dimension, UINT index) {
  if (!dimension || !IsEqualGUID(*dimension, this->dimension())) return E_INVALIDARG;
  // For data other than GIF, only index 0 is valid.
  if (index >= frames()) return IMGERR_NOFRAME;
  active_ = index;
  return S_OK;
}

HRESULT ImageDecoder::GetPropertyItemSize(PROPID id, UINT* size) {
  if (!size) return E_INVALIDARG;
  if (id != PropertyTagFrameDelay || format_ != Format::Gif) return IMGERR_PROPERTYNOTFOUND;
  *size = static_cast<UINT>(sizeof(PropertyItem) + sizeof(LONG) * gif_.delays().size());
  return S_OK;
}

HRESULT ImageDecoder::GetPropertyItem(PROPID id, UINT size, PropertyItem* item) {
  UINT needed;
  HRESULT hr = GetPropertyItemSize(id, &needed);
  if (FAILED(hr)) return hr;
  if (!item || size < needed) return E_INVALIDARG;
  const std::vector<LONG>& delays = gif_.delays();
  // The values are written into the caller's buffer just after the header, and value points there,
  // so the item needs no other storage.
  LONG* values = reinterpret_cast<LONG*>(item + 1);
  std::copy(delays.begin(), delays.end(), values);
  item->id = id;
  item->length = static_cast<ULONG>(sizeof(LONG) * delays.size());
  item->type = PropertyTagTypeLong;
  item->value = values;
  return S_OK;
}

}  // namespace ole
}  // namespace hs
