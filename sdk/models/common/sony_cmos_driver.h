// The family-A driver of the rows that share one sensor register scheme (A1, A7, A8,
// A9): a sensor at I2C address 0x34 with the hold register 0x3001, 0.3 dB gain steps,
// the shutter counted back from the frame length, and a frame-memory ring in the
// camera. One class serves the four rows; what differs is the constexpr row below.
//
// The class is the model's sensor class: CSonyCmos first (the USB device part), then
// its pipeline part PlUsb. Its members keep the line period and the window between
// calls; every window change re-runs the speed setter (ring, line period, exposure).
//
// Runs on it besides the four rows: CooledSonyDriver (A2, A3, A4) and group 1's
// StillDriver (rows A5 and A6).
//
// Threads: not locked; the camera object serialises the calls (see PlBase and CUsb).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/sensor_bases/csony.h"
#include "models/frame/chip_id_poll.h"
#include "models/common/family_a_timing.h"
#include "models/common/family_a_tables.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/roi_align.h"

namespace ostrel {

// Line periods of one speed level: [high depth] at index 0 and binned (USB3), and the
// USB2 values at index 0 and binned.
struct LinePeriods {
  std::array<uint32_t, 2> usb3;
  std::array<uint32_t, 2> usb3_binned;
  std::array<uint32_t, 2> usb2;  // [binned]; doubled at high depth (A9: x 9 instead)
};

// The sensor window of a row. Index 0: sensor registers x, width, y, height from
// `x_reg` (13-bit values split low byte / 5 bits) and FPGA 0x0A00/0x0B00 constants.
enum class BinnedWindow : uint8_t {
  kNone,          // the row has no binned readout
  kConstants,     // binned: the sensor registers with doubled values, FPGA constants
  kShiftedStart,  // binned: FPGA 0x0A00 = x >> 2, 0x0B00 = y + 10 (A7)
  kFpgaOnly,      // binned: no sensor register, 0x0A00 = (x + 4) >> 2, 0x0B00 = y + 20 (A9)
};
struct WindowRule {
  uint16_t x_reg;       // 0x303C (A9: 0x3040); width, y and height follow
  uint32_t width_add;   // sensor width = w + this
  uint32_t y_mul;       // sensor y = y x this (A9 counts half lines)
  uint32_t height_mul;  // sensor height = h x this + height_add
  uint32_t height_add;
  std::array<uint16_t, 2> start;         // FPGA 0x0A00, 0x0B00 at index 0
  BinnedWindow binned;
  bool binned_sensor_doubled;            // A8: the four values doubled in the binned readout
  bool binned_sizes_doubled;             // A4: x, w, y and h doubled before the additions
  std::array<uint16_t, 2> binned_start;  // kConstants
};

// The register tables a row's shared start-up and conversion-gain bodies send
// (family_a_tables.h holds the data).
struct SonyTables {
  std::array<std::span<const HwTriple>, 2> before;     // start-up tables before the common one (A9)
  std::span<const HwTriple> common;
  std::array<std::span<const HwTriple>, 2> mode;       // mode block rows after FPGA 0x0400, [binned]
  std::array<std::span<const HwTriple>, 2> mode_deep;  // their high-depth forms; empty: as `mode`
  std::span<const HwTriple> cg_normal;                 // empty: the row has no conversion-gain blocks
  std::span<const HwTriple> cg_hdr;
  bool cg_exposure_first;  // A7, A8: the exposure re-applied before the block is sent
};

// How a row writes its black level (sensor 0x30DC/0x30DD, A1 also FPGA 0x1F10; A9
// 0x30E2/0x30E3) and what it writes with the HDR conversion gain.
enum class BlackLevelForm : uint8_t { kA1, kA7, kA8, kA9 };

// The trailers of family A, by the clock of their time stamps (ticks per microsecond):
// 68 bytes with the counter at 48 and the stamp at 56; A4's 132 bytes while its
// position receiver is on; A5's and A6's 60 bytes with the two fields traded.
inline constexpr TrailerForm kTrailer180{.length = 68, .divisor = 180.0};
inline constexpr TrailerForm kTrailer10041{.length = 68, .divisor = 100.41};
inline constexpr TrailerForm kTrailer100{.length = 68, .divisor = 100.0};
inline constexpr TrailerForm kTrailer100Gps{.length = 132, .divisor = 100.0, .gps_at = 64};
inline constexpr TrailerForm kTrailer10286{.length = 60, .counter_at = 56, .stamp_at = 48, .divisor = 102.86};

struct SonyCmosRow {
  const char* name;
  FamilyAOpen open;
  const TrailerForm* trailer;
  const SonyExposureRule* exposure;
  uint16_t gain_low_reg;   // 0x3070 (A9: 0x3090)
  uint32_t gain_high_mask;
  bool gain_has_cg;        // the 1.67 factor of the high conversion gain
  uint32_t caps;           // added to the USB base's capability word
  uint32_t line_period;    // initial members
  uint32_t window_height;
  std::array<LinePeriods, 4> speeds;  // levels 0, 1, 2, every other
  bool usb2_times9;
  RoiGrid grid;            // index 0
  RoiGrid binned_grid;
  WindowRule window;
  std::array<uint8_t, 2> sensor_mode;  // sensor 0x3014, 0x3015 at start-up; {0, 0}: none
  uint32_t start_wait_ms;              // before the start-up (A9)
  const SonyTables* tables;            // null: the row's driver sends its own lists
  bool common_twice;                   // the common table sent again after the window
  BlackLevelForm black_level;
  bool sensor_temperature;             // A8: temperature at 0x1F09 and SetHdrKb
};

// The black-level list of a row for level `b` (already scaled to the output depth).
HwList SonyBlackLevelList(BlackLevelForm form, uint32_t b, bool high_depth, bool hdr);
// A8's HDR gain (K) and offset (B) list.
HwList A8HdrKbList(uint16_t k, uint16_t b);

extern const SonyCmosRow kRowA1;
extern const SonyCmosRow kRowA7;
extern const SonyCmosRow kRowA8;
extern const SonyCmosRow kRowA9;

class SonyCmosDriver : public CSonyCmos, public PlUsb<SonyCmosDriver> {
 public:
  SonyCmosDriver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~SonyCmosDriver() override;

