/*
 * Drives a still sensor whose exposure, frame length and line length are sensor registers, and
 * defines the base class it shares with the A6 sensor. The base class opens the device, switches
 * the readout and reapplies the speed after a bit-depth change, while the derived class supplies
 * the stop and start pairs and the mode. m_line_length links the two halves of the timing:
 * SetSpeedInternal stores it and SetExpoTimeInternal computes from it. A readout change must store
 * m_resolution before the mode is written, because line length and window depend on it.
 */
#include "models/group1/still_a5_driver.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Columns align outward to steps of 16, so a region from 3000 to 3800 becomes 2992 to 3808.
constexpr RoiGrid kGridA5 = {16, 4, 256, 372};
constexpr RoiGrid kGridA5Binned = {4, 4, 0, 0, true};

// Line lengths by level 0..4: USB3 index 0 [high depth], USB3 binned, USB2 index 0,
// USB2 binned.
struct A5Speed {
  uint32_t usb3[2];
  uint32_t usb3_binned;
  uint32_t usb2;
  uint32_t usb2_binned;
};
// LineLengthA5 rejects levels above 4 before indexing, so the number of rows and that check must
// change together.
constexpr A5Speed kSpeedA5[] = {{{3280, 6560}, 1652, 32800, 14824},
                                {{1640, 3280}, 1092, 16400, 7412},
                                {{1100, 2200}, 826, 11000, 3706},
                                {{820, 1640}, 650, 8200, 2470},
                                {{730, 1460}, 546, 7300, 2174}};

// Stopping sets 0x3002 before 0x3000, and starting clears them in the reverse order with a wait
// between.
constexpr uint16_t kStopPairs[] = {0x3002, 1, 0x3000, 1, kSleepMarker, 20};
constexpr uint16_t kStartPairs[] = {kSleepMarker, 25, 0x3000, 0, kSleepMarker, 20, 0x3002, 0};

}  // namespace

const SonyCmosRow kRowA5 = {
    "A5", {0xFFFF, {0x585C, 100, 0, 0}, true, 0xFEFF}, &kTrailer10286, nullptr, 0x306C, 7, true, 0, 1000, 2160,
    {}, false, kGridA5, kGridA5Binned, {}, {0, 3}, 100, nullptr, false, BlackLevelForm::kA1, false};

// USB3 reads its depth variant from the table, and its binned value is the same at both depths.
// USB2 doubles instead: level 0 binned at high depth gives 14824 * 2 = 29648.
uint32_t LineLengthA5(uint16_t level, bool usb3, bool binned, bool high_depth) {
  if (level > 4) return 500;
  const A5Speed& s = kSpeedA5[level];
  if (usb3) return binned ? s.usb3_binned : s.usb3[high_depth ? 1 : 0];
  const uint32_t l = binned ? s.usb2_binned : s.usb2;
  return std::min<uint32_t>(high_depth ? l * 2 : l, 0xFFFF);
}

StillReadoutDriver::StillReadoutDriver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                                       const std::string& path, uint32_t line_length)
    : SonyCmosDriver(row, model, config, path), m_line_length(line_length) {}

HRESULT StillReadoutDriver::OpenDevice() { return OpenFamilyA(*this, m_row.open, m_version); }

HRESULT StillReadoutDriver::ReadFpgaVersion(uint16_t* version) {
  *version = m_version;
  return S_OK;
}

HRESULT StillReadoutDriver::SensorPairs(std::span<const uint16_t> pairs) {
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

// Line lengths depend on the depth, so the unchanged level is applied again with force set.
// SetSpeedInternal reads PlbIsHighDepth() and not `deep`, so that state has to hold the new depth
// by then.
void StillReadoutDriver::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// Both resolution members are set before WriteMode, because the window code it calls works from
// the stored readout and not from an argument. Results of the sensor writes are dropped and the
// method returns S_OK.
HRESULT StillReadoutDriver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)SensorPairs(StopPairs());
  WriteMode(resolution);
  (void)SensorPairs(StartPairs());
  return S_OK;
}

StillA5Driver::StillA5Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                             const std::string& path)
    : StillReadoutDriver(row, model, config, path, 1000) {}

std::span<const uint16_t> StillA5Driver::StopPairs() const { return kStopPairs; }
std::span<const uint16_t> StillA5Driver::StartPairs() const { return kStartPairs; }

HRESULT StillA5Driver::Pairs(std::initializer_list<uint16_t> pairs) {
  const std::vector<uint16_t> words(pairs);
  return WriteSonyI2CList(this, words.data(), uint32_t(words.size()));
}

// Long times stretch the line for this exposure alone: m_line_length keeps the value of the speed
// level, so the next call starts from it again. 60 s at 730 gives a line of 5840 and a frame of
// 762850 lines with shutter 8, which leaves 762842 exposed lines. The 0x3001 hold brackets the
// registers so that they change together.
HRESULT StillA5Driver::SetExpoTimeInternal(uint32_t time) {
  const StretchedTiming st = ExposureA5(time, m_line_length, window_height(), Binned());
  const uint32_t s = st.timing.shutter, v = st.timing.frame_length, g = st.line_length;
  return Pairs({0x3001, 1, 0x3050, uint16_t(s & 0xFF), 0x3051, uint16_t((s >> 8) & 0xFF), 0x3052,
                uint16_t((s >> 16) & 0x0F), 0x3028, uint16_t(v & 0xFF), 0x3029, uint16_t((v >> 8) & 0xFF), 0x302A,
                uint16_t((v >> 16) & 0x0F), 0x302C, uint16_t(g & 0xFF), 0x302D, uint16_t((g >> 8) & 0xFF), 0x3001, 0});
}

