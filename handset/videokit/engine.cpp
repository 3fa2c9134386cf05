// The two engines over libavcodec: one thread, low delay, each decoded
// picture kept in the engine until the next one replaces it.
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "bitstream.h"
#include "videokit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace hs::videokit {
namespace {

// Chooses the codec family. H264 takes avcC records, length-prefixed samples or start-code
// samples. Mpeg4 picks H.263 or MPEG-4 video from the first unit that reaches Open.
enum class Kind { Mpeg4, H264 };

// Upper bound in bytes on the parameter sets and headers that Stage holds back. A single
// header-only unit larger than this is refused outright.
constexpr size_t kMaxPendingHeader = 64 * 1024;

// Internal outcome, which Mpeg4Status and H264Status map to each API's codes. PrepareH264,
// PrepareMpeg4 and Stage return Picture to mean the unit is ready to send, not that a frame was
// decoded.
enum class Result { Picture, NoPicture, BadArgument, BadStream, NoMemory, Unsupported };

// Wraps one libavcodec decoder. Decode prepares the unit as a byte stream, opens the codec lazily,
// sends one packet and receives at most one frame. That frame lives in current_ and is described
// by info_, whose plane pointers stay valid until the next accepted frame replaces it or the
// engine is destroyed.
class Engine {
 public:
  explicit Engine(Kind kind) : kind_(kind) {
    // Silencing libavcodec's log affects the whole process, so it runs once for all engines.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // presence stays 0 until a frame is received, so a caller reading info() early sees no
    // picture.
    std::memset(&info_, 0, sizeof info_);
  }
  // The libav free functions accept pointers to null, so an engine whose decoder was never opened
  // is destroyed the same way.
  ~Engine() {
    av_frame_free(&current_);
    av_frame_free(&next_);
    av_packet_free(&packet_);
    avcodec_free_context(&ctx_);
  }

  // The address handed to callers is fixed for the engine's life; only the contents change with
  // each received picture.
  DecodedPictureInfo* info() { return &info_; }
  // Writes width to out[0] and height to out[1]. The values come from the last parsed header or
  // the last decoded picture. Returns false until either has been seen.
  bool Size(uint32_t* out) const {
    if (size_.width == 0 || size_.height == 0) return false;
    out[0] = size_.width;
    out[1] = size_.height;
    return true;
  }

  // Consumes the whole unit on each call. keyFrame is cleared first, so a call that yields no
  // picture never reports a stale key frame.
  Result Decode(AccessUnitRecord* record) {
    if (!record || !record->input || record->inputLength == 0) return Result::BadArgument;
    const uint8_t* in = record->input;
    size_t length = record->inputLength;
    record->keyFrame = 0;
    // The same unit offered again only collects a picture still pending;
    // when there is none the info keeps describing the unit's picture.
    if (in == lastInput_ && length == lastUnit_.size() &&
        std::memcmp(in, lastUnit_.data(), length) == 0) {
      // Nothing is sent again here; only a frame the decoder still holds is collected. When there
      // is none, Receive returns NoPicture and the first call's result and key flag are repeated.
      Result r = Receive(record);
      if (r == Result::NoPicture) {
        record->keyFrame = lastKey_;
        return lastResult_;
      }
      return Remember(r, record);
    }
    // Cleared before preparing, so a failed or header-only unit leaves no picture marked present.
    info_.presence = 0;
    std::vector<uint8_t> stream;
    Result prepared = kind_ == Kind::H264 ? PrepareH264(record, &stream) : PrepareMpeg4(in, length, &stream);
    // A prepare failure returns before the decoder is opened and before the repeat memory is
    // touched.
    if (prepared != Result::Picture) return prepared;
    // Open also runs for header-only units, so for MPEG-4 the codec is fixed by the first prepared
    // unit, whether header or picture.
    if (!Open(in, length)) return Result::NoMemory;
    // The stream is empty when Stage held the unit back as header; nothing is sent then.
    if (!stream.empty()) {
      // The stream is copied into a libav-owned packet buffer because the prepared vector is local
      // to this call.
      if (av_new_packet(packet_, static_cast<int>(stream.size())) < 0) return Result::NoMemory;
      std::memcpy(packet_->data, stream.data(), stream.size());
      int sent = avcodec_send_packet(ctx_, packet_);
      av_packet_unref(packet_);
      // EAGAIN means the decoder holds an output frame that must be received before it accepts
      // more input.
      if (sent == AVERROR(EAGAIN)) {
        // A picture was never collected: drop it and offer the unit again.
        Receive(record);
        if (av_new_packet(packet_, static_cast<int>(stream.size())) < 0) return Result::NoMemory;
        std::memcpy(packet_->data, stream.data(), stream.size());
        sent = avcodec_send_packet(ctx_, packet_);
        av_packet_unref(packet_);
      }
      if (sent < 0) return sent == AVERROR(ENOMEM) ? Result::NoMemory : Result::BadStream;
    }
    record->inputLength = static_cast<uint32_t>(length);
    lastInput_ = in;
    // A copy is kept, not just the pointer, so a caller that reuses one buffer for new bytes is
    // not taken for a repeat.
    lastUnit_.assign(in, in + length);
    // A header-only unit yields NoPicture without asking the decoder.
    Result r = stream.empty() ? Result::NoPicture : Receive(record);
    // After an error the unit is forgotten, so offering it again runs it through the full path
    // instead of replaying the failure.
    if (r != Result::Picture && r != Result::NoPicture) lastInput_ = nullptr;
    return Remember(r, record);
  }

