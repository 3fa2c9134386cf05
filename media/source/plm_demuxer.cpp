// The demuxer: track choice, codec recognition, decoder configurations and sample delivery.
#include "plm_demuxer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "avc_sequence.h"
#include "m4_atom.h"
#include "m4_movie.h"
#include "m4_sample.h"

const char kPlmCodecTypeNames[kPlmCodecNameCount][13] = {
    "",           "image/bmp",    "image/gif",   "image/jpeg",  "image/png",   "image/sis",  "Yamaha_SMAF",
    "Yamaha_SMAF", "Yamaha_MA3",  "Yamaha_SMAF", "audio/MP3",   "audio/MIDI",  "Qualcomm_CMX", "Yamaha_SMAF",
    "audio/AAC",  "audio/AAC+",   "audio/WAVE",  "IS127",       "AMR_WB",      "AMR-NB",     "IS96",
    "IS96A",      "IS733",        "video/MPEG4", "video/H.263", "video/H.264"};

namespace {

struct ObjectType {
  const char* key;
  const char* name;
};
// Numeric keys are object type indications as decimal text; the others sample-entry codes.
const ObjectType kObjectTypes[] = {
    {"32", "MPEG4"},     {"64", "AAC"},     {"107", "MP3"},    {"108", "JPEG"},   {"109", "PNG"},
    {"208", "SGR TEXT"}, {"224", "BMP"},    {"s263", "H263"},  {"samr", "AMR-NB"}, {"sawb", "AMR-WB"},
    {"sevc", "EVRC"},    {"sqcp", "IS733"}, {"stcm", "TCM4"},  {"avc1", "H264"},
};

uint32_t AudioCodecId(const char* name) {
  if (std::strcmp(name, "EVRC") == 0) return kPlmCodecEvrc;
  if (std::strcmp(name, "AMR-NB") == 0) return kPlmCodecAmrNb;
  if (std::strcmp(name, "AMR-WB") == 0) return kPlmCodecAmrWb;
  // MP3 gets its own id, for which no decoder exists, rather than the AAC decoder's.
  if (std::strcmp(name, "MP3") == 0) return kPlmCodecMp3;
  return kPlmCodecAac;
}

// The row whose key starts with the four characters of the code; null when none does.
const ObjectType* LookupCode(uint32_t code) {
  char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                  static_cast<char>(code), 0};
  for (const ObjectType& row : kObjectTypes)
    if (std::strncmp(text, row.key, 4) == 0) return &row;
  return nullptr;
}

// The row whose key is the indication's decimal text; null when none is.
const ObjectType* LookupIndication(uint32_t indication) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", indication);
  for (const ObjectType& row : kObjectTypes)
    if (std::strcmp(text, row.key) == 0) return &row;
  return nullptr;
}

bool HasUrlMemoryScheme(const WCHAR* url) {
  static const char kScheme[] = "x-mem://";
  for (const WCHAR* p = url; *p; ++p) {
    size_t i = 0;
    while (kScheme[i] && p[i] == static_cast<WCHAR>(kScheme[i])) ++i;
    if (!kScheme[i]) return true;
  }
  return false;
}

uint32_t ReadBigEndian(const uint8_t* p, uint32_t size) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

const uint8_t kStartCode[4] = {0, 0, 0, 1};

}  // namespace

CPlmDemuxer::CPlmDemuxer() { m_audio.codecId = kPlmCodecNone; }

CPlmDemuxer::~CPlmDemuxer() { Close(); }

void CPlmDemuxer::Close() {
  if (m_audio.config) {
    M4_Free(m_audio.config->data);
    delete m_audio.config;
    m_audio.config = nullptr;
  }
  if (m_video.format) {
    M4_Free(m_video.format->data);
    delete m_video.format;
    m_video.format = nullptr;
  }
  M4_Free(m_annexB);
  m_annexB = nullptr;
  m_annexBLength = 0;
  if (m_movie) MovieClose(m_movie);
  m_movie = nullptr;
  if (m_resource) {
    m_resource->Close();
    ResourceImpl::Destroy(m_resource);
    m_resource = nullptr;
  }
  M4_DeleteSample(m_pendingAudio);
  M4_DeleteSample(m_pendingVideo);
  m_pendingAudio = m_pendingVideo = nullptr;
}

HRESULT CPlmDemuxer::Open(const WCHAR* url) {
  if (!url) return E_POINTER;
  // What an earlier open left goes first.
  Close();
  m_audio = DemuxAudioInfo();
  m_audio.codecId = kPlmCodecNone;
  m_video = DemuxVideoInfo();
  // Media in memory would be kind 3, which the resource layer does not have.
  ResourceImpl* resource = ResourceImpl::Create(HasUrlMemoryScheme(url) ? 3 : 1);
  if (!resource) return E_POINTER;
  m_resource = resource;
  if (!resource->Open(url, 1)) return E_FAIL;
  return OpenResource(resource);
}

