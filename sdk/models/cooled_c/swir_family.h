// The cooled short-wave infrared cameras that share one body of sensor logic:
// CCooledC17 and CCooledC29 (1280 x 1024, sensor model 990), CCooledC21 and CCooledC20
// (640 x 512, sensor model 991); C29 and C20 add a low-noise readout. What differs among
// the four is row data (SwirRow); the arithmetic below answers register lists.
//
// The sensor's own registers (16-bit address, 8-bit data) are reached through the
// camera's window: FPGA register 0x1000 + (address >> 8) written with
// (address & 0xFF) << 8 | data. Everything goes as bulk pairs (request 0xDA).
//
// Two pixel clocks: 74.25 MHz, and 115.0875 MHz while the overclock level is not 0; the
// trigger block counts 50 ticks a microsecond.
//
// CCooledC17 is the class of the four rows above. CCooledC19 (swir_burst.h) and
// CCooledC28 (swir_first.h) run its sensor logic but are not rows of it: C19 sends bursts
// of triples over its own register map, C28 runs without the I/O mix-in on speed levels
// and tells two boards apart by its version word.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "base/sensor/cam.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

struct SwirRow {
  FrameRow frame{};
  bool small = false;      // the 640 x 512 sensor
  bool low_noise = false;  // the low-noise readout (0x7D00)
  uint16_t start_pairs = 0;
  bool table_black_row = false;  // the start-up table carries sensor 0x07C0 = 0xF0
};

extern const SwirRow kC17;
extern const SwirRow kC29;
extern const SwirRow kC21;
extern const SwirRow kC20;

inline constexpr double kTriggerTicksPerUs = 50.0;

// The camera registers that moved on the later board (CCooledC19, CCooledC22), which
// takes its commands as camera-side bursts; every list below uses the older board's map
// unless told otherwise.
struct SwirMap {
  bool burst_board = false;
  uint16_t anti_shutter, readout_high;
  uint16_t step_gain, step_expo_high, step_expo_low, step_flag;
  uint16_t window[4];  // width / 4, height, horizontal start, vertical start
  uint32_t full_x_offset, full_y, binned_x_offset;
};
inline constexpr SwirMap kSwirOldMap{.anti_shutter = 0x7E00, .readout_high = 0xEC24, .step_gain = 0xEC40,
                                     .step_expo_high = 0xEC41, .step_expo_low = 0xEC42, .step_flag = 0xEC43,
                                     .window = {0xA200, 0xA400, 0xA600, 0xA800}, .full_x_offset = 24,
                                     .full_y = 22, .binned_x_offset = 14};
inline constexpr SwirMap kSwirBurstMap{.burst_board = true, .anti_shutter = 0x1F01, .readout_high = 0xEC0C,
                                       .step_gain = 0xEC43, .step_expo_high = 0xEC44, .step_expo_low = 0xEC46,
                                       .step_flag = 0x1F01, .window = {0x0800, 0x0900, 0x0A00, 0x0B00},
                                       .full_x_offset = 26, .full_y = 18, .binned_x_offset = 13};
inline constexpr uint32_t kRingBytes = 512000000;

struct SwirSize {
  uint32_t width, height;
};
// The resolution's frame (index 1 is the two-by-two binned one).
SwirSize SwirResolution(const SwirRow& row, uint8_t resolution);
// The sensor model number the row's sensor reports.
uint16_t SwirModelNumber(const SwirRow& row);
// ((b & 0x7F) << 3) + ((a >> 5) & 7) of the two read-back registers.
uint16_t SwirModelNumberOf(uint16_t a, uint16_t b);

// A sensor register through the window.
HwList& SwirSensor(HwList& l, uint16_t address, uint8_t data);
// Sensor registers through the window, in order.
HwList SwirSensorRows(std::initializer_list<std::pair<uint16_t, uint8_t>> rows);

// ---- Clock and exposure ---------------------------------------------------------------

// 115.0875 MHz with the overclock (the later board: 123.255 MHz), else 74.25 MHz.
double SwirPixelClock(bool overclock, bool burst_board = false);
// The clock x 10^7 of the integer frame-length formulas.
uint64_t SwirPreciseNumerator(bool overclock, bool burst_board = false);

