// The 5280 x 3956 sensor (chip id 0x269A on this board) on the later cooled board with
// the I/O block: the colour TB46. The sensor programming is the family's
// (family_5280.h), sent as bulk triples; the camera paces the frames in lines of 0x0700
// clocks at 50 MHz, keeps a frame ring in its memory and runs the I/O block's trigger
// engine at 50 ticks a microsecond. A single triggered frame longer than 5 s runs the
// long sequence on 0x1F03 and fires the software trigger itself; the next trigger or the
// switch to video mode ends it.
//
// Not a row of CTb5280 (the same sensor programming): bulk triples, a frame ring, the
// I/O block's trigger engine at 50 ticks a microsecond and a long single frame on 0x1F03
// that fires its own software trigger, where CTb5280 writes one request at a time and
// triggers by its frame counter.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/cooled_b/family_5280.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor5280IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor5280IoRow kTB46;

inline constexpr double kIoClock5280 = 50.0;  // I/O ticks per microsecond

// ---- Arithmetic -------------------------------------------------------------------------

// The line period in 50 MHz clocks of speed `level` (above 3 as 3) on the link, doubled
// at high depth on both links (kept to 16 bits).
uint32_t LinePeriod5280Io(uint16_t level, uint8_t mode, bool deep, bool usb3);

struct Exposure5280Io {
  uint64_t ticks = 0;    // I/O ticks of the exposure, saturated at 48 bits
  uint32_t lines = 0;    // at least 2; a line period of 0 counts none
  uint32_t base = 0;     // B = H + 34, 2H + 40 in mode 2
  uint32_t frame = 0;    // V: B, or lines + 2 for an exposure longer than the frame
  uint32_t shutter = 0;  // SHS
  uint32_t shutter_ticks = 0;  // X = P x SHS, as the camera's 32-bit register keeps it
  uint64_t frame_ticks = 0;    // F = B x P
  HwList list;                 // the 15 triples
};
Exposure5280Io ExposureOf5280Io(uint32_t time_us, uint32_t line_period, uint32_t height, uint8_t mode);

// The mode's table as this board sends it: the family's rows, then 0x0400 = mode.
HwList ModeList5280Io(uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CTb5280Io : public CooledBModel<CTb5280Io>, public CIoUsb {
 public:
  CTb5280Io(const Sensor5280IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb5280Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The version word as the camera reads it now (0xFEFF).
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  // The start after pipeline step 1: the start-up rows, depth, mode table, conversion
  // gain, the sensor streaming, the image processor.
  HRESULT InitSensor();
  // The frame output stopped.
  void ShutdownCamera();

  HRESULT WriteModeTable5280();
  HRESULT SetWindow5280(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdr5280(uint32_t w, uint32_t h);

  // What tests read back.
  const Sensor5280IoRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  HRESULT WriteSensor5280(uint16_t reg, uint8_t data);
  // Trigger engine on (frames held, flushed) or off (the sensor out of the long form,
  // flushed, frames out continuously); the engine's switch answers.
  HRESULT ApplyTriggerMode2(bool on);
  HRESULT Pulse();

  const Sensor5280IoRow& m_row;
  std::atomic<uint32_t> m_line_length{690};
  std::atomic<uint32_t> m_window_w{5280};
  std::atomic<uint32_t> m_window_h{3954};
};

}  // namespace ostrel::models::cooled_b
