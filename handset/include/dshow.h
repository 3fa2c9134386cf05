// Media streaming on the handset: filter graphs, filters, pins, media types,
// samples, allocators, the reference clock, the graph's control, event,
// seeking, audio and video interfaces, and the system renderers' classes.
// Only what the system's media code uses is declared.
#pragma once
#include <cstdint>

#include "ce_gdi.h"
#include "objbase.h"

#ifndef STDMETHODIMP
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#endif

// Result codes of the media services.
#ifndef E_ABORT
#define E_ABORT ((HRESULT)0x80004004L)
#endif
#define VFW_S_NO_MORE_ITEMS ((HRESULT)0x00040103L)
#define VFW_S_STATE_INTERMEDIATE ((HRESULT)0x00040104L)
#define VFW_E_TYPE_NOT_ACCEPTED ((HRESULT)0x8004022AL)
#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040240L)
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040241L)
#define VFW_E_NO_ACCEPTABLE_TYPES ((HRESULT)0x80040242L)
#define VFW_E_INVALID_DIRECTION ((HRESULT)0x80040243L)
#define VFW_E_NOT_IN_GRAPH ((HRESULT)0x80040244L)
#define VFW_E_NO_ALLOCATOR ((HRESULT)0x80040245L)
#define VFW_E_NOT_COMMITTED ((HRESULT)0x80040246L)
#define VFW_E_SIZENOTSET ((HRESULT)0x80040247L)
#define VFW_E_BUFFER_OVERFLOW ((HRESULT)0x80040248L)
#define VFW_E_BADALIGN ((HRESULT)0x80040249L)
#define VFW_E_BUFFERS_OUTSTANDING ((HRESULT)0x8004024AL)
#define VFW_E_WRONG_STATE ((HRESULT)0x8004024BL)
#define VFW_E_NOT_STOPPED ((HRESULT)0x8004024CL)
#define VFW_E_CANNOT_CONNECT ((HRESULT)0x8004024DL)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x8004024EL)
#define VFW_E_NOT_FOUND ((HRESULT)0x8004024FL)
#define VFW_E_DUPLICATE_NAME ((HRESULT)0x80040250L)
#define VFW_E_SAMPLE_TIME_NOT_SET ((HRESULT)0x80040251L)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040252L)
#define VFW_E_INVALIDMEDIATYPE ((HRESULT)0x80040253L)
#define VFW_E_NO_CLOCK ((HRESULT)0x80040254L)
#define VFW_E_TIMEOUT ((HRESULT)0x80040255L)
#define VFW_E_ENUM_OUT_OF_SYNC ((HRESULT)0x80040256L)
// Windows' ERROR_NOT_FOUND as an HRESULT: what the decoders answer for a
// format they do not take.
#define HRESULT_ERROR_NOT_FOUND ((HRESULT)0x80070490L)

// Graph events, as IMediaEvent::GetEvent hands them out.
#define EC_COMPLETE 0x01     // every renderer reached the end of its stream
#define EC_USERABORT 0x02    // the person closed the video window
#define EC_ERRORABORT 0x03   // a stream failed; param 1 is its HRESULT
#define EC_TIME 0x04
#define EC_REPAINT 0x05
#define EC_STREAM_ERROR_STOPPED 0x06
#define EC_PAUSED 0x0E

// Automation booleans of the video and audio interfaces.
#define OATRUE (-1)
#define OAFALSE (0)
typedef intptr_t OAHWND;
typedef intptr_t OAEVENT;
typedef double REFTIME;

