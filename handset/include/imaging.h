// The handset's imaging component: pictures decoded from BMP, PNG, JPEG and GIF data, bitmaps, and encoders to streams.
#pragma once
#include "objbase.h"

// Pixel formats: bits 8-15 hold the bits per pixel.
typedef INT PixelFormatID;
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatExtended 0x00100000
#define PixelFormatCanonical 0x00200000
#define PixelFormatDontCare 0
#define PixelFormat1bppIndexed (1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat4bppIndexed (2 | (4 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat8bppIndexed (3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat16bppRGB555 (5 | (16 << 8) | PixelFormatGDI)
#define PixelFormat16bppRGB565 (6 | (16 << 8) | PixelFormatGDI)
#define PixelFormat16bppARGB1555 (7 | (16 << 8) | PixelFormatAlpha | PixelFormatGDI)
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
#define PixelFormat32bppPARGB (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)
#define PixelFormat48bppRGB (12 | (48 << 8) | PixelFormatExtended)
#define PixelFormat64bppARGB (13 | (64 << 8) | PixelFormatAlpha | PixelFormatCanonical | PixelFormatExtended)
#define PixelFormat64bppPARGB (14 | (64 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatExtended)
#define GetPixelFormatSize(format) ((UINT)(((format) >> 8) & 0xFF))

// Flags of ImageInfo: the picture has an alpha channel; and, given to a sink,
// how pixel data will come: rows from the top, whole rows at a time.
#define ImageFlagsHasAlpha 0x00000002
#define SinkFlagsTopDown 0x00010000
#define SinkFlagsBottomUp 0x00020000
#define SinkFlagsFullWidth 0x00040000

// The frame-delay property of animated pictures: one LONG a frame, in
// milliseconds (GIF's hundredths of a second times ten).
typedef ULONG PROPID;
#define PropertyTagFrameDelay 0x5100
#define PropertyTagTypeLong 4

// Errors of the imaging component, besides E_INVALIDARG, E_OUTOFMEMORY
// (also a picture larger than the handset decodes), E_FAIL (data that cannot
// be decoded: corrupt or truncated) and E_UNEXPECTED (calls out of order).
#define IMGERR_OBJECTBUSY ((HRESULT)0x80040201L)        // the bitmap is locked
#define IMGERR_BADUNLOCK ((HRESULT)0x80040202L)         // not the current lock
#define IMGERR_NOCONVERSION ((HRESULT)0x80040203L)      // a pixel format the component does not handle
#define IMGERR_CODECNOTFOUND ((HRESULT)0x80040204L)     // data of no known format, or no such encoder
#define IMGERR_NOFRAME ((HRESULT)0x80040205L)           // frame index beyond the frame count
#define IMGERR_PROPERTYNOTFOUND ((HRESULT)0x80040206L)  // the picture has no such property

