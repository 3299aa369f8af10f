// CModel12FA and CModel12F4: the I/O-line series' members on the sensor whose gain is a
// coarse step with a fine extension and whose line lasts the speed's line extension +
// 560 ticks of the I/O clock (0x8800 holds the extension). Both carry the 68-byte
// trailer and the soft-restart, mixed-trigger and sequencer capability bits.
//
// CModel12FA (50 ticks a microsecond, stamps at 100.0) reads five resolutions, 2048 down
// to 256, each binned or skipped (0x8400), its transfer blocks in whole frames from
// version 0x0200 on and regions of at least 32 x 32. CModel12F4 (25 / 50.0, 50 / 100.0
// from version 0x0200) reads the full and the binned frame through the series' window
// form and opens even when the version word never comes.
//
// CIoSeries560 is the base of both: 12D6's bodies with the series' capability word and
// the exposure in lines of extension + 560 ticks. Not rows of one class: 12FA bins or
// skips five resolutions (0x8400) with whole-frame transfer blocks and its own window,
// regions and line extensions; 12F4 opens even without the version word, its clock by
// version, and keeps 12D6's window and regions at two resolutions.
//
// Threads: as CIoSeries.
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/io_series.h"
#include "models/uncooled_b/model_12af.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint16_t kBlockVersion12FA = 0x0200;

extern const SeriesRow kCModel12FA;
extern const SeriesRow kCModel12F4;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure lines, the gain fields and the sequencer steps are 12AF's forms
// (LinesOf12AF, GainList12AF, StepGainList12AF, StepExposureList12AF).

// The 12FA's resolutions: side and bin factor of an index (index 0's for any other).
uint16_t Side12FA(uint8_t index);
uint8_t BinFactor12FA(uint8_t index);
// The output mode of index 1 to 4: index - 1 skipping, index + 3 binning.
uint8_t OutputMode12FA(uint8_t index, bool skip);
// The line extension of a speed level (levels past 3 as 3).
uint32_t LineExtension12FA(uint16_t level, bool usb3, uint8_t index, bool deep);
uint32_t LineExtension12F4(uint16_t level, bool usb3, bool deep, bool binned);
// The transfer blocks of a w x h frame: from version 0x0200 the whole frame with its 64
// (deep 32) trailing samples in 512-byte (256-sample) blocks and the rest in 8-byte
// units at 0x5A00; below it the series' blocks a line.
HwList TransferBlocks12FA(uint32_t w, uint32_t h, bool deep, uint16_t version);
// The window's six pairs: 0xA800 = h, 0xA400 = h x k, 0xA600 = x, 0xA200 = w,
// 0x8000 = y x k, 0x6200 = h x k + 12.
HwList WindowList12FA(uint16_t w, uint16_t h, uint16_t x, uint16_t y, uint8_t bin_factor);
// Regions on the series' grid, at least 32 x 32, all zero the whole `side` x `side`.
RoiRect AlignRoi12FA(const RoiRect& rect, uint16_t side);

// ---- Drivers ---------------------------------------------------------------------------

// The bodies both members take from 12D6 (and through it 12AF): the open with the
// version's clock, exposure, gain, sequencer steps, counted triggers that re-arm a count
// of 0 without the short exposure, the trigger-mode switch, the window's write and the
// extension's. The capability bits are the row's whatever the version word.
class CIoSeries560 : public CModel12D6 {
 public:
  using CModel12D6::CModel12D6;

  uint32_t GetCaps() override;

  uint32_t LinesOf(uint32_t time_us) const { return LinesOf12AF(time_us, m_clock_factor, uint32_t(extension())); }
};

class CModel12FA : public CIoSeries560 {
 public:
  using CIoSeries560::CIoSeries560;

  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // Index 1 to 4: 0x8400 = the output mode, its result; otherwise nothing and 0.
  HRESULT SetBinSkipMode(int32_t mode) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  HRESULT InitSensor() override;
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
  HRESULT SetTransferBlocks12FA(uint16_t w, uint16_t h);
};

class CModel12F4 : public CIoSeries560 {
 public:
  using CIoSeries560::CIoSeries560;

  // The chip id, the version word (its failure ignored) and from version 0x0200 on the
  // 50 MHz I/O clock.
  HRESULT OpenUSB(const char* device) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // 12D6's window and regions.
  HRESULT InitSensor() override;
};

}  // namespace ostrel::models::uncooled_b
