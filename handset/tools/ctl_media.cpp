// handsetctl's media command: where the handset's system renderers wrote.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ctl_commands.h"
#include "dshow.h"
#include "handset.h"

namespace {

// "audio PATH SECONDS" and "video PATH FRAMES", or "none" for what is not there yet.
int renderers(const ctl::Args& a) {
  if (!a.empty()) {
    std::fprintf(stderr, "usage: handsetctl renderers\n");
    return 2;
  }
  const char* root = HsRoot();
  if (!root) return 1;
  std::string wav = std::string(root) + "/" + HS_AUDIO_RENDERER_FILE;
  std::string log = std::string(root) + "/" + HS_VIDEO_RENDERER_LOG;
  std::ifstream audio(wav, std::ios::binary);
  // Read as a 44-byte WAV header: sample rate at offset 24, block align at 32, data size at 40; a
  // file shorter than 44 bytes reports "none".
  unsigned char header[44];
  if (audio.read(reinterpret_cast<char*>(header), sizeof header)) {
    unsigned rate = 0, data = 0;
    unsigned short block = 0;
    std::memcpy(&rate, header + 24, 4);
    std::memcpy(&block, header + 32, 2);
    std::memcpy(&data, header + 40, 4);
    // Seconds are data bytes over bytes per block over blocks per second: 176400 bytes, block 4,
    // rate 44100 give 1.000 s; a zero rate or block gives 0 instead of dividing by zero.
    double seconds = rate && block ? static_cast<double>(data) / block / rate : 0;
    std::printf("audio %s %.3f s\n", wav.c_str(), seconds);
  } else {
    std::printf("audio %s none\n", wav.c_str());
  }
  std::ifstream video(log);
  if (video) {
    long frames = 0;
    // Each non-empty line counts as one frame; an existing empty log reports 0 frames rather than
    // "none".
    for (std::string line; std::getline(video, line);) frames += !line.empty();
    std::printf("video %s %ld frames\n", log.c_str(), frames);
  } else {
    std::printf("video %s none\n", log.c_str());
  }
  return 0;
}

ctl::Registration r({"renderers", "  where the audio and video renderers wrote (WAV file, frame log)", renderers});

}  // namespace