HRESULT CPlmDemuxer::OpenResource(ResourceImpl* resource) {
  if (!resource) return E_POINTER;
  m_resource = resource;
  m_audioPlayed = m_videoPlayed = PlayedSpan();
  m_audioPlaced = m_videoPlaced = PlmPlacement();
  m_movie = MovieOpen(resource, 1);
  if (!m_movie) return E_FAIL;
  uint32_t count = M4_GetTrackCount(m_movie);
  if (count == 0 || count == static_cast<uint32_t>(M4BadParam)) return E_FAIL;
  for (uint32_t t = 1; t <= count; ++t) SelectTrack(t, M4_GetMediaType(m_movie, t));
  SetAudioInfo();
  SetVideoInfo();
  return S_OK;
}

void CPlmDemuxer::SelectTrack(uint32_t track, uint32_t handler) {
  if (handler == M4Code("soun")) {
    m_audio.trackNumber = track;
    m_audio.sampleCount = M4_GetSampleCount(m_movie, track);
  } else if (handler == M4Code("vide")) {
    // A track that depends on another (an enhancement of it) is never played on its own.
    uint32_t referenced = 0;
    if (M4_GetTrackReference(m_movie, track, M4Code("dpnd"), 1, &referenced) == M4OK && referenced != 0) return;
    m_video.trackNumber = track;
    m_video.sampleCount = M4_GetSampleCount(m_movie, track);
  }
}

uint64_t CPlmDemuxer::TrackDurationMs(uint32_t track) const {
  uint32_t scale = M4_GetMediaTimeScale(m_movie, track);
  if (scale == 0) return 0;
  return static_cast<uint64_t>((unsigned __int128){M4_GetMediaDuration(m_movie, track)} * 1000 / scale);
}

uint32_t CPlmDemuxer::ToMilliseconds(uint32_t track, uint32_t time) const {
  uint32_t scale = 0;
  if (track != 0 && track == m_audio.trackNumber) scale = m_audio.timeScale;
  else if (track != 0 && track == m_video.trackNumber) scale = m_video.timeScale;
  else return time;
  if (scale == 0) return 0;
  return static_cast<uint32_t>(uint64_t{time} * 1000 / scale);
}

bool CPlmDemuxer::ReadSample(uint32_t track, uint32_t number, SampleRecord* sample) {
  M4_Free(sample->data);
  sample->data = nullptr;
  uint32_t index = 0;
  if (M4_GetSample(m_movie, track, number, &index, sample) == 1) return true;
  M4_Free(sample->data);
  sample->data = nullptr;
  sample->length = 0;
  return false;
}

// ---- Audio ----

HRESULT CPlmDemuxer::SetAudioFormat() {
  if (m_audio.config) return S_OK;
  m_audio.config = new (std::nothrow) AudioDecoderConfig();
  if (!m_audio.config) return E_POINTER;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  if (MP4_EXT_GetDecoderConfigData(m_movie, m_audio.trackNumber, 1, &data, &length) == M4OK) {
    m_audio.config->data = data;
    m_audio.config->length = data ? length : 0;
  } else {
    M4_Free(data);
  }
  return S_OK;
}

HRESULT CPlmDemuxer::SetAudioInfo() {
  if (!m_movie || m_audio.trackNumber == 0) return E_FAIL;
  uint32_t track = m_audio.trackNumber;
  m_audio.bitRate = M4_EXT_GetTrackBitRate(m_movie, track);
  m_audio.sampleCount = M4_GetSampleCount(m_movie, track);
  m_audio.timeScale = M4_GetMediaTimeScale(m_movie, track);
  m_audio.duration = TrackDurationMs(track);
  SetPlayedSpan(track, &m_audioPlayed, &m_audio.duration);
  SetAudioFormat();
  const uint8_t* config = m_audio.config && m_audio.config->length ? m_audio.config->data : nullptr;
  uint32_t configLength = config ? m_audio.config->length : 0;

  uint32_t subtype = M4_GetMediaSubType(m_movie, track, 1);
  if (subtype != M4Code("MPEG")) {
    const ObjectType* row = LookupCode(subtype);
    if (!row) return S_OK;
    m_audio.codecId = AudioCodecId(row->name);
    if (m_audio.codecId != kPlmCodecAac) return S_OK;
    // The first frame tells the rate, channels and whether SBR doubles the rate. The track's own
    // configuration goes with it, or none.
    SampleRecord* first = M4_NewSample();
    if (!first) return E_FAIL;
    if (ReadSample(track, 1, first) && first->data) {
      uint8_t objectType = 0, channels = 0, sbr = 0;
      uint32_t rate = 0;
      if (AACExport_GetInfo(config, configLength, first->data, first->length, &objectType, &rate, &channels, &sbr)) {
        if (objectType == 2 && sbr == 1) {
          m_audio.codecId = kPlmCodecAacPlus;
          m_audio.sampleRateField = rate * 2;
        } else {
          m_audio.sampleRateField = rate;
        }
        m_audio.channelCount = channels;
      }
    }
    M4_DeleteSample(first);
    return S_OK;
  }

  uint32_t indication = MP4_EXT_GetDecoderInfoObjectTypeIndication(m_movie, track, 1);
  if (indication == 0) return S_OK;
  const ObjectType* row = LookupIndication(indication);
  if (!row) return S_OK;
  m_audio.codecId = AudioCodecId(row->name);
  if (m_audio.codecId != kPlmCodecAac) return S_OK;
  if (m_mode != 0) {
    GetAACInfoFromConfig(config, configLength, &m_audio);
    return S_OK;
  }
  SampleRecord* first = M4_NewSample();
  if (!first) return E_FAIL;
  if (ReadSample(track, 1, first) && first->data) ProbeAACInfo(config, configLength, first->data, first->length, &m_audio);
  M4_DeleteSample(first);
  return S_OK;
}

