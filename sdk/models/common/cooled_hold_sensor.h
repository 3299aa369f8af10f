// The cooled 1600 x 1100 (family A1) and 3200 x 2200 (family A3) cameras, whose sensor
// takes its exposure, readout mode and gain inside the register hold (sensor 0x0234 = 1
// ... 0): one driver, CTecHoldSensor, over a row per camera.
//
// Both sensors share the timing, readout and release tables, the window rows, the gain
// and black-level rows and the conversion-gain register 0x0710, reached through the FPGA
// sensor window (sensor 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D). The first board plays
// every group host-side and counts the exposure in 1/20 us; the fourth revision sends
// groups as bulk triples and buffers frames in the camera. A sensor row (HoldSensor) holds
// the sensor's exposure, line lengths, region rule, window rows and readout-mode table as
// functions beside its tables, and how its frame layout, speed, depth switch, conversion
// gain and black level are written; a camera row (HoldSensorRow) its board, start-up steps,
// the numbers the sensor's functions read, the depth stop and restart, the flush, the
// cooling controls, the tail-light version and the position block. The three-readout
// sensors on family A5's boards (cooled_three_readout.h) are not rows of this driver: they
// count time in 72 MHz periods with a long-exposure count, load a configuration table
// per readout mode and reach the FPGA through a map by board revision.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread (auto exposure) while the caller changes speed or window, and
// the grab thread reads the trailer form: the members those paths share are relaxed
// atomics, each read once per call.
#pragma once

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

enum class HoldBoard : uint8_t { kFirst, kRev4 };

// How the first board stops the trigger and holds the stream before a depth change.
enum class HoldDepthStop : uint8_t {
  kPairTable,  // {0x0A00 = 0, 0xB200 = 1, 1 ms} as one list that stops at a failed write
  kDirect,     // the same writes one by one, results not looked at
  kNone,       // the fourth revision: no stop
};

// The frame-memory flush: the sensor base's; hold, reset and release with every result
// dropped and 0 answered; or the frame-memory flush, answered 0 on a first board whose FPGA
// has no frame memory yet.
enum class HoldFlush : uint8_t { kBase, kReleased, kFrameMemory };

// The cooler switch: the board's cooler generation, or the 3200 x 2200 colour boards' own
// switch-on (on the first board also its own heater).
enum class HoldCooler : uint8_t { kBoard, kColourFirst, kColourRev4 };

// What the window writes inside the stream hold: the 1600 x 1100 camera's line packing or
// frame memory (with the position block's transfer units), or the 3200 x 2200 camera's.
enum class HoldLayout : uint8_t { k1600, k3200 };

// Sources and bodies the start-up lists name.
namespace hold_step {
inline constexpr uint8_t kSrcColourFirst = 1;       // 1 on the 3200 x 2200 colour first board
inline constexpr uint16_t kBodyModeTable = 1;       // the readout mode inside the hold
inline constexpr uint16_t kBodyFullWindow = 2;      // the whole frame of the resolution
inline constexpr uint16_t kBodySpeed = 3;           // the kept speed again
inline constexpr uint16_t kBodyExposure1000 = 4;    // a 1 ms exposure
inline constexpr uint16_t kBodyGps = 5;             // the position receiver asked
}  // namespace hold_step

struct HoldSensorRow;

struct HoldSensor {
  uint32_t width = 0;  // the full frame
  uint32_t height = 0;
  // The first board aligns and windows against the full frame whatever the resolution.
  bool first_board_fixed_frame = false;
  // First board: the FPGA version from which capability bit 0 holds (past 0xFFFF: never).
  uint32_t caps_from = 0x10000;
  // The sensor's arithmetic.
  HwList (*exposure)(const HoldSensorRow& row, uint32_t time_us, uint32_t line, uint8_t index,
                     uint32_t rows) = nullptr;
  uint32_t (*line_length)(const HoldSensorRow& row, uint16_t level, uint8_t index, bool usb3, bool deep,
                          uint16_t version) = nullptr;
  RoiRect (*align)(const HoldSensorRow& row, const RoiRect& rect, uint8_t index, uint32_t width,
                   uint32_t height) = nullptr;
  HwList (*window)(const HoldSensorRow& row, uint16_t version, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                   uint32_t y) = nullptr;
  // The readout-mode rows of a resolution (empty: nothing written).
  HwList (*mode_table)(const HoldSensorRow& row, uint8_t index) = nullptr;
  HoldLayout layout = HoldLayout::k1600;
  bool speed_frame_memory = false;  // fourth revision: the frame memory again before each speed
  bool depth_window_rev4 = false;   // fourth revision: the window again at a depth change
  bool cg_guarded = false;          // the conversion gain in the guarded sensor write, else a plain one
  bool black_level_bulk_rev4 = false;  // fourth revision: the black level as one bulk request
};

