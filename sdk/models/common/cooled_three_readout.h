// The cooled cameras whose sensor reads in three modes (the resolution index: full, 2 x 2
// and 3 x 3 binned) on family A5's boards: one driver, CTecThreeReadout, over a row per
// camera.
// - Family A5 (common/family_a5): 3008 x 3008, monochrome and colour.
// - Family A10 (common/family_a10): 6224 x 4168, monochrome and colour.
// - Family A11 (cooled_a/family_a11): 6064 x 4040 colour.
// - Family A12 (cooled_a/family_a12): 9568 x 6380, colour and monochrome.
//
// The board comes in two revisions (A5Board) with their FPGA maps (A5Map): the first
// board writes lists as host pairs or one bulk pair request, keeps a per-line transfer
// layout and the first cooler generation; the fourth revision sends lists as bulk
// triples, buffers frames in the camera and has the second cooler generation. Sensor
// registers go through the FPGA sensor window (sensor 0xPPAA = D is FPGA 0x10PP =
// 0xAA << 8 | D); time counts in periods of a 72 MHz clock.
//
// A sensor row (ThreeReadoutSensor) holds the sensor's own arithmetic as functions
// (exposure, gain, black level, line lengths, region rule, window rows, configuration
// tables, conversion gain, the single-frame trigger sequences) and how it sends its
// lists and switches low noise; a board row (ThreeReadoutBoard) what a family's board
// revision does around it (stream start, clock write after a speed change, depth switch,
// flush, cooling controls); a camera row (ThreeReadoutRow) joins the two with its
// start-up steps, its mode write, its heater value and the trigger marks.
//
// Not a row of CTecHoldSensor (cooled_hold_sensor.h): these boards address every FPGA
// register through a map by revision and send whole lists, the exposure counts 72 MHz
// periods with a 48-bit long-exposure count, and the readout mode loads a configuration
// table with the full window; the 1600 x 1100 and 3200 x 2200 sensors change exposure and
// mode inside their register hold and pack lines into USB blocks.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the members those
// paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_a {

enum class A5Board : uint8_t { kFirst, kRev4 };

// The FPGA registers of a board.
struct A5Map {
  uint16_t frame_high, frame_low;      // frame length in lines
  std::array<uint16_t, 3> long_count;  // bits 32-47, 16-31, 0-15 of the long-exposure count
  uint16_t line;                       // line length
  uint16_t mode;                       // readout mode
  uint16_t sample_path;                // the full-mode tables' sample path: 1 8-bit, 2 or 3 deep
  uint16_t width, height, start,
      code;           // output window: width / 4, height, horizontal start, readout code
  uint16_t trigger;   // trigger count
  uint16_t long_arm;  // long-exposure arm of the trigger sequences
};
const A5Map& A5MapOf(A5Board board);

// Where the mode set-up writes the readout-mode register.
enum class A5ModeWrite : uint8_t {
  kBinnedOnly,  // 1 or 2 in the binned modes, nothing in the full mode
  kAfterClear,  // the mode in the binned modes, 0 right after sensor 0x0001 = 0 in the full mode
  kFirst,       // the mode before anything else, in every mode
  kWithTable,   // the mode (and the full mode's sample path) as the table's first rows, one list
};

// How the first board sends a list: one bulk pair request, or host pairs one by one
// (stopping quietly at a refused row). The fourth revision always sends bulk triples.
enum class FirstBoardList : uint8_t { kBulkPairs, kHostPairs };

// What a low-noise switch in the full mode writes: the full-mode table, then the readout
// code and the speed (the table's failure answered first, or not looked at); or the table
// and the window again. kRestart, in every mode: the stream stopped and flushed, the
// sensor's low-noise register, the whole start-up again, then conversion gain and gain.
enum class LowNoiseSwitch : uint8_t { kTableCodeSpeed, kCodeSpeed, kTableWindow, kRestart };

// A write after every speed change; register 0: none (then the line length's write is
// the answer).
struct ClockWrite {
  uint16_t reg = 0;
  uint16_t deep = 0;
  uint16_t shallow = 0;
};

// Sources and bodies the step lists name.
namespace three_readout_step {
inline constexpr uint8_t kSrcFullwell = 1;     // 0x22 while the high full well is on
inline constexpr uint8_t kSrcLowNoise = 2;     // 1 while low noise is on
inline constexpr uint16_t kBodyModeSetup = 1;  // the readout mode, its table and the full window
}  // namespace three_readout_step

class CTecThreeReadout;