// ---- Edit lists ----

// An edit list that leaves out the start of the media (an encoder's priming, a cut made without
// decoding) or its end, plays parts of it one after another, or shows them after an empty edit:
// the samples keep their times and the pins learn where each is shown and which part of it plays
// (LastPlacement); the track lasts until its last part ends.
void CPlmDemuxer::SetPlayedSpan(uint32_t track, PlayedSpan* span, uint64_t* durationMs) {
  *span = PlayedSpan();
  const uint64_t media = M4_GetMediaDuration(m_movie, track);
  span->trackEnd = media;
  uint32_t scale = M4_GetMediaTimeScale(m_movie, track);
  std::vector<PlayedEdit> parts;
  uint64_t trackEnd = 0;
  if (scale == 0 || !PlayedMedia(m_movie, track, &parts, &trackEnd)) return;
  // An edit that plays nothing of the media is not believed.
  parts.erase(std::remove_if(parts.begin(), parts.end(), [&](const PlayedEdit& p) { return p.start >= trackEnd; }),
              parts.end());
  if (parts.empty()) return;
  span->trackEnd = trackEnd;
  span->shift = trackEnd - media;
  span->parts = parts;
  const PlayedEdit& only = parts[0];
  span->edited = parts.size() > 1 || only.start > span->shift || only.end < trackEnd;
  // One edit that plays everything from the start changes nothing but when it is shown.
  if (!span->edited && only.at == 0) return;
  uint64_t last = 0;
  for (const PlayedEdit& p : parts) last = std::max(last, p.at + (std::min(p.end, trackEnd) - p.start));
  *durationMs = static_cast<uint64_t>((unsigned __int128){last} * 1000 / scale);
}

PlmPlacement CPlmDemuxer::Place(PlayedSpan& span, uint32_t timeScale, uint64_t first, uint64_t next) {
  PlmPlacement p;
  if (timeScale == 0) return p;
  if (next < first) next = first;
  // Nearest 100-ns unit, so that a decoder turning the time back into samples gets their count.
  auto units = [timeScale](uint64_t t) {
    return static_cast<int64_t>(((unsigned __int128){t} * 10000000 + timeScale / 2) / timeScale);
  };
  const PlayedEdit& part = span.part();
  p.partAt = units(part.at);
  p.start = p.partAt + (first >= part.start ? units(first - part.start) : -units(part.start - first));
  p.length = units(next - first);
  p.keepFrom = units(std::clamp(part.start, first, next) - first);
  p.keepTo = units(std::clamp(part.end, first, next) - first);
  p.cut = span.edited && (part.start > first || part.end <= next);
  p.jump = span.jumped;
  p.since = span.since;
  span.jumped = false;
  return p;
}

bool CPlmDemuxer::NextPart(uint32_t track, PlayedSpan& span, uint32_t* nextSample, SampleRecord* pending,
                           uint64_t next, uint32_t preroll, uint32_t* endMs) {
  if (span.current + 1 >= span.parts.size() || next < span.part().end) return false;
  *endMs = ToMilliseconds(track, static_cast<uint32_t>(std::min<uint64_t>(span.part().end, UINT32_MAX)));
  ++span.current;
  span.jumped = true;
  const uint64_t start = span.part().start - span.shift;
  SampleRecord* found = nullptr;
  uint32_t index = 0, number = 0;
  const uint8_t mode = track == m_video.trackNumber ? M4SearchSyncBackward : M4SearchBackward;
  if (start <= UINT32_MAX &&
      FindSampleByMediaTime(m_movie, track, static_cast<uint32_t>(start), &index, mode, &found, &number) == M4OK &&
      number != 0) {
    *nextSample = number > preroll ? number - preroll : 1;
    DropPending(pending);
  }
  M4_DeleteSample(found);
  return true;
}

void CPlmDemuxer::PartAt(PlayedSpan& span, uint32_t timeScale, int64_t ms) {
  const auto at = static_cast<unsigned __int128>(ms < 0 ? 0 : ms) * timeScale / 1000;
  span.current = 0;
  span.jumped = false;
  for (size_t i = 1; i < span.parts.size(); ++i)
    if (span.parts[i].at <= at) span.current = i;
}

