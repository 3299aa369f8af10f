/*
 * Turns exposure time, gain and trigger mode into camera register writes, using the table row
 * selected by the camera state. Exposure times first become sensor line counts, then a shutter and
 * frame length pair. The builders only return writes, or nullopt when the row's form is kOwn. The
 * trigger mode setter alone talks to the camera: it sends its steps in order, resets the stream
 * and waits.
 */
#include "models/ccd/ccd_b_exposure.h"

#include <cmath>

#include "base/usb/usb_requests.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::ccd {

namespace {

constexpr uint16_t kShutterReg = 0x0075;
constexpr uint16_t kFrameLengthReg = 0x4000;
constexpr uint16_t kReleaseReg = 0x1500;
constexpr uint16_t kTriggerInputReg = 0x2500;
constexpr uint32_t kShutterShift = 14;
constexpr uint32_t kTriggerModeSettleMs = 30;

std::optional<CcdWrites> CcdBExposureWritesOf(const CcdBState& s, uint32_t t, bool checked) {
  const std::optional<uint32_t> lines = CcdBExposureLines(s, t);
  if (!lines) return std::nullopt;
  return ShutterWrites(*lines, s.frame_length, checked);
}

}  // namespace

const CcdBExposureRow& CcdBExposureRowOf(uint8_t row) {
  // Rows are numbered from 1. Row 0 wraps to a huge index, so at() throws instead of reading
  // outside the table.
  return kCcdBExposureRows.at(size_t(row) - 1);
}

uint32_t RoundedExposureLines(uint32_t t, double c, uint32_t line) {
  // The line length enters as a signed 32-bit value; a quotient without a value (a line
  // length of 0), a negative one or one past 32 bits gives no line count.
  const double lines = double(t) * c / double(int32_t(line)) + 0.5;
  // The negated comparison also catches NaN, which 0 / 0 gives when both the time and the line
  // length are 0.
  if (!(lines > -1.0) || lines >= 4294967296.0) return 0;
  return uint32_t(lines);
}

uint32_t IntegerExposureLines(uint32_t t, uint32_t c, uint32_t line) {
  const int64_t h = int32_t(line);
  if (h == 0) return 0;
  // Adding half a line rounds to nearest: t = 1000, c = 3 and line = 2000 give (3000 + 1000) /
  // 2000 = 2. The product is formed in 64 bits so that it cannot wrap.
  const uint64_t lines = (uint64_t(t) * c + uint64_t(h / 2)) / uint64_t(h);
  return lines > 0xFFFFFFFFu ? 0 : uint32_t(lines);
}

std::optional<uint32_t> CcdBExposureLines(const CcdBState& s, uint32_t t) {
  const CcdBExposureRow& row = CcdBExposureRowOf(s.row);
  CcdBExposureForm form = row.form;
  if (form == CcdBExposureForm::kByFpgaVersion) {
    // An FPGA version that has not been read counts as no match and selects the rounded form.
    form = s.fpga_version_read && s.fpga_version == kCcdBFpgaIntegerExposure
               ? CcdBExposureForm::kInteger
               : CcdBExposureForm::kRounded;
  }
  uint32_t lines = 0;
  switch (form) {
    case CcdBExposureForm::kRounded:
      lines = RoundedExposureLines(t, s.usb3 ? row.c_usb3 : row.c_usb2, s.line);
      break;
    case CcdBExposureForm::kInteger:
      lines = IntegerExposureLines(t, row.c_integer, s.line);
      break;
    case CcdBExposureForm::kByFpgaVersion:
    case CcdBExposureForm::kOwn:
      return std::nullopt;
  }
  // A count of 0, whether from a tiny time or a failed calculation, becomes the minimum of one
  // line.
  return lines == 0 ? 1 : lines;
}