// 100-nanosecond units; a millisecond is 10000 of them.
typedef LONGLONG REFERENCE_TIME;
typedef REFERENCE_TIME* LPREFERENCE_TIME;
#define UNITS 10000000LL
#define MILLISECONDS 10000LL

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline constexpr CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr CLSID CLSID_VideoRenderer = {0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr CLSID CLSID_AudioRender = {0xE30629D1, 0x27E5, 0x11CE, {0x87, 0x5D, 0x00, 0x60, 0x8C, 0xB7, 0x80, 0x66}};
inline constexpr CLSID CLSID_MemoryAllocator = {0x13B65A50, 0x61B3, 0x4ECF, {0xBA, 0xD0, 0x5C, 0x94, 0x5F, 0xC2, 0x47, 0x4D}};
// The handset's own media file source (libavformat underneath), with
// IFileSourceFilter like any source RenderFile takes from the registry.
inline constexpr CLSID CLSID_HsFileSource = {0x5A1E0C01, 0x7B1D, 0x4C6E, {0x9A, 0x30, 0x11, 0x52, 0x6D, 0x0E, 0x7A, 0x01}};
inline constexpr CLSID CLSID_SystemClock = {0xA8D2DB5E, 0x3C9B, 0x45B4, {0xA6, 0x59, 0xF4, 0x67, 0x2B, 0x94, 0x45, 0x51}};

inline constexpr GUID MEDIATYPE_Video = {0xF467A92F, 0x2CF6, 0x4F48, {0x91, 0xB0, 0xE9, 0x1C, 0x3F, 0xD1, 0x26, 0xF1}};
inline constexpr GUID MEDIATYPE_Audio = {0x55391D98, 0xAC5F, 0x4B6D, {0x82, 0x4C, 0x08, 0xC1, 0xEF, 0x4E, 0x7C, 0x77}};
inline constexpr GUID MEDIASUBTYPE_RGB565 = {0x0AFA1BEC, 0x1068, 0x4FC7, {0xAD, 0x56, 0x57, 0x80, 0x3D, 0x59, 0xAB, 0x0F}};
inline constexpr GUID MEDIASUBTYPE_PCM = {0x9F1A6EE5, 0x1EA7, 0x4326, {0x9C, 0x69, 0x60, 0xE9, 0xBE, 0x44, 0x05, 0xF8}};
inline constexpr GUID FORMAT_VideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_WaveFormatEx = {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_None = {0x52539308, 0x016C, 0x463F, {0xAA, 0x6F, 0x76, 0xE5, 0x7E, 0x15, 0x9E, 0xB3}};
inline constexpr GUID TIME_FORMAT_MEDIA_TIME = {0x7B785574, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
#define TIME_FORMAT_NONE GUID_NULL

inline constexpr IID IID_IBaseFilter = {0x1FBF281E, 0xBCC8, 0x4575, {0xA2, 0xDE, 0x82, 0xBB, 0xAC, 0x80, 0x57, 0x25}};
inline constexpr IID IID_IPin = {0xE9479141, 0xCCC8, 0x4E8A, {0xB6, 0xFF, 0x2B, 0xE9, 0x0F, 0xF6, 0x69, 0xA0}};
inline constexpr IID IID_IEnumPins = {0x7E3EAFF7, 0x0C5D, 0x44E1, {0x87, 0xDF, 0x52, 0x32, 0x2D, 0x15, 0x48, 0xED}};
inline constexpr IID IID_IEnumMediaTypes = {0xAF908A0B, 0xE805, 0x4C4B, {0xA6, 0x04, 0x27, 0x65, 0x7D, 0xD6, 0xC2, 0x25}};
inline constexpr IID IID_IEnumFilters = {0x68762177, 0xC92C, 0x43DF, {0xB7, 0xD7, 0x36, 0x74, 0x82, 0xD6, 0x43, 0xAC}};
inline constexpr IID IID_IMemInputPin = {0x8F3DD489, 0x9C20, 0x4ABD, {0x8E, 0x4C, 0xF0, 0x2C, 0x44, 0x22, 0xDF, 0x62}};
inline constexpr IID IID_IMemAllocator = {0x143A0BAA, 0xB4B6, 0x48F9, {0x9A, 0x93, 0x61, 0x5D, 0x46, 0xE2, 0x79, 0xA1}};
inline constexpr IID IID_IMediaSample = {0xA649910E, 0xD66A, 0x47F4, {0x82, 0xD6, 0x64, 0x9C, 0x58, 0xAA, 0xDC, 0xD9}};
inline constexpr IID IID_IReferenceClock = {0xACC6CEC9, 0xED83, 0x4C26, {0x8D, 0x4D, 0x72, 0xB2, 0xAA, 0x2A, 0x4B, 0x0F}};
inline constexpr IID IID_IFilterGraph = {0x4EF12EF6, 0x9540, 0x42E3, {0x81, 0xCF, 0x56, 0x6A, 0xF8, 0xE4, 0xC4, 0x24}};
inline constexpr IID IID_IGraphBuilder = {0x4C160A42, 0x48A4, 0x4604, {0xAC, 0xCB, 0x26, 0x8D, 0x86, 0xC9, 0x5A, 0x9A}};
inline constexpr IID IID_IMediaControl = {0x16117EF5, 0x0DFB, 0x4900, {0xBD, 0xB5, 0xE9, 0xB5, 0x5A, 0xFE, 0xA4, 0x8D}};
inline constexpr IID IID_IMediaEvent = {0xD481B89F, 0xABB7, 0x41BF, {0x92, 0x3C, 0x39, 0x9B, 0x1E, 0x92, 0xEA, 0xFB}};
inline constexpr IID IID_IMediaEventSink = {0xA75C8259, 0x0BA2, 0x4747, {0xB3, 0xF7, 0x6C, 0x30, 0x1D, 0xC1, 0x07, 0x82}};
inline constexpr IID IID_IMediaSeeking = {0xE61A1F9F, 0xD313, 0x4F9E, {0xA1, 0x17, 0xC4, 0xAF, 0x0E, 0xAD, 0x34, 0xC5}};
inline constexpr IID IID_IMediaPosition = {0x92D40D5C, 0x4EB3, 0x4BC7, {0xA0, 0xE1, 0xF2, 0x1D, 0x9F, 0x1F, 0x46, 0x42}};
inline constexpr IID IID_IAsyncReader = {0x5976437A, 0x2365, 0x4B66, {0x87, 0xB3, 0xF6, 0x22, 0xCF, 0x30, 0x68, 0x2B}};
inline constexpr IID IID_IFileSourceFilter = {0x990E68A8, 0x273D, 0x438B, {0x95, 0x95, 0xBD, 0xC1, 0x2C, 0xA1, 0x72, 0x9E}};
inline constexpr IID IID_IAMFilterMiscFlags = {0x5A13AA8E, 0x5841, 0x4866, {0xBC, 0x48, 0xC1, 0xD7, 0xAF, 0x6B, 0x59, 0x56}};
inline constexpr IID IID_IBasicAudio = {0x0187422E, 0xEC0D, 0x48F4, {0xB4, 0x11, 0x4D, 0x1C, 0x71, 0x08, 0x55, 0x9E}};
inline constexpr IID IID_IBasicVideo = {0x088AA8ED, 0x278E, 0x45BA, {0xA4, 0xFE, 0xBC, 0xE2, 0xC3, 0xED, 0x46, 0xF4}};
inline constexpr IID IID_IVideoWindow = {0xEE5306E6, 0x2F7B, 0x4E32, {0xA2, 0x68, 0x6D, 0x0F, 0xEE, 0xBE, 0x45, 0x95}};
inline constexpr IID IID_IQualityControl = {0xFAB0DB9D, 0x8546, 0x44B6, {0x98, 0xF7, 0x84, 0xF5, 0x28, 0xF1, 0xD4, 0x40}};
inline constexpr IID IID_IDirectDrawVideo = {0xD019C090, 0x0F63, 0x49C2, {0x9E, 0x60, 0xE4, 0x42, 0xD6, 0x86, 0x72, 0xF9}};

// Formats. A WAVEFORMATEX is 18 bytes, packed as it is stored.
#pragma pack(push, 2)
typedef struct tWAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
} WAVEFORMATEX;
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");
#define WAVE_FORMAT_PCM 1

// 88 bytes; RGB565 pictures with BI_BITFIELDS carry their three colour masks
// (red, green, blue) right after it.
typedef struct tagVIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
} VIDEOINFOHEADER;
static_assert(sizeof(VIDEOINFOHEADER) == 88, "VIDEOINFOHEADER is 88 bytes");

// A media type. The format block belongs to the type: CoTaskMemAlloc'd,
// freed with FreeMediaType (or by CMediaType).
typedef struct _AMMediaType {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
} AM_MEDIA_TYPE;

typedef enum _PinDirection { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 } PIN_DIRECTION;
typedef enum _FilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 } FILTER_STATE;
typedef LONG OAFilterState;