PlmPlacement CPlmDemuxer::LastPlacement(uint32_t track) const {
  if (track != 0 && track == m_audio.trackNumber) return m_audioPlaced;
  if (track != 0 && track == m_video.trackNumber) return m_videoPlaced;
  return PlmPlacement();
}

uint32_t CPlmDemuxer::TrackEndMs(uint32_t track, const PlayedSpan& span) const {
  // With an edit the movie's duration is no longer where either track's media ends.
  auto moved = [](const PlayedSpan& s) { return s.edited || s.parts[0].at != 0; };
  if (!moved(m_audioPlayed) && !moved(m_videoPlayed)) return static_cast<uint32_t>(GetDuration());
  return ToMilliseconds(track, static_cast<uint32_t>(std::min<uint64_t>(span.trackEnd, UINT32_MAX)));
}

// ---- Video ----

uint32_t CPlmDemuxer::ComputeFrameRate() const {
  if (m_video.sampleCount == 0) return 0;
  uint64_t perSample = m_video.duration / m_video.sampleCount;
  return perSample == 0 ? 0 : static_cast<uint32_t>(1000 / perSample);
}

HRESULT CPlmDemuxer::SetVideoInfo() {
  if (!m_movie || m_video.trackNumber == 0) return E_FAIL;
  uint32_t track = m_video.trackNumber;
  m_video.bitRate = M4_EXT_GetTrackBitRate(m_movie, track);
  m_video.timeScale = M4_GetMediaTimeScale(m_movie, track);
  if (m_video.timeScale != 0) m_video.duration = TrackDurationMs(track);
  m_video.frameRate = ComputeFrameRate();
  uint32_t subtype = M4_GetMediaSubType(m_movie, track, 1);
  if (subtype != M4Code("MPEG")) {
    if (subtype == M4Code("avc1")) m_video.codecId = kPlmCodecH264;
    else if (subtype == M4Code("s263")) m_video.codecId = kPlmCodecH263;
  } else {
    uint32_t indication = MP4_EXT_GetDecoderInfoObjectTypeIndication(m_movie, track, 1);
    const ObjectType* row = indication ? LookupIndication(indication) : nullptr;
    if (row && std::strcmp(row->name, "MPEG4") == 0) m_video.codecId = kPlmCodecMpeg4;
  }
  m_videoSyncTable = M4_HasSyncPoints(m_movie, track) != 0;
  HRESULT hr = SetVideoFormat();
  SetPlayedSpan(track, &m_videoPlayed, &m_video.duration);
  return hr;
}

HRESULT CPlmDemuxer::SetVideoFormat() {
  if (m_video.sampleCount == 0) return E_FAIL;
  if (!m_video.format) {
    m_video.format = new (std::nothrow) VideoFormatRecord();
    if (!m_video.format) return E_POINTER;
  }
  HRESULT hr = m_video.codecId == kPlmCodecH263 ? SetH263Format() : SetVideoConfigFormat();
  m_video.format->videoTypeName = kPlmCodecTypeNames[m_video.codecId < kPlmCodecNameCount ? m_video.codecId : 0];
  m_video.format->audioTypeName = kPlmCodecTypeNames[m_audio.codecId < kPlmCodecNameCount ? m_audio.codecId : 0];
  m_video.duration = TrackDurationMs(m_video.trackNumber);
  m_video.bitRate = M4_EXT_GetTrackBitRate(m_movie, m_video.trackNumber);
  m_video.frameRate = ComputeFrameRate();
  return hr;
}

HRESULT CPlmDemuxer::SetH263Format() {
  // The first picture's header is the configuration.
  SampleRecord sample{};
  if (!ReadSample(m_video.trackNumber, m_video.nextSample, &sample)) {
    ++m_video.nextSample;
    return E_POINTER;
  }
  M4_Free(m_video.format->data);
  m_video.format->data = sample.data;
  m_video.format->length = sample.data ? sample.length : 0;
  M4_GetVisualEntrySize(m_movie, m_video.trackNumber, 1, &m_video.width, &m_video.height);
  return S_OK;
}

