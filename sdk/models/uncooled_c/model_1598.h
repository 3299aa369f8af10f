// Cameras 1598, 1371 and 14D7: 1920 x 1200 colour cameras on the FPGA-timed sensor of the
// 14E5 family, with an image processor of their own started at the end of the sensor
// start-up. The three share the frame arithmetic of model_14e5 and differ by columns:
// - the FPGA register map: 1598 keeps the frame length at 0x0500 / 0x0600, the exposure
//   ticks at 0xEC06 / 0xEC10, the triggered frame at 0xEC0C / 0xEC25, the line length at
//   0x0700 and the output window at 0x0800 ... 0x0B00; 1371 and 14D7 use 0x4000 / 0x5000,
//   0xEC05 / 0xEC06, 0xEC24 / 0xEC25, 0x8000 and 0xA200 ... 0xA800;
// - the I/O clock (37.125 MHz on 1598 and 1371, 50 MHz on 14D7);
// - the frame-memory layout (by pixel format on 1598, 512-byte blocks with a 4104-byte
//   slot on 1371, the line blocks of the uncooled group D body on 14D7) and the line
//   length bases.
//
// This file holds the arithmetic and the register lists as free functions over a row.
// No formula divides by a precise value or a line length of 0; an exposure at or below
// the 14 us offset is 0 ticks and one line, never t - 14 wrapped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <atomic>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_c/model_14e5.h"

namespace ostrel::models::uncooled_c {

// The FPGA registers that differ between the two maps.
struct Map1598 {
  uint16_t frame_high, frame_low;  // frame length in lines
  uint16_t line_length;
  std::array<uint16_t, 4> window;  // width / 4, height, two constants
  uint16_t stream;                 // 0xFFFF: stream on
  uint16_t mode;                   // written 0 with the sensor's readout rows
};
inline constexpr Map1598 kFirstMap1598{0x0500, 0x0600, 0x0700, {0x0800, 0x0900, 0x0A00, 0x0B00}, 0x0100, 0x0400};
inline constexpr Map1598 kSecondMap1598{0x4000, 0x5000, 0x8000, {0xA200, 0xA400, 0xA600, 0xA800}, 0x0A00, 0x2000};

// How the camera lays out its frame memory.
enum class Ring1598Form : uint8_t {
  kByFormat,    // RGB888 three bytes a pixel, RAW12 two, units of 8 or 16 pixels (4096-byte margin)
  kBlocks512,   // 4104-byte margin, (P + 64) / 512 blocks (deep (P + 32) / 256)
  kLineBlocks,  // the group D body: line blocks at 0x5C00 / 0x5E00
};

// What starts the image processor: IspInit(4, second), or nothing.
enum class Isp1598 : uint8_t { kAlways, kOnFlag18, kNever };

struct Row1598 {
  FrameRow frame{};
  const char* label = "";
  double io_clock = 37.125;
  Map1598 map = kSecondMap1598;
  uncooled_a::IoLineRow io{};
  std::array<uint16_t, 2> window_constants{3, 10};
  Ring1598Form ring = Ring1598Form::kBlocks512;
  uint16_t base_usb3 = 1302;  // line length at 100 %
  uint16_t base_usb2 = 2790;  // doubled for deep samples (1598: for RAW12)
  std::array<uint16_t, 4> ec28{};  // 0xEC28 on USB 3 8-bit, deep, USB 2 8-bit, deep; all 0: none
  uint16_t sync_on = 0x1301;       // page 2 0x13 when the sensor syncs to the trigger
  uint8_t isp_mode = 4;
  Isp1598 isp = Isp1598::kOnFlag18;
  uint32_t min_precise_frame = 4085;  // the slowest frame's lines for the lower bound
};
extern const Row1598 kRow1598;  // 1598 and its USB 2 twin 0x1599
extern const Row1598 kRow1371;  // 1371 / 0x136F and the USB 2 twins 0x1372 / 0x1370
extern const Row1598 kRow14D7;  // 14D7 and 0x14D8

inline constexpr uint32_t kRecordIspFlag1371 = 0x40000;  // the registrations that start the processor

// The FPGA's numerator of the frame length: trunc(clock x 10,000,000).
uint32_t Numerator1598(const Row1598& row);

// The exposure of t microseconds at line length L and precise P.
Exposure14E5 ExposureOf1598(const Row1598& row, uint32_t time_us, uint32_t line_length, uint32_t precise,
                            uint32_t vmax_min);
// The 11 pairs in the row's map.
HwList ExposureList1598(const Row1598& row, const Exposure14E5& e);
// The shortest triggered frame's 14 us taken off, as the sequencer's ticks.
uint64_t SequencerTicks1598(const Row1598& row, uint32_t time_us);

// Page 3 0x00 = 3, the sensor window (w + 16, h + 8), then the FPGA's width / 4, height
// and the two constants of the row (13 pairs).
HwList SensorWindowList1598(const Row1598& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The window of a region: all zero (or a region off the frame) the whole 1920 x 1200;
// the horizontal start counted from the right edge. {w, h, x, y}.
std::array<uint32_t, 4> WindowOfRegion1598(const RoiRect& rect);
// Multiples of 16 across and 4 down, at least 256 x 32, inside 1920 x 1200.
RoiRect AlignRoi1598(const RoiRect& rect);

// The ring rows and the packing rows for a window in the current format (2 RAW12,
// 8 RGB888) and depth. The group D form goes through its own body.
Ring14E5 RingOf1598(const Row1598& row, uint32_t w, uint32_t h, uint8_t format, bool deep, bool realtime);

struct Bandwidth1598 {
  uint32_t vmax_min = 0, base = 0, line_length = 0;
  uint16_t ec28 = 0;  // 0: none written
};
// `deep`: 1598 doubles its USB 2 base for RAW12, the others for deep samples.
Bandwidth1598 BandwidthOf1598(const Row1598& row, uint32_t window_height, bool usb3, bool deep, uint8_t percent);
uint32_t MaxPrecise1598(const Row1598& row, uint32_t vmax_min, uint32_t line_length);
uint32_t MinPrecise1598(const Row1598& row, uint32_t line_length_base);

// Standby, inside the hold page 2 0x13 = the row's sync word (or 0x1300), run (5 pairs).
HwList TriggerSyncList1598(const Row1598& row, bool on);
// The processor's IspInit mode argument for a registration's flags; none: not started.
std::optional<uint8_t> IspModeOf1598(const Row1598& row, uint64_t record_flags);

// ---- Driver --------------------------------------------------------------------------------

class CModel1598 : public uncooled_a::UncooledModel<CModel1598>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel1598(const Row1598& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1598() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  HRESULT InitSensor();
  void ShutdownCamera();

  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }
  const Row1598& row() const { return m_row; }

 private:
  // 1598 doubles its line length for RAW12, the others for deep samples.
  bool DoubleDepth() const;
  // In trigger mode one dummy frame of 100 us, the real exposure and source again.
  HRESULT OneShot();

  const Row1598& m_row;
  std::atomic<uint32_t> m_line_length{1302};
  std::atomic<uint32_t> m_line_length_base{1302};
  std::atomic<uint32_t> m_window_w{1920};
  std::atomic<uint32_t> m_window_h{1200};
  std::atomic<uint32_t> m_vmax_min{1254};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_c
