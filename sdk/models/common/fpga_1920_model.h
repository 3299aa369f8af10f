// The 1920 x 1200 cameras whose frame timing the FPGA generates (the 14E5 design): one
// driver, CFpga1920Model, over a row per camera.
// - 14E5 and 13BD: sensors written in register pairs; 14E5 reads out at nine resolutions
//   and has a black level.
// - 14EB, 13B9 and uncooled_d's 14E1: the colour sensor behind a camera-side image
//   processor; 14EB and 14E1 send their groups as bridge triples.
// - 1598, 1371 and 14D7: colour cameras with an image processor of their own; 1598
//   switches its sample depth by pixel format and sharpens and denoises.
// The rows and their step lists are in fpga_1920_rows.cpp.
//
// The sensor takes only its shutter line, gain and modes; the driver writes the frame
// length, line length and window to the FPGA. The design's bodies (model_14e5.h) build
// every list in the second FPGA map; a row's map renames those rows for its board, its
// list form says how a group reaches the camera, its ring kind how the frame memory is
// laid out, and its step lists give the start-up, the depth switch and the format switch
// over the named bodies below. What stays computed here is the same for all.
//
// Runs on it besides its own rows: uncooled_d's camera 14E1 (model_12a7.h), over its own
// row. Not a row of FpgaTimed1920 (fpga_timed_1920.h), 12A3's design, whose classes write
// the sensor by page inside the page 2 0x0C hold, count the exposure from t - 14 us and
// prime a trigger mode with a short software frame.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth, window or
// depth: the members those paths share are relaxed atomics, each read once.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/family_2048.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/model_14e5.h"

