// Cameras 149B (USB 3, twin 0x149C), 1499 (USB 3, twin 0x149A), 1475 and 1476 (USB 2):
// the 2688 x 1520 colour sensor with chip id 0x0608 at 0x3429 on the C2630 interface
// chip; cameras 14E3 and 1524 (USB 2): its sister sensor (chip id 0x3308 at 0x3CBC,
// registers at other addresses); camera 12AD (USB 3, twin 0x12AE): the 2592 x 1944
// sensor whose 0x302E answers 0x38 in its high byte.
//
// The seven share one register scheme: sensor registers from 0x3000 up (8-bit values at
// 16-bit addresses, the CMOS write request), a hold at 0x3001 around every group of
// timing writes, a 20-bit frame length, a line length and a shutter line counted back
// from the end of the frame. So they are one class over rows: the registers, the
// exposure factor and margins, the line lengths, the set-up tables and the interface
// chip's 0x275A are columns; the three sensors' window and start-up forms differ and
// are chosen by the row's sensor.
//
// Exposure, gain, line length, window and region are free functions answering register
// lists, so their cases need no device.
//
// Not a row of CModel1377: the 0x3001 hold, a 20-bit frame length, a shutter counted back
// from the frame's end, black level and conversion gain.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length and image height are relaxed atomics: auto exposure runs the exposure on
// the pipeline thread while the speed setter or a region change may store them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/sensor_bases/c2630.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

// {register, value} words in write order.
using Pairs149B = std::vector<uint16_t>;

enum class Sensor149B : uint8_t {
  k0608,  // 149B, 1499, 1475
  k3308,  // 14E3
  k38xx,  // 12AD
};

struct Size149B {
  uint16_t width = 0;
  uint16_t height = 0;
};

// Line lengths by speed level (0, 1, 2 and above) and resolution index (0-3, above: 3).
using LineTable149B = std::array<std::array<uint16_t, 4>, 3>;

struct Row149B {
  FrameRow frame;
  Sensor149B sensor = Sensor149B::k0608;
  std::span<const Size149B> resolutions;
  // Identity at the sensor start.
  uint16_t chip_reg = 0x3429;
  uint16_t chip_id = 0x0608;
  uint8_t bridge_275a = 1;  // the interface chip's pair 61
  // Registers.
  uint16_t frame_reg = 0x3030;    // three: bits 0-7, 8-15, 16-19
  uint16_t line_reg = 0x3034;     // low, high byte
  uint16_t shutter_reg = 0x3058;  // three: low, high, 0 (or bits 16-19 with shutter_20bit)
  uint16_t gain_reg = 0x30E8;     // code bits 0-7, bits 8-10
  uint16_t cg_reg = 0x3019;
  bool shutter_20bit = false;
  // Exposure: lines = t x factor / L + 0.5; frame floor = mul x H + add (its own at
  // index 1); the margin between frame and shutter (its own at index 0).
  double factor = 66.0;
  uint16_t floor_mul = 1, floor_add = 130;
  uint16_t floor_mul_1 = 1, floor_add_1 = 130;
  uint16_t margin_0 = 3, margin = 3;
  // Line lengths; a USB 2 record takes `usb2`, or `usb3` scaled (index 0, others) when
  // the scales are non-zero.
  LineTable149B usb3{};
  LineTable149B usb2{};
  std::array<double, 2> usb2_scale{};
  std::span<const uint16_t> setup_a{};  // 26 values over the shared registers (12AD too)
  // The sensor's set-up table B and mode table where the camera's differ (empty: the
  // sensor's own).
  std::span<const uint16_t> setup_b{};
  std::span<const uint16_t> mode{};
  // 14E3 writes its black level at the start and by its own rows; 1524 leaves it to the
  // base.
  bool own_black_level = false;
  uint16_t start_line_length = 2000;
  uint16_t start_height = 1520;
};

extern const Row149B kCModel149B;
extern const Row149B kCModel1499;
extern const Row149B kCModel1475;
extern const Row149B kCModel14E3;
extern const Row149B kCModel12AD;
extern const Row149B kCModel1476;
extern const Row149B kCModel1524;

// ---- Arithmetic ------------------------------------------------------------------------

