// The colour cameras with on-camera processing on the 0x250A sensor: Oc06 (2448 x 2048,
// binned 1216 x 1024; the colour twin of Ua15), Oc19 (4096 x 2160, binned 2048 x 1080)
// and Oc24 (4096 x 3000, binned 2048 x 1500), both on Ua21's programming. They program
// the sensor as their uncooled twins do (the exposure, gain, region alignment, readout
// words and start around the tables are the twins' bodies); what differs are row values:
// the start tables, the line lengths, the camera window's offsets, the processor set-up
// at the end of the start and the trailer. Oc06 reads no version word at open (the
// query reads 0xFEFF each time) and always sends a 52-byte trailer that is never
// decoded; Oc19 and Oc24 keep the word of their open: 0x0500-0x0FFF give the readout
// register 0x2000 and the camera window in units of 4 pixels, 0x0202-0x0FFF the 0xEE00
// write and the 60-byte trailer with time stamp (86.401 MHz) and sequence number.
//
// Not a row of CUa264a (chip_264a.h), whose processor rows are the other processing
// twins of uncooled cameras: it runs the 0x250A sensor's bodies of Ua15 / Ua21 (exposure,
// readout words, the paged black level), where 0x264A runs those of Ua11 / Ua14.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure shares with speed and window are relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/chip_250a.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

// The line lengths of one speed level: USB 3 at index 0 (8 bits, deep) and at the binned
// index; USB 2 at index 0 and at the binned index (8 bits, deep each).
struct Speed250aIsp {
  uint16_t usb3_full[2];
  uint16_t usb3_binned;
  uint16_t usb2_full[2];
  uint16_t usb2_binned[2];
};

// The camera window 0xA200-0xA800 of the two indexes: index 0 starts at column
// `full_column` (`fine_column` in units of 4 pixels) and row `full_row`; the binned
// index at (x + `column_offset`) and y + `row_offset`.
struct CameraWindow250aIsp {
  uint16_t full_column = 1;
  uint16_t fine_column = 2;
  uint16_t full_row = 16;
  uint16_t column_offset = 8;
  uint16_t row_offset = 14;
  uint16_t sensor_height_extra = 8;  // the sensor window's h + this
  bool single_writes = false;        // the camera's words one by one, not in the sensor's list
};

struct Row250aIsp {
  FrameRow frame{};
  // The twin's sensor values: clock, margins, binned frame length, smallest offset,
  // region grid and full size (its own frame row left empty: `frame` is this camera's).
  uncooled_a::Row250a sensor{};
  ProcessorRow processor{};
  uint32_t binned_width = 0, binned_height = 0;
  std::span<const Step> start{};
  std::span<const Speed250aIsp> speeds{};
  Speed250aIsp other{};  // levels past the table
  CameraWindow250aIsp window{};
  bool version_word = true;  // false: no version word kept, no version range (Oc06)
  bool black_level = false;
};

extern const Row250aIsp kOc06;
extern const Row250aIsp kOc19;
extern const Row250aIsp kOc24;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of `level` on a USB 3 or USB 2 record at index 0 or the binned index,
// 8 bits or deep, from the row's table (its `other` row past the table).
uint32_t LineLength250aIsp(const Row250aIsp& row, uint16_t level, bool usb3, uint8_t resolution,
                           bool deep);

// The camera window of `resolution`: width in units of 8 pixels (4 when `fine`), height,
// then the row's start column and row; nothing for an index past 1.
HwList CameraWindowList250aIsp(const CameraWindow250aIsp& form, bool fine, uint8_t resolution,
                               uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The black-level words: 8-bit samples count 16 times (kept in 16 bits); the low byte at
// page 4 address 0x54, bits 8-11 at 0x55.
HwList BlackLevelList250aIsp(uint16_t level, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class COc250a : public uncooled_a::UncooledModel<COc250a>, public StepHooks {
 public:
  COc250a(const Row250aIsp& row, const ModelRecord* model, Implcfg* config,
          const std::string& path);
  ~COc250a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // Oc19 and Oc24: the two words, the second's result answered; Oc06 has none.
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The readout words of the index (0x2000 first in the sensor range), then the index's
  // whole window; nothing answered.
  void WriteReadoutMode();
  // Index 0 keeps H and writes the sensor's window with the camera's; then the speed
  // again with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row250aIsp& row() const { return m_row; }
  uint8_t resolution() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  // The processor range (0xEE00, stamped trailer) and the sensor range (0x2000, fine window).
  bool in_range() const { return m_row.version_word && VersionInRange(m_row.processor, m_version); }
  bool fine_window() const {
    return m_row.version_word && uncooled_a::VersionInRange264a(m_version);
  }

 private:
  struct Size {
    uint32_t width, height;
  };
  Size SizeOf(uint8_t resolution) const;

  const Row250aIsp& m_row;
  std::atomic<uint32_t> m_line_length{uncooled_a::kInitialLine250a};
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::onboard_isp