HRESULT CPlmDemuxer::SetVideoConfigFormat() {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  if (MP4_EXT_GetDecoderConfigData(m_movie, m_video.trackNumber, 1, &data, &length) != M4OK || !data) {
    M4_Free(data);
    return E_FAIL;
  }
  M4_GetVisualEntrySize(m_movie, m_video.trackNumber, 1, &m_video.width, &m_video.height);
  // The pins read the real picture size from the configuration.
  m_video.width = 176;
  m_video.height = 144;
  M4_Free(m_video.format->data);
  m_video.format->data = nullptr;
  m_video.format->length = 0;
  if (m_video.codecId != kPlmCodecH264) {
    m_video.format->data = data;
    m_video.format->length = length;
    return S_OK;
  }
  // An AVC configuration record: version, profile, compatibility, level, length size, then the
  // sequence and picture parameter sets, each list counted and each set with a 16-bit length.
  // Kept: the two lists, found by walking them (whatever follows, such as further boxes, goes).
  if (length < 7) {
    M4_Free(data);
    return E_FAIL;
  }
  m_nalLengthSize = (data[4] & 3) + 1;
  uint32_t at = 5;
  for (int list = 0; list < 2; ++list) {
    if (at >= length) {
      M4_Free(data);
      return E_FAIL;
    }
    uint32_t count = list == 0 ? data[at] & 0x1F : data[at];
    ++at;
    for (uint32_t i = 0; i < count; ++i) {
      if (length - at < 2 || length - at - 2 < ReadBigEndian(data + at, 2)) {
        M4_Free(data);
        return E_FAIL;
      }
      at += 2 + ReadBigEndian(data + at, 2);
    }
  }
  uint32_t kept = at - 5;
  uint8_t* record = static_cast<uint8_t*>(M4_Alloc(kept));
  if (!record) {
    M4_Free(data);
    return E_POINTER;
  }
  std::memcpy(record, data + 5, kept);
  record[0] &= 0x1F;
  M4_Free(data);
  m_video.format->data = record;
  m_video.format->length = kept;
  BuildAnnexBConfig();
  return S_OK;
}

// The first sequence and the first picture parameter set, each behind a start code. The record
// was checked when it was kept.
void CPlmDemuxer::BuildAnnexBConfig() {
  M4_Free(m_annexB);
  m_annexB = nullptr;
  m_annexBLength = 0;
  const uint8_t* r = m_video.format->data;
  uint32_t length = m_video.format->length;
  const uint8_t* sets[2] = {nullptr, nullptr};
  uint32_t sizes[2] = {0, 0};
  uint32_t at = 0;
  for (int list = 0; list < 2 && at < length; ++list) {
    uint32_t count = list == 0 ? r[at] & 0x1F : r[at];
    ++at;
    for (uint32_t i = 0; i < count && at + 2 <= length; ++i) {
      uint32_t size = ReadBigEndian(r + at, 2);
      if (i == 0) {
        sets[list] = r + at + 2;
        sizes[list] = size;
      }
      at += 2 + size;
    }
  }
  uint32_t total = 0;
  for (int i = 0; i < 2; ++i)
    if (sets[i]) total += 4 + sizes[i];
  if (total == 0) return;
  m_annexB = static_cast<uint8_t*>(M4_Alloc(total));
  if (!m_annexB) return;
  for (int i = 0; i < 2; ++i) {
    if (!sets[i]) continue;
    std::memcpy(m_annexB + m_annexBLength, kStartCode, 4);
    std::memcpy(m_annexB + m_annexBLength + 4, sets[i], sizes[i]);
    m_annexBLength += 4 + sizes[i];
  }
}

// ---- Decoder configuration for the pins ----

HRESULT CPlmDemuxer::GetDecoderConfigSize(uint32_t track, uint32_t* length) {
  if (!length) return E_POINTER;
  *length = 0;
  if (track == 0) return S_OK;
  if (track == m_audio.trackNumber) {
    *length = m_audio.config ? m_audio.config->length : 0;
  } else if (track == m_video.trackNumber) {
    if (m_video.codecId == kPlmCodecH264) *length = m_annexBLength;
    else *length = m_video.format ? m_video.format->length : 0;
  }
  return S_OK;
}

uint32_t CPlmDemuxer::GetDecoderConfig(uint32_t track, uint8_t* buffer, uint32_t length) {
  uint32_t size = 0;
  if (!buffer || length == 0 || FAILED(GetDecoderConfigSize(track, &size)) || size != length) return 0;
  const uint8_t* from = nullptr;
  if (track == m_audio.trackNumber) from = m_audio.config->data;
  else if (m_video.codecId == kPlmCodecH264) from = m_annexB;
  else from = m_video.format->data;
  std::memcpy(buffer, from, length);
  return length;
}

// ---- Samples ----

int CPlmDemuxer::GetSample(uint32_t track, uint8_t* buffer, uint32_t* length, uint32_t* startMs, uint32_t* endMs,
                           int* sync) {
  if (!buffer || !length || *length == 0) {
    if (length) *length = 0;
    return 0;
  }
  if (!m_movie || track == 0 || !startMs || !endMs) {
    *length = 0;
    return 0;
  }
  if (track == m_audio.trackNumber) return GetAudioSample(buffer, length, startMs, endMs);
  if (track == m_video.trackNumber) return GetVideoSample(buffer, length, startMs, endMs, sync);
  *length = 0;
  return 0;
}

bool CPlmDemuxer::IsSyncSample(const uint8_t* data, uint32_t length) const {
  switch (m_video.codecId) {
    case kPlmCodecMpeg4:
      return length > 4 && (data[4] >> 6) == 0;
    case kPlmCodecH263:
      return length > 4 && (data[4] & 0x02) == 0;
    case kPlmCodecH264:
      return length > 9 && (data[9] & 5) == 5;
    default:
      return false;
  }
}

