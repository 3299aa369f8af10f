// CM2917: the cooled short-wave infrared camera whose image is a mosaic of nine
// 2560 x 2048 sensors, three across and three down (one 7680 x 6144 frame). The camera
// sends the nine sensor images one after another, each line by line; the driver places
// them into the mosaic block by block while the transfer runs (OnGrabPacket through the
// frame's bounded placement). 8- and 12-bit samples, and a dual-gain format whose frame
// pairs the driver merges into one 16-bit frame; an optional GPS block in a 132-byte
// footer; a timed trigger; cooler, four-level fan and heater.
//
// Sensor registers are reached through the FPGA's window as on CM2913 (camera register
// 0x10HH, value (LL << 8) | D); register lists go out as the camera's triple request.
//
// Not a row of Cm2913Driver (the same window form): the nine-sensor mosaic placed block
// by block in OnGrabPacket, the dual-gain frame pairs merged into one 16-bit frame, the
// timed trigger and the GPS footer are this camera's own computations.
//
// Threads: the camera object serialises open, start, stop and settings. OnGrabPacket
// runs for each completed block during a frame read and counts blocks atomically; the
// placement state belongs to the frame being read (set up before its read starts). The
// GPS word is written at start and read by the frame read, so it is a relaxed atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/packet_placement.h"
#include "models/frame/pl_usb.h"
#include "models/frame/trailer_form.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// ---- Mosaic geometry and placement ----------------------------------------------------

inline constexpr uint32_t kCm2917SensorWidth = 2560;
inline constexpr uint32_t kCm2917SensorHeight = 2048;
inline constexpr uint32_t kCm2917SensorsAcross = 3;
inline constexpr uint32_t kCm2917Pitch = 7680;  // pixels of one mosaic line
inline constexpr uint32_t kCm2917Height = 6144;
inline constexpr uint32_t kCm2917SecondFrame = 0x10000;  // frame flag: the second frame of a pair

// Bytes per pixel the placement uses for a pixel format: 1 for RAW8 and 9, 3 for the
// three-sample formats, 2 for the others.
uint32_t Cm2917BytesPerPixel(uint8_t format);
// Sensor lines of `bytes_per_pixel`-byte pixels placed as tiles of the mosaic.
PlacementLayout Cm2917Layout(uint32_t bytes_per_pixel);
// Where the placement stores stream byte `offset`.
uint64_t Cm2917PlacedOffset(const PlacementLayout& layout, uint64_t offset);
// The footer of a read whose pixels end at stream byte `pixel_bytes`, decoded where
// the placement put it in `buffer`: counter, time stamp, GPS block, and flag
// kCm2917SecondFrame when the footer's byte (length - 5) is set. False, with `info`
// untouched, when the footer does not lie inside the buffer.
bool Cm2917DecodeFooter(const TrailerForm& form, std::span<const uint8_t> buffer, const PlacementLayout& layout,
                        uint64_t pixel_bytes, PlbFrameInfo& info);

// ---- Arithmetic ----------------------------------------------------------------------

struct Cm2917Timing {
  uint32_t line_length = 4312;
  uint32_t precise = 1;
  uint32_t min_frame = 2140;
  bool hdr_pair = false;  // two camera frames per delivered frame
  double io_clock = 50.0;
};
struct Cm2917Exposure {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  HwList list;  // the 18 triples
};
Cm2917Exposure Cm2917ExposureOf(const Cm2917Timing& timing, uint32_t time_us);

// The gain pair of the dual-gain format: both sensor gain registers between the hold rows.
HwList Cm2917HdrGainList(uint32_t first_percent, uint32_t second_percent);

// The line length at 100 %: by depth and USB speed, halved in trigger mode.
uint32_t Cm2917BaseLine(bool usb3, bool deep, bool trigger);
// Frame-rate bound in 0.1 frame per second.
uint32_t Cm2917MaxPrecise(bool trigger, uint32_t line_length, uint32_t min_frame, bool hdr_pair);

// The dual-gain merge over `first` (replaced) and `second`, 16-bit samples: a second
// sample below the threshold passes; else K x first - B, 0 at or below 0, 0xFFFF above
// 0x7FFF80, otherwise shifted right by 7. In 64 bits: K comes from the caller.
void Cm2917MergeHdr(std::span<uint16_t> first, std::span<const uint16_t> second, uint16_t k, uint16_t b,
                    uint16_t threshold);

// The frame pair of the dual-gain format: `read` into `first` until a frame without the
// second-frame flag arrives, then into `second` until one with it arrives, each at most
// kCm2917PairTries reads (then 0: no frame, the next frame step tries again). A read
// answering other than 1 ends the pair with its answer. Flags are cleared before each
// read.
inline constexpr int kCm2917PairTries = 4;
int32_t Cm2917ReadPair(const std::function<int32_t(PlbFrame&)>& read, PlbFrame& first, PlbFrame& second);

// ---- Rows ----------------------------------------------------------------------------

struct Cm2917Row {
  FrameRow frame;
};
extern const Cm2917Row kCM2917;

// ---- Driver --------------------------------------------------------------------------

class Cm2917Driver : public group2::SonyUsbDriver<Cm2917Driver>, public PlUsb<Cm2917Driver> {
 public:
  Cm2917Driver(const Cm2917Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2917Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Frames ------------------------------------------------------------------------
  // One mosaic frame; in the dual-gain format a merged pair.
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  bool OnGrabPacket(GrabPlan& plan, uint32_t index) override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetHdrGain(uint16_t first, uint16_t second) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t format) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetTimedTriggerNum(uint32_t count) override;
  HRESULT SetTimedTriggerHigh(uint32_t index, uint64_t time) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // What tests read back.
  uint16_t gps_word() const { return m_gps.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return m_line; }
  uint32_t base_line() const { return m_base_line; }
  bool cooler_on() const { return m_cooler_on; }
  bool pair_buffer_held() const { return m_pair_buffer != nullptr; }
  uint16_t hdr_first_gain() const { return m_hdr_first; }
  uint16_t hdr_second_gain() const { return m_hdr_second; }

 private:
  bool HdrPair() const;
  bool Deep() const { return m_pixel_format != 0; }
  HRESULT InitSensor();
  HRESULT SetSensorTriggerMode(uint16_t mode);
  HRESULT SoftwarePulse();
  int32_t ReadMosaicFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop);

  uint32_t m_line = 488;
  uint32_t m_min_frame = 2056;
  uint32_t m_base_line = 488;
  std::atomic<uint16_t> m_gps{0};
  uint16_t m_hdr_first = 100;
  uint16_t m_hdr_second = 1800;
  bool m_cooler_on = false;
  // The frame being read: its placement (read by OnGrabPacket) and buffer size.
  PlacementLayout m_layout;
  PlacementState m_place;
  uint64_t m_place_capacity = 0;
  // The second frame of a dual-gain pair: allocated on first use, released by the stop.
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> m_pair_buffer;
};

}  // namespace ostrel::models::group3
