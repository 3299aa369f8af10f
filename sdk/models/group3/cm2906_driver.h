// CM2906: the cooled 2048 x 2048 monochrome camera whose FPGA deserialises the sensor
// through an ADC link that is trained at every start and every change of bit class.
// Three line classes follow the pixel format (11-bit RAW8/RAW11, 11-bit HDR11HL, 12-bit
// for the rest), each with its own line length and exposure offset; the exposure is
// counted in lines and FPGA ticks; a frame memory ring with a real-time bypass; the I/O
// block's trigger logic with a priming frame when a trigger mode starts; HDR gain pair
// and K/B coefficients; sequencer; cooler, fan and heater.
//
// Not a row of CCooledD07 (the 2048 x 2048 camera of the same ADC design, common/
// hdr_2048.h): three line classes, HDR11HL apart from RAW8 / RAW11, where D07 has two
// (11-bit and 12-bit), each with its own exposure offset, on SonyUsbDriver rather than
// Family2048Model; a row there would take the third class and one frame for both.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The blanking is a relaxed atomic: the actual-exposure answer runs on the pipeline
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

// The line classes: A (RAW8, RAW11), B (HDR11HL), C (every other format).
enum class Cm2906Class : uint8_t { kA, kB, kC };
Cm2906Class Cm2906ClassOf(uint8_t format);
inline bool Cm2906Eleven(Cm2906Class c) { return c != Cm2906Class::kC; }
// The dual-gain formats (indexes 14 to 18) run at conversion gain 2.
bool Cm2906Hdr(uint8_t format);

// Line lengths in I/O ticks: for the exposure arithmetic and for the frame registers.
struct Cm2906Line {
  uint32_t exposure = 0;
  uint32_t frame = 0;
  double offset_us = 0;
};
Cm2906Line Cm2906LineOf(Cm2906Class c, uint32_t blanking);

// Whole lines of an exposure of `time_us` (rounded; 0 below the class offset or past 32 bits).
uint32_t Cm2906ExposureLines(Cm2906Class c, uint32_t blanking, uint32_t time_us);
// The exposure the sensor makes for a request of `time_us`.
uint32_t Cm2906ActualExposure(Cm2906Class c, uint32_t blanking, uint32_t time_us);
// The ten-triple exposure burst: lines, ticks, the rest of the frame.
HwList Cm2906ExposureList(Cm2906Class c, uint32_t blanking, uint32_t window_height, uint32_t time_us);
// A sequencer entry's exposure: seven triples.
HwList Cm2906SequencerExposureList(Cm2906Class c, uint32_t blanking, uint32_t window_height, uint32_t entry,
                                   uint32_t time_us);
// A sequencer entry's gain codes (0xEC42 takes a + 1, 0xEC43 b); gains below 100 % count as 100 %.
struct Cm2906GainCodes {
  uint16_t a = 0, b = 0;
  friend bool operator==(const Cm2906GainCodes&, const Cm2906GainCodes&) = default;
};
Cm2906GainCodes Cm2906SequencerGain(uint32_t percent);

// Horizontal blanking of speed `speed` (the USB 2 base times 4, 3, 2 or 1 on a USB 2 port).
uint16_t Cm2906Blanking(bool usb3, uint8_t resolution, uint8_t format, uint16_t speed);

// The frame-memory ring of a w x h window, counted in 16-bit words with a 4096-word
// margin, and the transfer blocks of one frame.
struct Cm2906Ring {
  uint16_t count = 0;
  HwList frames;  // 0xB600, 0xB800, 0xBA00, 0xBC00, 0xBE00
  HwList blocks;  // 0x5A00, 0x5C00, 0x5E00
};
Cm2906Ring Cm2906DdrFrames(uint32_t width, uint32_t height, bool deep, bool realtime);

// The six-triple window burst; the binned readout counts sensor lines twice.
HwList Cm2906WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The HDR gain pair as the four ADC writes (5-bit steps of 50 % from 100 %, 1 to 31).
HwList Cm2906HdrGainList(uint8_t format, uint16_t first, uint16_t second);
// The HDR K/B pair, saturated at the 16-bit registers.
HwList Cm2906HdrKbList(uint8_t format, uint16_t k, uint16_t b);

// The ADC set-up table of a line class (17 triples) and the low-noise set of class C (7).
std::span<const HwTriple> Cm2906AdcTable(Cm2906Class c);
HwList Cm2906LowNoiseSet(bool low_noise, bool global_reset, uint8_t conversion_gain);

// ---- Row -----------------------------------------------------------------------------

struct Cm2906Row {
  FrameRow frame;
};
extern const Cm2906Row kCM2906;

// ---- Driver --------------------------------------------------------------------------

class Cm2906Driver : public group2::SonyUsbDriver<Cm2906Driver>, public PlUsb<Cm2906Driver> {
 public:
  Cm2906Driver(const Cm2906Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2906Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera() { return S_OK; }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetActualExposureTime(uint32_t requested) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t format) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetHdrGain(uint16_t first, uint16_t second) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReloadSensor() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetBurstCount(uint16_t count) override;

  // What tests read back.
  uint32_t blanking() const { return m_blanking.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_count() const { return m_ring_count; }
  bool cooler_on() const { return m_cooler_on; }
  Cm2906Class line_class() const { return Cm2906ClassOf(m_pixel_format); }

 private:
  HRESULT InitSensor();
  HRESULT TrainAdcLink();
  HRESULT SetAdcBits(bool eleven);
  void ApplyResolutionWindow();
  HRESULT SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void ConfigDdrFrames(uint32_t width, uint32_t height);
  HRESULT ApplyTriggerMode(bool on);
  HRESULT FreeRun();
  HRESULT Prime();
  HRESULT PulseIfSoftware();
  uint8_t ConversionGainValue();
  uint32_t ResolutionWidth() const;
  uint32_t ResolutionHeight() const;

  std::atomic<uint32_t> m_blanking{16};
  uint32_t m_window_width = 2048;
  uint32_t m_window_height = 2048;
  uint16_t m_ring_count = 0;
  uint8_t m_realtime_on = 0;
  Cm2906Class m_applied_class = Cm2906Class::kA;  // the class the ADC link was last trained for
  bool m_cooler_on = false;  // set only once the cooler was switched on
};

}  // namespace ostrel::models::group3
