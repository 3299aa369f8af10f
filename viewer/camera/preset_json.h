// What the preset files take from JSON numbers: exactly the signed 32-bit integers.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace kestrix::camera {

// The value when the JSON number is an integer within the signed 32-bit range,
// whichever way the text wrote it (2, 2.0, 2e0); a fraction or a value outside would
// change on the way in, and a non-number is none.
std::optional<int32_t> JsonInt32(const nlohmann::json& value);

}  // namespace kestrix::camera
