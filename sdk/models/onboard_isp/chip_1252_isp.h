// The colour cameras with on-camera processing on the 0x12xx sensors: Oc27 (4880 x 3720)
// and Oc29 (5200 x 3888) on the 0x1252 sensor of Ua25, and two cameras on the 0x1254
// sensor: Oc26 (the square 3952 x 3952 readout and two binned ones) and CModel1256 (the
// full 5280 x 3954 width, its centre square, 2 x 2, 3 x 3 and 9 x 9 binned). All keep the
// line length in 0x8000 and the frame length in 0x4000 / 0x5000, write the sensor through
// the camera's window (16-bit address, 8-bit data), set the processor up at the end of
// every start and end every frame in the 60-byte trailer (time stamp at 98.183 MHz,
// sequence number last), whatever the firmware.
//
// Oc27 and Oc29 run Ua25's start, still and stop lists, exposure and gain, with their own
// line lengths and camera-window offsets; their open takes only chip id 0x1252 and keeps
// the version word, which chooses the window constants. The 0x1254 cameras have the
// sensor's own register map: a region whose column is counted from the readout's right
// edge, a frame length that follows the window height, and a conversion-gain switch that
// rewrites sensor tables in some readouts. What they differ in are rows (Sensor1254Row):
// the readouts, the exposure's floor, whether the processor's gamma goes off again for
// the host's tone curve, how the version query and a refused conversion-gain register
// behave.
//
// Not a row of C13AD (cmodel_13ad.h), the other processor camera with its sensor behind
// the window: these count the exposure back from the window height (or by Ua25's law)
// and write one register at a time, where 13AD's base depends on the readout and its
// writes go in bulk pair requests.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: line
// length and window height are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/chip_1200.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint16_t kChipId1254 = 0x1254;
inline constexpr uint32_t kInitialLine1252 = 1000;
inline constexpr uint32_t kInitialWindowHeight1254 = 3954;

// The 0x1254 camera's open: the chip id at 0xFFFF, then the version byte; no version word,
// the open answers 0. (The 0x1252 cameras open with the standard form, kOpenUsbIsp.)
inline constexpr const OpenForm& kOpenUsb1254 = kOpenUsbIspNoVersion;

enum class Sensor12xx : uint8_t {
  k1252,  // Ua25's sensor and lists
  k1254,  // the 0x1254 sensor with its own map
};

// A line length at 8 bits and in high depth; a deep value of 0 is twice the 8-bit one.
struct LineCell {
  uint16_t bits8 = 0;
  uint16_t deep = 0;
};
// Level by level, `columns` cells a level; levels past the table take its last row.
struct LineTable12xx {
  std::span<const LineCell> usb3{};
  std::span<const LineCell> usb2{};
  uint8_t columns = 3;
};

// A window form: R = h + rows_add rows from row y x row_factor + 51, 0xA600 = (x + column)
// >> 2, 0xA800 = row_offset.
struct WindowRow1254 {
  uint16_t rows_add, row_factor, column, row_offset;
};

// One readout of a 0x1254 camera: the mode word at 0x2000, the sensor's table, the window
// form, the line-length column and whether the conversion-gain table follows the readout.
struct Readout1254 {
  uint16_t mode_word = 0;
  std::span<const ListTriple> table{};
  WindowRow1254 window{};
  uint8_t line_column = 0;
  bool conversion_table = false;
};

// What a camera on the 0x1254 sensor runs its lists with.
struct Sensor1254Row {
  std::span<const Readout1254> readouts{};  // by resolution index
  Readout1254 past{};                       // an index past them (the record's first size)
  uint32_t min_lines = 0;                   // the exposure's floor (0: none)
  // The processor's gamma off again after its set-up, with capability kCapHostToneCurve.
  bool host_tone_curve = false;
  // The version register read at every query (else the open's word, 0, answers).
  bool version_at_query = false;
  // A refused conversion-gain register still sends the readout's table.
  bool table_after_refused_register = false;
};

struct Row12xx {
  FrameRow frame{};
  ProcessorRow processor{};
  Sensor12xx sensor = Sensor12xx::k1252;
  LineTable12xx lines{};
  uncooled_a::WindowTable1252 window{};  // the 0x1252 cameras' window offsets
  Sensor1254Row s1254{};                 // the 0x1254 cameras' readouts and rules
};

