// The uncooled colour camera with a 2048 x 1536 sensor reached only on its own 16-bit
// I2C addresses, which identifies itself by 0x3484 = 0x23 and 0x3485 = 0x01 (Ua12).
// The sensor keeps frame length, shutter and line length; index 1 is a second readout
// mode of 1920 x 1080 (chosen by 0x2000), not a binned one. No window: the frame size
// follows from the index alone.
//
// The open checks nothing of the sensor; every start waits up to 2 s for its
// identification and writes the whole set-up again; the stop only puts it in standby.
//
// Not a row of CUa3037 (chip_3037.h), the same open and start wait: no reset before the
// wait, index 1 is a readout mode of its own (0x2000) with its exposure factor, not a
// binned frame, and no trigger. uncooled_c's camera 10C7 is a row of this class.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length is a relaxed atomic, read once per exposure.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/chip_3037.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_a {

// What sets the cameras on this sensor apart: the exposure factor of the full frame
// (index 1's is 30.5 on each), the line lengths of speed levels 0 to 2, the readout
// mode's pairs by index, the list written before the speed (list C) and whether every
// region is the whole frame of the resolution (the camera sends whole frames, which the
// pipeline then cuts) or the sensor base's alignment.
struct RowUa12 {
  FrameRow frame{};
  double full_frame_factor = 22.18;
  std::array<uint32_t, 3> line_bases{3360, 2240, 1120};
  std::array<std::span<const uint16_t>, 2> list_a{};
  std::span<const uint16_t> list_c{};
  bool whole_frame_region = false;
};

extern const RowUa12 kUa12;

inline constexpr SensorIdRead kSensorIdUa12[] = {{0x3484, 0x23}, {0x3485, 0x01}};
inline constexpr SensorIdPoll kSensorPollUa12{.ids = kSensorIdUa12};
inline constexpr uint32_t kInitialLineUa12 = 3360;

// The sensor's 70-pair set-up (list B of the start), written as well by the colour camera
// with on-camera processing on the same sensor (chip id 0x123A at its board).
inline constexpr uint16_t kSensorSetupUa12[] = {
    0x3012, 0x0E, 0x3013, 0x01, 0x309D, 0x82, 0x309F, 0x01, 0x30B3, 0x91, 0x3021, 0x08, 0x3024, 0x08,
    0x3027, 0x08, 0x30F0, 0x0E, 0x30F1, 0x01, 0x30F4, 0x0E, 0x30F5, 0x01, 0x30F8, 0x0E, 0x30F9, 0x01,
    0x3106, 0x07, 0x3107, 0x00, 0x3108, 0x00, 0x3109, 0x00, 0x310A, 0x00, 0x310B, 0x00, 0x3110, 0xF2,
    0x3111, 0x03, 0x3112, 0xEB, 0x3113, 0x07, 0x3114, 0xED, 0x3115, 0x07, 0x3126, 0x91, 0x3133, 0x12,
    0x3134, 0x10, 0x3135, 0x12, 0x3136, 0x10, 0x313A, 0x0C, 0x313B, 0x0C, 0x313C, 0x0C, 0x313D, 0x0C,
    0x3140, 0x00, 0x3141, 0x00, 0x3144, 0x1E, 0x3149, 0x55, 0x314B, 0x99, 0x314C, 0x99, 0x3154, 0xE7,
    0x315A, 0x04, 0x3179, 0x94, 0x317A, 0x06, 0x3201, 0x3C, 0x3202, 0x01, 0x3203, 0x0E, 0x3213, 0x05,
    0x321F, 0x05, 0x325F, 0x03, 0x3269, 0x03, 0x32B6, 0x03, 0x32BA, 0x01, 0x32C4, 0x01, 0x32CB, 0x01,
    0x32D9, 0x80, 0x32DC, 0xB0, 0x32DD, 0x13, 0x332A, 0xFF, 0x332B, 0xFF, 0x332C, 0xFF, 0x332D, 0xFF,
    0x332E, 0xFF, 0x332F, 0xFF, 0x3335, 0x50, 0x3336, 0x80, 0x3337, 0x1B, 0x333C, 0x01, 0x333D, 0x03};

// ---- Arithmetic -----------------------------------------------------------------------

// Lines = trunc(t x T / (L / 2.46) + 0.5) with T `full_frame_factor` (30.5 at index 1),
// 0 past 32 bits and for L 0, then 1; counted back from 1920 (1780 at index 1) with
// margin 10, the frame length capped at 0x1FFFF: what the sensor's 17-bit frame
// register holds.
ShutterTiming ExposureUa12(uint32_t time_us, uint32_t line_length, uint8_t index, double full_frame_factor = 22.18);
// The eleven pairs: the hold 0x3001, V - 1 at 0x3103-0x3105, V at 0x3018-0x301A, the
// shutter at 0x301E-0x3020, the hold's release.
HwList ExposureListUa12(const ShutterTiming& timing);
// The gain in tenths of a decibel at 0x3014 / 0x3015 inside the hold.
HwList GainListUa12(uint32_t gain_percent);
// `bases` by level (level 2 takes level 1's on USB 2 in high depth), 1400 past level 2;
// x 4 on USB 2. Ua12's bases are 3360, 2240, 1120.
uint32_t LineLengthUa12(uint16_t level, bool usb3, bool deep, const std::array<uint32_t, 3>& bases = {3360, 2240, 1120});
HwList LineListUa12(uint32_t line_length);

// ---- Driver ----------------------------------------------------------------------------

class CUa12 : public UncooledModel<CUa12>, public StepHooks {
 public:
  CUa12(const RowUa12& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa12() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  RoiRect AlignRoi(const RoiRect& rect) override;

  HRESULT InitSensor();
  void ShutdownCamera();

  const RowUa12& row() const { return m_row; }

  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  const RowUa12& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineUa12};
  // Set once the sensor identified itself at start, cleared at stop: a sensor that never
  // answered is not written by the stop.
  bool m_identified = false;
};

}  // namespace ostrel::models::uncooled_a