bool CPlmDemuxer::SampleIsSync(const SampleRecord* sample, const uint8_t* delivered, uint32_t length) const {
  // The file's sync sample table says it when the track has one.
  if (m_videoSyncTable) return sample->syncFlag == 1;
  return IsSyncSample(delivered, length);
}

// H.264 samples get a start code in place of every NAL unit's length field; a length field
// shorter than four bytes makes the sample grow, within the buffer. Other codecs are copied.
bool CPlmDemuxer::CopyVideoSample(const SampleRecord* sample, uint8_t* buffer, uint32_t capacity, uint32_t* written) {
  const uint8_t* in = sample->data;
  uint32_t length = sample->length;
  if (m_video.codecId != kPlmCodecH264) {
    if (length > capacity) return false;
    std::memcpy(buffer, in, length);
    *written = length;
    return true;
  }
  uint32_t at = 0, out = 0, size = m_nalLengthSize;
  while (at < length) {
    uint32_t nal = length - at >= size ? ReadBigEndian(in + at, size) : 0;
    if (length - at < size || nal > length - at - size) {
      // A length field that runs past the sample: the rest goes as it is.
      if (length - at > capacity - out) return false;
      std::memcpy(buffer + out, in + at, length - at);
      out += length - at;
      break;
    }
    if (capacity - out < 4 || nal > capacity - out - 4) return false;
    std::memcpy(buffer + out, kStartCode, 4);
    std::memcpy(buffer + out + 4, in + at + size, nal);
    out += 4 + nal;
    at += size + nal;
  }
  *written = out;
  return true;
}

void CPlmDemuxer::DropPending(SampleRecord* sample) {
  if (!sample) return;
  M4_Free(sample->data);
  sample->data = nullptr;
  sample->length = 0;
}

// A pending record "holds a sample" when its data came from a successful read; a record whose
// length is 0 and data null holds nothing. Zero-length samples are read as holding nothing.
int CPlmDemuxer::GetVideoSample(uint8_t* buffer, uint32_t* length, uint32_t* startMs, uint32_t* endMs, int* sync) {
  uint32_t capacity = *length;
  *length = 0;
  if (m_video.reset) {
    m_video.reset = 0;
    DropPending(m_pendingVideo);
  }
  bool holding = m_pendingVideo && m_pendingVideo->data;
  // The track has ended only once the sample read ahead was delivered too.
  if (!holding && m_video.nextSample > m_video.sampleCount) {
    M4_DeleteSample(m_pendingVideo);
    m_pendingVideo = nullptr;
    return 0;
  }
  if (!m_pendingVideo) {
    m_pendingVideo = M4_NewSample();
    if (!m_pendingVideo) return 0;
  }
  uint32_t track = m_video.trackNumber;
  if (!holding) holding = ReadSample(track, m_video.nextSample++, m_pendingVideo) && m_pendingVideo->data;
  uint32_t start = 0;
  uint64_t first = 0, next = 0;
  if (holding) {
    first = next = m_pendingVideo->decodingTime;
    start = ToMilliseconds(track, m_pendingVideo->decodingTime);
    uint32_t written = 0;
    if (CopyVideoSample(m_pendingVideo, buffer, capacity, &written)) {
      if (sync) *sync = SampleIsSync(m_pendingVideo, buffer, written) ? 1 : 0;
      *length = written;
      // Mode 0: the configuration goes in front of the first sample, once it fits.
      const uint8_t* config = m_video.codecId == kPlmCodecH264 ? m_annexB : m_video.format ? m_video.format->data : nullptr;
      uint32_t configLength = m_video.codecId == kPlmCodecH264 ? m_annexBLength
                              : m_video.format                 ? m_video.format->length
                                                               : 0;
      if (m_mode == 0 && m_firstVideo && config && configLength && configLength <= capacity - written) {
        m_firstVideo = 0;
        std::memmove(buffer + configLength, buffer, written);
        std::memcpy(buffer, config, configLength);
        *length = written + configLength;
      }
    }
    DropPending(m_pendingVideo);
  }
  uint32_t end = start;
  if (m_video.nextSample > m_video.sampleCount) {
    end = TrackEndMs(track, m_videoPlayed);
    next = m_videoPlayed.trackEnd;
  } else if (ReadSample(track, m_video.nextSample++, m_pendingVideo) && m_pendingVideo->data) {
    end = ToMilliseconds(track, m_pendingVideo->decodingTime);
    next = m_pendingVideo->decodingTime;
  }
  if (!holding) start = end, first = next;
  m_videoPlaced = Place(m_videoPlayed, m_video.timeScale, first, next);
  NextPart(track, m_videoPlayed, &m_video.nextSample, m_pendingVideo, next, 0, &end);
  *startMs = start;
  *endMs = end;
  return 1;
}