struct Exposure149B {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  Pairs149B rows;  // inside the hold: shutter (3), frame length (3)
};
// The exposure of `time_us` at line length `line_length`, image height `height` and
// resolution `index`.
Exposure149B ExposureOf149B(const Row149B& row, uint32_t line_length, uint32_t height,
                            uint8_t index, uint32_t time_us);

// The gain code (0.3 dB steps, the frame's floor at unity) and the rows inside the hold;
// 14E3 with its conversion gain on scales the gain by 3.24 and writes 0x3030 first.
uint16_t GainCode149B(uint16_t percent);
Pairs149B GainRows149B(const Row149B& row, uint16_t percent, uint8_t conversion_gain);

// The line length of speed `level` at resolution `index` on a USB 3 or USB 2 record.
uint16_t LineLengthOf149B(const Row149B& row, uint16_t level, bool usb3, uint8_t index);

// The sensor's window rows (no hold; empty on 12AD at index 1 and up) and the interface
// chip's nine crop rows for an image of w x h at offset (x, y).
struct Window149B {
  Pairs149B sensor;
  Pairs149B bridge;
};
Window149B WindowOf149B(const Row149B& row, uint8_t index, uint16_t w, uint16_t h, uint16_t x,
                        uint16_t y);

// The region the camera is given for `in` at resolution `index`.
RoiRect AlignRoi149B(const Row149B& row, uint8_t index, const RoiRect& in);

// ---- Tables --------------------------------------------------------------------------------

std::span<const uint16_t> SetupTableA149B(const Row149B& row);  // 26 pairs (none on 14E3)
std::span<const uint16_t> SetupTableB149B(const Row149B& row);  // 78, 128 (14E3's one table), 66
std::span<const uint16_t> ModeTable149B(const Row149B& row);    // 10, 17, 8
std::span<const uint16_t> WindowModeTable149B(const Row149B& row, uint8_t index);
// The 0x0608 sensor's mode and window-mode tables as the region write's one walk (31 pairs).
std::span<const uint16_t> ModeAndWindowTable149B();
// The sensor's start rows after the window (register 0xFFFF sleeps).
std::span<const uint16_t> StartTable149B(const Row149B& row);
// The interface chip's programme with the row's 0x275A.
std::span<const uint16_t> BridgeTable149B(const Row149B& row);
// The identity wait of the sensor start (`quiet`: the region write's, without lines).
OpenForm IdentityForm149B(const Row149B& row, uint8_t read_request, bool quiet);

// ---- Driver --------------------------------------------------------------------------------

class CModel149B : public C2630, public PlUsb<CModel149B>, private StepHooks {
 public:
  CModel149B(const Row149B& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CModel149B() override;

  // ---- What PlUsb takes from the sensor class ------------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations ---------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots -----------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // The region write with its result (WriteRoiRegisters drops it, as its caller would).
  HRESULT ApplyRoi(const RoiRect& rect);
  HRESULT InitSensor();

  const Row149B& row() const { return m_row; }
  uint16_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint16_t image_height() const { return m_height.load(std::memory_order_relaxed); }
  uint16_t image_width() const { return m_width.load(std::memory_order_relaxed); }
  bool Usb3() const;

 private:
  Size149B SizeOf(uint8_t index) const;
  // The rows between the hold and its release; the release runs on every exit.
  HRESULT WriteHeld(const Pairs149B& rows);
  HRESULT WriteSensor(std::span<const uint16_t> rows);
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  HRESULT AwaitChipId(bool quiet);
  HRESULT InitSensorRegs();
  HRESULT WriteBlackLevel(uint16_t level);
  HRESULT ApplyRoi0608(const Size149B& size, uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  // StepHooks: the still form's bodies and the conversion-gain source.
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row149B& m_row;
  int m_resolution_link = 0;
  uint8_t m_still_target = 0;
  std::atomic<uint16_t> m_line_length;
  std::atomic<uint16_t> m_width{2680};
  std::atomic<uint16_t> m_height;
};

// One class over the seven rows.
using CModel1499 = CModel149B;
using CModel1475 = CModel149B;
using CModel14E3 = CModel149B;
using CModel12AD = CModel149B;
using CModel1476 = CModel149B;
using CModel1524 = CModel149B;

}  // namespace ostrel::models::cmos_a
