// Component objects: initialisation, class creation, interfaces, the task
// allocator, memory streams and the encoder list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"

using namespace ole_test;

// A second initialisation on the same thread reports S_FALSE and a mode of 2 is refused; the two
// uninitialisations balance the two successful calls, so the next call is a first one again.
TEST(Com, InitialisationIsCountedPerThread) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, 2), E_INVALIDARG);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(Com, CreateInstanceKnowsOnlyTheImagingFactory) {
  // The out pointer starts non-null, so the test can see that a failed creation clears it.
  void* object = reinterpret_cast<void*>(1);
  // Passing an interface ID as the class is refused as an unregistered class.
  EXPECT_EQ(CoCreateInstance(IID_IImage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // A context of 0 is refused even for the imaging factory.
  EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, 0, IID_IImagingFactory, &object), REGDB_E_CLASSNOTREG);
  Held<IImagingFactory> outer(factory());
  // A non-null outer object asks for aggregation, which the factory refuses.
  EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, outer.get(), CLSCTX_INPROC_SERVER, IID_IImagingFactory, &object),
            CLASS_E_NOAGGREGATION);
  // The factory class exists but does not answer IImage, and the out pointer is cleared.
  EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImage, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // A null out pointer is refused before anything is created.
  EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory, nullptr),
            E_POINTER);
}

// Which interfaces each kind of object answers for, and that they all lead
// back to one identity.
TEST(Com, PicturesAndBitmapsAnswerForTheirInterfaces) {
  Held<IImagingFactory> f(factory());
  Bytes png = convertTo(pattern(4, 3), "png:");
  Held<IImage> picture;
  ASSERT_EQ(f->CreateImageFromBuffer(png.data(), static_cast<UINT>(png.size()), BufferDisposalFlagNone, picture.out()),
            S_OK);
  Held<IBitmapImage> bitmap;
  ASSERT_EQ(f->CreateNewBitmap(4, 3, PixelFormat16bppRGB565, bitmap.out()), S_OK);

  const IID* all[] = {&IID_IImage, &IID_IBitmapImage, &IID_IImageSink, &IID_IBasicBitmapOps};
  for (const IID* iid : all) {
    void* p = nullptr;
    // A picture decoded from a buffer answers only IImage, while a bitmap answers all four
    // interfaces.
    bool pictureHas = iid == &IID_IImage;
    EXPECT_EQ(picture->QueryInterface(*iid, &p), pictureHas ? S_OK : E_NOINTERFACE);
    if (p) static_cast<IUnknown*>(p)->Release();
    p = nullptr;
    ASSERT_EQ(bitmap->QueryInterface(*iid, &p), S_OK);
    void* identity = nullptr;
    ASSERT_EQ(static_cast<IUnknown*>(p)->QueryInterface(IID_IUnknown, &identity), S_OK);
    void* bitmapIdentity = nullptr;
    ASSERT_EQ(bitmap->QueryInterface(IID_IUnknown, &bitmapIdentity), S_OK);
    // Whichever interface it is reached through, IUnknown must return the same pointer for the
    // bitmap.
    EXPECT_EQ(identity, bitmapIdentity);
    static_cast<IUnknown*>(identity)->Release();
    static_cast<IUnknown*>(bitmapIdentity)->Release();
    static_cast<IUnknown*>(p)->Release();
  }
  void* p = nullptr;
  EXPECT_EQ(bitmap->QueryInterface(IID_IStream, &p), E_NOINTERFACE);
  // A null out pointer is refused.
  EXPECT_EQ(bitmap->QueryInterface(IID_IImage, nullptr), E_POINTER);
}

TEST(Com, ReferencesKeepObjectsAlive) {
  Held<IImagingFactory> f(factory());
  IBitmapImage* bitmap = nullptr;
  ASSERT_EQ(f->CreateNewBitmap(2, 2, PixelFormat24bppRGB, &bitmap), S_OK);
  // A new bitmap starts at one reference; QueryInterface adds one more, so after AddRef the two
  // releases leave 2 and then 1.
  EXPECT_EQ(bitmap->AddRef(), 2u);
  IImage* image = nullptr;
  ASSERT_EQ(bitmap->QueryInterface(IID_IImage, reinterpret_cast<void**>(&image)), S_OK);
  EXPECT_EQ(bitmap->Release(), 2u);
  EXPECT_EQ(bitmap->Release(), 1u);
  ImageInfo info{};
  EXPECT_EQ(image->GetImageInfo(&info), S_OK);  // still alive through the image
  // The last reference is held through IImage, so releasing it returns 0.
  EXPECT_EQ(image->Release(), 0u);
}

