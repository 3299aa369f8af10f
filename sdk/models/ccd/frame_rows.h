// The frame values of the CCD driver classes: CcdA01-CcdA42 on the CCcd base and
// CcdB01-CcdB23 on the CSonyCcd base.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::ccd {

// Start forms.
inline constexpr uint8_t kStartCcdIndex0 =
    1;  // pipeline step 1 at index 0, start-up, 50 ms, bLegacyInit(3)
inline constexpr uint8_t kStartCcdGivenIndex = 2;  // the same at the index the start was given
inline constexpr uint8_t kStartSonyCcd = 3;  // pipeline step 1 at the given index, sensor start-up

// Stop forms (0: the model's own, told with its driver).
inline constexpr uint8_t kStopAfePacked = 1;         // packed AFE write 0 = 3
inline constexpr uint8_t kStopReleaseAfePacked = 2;  // frame release stopped, then packed AFE 0 = 3
inline constexpr uint8_t kStopFpga10AfePacked =
    3;  // FPGA 10 = 0, 10 ms after a success, packed AFE 0 = 3
inline constexpr uint8_t kStopFpga13AfePacked = 4;  // the same with FPGA 13
inline constexpr uint8_t kStopAfe = 5;              // AFE 0 = 3 in the form packedAfe selects
inline constexpr uint8_t kStopRelease = 6;          // 10 ms, then frame release stopped
inline constexpr uint8_t kStopResetRelease = 7;     // register 0 = 3 (result ignored), then form 6

// Still-switch forms (0: the base's, no device-level switch).
inline constexpr uint8_t kStillTwoResolution = 1;  // AFE program of the still resolution, and back
inline constexpr uint8_t kStillGainAsExposure =
    2;  // still timing with the gain moved into exposure

std::span<const FrameRow> FrameRows();

}  // namespace ostrel::models::ccd
