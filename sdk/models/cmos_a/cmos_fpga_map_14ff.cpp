/*
 * Provides three independent helpers for a camera driver: a flush kept as a step list that can be
 * handed out or run directly, an exposure time turned into whole lines, and a register list whose
 * last pair goes out even after a failure.
 */
#include "models/cmos_a/cmos_fpga_map_14ff.h"

#include "base/usb/vendor_request.h"

namespace ostrel::models::cmos_a {

namespace {

using namespace step;

constexpr Step FlushStep14FF(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

constexpr Step kFlush14FF[] = {FlushStep14FF(Fpga(0xB200, 1)), Wait(1),  FlushStep14FF(StreamReset()), Wait(30),
                               FlushStep14FF(Fpga(0xB200, 0)), Wait(1), Result0()};

}  // namespace

std::span<const Step> FpgaDdrFlushSteps() { return kFlush14FF; }

HRESULT FpgaDdrFlush(CUsb& usb) {
  NoStepHooks hooks;
  return RunSteps(usb, hooks, kFlush14FF);
}

uint32_t IntegerExposureLines(uint32_t time_us, uint32_t clocks_per_us, uint32_t line_length) {
  if (line_length == 0) return 1;
  // Half a line rounds to the nearest line.
  const uint64_t lines = (uint64_t(time_us) * clocks_per_us + line_length / 2) / line_length;
  // An exposure lasts at least one line. With 10 clocks per us and 300 clocks per line, 100 us
  // gives 1150 / 300 = 3, while 1 us gives 160 / 300 = 0 and is raised to 1.
  return lines == 0 || lines > 0xFFFFFFFFull ? 1 : uint32_t(lines);
}

HRESULT WriteHeldFpgaList(CUsb& usb, std::span<const uint16_t> words) {
  // With fewer than two pairs there is nothing to hold, so the list goes out as it is.
  if (words.size() < 4) return bWriteFPGAList(&usb, words.data(), uint32_t(words.size()));
  const size_t release = words.size() - 2;
  const HRESULT hr = bWriteFPGAList(&usb, words.data(), uint32_t(release));
  // Sent whatever became of the list, so that a failed write does not leave the hold in place; the
  // list's own failure is still the one answered.
  const HRESULT released = bWriteFPGA(&usb, words[release], words[release + 1]);
  return FAILED(hr) ? hr : released;
}

}  // namespace ostrel::models::cmos_a
