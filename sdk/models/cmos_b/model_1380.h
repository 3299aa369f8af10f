// Camera 1380 (record 1057): the 5.1 MP sensor with 16-bit registers of cameras 1346 and
// 1375 (chip id 0x0457; exposure 0x3012, line length 0x300C, window 0x0344-0x034E, read
// mode 0x3040, gain 0x305E) on the CCmos base, behind the camera's FPGA instead of the
// C2630 interface chip. Three readouts: 2592 x 1944, 1296 x 972 and 648 x 486, binned or
// skipped by the bin/skip flag. The sensor's arithmetic is camera 1375's (model_1375.h);
// the FPGA part is this camera's own: the start waits for the FPGA identity 0x521A, the
// output window goes to 0xA200-0xA800, the readout mode to 0x2000, and every window change
// recomputes the frame size in 8-pixel groups (0x5A00-0x5E00), the real-time switch
// (0xB600) and flushes the frame memory (0xB200 around the stream reset).
//
// Faults mended against the documented behaviour:
// - a start whose FPGA never answers 0x521A went on to program the sensor: after the
//   last of 30 tries it ends with 0x8007001F and the time-out line, nothing written after
//   it (the private flag 0x80000 still accepts any answer);
// - the still switch answers its first failure, and lets the held stream go all the same;
// - gains below 100 % count as 100 %; a line length of 0 exposes no line.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line lengths are relaxed atomics: auto exposure runs the exposure on the pipeline thread
// while the speed setter may change them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "models/common/ccmos_frame_model.h"
#include "models/common/model_1375.h"

namespace ostrel::models::cmos_b {

inline constexpr uint16_t kFpgaIdentity1380 = 0x521A;
inline constexpr uint16_t kStartWidth1380 = 2592;
inline constexpr uint16_t kStartHeight1380 = 1944;

struct Row1380 {
  std::string_view label = "CModel1380";
  std::array<cmos_a::Resolution2630, 3> sizes{};
};
const Row1380& RowCModel1380();  // record 1057
const FrameRow& FrameRowOf(const Row1380& row);

// ---- Arithmetic ------------------------------------------------------------------------

// The region on the 16-pixel grid, grown to the least window 368 x 304 inside a
// resolution of `width` x `height`; all zero is the whole resolution.
RoiRect AlignRoi1380(const RoiRect& in, int32_t width, int32_t height);
// The FPGA rows of a speed change: 0xB600 (1 unless real-time), then the frame size of a
// `width` x `height` window over 0x5A00, 0x5C00 and 0x5E00, as {register, value} words.
std::array<uint16_t, 8> FrameSizeWords1380(uint16_t width, uint16_t height, uint32_t realtime);
// The FPGA readout mode 0x2000 of resolution `index`: 0 at 2 x 2, 1 at 4 x 4, else 2.
uint16_t ReadoutMode1380(uint8_t index);
// The sensor set-up table: camera 1375's without its first row and its nine closing rows,
// and with the read mode 0x3040 = 0x0041 (283 pairs); the clock table ends with 10 ms.
std::span<const uint16_t> SetupTable1380();
std::span<const uint16_t> ClockTable1380();

// ---- Driver ------------------------------------------------------------------------------

class CModel1380 : public cmos_a::CCmosFrameModel<CModel1380> {
 public:
  CModel1380(const Row1380& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1380() override;

  // ---- Handle operations (the frame's start) -------------------------------------------
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override { (void)ApplyRoi(rect); }
  // The read mode follows when the pipeline writes the region again.
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT SetupStep() { return E_NOTIMPL; }  // no still form of this camera calls it
  // The region write with its result (the base's caller drops it).
  HRESULT ApplyRoi(const RoiRect& rect);
  // The sensor and FPGA windows of an output of w x h at x, y; then the speed (line
  // length, frame size, exposure) and the frame-memory flush, whose result it answers.
  HRESULT SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t base_line_length() const { return m_base_line_length.load(std::memory_order_relaxed); }
  uint16_t window_width() const { return m_window_width; }
  uint16_t window_height() const { return m_window_height; }

 private:
  cmos_a::Resolution2630 Current() const;

  const Row1380& m_row;
  std::atomic<uint16_t> m_line_length{cmos_a::kStartLineLength0457};
  std::atomic<uint16_t> m_base_line_length{cmos_a::kStartLineLength0457};
  uint16_t m_window_width = kStartWidth1380;
  uint16_t m_window_height = kStartHeight1380;
  uint8_t m_realtime_flag = 0;
};

}  // namespace ostrel::models::cmos_b
