#include "lens_values_fuzz_input.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrix::camera {

namespace lens_fuzz_input {

constexpr size_t kValues = 7;

std::array<int32_t, kValues> ReadValues(const uint8_t* data, size_t size) {
  std::array<int32_t, kValues> values{};
  for (size_t i = 0; i < kValues; ++i) {
    uint32_t v = 0;
    for (size_t b = 0; b < 4; ++b) {
      const size_t at = 1 + i * 4 + b;
      if (at < size) v |= uint32_t(data[at]) << (8 * b);
    }
    values[i] = int32_t(v);
  }
  return values;
}

std::string Seed(uint8_t kind, std::initializer_list<int32_t> values) {
  std::string seed(1, char(kind));
  for (int32_t v : values)
    for (int b = 0; b < 4; ++b) seed.push_back(char(uint32_t(v) >> (8 * b) & 0xFF));
  return seed;
}

// A text the library could hand out that is not one of the 30.
const char* const kForeignText[] = {"0.7"};

}  // namespace lens_fuzz_input

std::optional<LensInfo> DecodeLensFuzzInput(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return std::nullopt;
  const std::array<int32_t, lens_fuzz_input::kValues> v = lens_fuzz_input::ReadValues(data, size);
  switch (data[0] % 3) {
    case 0: {
      // The library's record: steps, current index, the index its texts start at
      // (outside the list: a foreign text; -1: no list).
      LensInfo library{};
      library.apertureSteps = v[0];
      library.aperture = uint8_t(v[1]);
      if (v[2] >= 0 && v[2] < kFNumberCount) library.fNumbers = &kFNumberTexts[size_t(v[2])];
      else if (v[2] != -1) library.fNumbers = lens_fuzz_input::kForeignText;
      library.focalLength = uint16_t(v[3]);
      return DecodeOstrelLens(library);
    }
    case 1:
    case 2: {
      LensReadings r;
      r.id = v[0];
      r.lensSwitch = v[1];
      r.focalLength = v[2];
      r.highestFocus = v[3];
      r.focus = v[4];
      r.aperture = v[5];
      if (data[0] % 3 == 1) return DecodeVarnixLens(r);
      r.currentAperture = v[6];
      return DecodeEngineLens(r);
    }
  }
  return std::nullopt;
}

bool LensInfoWithinList(const LensInfo& info) {
  const char* const* begin = kFNumberTexts.data();
  const char* const* end = begin + kFNumberCount;
  if (info.apertureSteps < 1 || info.fNumbers < begin || info.fNumbers + info.apertureSteps > end) return false;
  for (int32_t r = -2; r <= info.apertureSteps + 2; ++r) {
    const char* text = ApertureText(info, r);
    const bool inside = r >= 0 && r < info.apertureSteps;
    if ((text != nullptr) != inside) return false;
    if (text != nullptr && std::find(begin, end, text) == end) return false;
  }
  return true;
}

std::vector<std::string> LensFuzzSeeds() {
  using lens_fuzz_input::Seed;
  return {
      Seed(0, {21, 3, 6, 50}),                      // the library's 2.5 .. 25
      Seed(0, {30, 0, 0, 24}),                      // the whole list
      Seed(0, {30, 0, 6, 24}),                      // steps past the list's end
      Seed(0, {5, 0, 40, 24}),                      // a foreign first text
      Seed(0, {5, 0, -1, 24}),                      // no list
      Seed(1, {3, 0, 50, 1000, 640, 10 | 4 << 8 | 6 << 16}),   // Varnix 2 .. 3.5
      Seed(1, {3, 1, 50, 1000, 640, 30 | 4 << 8 | 6 << 16}),   // highest past the list
      Seed(1, {3, 0, 50, 1000, 640, 4 | 10 << 8 | 6 << 16}),   // the engine's order
      Seed(2, {3, 0, 16, 1000, 500, 4 | 10 << 8, 6}),           // engine 2 .. 3.5
      Seed(2, {3, 0, 16, 1000, 500, 10 | 10 << 8, 10}),         // no steps
      Seed(2, {3, 0, 16, 1000, 500, 29 | 255 << 8, 40}),        // highest past the list
  };
}

}  // namespace kestrix::camera