struct SwirExposure {
  uint64_t expo_ticks = 0;
  uint64_t period_ticks = 0;
  uint64_t readout_ticks = 0;
  uint32_t lines = 0;
  uint32_t vmax = 0;
  uint32_t shutter = 0;
  bool fits = true;
};
struct SwirTiming {
  uint32_t line_length = 0;
  uint32_t precise = 0;
  uint32_t min_frame = 0;
  uint32_t frame_lines = 0;  // lines of one readout
  bool overclock = false;
  // The later board: its clock, and a line count of 0 taken as 1 (shutter vmax - 1).
  bool burst_board = false;
};
// t - 8 us (unsigned) in ticks and lines; the frame length from the frame rate, at least
// the minimum; a line count reaching the frame less 15 stretches the frame to lines + 15
// (0xFFFFFF from 0xFFFFF0) with shutter 15. A precise or line length of 0 takes the
// minimum frame and no lines.
SwirExposure SwirExposureOf(uint32_t time_us, const SwirTiming& t);
// The 16 pairs: shutter and frame length in a register hold, 0x7E00 = fits when
// anti-shutter is on, the trigger block's exposure, tick rate, readout and period.
HwList SwirExposureList(const SwirExposure& e, bool anti_shutter, const SwirMap& map = kSwirOldMap);
// The sequencer step: step, exposure ticks (32 bits), the anti-shutter flag.
HwList SwirStepExposureList(uint32_t step, uint32_t time_us, const SwirTiming& t, const SwirMap& map = kSwirOldMap);

HwList SwirGainList(uint32_t gain_percent);
HwList SwirSequencerGainList(uint32_t step, uint32_t gain_percent, const SwirMap& map = kSwirOldMap);

// ---- Bandwidth and frame rate ---------------------------------------------------------

// 970 over USB 3 in the wide conversion, else 516; over USB 2 2786 (640 x 512: 1363),
// doubled in high depth.
uint32_t SwirBaseLine(const SwirRow& row, bool usb3, bool deep, bool wide_conversion);
HwList SwirLineLengthList(uint32_t line_length);
// The minimum frame length and the lines of one readout: binned 558 (640 x 512: 296),
// else the window height + 46.
uint32_t SwirFrameLines(const SwirRow& row, uint8_t resolution, uint32_t window_height);
// In a trigger mode 10^7 / (frame lines x L / clk + 1) with the product in 64 bits;
// else clk x 10^7 / (minimum frame x L); 0 for a line length of 0.
uint32_t SwirMaxPrecise(bool trigger, const SwirTiming& t);
uint32_t SwirMinPrecise(bool trigger, uint32_t line_length, uint32_t base_line, bool overclock,
                        bool burst_board = false);

// ---- Frame ring and window -------------------------------------------------------------

struct SwirRing {
  uint16_t count = 0;
  HwList bulk;      // 0xB600-0xBE00, the offset from the count held before
  HwList transfer;  // 0x5A00-0x5E00, written one by one
};
SwirRing SwirRingOf(uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t old_count);
// The ring's five registers as one bulk pair request (the first generation: one by one,
// stopping at a refused one), then the transfer registers one by one, none looked at; the
// ring's result.
HRESULT SwirWriteRing(CUsb& usb, const SwirRing& ring, bool one_bulk);
// The later board's ring: 4096 bytes a frame more, the transfer in 0x5A00 and 0x5C00.
SwirRing SwirBurstRingOf(uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t old_count);

// The window: full resolution in the sensor and the camera (14 pairs), binned in the
// camera alone (4 pairs).
HwList SwirWindowList(const SwirRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned,
                      const SwirMap& map = kSwirOldMap);

// Left cut and right raised to multiples of the step (8; the later board 16), at least
// 128 wide and `min_height` high (the first generation: 32), within the resolution.
RoiRect SwirAlignRoi(const RoiRect& rect, const SwirSize& size, int32_t step = 8, int32_t min_height = 8);
// The region list as one burst (5 + 10 n + 5 pairs), vertical starts from the sensor's
// bottom edge; E_INVALIDARG for a list the window registers cannot hold (more than 8
// regions, edges outside the sensor or out of order), `out` untouched.
HRESULT SwirRoiList(const SwirRow& row, const RoiRect* rects, uint32_t count, const RoiRect& bounding, HwList& out,
                    const SwirMap& map = kSwirOldMap);

// ---- Depth, sensor tables, cooling, image processing ------------------------------------

// The first generation's old board releases frames by this count (0xFFFF runs, 0 stops).
inline constexpr uint16_t kSwirFirstGate = 0x0A00;
// The trigger stop: the stream stopped (bLegacyInit 0), what is pending dropped (the
// trigger block off and on again; `by_gate`: the first generation's old board, its count
// 0x0A00 = 0), the flush, the stream started again on every exit; the first failure.
HRESULT SwirTriggerStop(CUsb& usb, bool by_gate);

// The synchronisation switch (1: the sensor synchronised by the trigger block, 0: free
// running): the sensor's mode rows, then the trigger block 0xEC00 = mode.
HwList SwirSyncList(uint8_t mode);

