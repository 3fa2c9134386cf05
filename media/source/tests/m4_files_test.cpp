// Files made by ffmpeg: the box tree and the sample tables the reader builds equal what an
// independent walk of the same bytes finds (m4_files.py); opened as movies, their tracks, sample
// entries and descriptors equal an independent reading, and ffprobe's codec configuration; the
// operator's boxes written into one of them open with their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "aac_info.h"
#include "m4_api.h"
#include "m4_atom.h"
#include "m4_movie.h"
#include "m4_test_util.h"

using namespace m4test;

namespace {

// Reads four bytes as a big-endian unsigned value, the order MP4 box sizes and codes are stored
// in; it does no bounds check, so the caller must have four bytes at p. For example, bytes 00 00
// 01 20 give 288.
uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Turns a packed four-character code back into text, the highest byte becoming the first
// character, so box types print and compare as strings such as "moov".
std::string code(uint32_t type) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(type >> (24 - 8 * i));
  return s;
}

// Gathers the parsed children of a container box from the typed fields the reader fills plus its
// generic child list. A box can sit in both places, so duplicates and nulls are dropped. Leaf
// boxes and types not listed here give an empty list; the order does not matter because describe
// sorts siblings.
std::vector<const Atom*> childrenOf(const Atom* a) {
  std::vector<const Atom*> out;
  auto add = [&](const Atom* c) {
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  auto list = [&](const AtomList& l) {
    for (const Atom* c : l.items) add(c);
  };
  // Each static_cast relies on the reader having built the class that belongs to that box type.
  switch (a->type) {
    case M4Code("moov"): {
      auto* m = static_cast<const MovieAtom*>(a);
      add(m->header), add(m->userData), list(m->children);
      break;
    }
    case M4Code("trak"): {
      auto* t = static_cast<const TrackAtom*>(a);
      add(t->userData), add(t->header), add(t->edits), add(t->references), list(t->children);
      break;
    }
    case M4Code("mdia"): {
      auto* m = static_cast<const MediaAtom*>(a);
      add(m->mediaHeader), add(m->handler), list(m->children);
      break;
    }
    case M4Code("minf"): {
      auto* m = static_cast<const MediaInformationAtom*>(a);
      add(m->dataInformation), add(m->mediaHeader), list(m->children);
      break;
    }
    case M4Code("dinf"): list(static_cast<const DataInformationAtom*>(a)->children); break;
    case M4Code("dref"): list(static_cast<const DataReferenceAtom*>(a)->entries); break;
    case M4Code("edts"): list(static_cast<const EditAtom*>(a)->children); break;
    case M4Code("tref"): list(static_cast<const TrackReferenceAtom*>(a)->children); break;
    // The sample table is walked only through its typed fields; it has no generic child list here.
    case M4Code("stbl"): {
      auto* t = static_cast<const SampleTableAtom*>(a);
      add(t->timeToSample), add(t->compositionOffset), add(t->syncSample), add(t->sampleDescription);
      add(t->sampleSize), add(t->sampleToChunk), add(t->chunkOffset), add(t->shadowSync);
      add(t->degradationPriority), add(t->paddingBits);
      break;
    }
    default: break;
  }
  return out;
}

// Flattens the entries of the sample tables into text lines. 32-bit and 64-bit chunk offsets both
// print as "chunk", so the two layouts compare alike.
void tableLines(const Atom* a, std::vector<std::string>& out) {
  char line[96];
  switch (a->type) {
    case M4Code("stts"):
      for (auto& e : static_cast<const TimeToSampleAtom*>(a)->entries)
        out.push_back((std::snprintf(line, sizeof line, "stts %u %u", e.sampleCount, e.sampleDelta), line));
      break;
    case M4Code("stss"): {
      auto* s = static_cast<const SyncSampleAtom*>(a);
      // Loops to entryCount, the count the reader parsed, rather than the size of the stored
      // array.
      for (uint32_t i = 0; i < s->entryCount; ++i) out.push_back("stss " + std::to_string(s->sampleNumbers[i]));
      break;
    }
    case M4Code("stsz"): {
      auto* s = static_cast<const SampleSizeAtom*>(a);
      for (uint32_t i = 0; i < s->sampleCount; ++i)
        out.push_back("stsz " + std::to_string(s->sizes.empty() ? s->sampleSizeOrFieldSize : s->sizes[i]));
      break;
    }
    case M4Code("stco"):
      for (uint32_t o : static_cast<const ChunkOffsetAtom*>(a)->offsets) out.push_back("chunk " + std::to_string(o));
      break;
    case M4Code("co64"):
      for (uint64_t o : static_cast<const ChunkLargeOffsetAtom*>(a)->offsets) out.push_back("chunk " + std::to_string(o));
      break;
    case M4Code("stsc"):
      for (auto& e : static_cast<const SampleToChunkAtom*>(a)->entries)
        out.push_back((std::snprintf(line, sizeof line, "stsc %u %u %u", e.firstChunk, e.samplesPerChunk,
                                     e.sampleDescriptionIndex), line));
      break;
    default: break;
  }
}

using Node = std::pair<std::string, std::vector<std::string>>;

// Writes one line per box ("depth code offset size") followed by its descendants' lines, recursing
// through childrenOf. Table lines all go into the one shared entries list, so they are compared
// apart from the box they came from.
void describe(const std::vector<const Atom*>& atoms, int depth, std::vector<std::string>& lines,
              std::vector<std::string>& entries) {
  std::vector<Node> nodes;
  for (const Atom* a : atoms) {
    Node n;
    n.first = std::to_string(depth) + " " + code(a->type) + " " + std::to_string(a->offset) + " " +
              std::to_string(a->size);
    describe(childrenOf(a), depth + 1, n.second, entries);
    tableLines(a, entries);
    nodes.push_back(std::move(n));
  }
  // Pairs compare by their header text first and then by their subtree lines. Siblings are
  // therefore ordered by text, so offsets sort as strings ("100" before "20"), and the order
  // childrenOf gathered them in is lost.
  std::sort(nodes.begin(), nodes.end());
  for (auto& n : nodes) {
    lines.push_back(n.first);
    lines.insert(lines.end(), n.second.begin(), n.second.end());
  }
}

// Returns the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

// For each non-empty name in the manifest, every root box is parsed until the stream is exhausted.
// The tree is rendered to text and compared with the expected dump stored beside the file as name
// + ".txt".
TEST(M4Files, TreesAndTablesEqualAnIndependentWalk) {
  std::istringstream manifest(readAll(std::string(M4_FILES_DIR) + "/manifest.txt"));
  std::string name;
  int files = 0;
  while (std::getline(manifest, name)) {
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    ++files;
    std::string bytes = readAll(std::string(M4_FILES_DIR) + "/" + name);
    MemoryResource resource(Bytes(bytes.begin(), bytes.end()));
    M4Stream* s = M4Stream_OpenResource(&resource, M4StreamResourceRead);
    // The read cache is switched on, so the boxes compared are the ones read through the cached
    // path.
    M4Stream_EnableCache(s, kM4CacheBlockSize);
    std::vector<const Atom*> roots;
    while (M4Stream_Available(s) > 0) {
      Atom* a = nullptr;
      uint64_t expected = 0;
      ASSERT_EQ(ParseRootAtom(&a, s, &expected), M4OK);
      roots.push_back(a);
    }
    M4Stream_Close(s);
    std::vector<std::string> lines, entries;
    describe(roots, 0, lines, entries);
    // Sorting makes the table lines compare as a multiset, independent of which track or box
    // produced them.
    std::sort(entries.begin(), entries.end());
    std::string got;
    for (auto& l : lines) got += l + "\n";
    for (auto& l : entries) got += l + "\n";
    EXPECT_EQ(got, readAll(std::string(M4_FILES_DIR) + "/" + name + ".txt"));
    // The roots are freed only after describe, which reads them; FreeAtom takes a non-const
    // pointer.
    for (const Atom* a : roots) FreeAtom(const_cast<Atom*>(a));
  }
  // The manifest must list exactly nine non-empty names.
  EXPECT_EQ(files, 9);
}

namespace {

// Renders an opened movie as text. A null movie gives only "open -35". Tracks are numbered from 1
// until GetTrack returns null, and sample descriptions from 1 until lookup fails. config keeps the
// last decoder configuration found in a track and is printed after that track's entries.
std::string movieLines(MovieRecord* movie) {
  if (!movie) return "open -35\n";
  std::string out = "open 0\n";
  char line[200];
  for (uint32_t n = 1; GetTrack(movie, n); ++n) {
    TrackAtom* t = GetTrack(movie, n);
    // Requires each track to have a header and a media handler; neither is checked for null.
    std::snprintf(line, sizeof line, "track %u id %u handler %s\n", n, t->header->trackId,
                  code(t->media->handler->handlerType).c_str());
    out += line;
    std::string config;
    Atom* entry = nullptr;
    for (uint32_t i = 1; GetSampleDescription(t->media, i, &entry, nullptr) == M4OK; ++i) {
      switch (entry->type) {
        case M4Code("mp4v"):
        case M4Code("mp4a"): {
          // One case serves both entry kinds: both casts are made, but only the fields of the kind
          // that matches the type are read.
          bool visual = entry->type == M4Code("mp4v");
          auto* v = static_cast<MPEGVisualSampleEntryAtom*>(entry);
          auto* a = static_cast<MPEGAudioSampleEntryAtom*>(entry);
          std::snprintf(line, sizeof line, "entry %s %u %u\n", code(entry->type).c_str(),
                        visual ? v->width : a->channelCount, visual ? v->height : a->sampleSize);
          out += line;
          ESDescriptor* es = nullptr;
          // A missing descriptor ends this entry's output with "no descriptor", leaving config as
          // it was.
          if (GetESDescriptor(t, i, &es, nullptr) != M4OK) {
            out += "no descriptor\n";
            break;
          }
          DecoderConfigDescriptor* dc = es->decoderConfig;
          std::snprintf(line, sizeof line,
                        "esds id %u priority %u oti %u stream %u up %u buffer %u max %u avg %u sl %u\n", es->ES_ID,
                        es->streamPriority, dc->objectTypeIndication, dc->streamType, dc->upStream,
                        dc->bufferSizeDB, dc->maxBitrate, dc->avgBitrate, es->slConfig->predefined);
          out += line;
          DefaultDescriptor* dsi = dc->decoderSpecificInfo;
          // Without decoder-specific info, config becomes empty, so no "config" line follows
          // unless a later entry of the track sets one.
          config = dsi ? hex(dsi->data, dsi->dataLength) : "";
          out += "dsi " + config + "\n";
          break;
        }
        case M4Code("gnrv"):
        case M4Code("gnra"): {
          bool visual = entry->type == M4Code("gnrv");
          auto* v = static_cast<GenericVisualSampleEntryAtom*>(entry);
          auto* a = static_cast<GenericAudioSampleEntryAtom*>(entry);
          const std::vector<uint8_t>& ext = visual ? v->extensionData : a->extensionData;
          uint32_t coding = visual ? v->codingType : a->codingType;
          std::snprintf(line, sizeof line, "entry %s %s %u %u ext %s\n", code(entry->type).c_str(),
                        code(coding).c_str(), visual ? v->width : a->channelCount,
                        visual ? v->height : a->sampleSize, ext.size() >= 8 ? code(be32(&ext[4])).c_str() : "-");
          out += line;
          // The first box's size must cover at least its 8-byte header and must not run past the
          // extension. Its body (size minus 8 bytes) is then the configuration; a size of 48 gives
          // 40 bytes.
          if (coding == M4Code("avc1") && ext.size() >= 8 && be32(ext.data()) >= 8 && be32(ext.data()) <= ext.size()) {
            // The avcC box's body is the decoder configuration ffprobe reports; ffmpeg writes
            // further boxes after it.
            config = hex(ext.data() + 8, be32(ext.data()) - 8);
            out += "avcC " + config + "\n";
          }
          break;
        }
        default: out += "entry " + code(entry->type) + " raw\n";
      }
    }
    if (!config.empty()) out += "config " + config + "\n";
  }
  return out;
}

}  // namespace

// Each non-empty name in movies.txt is opened as a movie and its text rendering compared with name
// + ".movie.txt"; exactly eleven movies must be listed.
TEST(M4Files, MoviesEqualAnIndependentReading) {
  std::istringstream list(readAll(std::string(M4_FILES_DIR) + "/movies.txt"));
  std::string name;
  int movies = 0;
  while (std::getline(list, name)) {
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    ++movies;
    std::string bytes = readAll(std::string(M4_FILES_DIR) + "/" + name);
    MemoryResource resource(Bytes(bytes.begin(), bytes.end()));
    MovieRecord* movie = MovieOpen(&resource, 1);
    EXPECT_EQ(movieLines(movie), readAll(std::string(M4_FILES_DIR) + "/" + name + ".movie.txt"));
    MovieClose(movie);
  }
  EXPECT_EQ(movies, 11);
}

namespace {

// One packet as listed in the ffprobe text: size, decode time, signed presentation time, key flag
// and byte position in the file.
struct Packet {
  uint32_t size, dts;
  int64_t pts;
  uint32_t key;
  uint64_t pos;
};
// One stream's properties from the same text; a config of "-" stands for no decoder configuration.
struct Stream {
  uint32_t timeScale = 0, frames = 0, bitRate = 0;
  uint64_t duration = 0;
  std::string config;
  uint32_t sampleRate = 0, channels = 0;
  std::vector<Packet> packets;
};

// Every record starts with a kind word and a stream index. "stream" records may come in any index
// order and grow the vector to fit: "stream 1" seen first makes two streams. Any other kind is a
// packet appended to an already declared stream; at() throws if the stream is not there.
std::vector<Stream> readPackets(const std::string& path) {
  std::istringstream in(readAll(path));
  std::vector<Stream> streams;
  std::string kind;
  while (in >> kind) {
    uint32_t index = 0;
    in >> index;
    if (kind == "stream") {
      streams.resize(std::max<size_t>(streams.size(), index + 1));
      Stream& s = streams[index];
      in >> s.timeScale >> s.duration >> s.frames >> s.bitRate >> s.config >> s.sampleRate >> s.channels;
    } else {
      Packet p{};
      in >> p.size >> p.dts >> p.pts >> p.key >> p.pos;
      streams.at(index).packets.push_back(p);
    }
  }
  return streams;
}

// Calls check with each file of the manifest opened as a movie, its bytes and ffprobe's streams.
void forEachFile(const std::function<void(const std::string&, MovieRecord*, const std::vector<Stream>&)>& check) {
  std::istringstream manifest(readAll(std::string(M4_FILES_DIR) + "/manifest.txt"));
  std::string name;
  while (std::getline(manifest, name)) {
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    std::string bytes = readAll(std::string(M4_FILES_DIR) + "/" + name);
    std::vector<Stream> streams = readPackets(std::string(M4_FILES_DIR) + "/" + name + ".packets.txt");
    MemoryResource resource(Bytes(bytes.begin(), bytes.end()));
    MovieRecord* movie = MovieOpen(&resource, 1);
    // A file that fails to open is reported, but the loop goes on to the next name.
    EXPECT_NE(movie, nullptr);
    if (movie) check(bytes, movie, streams);
    MovieClose(movie);
  }
}

}  // namespace

// Every sample of every track, read in order and then backwards, has the size, times, sync flag
// and file offset ffprobe reports, and the bytes there (whose hash m4_files.py checked against
// ffprobe's); durations, time scales, counts, bit rates and decoder configurations agree too.
TEST(M4Files, SamplesEqualFfprobePackets) {
  forEachFile([](const std::string& bytes, MovieRecord* movie, const std::vector<Stream>& streams) {
    // Tracks map one to one and in order to ffprobe's streams: track n is stream n - 1.
    ASSERT_EQ(M4_GetTrackCount(movie), streams.size());
    for (uint32_t track = 1; track <= streams.size(); ++track) {
      const Stream& s = streams[track - 1];
      SCOPED_TRACE(track);
      EXPECT_EQ(M4_GetMediaTimeScale(movie, track), s.timeScale);
      EXPECT_EQ(M4_GetMediaDuration(movie, track), s.duration);
      ASSERT_EQ(M4_GetSampleCount(movie, track), s.packets.size());
      EXPECT_EQ(s.frames, s.packets.size());
      // The reader divides by the duration in whole milliseconds, ffprobe by the exact one.
      uint64_t total = 0;
      for (const Packet& p : s.packets) total += p.size;
      // Whole milliseconds: a duration of 441000 at time scale 44100 gives 10000 ms. With 160000
      // bytes in total, the expected rate is 160000 * 8000 / 10000 = 128000.
      uint64_t ms = s.duration * 1000 / s.timeScale;
      EXPECT_EQ(M4_EXT_GetTrackBitRate(movie, track), static_cast<uint32_t>(total * 8000 / ms));
      // The reader's rate must also lie within 0.1 % of ffprobe's.
      EXPECT_NEAR(double(M4_EXT_GetTrackBitRate(movie, track)), double(s.bitRate), s.bitRate * 0.001);
      uint8_t* config = nullptr;
      uint32_t length = 0;
      // A configuration the reader returns is compared only when ffprobe has one. If the reader
      // finds none, ffprobe must report "-".
      if (MP4_EXT_GetDecoderConfigData(movie, track, 1, &config, &length) == M4OK) {
        if (s.config != "-") {
          EXPECT_EQ(hex(config, length), s.config);
        }
        M4_Free(config);
      } else {
        EXPECT_EQ(s.config, "-");
      }
      const uint32_t count = static_cast<uint32_t>(s.packets.size());
      // The first count steps read samples 1..count and the rest count..1. With count 3 the order
      // is 1,2,3,3,2,1, which also reads the tables backwards.
      for (uint32_t i = 0; i < 2 * count; ++i) {
        uint32_t n = i < count ? i + 1 : 2 * count - i;
        const Packet& p = s.packets[n - 1];
        SampleRecord* r = nullptr;
        uint32_t index = 0;
        uint64_t offset = 0;
        ASSERT_EQ(ReadMediaSample(GetTrack(movie, track)->media, n, &r, &index, false, &offset), M4OK) << n;
        EXPECT_EQ(r->length, p.size) << n;
        EXPECT_EQ(r->decodingTime, p.dts) << n;
        // The presentation time is the decode time plus the signed composition offset, widened so
        // a negative offset works.
        EXPECT_EQ(int64_t{r->decodingTime} + r->compositionOffset, p.pts) << n;
        EXPECT_EQ(r->syncFlag, p.key) << n;
        EXPECT_EQ(offset, p.pos) << n;
        // Each sample of these files refers to sample description 1.
        EXPECT_EQ(index, 1u);
        // Checked before memcmp so the comparison never reads past the file's bytes.
        ASSERT_LE(p.pos + p.size, bytes.size());
        EXPECT_EQ(std::memcmp(r->data, bytes.data() + p.pos, p.size), 0) << n;
        M4_DeleteSample(r);
      }
    }
  });
}

namespace {

// The ffmpeg file with its movie box last, with boxes added to the movie's user data and after
// the movie box: no sample's offset moves.
Bytes withOperatorBoxes(const Bytes& file, const Bytes& userData, const Bytes& topLevel) {
  // Steps over top-level boxes by their 32-bit sizes to find the movie box; each size must be at
  // least 8 for the walk to move forward.
  size_t at = 0;
  while (at + 8 <= file.size() && code(be32(&file[at + 4])) != "moov") at += be32(&file[at]);
  // With the movie box last, enlarging it or appending boxes after it leaves every earlier byte,
  // and so every sample offset, where it was.
  EXPECT_EQ(at + be32(&file[at]), file.size()) << "the movie box is not last";
  Bytes children;
  bool hadUserData = false;
  // Copies the movie's children one by one. An existing user-data box gets the new boxes appended
  // to its body; otherwise a new user-data box is added at the end.
  for (size_t c = at + 8; c + 8 <= file.size();) {
    uint32_t size = be32(&file[c]);
    Bytes child(file.begin() + static_cast<std::ptrdiff_t>(c), file.begin() + static_cast<std::ptrdiff_t>(c + size));
    if (code(be32(&child[4])) == "udta") {
      child = box("udta", cat({Bytes(child.begin() + 8, child.end()), userData}));
      hadUserData = true;
    }
    children = cat({children, child});
    c += size;
  }
  if (!hadUserData) children = cat({children, box("udta", userData)});
  // The bytes before the movie box are kept, then the rebuilt movie box (box() gives it its new
  // size), then the extra top-level boxes.
  return cat({Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at)), box("moov", children), topLevel});
}