CcdWrites ShutterWrites(uint32_t lines, uint32_t frame_length, bool checked) {
  if (lines < frame_length) {
    // The exposure fits in the frame: 200 lines of 1000 put 800 in the shutter field and leave the
    // frame length at 1000.
    return {Reg32(kShutterReg, (frame_length - lines) << kShutterShift, checked),
            Reg32(kFrameLengthReg, frame_length, checked)};
  }
  // A longer exposure stretches the frame to one line more than itself, with the shutter field at
  // 1. The largest count is kept as it is, since adding 1 would wrap to 0.
  return {Reg32(kShutterReg, 1u << kShutterShift, checked),
          Reg32(kFrameLengthReg, lines == 0xFFFFFFFFu ? lines : lines + 1, checked)};
}

std::optional<CcdWrites> CcdBExposureWrites(const CcdBState& s, uint32_t t) {
  return CcdBExposureWritesOf(s, t, true);
}

std::optional<CcdWrites> CcdBDefaultExposureWrites(const CcdBState& s) {
  return CcdBExposureWritesOf(s, kCcdBDefaultExposureUs, false);
}

// Not a DecibelGain: the code divides by the 0.0358 dB step (a product with its inverse
// rounds differently) and stays signed.
int32_t CcdBGainCode(uint16_t gain_percent, double k) {
  const double x = GainFloor(gain_percent) * k;
  return int32_t((20.0 * std::log10(x) - 5.75) / 0.0358);
}

std::optional<CcdWrites> CcdBGainWrites(const CcdBState& s, uint16_t gain_percent) {
  const CcdBExposureRow& row = CcdBExposureRowOf(s.row);
  if (row.form == CcdBExposureForm::kOwn) return std::nullopt;
  // Low gains give negative codes, sent as their low 16 bits: a product of 1 gives -160, written
  // as 0xFF60.
  return CcdWrites{Reg32(row.gain_reg, uint16_t(CcdBGainCode(gain_percent, row.gain_k)))};
}

std::optional<CcdWrites> CcdBTriggerWrites(const CcdBState& s, uint16_t count) {
  const CcdBExposureRow& row = CcdBExposureRowOf(s.row);
  if (row.trigger_mode == CcdBTriggerModeForm::kOwn) return std::nullopt;
  // The hold value goes out before the new count, with the row's pause between them if it has one.
  CcdWrites writes{Reg32(kReleaseReg, kCcdBHoldFrames)};
  if (row.trigger_pause_ms != 0) writes.push_back(Pause(row.trigger_pause_ms));
  writes.push_back(Reg32(kReleaseReg, count));
  return writes;
}

std::optional<std::vector<CcdWrites>> CcdBTriggerModeSteps(const CcdBState& s) {
  const CcdBExposureRow& row = CcdBExposureRowOf(s.row);
  if (row.trigger_mode == CcdBTriggerModeForm::kOwn) return std::nullopt;
  const bool full = row.trigger_mode == CcdBTriggerModeForm::kFull;
  std::vector<CcdWrites> steps;
  switch (s.trigger_mode) {
    case 0:
      // The dereference is valid because kOwn, the one case without writes, has already returned.
      steps.push_back(*CcdBTriggerWrites(s, kCcdBRunFrames));
      break;
    case 1:
      steps.push_back(*CcdBTriggerWrites(s, kCcdBHoldFrames));
      if (full) steps.push_back({Reg32(kTriggerInputReg, 1)});
      break;
    case 2:
      // Without the full form, mode 2 yields an empty step list, not nullopt, so the setter still
      // resets the stream and returns true.
      if (!full) break;
      steps.push_back(*CcdBTriggerWrites(s, kCcdBHoldFrames));
      steps.push_back({Reg32(kTriggerInputReg, 0)});
      steps.push_back(*CcdBTriggerWrites(s, 1));
      break;
    default:
      break;
  }
  return steps;
}

bool SetCcdBTriggerMode(CUsb& cam, const CcdBState& s) {
  const std::optional<std::vector<CcdWrites>> steps = CcdBTriggerModeSteps(s);
  // Returns before anything is sent, so false means the camera was not touched.
  if (!steps) return false;
  // The mode change is finished whatever the camera answered: the stream restarts after it.
  for (const CcdWrites& step : *steps) (void)SendCcdWrites(cam, step);
  (void)StreamReset(cam);
  win::SleepMs(kTriggerModeSettleMs);
  return true;
}

}  // namespace ostrel::models::ccd
