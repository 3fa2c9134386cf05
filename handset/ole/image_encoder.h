// Encoders to a stream (BMP, JPEG, PNG) that are their own sinks and write when the sink ends.
#pragma once
#include "codecs.h"
#include "com_object.h"

namespace hs {
namespace ole {

// The installed encoders, in the order GetInstalledEncoders lists them.
struct EncoderKind {
  CLSID clsid;
  Format format;
  const WCHAR* name;
  const WCHAR* extension;
  const WCHAR* mimeType;
};
extern const EncoderKind kEncoders[3];

class ImageEncoder final : public ComObject<IImageEncoder, IImageSink> {
 public:
  ImageEncoder(const EncoderKind& kind, IStream* stream);

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT TerminateEncoder() override;
  HRESULT GetEncodeSink(IImageSink** sink) override;

  HRESULT BeginSink(ImageInfo* info, RECT* subarea) override;
  HRESULT EndSink(HRESULT status) override;
  HRESULT PushPixelData(const RECT* rect, const BitmapData* data, BOOL lastPass) override;

 private:
  ~ImageEncoder() override;

  const EncoderKind& kind_;
  IStream* stream_;
  bool sinking_ = false;
  Pixels canvas_;
};

}  // namespace ole
}  // namespace hs
