// The 2992 x 3000 sensor (chip id 0x1291) on the later cooled board without the I/O
// block: the colour TB22. The sensor programming is the family's (cooled_c's
// sensor_2992.h: readouts, mode tables, line lengths, lines of an exposure, gain, region
// rule); this board takes its writes one request at a time or as pairs, paces the frames
// itself (frame length 0x4000 / 0x5000 in lines of 0x8000 clocks at 72 MHz), crops the
// full readout's columns in the sensor, keeps no frame ring and triggers by its frame
// counter 0x0A00. A single triggered frame longer than 5 s runs the long-exposure
// sequence; there is no long-exposure state.
//
// Not a row of CTb2992Io (the same sensor, common/driver_2992.h): this board takes single
// and pair writes, paces frames in lines of 0x8000 clocks, crops the full readout's
// columns in the sensor, keeps no frame ring and triggers by the frame counter 0x0A00,
// where the I/O boards' bodies send bulk triples, keep a ring and run the trigger engine.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor2992Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor2992Row kTB22;

// ---- Arithmetic -----------------------------------------------------------------------

struct Exposure2992NoIo {
  uint32_t lines = 0;
  uint32_t frame = 0;       // V
  uint32_t shutter = 0;     // s
  uint64_t long_count = 0;  // X = V x L - 21,600,000, modulo 2^64
  HwList list;              // the 7 pairs
};
Exposure2992NoIo ExposureOf2992NoIo(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t index,
                                    bool low_noise);

// The window pairs of readout `index` (15 at index 0, where the sensor crops the columns;
// 11 binned), all values 16 bits.
HwList WindowList2992NoIo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index, bool low_noise);

// ---- Driver ----------------------------------------------------------------------------

class CTb2992 : public CooledBModel<CTb2992> {
 public:
  CTb2992(const Sensor2992Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb2992() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The version word as the camera reads it now (0xFEFF).
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // The frames stopped, the sensor in standby and the fan's stop sequence.
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable2992();
  HRESULT SetWindow2992(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetPacking2992(uint32_t w, uint32_t h);

  // What tests read back.
  const Sensor2992Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  HRESULT WriteSensor2992(uint16_t reg, uint8_t data);

  const Sensor2992Row& m_row;
  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_w{2992};
  std::atomic<uint32_t> m_window_h{3000};
};

}  // namespace ostrel::models::cooled_b