// The factory's class, the interfaces, the picture formats (raw data formats)
// and the frame dimensions.
inline constexpr CLSID CLSID_ImagingFactory = {0xD7080FF9, 0x7CB7, 0x4B5B, {0x88, 0x93, 0x91, 0xA7, 0x14, 0xA4, 0x6D, 0x5B}};
inline constexpr IID IID_IImagingFactory = {0x5C7A0199, 0x199D, 0x43E8, {0x9E, 0xF3, 0x8C, 0x7E, 0xE5, 0xF7, 0xF3, 0x06}};
inline constexpr IID IID_IImage = {0x324872C0, 0x9955, 0x46FC, {0x92, 0x71, 0xA3, 0x5D, 0xA5, 0xA1, 0xB1, 0xCC}};
inline constexpr IID IID_IBitmapImage = {0xA2A5DEF3, 0x872C, 0x488A, {0x95, 0xFE, 0xEE, 0xF0, 0x98, 0x44, 0xBE, 0x1A}};
inline constexpr IID IID_IBasicBitmapOps = {0x06A2CFF6, 0x6DFD, 0x487D, {0xAD, 0x5B, 0xE9, 0x13, 0xAD, 0x9E, 0x48, 0x0E}};
inline constexpr IID IID_IImageSink = {0xF847F7B6, 0x3BAF, 0x43D3, {0xBB, 0x08, 0xF5, 0xF1, 0x70, 0x06, 0x82, 0x86}};
inline constexpr IID IID_IImageDecoder = {0xC3E9E488, 0xF35A, 0x401F, {0x86, 0x6B, 0xA6, 0xA7, 0xA9, 0xBE, 0xB5, 0xF3}};
inline constexpr IID IID_IImageEncoder = {0x4B2A8EE7, 0x8284, 0x4336, {0x9A, 0x5F, 0xE7, 0x6F, 0xDB, 0xDD, 0x6A, 0x16}};
inline constexpr GUID ImageFormatMemoryBMP = {0x3F2A1886, 0x2F3C, 0x4F6E, {0xAC, 0x93, 0x1B, 0x2B, 0x5C, 0xA4, 0xD3, 0x24}};
inline constexpr GUID ImageFormatBMP = {0x592166C9, 0x8876, 0x4A50, {0xA0, 0x3D, 0xC8, 0x97, 0x35, 0xE5, 0x5C, 0x94}};
inline constexpr GUID ImageFormatJPEG = {0xDCC52D9B, 0xA0E2, 0x49F5, {0xB4, 0x00, 0x11, 0xCE, 0xE5, 0xE7, 0x3D, 0xBF}};
inline constexpr GUID ImageFormatPNG = {0x1E12B191, 0xAAE9, 0x4663, {0xA0, 0x5C, 0x42, 0x3B, 0xD8, 0xF8, 0x71, 0x46}};
inline constexpr GUID ImageFormatGIF = {0x230084F4, 0x75A0, 0x4F42, {0xB9, 0xF3, 0xBB, 0x19, 0x03, 0xE7, 0x5A, 0x95}};
// Animated GIF frames run in time; every other picture has one page.
inline constexpr GUID FrameDimensionTime = {0x0610650E, 0x8199, 0x4E57, {0xB0, 0x9A, 0xF1, 0xA0, 0x23, 0xAA, 0x4D, 0xE5}};
inline constexpr GUID FrameDimensionPage = {0x39501ED8, 0x6CBF, 0x45F0, {0x82, 0x62, 0x4E, 0x74, 0x13, 0x05, 0xC8, 0x7E}};

typedef enum InterpolationHint {
  InterpolationHintDefault = 0,
  InterpolationHintNearestNeighbor = 1
} InterpolationHint;

// Who frees a buffer given to CreateImageFromBuffer once the image is made.
typedef enum BufferDisposalFlag {
  BufferDisposalFlagNone = 0,
  BufferDisposalFlagCoTaskMemFree = 2
} BufferDisposalFlag;

typedef enum DecoderInitFlag {
  DecoderInitFlagNone = 0,
  DecoderInitFlagNoBlock = 1,
  DecoderInitFlagBuiltIn1st = 2
} DecoderInitFlag;

typedef enum ImageLockMode {
  ImageLockModeRead = 1,
  ImageLockModeWrite = 2
} ImageLockMode;

// Resolutions are in dots per inch.
typedef struct ImageInfo {
  GUID RawDataFormat;
  PixelFormatID PixelFormat;
  UINT Width;
  UINT Height;
  UINT TileWidth;
  UINT TileHeight;
  double Xdpi;
  double Ydpi;
  UINT Flags;
} ImageInfo;

// Pixels in memory: Scan0 is the top row, Stride bytes lead to the next one.
typedef struct BitmapData {
  UINT Width;
  UINT Height;
  INT Stride;
  PixelFormatID PixelFormat;
  void* Scan0;
  UINT_PTR Reserved;
} BitmapData;

// A property of a picture; `value` points into the same block.
typedef struct PropertyItem {
  PROPID id;
  ULONG length;
  WORD type;
  void* value;
} PropertyItem;

// One installed encoder, as GetInstalledEncoders lists it.
typedef struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
} ImageCodecInfo;

// A picture that can describe and draw itself.
class IImage : public IUnknown {
 public:
  // Resolutions are 96 dpi.
  virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
  // Draws the source rectangle (hundredths of a millimetre at the picture's
  // resolution; null for the whole picture) scaled, nearest pixel, into the
  // destination rectangle of the device context. Pictures with alpha are
  // blended over what is there.
  virtual HRESULT Draw(HDC hdc, const RECT* dstRect, const RECT* srcRect) = 0;

 protected:
  ~IImage() = default;
};