TEST(Com, TaskAllocator) {
  // A zero-byte request still returns a block that can be freed, and freeing null is allowed.
  void* block = CoTaskMemAlloc(0);
  EXPECT_NE(block, nullptr);
  CoTaskMemFree(block);
  block = CoTaskMemAlloc(100);
  ASSERT_NE(block, nullptr);
  std::memset(block, 7, 100);
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
}

TEST(MemoryStream, WritesSeeksReadsAndGrows) {
  IStream* raw = nullptr;
  // Only a null handle is accepted, so the stream allocates its own memory.
  EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HANDLE>(1), TRUE, &raw), E_INVALIDARG);
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &raw), S_OK);
  Held<IStream> s(raw);
  ULONG n = 0;
  EXPECT_EQ(s->Write("hello", 5, &n), S_OK);
  EXPECT_EQ(n, 5u);
  LARGE_INTEGER move{};
  ULARGE_INTEGER at{};
  move.QuadPart = 3;
  // Seeking 3 past the end of 5 bytes gives position 8; the write there makes the size 9, and
  // bytes 5 to 7 read as zeros.
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_END, &at), S_OK);  // past the end
  EXPECT_EQ(at.QuadPart, 8u);
  EXPECT_EQ(s->Write("!", 1, &n), S_OK);
  STATSTG stat{};
  EXPECT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 9u);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(stat.pwcsName, nullptr);

  move.QuadPart = 0;
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  char buf[16] = {};
  EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
  ASSERT_EQ(n, 9u);
  EXPECT_EQ(std::string(buf, 9), std::string("hello\0\0\0!", 9));  // the gap reads as zeros
  EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(n, 0u);

  // From position 9 after the read, -10 would go before the start and is refused, while -2 gives
  // 7.
  move.QuadPart = -10;
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
  move.QuadPart = -2;
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_CUR, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 7u);
  // 7 is not one of the seek origins.
  EXPECT_EQ(s->Seek(move, 7, &at), STG_E_INVALIDFUNCTION);
  // Seeking far beyond the end is allowed, but writing there is refused as too large.
  move.QuadPart = static_cast<LONGLONG>(1) << 40;
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(s->Write("x", 1, &n), STG_E_MEDIUMFULL);
}

TEST(ImagingEncoders, ListedInOneTaskBlock) {
  Held<IImagingFactory> f(factory());
  UINT count = 0;
  ImageCodecInfo* list = nullptr;
  ASSERT_EQ(f->GetInstalledEncoders(&count, &list), S_OK);
  // Three encoders, in the order BMP, JPEG, PNG, each of which can be created on a memory stream
  // from its class ID.
  ASSERT_EQ(count, 3u);
  struct Want {
    std::u16string mime;
    const GUID* format;
  } want[] = {{u"image/bmp", &ImageFormatBMP}, {u"image/jpeg", &ImageFormatJPEG}, {u"image/png", &ImageFormatPNG}};
  for (UINT i = 0; i < count; ++i) {
    EXPECT_EQ(std::u16string(list[i].MimeType), want[i].mime);
    EXPECT_TRUE(IsEqualGUID(list[i].FormatID, *want[i].format));
    Held<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.out()), S_OK);
    Held<IImageEncoder> encoder;
    EXPECT_EQ(f->CreateImageEncoderToStream(&list[i].Clsid, s.get(), encoder.out()), S_OK);
  }
  Held<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.out()), S_OK);
  IImageEncoder* none = nullptr;
  // The factory's own class ID is not an encoder.
  EXPECT_EQ(f->CreateImageEncoderToStream(&CLSID_ImagingFactory, s.get(), &none), IMGERR_CODECNOTFOUND);
  EXPECT_EQ(none, nullptr);
  // The whole list is released with one CoTaskMemFree.
  CoTaskMemFree(list);
}
