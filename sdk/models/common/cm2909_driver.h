// CM2909, CM2911, CM2912, CM2915 and CM2916: the cooled monochrome short-wave infrared
// cameras of one FPGA design (640 x 512, 320 x 256 and 1280 x 1024, one readout each).
// The FPGA times the exposure itself (the driver sends microseconds), holds the frame
// memory ring, the crop window, the I/O block's trigger logic, a sequencer, defect,
// fixed-pattern and CDS correction, a denoise filter and the cooler. Samples are 8-bit,
// packed 12-bit or 14-bit. One class over five model rows; the rows hold what differs
// (window size, frame-rate bound, fan levels, the trigger gate at start, the ring's
// memory and block granularity, the footer flag, the capability word and the sequencer's
// switch-off). The cooled group C's 1280 x 1024 camera of this design (CCooledC18)
// derives from this class over a row of its own.
//
// Not a row of Cm2913Driver (group3/cm2913_driver.h), the short-wave infrared family on
// another FPGA design: here the FPGA times the exposure in microseconds and holds defect,
// fixed-pattern and CDS correction, where CM2913's sensors take several regions at once and
// carry their own thermometer.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"
#include "models/common/frame_memory.h"

namespace ostrel::models::group3 {

// The line bound of the frame rate: numerator / (h x (w / width_divisor + width_add) + add).
struct Cm2909LineBound {
  uint32_t numerator = 420000000;
  uint32_t width_divisor = 8;
  uint32_t width_add = 32;
  uint32_t add = 643;
};

// What tells the five models apart.
struct Cm2909Model {
  uint32_t width = 640;
  uint32_t height = 512;
  Cm2909LineBound line_bound{};
  bool cap_88000 = true;            // the frame-rate bound is capped at 8800.0 frames/s
  bool fan_levels = true;           // SetFanSpeed writes the level to 0x4C00
  bool sequencer_gain = false;      // sequencer gain entries accepted (and ignored)
  bool gate_at_start = true;        // the sensor set-up arms or disarms the trigger gate
  bool fine_blocks = false;         // half-size memory and twice as fine transfer remainders
  // Video mode switches the sequencer off with this many writes of 0xEC50 = 0; the
  // ordinary exposure follows once the last one went through.
  uint8_t sequencer_off_writes = 1;
};

// ---- Arithmetic ----------------------------------------------------------------------

// The frame-memory ring of a w x h window (16 bits each) in `format`; `deep`: two bytes
// per sample (a deep format on a deep record).
DdrRing Cm2909DdrRing(const Cm2909Model& model, uint32_t width, uint32_t height, uint8_t format, bool deep,
                      bool realtime);

// The frame-rate bound in tenths of frames per second.
struct Cm2909RateInputs {
  uint32_t width = 640;
  uint32_t height = 512;
  uint8_t format = 0;
  uint32_t bandwidth = 100;
};
uint32_t Cm2909MaxPrecise(const Cm2909Model& model, const Cm2909RateInputs& in);
inline constexpr uint32_t kCm2909MinPrecise = 10;

// Exposure in microseconds as the camera takes it, with the frame-rate value.
HwList Cm2909ExposureList(uint32_t time_us, uint32_t precise);

// Even rows, a 16-column grid, widths of 32s, pulled inside the sensor and grown to at
// least 1024 pixels.
RoiRect Cm2909AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// Fixed-pattern correction: -3 stored table, -2 off, -1 capture, else a level; the
// writes in order.
HwList Cm2909FpncList(int32_t value);

// CDS level to the 0x2F02 value (level x 0.15, truncated).
uint16_t Cm2909CdsValue(int32_t level);

// The three serial-flash regions: sizes and the address of an offset (0xFFFFFFFF for
// another region).
uint32_t Cm2909FlashSize(uint8_t region);
uint32_t Cm2909FlashAddress(uint8_t region, uint32_t offset);

// ---- Rows ----------------------------------------------------------------------------

struct Cm2909Row {
  FrameRow frame;
  Cm2909Model model;
};
extern const Cm2909Row kCM2909;
extern const Cm2909Row kCM2911;
extern const Cm2909Row kCM2912;
extern const Cm2909Row kCM2915;
extern const Cm2909Row kCM2916;

// ---- Driver --------------------------------------------------------------------------

class Cm2909Driver : public group2::SonyUsbDriver<Cm2909Driver>, public PlUsb<Cm2909Driver> {
 public:
  Cm2909Driver(const Cm2909Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2909Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera() { return S_OK; }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetPixelFormat(uint8_t format) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetAntiShutter(int32_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetDefectHW(int32_t on) override;
  HRESULT SetFpncHw(int32_t value) override;
  HRESULT SetCDS(int32_t value) override;
  uint32_t FlashZoneSize(uint8_t zone) override;
  int32_t FlashBlockOf(uint8_t zone, uint32_t address) override;

  // What tests read back.
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_count() const { return m_ring_count; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  void SetSensorWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y);
  void SetupDdrRing(uint16_t width, uint16_t height);
  HRESULT SetTriggerGate(bool on);
  // The source (and mix) lines of the trigger mode in force.
  void WriteTriggerLines();
  HRESULT PulseIfSoftware();
  void WriteSampleDepth(uint8_t format);
  // The last write's result.
  HRESULT SequencerOff();

  const Cm2909Row& m_row;
  uint32_t m_window_width = 0;
  uint32_t m_window_height = 0;
  uint16_t m_ring_count = 0;
  uint32_t m_bandwidth_member = 100;
  uint8_t m_realtime_on = 0;
  bool m_cooler_on = false;  // set only once the cooler was switched on
};

}  // namespace ostrel::models::group3
