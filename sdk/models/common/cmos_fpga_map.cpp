/*
 * Builds lists of register rows for window, frame length and frame size, sends rows to the camera
 * in order, and turns an exposure time into line counts and shutter values. The Add helpers only
 * append to the caller's list, so nothing reaches the hardware until a writer such as
 * WriteCmosRows walks it. The timing functions are pure arithmetic and touch no device.
 */
#include "models/common/cmos_fpga_map.h"

#include <cmath>
#include <limits>

#include "base/sensor_bases/ccmos.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

void AddWindow(HwList& rows, const FpgaWindowMap& map, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  rows.Fpga(map.width, width).Fpga(map.height, height).Fpga(map.x, x).Fpga(map.y, y);
}

void AddFrameLength(HwList& rows, uint32_t lines) {
  rows.Fpga(cmos_fpga::kFrameLengthHigh, lines >> 16).Fpga(cmos_fpga::kFrameLengthLow, lines & 0xFFFF);
}

// The product of height and width / 8 is split into its low 5 bits, the next 16 and the top 11:
// 5600 x 5601 gives 3920700, written as 28, 56985 and 1.
void AddFrameSize(HwList& rows, uint32_t width, uint32_t height) {
  const uint32_t p = height * (width >> 3);
  rows.Fpga(cmos_fpga::kFrameSize0, p & 0x1F)
      .Fpga(cmos_fpga::kFrameSize1, (p >> 5) & 0xFFFF)
      .Fpga(cmos_fpga::kFrameSize2, p >> 21);
}

HRESULT WriteCmosRows(CCmos& cmos, const HwList& rows, RowResults results) {
  HRESULT first = S_OK;
  for (const HwTriple& t : rows.triples()) {
    HRESULT hr = S_OK;
    // A wait row carries milliseconds in its value and can't fail; rows for neither wait nor FPGA
    // go to the sensor.
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
      continue;
    }
    hr = t.target == kTargetFpga ? bWriteFPGA(&cmos, t.reg, t.value) : cmos.CmosRegWrite(t.reg, t.value);
    if (FAILED(hr)) {
      if (results == RowResults::kStopAtFailure) return hr;
      // Later rows are still written, but the earliest failure is the one returned.
      if (SUCCEEDED(first)) first = hr;
    }
  }
  return first;
}

HRESULT WriteHeldFpgaList(CUsb& usb, std::span<const uint16_t> words) {
  if (words.size() < 4) return bWriteFPGAList(&usb, words.data(), uint32_t(words.size()));
  // The last register and value pair is sent separately, even when the rows before it were
  // refused; the earlier failure takes precedence in the result.
  const size_t release = words.size() - 2;
  const HRESULT hr = bWriteFPGAList(&usb, words.data(), uint32_t(release));
  const HRESULT released = bWriteFPGA(&usb, words[release], words[release + 1]);
  return FAILED(hr) ? hr : released;
}

HRESULT CmosDdrFlush(CCmos& cmos) {
  HRESULT hr = bWriteFPGA(&cmos, cmos_fpga::kFlush, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = StreamReset(cmos))) return hr;
  win::SleepMs(30);
  if (FAILED(hr = bWriteFPGA(&cmos, cmos_fpga::kFlush, 0))) return hr;
  win::SleepMs(1);
  return S_OK;
}

uint32_t LinesByDouble(uint32_t time_us, double k, uint32_t line) {
  if (line == 0) return 1;
  const double lines = double(time_us) * k / double(line) + 0.5;
  // Past 32 bits (or not a number) the count is 0, which counts as one line.
  if (!(lines < 4294967296.0)) return 1;
  const auto n = uint32_t(lines);
  return n == 0 ? 1 : n;
}

uint32_t LinesByInteger(uint32_t time_us, uint32_t k, uint32_t line) {
  if (line == 0) return 1;
  // Adding half a line rounds to nearest: 1000 x 3 over 7 gives 429. The 64-bit product can't
  // overflow.
  const uint64_t n = (uint64_t(time_us) * k + line / 2) / line;
  if (n == 0 || n > 0xFFFFFFFFull) return 1;
  return uint32_t(n);
}

ShutterTiming ShutterOf(uint32_t lines, uint32_t frame, const ShutterMargin& margin) {
  // Testing frame against the margin first keeps the unsigned subtraction from wrapping.
  if (frame > margin.test_margin && lines < frame - margin.test_margin) {
    return {frame, frame - lines - margin.short_less};
  }
  // An exposure too long for the frame stretches the frame instead, capped at 32 bits, with a
  // fixed shutter value.
  const uint64_t long_frame = uint64_t(lines) + margin.long_frame;
  return {long_frame > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(long_frame), margin.long_shutter};
}

}  // namespace ostrel::models::cmos_a