 private:
  // Stores what a repeat of this unit answers with when no further frame is pending.
  Result Remember(Result r, AccessUnitRecord* record) {
    lastResult_ = r;
    lastKey_ = record->keyFrame;
    return r;
  }

  // Three input forms are told apart. streamMode 1 with a leading byte 1 and at least 7 bytes is
  // an avcC record, and its NAL length size is kept. Once that size is known, later samples are
  // read as length-prefixed. Anything else must hold a start code. Each SPS found updates size_,
  // and NAL types 1 to 5 (coded slices) mark the unit as a picture.
  Result PrepareH264(const AccessUnitRecord* record, std::vector<uint8_t>* stream) {
    const uint8_t* in = record->input;
    size_t length = record->inputLength;
    bool ok;
    if (record->streamMode == 1 && length >= 7 && in[0] == 1) {
      int lengthSize = 0;
      ok = AvcConfigToAnnexB(in, length, stream, &lengthSize);
      // Only a successful record changes the length size used for later samples.
      if (ok) nalLengthSize_ = lengthSize;
    } else if (nalLengthSize_ > 0 && record->streamMode != 1) {
      ok = LengthPrefixedToAnnexB(in, length, nalLengthSize_, stream);
      // A start-code sample after a configuration record is taken as it is.
      if (!ok && ForEachAnnexBNal(in, length, [](const uint8_t*, size_t) {}) > 0) {
        stream->assign(in, in + length);
        ok = true;
      }
    } else {
      // The callback does nothing; the count only shows that at least one start code is present
      // before the unit is used as is.
      ok = ForEachAnnexBNal(in, length, [](const uint8_t*, size_t) {}) > 0;
      if (ok) stream->assign(in, in + length);
    }
    if (!ok) return Result::BadStream;
    bool picture = false;
    ForEachAnnexBNal(stream->data(), stream->size(), [this, &picture](const uint8_t* nal, size_t n) {
      PictureSize s;
      // Each SPS in the unit overwrites size_, so the last one wins.
      if (ParseH264Sps(nal, n, &s)) size_ = s;
      // ForEachAnnexBNal never passes an empty unit, so reading nal[0] stays inside the buffer.
      int type = nal[0] & 0x1F;
      if (type >= 1 && type <= 5) picture = true;
    });
    return Stage(picture, stream);
  }

  // Units without a picture (parameter sets, headers) are kept and put in
  // front of the next picture.
  Result Stage(bool picture, std::vector<uint8_t>* stream) {
    if (!picture) {
      // Repeated headers without pictures must not grow the engine's memory.
      if (pendingHeader_.size() + stream->size() > kMaxPendingHeader) pendingHeader_.clear();
      if (stream->size() > kMaxPendingHeader) return Result::BadStream;
      pendingHeader_.insert(pendingHeader_.end(), stream->begin(), stream->end());
      stream->clear();
      return Result::Picture;
    }
    // Held headers go first so the decoder sees parameter sets before the slices that use them;
    // they are sent once and then dropped.
    stream->insert(stream->begin(), pendingHeader_.begin(), pendingHeader_.end());
    pendingHeader_.clear();
    return Result::Picture;
  }

