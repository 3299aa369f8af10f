// Writes the seed corpora of the Dib fuzz targets from the test fixtures:
//   dib_fuzz_seeds <corpus folder>   (fuzz/corpus in the source tree)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "imaging/dib_fuzz_format.h"

namespace {

using namespace kestrix;

void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The fill bytes of a fixture picture: its colour table and rows.
std::vector<uint8_t> Fill(const Dib& dib, size_t limit) {
  const uint8_t* begin = dib.data() + dib.header().biSize;
  const size_t n = std::min(limit, dib.size() - dib.header().biSize);
  return {begin, begin + n};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const auto kernels = root / "dib_kernel_fuzz", ops = root / "dib_ops_fuzz";
  std::filesystem::create_directories(kernels);
  std::filesystem::create_directories(ops);

  // Every built-in kernel and element on a grey and a colour picture.
  int n = 0;
  for (const auto list : {BuiltInKernels(), BuiltInElements()}) {
    for (const FilterKernel& k : list) {
      const int colour = n % 2;
      Dib picture = fixtures::Blank(12, 10, colour ? 24 : 8);
      fixtures::Noise(picture, uint32_t(n));
      std::vector<uint8_t> seed = {uint8_t(n % 5), uint8_t(1 + n % 2), 10};
      fuzzing::WriteKernel(seed, k);
      fuzzing::WritePictureHeader(seed, colour, 12, 10);
      const std::vector<uint8_t> fill = Fill(picture, 4096);
      seed.insert(seed.end(), fill.begin(), fill.end());
      std::string name = k.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      Write(kernels / (name + ".bin"), seed);
      ++n;
    }
  }
  // A kernel whose point lies outside its box.
  const KernelPoint outside[] = {{0, 0}, {3, 0}};
  const int32_t weights[] = {1, 1};
  std::vector<uint8_t> bad = {0, 1, 10};
  fuzzing::WriteKernel(bad, FilterKernel{2, 1, 0, 0, 2, 0, outside, "outside", weights});
  fuzzing::WritePictureHeader(bad, 0, 6, 6);
  Write(kernels / "point_outside_box.bin", bad);

  // A picture of every form with a run through all operation codes.
  for (size_t form = 0; form < std::size(fuzzing::kFuzzForms); ++form) {
    Dib picture = fixtures::Blank(9, 7, fuzzing::kFuzzForms[form]);
    fixtures::Noise(picture, uint32_t(form + 100));
    if (DibIsDeep(picture)) {
      // Keep the samples within the form's range, as every Dib the viewer builds does.
      uint8_t* bits = DibGetBits(picture);
      const unsigned max = (1u << (fuzzing::kFuzzForms[form] / 3)) - 1;
      for (size_t i = 0; i + 1 < DibStride(picture) * picture.height(); i += 2) {
        const unsigned v = (bits[i] | (bits[i + 1] << 8)) & max;
        bits[i] = uint8_t(v);
        bits[i + 1] = uint8_t(v >> 8);
      }
    }
    std::vector<uint8_t> seed;
    fuzzing::WritePictureHeader(seed, int(form), 9, 7);
    std::vector<uint8_t> fill = Fill(picture, 512);
    fill.resize(512, 0);
    seed.insert(seed.end(), fill.begin(), fill.end());
    for (uint8_t code = 0; code < 16; ++code) {
      const uint8_t op = uint8_t((code + form * 5) % 24);
      seed.insert(seed.end(), {op, uint8_t(37 * code), uint8_t(11 + code), uint8_t(code), uint8_t(3)});
    }
    Write(ops / ("form_" + std::to_string(fuzzing::kFuzzForms[form]) + ".bin"), seed);
  }
  return 0;
}
