// The 4640 x 3506 cameras without cooling on the cooled boards of this sensor: one
// driver, CUncooled4640, over a row per camera.
// - 1184 (monochrome) and 1182 (colour) on the first board: frame length 0x4000 / 0x5000
//   in lines of the 0x8000 line length, the 4-byte trailer whose first byte after a long
//   exposure tells where the picture begins.
// - 1213 (colour) on the third board (chip id 0x1200 at 0xFFFF, version word at 0xFEFF):
//   frame length 0x4000 / 0x4100 in lines of the 0x4200 line length, frames gated by
//   0x5200, the footer register correcting a long exposure's frame start, a transfer size
//   counted over the whole frame.
// - 1215 (monochrome) on the third board's FPGA layout with the first board's gain
//   offset, line table and trigger body, and the 20-byte trailer.
// Sensor registers go through the FPGA's two-step window; 0x0A00 counts released frames
// (0 stops, n frames, 0xFFFF runs). Index 0 reads 4640 x 3506 (a region only with 8
// bits), index 1 bins 2 (2304 x 1750), index 2 bins 3 (1536 x 1160). A single frame above
// 5 s is one long exposure.
//
// The bodies are the cooled boards' (common/family_a7.h, exposure_4640.h): the row
// names which board's start-up, exposure law, line table and register, depth change,
// window writer, trigger and frame read each camera runs, and its gain offset, fan and
// stop; the rest is the same for all of them.
//
// Not a row of CModel1104 (same sensor on the simpler board): the A7 boards' bodies with
// regions, the long single frame, the frame memory's flush, realtime and reload, which that
// board has none of.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window;
// those members are relaxed atomics (cooled_a::A7State), each read once per use.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/family_a7.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_b {

// The fan: the plain switch (any level on) or the level as it stands, at 0x0C00.
enum class Fan4640 : uint8_t { kSwitch, kLevel };
// The stop: the fan and the frame count off (first board), or the trigger's whole stop.
enum class Stop4640 : uint8_t { kFanAndCount, kTrigger };

struct Uncooled4640Row {
  FrameRow frame{};  // the roster's row
  // The start-up; with `fan_at_start` the fan as set follows a successful one.
  HRESULT (*start)(cooled_a::A7Caller& c) = nullptr;
  bool fan_at_start = false;
  Fan4640 fan = Fan4640::kLevel;
  Stop4640 stop = Stop4640::kTrigger;
  int32_t (*read_frame)(cooled_a::A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height,
                        win::Event* stop, uint16_t version) = nullptr;
  HRESULT (*exposure)(cooled_a::A7Caller& c, uint32_t time_us) = nullptr;
  double deep_gain_offset_db = 0;  // the gain's offset at index 0 deep
  int32_t (*line_length)(uint16_t level, cooled_a::A7Mode mode, bool usb3) = nullptr;
  uint16_t line_register = 0;
  void (*depth)(cooled_a::A7Caller& c, bool deep, cooled_a::A7TriggerBody trigger) = nullptr;
  void (*window)(cooled_a::A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y) = nullptr;
  cooled_a::A7TriggerBody trigger = nullptr;
  // The frame's transfer size (null: the sensor's per-line one).
  cooled_a::A7LineTransfer (*transfer)(uint32_t width, uint32_t lines, bool deep) = nullptr;
  // The third board's realtime switch and flush around the gate (else the base's).
  bool third_board_controls = false;
  // The capabilities by FPGA version and the sensor reload pulse at 0x5F00 (1213).
  bool caps_by_version = false;
  bool reload_pulse = false;
};

extern const Uncooled4640Row kCModel1184;
extern const Uncooled4640Row kCModel1182;
extern const Uncooled4640Row kCModel1213;
extern const Uncooled4640Row kCModel1215;

// The first board's trigger and depth form of 1184 and 1182: a count above one frame
// with an exposure above 5 s writes nothing and answers 0 (the long path takes one
// frame); the depth change's own FPGA rows.
extern const cooled_a::A7FirstTriggerForm kForm1184;
// 1215's: the same trigger over the third board's writers and long-exposure start, and
// 0xE600 = 1 after 0xB600 = 0 when a short exposure leaves an armed long one.
extern const cooled_a::A7FirstTriggerForm kForm1215;
// 1213's third-board trigger: a count other than 0, 1 and 0xFFFF writes nothing and
// answers 0.
extern const cooled_a::A7TriggerForm kTrigger1213;

// 1213's transfer size of a w-pixel window over `lines` lines, which counts bytes of the
// whole frame: r = w x N + 32 in 256-byte blocks and 4-byte units deep, r = w x N + 64 in
// 512-byte blocks and 8-byte units at 8 bits; the blocks fill 0x5C00 (low 16 bits) and
// 0x5E00 (the rest).
cooled_a::A7LineTransfer TransferOf1213(uint32_t width, uint32_t lines, bool deep);

class CUncooled4640 : public uncooled_a::UncooledModel<CUncooled4640> {
 public:
  CUncooled4640(const Uncooled4640Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUncooled4640() override;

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
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT ReloadSensor() override;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The row's window writer (the stored window again after a trigger or depth change).
  void WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

  // What the sensor's bodies take, and what tests read back.
  cooled_a::A7Caller caller() { return {*this, *this, m_state, m_row.transfer}; }
  const cooled_a::A7State& state() const { return m_state; }
  const Uncooled4640Row& row() const { return m_row; }

 private:
  using Base = uncooled_a::UncooledModel<CUncooled4640>;
  const Uncooled4640Row& m_row;
  cooled_a::A7State m_state;
};

}  // namespace ostrel::models::uncooled_b
