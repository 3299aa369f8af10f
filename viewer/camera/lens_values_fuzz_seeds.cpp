// Writes the seed corpus of the lens-value fuzz target from the seeds the tests
// decode: lens_values_fuzz_seeds <source>/fuzz/corpus/lens_values_fuzz
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "lens_values_fuzz_input.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  int n = 0;
  for (const std::string& seed : kestrix::camera::LensFuzzSeeds()) {
    std::ofstream out(folder / ("seed_" + std::to_string(n++)), std::ios::binary | std::ios::trunc);
    out.write(seed.data(), std::streamsize(seed.size()));
    if (!out) return 1;
  }
  return 0;
}
