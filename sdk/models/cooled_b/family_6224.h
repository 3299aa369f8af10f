// The 6224 x 4168 sensor (chip id 0x1291) on the later cooled board without the I/O
// block: the monochrome TB26 and the colour TB27. The sensor programming is the family's
// (family_6224_io.h: readout modes, start-up tables, line period, lines of an exposure,
// gain, region rule); this board takes its writes one request at a time or as pairs,
// paces the frames itself (frame length 0x4000 / 0x5000 in lines of 0x8000 clocks at
// 72 MHz), crops the lines in every mode, and triggers by its frame counter 0x0A00. A
// single triggered frame longer than 5 s runs the long-exposure sequence.
//
// Not a row of CTb6224Io (the same sensor programming, common/family_6224_io.h): single
// and pair writes, frames paced in lines of 0x8000 clocks, lines cropped in every mode
// and the frame counter 0x0A00 for triggers, where the I/O board sends bulk triples,
// keeps a frame ring and runs the I/O block's trigger engine.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/exposed_time.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor6224Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool colour = false;                 // image processor at start
  bool packing_with_window = false;    // the packing written by the window (else by the speed)
  uint16_t column_add[3] = {24, 32, 24};  // 0xA600 = (x + add) / 4 by mode
  bool long_trigger_pause = false;     // 100 ms before the long sequence's last hold write
};

extern const Sensor6224Row kTB26;
extern const Sensor6224Row kTB27;

// ---- Arithmetic -----------------------------------------------------------------------

struct Exposure6224NoIo {
  uint32_t lines = 0;
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // SHS
  uint32_t exposed_lines = 0;
  uint64_t long_count = 0;  // M = P x V - 21,600,000 clocks (the frame less 300 ms), modulo 2^64
  HwList list;              // the 7 pairs
};
Exposure6224NoIo ExposureOf6224NoIo(uint32_t time_us, uint32_t line_period, uint32_t window_height, uint8_t mode,
                                    bool low_noise);

struct Packing6224 {
  uint16_t word = 0;   // 0x5A00 = rest x 256 + blocks
  uint32_t total = 0;  // 0x5C00 / 0x5E00: blocks (one more with a rest) x h
};
Packing6224 PackingOf6224(uint32_t w, uint32_t h, bool deep);

// The window pairs of `mode`: sensor rows and camera 0xA200-0xA800.
HwList WindowList6224NoIo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool low_noise,
                          const Sensor6224Row& row);

// The exposure pairs of the 0x1291 sensors on this board: the shutter start line into
// sensor `shutter_reg` and the next (15 bits), V into 0x4000 / 0x5000 and M = L x V -
// 21,600,000 (the frame less 300 ms in 72 MHz clocks, kept modulo 2^64 as the camera
// takes it: a shorter frame wraps) into 0x4400-0x4600, the answer.
uint64_t FramePairs1291(HwList& list, uint16_t shutter_reg, uint32_t shutter, uint32_t frame, uint32_t line);

// ---- Driver ----------------------------------------------------------------------------

class CTb6224 : public CooledBModel<CTb6224>, public ExposedTimeSource {
 public:
  CTb6224(const Sensor6224Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb6224() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  // Whole lines less the shutter's pairs: on USB 2 a line is about 0.3 ms.
  uint32_t ExposedTime(uint32_t programmed) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT DdrFlush() override;
  // The version word as the camera reads it now (0xFEFF).
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // The frames stopped, the sensor in standby and the fan's stop sequence.
  void ShutdownCamera();

  HRESULT SetWindow6224(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetPacking6224(uint32_t w, uint32_t h);

  // What tests read back.
  const Sensor6224Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }

  const Sensor6224Row& m_row;
  std::atomic<uint32_t> m_line_length{1200};
  std::atomic<uint32_t> m_window_w{6224};
  std::atomic<uint32_t> m_window_h{4168};
};

}  // namespace ostrel::models::cooled_b