  // ---- What PlUsb takes from the sensor class (rows with their own forms override) ----
  virtual HRESULT OpenDevice();
  virtual FrameReadPlan FrameRead();

  // ---- Handle operations ------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots --------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;  // A8
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;       // A8
  HRESULT SetConversionGain(int32_t mode) override;         // A1, A7, A8

  // ---- Shared bodies (later groups reuse them) ---------------------------------------
  // Writes the sensor window and re-runs the speed setter with force.
  void WriteWindow(uint32_t width, uint32_t height, int32_t x, int32_t y);
  // Sends a triple list; its result.
  HRESULT Send(const HwList& list);

  uint32_t line_period() const { return m_line_period; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_depth() const { return m_ring_depth; }

 protected:
  bool Binned() const { return m_resolution != 0; }
  // Keeps the window size, sends its list and re-runs the speed setter with force.
  void ApplyWindow(uint32_t width, uint32_t height, const HwList& list);
  // The frame of the current resolution for an all-zero region, else the region.
  RoiRect FullWhenEmpty(const RoiRect& rect) const;
  bool Usb3() const { return (Cam::m_model->info.flag & kFlagUsb3) != 0; }
  HRESULT InitSensor(uint8_t resolution);
  // The mode block of `resolution`: FPGA 0x0400 and the row's sensor rows.
  HwList ModeBlock(uint8_t resolution) const;
  // The conversion-gain block of `mode` (0, 1 normal; other HDR) as a list.
  HwList CgBlock(int32_t mode) const;

  const SonyCmosRow& m_row;
  int m_resolution_link = 0;  // the USB base's copy of the current resolution
  uint32_t m_line_period;
  uint32_t m_window_width = 0;
  uint32_t m_window_height;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime = 0;
};

}  // namespace ostrel
