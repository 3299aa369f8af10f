// Writes the seed corpora of the Rastio fuzz targets with the round-trip tests' fixture
// writers: a few small files per format and TFT form.
//   fuzz_seed_writer <rastio_open_memory_fuzz folder> <tft_format_fuzz folder>
#include "rastio/rastio_test_support.h"

#include <cstdio>

// Builds one small picture per table row, fills an ImageInfo for it and saves it under the row's
// name in the corpus folder that the name's ending selects. The first failed save there ends the
// run with 1, leaving the files already written; wrong arguments give 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <open-memory corpus> <tft corpus>\n", argv[0]);
    return 2;
  }
  using namespace rastio_test;
  struct Seed {
    const char* name;
    uint16_t bitCount;
    uint32_t tftForm;
    bool metadata;
  };
  const Seed seeds[] = {
      {"a.bmp", 8, 0, false},   {"b.bmp", 24, 0, false},  {"c.bmp", 1, 0, false},  {"a.jpg", 24, 0, true},
      {"b.jpg", 8, 0, false},   {"a.png", 24, 0, true},   {"b.png", 36, 0, false}, {"c.png", 8, 0, false},
      {"a.tif", 24, 0, true},   {"b.tif", 4, 0, false},   {"c.tif", 48, 0, false}, {"a.webp", 24, 0, true},
      {"a.dng", 24, 0, true},   {"p0.tft", 24, 0, false}, {"p1.tft", 8, 1, false}, {"p2.tft", 24, 2, false},
      {"q0.tft", 4, 0, false},  {"q1.tft", 24, 1, false},
  };
  // Declared outside the loop because each ImageInfo only points at these bytes. The values wrap
  // at 256: byte 37 is 259 - 256 = 3.
  std::vector<uint8_t> block(40);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
  for (const Seed& s : seeds) {
    DibPtr pic = MakePicture(9, 6, s.bitCount, false, 2);
    // Zeroed anew for each seed, so metadata set for one does not carry over to the next.
    ImageInfo info{};
    info.tftForm = s.tftForm;
    info.tftRatio = 50;
    info.measurementBlock = block.data();
    info.measurementSize = uint32_t(block.size());
    if (s.metadata) {
      rastio::SetFieldText(info.cameraModel, "Seed");
      info.exposureNumerator = 1;
      info.exposureDenominator = 100;
      // One degree, as the field counts millionths.
      info.latitude = 1000000;
    }
    const bool tft = std::string(s.name).ends_with(".tft");
    const std::string path = std::string(argv[tft ? 2 : 1]) + "/" + s.name;
    if (!Rastio_Save(path.c_str(), pic.get(), &info)) {
      std::fprintf(stderr, "%s: %s\n", s.name, info.errorText);
      return 1;
    }
    if (tft) {  // the open-memory target reads TFT too
      const std::string copy = std::string(argv[1]) + "/" + s.name;
      Rastio_Save(copy.c_str(), pic.get(), &info);
    }
  }
  return 0;
}