HRESULT StillA5Driver::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainSteps((PlbGetCG() != 0 ? kHighCgFactor : 1.0) * gain, kSteps03dB);
  return Pairs({0x3001, 1, 0x306C, uint16_t(code & 0xFF), 0x306D, uint16_t((code >> 8) & 7), 0x3001, 0});
}

HRESULT StillA5Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  m_line_length = LineLengthA5(level, Usb3(), Binned(), PlbIsHighDepth());
  return Pairs({0x3001, 1, 0x302C, uint16_t(m_line_length & 0xFF), 0x302D, uint16_t(m_line_length >> 8), 0x3001, 0});
}

// The gain code is scaled by the conversion gain, so the gain is processed again once the register
// is written. A failed write returns first.
HRESULT StillA5Driver::SetConversionGain(int32_t mode) {
  const HRESULT hr = WriteSonyI2C(this, 0x3030, mode != 0 ? 1 : 0);
  return FAILED(hr) ? hr : CallExpoProcGain();
}

// The register counts in 10 bits: level 100 becomes 400 (0x90 and 1) at 8 bits, while at high
// depth 400 becomes 100.
HRESULT StillA5Driver::SetBlackLevel(int32_t level) {
  const uint32_t v = PlbIsHighDepth() ? uint32_t(level) >> 2 : uint32_t(level) << 2;
  return Pairs({0x30DC, uint16_t(v & 0xFF), 0x30DD, uint16_t((v >> 8) & 3)});
}

// On a failed reading *temperature stays untouched. Otherwise it receives tenths of a degree, so
// -4.5 gives -45.
HRESULT StillA5Driver::GetTemperature(int16_t* temperature) {
  const float celsius = ReadBoardTemperature();
  if (celsius <= -2730.0f) return E_FAIL;
  *temperature = int16_t(celsius * 10.0f);
  return S_OK;
}

// Unbinned, a region ending at 3808 starts at sensor column 3840 - 3808 = 32.
void StillA5Driver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  // The sensor's columns run mirrored at full resolution.
  const uint32_t x = Binned() ? uint32_t(r.left) : 3840u - uint32_t(r.right);
  WriteWindowA5(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

// Unbinned, the sensor itself is windowed, 48 columns and rows larger than the FPGA window, and
// the FPGA start is fixed. Binned, the sensor window is left alone and the FPGA start follows x
// and y. The stored size feeds later exposure calculations.
void StillA5Driver::WriteWindowA5(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  m_window_width = width;
  m_window_height = height;
  if (!Binned()) {
    const uint32_t w = width + 48, h = height + 48;
    (void)Pairs({0x303C, uint16_t(x & 0xFF), 0x303D, uint16_t((x >> 8) & 0x1F), 0x303E, uint16_t(w & 0xFF), 0x303F,
                 uint16_t((w >> 8) & 0x1F), 0x3044, uint16_t(y & 0xFF), 0x3045, uint16_t((y >> 8) & 0x1F), 0x3046,
                 uint16_t(h & 0xFF), 0x3047, uint16_t((h >> 8) & 0x1F)});
    const uint16_t fpga[] = {0xA200, uint16_t(width / 4), 0xA400, uint16_t(height), 0xA600, 11, 0xA800, 34};
    (void)WriteRegisterList(this, fpga, uint32_t(std::size(fpga)));
  } else {
    const uint16_t fpga[] = {0xA200, uint16_t(width / 4), 0xA400, uint16_t(height), 0xA600, uint16_t((x + 4) / 4),
                             0xA800, uint16_t(y + 18)};
    (void)WriteRegisterList(this, fpga, uint32_t(std::size(fpga)));
  }
  (void)SetSpeed(m_speed, true);
}

void StillA5Driver::WriteMode(uint8_t resolution) {
  const bool binned = resolution != 0;
  (void)WriteRegister(this, 0x2000, binned ? 1 : 0);
  if (binned) {
    (void)WriteSonyI2CList(this, kA5ModeBinned, uint32_t(std::size(kA5ModeBinned)));
  } else {
    (void)WriteSonyI2CList(this, kA5ModeFull, uint32_t(std::size(kA5ModeFull)));
  }
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  WriteWindowA5(res.width, res.height, 0, 0);
}

// The mode and common lists are checked and end the start on failure. Later writes are unchecked
// up to the one to 0xEE00, whose result is returned.
HRESULT StillA5Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  win::SleepMs(100);
  const uint16_t mode[] = {0x3014, 0, 0x3015, 3};
  HRESULT hr = WriteSonyI2CList(this, mode, uint32_t(std::size(mode)));
  if (SUCCEEDED(hr)) hr = WriteSonyI2CList(this, kA5Common, uint32_t(std::size(kA5Common)));
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteSonyI2C(this, 0x3020, 1);
  WriteMode(resolution);
  const uint16_t start[] = {0x3000, 0, kSleepMarker, 20, 0x3002, 0};
  (void)WriteSonyI2CList(this, start, uint32_t(std::size(start)));
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT StillA5Driver::StopCamera() {
  (void)SensorPairs(kStopPairs);
  return S_OK;
}

}  // namespace ostrel
