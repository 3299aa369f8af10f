// CModel12AF and CModel12D6: the I/O-line series' two members on one sensor whose gain is
// a coarse step with a fine extension and whose line length is a register of its own
// (0x8800 = the speed's line extension; a line lasts extension + 560 ticks of the I/O
// clock). Two resolutions (2048 x 2048 and the binned 1024 x 1024); the version word
// chooses the capability bits, the I/O clock (50 ticks a microsecond and the trailer's
// 100.0 for versions 1071 to 1279) and the trailer (68 bytes, from version 1536 2132
// bytes on 12AF and 2140 on 12D6). 12AF always reads the full frame; 12D6 reads the
// series' regions. A version word that never comes leaves version 0: the open holds.
//
// Not rows of CModel12FC (the series' other line register at 0x8800): a coarse gain with a
// fine extension against seven steps, a line of extension + 560 ticks, the I/O clock and
// capability bits by version. 12D6 is not a row of 12AF, whose start and exposure it runs:
// it takes the series' window, regions, trigger switch and conversion gain instead of
// 12AF's full frame and own forms, and its own line extensions.
//
// Threads: as CIoSeries.
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kLineBase12AF = 560;

extern const SeriesRow kCModel12AF;
extern const SeriesRow kCModel12D6;

// ---- Arithmetic -----------------------------------------------------------------------

// lines = t x clock / (E + 560) + 0.5 truncated (0 past 32 bits, 0 on a line of 0 ticks).
uint32_t LinesOf12AF(uint32_t time_us, double clock, uint32_t extension);
// The four gain pairs of one bulk write: 0x100B, 0x100A, 0x1009 from the coarse step
// ((gain - 100) / 50, gains below 100 as 100), or the HDR conversion gain's fixed
// 0xB010 / 0x0004 / 0xC19E; then 0x1007.
HwList GainList12AF(uint16_t gain_percent, bool hdr);
// A sequencer step's gain: 0xEC52 = step, 0xEC40 = coarse + 1, 1 ms, 0xEC43 = fine.
HwList StepGainList12AF(uint32_t step, uint32_t gain_percent);
// A sequencer step's exposure: 0xEC52 = step, 0xEC41 / 0xEC42 = the lines' high and low
// words (the lines as counted, without the floor of one line).
HwList StepExposureList12AF(uint32_t step, uint32_t lines);
// The line extensions of a speed level (levels past 3 as 3): by record, and off USB 3 by
// depth and binning; 12D6 off USB 3 takes 12FE's table.
int32_t LineExtension12AF(uint16_t level, bool usb3, bool deep, bool binned);
int32_t LineExtension12D6(uint16_t level, bool usb3, bool deep, bool binned);
// The full-frame window of a resolution of side `side`: 0xA800 = 1 binned, 0xA400 = the
// rows read (2 x side binned), 0xA600 = 0, 0xA200 = side, 0x8000 = 0, 0x6200 = rows + 8.
HwList FullWindowList12AF(uint16_t side, bool binned);
// Capability bits of the version word: 0x30000003 from 1024, 0x20 more from 1280.
uint32_t VersionCaps12AF(uint16_t version);
// The I/O clock of the version word: 50.0 for 1071 to 1279, else the row's.
double IoClock12AF(uint16_t version, double row_clock);

// ---- Drivers ---------------------------------------------------------------------------

class CModel12AF : public CIoSeries {
 public:
  CModel12AF(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel12AF() override;

  // The series' open; then the I/O clock of the version word.
  HRESULT OpenUSB(const char* device) override;
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetTriggerMode(uint8_t previous) override;
  // 0xAE00 = the value's low byte, the gain again (answered).
  HRESULT SetConversionGain(int32_t gain) override;
  // As the series' for n other than 0; 0 re-arms without the short exposure.
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // Always the full frame: the base's even rounding, nothing written.
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // Depth, link training on the depth flag, the flag applied, the window, output mode,
  // conversion gain, the init command, in a trigger mode the re-arm, 0xEE00 = 1.
  HRESULT InitSensor() override;
  // The full-frame window of the current resolution (12AF whatever the arguments).
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;

 protected:
  // The start once the link is up: the window, the resolution index, output mode 0,
  // conversion gain, the init command, in a trigger mode the re-arm (answered), 10 ms,
  // 0xEE00 = 1.
  HRESULT StartTrained();
  // The window's pairs stored and written, the speed again, 100 ms, applied, exposure
  // and gain again, the resolution index and output mode 0.
  void WriteWindow(uint16_t w, uint16_t h, const HwList& pairs);
  // The transfer blocks of the window, the line extension stored and written to 0x8800
  // (answered).
  HRESULT WriteExtension(int32_t extension);
};

class CModel12D6 : public CModel12AF {
 public:
  CModel12D6(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel12D6() override;

  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetTriggerMode(uint8_t previous) override;
  // 0xAE00, then exposure and gain again (answered).
  HRESULT SetConversionGain(int32_t gain) override;
  // The series' rounding; the smallest window only at full resolution.
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
};

}  // namespace ostrel::models::uncooled_b