// Returns the first child box of the first user-data record of that type that has any children, or
// null. The movie's user data must exist.
const Atom* firstUserData(const MovieRecord* movie, const char (&type)[5]) {
  for (const UserDataRecord* r : movie->movieBox->userData->records)
    if (r->boxType == M4Code(type) && !r->boxes.items.empty()) return r->boxes.items[0];
  return nullptr;
}

}  // namespace

TEST(M4Files, OperatorBoxesOpenInAnFfmpegFile) {
  std::string raw = readAll(std::string(M4_FILES_DIR) + "/h264_aac.mp4");
  const Bytes file(raw.begin(), raw.end());
  const Bytes menu = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x03, 0x61, 0x62, 0x63, 0x00, 0x00};
  // The operator box holds four header bytes and one text menu.
  const Bytes dvd = box("mxdv", cat({Bytes{0, 1, 0, 2}, box("mxtm", menu)}));
  Bytes table = words({77, 250});
  // Starts with the words 77 and 250, then 250 entries, each a word followed by five bytes; the
  // fields of the last entry are checked further down.
  for (uint32_t i = 0; i < 250; ++i) table = cat({table, words({i}), Bytes{0, 0, static_cast<uint8_t>(i), 0x12, 0x34}});
  // Two lyrics boxes (the first has empty text, the second ends with "hello"), a 992-byte midi
  // box, an mxlf box holding "data", and a vtnz box with flags 3 that holds the table and three
  // data bytes.
  const Bytes userData = cat({fullBox("lyrc", 0, 0, Bytes(14, 0)), fullBox("lyrc", 0, 0, cat({Bytes(14, 0), Bytes{'h', 'e', 'l', 'l', 'o'}})),
                              box("midi", Bytes(992, 0x90)), fullBox("mxlf", 0, 0, {'d', 'a', 't', 'a'}),
                              fullBox("vtnz", 0, 3, cat({box("vtst", table), box("vdat", {'x', 'y', 'z'})}))});

  Bytes all = withOperatorBoxes(file, userData, dvd);
  MemoryResource resource(all);
  MovieRecord* movie = MovieOpen(&resource, 1);
  ASSERT_NE(movie, nullptr);
  // Track 2 is still the sound track, so the added boxes leave the tracks intact.
  EXPECT_EQ(GetTrack(movie, 2)->media->handler->handlerType, M4Code("soun"));
  MRXDVDBoxAtom* dvdBox = movie->operatorBox;
  ASSERT_NE(dvdBox, nullptr);
  EXPECT_EQ(dvdBox->firstValue, 1);
  EXPECT_EQ(dvdBox->secondValue, 2);
  ASSERT_NE(dvdBox->textMenu, nullptr);
  ASSERT_EQ(dvdBox->textMenu->table1.size(), 1u);
  const MRXDVDTextEntry& entry = dvdBox->textMenu->table1[0];
  EXPECT_EQ(entry.valueA, 1u);
  EXPECT_EQ(entry.valueB, 2u);
  EXPECT_EQ(entry.textLength, 3);
  // The stored text gains a terminating zero: three bytes plus 0.
  EXPECT_EQ(entry.text, (Bytes{0x61, 0x62, 0x63, 0x00}));
  EXPECT_TRUE(dvdBox->textMenu->table2.empty());
  EXPECT_TRUE(dvdBox->textMenu->table3.empty());

  const UserDataRecord* lyrics = nullptr;
  for (const UserDataRecord* r : movie->movieBox->userData->records)
    if (r->boxType == M4Code("lyrc")) lyrics = r;
  ASSERT_NE(lyrics, nullptr);
  ASSERT_EQ(lyrics->boxes.items.size(), 2u);
  EXPECT_EQ(static_cast<LYRCAtom*>(lyrics->boxes.items[0])->textLength, 0u);
  EXPECT_TRUE(static_cast<LYRCAtom*>(lyrics->boxes.items[0])->text.empty());
  EXPECT_EQ(static_cast<LYRCAtom*>(lyrics->boxes.items[1])->textLength, 6u);
  // The reader appends a zero to the text, so "hello" gives length 6.
  EXPECT_EQ(static_cast<LYRCAtom*>(lyrics->boxes.items[1])->text, (Bytes{'h', 'e', 'l', 'l', 'o', 0}));
  auto* midi = static_cast<const EtcAtom*>(firstUserData(movie, "midi"));
  ASSERT_NE(midi, nullptr);
  EXPECT_EQ(midi->payload.size(), 992u);
  auto* mlf = static_cast<const MLFAtom*>(firstUserData(movie, "mxlf"));
  ASSERT_NE(mlf, nullptr);
  EXPECT_EQ(mlf->dataLength, 4u);
  EXPECT_EQ(mlf->data, (Bytes{'d', 'a', 't', 'a', 0}));
  auto* vtnz = static_cast<const VTNZAtom*>(firstUserData(movie, "vtnz"));
  ASSERT_NE(vtnz, nullptr);
  EXPECT_EQ(vtnz->flags, 3u);
  ASSERT_EQ(vtnz->children.items.size(), 2u);
  auto* vtst = static_cast<const VTSTAtom*>(vtnz->children.items[0]);
  EXPECT_EQ(vtst->firstValue, 77u);
  ASSERT_EQ(vtst->entries.size(), 250u);
  EXPECT_EQ(vtst->entries[249].valueA, 249u);
  EXPECT_EQ(vtst->entries[249].valueB, 249u);
  EXPECT_EQ(vtst->entries[249].valueC, 0x1234u);
  auto* vdat = static_cast<const VDATAtom*>(vtnz->children.items[1]);
  EXPECT_EQ(vdat->dataLength, 3u);

  // The same through the reader API: the first box of a type counts, and an empty one finds none.
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(MP4_EXT_GetOperatorUserData(movie, M4Code("lyrc"), &data, &length), 0);
  ASSERT_EQ(MP4_EXT_GetOperatorUserData(movie, M4Code("midi"), &data, &length), 1);
  EXPECT_EQ(length, 992u);
  // The returned pointer is used without being freed, unlike the copy M4_GetUserDataItem hands
  // back below.
  EXPECT_EQ(data[991], 0x90);
  ASSERT_EQ(MP4_EXT_GetOperatorUserData(movie, M4Code("mxlf"), &data, &length), 1);
  EXPECT_EQ(std::string(data, data + length), "data");
  EXPECT_EQ(MP4_EXT_GetOperatorUserData(movie, M4Code("abcd"), &data, &length), 0);
  uint32_t versionFlags = 0, first = 0, count = 0, dataLength = 0;
  const uint32_t* entries = nullptr;
  ASSERT_EQ(MP4_EXT_GetOperatorTextBox(movie, M4Code("vtnz"), &versionFlags, &first, &count, &entries, &dataLength, &data), 1);
  EXPECT_EQ(versionFlags, 3u);
  EXPECT_EQ(first, 77u);
  ASSERT_EQ(count, 250u);
  // Entries come as three words each, so the last entry's third word is at 3 * 249 + 2.
  EXPECT_EQ(entries[3 * 249 + 2], 0x1234u);
  EXPECT_EQ(std::string(data, data + dataLength), "xyz");
  EXPECT_EQ(M4_GetUserDataCount(movie, 0, M4Code("lyrc"), nullptr), 2u);
  uint8_t* copy = nullptr;
  // The item index is 1-based: 2 selects the second lyrics box, whose text and terminator give 6
  // bytes.
  ASSERT_EQ(M4_GetUserDataItem(movie, 0, M4Code("lyrc"), nullptr, 2, &copy, &length), M4OK);
  EXPECT_EQ(std::string(copy, copy + length), std::string("hello\0", 6));
  EXPECT_EQ(M4_GetUserDataItem(movie, 0, M4Code("lyrc"), nullptr, 1, &copy, &length), M4BadParam);  // *data not null
  M4_Free(copy);
  copy = nullptr;
  // Index 3 is past the two lyrics boxes.
  EXPECT_EQ(M4_GetUserDataItem(movie, 0, M4Code("lyrc"), nullptr, 3, &copy, &length), M4BadParam);
  MovieClose(movie);

  // A text entry claiming 10 bytes with 4 left fails the operator box and with it the movie; two
  // operator boxes refuse the file; a broken box in the user data ends only the user data.
  Bytes shortText = {0x01, 0, 0, 0, 1, 0, 0, 2, 10, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(movieOpenResult(withOperatorBoxes(file, {}, box("mxdv", cat({Bytes{0, 1, 0, 2}, box("mxtm", shortText)})))),
            M4AtomSizeMismatch);
  EXPECT_EQ(movieOpenResult(withOperatorBoxes(file, {}, cat({dvd, dvd}))), M4InvalidMP4File);
  // A second text menu inside one operator box fails with a bad-size result.
  EXPECT_EQ(movieOpenResult(withOperatorBoxes(file, {}, box("mxdv", cat({Bytes{0, 1, 0, 2}, box("mxtm", menu), box("mxtm", menu)})))),
            M4AtomBadSize);
  EXPECT_EQ(movieOpenResult(withOperatorBoxes(file, box("vtst", words({0, 0x10000000})), {})), M4OK);
}