// The six rows of the conversion depth set; without 0x07C0 when `with_black` is false.
HwList SwirDepthSet(bool wide, bool with_black);
// The row's start-up table.
std::span<const HwTriple> SwirStartTable(const SwirRow& row);

struct SwirTemperature {
  int16_t tenths = 0;   // toward zero
  uint16_t written = 0; // rounded down, written back to 0x8800
};
// The sensor's 12-bit two's-complement eighths of a degree.
SwirTemperature SwirTemperatureOf(uint16_t a, uint16_t b);

// ---- The cooler board of the older boards (both generations of the 1280 x 1024 camera) ----
//
// The cooler switch 0x4000 by SetFpgaReg, its start table 0xD200 / 0xD000 / 0xA000 = 50,
// the fan 0xD200 (0xE000 / 0xF000 stop it), the target 0x4600, the drive read at 0x8200.

// Off first; on only after the start table went through (20 ms between its writes, and
// before them where `first_pause`), the first failure answered and `cooler_on` set only
// once the switch-on write went through.
HRESULT SwirSetTec(CUsb& usb, uint8_t& cooler_mode, bool& cooler_on, bool on, bool first_pause);
HRESULT SwirSetTecTarget(CUsb& usb, int16_t target);
// A running fan keeps 0xD200 = 0; speed 0 switches the cooler off and stops the fan.
HRESULT SwirSetFan(CUsb& usb, uint8_t& cooler_mode, bool& cooler_on, int32_t speed);
// The sensor's thermometer, written back to 0x8800 twice; a failed read or write is
// answered and leaves `temperature` as it was.
HRESULT SwirReadTemperature(CUsb& usb, int16_t* temperature);
int32_t SwirTecVoltage(CUsb& usb, uint8_t cooler_mode);
// Sharpening strength / 3 to 0x7800 and 0x4200; the second write's result.
HRESULT SwirSetSharpen(CUsb& usb, int32_t strength);

// The 29 denoise weights and the coefficient routine's answer at 0xF800.
HwList SwirDenoiseList(uint8_t strength);
// The same weights on the later board: 0x8100-0x9C00 one a register, the answer at 0x8000.
HwList SwirBurstDenoiseList(uint8_t strength);

// ---- The later board's bursts -------------------------------------------------------------

// The synchronisation switch with its 5 ms camera-side pause.
HwList SwirBurstSyncList(uint8_t mode);
struct SwirTriggerBurst {
  uint32_t base_line = 0, min_frame = 0, frame_lines = 0, line_length = 0;
  bool binned = false, overclock = false;
  uint16_t count = 0;
};
// The 21 triples that settle the synchronised sensor: a short frame at the base line
// length, two software triggers, the count again, the line length back after 15 ms.
HwList SwirBurstTriggerList(const SwirTriggerBurst& b);
// 0x30000963; C19 from device version 0x0A00 announces the mechanical shutter.
uint32_t SwirBurstCaps(bool shutter_board);

// ---- Driver ----------------------------------------------------------------------------

// The capability bits both boards add under the record's flag bit 56 (0x10000) and from
// feature level 56 (0x20000).
uint32_t SwirConditionalCaps(const ModelRecord* model, uint32_t feature_level);
// The pipeline's anti-shutter switch; off without a pipeline.
bool SwirAntiShutterOf(const PipelineRef& pipeline);

// One class over the four rows. The start-up checks the sensor's model number from
// version 0x0304 on; a camera that reports another (or cannot be read) fails the start
// with 0x8007001F and a log line.
class CCooledC17 : public GroupCModel<CCooledC17> {
 public:
  static constexpr uint32_t kCaps = 0x3000096B;

  CCooledC17(const SwirRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC17() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  HRESULT bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetAntiShutter(int32_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  int32_t GetTecVoltage() override;
  HRESULT SetOverclock(int32_t value) override;
  uint8_t HasOverClock() override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  // 1: the sensor synchronised by the trigger block; 0: free running.
  HRESULT SetSyncMode(uint8_t mode);

  const SwirRow& row() const { return m_row; }
  uint32_t frame_lines() const { return m_frame_lines; }

 private:
  SwirTiming TimingNow() const;
  bool Overclocked() const { return m_overclock != 0; }
  // The low-noise models' wide conversion at 8 bits, from version 0x0308 on.
  bool WideConversion() const;
  bool AntiShutterOn() const;
  // The two 50 us software triggers that settle the synchronised sensor, the count again.
  HRESULT SettlingTriggers();
  // The resolution's minimum frame and readout lines.
  uint32_t FrameLinesNow() const { return SwirFrameLines(m_row, m_resolution, window_height()); }

  const SwirRow& m_row;
  uint32_t m_frame_lines = 1070;
};

}  // namespace ostrel::models::cooled_c