  // Accepts a unit with a VOL or H.263 header, a picture, or both, and passes it on unchanged. A
  // header found here sets size_ before any decoding.
  Result PrepareMpeg4(const uint8_t* in, size_t length, std::vector<uint8_t>* stream) {
    PictureSize s;
    bool header = ParseMpeg4Size(in, length, &s);
    if (header) size_ = s;
    bool picture = HasMpeg4Picture(in, length);
    if (!header && !picture) return Result::BadStream;
    stream->assign(in, in + length);
    return Stage(picture, stream);
  }

  bool Open(const uint8_t* in, size_t length) {
    // The decoder opens once; later calls return at once and ignore their input.
    if (ctx_) return true;
    AVCodecID id = kind_ == Kind::H264 ? AV_CODEC_ID_H264
                   : IsShortHeader(in, length) ? AV_CODEC_ID_H263 : AV_CODEC_ID_MPEG4;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) return false;
    ctx_ = avcodec_alloc_context3(codec);
    current_ = av_frame_alloc();
    next_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!ctx_ || !current_ || !next_ || !packet_) return false;
    // One thread and low delay let each sent packet give its frame at once, matching the one send,
    // one receive flow in Decode. AV_EF_EXPLODE turns bitstream errors into failures instead of
    // concealed pictures.
    ctx_->thread_count = 1;
    ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    ctx_->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(ctx_, codec, nullptr) < 0) {
      // Freeing the context leaves ctx_ null, so the next Decode tries to open again.
      avcodec_free_context(&ctx_);
      return false;
    }
    return true;
  }

  // Pulls at most one frame. Only planar 4:2:0 frames with positive strides and equal chroma
  // strides fit DecodedPictureInfo. Any other frame is released and reported as Unsupported,
  // leaving the previous picture in place.
  Result Receive(AccessUnitRecord* record) {
    if (!ctx_) return Result::NoPicture;
    int got = avcodec_receive_frame(ctx_, next_);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return Result::NoPicture;
    if (got < 0) return Result::BadStream;
    if ((next_->format != AV_PIX_FMT_YUV420P && next_->format != AV_PIX_FMT_YUVJ420P) ||
        next_->linesize[0] <= 0 || next_->linesize[1] <= 0 ||
        next_->linesize[1] != next_->linesize[2] || next_->width <= 0 || next_->height <= 0) {
      av_frame_unref(next_);
      return Result::Unsupported;
    }
    // The new frame moves into current_ only after it passes the checks, so the old buffers are
    // released here and info_'s pointers switch to the new ones.
    av_frame_unref(current_);
    av_frame_move_ref(current_, next_);
    const AVFrame* f = current_;
    info_.lumaStride = static_cast<uint32_t>(f->linesize[0]);
    info_.chromaStride = static_cast<uint32_t>(f->linesize[1]);
    info_.width = static_cast<uint32_t>(f->width);
    info_.height = static_cast<uint32_t>(f->height);
    // Bytes spanned by the three planes, counting their strides. For example, height 144 with luma
    // stride 192 and chroma stride 96 gives 192*144 + 2*96*72 = 41472. An odd height such as 61
    // rounds the chroma rows up to 31.
    info_.frameBytes = info_.lumaStride * info_.height + 2 * info_.chromaStride * ((info_.height + 1) / 2);
    info_.status = 0;
    info_.presence = 1;
    info_.y = f->data[0];
    info_.u = f->data[1];
    info_.v = f->data[2];
    // The decoded size replaces any header-parsed size, so Size reports what was actually decoded.
    size_.width = info_.width;
    size_.height = info_.height;
    record->keyFrame = f->key_frame ? 1 : 0;
    return Result::Picture;
  }

  Kind kind_;
  AVCodecContext* ctx_ = nullptr;
  AVFrame* current_ = nullptr;
  AVFrame* next_ = nullptr;
  AVPacket* packet_ = nullptr;
  DecodedPictureInfo info_;
  PictureSize size_;
  int nalLengthSize_ = 0;
  std::vector<uint8_t> pendingHeader_;
  const uint8_t* lastInput_ = nullptr;
  std::vector<uint8_t> lastUnit_;
  Result lastResult_ = Result::NoPicture;
  uint32_t lastKey_ = 0;
};

// The opaque handle given to callers is the Engine pointer from the create functions.
Engine* AsEngine(void* instance) { return static_cast<Engine*>(instance); }

// MPEG-4 callers see no-picture as success.
uint32_t Mpeg4Status(Result r) {
  switch (r) {
    case Result::Picture: case Result::NoPicture: return MP4VDEC_OK;
    case Result::BadArgument: return MP4VDEC_ERR_ARGUMENT;
    case Result::NoMemory: return MP4VDEC_ERR_MEMORY;
    case Result::Unsupported: return MP4VDEC_ERR_UNSUPPORTED;
    default: return MP4VDEC_ERR_STREAM;
  }
}

