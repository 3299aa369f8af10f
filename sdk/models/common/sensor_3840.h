// The cooled colour 3840 x 2160 cameras of group C, two generations of one camera:
// CCooledC23, the earlier generation (chip id 0x485A at 0xFFFF; single writes and
// lists, the sensor's registers by its own request; gate 0x0A00; 34.783 ticks a
// microsecond; line length by speed level on 0x8000; frame length 0x4000 / 0x5000; the
// first cooler generation on 0x4700 / 0x4800 / 0x6100 with the drive reading 0x7300),
// and CCooledC24, the fourth generation (chip id 0x585A; bulk triples on sensor target
// 0x0134; gate 0x0100; 24 ticks a microsecond; line length by bandwidth on 0x0700,
// frame length from the precise frame rate on 0x0500 / 0x0600; the fixed cooler
// registers 0x4000-0x4E00). Mode 0 reads the full frame mirrored and cropped in the
// sensor, mode 1 bins 2 x 2.
//
// Where the sensor does what it does on other boards, the bodies of those boards serve:
// the earlier generation takes the cooled group-B camera's arithmetic of this sensor
// (common/family_3840.h: line lengths, exposure lines and shutter, gain code, region
// and window rows, common list), the fourth generation the arithmetic and tables of the
// sensor's cameras of groups 1 to 3 (exposure, sequencer entry, gain list, base line,
// region, window, ring, start-up and mode tables). What the group-C boards add (the
// trigger block's timers, the transfer layout, the mode lists with their telling rows,
// the sequencer rows of the earlier generation) is here as free functions answering
// register lists.
//
// Two classes, not rows of one: the generations differ in gate, clock, the line length's
// source (speed level or bandwidth) and cooler generation. C23 is not a row of CTb3840
// (family_3840.h), whose arithmetic it runs: it adds the group-C additions above and the
// first-generation cooler; C24 is not a row of TB21 (cooled_b/family_3840_io.h), the same
// sensor's tables on group B's frame.
//
// Threads: as GroupCModel.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/cm2807_driver.h"
#include "models/common/family_3840.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

struct Sensor3840Row {
  FrameRow frame{};
};

extern const Sensor3840Row kC23;
extern const Sensor3840Row kC24;

inline constexpr double kClock3840C23 = 34.783;
inline constexpr double kClock3840C24 = 24.0;
inline constexpr uint32_t kPreciseTicks3840C24 = 240000000;
inline constexpr uint16_t kGate3840C23 = 0x0A00;

// ---- Arithmetic of the earlier generation -------------------------------------------------

// The sensor lists as {register, value} rows (register 0xFFFF: a sleep of value ms): the
// 14-row start list of mode 0 or 1, the 37-row full and 40-row binned mode lists (empty
// for another mode).
std::span<const uint16_t> StartList3840C23(uint8_t mode);
std::span<const uint16_t> ModeList3840C23(uint8_t mode);

// The 9 camera rows of an exposure: the frame length 0x4000 / 0x5000, the ticks (32 bits,
// saturated) 0xEC05 / 0xEC06, the shutter ticks L x s (32 bits) 0xEC2A / 0xEC2B, the frame
// time L x 1080 (64 bits) 0xEC24 / 0xEC29 / 0xEC25.
HwList ExposureRows3840C23(const cooled_b::Exposure3840& x, uint32_t line_length);
// A sequencer step's rows: 0xEC52 = step, the ticks, shutter, frame length and shutter
// ticks of the step's exposure.
HwList SequencerRows3840C23(uint32_t step, const cooled_b::Exposure3840& x, uint32_t line_length);

// The frame transfer size of a w x h window: P = w x h; deep q = (P + 32) / 256,
// r = ((P + 32) mod 256) / 4; 8-bit q = (P + 64) / 512, r = ((P + 64) mod 512) / 8;
// 0x5A00 = r, 0x5C00 / 0x5E00 = q.
HwList TransferRows3840C23(uint32_t w, uint32_t h, bool deep);

// The window rows: the sensor crop and 0xA200-0xA800 (offsets 8 and 12) in mode 0, the
// camera window at ((x + 4) / 4, y + 6) in mode 1, nothing in another mode.
HwList WindowRows3840C23(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);

// ---- Arithmetic of both ------------------------------------------------------------------


// ---- Arithmetic of the fourth generation --------------------------------------------------

// The 20-triple mode table of mode 0 or 1 (19 sensor rows and the readout mode 0x0400).
HwList ModeTable3840C24(uint8_t mode);
// The live exposure: 14 triples (the held shutter, frame length from the precise value
// and the minimum frame, ticks, shutter ticks, L x 2175).
ExposureResult Exposure3840C24(const group2::Cm2807Timing& in, uint32_t time_us);

// ---- The earlier generation ----------------------------------------------------------------

class CCooledC23 : public GroupCModel<CCooledC23> {
 public:
  static constexpr uint32_t kCaps = 0x30000003;
  static constexpr TriggerBlock kTrigger{.gate = kGate3840C23, .mixed = 0xEC30, .legacy_hold = true,
                                         .strobe = StrobeBy::kHostPairs};

  CCooledC23(const Sensor3840Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC23() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  int32_t GetTecVoltage() override;
  // No fan or heater of the board's own: the bases' answers.
  HRESULT SetFanSpeed(int32_t speed) override { return CSonyCmos::SetFanSpeed(speed); }
  HRESULT SetHeat(int32_t level) override { return CSonyCmos::SetHeat(level); }

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // The first cooler generation on 0x4700 / 0x4800 / 0x6100.
  cooled_a::BoardControls Controls() const;

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // The mode list (a refused row ends it; 0x2000 = mode is written all the same), then
  // the mode's full window. Nothing is reported.
  void WriteModeTable();
  // The window, then the speed again (line length and transfer size follow it); the
  // first failure is answered.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
};

// ---- The fourth generation -----------------------------------------------------------------

class CCooledC24 : public GroupCModel<CCooledC24> {
 public:
  static constexpr uint32_t kCaps = 0x30000803;
  static constexpr TriggerBlock kTrigger{.strobe = StrobeBy::kBulkPairs};

  CCooledC24(const Sensor3840Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC24() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // The mode table, then the mode's full window. Nothing is reported.
  void WriteModeTable();
  // The window rows, then the ring of the window; the first failure is answered.
  HRESULT SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  group2::Cm2807Timing Snapshot() const {
    return {.line_length = line_length(), .min_frame = min_frame(), .precise = m_precise, .mode = Mode()};
  }
};

}  // namespace ostrel::models::cooled_c