// The pixels of a bitmap. One lock at a time; rows of a lock are 4-byte
// aligned. A lock in another pixel format converts (and, for writing, converts
// back at UnlockBits).
class IBitmapImage : public IUnknown {
 public:
  virtual HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* locked) = 0;
  virtual HRESULT UnlockBits(const BitmapData* locked) = 0;

 protected:
  ~IBitmapImage() = default;
};

// New bitmaps made from a bitmap, in its pixel format.
class IBasicBitmapOps : public IUnknown {
 public:
  // Counter-clockwise, by any multiple of 90 degrees (450 turns by 90).
  virtual HRESULT Rotate(float angle, InterpolationHint hints, IBitmapImage** result) = 0;
  // Nearest pixel; PixelFormatDontCare keeps the bitmap's format.
  virtual HRESULT Resize(UINT width, UINT height, PixelFormatID format, InterpolationHint hints,
                         IBitmapImage** result) = 0;

 protected:
  ~IBasicBitmapOps() = default;
};

// Where decoded pixels go (a bitmap) or pixels to encode go (an encoder).
// BeginSink sets info->PixelFormat to the format the sink keeps and, when
// given, the subarea to the whole picture; pixel data may come in any format
// the component handles and is converted.
class IImageSink : public IUnknown {
 public:
  virtual HRESULT BeginSink(ImageInfo* info, RECT* subarea) = 0;
  virtual HRESULT EndSink(HRESULT status) = 0;
  virtual HRESULT PushPixelData(const RECT* rect, const BitmapData* data, BOOL lastPass) = 0;

 protected:
  ~IImageSink() = default;
};

// Decodes the frames of encoded data into a sink: BeginDecode, Decode (which
// begins the sink and pushes the active frame whole), EndDecode (which ends it).
class IImageDecoder : public IUnknown {
 public:
  virtual HRESULT TerminateDecoder() = 0;
  virtual HRESULT BeginDecode(IImageSink* sink, void* properties) = 0;
  virtual HRESULT Decode() = 0;
  virtual HRESULT EndDecode(HRESULT status) = 0;
  virtual HRESULT GetFrameDimensionsCount(UINT* count) = 0;
  virtual HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count) = 0;
  virtual HRESULT GetFrameCount(const GUID* dimension, UINT* count) = 0;
  virtual HRESULT SelectActiveFrame(const GUID* dimension, UINT index) = 0;
  virtual HRESULT GetPropertyItemSize(PROPID id, UINT* size) = 0;
  virtual HRESULT GetPropertyItem(PROPID id, UINT size, PropertyItem* item) = 0;

 protected:
  ~IImageDecoder() = default;
};

// Encodes what its sink receives into the stream when the sink ends.
class IImageEncoder : public IUnknown {
 public:
  virtual HRESULT TerminateEncoder() = 0;
  virtual HRESULT GetEncodeSink(IImageSink** sink) = 0;

 protected:
  ~IImageEncoder() = default;
};

class IImagingFactory : public IUnknown {
 public:
  // A picture decoded from the file at a handset path (its first frame).
  virtual HRESULT CreateImageFromFile(const WCHAR* fileName, IImage** image) = 0;
  // A picture decoded from the buffer at once; the picture keeps nothing of
  // the buffer. With BufferDisposalFlagCoTaskMemFree a picture made takes the
  // buffer and frees it; on failure the caller keeps it.
  virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                        IImage** image) = 0;
  // A bitmap of zeros in one of the formats 16bppRGB555, 16bppRGB565,
  // 24bppRGB, 32bppRGB and 32bppARGB (the formats pictures decode to).
  virtual HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) = 0;
  // A bitmap copy of a picture of this component, scaled (nearest pixel) to
  // width x height (0 x 0: its own size) in the format (DontCare: its own).
  virtual HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                        InterpolationHint hints, IBitmapImage** bitmap) = 0;
  // A decoder of the data from the stream's position to its end, read at once.
  virtual HRESULT CreateImageDecoder(IStream* stream, DecoderInitFlag flags, IImageDecoder** decoder) = 0;
  virtual HRESULT CreateImageEncoderToStream(const CLSID* clsid, IStream* stream, IImageEncoder** encoder) = 0;
  // The encoders (BMP, JPEG, PNG) in one block from CoTaskMemAlloc.
  virtual HRESULT GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) = 0;

 protected:
  ~IImagingFactory() = default;
};
