// The cooled monochrome 8256 x 5616 cameras (chip id 0x492A): CCooledC26, the earlier
// generation (gate 0x0A00, single writes and pair bulks, 20 ticks a microsecond, four
// readout modes), and CCooledC27, the fourth generation (gate 0x0100, bulk triples on
// the sensor target 0x0120, 50 ticks a microsecond, eight readout modes). Both run a
// global-reset shutter: with it on, the shutter stays at the frame's margin and a
// trigger count n is sent as 2n - 1.
//
// The arithmetic is free functions answering register lists. Where the earlier
// generation computes what the group-B board of this sensor computes (its first
// firmware: line lengths, mode tables, transfer layout, window), it calls those bodies.
//
// Not a row of CTb8256 or CTb8256Io (the same sensor, group B): its two generations
// (gate 0x0A00 with pair bulks against gate 0x0100 with bulk triples) in one class and
// the global-reset shutter, on CooledModel with the I/O mix-in.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "models/common/cooled_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

enum class Gen8256 : uint8_t {
  kEarlier,  // CCooledC26
  kFourth,   // CCooledC27
};

// ---- Trigger count -----------------------------------------------------------------------

// A count n as the camera takes it: 2n - 1 with global reset on, else n.
uint32_t TriggerCountCode8256(uint32_t count, bool global_reset);
// The count's high part (0xEC0C earlier, 0xEC0E fourth) and its low 16 bits (0xEC03),
// in that order.
HwList TriggerCountList8256(Gen8256 gen, uint32_t count, bool global_reset);

// ---- Exposure ----------------------------------------------------------------------------

struct Exposure8256C {
  uint64_t ticks = 0;  // E: the time in trigger-block ticks
  uint32_t lines = 0;  // at least 4; a line length of 0 counts none
  uint32_t vmax = 0;   // frame length
  uint32_t shs = 0;    // shutter line
  uint32_t rows = 0;   // R: output rows
  friend bool operator==(const Exposure8256C&, const Exposure8256C&) = default;
};

// `time_us` at `line_length` in `mode` for a window of `window_height` rows. With
// `global_reset` a short exposure keeps the shutter at the margin; `sequencer_form`
// selects the earlier generation's step exposure, which ignores global reset.
Exposure8256C ExposureOf8256C(Gen8256 gen, uint32_t time_us, uint32_t line_length, uint32_t window_height,
                              uint8_t mode, bool global_reset, bool sequencer_form = false);

// The shutter under the sensor's hold: 0x302B = 1, 0x302C / 0x302D, 0x302B = 0.
HwList Shutter8256(uint32_t shs);
// The 15 camera rows of an exposure (frame length, ticks, shutter and frame products,
// lines, shutter, rows), in the generation's registers.
HwList ExposureFpga8256(Gen8256 gen, const Exposure8256C& e, uint32_t line_length);
// A sequencer step's exposure: 0xEC52 = step, then nine rows.
HwList SequencerExposure8256(Gen8256 gen, uint32_t step, const Exposure8256C& e, uint32_t line_length);

// ---- Gain --------------------------------------------------------------------------------

// The earlier generation's four-range code: x = g / 100 (x 4 in mode 0) at most 160, a
// range by x and an 11-bit mantissa; x below 1 counts as 1 (no gain below unity, and no
// division by zero at 0 %).
uint16_t GainCode8256Earlier(uint32_t gain_percent, uint8_t mode);
// The fourth generation's 11-bit code (1 - 100 / g) x 2048, g below 100 % as 100 %.
uint16_t GainCode8256Fourth(uint32_t gain_percent);
uint16_t GainCode8256(Gen8256 gen, uint32_t gain_percent, uint8_t mode);
// The sensor rows of a code under the hold (0x3012 with the range on the earlier one).
HwList GainList8256(Gen8256 gen, uint16_t code);

// ---- Line length -------------------------------------------------------------------------

