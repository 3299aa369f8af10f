// CM2903 and CM2907: the cooled 4096 x 4096 monochrome cameras whose FPGA times the
// exposure itself (the driver sends microseconds, not lines), with full and 2 x 2
// readouts, 8/12/16-bit and dual-gain (HDR) samples, the I/O block's trigger logic and,
// on their receiver variants, a GPS block in a 132-byte footer. One class over two model
// rows: the rows differ in the gain register, the frame-rate bound and the HDR offsets
// of the 2 x 2 readout.
//
// Not a row of Cm2908Driver (the other group-3 camera whose FPGA times the exposure, with
// the same 132-byte GPS footer): the exposure goes out in microseconds over the precise
// frame rate alone, with two readouts and dual-gain samples, where CM2908 counts in its
// clock's ticks over a line length set by bandwidth, on one fixed window.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The GPS word is written at start and read by the frame read on the grab thread
// (the start precedes the stream), so it is a relaxed atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// What tells the two models apart.
struct Cm2903Model {
  bool gain_register = true;           // the gain goes to 0x5000; else E_NOTIMPL
  bool rate_per_resolution = true;     // the frame-rate bound per readout; else one formula
  bool binned_hdr_offsets = true;      // the 2 x 2 readout offsets K and B
};

// ---- Arithmetic ----------------------------------------------------------------------

// Sample bits register 0x0200 takes for a pixel format: 8 (RAW8), 12 (RAW12), else 16.
uint16_t Cm2903SampleBits(uint8_t format);
// The dual-gain formats (indexes 14 to 18) run at conversion gain 2.
bool Cm2903DualGain(uint8_t format);

// Exposure in microseconds as two halves, with the frame-rate value the camera paces by.
HwList Cm2903ExposureList(uint32_t time_us, uint32_t precise);

// The frame-rate bound in tenths of frames per second for the window height.
struct Cm2903RateInputs {
  uint8_t resolution = 0;
  uint8_t format = 0;
  uint32_t resolution_height = 4096;
  uint32_t window_height = 4096;
  uint32_t bandwidth = 100;
};
uint32_t Cm2903MaxPrecise(const Cm2903Model& model, const Cm2903RateInputs& in);
inline constexpr uint32_t kCm2903MinPrecise = 10;

// The HDR correction pair (0x1F0C, 0x1F0D) as register pairs.
HwList Cm2903HdrKbList(const Cm2903Model& model, uint8_t resolution, uint16_t k, uint16_t b);

// The region burst: 0x0B00 top, 0x0900 height, 0x0A00 left, 0x0800 width, 0x1F03 = 1.
HwList Cm2903RoiList(const RoiRect& rect);

// At least 128 x 16, on the 16 x 4 grid.
RoiRect Cm2903AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// Fan level to the fan-speed register 0x4C00 (level 0 stops the fan instead).
uint16_t Cm2903FanValue(int32_t level);

// ---- Rows ----------------------------------------------------------------------------

struct Cm2903Row {
  FrameRow frame;
  Cm2903Model model;
};
extern const Cm2903Row kCM2903;
extern const Cm2903Row kCM2907;

// ---- Driver --------------------------------------------------------------------------

class Cm2903Driver : public group2::SonyUsbDriver<Cm2903Driver>, public PlUsb<Cm2903Driver> {
 public:
  Cm2903Driver(const Cm2903Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2903Driver() override;

  // The footer by the GPS word the start read (hides the folder's form).
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera() { return S_OK; }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t format) override;
  // A record offering two formats is switched through here: the same format body.
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetBurstCount(uint16_t count) override;

  // What tests read back.
  uint16_t gps_word() const { return m_gps.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  HRESULT SwitchTriggerMode(bool on);
  HRESULT PulseIfSoftware();
  bool Binned() const { return m_resolution != 0; }
  uint32_t ResolutionHeight() const;

  const Cm2903Row& m_row;
  uint32_t m_bandwidth_member = 100;
  uint32_t m_window_height = 4096;
  std::atomic<uint16_t> m_gps{0};
  bool m_cooler_on = false;  // set only once the cooler was switched on
};

}  // namespace ostrel::models::group3