int CPlmDemuxer::GetAudioSample(uint8_t* buffer, uint32_t* length, uint32_t* startMs, uint32_t* endMs) {
  uint32_t capacity = *length;
  *length = 0;
  if (m_audio.reset) {
    m_audio.reset = 0;
    DropPending(m_pendingAudio);
  }
  bool holding = m_pendingAudio && m_pendingAudio->data;
  if (!holding && m_audio.nextSample > m_audio.sampleCount) {
    M4_DeleteSample(m_pendingAudio);
    m_pendingAudio = nullptr;
    return 0;
  }
  if (!m_pendingAudio) {
    m_pendingAudio = M4_NewSample();
    if (!m_pendingAudio) return 0;
  }
  uint32_t track = m_audio.trackNumber;
  if (!holding) holding = ReadSample(track, m_audio.nextSample++, m_pendingAudio) && m_pendingAudio->data;
  uint32_t start = 0, end = 0, written = 0;
  uint64_t first = 0, next = 0;
  if (holding) {
    first = next = m_pendingAudio->decodingTime;
    start = end = ToMilliseconds(track, m_pendingAudio->decodingTime);
    // Consecutive samples that start less than 150 ms after the first; the run ends at the time
    // of the first sample not in it, and stops early rather than overflow the buffer.
    while (end - start < 150) {
      if (m_pendingAudio->data) {
        if (m_pendingAudio->length > capacity - written) break;
        std::memcpy(buffer + written, m_pendingAudio->data, m_pendingAudio->length);
        written += m_pendingAudio->length;
        DropPending(m_pendingAudio);
      }
      if (m_audio.nextSample > m_audio.sampleCount) {
        end = TrackEndMs(track, m_audioPlayed);
        next = m_audioPlayed.trackEnd;
        break;
      }
      if (!ReadSample(track, m_audio.nextSample++, m_pendingAudio) || !m_pendingAudio->data) break;
      end = ToMilliseconds(track, m_pendingAudio->decodingTime);
      next = m_pendingAudio->decodingTime;
      // A run keeps to one played part.
      if (next >= m_audioPlayed.part().end) break;
    }
  }
  m_audioPlaced = Place(m_audioPlayed, m_audio.timeScale, first, next);
  // The frame before a part's start is decoded too: its overlap completes the first frame played.
  NextPart(track, m_audioPlayed, &m_audio.nextSample, m_pendingAudio, next, 1, &end);
  *length = written;
  // Very low frame rates hold the pictures longer than their times say; the sound waits with them.
  uint32_t offset = m_video.frameRate == 2 ? 2500 : m_video.frameRate == 1 ? 3500 : 0;
  if (offset) {
    if (m_firstAudio) {
      m_firstAudio = 0;
      end += offset;
    } else {
      start += offset;
      end += offset;
    }
  }
  *startMs = start;
  *endMs = end;
  return 1;
}

// ---- Positions, duration, components ----

// *shownAt: the time the sample found is shown at, in media units (its time through the edit list).
HRESULT CPlmDemuxer::SetPosition4Video(int64_t ms, uint32_t* shownAt) {
  if (ms < 0) return E_FAIL;
  auto time = static_cast<unsigned __int128>(ms) * m_video.timeScale / 1000;
  if (time > 0xFFFFFFFFu) return E_FAIL;
  SampleRecord* found = nullptr;
  uint32_t index = 0, number = 0;
  int e = M4_GetSampleForMovieTime(m_movie, m_video.trackNumber, static_cast<uint32_t>(time), &index,
                                   M4SearchSyncForward, &found, &number);
  if (found) *shownAt = found->decodingTime;
  M4_DeleteSample(found);
  if (e != M4OK || number == 0) return E_FAIL;
  m_video.nextSample = number;
  return S_OK;
}

HRESULT CPlmDemuxer::SetPosition4Audio(int64_t ms) {
  if (ms < 0) return E_FAIL;
  auto time = static_cast<unsigned __int128>(ms) * m_audio.timeScale / 1000;
  if (time > 0xFFFFFFFFu) return E_FAIL;
  SampleRecord* found = nullptr;
  uint32_t index = 0, number = 0;
  int e = M4_GetSampleForMovieTime(m_movie, m_audio.trackNumber, static_cast<uint32_t>(time), &index,
                                   M4SearchSyncBackward, &found, &number);
  M4_DeleteSample(found);
  if (e != M4OK || number == 0) return E_FAIL;
  m_audio.nextSample = number;
  return S_OK;
}