namespace ostrel::models::uncooled_c {

// The FPGA registers that differ between the two maps.
struct FpgaMap1920 {
  uint16_t frame_high = 0, frame_low = 0;  // frame length in lines
  uint16_t line_length = 0;
  std::array<uint16_t, 4> window{};  // width / 4, height, two constants
  uint16_t stream = 0;               // 0xFFFF: stream on
  uint16_t mode = 0;                 // written 0 with the sensor's readout rows
};
// 1598, 14EB and 14E1's boards.
inline constexpr FpgaMap1920 kFirstMap1920{.frame_high = 0x0500,
                                           .frame_low = 0x0600,
                                           .line_length = 0x0700,
                                           .window = {0x0800, 0x0900, 0x0A00, 0x0B00},
                                           .stream = 0x0100,
                                           .mode = 0x0400};
// The design's own map, in which its bodies write their lists.
inline constexpr FpgaMap1920 kSecondMap1920{.frame_high = 0x4000,
                                            .frame_low = 0x5000,
                                            .line_length = 0x8000,
                                            .window = {0xA200, 0xA400, 0xA600, 0xA800},
                                            .stream = 0x0A00,
                                            .mode = 0x2000};

// How a group (exposure, gain, window, ring, trigger sync, depth rows) reaches the camera:
// one bulk pair request (0xDA), or bridge triples {0x02BA, register, value} with the
// camera pausing on a wait row; the bridge goes on to the trigger register whatever the
// sync list answered.
enum class Lists1920 : uint8_t { kPairs, kBridge };

// How the camera lays out its frame memory.
enum class Ring1920 : uint8_t {
  kQuarterWords,  // 4096-byte margin, packing in 64-word blocks (14E5)
  kBlocks512,     // 4104-byte margin, (P + 64) / 512 blocks (deep (P + 32) / 256)
  kLines1024,     // 4096-byte margin, per line in 1024-byte blocks without the high word (14EB)
  kByFormat,      // RGB888 three bytes a pixel, RAW12 two, units of 8 or 16 pixels (1598)
  kLineBlocks,    // the uncooled group D body: line blocks at 0x5C00 / 0x5E00 (14D7)
};

// What the FPGA's depth word (0x0200) and the doubled line length follow: the sample
// depth, or the pixel format (RAW12 two bytes, RGB888 the processor's output).
enum class DepthBy : uint8_t { kSampleDepth, kPixelFormat };

// What starts the image processor at the end of the start-up: nothing, always, or only
// the registrations carrying kRecordIspFlag.
enum class IspStart : uint8_t { kNever, kAlways, kOnRecordFlag };
inline constexpr uint32_t kRecordIspFlag = 0x40000;

// Sources and bodies the rows' step lists name.
namespace fpga1920_step {
inline constexpr uint8_t kSrcSwitchDepth = 1;  // the depth switch's argument
inline constexpr uint8_t kSrcRaw12 = 2;        // 1: the format (of the switch, else the current) is RAW12
inline constexpr uint8_t kSrcRgb888 = 3;       // 1: ... RGB888
inline constexpr uint16_t kBodyDesignStart = 1;        // the design's set-up by depth, one group
inline constexpr uint16_t kBodyDepthAndStart = 2;      // 0x0200 = depth and that set-up in one group
inline constexpr uint16_t kBodyStartPairs = 3;         // 13BD's fixed set-up, one bulk pair request
inline constexpr uint16_t kBodyReadoutMode = 4;        // the current readout's mode rows and its window
inline constexpr uint16_t kBodyFullWindow = 5;         // the whole 1920 x 1200 window
inline constexpr uint16_t kBodyBlackLevel = 6;         // the kept black level, host pairs
inline constexpr uint16_t kBodyIsp = 7;                // the image processor as the row starts it
inline constexpr uint16_t kBodyDepthRows = 8;          // in standby 0x0200 and the depth rows, one group
inline constexpr uint16_t kBodyBandwidth = 9;          // the kept bandwidth with the frame rate again
inline constexpr uint16_t kBodySoftwareSource = 10;    // the software source, written
inline constexpr uint16_t kBodyKeptSource = 11;        // the caller's source through the I/O part
inline constexpr uint16_t kBodyExposure100 = 12;       // a 100 us exposure
inline constexpr uint16_t kBodyOneShotPulse = 13;      // one frame counted and pulsed, host pairs
inline constexpr uint16_t kBodyBurstCount = 14;        // the kept burst count again
inline constexpr uint16_t kBodyOneShot = 15;           // the dummy frame of a start, first failure answered
inline constexpr uint16_t kBodyOneShotQuiet = 16;      // the same with every step run
}  // namespace fpga1920_step

// The sensor's line timing: the frame length numerator (clock x 10,000,000), the line
// length at 100 % by link and depth (USB 2 doubled for deep samples), and the slowest
// frame's lines of the lower frame-rate bound (0: the bound is 1).
struct LineTiming1920 {
  uint32_t numerator = 500000000;
  uint16_t base_usb3 = 242;
  uint16_t base_usb3_deep = 484;
  uint16_t base_usb3_deep_reduced = 484;  // deep samples at the reduced readouts
  uint16_t base_usb2 = 2852;
  uint32_t min_precise_lines = 4085;
};
// The 0x174A sensor at 50 MHz and the 0x249B sensor at 37.125 MHz.
inline constexpr LineTiming1920 kTiming174A{};
inline constexpr LineTiming1920 kTiming249B{.numerator = 371250000,
                                            .base_usb3 = 986,
                                            .base_usb3_deep = 986,
                                            .base_usb3_deep_reduced = 986,
                                            .base_usb2 = 2112,
                                            .min_precise_lines = 0};

struct Fpga1920Row {
  FrameRow frame{};
  uncooled_a::IoLineRow io{};
  // The board: its map, list form and frame memory; the window's two constants after
  // width and height; the word the sensor's trigger sync writes (page 2 0x13).
  FpgaMap1920 map = kSecondMap1920;
  Lists1920 lists = Lists1920::kPairs;
  Ring1920 ring = Ring1920::kBlocks512;
  std::array<uint16_t, 2> window_constants{3, 10};
  uint16_t sync_on = 0x1301;
  bool live_version = false;  // the version word read from 0xFEFF on every ask
  // The sensor: its readouts (several: bin/skip by the pipeline's choice) and line
  // timing; 0xEC28 on USB 3 8-bit, deep, USB 2 8-bit, deep (all 0: none).
  std::span<const Readout14E5> readouts = kFullReadout14E5;
  LineTiming1920 timing = kTiming174A;
  std::array<uint16_t, 4> ec28{};
  DepthBy depth_by = DepthBy::kSampleDepth;
  bool black_level = false;  // the pipeline's black level (page 4 0x58 / 0x59)
  // Trigger: the stream held by the legacy step or by pausing; the dummy frame's pulse
  // form at a start; the sensor re-synced on a mode change only coming from video; a
  // cancelled count re-applying exposure and gain.
  StreamHold hold = StreamHold::kLegacy;
  uncooled_a::PulseForm start_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  bool resync_from_video_only = true;
  bool reapply_on_cancel = false;
  // The processor: how it starts and its demosaic code (Bayer 4); where sharpening and
  // denoise are the camera's, the denoise map (null: the pipeline's).
  IspStart isp = IspStart::kNever;
  uint8_t isp_demosaic = 1;
  const cooled_d::RegisterMap* denoise = nullptr;
  // The step lists: the start-up, the depth switch and the format switch (empty: nothing).
  std::span<const Step> start{};
  std::span<const Step> depth{};
  std::span<const Step> format{};
};
inline const FrameRow& FrameRowOf(const Fpga1920Row& row) { return row.frame; }
extern const Fpga1920Row kCModel14E5;  // 14E5 and its USB 2 twin 0x14E6
extern const Fpga1920Row kCModel13BD;  // 13BD and 0x13BE
extern const Fpga1920Row kCModel14EB;  // 14EB and 0x14EC
extern const Fpga1920Row kCModel13B9;  // 13B9 and 0x13BA
extern const Fpga1920Row kRow1598;     // 1598 and 0x1599
extern const Fpga1920Row kRow1371;     // 1371 / 0x136F and the USB 2 twins 0x1372 / 0x1370
extern const Fpga1920Row kRow14D7;     // 14D7 and 0x14D8
// 14EB's I/O block in triples: a continuous count leaves trigger mode, the step exposure
// at 0xEC44 / 0xEC46 and its gain at 0xEC43, no frame period or start line.
inline constexpr uncooled_a::IoLineRow kIoLine14EB{.ticks_per_us = 50.0,
                                                   .form = uncooled_a::IoListForm::kTriples,
                                                   .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                                   .count_pulse = uncooled_a::PulseForm::kOneList,
                                                   .period = {},
                                                   .start_line = {}};
// 14EB's row over `frame`, built from constants alone, so a row of another camera on the
// same board (uncooled_d's 14E1) can be made before this file's rows are initialised.
Fpga1920Row Row14EBOver(const FrameRow& frame);

// The readout of `index` (past the row's readouts: the first).
Readout14E5 ReadoutOf(const Fpga1920Row& row, uint8_t index);
// The list with the row's FPGA registers in place of the design's (second map's).
HwList InRowMap(const Fpga1920Row& row, const HwList& list);
// The exposure of t microseconds at line length L and precise P on the row's clock.
Exposure14E5 ExposureOf(const Fpga1920Row& row, uint32_t time_us, uint32_t line_length, uint32_t precise,
                        uint32_t vmax_min);
// The bytes a ring slot holds beyond the image.
uint32_t RingMarginOf(const Fpga1920Row& row);
// The exposure's 11 pairs, the window's 13 and the trigger sync's 5 in the row's map.
HwList ExposureListOf(const Fpga1920Row& row, const Exposure14E5& e);
HwList WindowListOf(const Fpga1920Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Readout14E5& r);
HwList TriggerSyncListOf(const Fpga1920Row& row, bool on);
// The ring and packing rows of the row's kinds in pixel format `format` (2 RAW12, 8 RGB888);
// not for kLineBlocks, whose body writes its own.
Ring14E5 RingOf(const Fpga1920Row& row, uint32_t w, uint32_t h, uint8_t format, bool deep, bool realtime);
// The line length at 100 % on the link in depth `doubled`, at a reduced readout or not.
uint32_t LineLengthBaseOf(const Fpga1920Row& row, bool usb3, bool doubled, bool reduced);
struct Bandwidth1920 {
  uint32_t vmax_min = 0, base = 0, line_length = 0;
  uint16_t ec28 = 0;  // 0: none written
};
// The shortest frame (a reduced readout: one triggered frame's lines, else the window's
// height + 54), the base, the line length at `percent` and the 0xEC28 word.
Bandwidth1920 BandwidthOf(const Fpga1920Row& row, uint32_t window_height, bool usb3, bool doubled, bool reduced,
                          uint8_t percent);
// The sequencer's ticks of a step's exposure: the 14 us offset taken off (0 below it).
uint64_t SequencerTicksOf(const Fpga1920Row& row, uint32_t time_us);
uint32_t MinPreciseOf(const Fpga1920Row& row, uint32_t line_length_base);
// The processor's demosaic code for a registration's flags; none: not started.
std::optional<uint8_t> IspDemosaicOf(const Fpga1920Row& row, uint64_t record_flags);

class CFpga1920Model : public uncooled_a::UncooledModel<CFpga1920Model>,
                       public CIoUsb,
                       public uncooled_a::IoLineDriver,
                       public StepHooks {
 public:
  CFpga1920Model(const Fpga1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CFpga1920Model() override;

  // ---- Cam slots ---------------------------------------------------------------------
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
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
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

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // The sensor's trigger mode between standby and run; 10 ms; then 0xEC00 = on.
  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }
  const Fpga1920Row& row() const { return m_row; }
  // The readout of the current resolution.
  Readout14E5 readout() const { return ReadoutOf(m_row, m_resolution); }

 private:
  // One group in the row's list form and map.
  HRESULT SendGroup(const HwList& list);
  // The line length doubles for deep samples, or on 1598 for RAW12.
  bool Doubled() const;
  // The software source, a 100 us exposure and one pulse, the exposure again, the
  // caller's source, 5 ms and a flush that discards the frame; `answer`: a refused pulse,
  // source or flush ends it with that failure, else every step runs.
  HRESULT OneShotFrame(bool answer);
  HRESULT InitIsp();

  const Fpga1920Row& m_row;
  std::atomic<uint32_t> m_line_length{1302};
  std::atomic<uint32_t> m_line_length_base{1302};
  std::atomic<uint32_t> m_window_w{1920};
  std::atomic<uint32_t> m_window_h{1200};
  std::atomic<uint32_t> m_vmax_min{1254};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
  bool m_switch_deep = false;    // the depth switch's argument, for its step list
  uint8_t m_switch_format = 0;   // the format switch's argument
};

}  // namespace ostrel::models::uncooled_c