// H.264 callers get a distinct no-picture status.
uint32_t H264Status(Result r) {
  switch (r) {
    case Result::Picture: return H264DEC_OK;
    case Result::NoPicture: return H264DEC_NO_PICTURE;
    case Result::BadArgument: return H264DEC_ERR_ARGUMENT;
    case Result::NoMemory: return H264DEC_ERR_MEMORY;
    case Result::Unsupported: return H264DEC_ERR_UNSUPPORTED;
    default: return H264DEC_ERR_STREAM;
  }
}

}  // namespace
}  // namespace hs::videokit

using hs::videokit::AsEngine;
using hs::videokit::Engine;
using hs::videokit::Kind;
using hs::videokit::Result;

// With nothrow, a failed allocation returns a null handle instead of throwing across the C
// interface.
extern "C" void* Mp4vDec_Create(void) { return new (std::nothrow) Engine(Kind::Mpeg4); }

extern "C" uint32_t Mp4vDec_Control(void* instance, uint32_t code, void* out) {
  if (!instance || !out) return MP4VDEC_ERR_ARGUMENT;
  Engine* e = AsEngine(instance);
  switch (code) {
    case MP4VDEC_CTL_KEEP_PICTURES:
      *static_cast<DecodedPictureInfo**>(out) = e->info();
      return MP4VDEC_OK;
    case MP4VDEC_CTL_PICTURE_SIZE:
      // out must hold two uint32_t values: width, then height.
      return e->Size(static_cast<uint32_t*>(out)) ? MP4VDEC_OK : MP4VDEC_ERR_NO_HEADER;
    default:
      return MP4VDEC_ERR_UNSUPPORTED;
  }
}

extern "C" uint32_t Mp4vDec_Decode(void* instance, AccessUnitRecord* record) {
  if (!instance) return MP4VDEC_ERR_ARGUMENT;
  Engine* e = AsEngine(instance);
  Result r = e->Decode(record);
  // A call without a picture leaves nothing to show.
  if (r == Result::NoPicture && e->info()->presence == 0) e->info()->status = 0;
  return hs::videokit::Mpeg4Status(r);
}

extern "C" uint32_t Mp4vDec_Destroy(void* instance) {
  if (!instance) return MP4VDEC_ERR_ARGUMENT;
  delete AsEngine(instance);
  return MP4VDEC_OK;
}

extern "C" void* H264Dec_Create(void) { return new (std::nothrow) Engine(Kind::H264); }

extern "C" uint32_t H264Dec_SetOption(void* instance, uint32_t id, const void* value) {
  if (!instance || !value) return H264DEC_ERR_ARGUMENT;
  // Low delay is always set when the decoder opens, so that option is acknowledged without reading
  // value; every other id is unsupported.
  return id == H264DEC_OPT_LOW_DELAY ? H264DEC_OK : H264DEC_ERR_UNSUPPORTED;
}

extern "C" uint32_t H264Dec_GetOption(void* instance, uint32_t id, void* out) {
  if (!instance || !out) return H264DEC_ERR_ARGUMENT;
  Engine* e = AsEngine(instance);
  switch (id) {
    case H264DEC_OPT_PICTURE_INFO:
      *static_cast<DecodedPictureInfo**>(out) = e->info();
      return H264DEC_OK;
    case H264DEC_OPT_PICTURE_SIZE:
      return e->Size(static_cast<uint32_t*>(out)) ? H264DEC_OK : H264DEC_ERR_NO_HEADER;
    default:
      return H264DEC_ERR_UNSUPPORTED;
  }
}

extern "C" uint32_t H264Dec_Decode(void* instance, AccessUnitRecord* record) {
  if (!instance) return H264DEC_ERR_ARGUMENT;
  Engine* e = AsEngine(instance);
  Result r = e->Decode(record);
  uint32_t status = hs::videokit::H264Status(r);
  // The info carries the no-picture status too, so a caller reading only the info can tell the
  // call produced nothing.
  if (status == H264DEC_NO_PICTURE) e->info()->status = H264DEC_NO_PICTURE;
  return status;
}

extern "C" uint32_t H264Dec_Destroy(void* instance) {
  if (!instance) return H264DEC_ERR_ARGUMENT;
  delete AsEngine(instance);
  return H264DEC_OK;
}
