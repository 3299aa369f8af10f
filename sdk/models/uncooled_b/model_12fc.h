// CModel12FC: the I/O-line series' member whose sensor takes its analogue gain as one of
// seven steps and whose line length is a register of its own (0x8800 = the speed's line
// extension + 518 ticks of its 21 MHz I/O clock). Two resolutions (2048 x 2048 and the
// binned 1024 x 1024), the 2140-byte trailer at 50 ticks a microsecond, the sensor's
// set-up words by conversion gain; the series' trigger counts, level range and region
// rule. External trigger arms as software trigger does. It is the uncooled twin of the
// cooled family's earlier sensor-variant-3 model, whose gain steps, window form and line
// extensions it takes as they are.
//
// Not a row of CModel12AF (the series' other line register at 0x8800): seven gain steps
// and set-up words by conversion gain against the coarse and fine code, extension + 518
// ticks of its 21 MHz clock, the series' trigger switch and window.
//
// Threads: as CIoSeries.
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kLineBase12FC = 518;

extern const SeriesRow kCModel12FC;

// ---- Arithmetic -----------------------------------------------------------------------

// The analogue gain step of a gain: 1 below 249 %, 2 below 368, 3 below 370, 5 below
// 495, 6 below 725, 7 above.
uint8_t GainToStep(uint16_t gain_percent);
// 0x100C = 0xAA69 for an odd step, 0x2A69 for an even one; 0x100D = (base + s) x 4 + s / 2
// with base 0x930 at low conversion gain, else 0x800.
HwList GainList12FC(uint16_t gain_percent, bool low_cg);
// The line extension of a speed level (levels past 3 as 3): by record, and off USB 3 by
// depth and binning.
uint32_t LineExtension12FC(uint16_t level, bool usb3, bool deep, bool binned);
// lines = t x clock / (E + 518) + 0.5 truncated (0 past 32 bits); the exposure writes
// at least one line, a sequencer step the count as it is.
uint32_t LinesOf12FC(uint32_t time_us, double clock, uint32_t extension);
// 0x7C00 / 0x7600: the exposure's lines, high and low words.
HwList ExposureList12FC(uint32_t lines);
// The six window pairs: 0xA800 = y, 0xA400 = h (2h binned), 0xA600 = x, 0xA200 = w,
// 0x8000 = y + 4 (2y + 4 binned), 0x6200 = h / 2 + 7 (h + 7 binned).
HwList WindowList12FC(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned);
// The sensor's set-up words of a conversion gain: 0x104F and 0x1048.
HwList ConversionGainWords12FC(bool low_cg);

// ---- Driver ----------------------------------------------------------------------------

class CModel12FC : public CIoSeries {
 public:
  CModel12FC(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel12FC() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // Run when a stream starts: in video mode a short exposure and the ordinary one
  // again; in a trigger mode one frame a trigger on a short exposure and the flush.
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // Depth, the conversion gain's set-up words, link training, window, resolution and
  // output mode, conversion gain, the init command, the flush, 0xEE00 = 1 (answered).
  HRESULT InitSensor() override;
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
};

}  // namespace ostrel::models::uncooled_b
