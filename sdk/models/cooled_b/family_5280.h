// The 5280 x 3956 sensor (chip id 0x1258) on the later cooled board without the I/O
// block: the colour TB45. The family's programming lives here too (readout modes, the
// start-up and mode tables, the conversion-gain table, the gain code and the region of
// the sensor's own window), which the board with the I/O block (family_5280_io.h) sends
// as triples. This board takes one sensor write per request through the window
// registers (0x1000 + page, value address << 8 | data), paces the frames itself (frame
// length 0x4000 / 0x5000 in lines of 0x8000 clocks at 36 MHz) and triggers by its frame
// counter 0x0A00; a single triggered frame longer than 5 s runs its long-exposure
// sequence, armed until the next trigger of any kind.
//
// Not a row of CTb5280Io (the same sensor programming): one sensor write per request
// through the window registers, frames paced in lines of 0x8000 clocks at 36 MHz and
// released by the frame counter 0x0A00, where the I/O board sends bulk triples, paces in
// lines of 0x0700 at 50 MHz, keeps a frame ring and runs the I/O block's trigger engine.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_b_model.h"
#include "models/common/family_a9.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor5280Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor5280Row kTB45;

struct Size5280 {
  uint32_t width, height;
};
// The full frame of readout mode `mode` (above 4 as 4) on either board: the board with
// the I/O block reads two rows fewer in modes 0, 2 and 3 and 584 x 440 as 576 x 438.
Size5280 FullFrame5280(uint8_t mode, bool io_board);

// ---- The family's tables and arithmetic --------------------------------------------------
// The start-up rows, exposure, gain code, conversion-gain rows, region rule and window
// rows are those the group-A classes of this sensor write (common/family_a9.h); what
// this family adds is below.

// The sensor rows of mode `mode`'s table: 55 in modes 0-2, 51 in modes 3 and 4 (the board
// with the I/O block writes 0x023B and 0x0266 at 0 there too, 53), closed by the
// conversion-gain group at its low values.
HwList ModeTable5280(uint8_t mode, bool io_board);
// Whether mode `mode` takes the conversion-gain table (modes 0-2; 3 and 4 keep their
// mode table's low values).
inline bool TakesConversionGain5280(uint8_t mode) { return mode <= 2; }

// The line period in 36 MHz clocks of speed `level` (above 3 as 3): doubled at high
// depth over USB 2 (kept to 16 bits).
uint32_t LinePeriod5280(uint16_t level, uint8_t mode, bool deep, bool usb3);

// A single triggered frame longer than 5 s takes the long-exposure sequence.
inline constexpr uint32_t kLongSingle5280 = 5000000;
inline bool LongSingle5280(uint16_t count, uint32_t time_us) { return count == 1 && time_us > kLongSingle5280; }

// ---- Driver ----------------------------------------------------------------------------

class CTb5280 : public CooledBModel<CTb5280> {
 public:
  CTb5280(const Sensor5280Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb5280() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t /*resolution*/, uint8_t /*still*/, uint8_t /*raw*/) { return S_OK; }

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The version word as the camera reads it now (0xFEFF).
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // Frames stopped, the sensor in standby, the fan's stop sequence.
  void ShutdownCamera();

  HRESULT WriteModeTable5280();
  HRESULT SetWindow5280(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const Sensor5280Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  HRESULT WriteSensor5280(uint16_t reg, uint8_t data);
  // Frames stopped, the sensor out of the long form, the stream reset and flushed.
  HRESULT Halt();
  // The long-exposure hold let go (0xB800 pulsed) when one is armed.
  HRESULT Release();

  const Sensor5280Row& m_row;
  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_w{5280};
  std::atomic<uint32_t> m_window_h{3956};  // also the exposure's height
  std::atomic<uint32_t> m_window_x{0};
  std::atomic<uint32_t> m_window_y{0};
  std::atomic<bool> m_long_exposure{false};
};

}  // namespace ostrel::models::cooled_b
