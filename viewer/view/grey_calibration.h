#pragma once
// The grey read-out over the centre area (31399 "&Gray Calibration"): turned on for
// a running live view or a picture whose samples the read-out knows, off again by a
// second click. The view's overlay draws it (FormatGreyCalibration).

namespace kestrix {

class CScopeView;

inline constexpr int kCmdGreyCalibration = 31399;

// The bit counts the read-out reads: 8, 24 and 32 bits, and the deep forms (30, 33,
// 36, 42 and 48 bits).
bool GreyReadoutBitCount(int bitCount);
bool GreyCalibrationShown(const CScopeView& view);
// Enabled while the read-out is on; otherwise for a live or playback view whose
// engine previews or records, and for an image, SER, stitching or focus-stacking
// view holding a picture the read-out reads.
bool GreyCalibrationEnabled(const CScopeView& view);
// Turns the read-out off, or on where the rules above allow; false when refused.
bool OnGreyCalibration(CScopeView& view);

}  // namespace kestrix
