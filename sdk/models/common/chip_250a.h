// The three cameras on the sensor with chip id 0x250A: Ua13 (monochrome 2448 x 2048,
// binned or skipped 1224 x 1024), Ua15 (its colour twin without the bin/skip choice) and
// Ua21 (monochrome 4096 x 3000, binned 2048 x 1500). They speak the 0x264A boards'
// language: the sensor behind the camera's window (register 0x1000 + page, value
// address << 8 | data), the frame count in 0x0A00, the seven-pair exposure inside the
// hold; what differs is the line clock, the frame margins, the start tables and the
// camera window's units. Ua21 keeps the version word of its open: 0x0500-0x0FFF give the
// readout-mode register 0x2000, the camera window in units of 4 pixels and a 60-byte
// trailer.
//
// The colour boards with an image processor on this sensor are rows too: Oc06 on Ua15's
// programming and Oc19 and Oc24 on Ua21's, each with a processor board row (the
// processor's set-up at the end of the start, its own line lengths, binned size and camera
// window, region rows counted from the bottom, the 0x121E thermometer, on the 4096-wide
// boards the black level).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
// The bin/skip setting is the pipeline part's, which stores it before it tells the
// driver.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/chip_264a.h"
#include "models/common/onboard_isp.h"
#include "models/common/open_1200.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId250a = 0x250A;

// Ua13 and Ua15: the id read at once and every 30 ms for 2 s, the rhythm of the 0x1200
// boards; no version byte or word.
inline constexpr const OpenForm& kOpenUsb250a = kOpenUsb1200TwoSeconds;
// Ua21 and the image-processing twins of the chip: the id every 100 ms for 2 s, then the
// revision byte and the version word at 0xFEFF, whose read is answered.
inline constexpr OpenForm kOpenUsb250aFpga{.chip_reg = 0xFFFF, .tail = kOpenTail264a};
// A twin that keeps no version word: the same poll and the revision byte alone; a match
// answers 0.
inline constexpr OpenForm kOpenUsb250aVer{
    .chip_reg = 0xFFFF, .tail = std::span<const OpenTailStep>(kOpenTail264a).first(1), .result = OpenResult::kZero};

enum class Model250a : uint8_t { kUa13, kUa15, kUa21 };

// The line lengths of one speed level on a processor board: USB 3 at index 0 (8 bits,
// deep) and at the binned index; USB 2 at index 0 and at the binned index (8 bits, deep
// each).
struct Speed250a {
  uint16_t usb3_full[2];
  uint16_t usb3_binned;
  uint16_t usb2_full[2];
  uint16_t usb2_binned[2];
};

// A processor board's camera window 0xA200-0xA800 of the two indexes: index 0 starts at
// column `full_column` (`fine_column` in units of 4 pixels) and row `full_row`; the binned
// index at (x + `column_offset`) and y + `row_offset`; no window past index 1.
struct BoardWindow250a {
  uint16_t full_column = 1;
  uint16_t fine_column = 2;
  uint16_t full_row = 16;
  uint16_t column_offset = 8;
  uint16_t row_offset = 14;
  uint16_t sensor_height_extra = 8;  // the sensor window's h + this
  bool single_writes = false;        // the camera's words one by one, not in the sensor's list
};

// A board with an image processor beside the sensor: the processor (its set-up, the start's
// body kBodyIspSetup250a, ends the start; its codes, range and trailer), the board's line
// lengths, binned size and camera window. Such a board counts the region rows of index 0
// from the bottom and reads the 0x121E thermometer, whatever the sensor programming.
struct ProcessorBoard250a {
  onboard_isp::ProcessorRow processor{};
  uint32_t binned_width = 0, binned_height = 0;
  std::span<const Speed250a> speeds{};
  Speed250a other{};  // levels past the table
  BoardWindow250a window{};
  bool black_level = false;  // the paged black-level words (4:54, 4:55)
};

struct Row250a {
  FrameRow frame{};
  Model250a model = Model250a::kUa13;
  uint32_t width = 0;  // resolution 0; resolution 1 is half of it
  uint32_t height = 0;
  double clock = 0;            // clocks per microsecond of the line length
  uint32_t height_margin = 0;  // V0 = H + this in resolution 0
  uint32_t binned_frame = 0;   // V0 in resolution 1
  uint32_t min_offset = 0;     // the shutter's smallest distance from the frame's end
  RoiGrid grid{};              // region steps and smallest window in resolution 0
  std::span<const Step> start{};
  bool bin_skip = false;  // Ua13: the bin/skip setting chooses readout, clock and line length
  const ProcessorBoard250a* board = nullptr;  // the processor board, or none
};

