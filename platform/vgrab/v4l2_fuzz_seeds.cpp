// Writes the seed corpus of v4l2_device_fuzz from the scripts the source's tests run:
//   v4l2_fuzz_seeds <corpus folder>   (fuzz/corpus in the source tree)
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/v4l2_scripted_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "v4l2_device_fuzz";
  std::filesystem::create_directories(folder);
  for (const auto& seed : vgrab::testing::DeviceScriptSeeds()) {
    std::ofstream out(folder / (seed.name + ".bin"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
  }
  return 0;
}
