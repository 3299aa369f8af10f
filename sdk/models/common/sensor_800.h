// The cooled monochrome camera with the 800 x 600 sensor (chip id 0x1605), full or 2 x 2
// binned (400 x 300): CCooledC01 on CSonyCmos with the I/O mix-in. The camera's own
// registers carry everything, the sensor's byte registers included (bank 0x1000-0x11FF);
// frame length x line length x precise = 480,000,000 (48 MHz ticks x 10); the trigger
// block 0xEC00-0xEC52 measures exposure and readout in clock ticks; a frame-memory ring
// sized from the window; the cooler, fan and heater on 0x4200-0x4E00.
//
// Not a row of CCooledC02 (cooled_c/sensor_1600.h), the group frame's other sensor with a
// precise-rate frame law: here the sensor's byte registers lie in the camera's bank at
// 48 MHz, where 0x432A goes through the write ports 0x1002-0x1019 at 50 MHz.
//
// Threads: as GroupCModel.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/register_port.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_c {

struct Sensor800Row {
  FrameRow frame{};
};

extern const Sensor800Row kC01;

inline constexpr double kClock800 = 48.0;             // ticks per microsecond
inline constexpr uint32_t kPreciseTicks800 = 480000000;  // frame x line x precise
inline constexpr uint32_t kLongestFrame800 = 0x0FFFFFFF;

// ---- Arithmetic -----------------------------------------------------------------------

// The sensor start-up table: 512 rows over every register 0x1000-0x11FF for the
// low-noise readout, 381 rows over 0x1000-0x11DC otherwise.
std::span<const HwTriple> SensorTable800(bool low_noise);

struct Exposure800 {
  uint64_t ticks = 0;
  uint32_t lines = 0;
  uint32_t rate_frame = 0;  // the frame length the frame rate asks for
  uint32_t frame = 0;       // frame length as written
  uint32_t shutter = 0;  // frame - lines, or 0 when the frame stretches
};
// ticks = t x 48 truncated; lines = ticks / L rounded (0 past 32 bits, at least 2; a line
// length of 0 counts 2 lines); frame = 480,000,000 / (P x L), at least the minimum frame
// (the minimum as well when P or L is 0); a line count reaching frame - 2 stretches the
// frame to lines + 2 (0x0FFFFFFF from 0x0FFFFFFD lines) with shutter 0.
Exposure800 ExposureOf800(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_frame);
// The 20 rows of one exposure: frame length held at 0, the shutter bytes, the frame
// length, the exposure ticks (48 bits, saturated), the shutter delay and the readout
// time (L x 630), the line length last.
HwList ExposureList800(const Exposure800& e, uint32_t line_length);
// The sequencer step's 10 rows of the same values.
HwList StepExposureList800(uint32_t step, const Exposure800& e, uint32_t line_length);

struct Gain800 {
  uint16_t fine = 4;
  uint16_t coarse = 2;
  friend bool operator==(const Gain800&, const Gain800&) = default;
};
// n = round((g - 50) x 0.04) over the floored gain: n >= 4 gives (n, min(n, 15)), 2 and 3
// give (4, n), below that (4, 2).
Gain800 GainOf800(uint32_t gain_percent);
// The HDR conversion gain fixes the code at (24, 2) unless the readout is low noise.
HwList GainList800(uint32_t gain_percent, bool hdr, bool low_noise);

// The sequencer step's gain: 0xEC52 = step (a failure answered), then 0xEC42 = coarse x
// 256 + fine of GainOf800, (16, 2) with the HDR conversion gain; the write's result.
HRESULT SeqGainEC42(RegisterPort& port, uint32_t step, uint32_t gain_percent, bool hdr);

// The sensor's start-up pulses in its bank 0x1000-0x11FF, one write each with 100 ms
// between them (the cameras on this sensor share them).
inline constexpr ListTriple kStartupPulses800[] = {
    step::Pair(0x11C2, 0x0F), step::Sleep(100), step::Pair(0x11D7, 0x00), step::Sleep(100),
    step::Pair(0x11D5, 0x1F), step::Sleep(100), step::Pair(0x11D5, 0x9F), step::Sleep(100),
    step::Pair(0x11D5, 0xBF), step::Sleep(100), step::Pair(0x11D7, 0x20), step::Sleep(100),
    step::Pair(0x11D5, 0x9F)};

// The base line length of the bandwidth: 2536 on USB 2 at full resolution in high depth,
// 1500 for the low-noise readout, else 1268.
uint32_t BaseLine800(bool usb3, uint8_t resolution, bool deep, bool low_noise);
// The minimum frame length: the window height (doubled when binned) + 30.
uint32_t MinFrame800(uint32_t window_height, uint8_t resolution);

struct Ring800 {
  uint16_t frames = 0;  // kept for the real-time switch
  HwList ring;          // 0xB600-0xBE00, one bulk request
  HwList packing;       // 0x5A00-0x5E00, one write each
};
// w x h bytes (x 2 deep) + 4096 a frame in 512,000,000 bytes of memory; the transfer in
// blocks of 1024 bytes with the remainder in 16-byte units.
Ring800 Ring800Of(uint32_t w, uint32_t h, bool deep, bool realtime);

// The sensor's vertical window and the camera's output window (7 rows).
HwList WindowList800(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t resolution);

// The group's region rule: top and bottom on 4 rows, left and right on 16 columns; all
// zero the whole `width` x `height`; a region below `min_w` x `min_h` grows away from the
// nearer edge (the right or bottom edge moves while the room beyond it is larger than
// the room before the other edge).
RoiRect AlignRoiGroupC(const RoiRect& rect, uint32_t width, uint32_t height, int32_t min_w, int32_t min_h);
// At least 128 wide and 256 (binned: 128) high.
RoiRect AlignRoi800(const RoiRect& rect, uint8_t resolution);

// ---- Driver ----------------------------------------------------------------------------

class CCooledC01 : public GroupCModel<CCooledC01> {
 public:
  static constexpr uint32_t kCaps = 0x30000803;

  CCooledC01(const Sensor800Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC01() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT DdrFlush() override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  // On: the dummy exposure, the stream re-armed, the flush, the real exposure, the engine;
  // off: the flush, free run, the engine off. The first failure ends it.
  HRESULT ApplyTriggerEnable(bool on);

  // What tests read back.

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  uint32_t ResolutionWidth() const;
  uint32_t ResolutionHeight() const;

};

}  // namespace ostrel::models::cooled_c
