// The implementation object behind each decoder filter: formats, codec engine and buffer sizes
// of one codec, reached by the filter frame through these slots and nothing else.
#pragma once
#include <cstdint>

#include "dshow.h"

// Slots 0 to 14 in order. No reference count: the filter creates its implementation in its
// constructor and deletes it in its destructor (whose own destructor runs UnInitialize).
class CDecoderImpl {
 public:
  virtual HRESULT Initialize() = 0;                                               // 0
  virtual HRESULT UnInitialize() = 0;                                             // 1
  // On entry *outputLength is the output buffer's size; on success the bytes written. S_FALSE:
  // the sample yields nothing to send.
  virtual HRESULT Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                         int32_t* keyFrame) = 0;                                  // 2
  virtual HRESULT CheckMediaFormat(const GUID* outputSubtype, const BYTE* inputFormat,
                                   uint32_t length) = 0;                          // 3
  // With a null buffer only *length is reported.
  virtual HRESULT GetOutputFormat(int index, BYTE* buffer, uint32_t* length) = 0;  // 4
  virtual HRESULT SetInputFormat(const BYTE* format, uint32_t length) = 0;         // 5
  virtual HRESULT BuildOutputFormat() = 0;                                        // 6
  virtual uint32_t GetInputBufferSize() = 0;                                      // 7
  virtual uint32_t GetOutputBufferSize() = 0;                                     // 8
  virtual GUID GetInputFormatType() = 0;                                          // 9
  virtual GUID GetOutputMajorType() = 0;                                          // 10
  virtual GUID GetOutputSubtype() = 0;                                            // 11
  virtual GUID GetOutputFormatType() = 0;                                         // 12
  virtual void SetMode(int mode) = 0;                                             // 13
  // Slot 14: the picture size for the video decoders; the audio decoder has its destructor there.
  virtual ~CDecoderImpl() = default;
  // The part of the next input's decoded sound to keep, in 100-ns units from the input's start (a
  // source cutting its sound to an edit list says so in the sample's media times); without a
  // span everything is kept. Decoders of pictures ignore it.
  virtual void KeepSpan(bool /*spanned*/, LONGLONG /*from*/, LONGLONG /*to*/) {}
  // Where the sound the last Decode kept starts, in 100-ns units from its input's start.
  virtual LONGLONG KeptStart() { return 0; }

 protected:
  CDecoderImpl() = default;
  CDecoderImpl(const CDecoderImpl&) = delete;
  CDecoderImpl& operator=(const CDecoderImpl&) = delete;
};

// The video decoders' implementations: the picture size and the two plain operations the
// video filter calls.
class CVideoDecoderImpl : public CDecoderImpl {
 public:
  virtual void SetPictureSize(int width, int height) = 0;
  // Forget that a key frame was seen: pictures stay blank until the next one.
  virtual void ResetKeyFrame() = 0;
  // The angle in degrees for the picture conversion of every later picture.
  virtual void SetRotation(int degrees) = 0;
};
