// The measurement image: the versioned binary form of a layer container that
// ".msm" files, undo steps, pictures carrying measurements and (shorter) the
// clipboard hold. Little-endian throughout; the version is a GUID at the start and
// an MD5 digest covers everything from the length field on.
#pragma once

#include <cstdint>
#include <span>

#include "win/guid.h"

namespace kestrix {

inline constexpr uint8_t kLatestImageVersion = 22;
inline constexpr uint32_t kImageHeaderBytes = 36;  // GUID, digest, length
inline constexpr uint32_t kImageFixedBytes = 59;   // the header, the body's fixed fields, an empty name
inline constexpr uint32_t kLayerBlockFixedBytes = 136;
inline constexpr uint32_t kCombinationFixedBytes = 20;
inline constexpr int kCalibrationNameChars = 31;
inline constexpr int kShortTextLimit = 255;  // what one length byte can count

// The identifier of each version, 1 to 22.
const win::GUID& ImageVersionGuid(int version);
// The version whose identifier the 16 bytes hold; 0 for none.
int ImageVersionOf(std::span<const uint8_t> first16);

}  // namespace kestrix
