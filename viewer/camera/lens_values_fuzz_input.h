// The lens-value decoder's fuzz input: a kind byte (0 the camera library's record,
// 1 Varnix values, 2 engine values) and little-endian 32-bit values after it, plus
// the check that a decoded record stays within the f-number list. The fuzz target,
// its seed writer and the tests share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lens_values.h"

namespace kestrix::camera {

std::optional<LensInfo> DecodeLensFuzzInput(const uint8_t* data, size_t size);
// Every step's text lies inside the list and the steps fit it.
bool LensInfoWithinList(const LensInfo& info);
// Seeds of every kind: valid lenses, ranges at and past the list's ends, packings
// read the other way round.
std::vector<std::string> LensFuzzSeeds();

}  // namespace kestrix::camera
