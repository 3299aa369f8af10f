// Camera 1251: the 1920 x 1080 sensor of chip id 0xB200 (cameras 10FF, 10FE, 1219) behind
// the C2630 interface chip instead of a camera FPGA. The open starts the interface chip
// (legacy step 2 and its 42-register table, request 0x51) and waits up to 2 s for the
// sensor's id; the start resets the sensor, loads its tables, sets the line length of the
// speed level, gives the interface chip its timing record and packet format and starts
// the sensor. Frame and line length live in sensor registers (48 clocks a microsecond);
// frames are 8-bit, width x height bytes, no trailer. Trigger, region, black level and
// conversion gain are the C2630 base's forms.
//
// Not a row of CModel10FF (same sensor): the C2630 chip replaces the camera FPGA, so frame
// and line length are sensor registers and the chip's timing joins the start.
//
// Threads: the camera object serialises open, start, stop and settings; the line length
// is a relaxed atomic (auto exposure runs on the pipeline thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor_bases/c2630.h"
#include "models/common/bridge.h"
#include "models/frame/frame_row.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_a {

inline constexpr uint32_t kWidth1251 = 1920;
inline constexpr uint32_t kHeight1251 = 1080;
inline constexpr uint16_t kStartLineLength1251 = 5280;

// The line length of speed level `level`: 7500 at 1, 5280 at 2, 10560 at 0 and above 2.
uint16_t LineLength1251(uint16_t level);

// The exposure of `time_us` at line length `line_length`: lines in 48 clocks a
// microsecond, the frame length (at least 1125) and the shutter, and the eight sensor
// pairs (hold, frame length, shutter, release).
struct Exposure1251 {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  std::array<uint16_t, 16> rows{};
};
Exposure1251 Exposure1251Of(uint32_t time_us, uint32_t line_length);

// The interface chip's timing record at line length `line_length`.
BridgeTiming Timing1251(uint16_t line_length);

// The interface table (42 pairs), and the sensor's tables I (10) and J (4 rows, two waits).
std::span<const uint16_t> InterfaceTable1251();
std::span<const uint16_t> TableI1251();
std::span<const uint16_t> TableJ1251();

struct Row1251 {
  std::string_view label;  // the frame row's label in this folder's frame rows
};
const Row1251& RowCModel1251();  // record 855

class CModel1251 : public C2630, public PlUsb<CModel1251> {
 public:
  CModel1251(const Row1251& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1251() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  // The timing record's 27 interface-chip writes (the first failure ends them
  // silently), then the packet format, whose result it answers.
  HRESULT SetInterfaceTiming(const BridgeTiming& timing);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  HRESULT InitSensor();

  int m_resolution_link = 0;
  std::atomic<uint16_t> m_line_length{kStartLineLength1251};
};

}  // namespace ostrel::models::cmos_a
