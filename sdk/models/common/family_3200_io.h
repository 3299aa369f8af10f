// The 3200 x 2200 sensor (chip id 0x428A, 2 x 2 binned readout in mode 1) on the boards
// with the I/O block: the monochrome TB05 and the colour TB06 on the first board, the
// colour TB13 and the monochrome TB32 on the later board. The sensor counts lines of
// `lineLength` periods of its 74.25 MHz clock (HMAX), the frame length VMAX comes from
// the frame rate, and the I/O block (50 ticks a microsecond) times the exposure and the
// readout; every group of writes goes out as one bulk request of triples, the sensor
// behind the camera's window registers 0x1000 + page. The later board counts its ticks
// in 48 bits, adds the frame period, computes exposures above 100 s on a line of 20000
// periods and offsets its output window otherwise. The rows differ in how the start-up
// ends, in the still switch, the stop and which failed tables stop an operation.
//
// Not a row of CTb3200Later (cooled_b/family_3200.h), the same sensor and start-up table
// without the I/O block: the sensor counts HMAX here, VMAX follows the frame rate and the
// I/O block times exposure and readout in bulk triples; that board counts 20 MHz ticks
// instead.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth,
// window or depth: the members those paths share are relaxed atomics, each read once
// per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// How the start-up ends: one table (TB05); plain writes around the image processor's
// set-up (TB06); the later board's table with the pause inside it, the processor set up
// (TB13); the later board's two tables, the pause opening the second (TB32).
enum class Ending3200 : uint8_t { kTable, kPlainIsp, kLaterPauseInTable, kLaterTwoTables };
// Still switch: none; image processor off for stills, then a flush; the sensor
// re-programmed for the still's readout mode.
enum class Still3200 : uint8_t { kNone, kIsp, kMode };

struct Sensor3200Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool later = false;          // the later board's timing, window offsets and 48-bit ticks
  uint32_t bin_width = 1584;   // mode 1's width
  Ending3200 ending = Ending3200::kTable;
  Still3200 still = Still3200::kNone;
  bool mode_register = true;   // the mode table also sets the board's readout mode 0x0400
  bool own_conversion_gain = false;  // sensor 07:10 by SetConversionGain
  bool isp_state = false;      // answers a switchable camera-side processor
  bool isp_init = false;       // the start-up sets up the camera-side processor
  bool stop_cools_down = false;      // the stop also switches the cooler and fan off
  bool trigger_table_strict = true;  // a failed sensor-trigger table ends the switch
  bool bandwidth_table_strict = false;  // a failed line-length table ends SetBandwidth
};

extern const Sensor3200Row kTB05;
extern const Sensor3200Row kTB06;
extern const Sensor3200Row kTB13;
extern const Sensor3200Row kTB32;

inline constexpr double kClock3200 = 74.25;   // sensor clocks per microsecond
inline constexpr double kIoClock3200 = 50.0;  // I/O block ticks per microsecond
inline constexpr uint32_t kWidth3200 = 3200;
inline constexpr uint32_t kHeight3200 = 2200;
inline constexpr uint32_t kBinHeight3200 = 1100;
// Above this exposure the later board computes on the long line.
inline constexpr uint32_t kLongExposure3200 = 100000000;
inline constexpr uint32_t kLongLine3200 = 20000;

// ---- Arithmetic -----------------------------------------------------------------------

// Sensor register page:address = data through the camera's window.
HwList& Sensor3200(HwList& list, uint16_t page_address, uint8_t data);

// The 152 start-up writes over pages 0x02 to 0x19, as (page << 8 | address, data).
struct Write3200 {
  uint16_t page_address;
  uint8_t data;
};
std::span<const Write3200> StartupWrites3200();
// The start-up table of the boards with the I/O block: the later board's 10 ms pause
// first, the 152 writes, a 5 ms pause.
HwList StartupTable3200(bool later_board);