#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

class IBaseFilter;
class IFilterGraph;
class IMediaSample;

// QueryPinInfo and QueryFilterInfo add a reference to the filter and graph they give.
typedef struct _PinInfo {
  IBaseFilter* pFilter;
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
} PIN_INFO;

typedef struct _FilterInfo {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;
} FILTER_INFO;

typedef struct _AllocatorProperties {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  LONG cbPrefix;
} ALLOCATOR_PROPERTIES;

// Sample flags of GetBuffer.
#define AM_GBF_PREVFRAMESKIPPED 1
#define AM_GBF_NOTASYNCPOINT 2
#define AM_GBF_NOWAIT 4

// IAMFilterMiscFlags: renderers say so; the graph counts their end of stream.
#define AM_FILTER_MISC_FLAGS_IS_RENDERER 0x1
#define AM_FILTER_MISC_FLAGS_IS_SOURCE 0x2

// Seeking: capabilities and how SetPositions takes its positions.
#define AM_SEEKING_CanSeekAbsolute 0x1
#define AM_SEEKING_CanSeekForwards 0x2
#define AM_SEEKING_CanSeekBackwards 0x4
#define AM_SEEKING_CanGetCurrentPos 0x8
#define AM_SEEKING_CanGetStopPos 0x10
#define AM_SEEKING_CanGetDuration 0x20
#define AM_SEEKING_CanPlayBackwards 0x40
#define AM_SEEKING_NoPositioning 0x0
#define AM_SEEKING_AbsolutePositioning 0x1
#define AM_SEEKING_RelativePositioning 0x2
#define AM_SEEKING_IncrementalPositioning 0x3
#define AM_SEEKING_PositioningBitsMask 0x3

