// CModel119C, CModel1009, CModel100A and CModel1008: the 1920 x 1200 cameras whose
// sensor registers the FPGA shows as numbered pages (register 0x10PP = address << 8 |
// data writes sensor page PP), frame length at 0x4000 / 0x5000 and line length at
// 0x8000. One class serves the four; what differs is row data:
// - 119C: 74.9 clocks a microsecond, its own start-up and line-length table, a window
//   on a 40-column grid whose width and start the FPGA takes in 8-pixel units (12/80 of
//   a pixel deep), the depth switch by a full re-initialisation;
// - 1009 and 100A (they differ only in 0xA800): 49.7 clocks, the start after a hardware
//   reset, the uncooled 0x230B boards' line lengths, open, window and frame marker (with
//   the flag read at open, a word before the pixels that the last word repeats; a frame
//   whose two words differ is dropped and the grab reads the next);
// - 1008: 23.65 clocks, a fixed frame of 1254 lines and no region of interest.
//
// The sensor pages are written through the uncooled boards' paged writer
// (uncooled_a::Page, step::Page); the frame-memory camera 1495 on a paged sensor writes
// its pages the same way. The exposure, gain and window words are the uncooled 0x230B
// boards' bodies (chip_230b.h), which the two-mode, direct-addressing and bin-and-skip
// cameras on this sensor reuse as well.
//
// Not a row of CModel11C2 (the same paged FPGA registers): the 0x230B boards' exposure
// and gain lists against the 0x230A sensor's, counted back from the window height or a
// fixed frame, and its own open and frame read (frame marker, trailers).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window:
// line length and window size are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kWidth119C = 1920;
inline constexpr uint32_t kHeight119C = 1200;

// The member's start-up, line-length rule and depth switch.
enum class Paged : uint8_t {
  k119C,  // its own start-up and table; the depth re-runs the start-up
  k1009,  // hardware reset first; width-rule line lengths; the depth at 0x0200
  k1008,  // hardware reset first; fixed frame; base line lengths; the sample-depth request
};

struct Row119C {
  FrameRow frame{};  // the roster's row
  Paged form = Paged::k119C;
  double clock = 74.9;         // sensor clocks per microsecond of the exposure
  uint32_t frame_margin = 54;  // the exposure counts back from readout height + this ...
  uint32_t fixed_frame = 0;    // ... or from this fixed frame (not 0)
  uint32_t initial_line = 1500;
  uint16_t window_constant = 0x0013;   // 0xA800
  int32_t grid = 40, min_width = 240;  // regions; min_width 0: no region of interest
  uint32_t black_scale = 4;            // the black level's factor at 8 bits
  bool frame_marker = false;           // the frame-marker flag read at open (its default 1)
};

extern const Row119C kCModel119C;
extern const Row119C kCModel1009;
extern const Row119C kCModel100A;
extern const Row119C kCModel1008;

// ---- The paged writer --------------------------------------------------------------------
// A sensor byte d at address a of page PP is the FPGA row (0x10PP, a << 8 | d): in register
// lists uncooled_a::Page(list, PP, a, d), in step lists step::Page(PP, a, d) (the
// interpreter's kWindowPage form), in start tables step::Pair(0x10PP, a << 8 | d). The
// group hold is page 2 address 0x0C (1 while a group of words changes, 0 releases it).
// The frame-memory camera 1495 on a paged sensor and the two-mode, direct-addressing and
// bin-and-skip cameras on this sensor write their pages through these same rows.

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's timing: lines = trunc(t x K / L + 0.5) (0 past 32 bits and for L 0,
// then 1), counted back with margin 10 from the row's fixed frame or from H + margin.
uncooled_a::ShutterTiming Exposure119C(const Row119C& row, uint32_t time_us, uint32_t line_length,
                                       uint32_t height);

// 119C's line length of a speed level: its table by record and depth, 1500 past level 2.
uint32_t LineLength119C(uint16_t level, bool usb3, bool deep);

// The black level at page 4 addresses 0x58 (low byte) and 0x59 (bit 8) inside the
// group hold: `level` as it is deep, times the row's factor at 8 bits.
HwList BlackLevelList119C(const Row119C& row, int32_t level, bool deep);