// The capability bit telling the pipeline that the host applies the tone curve.
inline constexpr uint32_t kCapHostToneCurve = 0x4;

extern const Row12xx kOc26;
extern const Row12xx kOc27;
extern const Row12xx kOc29;
extern const Row12xx kCModel1256;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of `level` in `column` on a USB 3 or other link and depth.
uint32_t LineLength12xx(const LineTable12xx& table, uint16_t level, bool usb3, uint8_t column, bool deep);
// The row's line length at resolution `index`: the 0x1252 cameras' column is the index
// (past 2 index 0's), the 0x1254 cameras' the readout's.
uint32_t LineLength12xx(const Row12xx& row, uint16_t level, bool usb3, uint8_t index, bool deep);

// The readout an index selects (`past` beyond the readouts).
constexpr const Readout1254& ReadoutOf(const Sensor1254Row& sensor, uint8_t index) {
  return index < sensor.readouts.size() ? sensor.readouts[index] : sensor.past;
}

// lines = (t x 36 + L / 2) / L in 64 bits (1 for L 0, past 32 bits, or 0), raised to the
// row's floor, counted back from V0 = window height + 32 with margin 2.
uncooled_a::ShutterTiming Exposure1254(const Sensor1254Row& sensor, uint32_t time_us, uint32_t line_length,
                                       uint32_t window_height);

// The shutter at sensor 0x0207 / 0x0208 (low byte, bits 8-11), then the frame length at
// 0x4000 / 0x5000.
HwList ExposureList1254(const uncooled_a::ShutterTiming& timing);

// The gain code 4095 - 409500 / g (gains below 100 % taken as 100 %), twice: sensor
// 0x0275 / 0x0276 and 0x0277 / 0x0278 (low byte, bits 8-11).
HwList GainList1254(uint32_t gain_percent);

// The window of a `w` x `h` region at column `x` (from the right edge) and row `y` in the
// readout of `index`: the sensor's vertical start and rows to read, then the camera's
// 0xA200 = w / 4, 0xA400 = h and the offsets 0xA600 / 0xA800.
HwList WindowList1254(const Sensor1254Row& sensor, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The region rule: columns on 4, rows on 2, at least 32 x 32 inside the index's frame.
RoiRect AlignRoi1254(const RoiRect& rect, uint32_t width, uint32_t height);

// The conversion-gain table (high or low).
std::span<const ListTriple> ConversionGainTable1254(bool high);

// Every row of `list` through WriteRegister whatever the one before answered; the last
// row's answer.
HRESULT SendEachRow(CUsb& usb, const HwList& list);

HwList WindowList1254(const WindowRow1254& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The bodies the 0x1254 cameras' lists name; the class answers each.
inline constexpr uint16_t kBodyReadoutMode1254 = 0x10;      // the index's readout mode and window
inline constexpr uint16_t kBodyConversionGain1254 = 0x11;   // the table of the configured level
inline constexpr uint16_t kBodyIspSetup12xx = 0x12;         // the processor's set-up, answered

// ---- Driver ----------------------------------------------------------------------------

class COc12xx : public uncooled_a::UncooledModel<COc12xx>, public StepHooks {
 public:
  COc12xx(const Row12xx& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc12xx() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t level) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The index's readout mode and window, then the speed again.
  HRESULT WriteReadoutMode();
  // The 0x1254 cameras: the window (its height kept for the exposure), then the speed again.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row12xx& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  bool On1254() const { return m_row.sensor == Sensor12xx::k1254; }
  // The index's resolution from the record (index 0's past the readouts).
  const OstrelResolution& Size(uint8_t index) const;
  // The 0x1254 cameras in a readout that takes it: the conversion-gain table of `high`;
  // elsewhere nothing.
  HRESULT WriteConversionGainTable(bool high);
  HRESULT IspSetup();

  const Row12xx& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1252};
  std::atomic<uint32_t> m_window_h{kInitialWindowHeight1254};
};

}  // namespace ostrel::models::onboard_isp