// IDirectDrawVideo switches.
#define AMDDS_NONE 0x00
#define AMDDS_DCIPS 0x01
#define AMDDS_PS 0x02
#define AMDDS_RGBOVR 0x04
#define AMDDS_YUVOVR 0x08
#define AMDDS_RGBOFF 0x10
#define AMDDS_YUVOFF 0x20
#define AMDDS_RGBFLP 0x40
#define AMDDS_YUVFLP 0x80
#define AMDDS_ALL 0xFF
#define AMDDS_DEFAULT AMDDS_ALL

class IEnumPins;
class IEnumMediaTypes;
class IEnumFilters;
class IPin;
class IReferenceClock;

class IReferenceClock : public IUnknown {
 public:
  virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;

 protected:
  ~IReferenceClock() = default;
};

class IBaseFilter : public IUnknown {
 public:
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  // `start`: the reference time at which stream time 0 falls.
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
  virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
  virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
  virtual HRESULT EnumPins(IEnumPins** pins) = 0;
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  // The graph does not hold a reference through this call: it holds the filter.
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
  virtual HRESULT QueryVendorInfo(LPWSTR* info) = 0;

 protected:
  ~IBaseFilter() = default;
};

class IPin : public IUnknown {
 public:
  virtual HRESULT Connect(IPin* receive, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT ConnectedTo(IPin** pin) = 0;
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  virtual HRESULT QueryId(LPWSTR* id) = 0;
  virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
  virtual HRESULT QueryInternalConnections(IPin** pins, ULONG* count) = 0;
  virtual HRESULT EndOfStream() = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

 protected:
  ~IPin() = default;
};

// Enumerators hand out references (pins, filters) or CoTaskMemAlloc'd media
// types (free each with DeleteMediaType). Next answers S_FALSE when it gave
// fewer than asked; VFW_E_ENUM_OUT_OF_SYNC after the set changed (Reset).
class IEnumPins : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** copy) = 0;

 protected:
  ~IEnumPins() = default;
};

