// The eighteen cameras of the 0x0577 sensor on the C2630 base (1377, 1379, 13A3, 1394,
// 13AB, 13A7, 13A8, 1397, 1398, 13A1, 139B, 1390, 1349, 134A, 13A5, 13A6, 137E, 137F):
// one sensor, one driver class over one row per camera. A row gives the resolution
// table, the window origin on the sensor array (by index for 13A7 and 13A5), the variant
// of the exposure, speed and interface-chip code (variant A for the cameras registered
// twice, a USB 3 record and a USB 2 one; variant B for those with one record), whether
// the image size is preset, and how a region change ends when the sensor never answers.
//
// The open only opens the device; the sensor's id (registers 0x0016/0x0017) is awaited
// at every sensor start and region change. Sensor registers are 8-bit at 16-bit
// addresses, written with the CMOS register request; the interface chip takes its
// 70-register programme by request 0x51. Frames carry no footer.
//
// Exposure, gain, line length and window are free functions answering register lists,
// so their cases need no device. Exposure, gain and speed lists hold the sensor's
// grouped parameters (0x0104 = 1) and release them in their closing row, which is
// written on every exit, also after a failed row.
//
// Not a row of CModel149B: the 0x0577 sensor holds at 0x0104 (not 0x3001), awaits its id
// at every region, and its exposure, speed and chip code have two variants.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length and image size are relaxed atomics: auto exposure runs the exposure
// on the pipeline thread while the speed setter or a region change may move them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor_bases/c2630.h"
#include "models/common/held_register_list.h"
#include "models/frame/frame_row.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

// ---- Rows ----------------------------------------------------------------------------

inline constexpr uint16_t kChipId0577 = 0x0577;
inline constexpr uint16_t kStartLineLength0577 = 5880;

// A: double-precision exposure at 420 (USB 3) or 168 clocks a microsecond, the line
// lengths by USB mode, interface register 0x275A by USB mode. B: rounded integer exposure
// at 168, its own line lengths, 0x275A = 9.
enum class Variant0577 : uint8_t { kA, kB };

struct Size0577 {
  uint16_t width = 0;
  uint16_t height = 0;
};
struct Origin0577 {
  uint16_t x0 = 0;
  uint16_t y0 = 0;
};

struct Row0577 {
  std::string_view label;  // the frame row of the class
  Variant0577 variant = Variant0577::kA;
  uint8_t resolutions = 3;  // 2: full and 2 x 2 only
  std::array<Size0577, 3> sizes{};
  std::array<Origin0577, 3> origin{};  // by resolution index
  // false: the image size is first set by the start's window (before it, speed and
  // exposure work from a size of 0).
  bool window_preset = true;
  // A region change whose sensor never answers its id answers 0x8007001F and lets the
  // stream it held go (legacy step 3); true: it also logs the time-out and turns the
  // sensor's streaming on.
  bool region_releases_stream = false;
};

// The rows, in the order of the class list above.
std::span<const Row0577> Rows0577();
const Row0577& Row0577Of(std::string_view label);  // "CModel1377" ...
// The frame row its label names.
const FrameRow& FrameRowOf(const Row0577& row);

// ---- Arithmetic ----------------------------------------------------------------------

// {register, value} words in write order.
using Pairs0577 = std::vector<uint16_t>;

struct Exposure0577 {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t halvings = 0;
  Pairs0577 rows{};  // 0x0104 = 1 ... 0x0104 = 0
};
// `usb3`: the record carries the USB 3 flag (variant A only reads it).
Exposure0577 ExposureOf0577(Variant0577 variant, bool usb3, uint32_t time_us, uint16_t line_length,
                            uint16_t height);

struct Gain0577 {
  uint16_t code = 0;
  Pairs0577 rows;
};
Gain0577 GainOf0577(uint16_t gain_percent);

// The line length speed `level` gives at `index` for an image `width` wide, raised to
// the index's minimum, and its list.
struct LineLength0577 {
  uint16_t line_length = 0;
  Pairs0577 rows;
};
LineLength0577 LineLengthOf0577(const Row0577& row, bool usb3, uint16_t level, uint8_t index, uint16_t width);

// The sensor's window (23 rows) and the interface chip's (11 rows) for an image of
// width x height at offset (x, y) of resolution `index`.
struct Window0577 {
  uint16_t x_start = 0, y_start = 0, x_end = 0, y_end = 0;
  Pairs0577 sensor;
  Pairs0577 bridge;
};
Window0577 WindowOf0577(const Row0577& row, uint8_t index, uint16_t width, uint16_t height, uint16_t x,
                        uint16_t y);

// The aligned region of `rect` at `index`: even rows, columns on multiples of 8, at
// least 320 x 32 (grown to the side with more room), all zero the whole resolution.
RoiRect AlignRoi0577(const Row0577& row, uint8_t index, const RoiRect& rect);

// The tables: PLL (17 pairs), set-up (204), mode (24), binning (10) of `index`, and the
// interface-chip programme (70) of the variant and USB mode.
std::span<const uint16_t> PllTable0577();
std::span<const uint16_t> SetupTable0577();
std::span<const uint16_t> ModeTable0577();
std::span<const uint16_t> BinningTable0577(const Row0577& row, uint8_t index);
std::array<uint16_t, 140> BridgeTable0577(Variant0577 variant, bool usb3);

// ---- Driver --------------------------------------------------------------------------

class CModel1377 : public C2630, public PlUsb<CModel1377>, private StepHooks {
 public:
  CModel1377(const Row0577& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1377() override;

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
  RoiRect AlignRoi(const RoiRect& rect) override;
  // The region write bWriteRoi runs (then raising the region event).
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Sensor start-up and its parts ------------------------------------------------
  HRESULT InitSensor();
  HRESULT ApplyRoi(const RoiRect& rect);
  HRESULT WriteWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y);
  HRESULT InitSensorRegs();

  // What tests read back.
  const Row0577& row() const { return m_row; }
  bool usb3() const;
  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t image_width() const { return m_width.load(std::memory_order_relaxed); }
  uint16_t image_height() const { return m_height.load(std::memory_order_relaxed); }

 private:
  HRESULT Body(const Step& step) override;
  HRESULT AwaitChipId(bool quiet);
  HRESULT WritePairs(std::span<const uint16_t> rows);
  HRESULT WriteHeld(std::span<const uint16_t> rows);
  // The mode table, then the binning table of the index, each ending at its first failure.
  HRESULT WriteModeTable();
  void WriteBinningTable();

  const Row0577& m_row;
  const FrameRow& m_frame;
  int m_resolution_link = 0;
  uint8_t m_still_index = 0;
  std::atomic<uint16_t> m_line_length{kStartLineLength0577};
  std::atomic<uint16_t> m_width{0};
  std::atomic<uint16_t> m_height{0};
};

// One class over the fourteen rows.
using CModel1379 = CModel1377;
using CModel13A3 = CModel1377;
using CModel1394 = CModel1377;
using CModel13AB = CModel1377;
using CModel13A7 = CModel1377;
using CModel13A8 = CModel1377;
using CModel1397 = CModel1377;
using CModel1398 = CModel1377;
using CModel13A1 = CModel1377;
using CModel139B = CModel1377;
using CModel1390 = CModel1377;
using CModel1349 = CModel1377;
using CModel134A = CModel1377;
using CModel13A5 = CModel1377;
using CModel13A6 = CModel1377;
using CModel137E = CModel1377;
using CModel137F = CModel1377;

}  // namespace ostrel::models::cmos_a
