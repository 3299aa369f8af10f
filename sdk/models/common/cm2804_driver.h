// The CM2804 driver: a 2032 x 2046 sensor (index 1 bins by two to 1008 x 1022) whose
// serial link to the FPGA is trained at every start. Exposure counts lines of 534 ticks
// at 50 ticks per microsecond; the frame count register 0x7500 carries the frames per
// trigger (0xFFFF free-running) and 0x7300 = 1 latches window, resolution and trigger
// changes. Registers go one by one or as bulk (register, value) pairs.
//
// Its gain map, its low-conversion-gain test, its frame-rate bound and its real-time
// switch serve other models as well: they are free functions here.
//
// Not a row of CCooledD01 (family_2048_variant_1.h), the same 534-tick line and link
// trained at every start: here the frame count 0x7500 carries the frames per trigger and
// 0x7300 latches window, resolution and trigger, where D01 runs the trigger block 0xEC00,
// the DDR ring and the cooler of the 2048 x 2048 anatomy.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// ---- Bodies other models borrow ------------------------------------------------------------

// Sensor gain code of g percent (0 .. 63) by the sensor's table of ranges.
uint8_t GainToCode64(uint32_t gain_percent);
// True when the conversion gain in use is the low one (0).
bool PlbIsLowCG(const PlBase& pipeline);
// The frame-rate bound (tenths of a frame per second) of a frame of `frame_lines`
// lines of 534 ticks at 50 MHz.
uint32_t MaxFrameRate500M(uint32_t frame_lines);
// Real-time mode on register 0x5000: 0 when on, else the ring length.
HRESULT SetRealtime5000(CUsb& usb, uint8_t mode, uint16_t ring_length);
// The sequencer switch 0xEC50; switching it off re-applies the normal exposure and gain.
HRESULT SetSequencerEnableEC50(CUsb& usb, PlBase& pipeline, uint8_t mode);

// ---- Arithmetic over the driver's values, as register lists (host pairs) --------------------

inline constexpr uint32_t kCm2804LineTicks = 534;
inline constexpr double kCm2804TicksPerUs = 50.0;

struct Cm2804Exposure {
  uint64_t ticks = 0;
  uint32_t frame = 0;  // F
  uint32_t lines = 0;  // L
  uint32_t extra = 0;  // E
  uint32_t span = 0;   // strobe span S
  HwList list{0};
};
// The exposure of t microseconds at frame rate `precise` (0: none yet) over a minimum
// frame length.
Cm2804Exposure Cm2804ExposureOf(uint32_t time_us, uint32_t precise, uint32_t min_frame);
// The timing alone (no list): ticks, frame F = max(500,000,000 / (precise x 534), min
// frame), lines, extra lines E and the span S counted from E + `span_base` lines. Other
// boards of this controller send it on their own registers.
Cm2804Exposure Cm2804ExposureTiming(uint32_t time_us, uint32_t precise, uint32_t min_frame, uint32_t span_base);
// A sequencer entry's exposure: the strobe span counts from 2060 lines, not 2048.
Cm2804Exposure Cm2804SequencerExposureOf(uint16_t entry, uint32_t time_us, uint32_t precise, uint32_t min_frame);
// Gain registers 0x1008/0x1007; the HDR conversion gain has its fixed pair.
HwList Cm2804GainList(uint32_t gain_percent, bool hdr);

struct Cm2804Ring {
  RingLayout ring{};
  HwList ring_list{0};    // 0x5000 .. 0x5800
  HwList blocks_list{0};  // 0x5A00 .. 0x5E00
};
Cm2804Ring Cm2804RingOf(uint32_t width, uint32_t height, bool deep, bool realtime);

struct Cm2804FrameBounds {
  uint32_t min_frame = 0;
  uint32_t bandwidth_frame = 0;
};
Cm2804FrameBounds Cm2804FrameBoundsOf(uint32_t window_height, uint8_t resolution, bool usb3, uint8_t percent);

// The ten window pairs of w x h at (x, y); index 1 doubles the rows.
HwList Cm2804WindowList(uint32_t width, uint32_t height, uint32_t x, uint32_t y, bool binned);
// Several windows as row bands over the columns of their bounding rectangle.
HwList Cm2804RowBandsList(std::span<const RoiRect> bands, const RoiRect& bounding);
// The same for a sensor of `sensor_rows` rows (rows count from its far edge) whose
// frame-length register is `frame_rows_reg` (0x6300 here).
HwList RowBandsListOf(std::span<const RoiRect> bands, const RoiRect& bounding, uint16_t sensor_rows,
                      uint16_t frame_rows_reg);
// Black-level words 0x1009/0x100A of level v.
HwList Cm2804BlackLevelList(uint32_t level, bool deep, bool low_cg);
// Link training state poll outcome, tabled for tests.
inline constexpr RoiGrid kCm2804Grid{.column_step = 8, .row_step = 4, .min_width = 264, .min_height = 32};

// ---- The model row -----------------------------------------------------------------------------

struct Cm2804Row {
  std::string_view label;
  uint32_t start_min_frame = 0;
  uint32_t full_width = 0;
  uint32_t full_height = 0;
  std::array<uint32_t, 2> usb2_min_frame{};  // by resolution index
  uint16_t bayer = 0;
  uint16_t demosaic = 0;
  uint8_t training_rounds = 0;
};
extern const Cm2804Row kCm2804;

class Cm2804Driver : public SonyUsbDriver<Cm2804Driver>, public PlUsb<Cm2804Driver> {
 public:
  Cm2804Driver(const Cm2804Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2804Driver() override;

  // ---- Handle operations ------------------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots --------------------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT ReloadSensor() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- The model's own steps --------------------------------------------------------------
  HRESULT InitSensor();
  // Link training: ten rounds of 0x7100 = 1 and the state at 0x7E00.
  HRESULT TrainLink();
  void SetSensorWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  HRESULT ApplyResolutionWindow();
  HRESULT ConfigDdrFrames(uint32_t width, uint32_t height);
  HRESULT SetTriggerEnable(bool on);

  uint32_t min_frame() const { return m_min_frame; }
  uint32_t bandwidth_frame() const { return m_bandwidth_frame; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_length() const { return m_ring_length; }

 private:
  class Steps;
  bool Deep() const { return PlbIsHighDepth(); }
  uint32_t FullWidth() const;
  uint32_t FullHeight() const;
  HRESULT SendPairs(const HwList& list);
  HRESULT TriggerOffSteps();
  HRESULT TriggerOnSteps();

  const Cm2804Row& m_row;
  uint8_t m_realtime_mode = 0;
  uint32_t m_min_frame;
  uint32_t m_bandwidth_frame;
  uint32_t m_window_width;
  uint32_t m_window_height;
  uint16_t m_ring_length = 0;
};

}  // namespace ostrel::models::group2
