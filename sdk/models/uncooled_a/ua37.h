// The uncooled colour camera with a 2048 x 1536 sensor of 8-bit register addresses,
// written through camera register 0x1000 + address (Ua37): the full frame or the 2 x 2
// binned frame by index, frame length, shutter and line length in the sensor. Nothing
// of the sensor is read and no chip id is checked, at open or at start. Every start,
// depth change and still switch resets the sensor and writes its set-up again; a still
// is the second of two frames read.
//
// Not a row of CUa3010 (chip_3010.h): nothing of this sensor is read or checked, its 8-bit
// addresses go through camera register 0x1000 + address, and every start, depth change
// and still switch resets it and writes its set-up again.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread: the line lengths are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/chip_3037.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_a {

struct RowUa37 {
  FrameRow frame{};
};

extern const RowUa37 kUa37;

inline constexpr uint32_t kInitialLineUa37 = 3732;

// ---- Arithmetic -----------------------------------------------------------------------

struct ExposureUa37Result {
  uint32_t line_length = 0;  // the line length used: 4095 past 0x1FFFF lines
  uint32_t lines = 0;        // q
  uint32_t frame = 0;        // V
  uint32_t shutter = 0;      // S
  friend bool operator==(const ExposureUa37Result&, const ExposureUa37Result&) = default;
};
// n = trunc(t x K + 1424) (x 4 at index 1) over the line length; past 0x1FFFF lines the
// line length 4095. A line length of 0 takes 4095 at once (the frame's zero-divisor
// rule). Below 1608 lines the frame is 1608 and the shutter 1608 - q, else the frame q
// (at most 0x1FFFF) and shutter 0.
ExposureUa37Result ExposureUa37(uint32_t time_us, uint32_t line_length, uint8_t index, bool usb3, bool deep);
// i = (1.3 g - 100) / 3 into the 81-entry table, past it (i - 80) x 1024 + 959 in 16
// bits; gains below 100 % taken as 100 %.
uint16_t GainCodeUa37(uint32_t gain_percent);
uint32_t LineLengthUa37(uint16_t level);

// ---- Driver ----------------------------------------------------------------------------

class CUa37 : public UncooledModel<CUa37> {
 public:
  CUa37(const RowUa37& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa37() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written_line.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  HRESULT Sensor(uint8_t reg, uint16_t value) { return WriteSensorRegShortAddr(this, reg, value); }
  void WriteReadoutMode();
  void ResetSetup();
  void RunSensor();

  std::atomic<uint32_t> m_line_length{kInitialLineUa37};
  std::atomic<uint32_t> m_written_line{kInitialLineUa37};
};

}  // namespace ostrel::models::uncooled_a
