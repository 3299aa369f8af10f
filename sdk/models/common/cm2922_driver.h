// CM2922: the 1920 x 1080 colour camera on the older USB bridge (the C2630 base). The
// bridge is programmed by vendor requests of its own (bridge registers by request
// 0x51, the output format by request 0x11, the legacy start steps); the sensor has
// 8-bit registers at 16-bit addresses, written with the CMOS register request and
// read with its read request. The open only opens the device: the sensor's id is
// checked when the sensor starts. Frames carry no footer, and the base's packet check
// takes a last packet that comes up to 32 bytes short.
//
// Exposure, gain and line length are free functions answering register tables, so
// their cases need no device.
//
// Not a row of OlderBridgeCamera (older_bridge_camera.h), the C2630 cameras 1239 and 120F:
// CM2922 sends its own 70-row bridge table in place of the chip's 43-register programme,
// its exposure counts sixteenths of a line scaled by the readout, and its start, stop and
// still are its own functions, not the frame table's forms.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length is a relaxed atomic: auto exposure runs the exposure on the pipeline
// thread while the speed setter may change it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor_bases/c2630.h"
#include "models/frame/frame_row.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

inline constexpr uint16_t kCm2922SensorId = 0xCB17;
inline constexpr uint16_t kCm2922StartLineLength = 2000;

struct Cm2922Geometry {
  uint32_t width = 0;
  uint32_t height = 0;
};
// The output of resolution `index` (0: 1920 x 1080, 1: 960 x 540; others as 0).
Cm2922Geometry Cm2922GeometryOf(uint8_t index);

// The exposure of `time_us` at line length `line_length` and resolution `resolution`:
// the line step and the longest exposure of that line length, the line length the
// exposure needs, the lines, frame lines and exposure value (sixteenths of a line
// scaled by the resolution's readout), and the eleven sensor rows {register, value}.
struct Cm2922Exposure {
  uint32_t step_us = 0;
  uint32_t longest_us = 0;
  uint32_t line_length = 0;  // H': even, at most 0x1FFFF
  uint32_t lines = 0;        // N, at most 0xFFFF
  uint32_t frame = 0;        // F
  uint32_t value = 0;        // E, 20 bits
  std::array<uint16_t, 22> rows{};
};
Cm2922Exposure Cm2922ExposureOf(uint32_t line_length, uint8_t resolution, uint32_t time_us);

// The coarse (0x3E08) and fine (0x3E09) gain codes of `percent`.
struct Cm2922Gain {
  uint8_t coarse = 0;
  uint8_t fine = 0;
};
Cm2922Gain Cm2922GainOf(uint16_t percent);

// The line length of speed level `speed` at resolution `resolution`.
uint16_t Cm2922LineLength(uint16_t speed, uint8_t resolution);

// The sensor window rows (resolution 0 only; 8 rows) and the bridge window rows (9).
std::array<uint16_t, 16> Cm2922SensorWindow(uint32_t width, uint32_t height);
std::array<uint16_t, 18> Cm2922BridgeWindow(uint32_t width, uint32_t height);

// The bridge table (70 rows) and the sensor tables of the two resolutions (68 and 99
// rows), as {register, value} words.
std::span<const uint16_t> Cm2922BridgeTable();
std::span<const uint16_t> Cm2922SensorTable(uint8_t resolution);

// ---- Row -----------------------------------------------------------------------------

// The open of models that need no identity check: the device opened with neither the
// legacy initialisation nor the interface selection; its result. Other groups' models
// share it.
extern const OpenForm kOpenUsbOnly;

struct Cm2922Row {
  FrameRow frame;
};
extern const Cm2922Row kCM2922;

// ---- Driver --------------------------------------------------------------------------

class Cm2922Driver : public C2630, public PlUsb<Cm2922Driver> {
 public:
  Cm2922Driver(const Cm2922Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2922Driver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  // What tests read back.
  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  HRESULT InitSensor();
  HRESULT AwaitSensorId();
  void SetWindow(uint32_t width, uint32_t height);
  HRESULT WriteBridge(std::span<const uint16_t> rows);
  HRESULT WriteSensor(std::span<const uint16_t> rows);

  const Cm2922Row& m_row;
  int m_resolution_link = 0;
  std::atomic<uint16_t> m_line_length{kCm2922StartLineLength};
};

}  // namespace ostrel::models::group3