// 119C's seven window rows (the rows y and h + 16 on page 3, 0xA400 = h, 0xA800 =
// 0x13) and the FPGA's width and start units: deep (w x 12) / 80 and ((x + 8) x 12) /
// 80, at 8 bits w >> 3 and (x + 8) >> 3.
HwList WindowRows119C(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
struct WindowUnits {
  uint32_t width = 0, start = 0;
  friend bool operator==(const WindowUnits&, const WindowUnits&) = default;
};
WindowUnits WindowUnits119C(uint32_t w, uint32_t x, bool deep);

// Rows on 2, columns on the row's grid (left down, right up); all zero the whole frame;
// at least the row's width and 64 rows, grown toward the side with room.
RoiRect AlignRoi119C(const Row119C& row, const RoiRect& rect);

// ---- The line count of a CCmos camera --------------------------------------------------

// What the line-count routine reads and writes of a camera on the CCmos base: its line
// length, resolution index, depth and long-exposure state (its exposure setter sets the
// state before it calls the routine), the line length last written to its sensor's
// 0x300C, and its register writer. The CMOS cameras of the other groups implement it;
// the group's later paged and two-mode cameras call the routine through it too.
class CmosLineFields {
 public:
  virtual uint32_t line_length() const = 0;
  virtual uint8_t resolution() const = 0;
  virtual bool high_depth() const = 0;
  virtual bool long_exposure() const = 0;
  virtual uint32_t written_line_length() const = 0;
  virtual void set_written_line_length(uint32_t value) = 0;
  virtual HRESULT WriteCmosRegister(uint16_t reg, uint16_t value) = 0;

 protected:
  ~CmosLineFields() = default;
};

inline constexpr uint32_t kStretchedLine = 0xFFFE;
inline constexpr uint32_t kLongExposureUs = 89000000;  // the long-exposure state above this

// The count and the line length it is counted in.
struct CmosLineCount {
  uint16_t count = 0;
  uint32_t line = 0;  // L, or kStretchedLine
  friend bool operator==(const CmosLineCount&, const CmosLineCount&) = default;
};

// The exposure `time_us` at speed `level` as a 16-bit count of lines of L:
// - long exposure: (16 t + 3L / 2) / 3L, held at 0xFFFF;
// - otherwise (t x clock + L / 2) / L with the speed's clock (30, 30, 30, 40, 40; 48 for
//   levels 3 and 4 at resolution 1; 15 deep; the last for levels past 4); a count above
//   0xFFFF is counted in the stretched line 0xFFFE, (t x clock + 0x7FFF) / 0xFFFE, held
//   at 0xFFFF.
// L 0 divides nothing: count 0 in L. A quotient past 32 bits is no short exposure: it
// takes the stretched line (held at 0xFFFF in the long-exposure form).
CmosLineCount CmosLineCountOf(uint32_t time_us, uint16_t level, uint32_t line_length,
                              uint8_t resolution, bool deep, bool long_exposure);

// The line length `line` written to 0x300C when it differs from the one last written
// (and then remembered, once the write went through); the write's failure is answered.
HRESULT RewriteCmosLineLength(CmosLineFields& fields, uint32_t line);

// The count for `fields`, with the line length in force rewritten as
// RewriteCmosLineLength does. The write's failure is answered; `count` is set either way.
HRESULT WriteCmosLineCount(CmosLineFields& fields, uint32_t time_us, uint16_t level,
                           uint16_t* count);

// ---- Driver ----------------------------------------------------------------------------

class CModel119C : public uncooled_a::UncooledModel<CModel119C>, public StepHooks {
 public:
  CModel119C(const Row119C& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CModel119C() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- Pipeline part ------------------------------------------------------------------
  HRESULT OpenDevice();
  std::span<const VersionedTrailer> Trailers() const;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The member's window words (119C: its rows, then the FPGA's units; the others: nine
  // words one by one), the size kept also after a failure, then the speed again with
  // force; the first failure is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row119C& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t frame_marker() const { return m_marker; }

 private:
  uint32_t FrameBase() const;
  HRESULT ExposureOf(uint32_t time);

  const Row119C& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w{kWidth119C};
  std::atomic<uint32_t> m_window_h{kHeight119C};
  uint8_t m_marker = 1;  // 1009 / 100A: the open's flag; 0 when its request is refused
};

}  // namespace ostrel::models::uncooled_b
