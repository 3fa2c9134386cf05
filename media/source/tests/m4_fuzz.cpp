// libFuzzer target over the MP4 reader. The first byte picks the path: even, the bytes are a file
// walked box by box through a resource stream with the read cache on, read back through a file
// map, and opened as a movie whose tracks, sample descriptions and descriptors are looked up and
// whose samples are read through the reader API, in order, backwards and by time in every search
// mode; odd,
// the rest is either the payload of one box (its code chosen by the byte), read through a memory
// stream alone and inside a sample table, an elementary-stream descriptor, or an AAC
// configuration with a frame.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "aac_info.h"
#include "m4_api.h"
#include "m4_atom.h"
#include "m4_movie.h"
#include "m4_test_util.h"

using namespace m4test;

namespace {

const char* const kBoxes[] = {"stts", "ctts", "stsc", "stsz", "stz2", "stco", "co64", "stss", "stsh",
                              "padb", "STSF", "elst", "dref", "urn ", "ftyp", "udta", "stsd", "mp4a",
                              "mp4v", "mp4s", "esds", "mxdv", "mxtm", "lyrc", "mxlf", "vtnz", "vtst",
                              "vdat", "trak"};
constexpr size_t kBoxCount = sizeof kBoxes / sizeof kBoxes[0];

void walk(M4Stream* s) {
  while (M4Stream_Available(s) > 0) {
    Atom* a = nullptr;
    uint64_t expected = 0;
    int e = ParseRootAtom(&a, s, &expected);
    FreeAtom(a);
    if (e < 0) break;
  }
}

void readSamples(MovieRecord* movie, uint32_t track) {
  M4_GetMediaType(movie, track);
  M4_GetMediaSubType(movie, track, 1);
  M4_EXT_GetTrackBitRate(movie, track);
  MP4_EXT_GetDecoderInfoObjectTypeIndication(movie, track, 1);
  uint32_t w = 0, h = 0, referenced = 0;
  M4_GetVisualEntrySize(movie, track, 1, &w, &h);
  M4_GetTrackReference(movie, track, M4Code("dpnd"), 1, &referenced);
  uint8_t* config = nullptr;
  uint32_t length = 0;
  if (MP4_EXT_GetDecoderConfigData(movie, track, 1, &config, &length) == M4OK) M4_Free(config);
  // The first samples in order, then the last ones backwards.
  uint32_t count = M4_GetSampleCount(movie, track);
  for (uint32_t i = 0; i < 80 && i < 2 * uint64_t{count}; ++i) {
    uint32_t n = i < 40 ? i + 1 : count - (i - 40);
    SampleRecord r{};
    M4_GetSample(movie, track, n, nullptr, &r);
    M4_Free(r.data);
  }
  uint64_t duration = M4_GetMediaDuration(movie, track);
  for (uint32_t step = 0; step <= 8; ++step) {
    uint32_t time = static_cast<uint32_t>(duration * step / 7);
    for (uint8_t mode = 0; mode <= 5; ++mode) {
      SampleRecord* r = nullptr;
      uint32_t index = 0, sample = 0;
      M4_GetSampleForMovieTime(movie, track, time, &index, mode, &r, &sample);
      M4_DeleteSample(r);
      r = nullptr;
      M4_GetSampleForMediaTime(movie, track, time, &index, mode, &r, &sample);
      M4_DeleteSample(r);
    }
  }
}

void operatorData(MovieRecord* movie) {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  for (uint32_t type : {M4Code("midi"), M4Code("lyrc"), M4Code("mxlf")}) {
    if (MP4_EXT_GetOperatorUserData(movie, type, &data, &length)) [[maybe_unused]] volatile uint8_t last = data[length - 1];
    uint8_t* copy = nullptr;
    if (M4_GetUserDataItem(movie, 0, type, nullptr, 1, &copy, &length) == M4OK) M4_Free(copy);
  }
  uint32_t versionFlags = 0, first = 0, count = 0;
  const uint32_t* entries = nullptr;
  if (MP4_EXT_GetOperatorTextBox(movie, M4Code("vtnz"), &versionFlags, &first, &count, &entries, &length, &data) &&
      count)
    [[maybe_unused]] volatile uint32_t last = entries[3 * count - 1];
}

void lookAround(MovieRecord* movie) {
  operatorData(movie);
  for (uint32_t n = 1; n <= 4; ++n) {
    TrackAtom* t = GetTrack(movie, n);
    if (!t) break;
    uint32_t id = 0;
    GetTrackIdOfNumber(movie, n, &id);
    GetTrackNumberOfId(movie, id);
    TrackReferenceTypeAtom* ref = nullptr;
    GetReferenceTypeBox(t, M4Code("dpnd"), &ref);
    for (uint32_t i = 1; i <= 3; ++i) {
      Atom* entry = nullptr;
      uint32_t dataIndex = 0;
      if (GetSampleDescription(t->media, i, &entry, &dataIndex) != M4OK) break;
      ESDescriptor* es = nullptr;
      GetESDescriptor(t, i, &es, nullptr);
      IsSelfContained(t->media, i);
      SelectDataEntry(t->media, dataIndex);
    }
    readSamples(movie, n);
    if (t->media && t->media->information && t->media->information->dataInformation) {
      uint32_t index = 0;
      FindDataReferenceIndex(t->media->information->dataInformation->dataReference, nullptr, nullptr, &index);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Bytes rest(data + 1, data + size);
  if ((data[0] & 1) == 0) {
    if (rest.empty()) return 0;
    MemoryResource resource(rest);
    resource.chunk = data[0] & 0x80 ? 7 : 0;
    M4Stream* s = M4Stream_OpenResource(&resource, M4StreamResourceRead);
    M4Stream_EnableCache(s, kM4CacheBlockSize);
    walk(s);
    M4Stream_Close(s);
    M4FileMap* map = nullptr;
    if (M4FileMap_Open(&resource, 4, &map) == M4OK) {
      Bytes out(rest.size());
      M4FileMap_ReadAt(map, out.data(), out.size(), rest.size() / 3);
      M4FileMap_Close(map);
    }
    if (MovieRecord* movie = MovieOpen(&resource, 1)) {
      lookAround(movie);
      MovieClose(movie);
    }
    return 0;
  }
  size_t pick = (data[0] >> 1) % (kBoxCount + 2);
  if (pick == kBoxCount + 1) {
    // An AudioSpecificConfig, then a frame, for the AAC information.
    // The first byte gives the configuration's length.
    if (rest.empty()) return 0;
    uint32_t configLength = std::min<uint32_t>(rest[0] & 15, static_cast<uint32_t>(rest.size() - 1));
    const uint8_t* config = rest.data() + 1;
    const uint8_t* frame = config + configLength;
    uint32_t frameLength = static_cast<uint32_t>(rest.size() - 1 - configLength);
    uint8_t type = 0, channels = 0, sbr = 0;
    uint32_t rate = 0;
    AacConfig parsed;
    ParseAacConfig(config, configLength, &parsed);
    AACExport_GetInfo(config, configLength, frame, frameLength, &type, &rate, &channels, &sbr);
    DemuxAudioInfo info;
    GetAACInfoFromConfig(config, configLength, &info);
    return 0;
  }
  if (pick == kBoxCount) {
    Descriptor* d = nullptr;
    if (!rest.empty() && ParseDescFromBuffer(rest.data(), static_cast<uint32_t>(rest.size()), &d) == M4OK) FreeDesc(d);
    return 0;
  }
  Bytes table = box(kBoxes[pick], rest);
  Bytes file = cat({table, box("stbl", cat({fullBox("stsz", 0, 0, words({0, 2, 1, 2})), table,
                                            fullBox("stdp", 0, 0, words({0x00010002}))}))});
  M4Stream* s = M4Stream_OpenMemory(file.data(), file.size(), M4StreamMemRead);
  walk(s);
  M4Stream_Close(s);
  return 0;
}
