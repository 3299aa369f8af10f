// Cameras 13CA (CPid13CA, monochrome, 1936 x 1464) and 13CC (CPid13CC, colour with the
// camera-side image processor, 1920 x 1464), USB 2 twins 0x13CB and 0x13CD: the 0x428A
// sensor of camera 14D9 behind the FPGA's window registers, read in full or binned by 2
// (960 x 732), lines at 74.0371 MHz, exposure, frame period and strobe timed by the FPGA
// at 50 ticks a microsecond.
//
// The class is camera 14D9's driver with this family's differences as its row and a few
// overrides: the exposure's readout gap (the readout of H + 64 lines less the exposure,
// never below 13 lines, 21 binned) and its binned margin of 16 lines, the binned deep line
// length of 354, the window's crop words (the colour member's 2 / 24), the 0xEE00 write
// answered at start, and the colour member's processor start, still switch and state.
//
// The strobe delay and duration set through the I/O part are kept and repeated by every
// exposure write (0xEC1C/0xEC1D, 0xEC20/0xEC21): an exposure change never drops them. A
// refused line-length list is answered and the frame rate left as it was. No formula
// divides by a precise value or line length of 0; a gain below 100 % counts as 100 %.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/model_14d9.h"

namespace ostrel::models::uncooled_e {

inline constexpr double kIoClock13ca = 50.0;  // FPGA ticks a microsecond
inline constexpr uint32_t kOffsetUs13ca = 5;

// ---- Exposure ---------------------------------------------------------------------------

struct ExposureInputs13ca {
  uint32_t time_us = 0;
  uint32_t hmax = 0;         // line length in sensor clocks
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_floor = 0;   // the shortest frame, lines
  uint32_t window_h = 0;
  uint8_t resolution = 0;    // 0 full, 1 binned
  bool trigger = false;      // a trigger mode (software or external)
  uint32_t delay_us = 0;     // the strobe delay the I/O part set
  uint32_t duration_us = 0;  // the strobe duration the I/O part set
};

struct Exposure13ca {
  // lines, vmax, shs, exposure / offset / period ticks; frame_ticks carries the gap.
  uncooled_c::Exposure150F timing;
  uint64_t delay_ticks = 0;
  uint64_t duration_ticks = 0;
  friend bool operator==(const Exposure13ca&, const Exposure13ca&) = default;
};

// The shortest gap between exposure end and the next readout: 13 lines, 21 binned.
uint32_t GapLines13ca(uint8_t resolution);
// 150F's computation with a margin of 12 lines (16 binned, also the shutter of an
// exposure past the frame), the gap in place of the triggered frame, and the strobe
// ticks of the kept delay and duration.
Exposure13ca ExposureOf13ca(const ExposureInputs13ca& in);
// The 21 rows (camera 14D9's list): shutter and frame length inside the hold, exposure,
// offset, gap, period and shutter line ticks, the two strobe pairs.
HwList ExposureList13ca(const Exposure13ca& e);

// The line length at 100 %: USB 3 401 (716 deep) full and 220 (354 deep) binned; USB 2
// 4256 full and 2078 binned, doubled deep.
uint32_t LineLengthBase13ca(bool usb3, uint8_t resolution, bool deep);

// ---- Driver --------------------------------------------------------------------------------

struct Row13ca {
  uncooled_c::Row150F base{};          // the frame row
  uint16_t width = 1936;               // full frame
  uncooled_c::Window2Offsets window{};  // the crop words of the window writer
  bool processor = false;              // camera-side image processor (colour member)
};
// The frame row of a family row (the catalogue-wide tools read rows through it).
inline const FrameRow& FrameRowOf(const Row13ca& row) { return row.base.frame; }
const Row13ca& RowCPid13CA();  // records 572-573
const Row13ca& RowCPid13CC();  // records 574-575

class CPid13CA : public uncooled_c::CModel14D9 {
 public:
  CPid13CA(const Row13ca& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT StartSensor() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  void SetHighBitDepth(bool /*deep*/) override { (void)HoldAndSetDepth(PlbIsHighDepth()); }
  IspStateList GetIspState() override;

  HRESULT InitSensor() override;
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) override;
  // The colour member's processor off while a still is taken, on again after; the
  // resolution stays. The monochrome member has no still switch.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  const Row13ca& row() const { return m_row13ca; }

 private:
  // The frame memory of the window (ConfigDdrFrames5), its ring depth kept.
  void WriteFrames();

  const Row13ca& m_row13ca;
};

}  // namespace ostrel::models::uncooled_e
