// The colour cameras with on-camera processing on the 0x12xx sensors: Oc27 (4880 x 3720)
// and Oc29 (5200 x 3888) on the 0x1252 sensor of Ua25, and Oc26 on the square 0x1254
// sensor (3952 x 3952). All three have a full, a 2 x 2 and a 3 x 3 binned readout
// (index 0-2), keep the line length in 0x8000 and the frame length in 0x4000 / 0x5000,
// write the sensor through the camera's window (16-bit address, 8-bit data), set the
// processor up at the end of every start and end every frame in the 60-byte trailer
// (time stamp at 98.183 MHz, sequence number last), whatever the firmware.
//
// Oc27 and Oc29 run Ua25's start, still and stop lists, exposure and gain, with their own
// line lengths and camera-window offsets; their open takes only chip id 0x1252 and keeps
// the version word, which chooses the window constants. Oc26 has its own register map: a
// region whose column is counted from the sensor's right edge, a frame length that
// follows the window height, and a conversion-gain switch that rewrites sensor tables at
// index 0; it reads no version word at open (the version query reads it anew).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: line
// length and window height are relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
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
  k1254,  // the square sensor with its own map
};

// A line length at 8 bits and in high depth; a deep value of 0 is twice the 8-bit one.
struct LineCell {
  uint16_t bits8 = 0;
  uint16_t deep = 0;
};
// [level][index 0-2]; levels past the table take its last row, indices past 2 index 0.
struct LineTable12xx {
  std::span<const std::array<LineCell, 3>> usb3;
  std::span<const std::array<LineCell, 3>> usb2;
};

struct Row12xx {
  FrameRow frame{};
  ProcessorRow processor{};
  Sensor12xx sensor = Sensor12xx::k1252;
  LineTable12xx lines{};
  uncooled_a::WindowTable1252 window{};  // the 0x1252 cameras' window offsets
};

extern const Row12xx kOc26;
extern const Row12xx kOc27;
extern const Row12xx kOc29;

// ---- Arithmetic -----------------------------------------------------------------------

// The row's line length of `level` at `index` on a USB 3 or other link and depth.
uint32_t LineLength12xx(const LineTable12xx& table, uint16_t level, bool usb3, uint8_t index, bool deep);

// Oc26: lines = (t x 36 + L / 2) / L in 64 bits (1 for L 0, past 32 bits, or 0), counted
// back from V0 = window height + 32 with margin 2.
uncooled_a::ShutterTiming Exposure1254(uint32_t time_us, uint32_t line_length, uint32_t window_height);

// Oc26's shutter at sensor 0x0207 / 0x0208 (low byte, bits 8-11), then the frame length
// at 0x4000 / 0x5000.
HwList ExposureList1254(const uncooled_a::ShutterTiming& timing);

// Oc26's gain code 4095 - 409500 / g (gains below 100 % taken as 100 %), twice: sensor
// 0x0275 / 0x0276 and 0x0277 / 0x0278 (low byte, bits 8-11).
HwList GainList1254(uint32_t gain_percent);