struct HoldSensorRow {
  FrameRow frame;
  HoldBoard board = HoldBoard::kFirst;
  const HoldSensor* sensor = nullptr;
  std::span<const Step> init{};  // the start-up
  // What the sensor's functions read: the 1600 x 1100 camera's frame margin and USB 3
  // speed-2 line length on the first board, the 3200 x 2200 colour board.
  uint32_t vmax_margin = 76;
  uint16_t speed2_usb3 = 180;
  bool colour_board = false;
  bool version_each_query = false;  // the FPGA version read at each query, else the one of the open
  // First board: the FPGA version from which the board holds frame memory and pulses the
  // stream hold at a trigger-mode change (past 0xFFFF: never; the fourth revision always).
  uint32_t frame_memory_from = 0x10000;
  HoldDepthStop depth_stop = HoldDepthStop::kNone;
  bool restart_counted = false;  // after a depth change video mode restarts as a counted trigger
  HoldFlush flush = HoldFlush::kBase;
  BoardControls controls{};
  HoldCooler cooler = HoldCooler::kBoard;
  bool cooler_value = false;    // the cooler drive read back from the second generation's register
  uint16_t taillight_from = 0;  // fourth revision: the FPGA version from which the tail light answers
  // The position block (and line time) with its trailer, on boards with a receiver.
  bool gps = false;
  std::span<const VersionedTrailer> gps_trailer{};
};
inline const FrameRow& FrameRowOf(const HoldSensorRow& row) { return row.frame; }

// ---- Driver ----------------------------------------------------------------------------

class CTecHoldSensor : public CooledModel<CTecHoldSensor> {
 public:
  CTecHoldSensor(const HoldSensorRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecHoldSensor() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetHeat(int32_t level) override;
  int32_t GetTecVoltage() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  uint32_t GetLineTime() override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const { return m_row.controls; }
  HRESULT InitSensor();
  void ShutdownCamera();
  std::span<const VersionedTrailer> Trailers() const;

  // ---- The window writer -----------------------------------------------------------------
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const HoldSensorRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_rows() const { return m_frame_rows.load(std::memory_order_relaxed); }
  uint16_t ring_depth() const { return m_ring_depth; }
  uint16_t gps() const { return m_gps.load(std::memory_order_relaxed); }

 private:
  class Steps;
  bool Rev4() const { return m_row.board == HoldBoard::kRev4; }
  uint8_t Index() const { return uint8_t(m_resolution); }
  const HoldSensor& Sensor() const { return *m_row.sensor; }
  // The board's frame memory: the fourth revision, or a first board's FPGA from its version.
  bool FrameMemory() const { return Rev4() || m_version >= m_row.frame_memory_from; }
  // The frame the region counts in.
  void FrameOf(uint32_t& width, uint32_t& height) const;
  // First board: host pairs; fourth revision: one bulk request.
  HRESULT SendGroup(const HwList& list) { return Rev4() ? Send(list) : SendPairs(list); }
  HRESULT WriteModeTable();
  HRESULT WriteFrameLayout(uint32_t w, uint32_t h);
  HRESULT SetColourTec(bool on);
  void ReadGps();

  const HoldSensorRow& m_row;
  std::atomic<uint32_t> m_line_length{2000};
  std::atomic<uint32_t> m_frame_rows;
  uint32_t m_window_w;
  uint32_t m_window_h;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  uint16_t m_ring_depth = 0;
  std::atomic<uint16_t> m_gps{0};
  uint8_t m_realtime_byte = 0;
};

}  // namespace ostrel::models::cooled_a
