// Camera 1511 (CModel1511, product ids 0x1511 and its USB 2 twin 0x1512): the 1600 x
// 1100 bridge-triple sensor of camera 150F's family on chip id 0x425A, with very short
// exposures (1 to 5 us through the sensor's page 5 set), the HDR pixel formats, up to
// eight readout windows at once, the sensor's self-trigger (trigger mode 4) with its own
// detection window, exposure and gain, and a low-power mode. What the two share (the
// conversions, the FPGA's timing engine, strobe, trigger counts, sequencer, ring, the
// region's alignment) is camera 150F's.
//
// Caller records are outside input: a multi-window list the window registers cannot
// hold or that does not tile, and a self-trigger record whose window leaves the sensor
// or whose levels pass 12 bits, answer E_INVALIDARG and write nothing; the self-trigger
// counts are computed in 64 bits and saturate at the sensor's 24 bits.
//
// Not a row of CModel150F: the very short exposures, HDR formats, multiple windows, the
// self-trigger and the low-power mode are paths 150F has none of.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint32_t kCaps1511 = 0x30005043;
inline constexpr uint32_t kMargin1511 = 24;
inline constexpr uint8_t kHdrFormat1511 = 17;  // HDR12HL, the extra format the camera reports
inline constexpr uint32_t kMaxWindows1511 = 8;

// Pixel formats 14 to 18 are the HDR formats.
constexpr bool IsHdrFormat(uint8_t format) { return format >= 14 && format <= 18; }

// ---- Exposure ---------------------------------------------------------------------------

// The page 5 words of an exposure of t <= 5 us: (a, b) at addresses 0x12 / 0x92.
std::array<uint8_t, 2> ShortExposureWords1511(uint32_t time_us);
// The 18-triple page 5 / 0x10 / 0x13 set inside the hold: the short-exposure set for
// (a, b), or, with `restore`, the normal set.
HwList ShortExposureList1511(uint32_t time_us, bool restore);
// The short path's FPGA ticks: (t - 1) x clock, 1 at or below 1 us.
uint64_t ShortExposureTicks1511(uint32_t time_us, double io_clock);

// ---- Frame, line length, window --------------------------------------------------------

// The shortest frame: h + 116, 2 h + 128 in an HDR format.
uint32_t VmaxMin1511(uint32_t height, bool hdr);
// The line length at 100 %: 338 on USB 3 (564 in RAW12), else 3344 (doubled in RAW12).
uint32_t BaseLine1511(bool usb3, uint8_t format);
// Page 8 address 0x2B by line length (the sensor's timing tuning).
uint8_t LineTuning1511(uint32_t line_length);
// The line length and its tuning inside the hold (6 triples).
HwList LineLengthList1511(uint32_t line_length);
// The window (13 triples): page 3 from 0x20 (0x60 in self-trigger mode) x, y, w + 8 and
// the height rounded up to 16 (+ 16 in HDR); output size; 0x0B00 0x14 in HDR else 0x20.
HwList SensorWindowList1511(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool hdr, bool self_trigger);

// ---- Multi-window ----------------------------------------------------------------------

// The list for `rects` (1 to 8 windows) and their combined rectangle: standby and hold,
// the enable mask (1 << 2n) - 1, each window's start counted from the opposite edges and
// its size (the last one + 16 / 8), release, standby off, the output size.
HwList MultiWindowPairs1511(std::span<const RoiRect> rects, const RoiRect& combined);

// ---- Self-trigger ----------------------------------------------------------------------

struct SelfTrigger1511 {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t level_a = 0, level_b = 0;
  uint32_t time_us = 0;
  uint16_t gain = 100;
  uint16_t count_a = 0, count_b = 0;
};
// The record as the pipeline stores it (34 bytes, little endian).
SelfTrigger1511 SelfTriggerOf(const uint8_t* settings);
// The 36-triple list of a record at line length L, precise P and shortest frame V0; none
// when the window (aligned) leaves the sensor or a level passes 12 bits.
std::optional<HwList> SelfTriggerList1511(const SelfTrigger1511& s, uint32_t line_length, uint32_t precise,
                                          uint32_t vmax_min);

// ---- Start-up --------------------------------------------------------------------------

std::span<const HwTriple> StartTable1511();
HwList StartFixedList1511(bool deep, bool hdr);
// The sensor's low-power word (page 7 0x98) inside the hold.
HwList LowPowerList1511(bool on);
std::span<const HwTriple> StartTail1511();
// Trigger mode 4: the sensor's self-trigger switch (11 triples).
std::span<const HwTriple> SelfTriggerSwitch1511();

// ---- Driver ----------------------------------------------------------------------------

extern const Row150F kCModel1511;

class CModel1511 : public CModel150F {
 public:
  CModel1511(const Row150F& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  HRESULT SetSelfTrigger(const uint8_t* settings) override;
  HRESULT SetLowPower(int32_t mode) override;
  CapabilityList GetCapabilityList() override;

  HRESULT InitSensor() override;
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) override;

  bool short_exposure() const { return m_short_exposure; }

 private:
  bool Hdr() const { return IsHdrFormat(m_pixel_format); }
  bool SelfTriggerMode() const { return m_trigger_mode.load(std::memory_order_relaxed) >= 4; }

  bool m_short_exposure = false;
};

}  // namespace ostrel::models::uncooled_c