// Oc26's window of a `w` x `h` region at column `x` (from the right edge) and row `y`:
// the sensor's vertical start and rows to read by index, then the camera's 0xA200 = w / 4,
// 0xA400 = h and the offsets 0xA600 / 0xA800.
HwList WindowList1254(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Oc26's region rule: columns on 4, rows on 2, at least 32 x 32 inside the index's frame.
RoiRect AlignRoi1254(const RoiRect& rect, uint32_t width, uint32_t height);

// Oc26's readout table of `index` (indices past 2 read out as index 0) and its
// conversion-gain table (high or low).
std::span<const ListTriple> ReadoutTable1254(uint8_t index);
std::span<const ListTriple> ConversionGainTable1254(bool high);

// Every row of `list` through WriteRegister whatever the one before answered; the last
// row's answer.
HRESULT SendEachRow(CUsb& usb, const HwList& list);

// ---- The 0x1254 sensor's lists, for every camera on it ------------------------------------

// The bodies the lists name; a class running them answers each.
inline constexpr uint16_t kBodyReadoutMode1254 = 0x10;      // the index's readout mode and window
inline constexpr uint16_t kBodyConversionGain1254 = 0x11;   // the table of the configured level
inline constexpr uint16_t kBodyIspSetup12xx = 0x12;         // the processor's set-up, answered

// The start (tables J1 and J2 and the conversion-gain table end it at a failure; the
// readout mode, the depth (step_src::kDepth) at 0x0200, the conversion gain
// (step_src::kConversionGain) at 0x0600, 0x0800 = 1, the sensor out of standby, the stream
// and the processor's set-up, which answers), the still switch (stream off, standby, the
// readout and its conversion-gain table, streaming again; answers 0) and the stop.
std::span<const Step> StartSteps1254();
std::span<const Step> StillSteps1254();
std::span<const Step> StopSteps1254();

// A window form: R = h + rows_add rows from row y x row_factor + 51, 0xA600 = (x + column)
// >> 2, 0xA800 = row_offset.
struct WindowRow1254 {
  uint16_t rows_add, row_factor, column, row_offset;
};
HwList WindowList1254(const WindowRow1254& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

namespace sensor1254 {

using uncooled_a::sensor1200::S8;

// `table` with each row of `changes` in place of the row writing the same sensor address.
template <size_t N>
constexpr std::array<ListTriple, N> WithRows1254(std::array<ListTriple, N> table,
                                                std::initializer_list<ListTriple> changes) {
  for (ListTriple& row : table) {
    for (const ListTriple& changed : changes)
      if (row.reg == changed.reg && (row.value >> 8) == (changed.value >> 8)) row = changed;
  }
  return table;
}

// The readout tables of index 0 (53 rows) and 1 (51); index 2 is index 1's with five
// rows changed.
inline constexpr ListTriple kReadout0_1254[] = {
    S8(0x0201, 0x01), S8(0x0234, 0xF9), S8(0x023C, 0x03), S8(0x0256, 0x00), S8(0x0257, 0x00), S8(0x0258, 0x00),
    S8(0x025A, 0x42), S8(0x0260, 0x0A), S8(0x0262, 0x00), S8(0x0263, 0x04), S8(0x02A4, 0x04), S8(0x02A6, 0x08),
    S8(0x02AC, 0x0F), S8(0x02EF, 0x72), S8(0x02F0, 0x0B), S8(0x02F1, 0x0B), S8(0x02F3, 0x44), S8(0x033D, 0x74),
    S8(0x03C2, 0x10), S8(0x03C6, 0x10), S8(0x03C8, 0x3F), S8(0x03CA, 0x3F), S8(0x03CE, 0x0A), S8(0x03D2, 0x59),
    S8(0x03D6, 0x11), S8(0x03DA, 0x35), S8(0x03DE, 0x84), S8(0x03DF, 0x01), S8(0x03F4, 0x5C), S8(0x03F8, 0xBB),
    S8(0x0435, 0x5D), S8(0x0439, 0xBC), S8(0x0470, 0x3F), S8(0x0472, 0x1E), S8(0x0476, 0x0E), S8(0x0478, 0x5F),
    S8(0x047A, 0x05), S8(0x047E, 0x1E), S8(0x0482, 0x0E), S8(0x0484, 0xBF), S8(0x0486, 0x31), S8(0x04A0, 0x01),
    S8(0x04A1, 0x0F), S8(0x04A2, 0xFF), S8(0x04A3, 0x07), S8(0x04A9, 0x05), S8(0x04AB, 0x11), S8(0x0500, 0x00),
    S8(0x0502, 0x00), S8(0x050A, 0x00), S8(0x050B, 0x00), S8(0x050C, 0x00), S8(0x050D, 0x00)};
inline constexpr std::array<ListTriple, 51> kReadout1_1254 = {
    S8(0x0201, 0x06), S8(0x0234, 0xF9), S8(0x023C, 0x00), S8(0x0256, 0x00), S8(0x0257, 0x00), S8(0x0258, 0x00),
    S8(0x025A, 0x12), S8(0x0260, 0x04), S8(0x0262, 0x00), S8(0x0263, 0x00), S8(0x02AC, 0x0F), S8(0x02EF, 0x73),
    S8(0x02F0, 0x09), S8(0x02F1, 0x09), S8(0x02F3, 0x44), S8(0x033D, 0x74), S8(0x03C2, 0x10), S8(0x03C6, 0x10),
    S8(0x03C8, 0x3F), S8(0x03CA, 0x1E), S8(0x03CE, 0x19), S8(0x03D2, 0x55), S8(0x03D6, 0x1E), S8(0x03DA, 0x19),
    S8(0x03DE, 0x81), S8(0x03DF, 0x01), S8(0x03F4, 0x63), S8(0x03F8, 0xC2), S8(0x0435, 0x64), S8(0x0439, 0xC3),
    S8(0x0470, 0x3F), S8(0x0472, 0x34), S8(0x0476, 0x0A), S8(0x0478, 0x69), S8(0x047A, 0x10), S8(0x047E, 0x11),
    S8(0x0482, 0x4E), S8(0x0484, 0xC9), S8(0x0486, 0x3B), S8(0x04A0, 0x01), S8(0x04A1, 0x0E), S8(0x04A2, 0xFF),
    S8(0x04A3, 0x07), S8(0x04A9, 0x0C), S8(0x04AB, 0x11), S8(0x0500, 0x00), S8(0x0502, 0x00), S8(0x050A, 0x00),
    S8(0x050B, 0x00), S8(0x050C, 0x00), S8(0x050D, 0x00)};
inline constexpr std::array<ListTriple, 51> kReadout2_1254 = WithRows1254(
    kReadout1_1254, {S8(0x0201, 0x0B), S8(0x0234, 0xF3), S8(0x0256, 0x05), S8(0x0257, 0x01), S8(0x0258, 0x15)});
static_assert(std::size(kReadout0_1254) == 53);

}  // namespace sensor1254

// ---- Driver ----------------------------------------------------------------------------

class COc12xx : public uncooled_a::UncooledModel<COc12xx>, public StepHooks {
 public:
  COc12xx(const Row12xx& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc12xx() override;

  // ---- Cam slots ---------------------------------------------------------------------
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
  // Oc26: the window (its height kept for the exposure), then the speed again.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row12xx& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  bool Square() const { return m_row.sensor == Sensor12xx::k1254; }
  // The index's resolution from the record (index 0's past the table).
  const OstrelResolution& Size(uint8_t index) const;
  // Oc26 at index 0: the conversion-gain table of `high`; elsewhere nothing.
  HRESULT WriteConversionGainTable(bool high);
  HRESULT IspSetup();

  const Row12xx& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1252};
  std::atomic<uint32_t> m_window_h{kInitialWindowHeight1254};
};

}  // namespace ostrel::models::onboard_isp