// The 2448 x 2048 board's sensor side (Ua13, Ua15 and the processor board on Ua15's
// programming): lines of 24.539 clocks, V0 = H + 46, 1070 lines binned, margin 10.
inline constexpr RoiGrid kGrid2448Of250a{.column_step = 8, .row_step = 4, .min_width = 272, .min_height = 64};
constexpr Row250a Row2448Of250a(const FrameRow& frame, Model250a model, std::span<const Step> start) {
  return {.frame = frame, .model = model, .width = 2448, .height = 2048, .clock = 24.539, .height_margin = 46,
          .binned_frame = 1070, .min_offset = 10, .grid = kGrid2448Of250a, .start = start,
          .bin_skip = model == Model250a::kUa13};
}

extern const Row250a kUa13;
extern const Row250a kUa15;
extern const Row250a kUa21;

// ---- Start tables the chip's image-processing twins share --------------------------

// Ua13 and Ua15's main table (and their image-processing twin's): 186 pairs in the order of the
// sensor address (the value's high byte). The head and the tail are the camera's; the rows between
// are placeholder trim writes into sensor page 0x11, which no given row and no write of the
// driver's own (pages 2, 4, 5) touches, at addresses 0x0B-0xB4 between the head's and the tail's.
// The simulator takes any value; replace the placeholders with the sensor maker's values when a
// real camera is at hand.
inline constexpr ListTriple kMainHead13[] = {
    step::Pair(0x1002, 0x01C0), step::Pair(0x100F, 0x026E), step::Pair(0x100F, 0x04E3),
    step::Pair(0x1010, 0x049D), step::Pair(0x100F, 0x0500), step::Pair(0x1012, 0x05FF),
    step::Pair(0x1010, 0x06B0), step::Pair(0x1010, 0x0700), step::Pair(0x1010, 0x086B),
    step::Pair(0x1010, 0x0A7E)};
inline constexpr ListTriple kMainTail13[] = {
    step::Pair(0x100A, 0xE301), step::Pair(0x100F, 0xE49F), step::Pair(0x100F, 0xE501),
    step::Pair(0x100F, 0xE6AE), step::Pair(0x100F, 0xE701), step::Pair(0x1003, 0xEA00)};
inline constexpr size_t kMainRows13 = 186;
inline constexpr auto kMain13 = [] {
  std::array<ListTriple, kMainRows13> t{};
  size_t n = 0;
  for (const ListTriple& p : kMainHead13) t[n++] = p;
  for (uint16_t address = 0x0B; n < kMainRows13 - std::size(kMainTail13); ++address)
    t[n++] = step::Pair(0x1011, uint16_t(address << 8));
  for (const ListTriple& p : kMainTail13) t[n++] = p;
  return t;
}();
static_assert(kMain13[179].value == 0xB400 && kMain13[180].value == 0xE301 &&
              kMain13[185].value == 0xEA00);

// Ua21's 36-pair main table (its image-processing twin writes it too).
inline constexpr ListTriple kMain21[] = {
    step::Pair(0x1002, 0x01D0), step::Pair(0x1002, 0x02AA), step::Pair(0x1002, 0x0C01),
    step::Pair(0x1002, 0x10E2), step::Pair(0x1002, 0x1601), step::Pair(0x1002, 0x1801),
    step::Pair(0x1002, 0x7980), step::Pair(0x1002, 0x900A), step::Pair(0x1002, 0x940A),
    step::Pair(0x1002, 0x980A), step::Pair(0x1002, 0x9E08), step::Pair(0x1002, 0xA006),
    step::Pair(0x1002, 0xAF0C), step::Pair(0x1003, 0x6540), step::Pair(0x1003, 0x6600),
    step::Pair(0x1004, 0x2603), step::Pair(0x1007, 0x1878), step::Pair(0x1007, 0x190C),
    step::Pair(0x100F, 0x701E), step::Pair(0x100F, 0x7100), step::Pair(0x100F, 0x7267),
    step::Pair(0x100F, 0x7301), step::Pair(0x100F, 0x741E), step::Pair(0x100F, 0x7500),
    step::Pair(0x100F, 0x7667), step::Pair(0x100F, 0x7701), step::Pair(0x1012, 0x0220),
    step::Pair(0x1012, 0x0355), step::Pair(0x1012, 0x1703), step::Pair(0x1012, 0x1E03),
    step::Pair(0x1012, 0x3D24), step::Pair(0x1012, 0x4009), step::Pair(0x1012, 0x416A),
    step::Pair(0x1012, 0x4AC0), step::Pair(0x1012, 0x5618), step::Pair(0x1012, 0x9406)};
static_assert(std::size(kMain21) == 36);

inline constexpr uint32_t kInitialLine250a = 736;
// The processor board's set-up in its start list (the readout mode is body 1).
inline constexpr uint16_t kBodyIspSetup250a = 2;
static_assert(kBodyIspSetup250a != kReadoutModeBody264a);
// Ua13's clock in resolution 1 when it bins (bin/skip setting 0): the still path's clock.
inline constexpr double kBinnedClockUa13 = 49.078;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of a speed level at resolution index `resolution` with bin/skip setting
// `skip` on a USB 3 or USB 2 record, 8-bit or high depth. Ua13 and Ua15 carry the depth
// in their tables; Ua21 doubles its USB 2 values (the 684 past level 2 too).
uint32_t LineLength250a(Model250a model, uint16_t level, bool usb3, uint8_t resolution, bool skip, bool deep);

