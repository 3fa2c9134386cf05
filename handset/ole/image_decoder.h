// The factory's decoder over a stream: frame dimensions, counts, delays and decoding into a sink.
#pragma once
#include <vector>

#include "codecs.h"
#include "com_object.h"
#include "gif_animation.h"

namespace hs {
namespace ole {

class ImageDecoder final : public ComObject<IImageDecoder> {
 public:
  // Takes the encoded data; IMGERR_CODECNOTFOUND for data of no known format,
  // the walk's failure for a GIF whose frames cannot be told.
  HRESULT init(std::vector<uint8_t>&& data);

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT TerminateDecoder() override;
  HRESULT BeginDecode(IImageSink* sink, void* properties) override;
  HRESULT Decode() override;
  HRESULT EndDecode(HRESULT status) override;
  HRESULT GetFrameDimensionsCount(UINT* count) override;
  HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count) override;
  HRESULT GetFrameCount(const GUID* dimension, UINT* count) override;
  HRESULT SelectActiveFrame(const GUID* dimension, UINT index) override;
  HRESULT GetPropertyItemSize(PROPID id, UINT* size) override;
  HRESULT GetPropertyItem(PROPID id, UINT size, PropertyItem* item) override;

 private:
  ~ImageDecoder() override;
  const GUID& dimension() const { return format_ == Format::Gif ? FrameDimensionTime : FrameDimensionPage; }
  UINT frames() const { return format_ == Format::Gif ? gif_.frameCount() : 1; }

  std::vector<uint8_t> data_;
  Format format_ = Format::Unknown;
  GifAnimation gif_;
  UINT active_ = 0;
  IImageSink* sink_ = nullptr;
};

}  // namespace ole
}  // namespace hs
