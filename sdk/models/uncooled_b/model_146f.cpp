#include "models/uncooled_b/model_146f.h"

#include <algorithm>

#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [speed][column]: index 0 at 8 bits, index 0 deep, binned. Speeds past 2
// take the last row; a USB 2 record nine times each.
constexpr uint16_t kLines146F[4][3] = {{900, 1800, 800}, {700, 1400, 600}, {499, 1000, 350}, {500, 500, 500}};
constexpr uint16_t kUsb2Factor146F = 9;

constexpr uint32_t kMargin146F = 6;
constexpr uint32_t kHdrShutter146F = 16;

// The readout tables, in the camera's order, after the FPGA's mode.
constexpr HwTriple kReadoutFull146F[] = {
    {kTargetFpga, fm_reg::kReadoutMode, 0},
    Fm(0x3018, 0x14), Fm(0x301B, 0x00), Fm(0x3022, 0x02), Fm(0x3023, 0x01), Fm(0x3040, 0x03), Fm(0x30A4, 0xA0),
    Fm(0x30A6, 0x0F), Fm(0x30D5, 0x04), Fm(0x3930, 0x0C), Fm(0x3931, 0x01), Fm(0x3A4C, 0x39), Fm(0x3A4D, 0x01),
    Fm(0x3A4E, 0x14), Fm(0x3A50, 0x48), Fm(0x3A51, 0x01), Fm(0x3E10, 0x10), Fm(0x4231, 0x08), Fm(0x493C, 0x23),
    Fm(0x4940, 0x23)};
constexpr HwTriple kReadoutBinned146F[] = {
    {kTargetFpga, fm_reg::kReadoutMode, 1},
    Fm(0x3018, 0x14), Fm(0x301B, 0x01), Fm(0x3022, 0x00), Fm(0x3023, 0x01), Fm(0x3040, 0x03), Fm(0x30A4, 0xA0),
    Fm(0x30A6, 0x0F), Fm(0x30D5, 0x02), Fm(0x3930, 0x66), Fm(0x3931, 0x00), Fm(0x3A4C, 0x39), Fm(0x3A4D, 0x01),
    Fm(0x3A50, 0x48), Fm(0x3A51, 0x01), Fm(0x3E10, 0x10), Fm(0x4231, 0x18), Fm(0x493C, 0x23), Fm(0x4940, 0x23)};

// The conversion-gain lists: low and high share one; HDR has its own.
constexpr HwTriple kCgNormal146F[] = {Fm(0x301A, 0x00), Fm(0x3069, 0x00), Fm(0x306A, 0x00), Fm(0x3074, 0x64),
                                      Fm(0x3081, 0x00), Fm(0x3930, 0x0C), Fm(0x3931, 0x01), Fm(0x3A4C, 0x39),
                                      Fm(0x3A4D, 0x01), Fm(0x3A50, 0x48), Fm(0x3A51, 0x01), Fm(0x3E10, 0x10),
                                      Fm(0x4231, 0x08), Fm(0x4940, 0x23)};
constexpr HwTriple kCgHdr146F[] = {
    Fm(0x301A, 0x10), Fm(0x301C, 0x00), Fm(0x3024, 0x00), Fm(0x3069, 0x02), Fm(0x306A, 0x00), Fm(0x3074, 0x63),
    Fm(0x3081, 0x00), Fm(0x36EF, 0x00), Fm(0x3930, 0xE6), Fm(0x3931, 0x00), Fm(0x3A4C, 0x61), Fm(0x3A4D, 0x02),
    Fm(0x3A50, 0x70), Fm(0x3A51, 0x02), Fm(0x3E10, 0x17), Fm(0x4231, 0x08), Fm(0x4940, 0x41), Fm(0x36D0, 0x00),
    Fm(0x36D1, 0x08), Fm(0x36D4, 0x00), Fm(0x36D5, 0x07), Fm(0x36E2, 0x05), Fm(0x493C, 0x41), Fm(0x4940, 0x41),
    Fm(0x308C, 0x04), Fm(0x308D, 0x02), Fm(0x3931, 0x00), Fm(0x30DC, 0x00), Fm(0x30DD, 0x00)};

// The sensor's start-up table, one request of 217 triples: its first six and last three
// rows are the sensor's; the 208 rows between are placeholders (FrameMemoryTable) in the
// 0x31xx-0x32xx banks, which no other list of this camera writes, to be replaced by the
// sensor maker's settings.
constexpr HwTriple kStartHead146F[] = {Fm(0x3460, 0x21), Fm(0x3478, 0xA1), Fm(0x347C, 0x01),
                                       Fm(0x3480, 0x01), Fm(0x3A4E, 0x14), Fm(0x3A52, 0x14)};