class IEnumMediaTypes : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMediaTypes** copy) = 0;

 protected:
  ~IEnumMediaTypes() = default;
};

class IEnumFilters : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** copy) = 0;

 protected:
  ~IEnumFilters() = default;
};

class IMediaSample : public IUnknown {
 public:
  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  virtual LONG GetSize() = 0;
  // VFW_E_SAMPLE_TIME_NOT_SET when no time was set; `end` may be null.
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
  virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
  virtual HRESULT IsSyncPoint() = 0;
  virtual HRESULT SetSyncPoint(BOOL sync) = 0;
  virtual HRESULT IsPreroll() = 0;
  virtual HRESULT SetPreroll(BOOL preroll) = 0;
  virtual LONG GetActualDataLength() = 0;
  virtual HRESULT SetActualDataLength(LONG length) = 0;
  virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
  virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT IsDiscontinuity() = 0;
  virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
  virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
  virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) = 0;

 protected:
  ~IMediaSample() = default;
};

class IMemAllocator : public IUnknown {
 public:
  virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
  virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Decommit() = 0;
  // Blocks until a buffer is free (unless AM_GBF_NOWAIT); VFW_E_NOT_COMMITTED
  // once the allocator is decommitted, also for callers already waiting.
  virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) = 0;
  virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;

 protected:
  ~IMemAllocator() = default;
};

class IMemInputPin : public IUnknown {
 public:
  virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
  virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
  virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
  virtual HRESULT Receive(IMediaSample* sample) = 0;
  virtual HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) = 0;
  virtual HRESULT ReceiveCanBlock() = 0;

 protected:
  ~IMemInputPin() = default;
};

class IFilterGraph : public IUnknown {
 public:
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT Reconnect(IPin* pin) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;

 protected:
  ~IFilterGraph() = default;
};

class IGraphBuilder : public IFilterGraph {
 public:
  // Direct first; otherwise through a transform filter already in the graph.
  virtual HRESULT Connect(IPin* out, IPin* in) = 0;
  // Connects an output pin to a system renderer of its media type.
  virtual HRESULT Render(IPin* out) = 0;
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;

 protected:
  ~IGraphBuilder() = default;
};

// How filters tell the graph what happened.
class IMediaEventSink : public IUnknown {
 public:
  virtual HRESULT Notify(LONG code, intptr_t param1, intptr_t param2) = 0;

 protected:
  ~IMediaEventSink() = default;
};

class IMediaControl : public IUnknown {
 public:
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT StopWhenReady() = 0;
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;

 protected:
  ~IMediaControl() = default;
};

// The graph's event queue. The handle is a manual-reset event, signalled
// while the queue holds events, usable in WaitForMultipleObjects.
class IMediaEvent : public IUnknown {
 public:
  virtual HRESULT GetEventHandle(OAEVENT* event) = 0;
  // E_ABORT when nothing arrived within the time-out.
  virtual HRESULT GetEvent(LONG* code, intptr_t* param1, intptr_t* param2, LONG msTimeout) = 0;
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;
  virtual HRESULT CancelDefaultHandling(LONG code) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
  virtual HRESULT FreeEventParams(LONG code, intptr_t param1, intptr_t param2) = 0;

 protected:
  ~IMediaEvent() = default;
};

class IMediaSeeking : public IUnknown {
 public:
  virtual HRESULT GetCapabilities(DWORD* caps) = 0;
  virtual HRESULT CheckCapabilities(DWORD* caps) = 0;
  virtual HRESULT IsFormatSupported(const GUID* format) = 0;
  virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
  virtual HRESULT GetTimeFormat(GUID* format) = 0;
  virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
  virtual HRESULT SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                    const GUID* sourceFormat) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
  virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;
  virtual HRESULT GetPreroll(LONGLONG* preroll) = 0;

 protected:
  ~IMediaSeeking() = default;
};