// The line length of speed `level`: the earlier generation's by level, mode and depth
// (x 12 over USB 2), the fourth's from its own table by level, link, mode and depth.
uint32_t LineLength8256C(Gen8256 gen, uint16_t level, uint8_t mode, bool deep, bool usb3);
// The fourth generation's speed table: 0x0700 and the six sensor line registers.
HwList LineLengthList8256Fourth(uint32_t line_length);
// The earlier generation's six sensor line registers: 2500 / 1320 in modes 1 and 3.
HwList SensorLineList8256Earlier(uint8_t mode, bool deep);

// ---- Window and region -------------------------------------------------------------------

// The fourth generation's window of (w, h) at (x, y) in `mode`: the 17 sensor rows and
// the four camera rows 0x0800-0x0B00 in the crop modes (0-5), the camera rows alone in
// modes 6 and 7.
HwList WindowList8256Fourth(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The region rule: 4-row grid, 8 (earlier) or 16 (fourth) columns, at least 120 or 128
// wide and 64 high; all zero the full `width` x `height`.
RoiRect AlignRoi8256C(Gen8256 gen, const RoiRect& rect, int32_t width, int32_t height);

// ---- The driver -------------------------------------------------------------------------

struct Sensor8256Row {
  FrameRow frame{};
  Gen8256 gen = Gen8256::kFourth;
};
extern const Sensor8256Row kCCooledC26;
extern const Sensor8256Row kCCooledC27;

// Both generations over their rows. The fourth generation's sensor tables are those of
// the uncooled camera of this sensor (group2/cm2805_tables.cpp) and the earlier one's
// those of the group-B board's first firmware, which carry the same counts and first rows.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
class CCooled8256 : public cooled_a::CooledModel<CCooled8256>, public CIoUsb {
 public:
  CCooled8256(const Sensor8256Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooled8256() override;

  // ---- Handle operations -------------------------------------------------------------
  // The fourth generation's exposure-keeping switch; the earlier one has none.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReloadSensor() override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // n frames a trigger (2n - 1 under global reset); 0 is refused before any write.
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The earlier generation's first cooler generation on 0x2700 / 0x2600 / 0x6000; the
  // fourth's cooler, fan, heater and thermometer on the fixed registers 0x4000-0x4E00.
  cooled_a::BoardControls Controls() const;

  HRESULT WriteModeTable();
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigFrameMemory(uint32_t w, uint32_t h);  // fourth generation
  HRESULT SetTransferLayout(uint32_t w, uint32_t h);  // earlier generation

  Gen8256 gen() const { return m_gen; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint16_t ring_frames() const { return m_ring_frames; }

 private:
  bool Earlier() const { return m_gen == Gen8256::kEarlier; }
  uint8_t Mode() const { return uint8_t(m_resolution); }
  uint16_t Gate() const { return Earlier() ? 0x0A00 : 0x0100; }
  uint16_t MixedRegister() const { return Earlier() ? 0xEC30 : 0xEC29; }
  bool GlobalReset() const { return PlBase::m_global_reset != 0; }
  // The sensor side stopped (legacy step 0 or pause) and restarted (step 3 or unpause).
  HRESULT SensorStop() { return Earlier() ? bLegacyInit(0) : Pause(1); }
  HRESULT SensorRestart() { return Earlier() ? bLegacyInit(3) : Pause(0); }
  HRESULT InitSensorEarlier();
  HRESULT InitSensorFourth();
  // Video frames: the engine off, the flush, the gate open, each after the last succeeded.
  void VideoFrames();
  // The sensor rows of a list: one pair list (earlier) or one bulk (fourth).
  HRESULT SendSensor(const HwList& list);
  // The trigger engine for the stored trigger mode (the stop and closing flush around it
  // are the caller's).
  void ApplyTriggerState();
  HRESULT EncodeCount(uint16_t count);
  HRESULT Pulse();

  const Gen8256 m_gen;
  std::atomic<uint32_t> m_line_length{430};
  std::atomic<uint32_t> m_window_w{8256};
  std::atomic<uint32_t> m_window_h{5616};
  uint16_t m_ring_frames = 0;
};

}  // namespace ostrel::models::cooled_c