struct ThreeReadoutSensor {
  uint32_t start_line_length = 0;
  // The sensor's arithmetic.
  HwList (*exposure)(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                     bool low_noise) = nullptr;
  HwList (*gain)(uint16_t gain_percent, bool high_conversion_gain) = nullptr;
  HwList (*black_level)(uint16_t level, bool deep) = nullptr;
  uint32_t (*line_length)(A5Board board, uint8_t mode, bool usb3, bool deep, bool low_noise, uint16_t level,
                          uint32_t width) = nullptr;
  RoiRect (*align)(const RoiRect& rect, uint32_t width, uint32_t height) = nullptr;
  HwList (*window)(const A5Map& map, A5Board board, uint8_t mode, bool low_noise, uint32_t w, uint32_t h,
                   uint32_t x, uint32_t y) = nullptr;
  HwList (*table)(A5Board board, uint8_t mode, bool deep, bool low_noise) = nullptr;
  // The sensor's conversion-gain register and its single-frame trigger sequences.
  HRESULT (*conversion_gain)(CTecThreeReadout& d, int32_t mode) = nullptr;
  HRESULT (*trigger)(CTecThreeReadout& d, uint16_t count) = nullptr;
  // The mode set-up: sensor 0x0001 = 0 before the full mode's sample path, and the deep
  // and 8-bit paths' values.
  bool clear_mode_byte = false;
  uint16_t deep_sample_path = 2;
  // How the first board sends the configuration tables and the window rows.
  FirstBoardList tables_as = FirstBoardList::kBulkPairs;
  FirstBoardList window_as = FirstBoardList::kBulkPairs;
  // Whether the window and the speed write the transfer layout first.
  bool window_transfer = true;
  bool speed_transfer = true;
  LowNoiseSwitch low_noise = LowNoiseSwitch::kTableCodeSpeed;
  uint16_t code_low_noise = 0;  // the full mode's readout code with and without low noise
  uint16_t code_normal = 0;
  bool high_fullwell = false;  // sensor 0x067F switches the high full well
  uint16_t shallow_sample_path = 1;
  uint16_t low_noise_reg = 0;  // the restart form's low-noise switch
};

// What a family's board revision does around the sensor.
struct ThreeReadoutBoard {
  A5Board board = A5Board::kFirst;
  uint32_t start_window = 0;  // the window kept before the first (0: none yet)
  // The stream start on boards that start it themselves (empty: the sensor base's).
  std::span<const Step> begin{};
  ClockWrite speed_clock{};
  // The depth switch after the mode set-up and the depth flag: the kept region again,
  // and the transfer layout with the speed.
  bool depth_region = false;
  bool depth_speed = true;
  const StepList* flush = nullptr;
  // The cooling controls (the second generation's level-4 heater value is the row's).
  BoardControls controls{};
  bool paced_cooler = false;    // cooler and fan writes 10 ms apart, the cooler value read back
  uint16_t taillight_from = 0;  // the FPGA version from which the tail light answers
  bool stop_fan = true;         // the shutdown stops the fan, and with it the cooler
  bool depth_mode_setup = true;  // the depth switch in the full mode runs the mode set-up first
};

struct ThreeReadoutRow {
  FrameRow frame;
  const ThreeReadoutSensor* sensor = nullptr;
  const ThreeReadoutBoard* board = nullptr;
  std::span<const Step> init{};  // the start-up
  A5ModeWrite mode_write = A5ModeWrite::kFirst;
  uint16_t heater_level4 = 0;  // the second cooler generation's heater value of level 4
  // Family A5's trigger marks: sensor 0x0002 = 0x11 for one frame, the long path's 100 ms settle.
  bool single_frame_mark = false;
  bool long_settle = true;
};
inline const FrameRow& FrameRowOf(const ThreeReadoutRow& row) { return row.frame; }
inline const A5Map& A5MapOf(const ThreeReadoutRow& row) { return A5MapOf(row.board->board); }

// ---- Driver ----------------------------------------------------------------------------

class CTecThreeReadout : public CooledModel<CTecThreeReadout> {
 public:
  CTecThreeReadout(const ThreeReadoutRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecThreeReadout() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetHighFullwell(int32_t on) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT DdrFlush() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const;
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family operations ---------------------------------------------------------------
  HRESULT WriteModeSetup();
  HRESULT SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // A sensor's trigger sequence, run with the driver's sources and bodies.
  HRESULT RunWithHooks(std::span<const Step> steps);

  // What the sensor's functions and tests read.
  const ThreeReadoutRow& row() const { return m_row; }
  const A5Map& map() const { return m_map; }
  bool Rev4() const { return Board().board == A5Board::kRev4; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  uint8_t Mode() const { return uint8_t(m_resolution); }
  const ThreeReadoutSensor& Sensor() const { return *m_row.sensor; }
  const ThreeReadoutBoard& Board() const { return *m_row.board; }
  // Fourth revision: one bulk triple request; first board: as the sensor row says.
  HRESULT SendAs(FirstBoardList form, const HwList& list) {
    if (Rev4()) return Send(list);
    return form == FirstBoardList::kBulkPairs ? SendBulkPairs(list) : SendPairs(list);
  }
  HRESULT SendList(const HwList& list) { return SendAs(FirstBoardList::kBulkPairs, list); }
  HRESULT WriteTransfer(uint32_t w, uint32_t h);
  HRESULT WriteFullWindow();
  HRESULT RestartForLowNoise();

  const ThreeReadoutRow& m_row;
  const A5Map& m_map;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_byte = 0;
};

}  // namespace ostrel::models::cooled_a