constexpr HwTriple kStartTail146F[] = {Fm(0x5222, 0x91), Fm(0x5224, 0x87), Fm(0x5226, 0x82)};
constexpr auto kStart146F = FrameMemoryTable<217>(kStartHead146F, kStartTail146F);

// The start: frames stopped, the sensor in standby, the depth, the standby timing, the
// readout with its window and the start table, the sensor operating, the LED lit;
// frames running outside a trigger mode and 0xEE00 last. Every step is checked: a sensor
// that never took its tables is not reported as streaming.
constexpr Step kStartSteps146F[] = {fm_step::Fpga(fm_reg::kFrameCount, 0),
                                    fm_step::Sensor(0x3000, 1),
                                    fm_step::kDepth,
                                    fm_step::Sensor(0x3014, 0x04),
                                    fm_step::Sensor(0x3015, 0x03),
                                    fm_step::kReadout,
                                    fm_step::Sensor(0x3000, 0),
                                    fm_step::Fpga(kRegLed146F, 1),
                                    step::Wait(10),
                                    fm_step::kInVideo,
                                    fm_step::Fpga(fm_reg::kFrameCount, kFreeRunning),
                                    fm_step::Fpga(fm_reg::kStreamReady, 1)};

}  // namespace

const FrameMemoryRow kCModel146F{.frame = onboard_isp::CModelFrameRow("CModel146F"),
                                 .sizes = {{{3840, 2160}, {1920, 1080}}},
                                 .initial_line = 1000,
                                 .initial_window_h = 2250,
                                 .exposure = &Exposure146F,
                                 .line_length = &LineLength146F,
                                 .window = &WindowList146F,
                                 .readout = &ReadoutList146F,
                                 .conversion_gain = &ConversionGainList146F,
                                 .start_table = kStart146F,
                                 .full_grid = {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 32},
                                 .binned_grid = {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 32},
                                 .start_table_after_window = true,
                                 .start_steps = kStartSteps146F,
                                 .exposure_list = &ExposureList146F};

ShutterTiming Exposure146F(const FmExposureInputs& in) {
  const uint32_t n = std::max<uint32_t>(uncooled_a::RoundedLines(in.time_us, kLineClock146F, in.line_length), 1);
  const uint32_t h = in.window_height;
  uint32_t base = in.index == 0 ? h + 120 : 2 * h + 240;
  if (in.hdr) base *= 2;
  if (n < base - kMargin146F) return {.lines = n, .frame = base, .shutter = base - n};
  const uint32_t frame = n > 0xFFFFFFFFu - kMargin146F ? 0xFFFFFFFFu : n + kMargin146F;
  return {.lines = n, .frame = frame, .shutter = in.hdr ? kHdrShutter146F : kMargin146F};
}

HwList ExposureList146F(const ShutterTiming& timing) { return ExposureListFrameMemory(timing, 0x0F); }

HwList GainList146F(uint32_t gain_percent, bool high_cg) {
  const uint16_t code = GainCodeFrameMemory(gain_percent, high_cg);
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x306C, code & 0xFF).Sensor(0x306D, (code >> 8) & 7).Sensor(0x3001, 0);
  return l;
}

uint32_t LineLength146F(const FmLineInputs& in) {
  const uint16_t level = std::min<uint16_t>(in.level, 3);
  const uint16_t l = kLines146F[level][in.index != 0 ? 2 : (in.deep ? 1 : 0)];
  return in.usb3 ? l : uint16_t(l * kUsb2Factor146F);
}

HwList WindowList146F(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t s = index == 0 ? 1 : 2;  // binned, the sensor counts full-resolution pixels
  HwList l;
  SensorPairFrameMemory(l, 0x303C, s * x);
  SensorPairFrameMemory(l, 0x303E, s * w + 48);
  SensorPairFrameMemory(l, 0x3044, s * y);
  SensorPairFrameMemory(l, 0x3046, s * h + 48);
  l.Fpga(0x0800, w >> 2).Fpga(0x0900, h);
  if (index == 0) {
    l.Fpga(0x0A00, 0x000B).Fpga(0x0B00, 0x001E);
  } else {
    l.Fpga(0x0A00, 0x0001).Fpga(0x0B00, 0x0008);
  }
  return l;
}