// A source filter that opens a file itself: what RenderFile asks of a class
// registered for the file's extension (HKCR "\Media Type\Extensions\.ext",
// string value "Source Filter" holding the class id in braces).
class IFileSourceFilter : public IUnknown {
 public:
  virtual HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* type) = 0;
  // The name as CoTaskMemAlloc'd text (the caller frees it); the type, when
  // asked for, as the first pin's (FreeMediaType).
  virtual HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) = 0;

 protected:
  ~IFileSourceFilter() = default;
};

class IAMFilterMiscFlags : public IUnknown {
 public:
  virtual ULONG GetMiscFlags() = 0;

 protected:
  ~IAMFilterMiscFlags() = default;
};

// Volume: attenuation in hundredths of a decibel, -10000 (silence) to 0.
class IBasicAudio : public IUnknown {
 public:
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;
  virtual HRESULT put_Balance(LONG balance) = 0;
  virtual HRESULT get_Balance(LONG* balance) = 0;

 protected:
  ~IBasicAudio() = default;
};

class IBasicVideo : public IUnknown {
 public:
  virtual HRESULT get_AvgTimePerFrame(REFTIME* seconds) = 0;
  virtual HRESULT get_BitRate(LONG* bitRate) = 0;
  virtual HRESULT get_VideoWidth(LONG* width) = 0;
  virtual HRESULT get_VideoHeight(LONG* height) = 0;
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;

 protected:
  ~IBasicVideo() = default;
};

class IVideoWindow : public IUnknown {
 public:
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT get_WindowStyle(LONG* style) = 0;
  virtual HRESULT put_WindowStyleEx(LONG style) = 0;
  virtual HRESULT get_WindowStyleEx(LONG* style) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT SetWindowForeground(LONG focus) = 0;

 protected:
  ~IVideoWindow() = default;
};

class IDirectDrawVideo : public IUnknown {
 public:
  virtual HRESULT GetSwitches(DWORD* switches) = 0;
  virtual HRESULT SetSwitches(DWORD switches) = 0;
  virtual HRESULT CanUseOverlayStretch(LONG* can) = 0;
  virtual HRESULT UseOverlayStretch(LONG use) = 0;

 protected:
  ~IDirectDrawVideo() = default;
};

// Quality messages a renderer sends upstream: too late (famine) or early (flood).
typedef enum { Famine = 0, Flood = 1 } QualityMessageType;
typedef struct tagQuality {
  QualityMessageType Type;
  LONG Proportion;  // 1000 = keep the rate
  REFERENCE_TIME Late;
  REFERENCE_TIME TimeStamp;
} Quality;

class IQualityControl : public IUnknown {
 public:
  virtual HRESULT Notify(IBaseFilter* self, Quality q) = 0;
  virtual HRESULT SetSink(IQualityControl* sink) = 0;

 protected:
  ~IQualityControl() = default;
};

extern "C" {
// Media types handed out by enumerators and ConnectionMediaType.
void FreeMediaType(AM_MEDIA_TYPE* type);              // frees the format block, keeps the record
void DeleteMediaType(AM_MEDIA_TYPE* type);            // frees both (CoTaskMemFree)
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);  // CoTaskMemAlloc'd deep copy
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
}

// The seam of IGraphBuilder::RenderFile: a handler installed here builds the
// graph for a file (adding a source and rendering its pins); without one the
// handset's own file source and decoders play it, and a file that holds no
// stream they know answers VFW_E_UNSUPPORTED_STREAM.
typedef HRESULT (*HsRenderFileHandler)(IGraphBuilder* graph, LPCWSTR file);
extern "C" void HsSetRenderFileHandler(HsRenderFileHandler handler);

// Where the system renderers write in the handset root: the audio renderer
// appends what it played to "renderers/audio.wav"; the video renderer
// appends "<frame> <stream time> <crc32 hex>" per frame to "renderers/video.log".
#define HS_RENDERER_DIR "renderers"
#define HS_AUDIO_RENDERER_FILE "renderers/audio.wav"
#define HS_VIDEO_RENDERER_LOG "renderers/video.log"
// The video renderer's window class, so tools and tests can find its window.
#define HS_VIDEO_RENDERER_CLASS u"VideoRenderer"
