// The contract between the player's graph builder and the filter libraries
// it loads by name: the one export every library has, the operation table
// in its levels (common, source, decoder, video decoder), the callback a
// filter reports through and the screen block every filter is given.
//
// Slot order matters: the builder speaks to a filter only through this
// table, so each level appends to the one below and never reorders it.
#pragma once
#include <cstdint>

#include "dshow.h"

// The screen block every filter's Init gets: three reserved words, then
// left, top, right, bottom and the display's rotation in degrees.
struct MvxFilterCanvas {
  int32_t m_nReserved[3];
  int32_t m_nLeft;
  int32_t m_nTop;
  int32_t m_nRight;
  int32_t m_nBottom;
  int32_t m_nRotation;
};
static_assert(sizeof(MvxFilterCanvas) == 32, "eight 32-bit words");

// A filter's report to the builder: (context, event, param1, param2);
// 0 when handled, -1 otherwise (also for a null context). The parameters are
// pointer-wide: event 2 passes a sample's address, which a 32-bit int would cut.
typedef int (*MvxFilterCallback)(void* context, int event, intptr_t param1, intptr_t param2);

// Events a filter reports through its callback.
enum {
  eMVX_FEVENT_AUDIO_SAMPLE = 2,    // audio decoder: param1 is the IMediaSample* just delivered
  eMVX_FEVENT_STALLED = 3,         // source: the stream stalled
  eMVX_FEVENT_BUFFERING = 4,       // source: param1 is the buffering percentage
  eMVX_FEVENT_BUFFERING_END = 5,   // source: param1 is the play position in ms
  eMVX_FEVENT_SOURCE_NOTIFY = 6,   // source: a notice for the player's client
  eMVX_FEVENT_RECONNECT = 7,       // source: asks for a reconnect
};

// Component ids: rows of the builder's component table.
enum {
  eMVX_CID_UNKNOWN = -1,
  eMVX_CID_SRC_PLM = 0,
  eMVX_CID_SRC_MP3 = 1,
  eMVX_CID_SRC_RTSP = 2,
  eMVX_CID_DEC_H264 = 3,
  eMVX_CID_DEC_MPEG4 = 4,
  eMVX_CID_DEC_H263 = 5,
  eMVX_CID_DEC_AAC = 6,
  eMVX_CID_DEC_EVRC = 7,
  eMVX_CID_DEC_AMRNB = 8,
  eMVX_CID_DEC_AMRWB = 9,
  eMVX_CID_VIDEO_ROTATOR = 10,
  eMVX_CID_VIDEO_RENDERER = 11,
};

// Stream kinds asked of a source's GetComponentID.
enum { eMVX_STREAM_VIDEO = 2, eMVX_STREAM_AUDIO = 3 };

struct MvxProperty;

// Common level, slots 0-5. No reference count: the object lives until
// Destroy, or, once its IBaseFilter is in a graph, until the graph lets go.
class IMvxFilter {
 public:
  virtual void Init(int32_t mode, const MvxFilterCanvas* canvas) = 0;  // 0
  virtual void Term() = 0;                                             // 1
  virtual void Destroy() = 0;                                          // 2
  virtual LPCWSTR GetName() = 0;                                       // 3
  virtual HRESULT QueryInterfaceX(REFIID iid, void** out) = 0;         // 4
  virtual void SetCallback(MvxFilterCallback callback, void* context) = 0;  // 5

 protected:
  ~IMvxFilter() = default;
};

// Source level, slots 6-21 (the source base class adds the destructor as 22).
class IMvxSourceFilter : public IMvxFilter {
 public:
  virtual HRESULT OpenResource(LPCWSTR url, int32_t flag) = 0;  // 6
  virtual HRESULT IPlay() = 0;                                  // 7
  virtual HRESULT IStop() = 0;                                  // 8
  virtual HRESULT IStopDone() = 0;                              // 9
  virtual HRESULT IPause(int32_t phase) = 0;                    // 10
  virtual HRESULT IResume() = 0;                                // 11
  virtual HRESULT IResumeSeek() = 0;                            // 12
  virtual int32_t IGetContentsInfo(MvxProperty* property) = 0;  // 13
  virtual int32_t GetPinCount() = 0;                            // 14
  virtual IPin* GetPin(int32_t index) = 0;                      // 15
  virtual int32_t GetComponentID(int32_t kind) = 0;             // 16
  virtual int32_t IControl() = 0;                               // 17
  virtual int64_t GetDuration() = 0;                            // 18
  virtual int64_t GetSeekPosition() = 0;                        // 19
  virtual HRESULT SetPosition(int64_t ms) = 0;                  // 20
  virtual void SetRotation(int32_t degrees) = 0;                // 21

 protected:
  ~IMvxSourceFilter() = default;
};

// Decoder level, slots 6-7: the transform filter's two pins, no reference added.
class IMvxDecoderFilter : public IMvxFilter {
 public:
  virtual IPin* GetInputPin() = 0;   // 6
  virtual IPin* GetOutputPin() = 0;  // 7

 protected:
  ~IMvxDecoderFilter() = default;
};

// Video decoder level, slots 8-9, whose default bodies only keep the value.
class IMvxVideoDecoderFilter : public IMvxDecoderFilter {
 public:
  virtual void SetRotation(int32_t degrees) { m_nRotation = degrees; }  // 8
  virtual void SetDuration(int32_t ms) { m_nDuration = ms; }           // 9

 protected:
  ~IMvxVideoDecoderFilter() = default;
  int32_t m_nRotation = 0;
  int32_t m_nDuration = 0;
};

// The one export of every filter library, by its undecorated name.
typedef HRESULT (*PFN_CreateMvxFilter)(IMvxFilter** filter);
#define MVX_CREATE_FILTER_EXPORT "CreateMvxFilter"