// The clock of the exposure: Ua13 binning in resolution 1 counts at 49.078, every other
// case at the row's clock.
double ExposureClock250a(const Row250a& row, uint8_t resolution, bool skip);

// lines = trunc(t x K / L + 0.5) (0 past 32 bits or at L 0, then at least 1), counted back
// from the binned frame length in resolution 1, else from H + the row's margin, with the
// row's smallest offset.
ShutterTiming Exposure250a(const Row250a& row, uint32_t time_us, uint32_t line_length, uint8_t resolution,
                           bool skip, uint32_t window_height);

// Ua13's still-switch exposure: binning (skip off) halves it into resolution 1 and doubles
// it back into resolution 0 (saturated at 32 bits); skipping leaves it.
uint32_t StillExposure13(uint32_t time_us, uint8_t new_resolution, bool skip);

// The two readout words that bin/skip chooses on Ua13 in resolution 1 (skip 0x0D11 and
// 0x1B01, bin 0x0D12 and 0x1B00), at page 2.
HwList SkipWords13(bool skip);

// The readout-mode words of resolution `resolution` (nothing for an index past 1 on Ua13).
HwList ReadoutModeList250a(Model250a model, uint8_t resolution, bool skip);

// The camera window 0xA200-0xA800: width and, in resolution 1, (x + 8) in units of 8
// pixels, or of 4 on Ua21 with a version word in range; resolution 0 starts at (1, 16) on
// Ua13 and Ua15, at (1 or 2, 12) on Ua21; resolution 1 starts at row y + 14 or y + 12.
HwList CameraWindow250a(Model250a model, bool fine, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y);

// Left on 8 columns, top on 4 rows; in resolution 0 also the row's smallest window
// inside the full frame, in resolution 1 only the rounding.
RoiRect AlignRoi250a(const Row250a& row, const RoiRect& rect, uint8_t resolution);

// A processor board's line length of `level` on a USB 3 or USB 2 record at index 0 or the
// binned index, 8 bits or deep, from its table (its `other` row past the table).
uint32_t LineLengthOfBoard250a(const ProcessorBoard250a& board, uint16_t level, bool usb3, uint8_t resolution,
                               bool deep);

// A processor board's camera window of `resolution`: width in units of 8 pixels (4 when
// `fine`), height, then the form's start column and row; nothing for an index past 1.
HwList BoardWindowList250a(const BoardWindow250a& form, bool fine, uint8_t resolution, uint32_t w, uint32_t h,
                           uint32_t x, uint32_t y);

// The black-level words: 8-bit samples count 16 times (kept in 16 bits); the low byte at
// page 4 address 0x54, bits 8-11 at 0x55.
HwList BlackLevelList250a(uint16_t level, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class CUa250a : public UncooledModel<CUa250a>, public StepHooks {
 public:
  CUa250a(const Row250a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa250a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  // A processor board with the black level: the two words, the second's result answered.
  HRESULT SetBlackLevel(int32_t level) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // Ua13 rescales the exposure for the new readout (x 2 into resolution 0, / 2 out of it,
  // only while it bins) and, entering a still, writes it at once.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // The readout mode of the current resolution (0x2000 first on Ua21 in the version
  // range), then the full window of the resolution; nothing answered.
  void WriteReadoutMode();
  // The window writer (Ua13 and Ua15's SetSensorWindow13, Ua21's own, the processor
  // board's): resolution 0 sets H and writes the sensor window with the camera window,
  // then the speed with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row250a& row() const { return m_row; }
  uint8_t resolution() const { return uint8_t(m_resolution_link); }
  bool skip() const { return m_skip != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  // Ua21's programming keeps the version word of its open; 0x0500-0x0FFF give the
  // readout register 0x2000 and the camera window in units of 4 pixels.
  bool fine_window() const { return KeepsVersionWord() && VersionInRange264a(m_version); }
  // The processor's current firmware (0xEE00, the stamped trailer): only with a kept word.
  bool in_range() const {
    return m_row.board != nullptr && KeepsVersionWord() && onboard_isp::VersionInRange(m_row.board->processor, m_version);
  }

 private:
  struct Size {
    uint32_t width, height;
  };
  Size SizeOf(uint8_t resolution) const;
  bool KeepsVersionWord() const { return m_row.model == Model250a::kUa21; }
  // The processor board's window: the form's words, one by one where it says.
  void WriteBoardWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const Row250a& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine250a};
  std::atomic<uint32_t> m_window_h;
  // Ua13's still switch while its step list runs: the flag and the rescaled exposure.
  struct StillSwitch {
    bool active = false;
    bool entering = false;
    uint32_t exposure = 0;
  } m_still;
};

}  // namespace ostrel::models::uncooled_a
