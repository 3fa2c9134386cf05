// Encoders to a stream: BMP, JPEG and PNG.
#include "image_encoder.h"

namespace hs {
namespace ole {

// Each entry ties an encoder class id to the format EndSink writes and to the name, file patterns
// and MIME type reported for it.
const EncoderKind kEncoders[3] = {
    {{0xDB5F59CD, 0x0E89, 0x425E, {0x88, 0x11, 0x28, 0x5F, 0xD5, 0xEC, 0xC9, 0x8D}}, Format::Bmp, u"BMP Encoder",
     u"*.BMP", u"image/bmp"},
    {{0xD4139929, 0x57E3, 0x4C28, {0x96, 0x2A, 0xBF, 0x1C, 0xAA, 0x8D, 0x39, 0x56}}, Format::Jpeg, u"JPEG Encoder",
     u"*.JPG;*.JPEG", u"image/jpeg"},
    {{0xE57DD119, 0xFA51, 0x4293, {0x88, 0x64, 0x2B, 0x50, 0x7D, 0xB2, 0x15, 0x92}}, Format::Png, u"PNG Encoder",
     u"*.PNG", u"image/png"},
};

// Holds a reference on the stream until TerminateEncoder or destruction; the stream must not be
// null.
ImageEncoder::ImageEncoder(const EncoderKind& kind, IStream* stream) : kind_(kind), stream_(stream) {
  stream_->AddRef();
}

// Ends the same way TerminateEncoder does, so the stream reference is dropped exactly once.
ImageEncoder::~ImageEncoder() { TerminateEncoder(); }

HRESULT ImageEncoder::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IImageEncoder))
    return give(static_cast<IImageEncoder*>(this), object);
  if (IsEqualGUID(iid, IID_IImageSink)) return give(static_cast<IImageSink*>(this), object);
  return refuse(object);
}

// Also discards any picture being received; after this call, GetEncodeSink and BeginSink give
// E_UNEXPECTED.
HRESULT ImageEncoder::TerminateEncoder() {
  if (stream_) stream_->Release();
  stream_ = nullptr;
  sinking_ = false;
  canvas_ = Pixels{};
  return S_OK;
}

HRESULT ImageEncoder::GetEncodeSink(IImageSink** sink) {
  if (!sink) return E_INVALIDARG;
  *sink = nullptr;
  if (!stream_) return E_UNEXPECTED;
  // The encoder is its own sink; the caller receives a new reference to it.
  return give(static_cast<IImageSink*>(this), reinterpret_cast<void**>(sink));
}

HRESULT ImageEncoder::BeginSink(ImageInfo* info, RECT* subarea) {
  if (!info) return E_INVALIDARG;
  if (!stream_) return E_UNEXPECTED;
  // The pixels are kept as they come, unless in a format the component lacks.
  PixelFormatID format = isHandled(info->PixelFormat) ? info->PixelFormat : PixelFormat32bppARGB;
  HRESULT hr = canvas_.allocate(info->Width, info->Height, format);
  if (FAILED(hr)) return hr;
  info->PixelFormat = format;
  // Tells the source that the canvas takes its rows top-down and at full width.
  info->Flags |= SinkFlagsTopDown | SinkFlagsFullWidth;
  // The whole picture is requested, whatever area the source proposed.
  if (subarea) *subarea = RECT{0, 0, static_cast<LONG>(info->Width), static_cast<LONG>(info->Height)};
  sinking_ = true;
  return S_OK;
}

HRESULT ImageEncoder::PushPixelData(const RECT* rect, const BitmapData* data, BOOL) {
  if (!sinking_) return E_UNEXPECTED;
  return copyIn(canvas_, rect, data);
}

HRESULT ImageEncoder::EndSink(HRESULT status) {
  if (!sinking_) return E_UNEXPECTED;
  sinking_ = false;
  // The canvas is taken out first, so every way out leaves the encoder ready for a new BeginSink.
  Pixels canvas = std::move(canvas_);
  canvas_ = Pixels{};
  // A failure reported by the source discards the picture and writes nothing.
  if (FAILED(status)) return status;
  std::vector<uint8_t> encoded;
  // Any format other than BMP or JPEG is written as PNG.
  HRESULT hr = kind_.format == Format::Bmp    ? encodeBmp(canvas, encoded)
               : kind_.format == Format::Jpeg ? encodeJpeg(canvas, encoded)
                                              : encodePng(canvas, encoded);
  if (FAILED(hr)) return hr;
  ULONG written = 0;
  hr = stream_->Write(encoded.data(), static_cast<ULONG>(encoded.size()), &written);
  // A short write that returns no error code is reported as STG_E_MEDIUMFULL.
  return FAILED(hr) ? hr : written == encoded.size() ? S_OK : STG_E_MEDIUMFULL;
}

}  // namespace ole
}  // namespace hs
