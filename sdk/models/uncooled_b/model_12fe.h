// CModel12FE: the I/O-line series' member whose line lasts a fixed 534 ticks of its
// 45 MHz I/O clock and whose readout speed stretches the frame by blanking lines (the
// line extension, 0x7800) instead of the line. Two resolutions (2048 x 2048 and the
// binned 1024 x 1024), the 2140-byte trailer at 100 ticks a microsecond, the 64-code
// gain table and the HDR conversion gain's fixed pair; software and external trigger
// with the stream stopped, flushed and started again around each mode change.
//
// Not a row of CModel12FC: a fixed 534-tick line whose speed only stores the blanking the
// exposure then writes (0x7800) where 12FC writes 0x8800, the 64-code gain table with the
// HDR pair, and a start that arms one software-sourced frame in a trigger mode.
//
// Threads: as CIoSeries.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/gain_12fe.h"
#include "models/frame/hw_list.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kLineTicks12FE = 534;

extern const SeriesRow kCModel12FE;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure in lines, lines = t x clock / 534 + 0.5 truncated (0 past 32 bits),
// and the frame blanking of line extension E: E below 2048 lines (where 0 lines become
// 1), E - lines + 2048 up to E + 2048 lines, 0 from there on.
struct Exposure12FE {
  uint32_t lines = 0;
  uint32_t blanking = 0;
  friend bool operator==(const Exposure12FE&, const Exposure12FE&) = default;
};
Exposure12FE ExposureOf12FE(uint32_t time_us, double clock, int32_t extension);
// 0x7800 = blanking, 0x7C00 / 0x7600 = the lines' high and low words.
HwList ExposureList12FE(const Exposure12FE& e);
// A sequencer step: 0xEC52 = step, 0xEC41 / 0xEC42 = the lines' high and low words
// (the lines as the exposure counts them, without the floor of one line).
HwList StepExposureList12FE(uint32_t step, uint32_t time_us, double clock);

// The line extension of a speed level (levels past 3 as 3): by record, and off USB 3 by
// depth and binning.
int32_t LineExtension12FE(uint16_t level, bool usb3, bool deep, bool binned);

// ---- Driver ----------------------------------------------------------------------------

class CModel12FE : public CIoSeries {
 public:
  CModel12FE(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel12FE() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // Run when a stream starts: in a trigger mode one frame a trigger on a short exposure
  // and the flush.
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // Depth, set-up word, link training, window, resolution and output mode, conversion
  // gain, the init command, 0xEE00 = 1 (answered). A training that never ends fails it.
  HRESULT InitSensor() override;
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
};

}  // namespace ostrel::models::uncooled_b