HwList ReadoutList146F(uint8_t index, bool /*deep*/) {
  HwList l;
  return l.Append(index == 0 ? std::span<const HwTriple>(kReadoutFull146F) : kReadoutBinned146F);
}

HwList ConversionGainList146F(int32_t cg, uint8_t /*index*/, bool /*deep*/) {
  HwList l;
  return l.Append(cg >= 2 ? std::span<const HwTriple>(kCgHdr146F) : kCgNormal146F);
}

BlackLevel146F BlackLevelOf146F(int32_t level, bool deep, bool hdr) {
  // HDR takes the sensor's fixed black level whatever is asked.
  if (hdr) return deep ? BlackLevel146F{512, 128, 0} : BlackLevel146F{4, 0, 1};
  const uint32_t v = uint32_t(level);
  const std::array<uint16_t, 2> pair = BlackLevelFrameMemory(level, deep, false, {});
  return {.offset = uint16_t(deep ? v >> 6 : v * 4), .low = pair[0], .high = pair[1]};
}

// ---- Driver -------------------------------------------------------------------------------

HRESULT CModel146F::SetExpoGainInternal(uint16_t gain) { return Send(GainList146F(gain, PlbGetCG() == 1)); }

// The ring of the stored readout first (not checked), then the line length to the
// sensor inside its hold and to the FPGA. The release is sent whatever came before, so
// the sensor is never left held; the first failure answers.
HRESULT CModel146F::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigFrameRing();
  const uint32_t l =
      row().line_length({.level = level, .usb3 = Usb3(), .index = index(), .deep = PlbIsHighDepth(), .hdr = Hdr()});
  StoreLineLength(l);
  HRESULT hr = WriteSonyI2C(this, 0x3001, 1);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x302C, l & 0xFF);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x302D, (l >> 8) & 0xFF);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, fm_reg::kLineLength, uint16_t(l));
  const HRESULT release = WriteSonyI2C(this, 0x3001, 0);
  return FAILED(hr) ? hr : release;
}

// The list of the new setting, the exposure pushed, the FPGA's mode and the sensor's
// switch (HDR: its selection and the fixed black level), then the gain, which answers.
// A refused list is answered at once: the FPGA is not switched to a mode the sensor
// never took.
HRESULT CModel146F::SetConversionGain(int32_t level) {
  const HRESULT list = Send(ConversionGainList146F(level, index(), PlbIsHighDepth()));
  if (FAILED(list)) return list;
  (void)CallExpoProcTime();
  if (level >= 2) {
    (void)WriteRegister(this, fm_reg::kConversionGainMode, 2);
    (void)WriteSonyI2C(this, 0x3081, 2);
    (void)PlbApplyBlackLevel();
  } else {
    (void)WriteRegister(this, fm_reg::kConversionGainMode, 0);
    (void)WriteSonyI2C(this, 0x3030, level == 1 ? 1 : 0);
  }
  return CallExpoProcGain();
}

HRESULT CModel146F::SetBlackLevel(int32_t level) {
  const BlackLevel146F b = BlackLevelOf146F(level, PlbIsHighDepth(), Hdr());
  (void)WriteRegister(this, kRegBlackOffset146F, b.offset);
  (void)WriteSonyI2C(this, 0x30DC, b.low);
  return WriteSonyI2C(this, 0x30DD, b.high);
}

// The new mode is already stored: frames stop in a trigger mode and run free in video
// mode; after 20 ms the memory is flushed, then the stream reset. Nothing is answered.
void CModel146F::SetTriggerMode(uint8_t /*previous*/) {
  (void)TriggerFrames(Trigger() ? 0 : kFreeRunning);
  win::SleepMs(20);
  (void)DdrFlush();
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

// Only LED 0 lit or dark; another LED, or flashing, is not served and writes nothing.
HRESULT CModel146F::SetLedState(uint8_t index, uint16_t state, uint16_t /*period*/) {
  if (index != 0 || state == 2) return E_NOTIMPL;
  return WriteRegister(this, kRegLed146F, state == 1 ? 1 : 0);
}

// Off: primed reads again, then 0x4200 and 0x4A00; on: 0x4900. The last write answers.
HRESULT CModel146F::SetFanSpeed(int32_t speed) {
  if (speed != 0) return WriteRegister(this, 0x4900, 0);
  m_cooler_mode = 0;
  (void)WriteRegister(this, 0x4200, 0);
  return WriteRegister(this, 0x4A00, 0);
}

HRESULT CModel146F::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return uncooled_a::ReadBoardTenths(*this, temperature);
}

}  // namespace ostrel::models::uncooled_b