HRESULT CPlmDemuxer::SetPosition(int64_t ms) {
  if (!m_movie) return E_FAIL;
  if (ms < 0) ms = 0;
  // Milliseconds beyond any 32-bit media time cannot be positioned.
  if (ms > 0xFFFFFFFFll) ms = 0xFFFFFFFFll;
  int64_t position = ms;
  bool tried = false, videoPlaced = false, audioPlaced = false;
  if (m_video.trackNumber) {
    tried = true;
    uint32_t shownAt = 0;
    if (SetPosition4Video(ms, &shownAt) == S_OK) {
      videoPlaced = true;
      SampleRecord sample{};
      // The sound starts with the picture: at its time through the edit list, which the audio
      // track's search takes through its own.
      if (m_videoPlayed.edited) position = ToMilliseconds(m_video.trackNumber, shownAt);
      else if (ReadSample(m_video.trackNumber, m_video.nextSample, &sample))
        position = ToMilliseconds(m_video.trackNumber, sample.decodingTime);
      M4_Free(sample.data);
      m_video.reset = 1;
      PartAt(m_videoPlayed, m_video.timeScale, position);
    }
  }
  if (m_audio.trackNumber) {
    tried = true;
    if (position > static_cast<int64_t>(m_audio.duration)) position = static_cast<int64_t>(m_audio.duration);
    if (SetPosition4Audio(position) == S_OK) {
      audioPlaced = true;
      m_audio.reset = 1;
      PartAt(m_audioPlayed, m_audio.timeScale, position);
    }
  }
  if (tried && !videoPlaced && !audioPlaced) return E_FAIL;
  m_firstAudio = 1;
  m_videoSeekSample = m_keepSeekTargets && videoPlaced ? m_video.nextSample : 0;
  m_audioSeekSample = m_keepSeekTargets && audioPlaced ? m_audio.nextSample : 0;
  m_videoSeekPart = m_videoPlayed.current;
  m_audioSeekPart = m_audioPlayed.current;
  // The streams count their times from the asked position.
  if (videoPlaced) m_videoPlayed.since = ms * 10000;
  if (audioPlaced) m_audioPlayed.since = ms * 10000;
  return S_OK;
}

void CPlmDemuxer::RestartTrack(uint32_t track) {
  if (track == 0) return;
  if (track == m_video.trackNumber && m_videoSeekSample) {
    m_video.nextSample = m_videoSeekSample;
    m_video.reset = 1;
    m_videoPlayed.current = m_videoSeekPart;
    m_videoPlayed.jumped = false;
    m_videoSeekSample = 0;
  } else if (track == m_audio.trackNumber && m_audioSeekSample) {
    m_audio.nextSample = m_audioSeekSample;
    m_audio.reset = 1;
    m_audioPlayed.current = m_audioSeekPart;
    m_audioPlayed.jumped = false;
    m_firstAudio = 1;
    m_audioSeekSample = 0;
  }
}

bool CPlmDemuxer::VideoReordered() const {
  if (!m_movie || m_video.trackNumber == 0) return false;
  if (HasReorderedSamples(m_movie, m_video.trackNumber)) return true;
  // The composition offsets may be missing or all alike: the stream's own parameters tell.
  if (m_video.codecId != kPlmCodecH264 || !m_video.format || !m_video.format->data ||
      m_video.format->length == 0)
    return false;
  const uint8_t* r = m_video.format->data;
  const uint32_t length = m_video.format->length;
  uint32_t at = 1;
  for (uint32_t i = 0, count = r[0] & 0x1F; i < count && at + 2 <= length; ++i) {
    const uint32_t size = ReadBigEndian(r + at, 2);
    if (length - at - 2 < size) break;
    if (AvcSequenceReordersPictures(r + at + 2, size)) return true;
    at += 2 + size;
  }
  return false;
}

uint32_t CPlmDemuxer::LargestVideoDelivery() const {
  if (!m_movie || m_video.trackNumber == 0) return 0;
  uint64_t largest = LargestSampleSize(m_movie, m_video.trackNumber);
  if (m_video.codecId == kPlmCodecH264 && m_nalLengthSize > 0 && m_nalLengthSize < 4)
    largest += (4 - m_nalLengthSize) * (largest / m_nalLengthSize + 1);
  if (m_mode == 0)
    largest += m_video.codecId == kPlmCodecH264 ? m_annexBLength : m_video.format ? m_video.format->length : 0;
  // Beyond this a sample is skipped as one that does not fit, rather than asked of the allocator.
  constexpr uint64_t kMostBytes = uint64_t{32} << 20;
  return static_cast<uint32_t>(largest < kMostBytes ? largest : kMostBytes);
}

uint64_t CPlmDemuxer::GetDuration() const {
  if (m_audio.trackNumber) return m_audio.duration;
  if (m_video.trackNumber) return m_video.duration;
  return 0;
}

int32_t CPlmDemuxer::GetComponentID(int32_t kind) const {
  if (kind == 3 && m_audio.trackNumber) {
    switch (m_audio.codecId) {
      case kPlmCodecAac:
      case kPlmCodecAacPlus:
        return 6;
      case kPlmCodecEvrc:
        return 7;
      case kPlmCodecAmrWb:
        return 9;
      case kPlmCodecAmrNb:
        return 8;
      default:
        return -1;
    }
  }
  if (kind == 2 && m_video.trackNumber) {
    switch (m_video.codecId) {
      case kPlmCodecMpeg4:
        return 4;
      case kPlmCodecH263:
        return 5;
      case kPlmCodecH264:
        return 3;
      default:
        return -1;
    }
  }
  return -1;
}