// Line length of percentage p (0 counts as 1) in `mode` over the link at the depth:
// base x 100 / p, 0xFFFE at most, even; a first-board result of 0 is 2.
uint32_t LineLengthBase3200(uint8_t mode, bool usb3, bool deep);
uint32_t LineLength3200(uint32_t base, uint8_t percent, bool first_board);

struct Timing3200 {
  uint32_t line_length = 0;
  uint32_t line_length_base = 0;
  uint32_t frame_min = 0;
  uint32_t window_height = 0;
  uint32_t precise = 0;
  bool later = false;
  bool loop_trigger = false;  // device flag 0x40 with a trigger mode
};
// Frame-rate bounds in tenths of a frame per second; a line length of 0 answers 0 for
// the maximum (no rate is known yet).
uint32_t PreciseMax3200(const Timing3200& t);
uint32_t PreciseMin3200(const Timing3200& t);

struct Exposure3200 {
  uint32_t line = 0;     // the line length the exposure is computed on
  uint32_t lines = 0;
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // SHS
  uint64_t ticks = 0;    // I/O ticks of the exposure, saturated at the board's width
  uint64_t readout = 0;  // R
  uint32_t period = 0;   // the later board's frame period in ticks
  HwList list;           // 13 triples, 17 on the later board
};
// A line length of 0 counts one line; a precise value of 0 takes the minimum frame length.
Exposure3200 ExposureOf3200(uint32_t time_us, const Timing3200& t);

// The mode table: hold, the readout-mode registers of `mode`, hold off, and the board's
// readout mode 0x0400 where the row sets it.
HwList ModeList3200(uint8_t mode, bool mode_register);

// The sensor-trigger table (7 triples, the later board's 10 ms pause as an eighth).
HwList SensorTriggerList3200(uint8_t on, bool later_board);

// The region rule of mode `mode`: 16-column, 4-row grid at least 256 x 32; all zero the
// full frame of the mode.
RoiRect AlignRoi3200(const RoiRect& rect, uint32_t mode_width, uint32_t mode_height);

// The switchable camera-side processor's state record: one 32-bit word 0xFFFE0000, low
// half first, count 2. Later drivers with the same processor answer it too.
IspStateList IspStateFFFE0000();

// ---- Driver ----------------------------------------------------------------------------

class CTb3200Io : public CooledBModel<CTb3200Io>, public CIoUsb {
 public:
  CTb3200Io(const Sensor3200Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb3200Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  void SetHighBitDepth(bool deep) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  IspStateList GetIspState() override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable3200(uint8_t mode);
  void SetWindow3200(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames3200(uint32_t w, uint32_t h);
  HRESULT SetSensorTrigger(uint8_t on);

  // What tests read back.
  const Sensor3200Row& row() const { return m_row; }
  uint8_t mode() const { return m_mode.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t frame_length_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t shutter_lines() const { return m_shutter.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }

 private:
  Timing3200 Timing() const;
  bool LoopTrigger() { return (GetCaps() & 0x40) != 0; }
  uint32_t ModeWidth(uint8_t mode) const { return mode == 0 ? kWidth3200 : m_row.bin_width; }
  uint32_t ModeHeight(uint8_t mode) const { return mode == 0 ? kHeight3200 : kBinHeight3200; }
  // The software trigger 0xEC0A = 0, 1, 0: three pairs in one bulk on the first board,
  // three triples on the later board.
  HRESULT Pulse();
  HRESULT PulseIfSoftware();
  HRESULT EndStartup();

  const Sensor3200Row& m_row;
  std::atomic<uint8_t> m_mode{0};
  std::atomic<uint32_t> m_line_length{640};
  std::atomic<uint32_t> m_line_length_base{640};
  std::atomic<uint32_t> m_frame_min{2256};
  std::atomic<uint32_t> m_window_w{kWidth3200};
  std::atomic<uint32_t> m_window_h{kHeight3200};
  std::atomic<uint32_t> m_shutter{16};
  std::atomic<uint32_t> m_frame_length{0};
};

}  // namespace ostrel::models::cooled_b
