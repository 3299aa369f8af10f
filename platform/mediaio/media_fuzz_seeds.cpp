// Writes the seed corpus of the media reader's fuzz target with the test fixtures:
// one small file of each kind the reader is tested on.
//   media_fuzz_seeds <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "mediaio/media_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using mediaio::FixtureKind;
  struct Seed {
    const char* name;
    FixtureKind kind;
  };
  constexpr Seed kSeeds[] = {
      {"mjpeg.avi", FixtureKind::kMjpegAvi}, {"raw.avi", FixtureKind::kRawAvi}, {"h264.mp4", FixtureKind::kH264Mp4},
      {"h264.ts", FixtureKind::kH264Ts},     {"raw48.nut", FixtureKind::kRaw48Nut},
  };
  const std::string dir = argv[1];
  for (const Seed& s : kSeeds) {
    // Small frames and few of them keep every seed a few kilobytes.
    const mediaio::FixtureVideo video{.kind = s.kind, .width = 16, .height = 16, .frames = 4, .fps = 10, .gop = 2};
    std::string error;
    if (!mediaio::MediaFixtures::Write(dir + "/" + s.name, video, &error)) {
      std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
      return 1;
    }
  }
  // Faulty forms the reader refuses, so the fuzzer starts at those checks too.
  const std::pair<const char*, std::vector<uint8_t>> kFaulty[] = {
      {"claimed-size.avi", mediaio::MediaFixtures::ClaimedSizeAvi(5000, 4000, nullptr)},
      {"unknown-codec.avi", mediaio::MediaFixtures::UnknownCodecAvi(nullptr)},
  };
  for (const auto& [name, bytes] : kFaulty) {
    std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (bytes.empty() || !f) {
      std::fprintf(stderr, "%s: not written\n", name);
      return 1;
    }
  }
  return 0;
}
