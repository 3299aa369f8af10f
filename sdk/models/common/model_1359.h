// Cameras 1359 (monochrome, USB 2 twin 0x135A) and 135B (colour, twin 0x135C): one class,
// CPid1359, over two rows. A 4096 x 3000 sensor on chip id 0x541A behind the FPGA's
// sensor ports (0x1000 + page, address << 8 | data), read in full (4096 x 3000), 2 x 2
// (2048 x 1500) or 4 x 4 (1024 x 750); an FPGA timing engine at 50 ticks a microsecond,
// a 74.25 MHz line clock, a 512,000,000-byte frame memory, the I/O block's trigger,
// strobe and sequencer, and a 68-byte trailer with the counter and a 100 MHz stamp.
//
// The family is the 0x541A I/O-line design (uncooled_a/io_line_541a.h) on its 4096 x 3000
// tables; the colour model takes the window, read-out lists and ISP state of the colour
// 0x541A design (onboard_isp/io_line_isp.h). What this class adds:
// - the exposure rewrites both strobe pairs from the stored strobe times (count-back
//   from the shutter line in video mode, the duration cut to the frame), and the strobe
//   slots store their times and write ticks against the frame now timed;
// - one triggered readout is the window's height + 120 lines at full frame (3120 at
//   4096 x 3000), 1620 in the binned resolutions: readout ticks and the trigger-mode
//   frame-rate bound follow the lines the sensor reads, never the window's width;
// - the colour model: its processor set up after the start's closing table (Bayer 4,
//   demosaic 1), switched off for a raw still; from FPGA 0x0300 the line blocks as a
//   block count (0x5A00-0x5E00) and the binned crop rows from 36.
//
// The family's bodies for the later members of this design, as free functions over the
// values they read:
// - Exposure541a over kExposure1359 (offset, lines, frame length, shutter, ticks,
//   readout, period, strobe rows), GainList541a, StillExposure541a;
// - TriggerFrameLines1359, BaseLine541a, MinFrame541a, BandwidthList541a, LineLengthFor;
// - ReadoutModeList1359 (the design's list, index 2's own sensor rows where a row has
//   them) and SensorWindow541a (mono), ReadoutModeListIsp541a and SensorWindowIsp541a
//   (colour), ComputeRing forms D and B;
// - StrobeDelayTicks1359 / StrobeDurationTicks1359.
//
// A subclass of CUa541a rather than a row of it, for the three additions above.
// uncooled_d's 134D and 134F and uncooled_e's 1361 and 1363 are rows of this class.
//
// Threads: as the design's driver (the camera object serialises the slots; the members
// the exposure reads from the pipeline thread are relaxed atomics).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/io_family_timing.h"
#include "models/common/io_line_isp.h"
#include "models/common/io_line_541a.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kReadoutAdd1359 = 120;     // one readout: window height + 120 lines
inline constexpr uint32_t kReadoutBinned1359 = 1620;  // ... 1500 + 120 in the binned resolutions
inline constexpr uint16_t kCropRowFrom0300 = 36;     // the colour model's binned crop row from FPGA 0x0300

// Offset 3 us in video mode, L x 4 / 74.25 + 2.53 (x 8 binned) in a trigger mode; margins
// 22 and 36 lines; the frame at most 24 bits; the readout from the window's height; the
// strobe pairs inside the exposure's list.
inline constexpr ExposureRule kExposure1359{.scheme = ExposureScheme::kPorts,
                                            .clock_mhz = uncooled_a::kSensorClock541a,
                                            .numerator = 742500000,
                                            .margin = {22, 36, 36},
                                            .long_add = {22, 36, 36},
                                            .long_cap = 0xFFFFFF,
                                            .lines_from_ticks = false,
                                            .offset = 3,
                                            .trigger_k = {4, 8, 8},
                                            .trigger_add = 2.53,
                                            .readout_from_width = false,
                                            .readout_add = kReadoutAdd1359,
                                            .readout_fixed = {0, kReadoutBinned1359, kReadoutBinned1359},
                                            .readout_high = 0xEC24,
                                            .strobe = StrobeStep::kInsideList};

// The lines of one triggered readout at `index` for a window of `window_h` lines.
uint32_t TriggerFrameLines1359(uint8_t index, uint32_t window_h);

// The strobe slots' ticks: in a trigger mode the time itself; in video mode the delay
// counted back from the shutter line + 4 (1 tick once the time reaches it) and the
// duration cut to the frame less 1 us.
uint32_t StrobeDelayTicks1359(bool trigger, uint32_t shutter, uint32_t line_length, uint32_t us);
uint32_t StrobeDurationTicks1359(bool trigger, uint32_t frame_lines, uint32_t line_length, uint32_t us);

// The row of one model: the design's row; index 2's sensor mode rows where they differ
// from the other reduced index's (empty: the same rows); for the colour model, its colour
// rows (below FPGA 0x0300 and from it).
struct Row1359 : uncooled_a::Row541a {
  std::span<const HwTriple> mode_index2;
  const onboard_isp::RowIoLineIsp* colour = nullptr;
  const onboard_isp::RowIoLineIsp* colour_0300 = nullptr;
};

// The monochrome read-out mode list: the design's, over index 2's own sensor rows at
// index 2 when the row has them.
HwList ReadoutModeList1359(const Row1359& row, uint8_t index, bool skipping);

// Built on first use: they take other folders' rows.
const Row1359& RowCPid1359();  // monochrome, records 526-527
const Row1359& RowCPid135B();  // colour, records 530-531

class CPid1359 : public uncooled_a::CUa541a {
 public:
  CPid1359(const Row1359& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1359() override;

  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;
  IspStateList GetIspState() override;
  // The colour model has no bin/skip switch (binning only).
  HRESULT SetBinSkipMode(int32_t mode) override;

  HwList ReadoutModeList() const override;
  void SendWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) override;
  // The closing table, then (colour) the processor's set-up; the first failure ends it.
  HRESULT SendTableD(std::span<const HwTriple> table_d) override;
  // Colour: exposure and gain again from the pipeline; the processor off during a raw still.
  void StillExposure(uint32_t time) override;
  void StillEnd(uint8_t still, uint8_t raw) override;

  const Row1359& row1359() const { return m_row1359; }
  bool colour() const { return m_row1359.colour != nullptr; }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_duration() const { return m_strobe_duration.load(std::memory_order_relaxed); }

 protected:
  uncooled_a::Exposure541aInputs Inputs(uint32_t time) const override;

 private:
  const onboard_isp::RowIoLineIsp& Colour() const;
  HRESULT WriteTicks(uint16_t high, uint32_t ticks);

  const Row1359& m_row1359;
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_strobe_duration{0};
};

}  // namespace ostrel::models::uncooled_d