namespace {

// The first sample and the decoder configuration of a file's first track.
struct FirstFrame {
  Bytes frame, config;
};
// Returns empty frame and config if the movie fails to open or either lookup fails. Both buffers
// are freed in every case; r starts zeroed, so its data is null when no sample was read.
FirstFrame firstFrame(const std::string& name) {
  std::string bytes = readAll(std::string(M4_FILES_DIR) + "/" + name);
  MemoryResource resource(Bytes(bytes.begin(), bytes.end()));
  MovieRecord* movie = MovieOpen(&resource, 1);
  FirstFrame out;
  SampleRecord r{};
  uint8_t* config = nullptr;
  uint32_t length = 0;
  // The && order fetches the configuration only after a sample has been read.
  if (movie && M4_GetSample(movie, 1, 1, nullptr, &r) == 1 &&
      MP4_EXT_GetDecoderConfigData(movie, 1, 1, &config, &length) == M4OK) {
    out.frame.assign(r.data, r.data + r.length);
    out.config.assign(config, config + length);
  }
  M4_Free(r.data);
  M4_Free(config);
  MovieClose(movie);
  return out;
}

}  // namespace

// AAC information of every AAC track of the ffmpeg-made files equals ffprobe's, by each of the
// three ways; then worked configurations with frames of the two AAC-only files.
TEST(M4Files, AacInformation) {
  int tracks = 0;
  forEachFile([&tracks](const std::string&, MovieRecord* movie, const std::vector<Stream>& streams) {
    for (uint32_t track = 1; track <= streams.size(); ++track) {
      // Only tracks that report subtype MPEG and object type indication 0x40 are checked.
      if (M4_GetMediaSubType(movie, track, 1) != M4Code("MPEG") ||
          MP4_EXT_GetDecoderInfoObjectTypeIndication(movie, track, 1) != 0x40)
        continue;
      ++tracks;
      const Stream& s = streams[track - 1];
      uint8_t* config = nullptr;
      uint32_t length = 0;
      ASSERT_EQ(MP4_EXT_GetDecoderConfigData(movie, track, 1, &config, &length), M4OK);
      SampleRecord r{};
      ASSERT_EQ(M4_GetSample(movie, track, 1, nullptr, &r), 1);
      // sbr starts at 9 so the checks prove the call wrote 0 into it.
      uint8_t type = 0, channels = 0, sbr = 9;
      uint32_t rate = 0;
      EXPECT_EQ(AACExport_GetInfo(config, length, r.data, r.length, &type, &rate, &channels, &sbr), 1);
      EXPECT_EQ(type, 2);
      EXPECT_EQ(rate, s.sampleRate);
      EXPECT_EQ(channels, s.channels);
      EXPECT_EQ(sbr, 0);
      DemuxAudioInfo fromConfig, probed;
      EXPECT_TRUE(GetAACInfoFromConfig(config, length, &fromConfig));
      EXPECT_TRUE(ProbeAACInfo(config, length, r.data, r.length, &probed));
      // FAAD2 reports mono at 24000 Hz and below as two channels (parametric stereo may follow),
      // as the decoder will deliver them.
      uint32_t delivered = s.channels == 1 && s.sampleRate <= 24000 ? 2 : s.channels;
      for (const DemuxAudioInfo& info : {fromConfig, probed}) {
        EXPECT_EQ(info.channelCount, delivered);
        // The rate field is the sample rate times the delivered channels; for example, 24000 Hz
        // mono becomes 2 channels and gives 48000.
        EXPECT_EQ(info.sampleRateField, s.sampleRate * delivered);
        EXPECT_EQ(info.codecId, 14u);
      }
      M4_Free(config);
      M4_Free(r.data);
    }
  });
  // Eight tracks across the manifest must meet the condition.
  EXPECT_EQ(tracks, 8);

  FirstFrame at44 = firstFrame("aac_44100.m4a"), at22 = firstFrame("aac_22050.m4a");
  ASSERT_FALSE(at44.frame.empty());
  ASSERT_FALSE(at22.frame.empty());
  // A frame of the same length made of filler bytes, so the call fails on content rather than on
  // length.
  Bytes garbage(at44.frame.size(), 0xA5);
  // result is the expected return value; the other fields are the expected outputs. The garbage
  // case expects the configuration's values even though the call returns 0.
  struct Case {
    const char* what;
    Bytes config;
    const Bytes* frame;
    int result;
    uint8_t type;
    uint32_t rate;
    uint8_t channels, sbr;
  } cases[] = {
      {"plain", {0x12, 0x10}, &at44.frame, 1, 2, 44100, 2, 0},
      {"garbage frame", {0x12, 0x10}, &garbage, 0, 2, 44100, 2, 0},
      {"explicit SBR", {0x2B, 0x92, 0x08, 0x00}, &at22.frame, 1, 2, 44100, 2, 1},
      {"backward-compatible SBR", {0x13, 0x90, 0x56, 0xE5, 0xA0}, &at22.frame, 1, 2, 44100, 2, 1},
      {"SBR extension marked absent", {0x13, 0x90, 0x56, 0xE5, 0x00}, &at22.frame, 1, 2, 22050, 2, 0},
      {"one byte", {0x12}, &at44.frame, 0, 0, 0, 0, 0},
      {"null frame", {0x12, 0x10}, nullptr, 0, 0, 0, 0, 0},
      {"960-sample frames", {0x12, 0x14}, &at44.frame, 0, 0, 0, 0, 0},
      {"core not AAC", {0x2B, 0x92, 0x20, 0x00}, &at44.frame, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t type = 0, channels = 0, sbr = 9;
    uint32_t rate = 0;
    // The null-frame case passes a null pointer with length 0.
    const uint8_t* frame = c.frame ? c.frame->data() : nullptr;
    uint32_t frameLength = c.frame ? static_cast<uint32_t>(c.frame->size()) : 0;
    EXPECT_EQ(AACExport_GetInfo(c.config.data(), static_cast<uint32_t>(c.config.size()), frame, frameLength, &type,
                                &rate, &channels, &sbr),
              c.result);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(channels, c.channels);
    // Every case, failures included, expects sbr to be overwritten from 9 to 0, while type, rate
    // and channels stay 0 in the early failures.
    EXPECT_EQ(sbr, c.sbr);
  }
  // Channel configuration 0: the program config element lays out one channel pair.
  AacConfig parsed;
  const uint8_t pce[] = {0x12, 0x00, 0x05, 0x04, 0x00, 0x00, 0x20, 0x00};
  ASSERT_TRUE(ParseAacConfig(pce, sizeof pce, &parsed));
  EXPECT_EQ(parsed.channelCount, 2);
  DemuxAudioInfo info;
  EXPECT_TRUE(GetAACInfoFromConfig(pce, sizeof pce, &info));
  // By the rate-times-channels rule above, 88200 with two channels means a 44100 Hz rate.
  EXPECT_EQ(info.sampleRateField, 88200u);
  // The probe reports SBR as codec 15 for an SBR configuration.
  const uint8_t sbrConfig[] = {0x2B, 0x92, 0x08, 0x00};
  // info is reused from the call before; the probe overwrites the codec id it holds.
  EXPECT_TRUE(ProbeAACInfo(sbrConfig, sizeof sbrConfig, at22.frame.data(), static_cast<uint32_t>(at22.frame.size()), &info));
  EXPECT_EQ(info.codecId, 15u);
}
