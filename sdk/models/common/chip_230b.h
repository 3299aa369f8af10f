// The uncooled 1920 x 1200 cameras on the sensor with chip id 0x230B that program it
// through the camera's sensor window (0x1000 + page, value address << 8 | data): Ua07
// (a region of interest, continuous streaming), Ua31 and Ua33 (the same with software
// trigger, their own line lengths and start table), and Ua10 (another board: a fixed
// frame of 1254 lines, a start after a hardware reset, a clock chosen by the version
// word). The FPGA holds frame length (0x4000 / 0x5000), line length (0x8000) and the
// horizontal crop (0xA200-0xA800); 0x0A00 counts the frames to stream.
//
// Frames: the version byte of the open chooses the extra bytes; from version 1 on the
// camera puts one word in front of the pixels and repeats it as the last word of the
// transfer, and a frame whose two words differ is dropped (the grab reads the next).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/chip_230b_open.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

// The start sequence of a member.
enum class Start230b : uint8_t {
  kStreaming,  // Ua07
  kTrigger,    // Ua31, Ua33
  kFixed,      // Ua10
};

// What sets the members apart.
struct Row230b {
  FrameRow frame{};
  Start230b start = Start230b::kStreaming;
  uint16_t window_constant = 0x0013;  // 0xA800 of the window writer
  bool standby_before_2100 = false;   // the trigger start writes 2:95 before 2:21 (Ua33)
  bool answers_trigger = false;       // the trigger start answers its streaming calls' failures (Ua33)
};

extern const Row230b kUa07;
extern const Row230b kUa10;
extern const Row230b kUa31;
extern const Row230b kUa33;

inline constexpr uint32_t kWidth230b = 1920;
inline constexpr uint32_t kHeight230b = 1200;
inline constexpr double kLineClock230b = 49.7;          // clocks per microsecond (Ua07, Ua31, Ua33)
inline constexpr double kLineClockUa10Board = 49.33;    // Ua10 on the boards of version 0x02xx and 0x03xx
inline constexpr double kLineClockUa10 = 23.65;         // Ua10 on the others
inline constexpr uint32_t kFixedFrameUa10 = 1254;

// ---- Start and stop tables (written exactly as the cameras take them) -------------------
// The paged-register cameras of the uncooled group B on the same sensor run them too.

// Ua33's first table: 30 ms, standby, then the clocks with 2:95 before 2:21.
inline constexpr ListTriple kClocksUa33[] = {step::Sleep(30),           step::Pair(0x1002, 0x0001),
                                             step::Pair(0x1002, 0x9220), step::Pair(0x1002, 0x9300),
                                             step::Pair(0x1002, 0x9420), step::Pair(0x1002, 0x9500),
                                             step::Pair(0x1002, 0x2100), step::Sleep(5)};
// The sensor set-up of the window boards (31 rows) and their frame table.
inline constexpr ListTriple kSetupA2230b[] = {
    step::Pair(0x1002, 0x2E00), step::Pair(0x1002, 0x1401), step::Pair(0x1002, 0x1D01), step::Pair(0x1002, 0x1E02),
    step::Pair(0x1002, 0x2830), step::Pair(0x1002, 0x0500), step::Pair(0x1002, 0x1C11), step::Pair(0x1002, 0x1F00),
    step::Pair(0x1002, 0xBC10), step::Pair(0x1002, 0xBE45), step::Pair(0x1002, 0xBF20), step::Pair(0x1002, 0xC002),
    step::Pair(0x1002, 0xC20A), step::Pair(0x1002, 0xD700), step::Pair(0x1004, 0x1220), step::Pair(0x1004, 0x1320),
    step::Pair(0x1004, 0x1A08), step::Pair(0x1005, 0x6704), step::Pair(0x1005, 0x6811), step::Pair(0x1005, 0x6C05),
    step::Pair(0x1005, 0x732C), step::Pair(0x1005, 0x7515), step::Pair(0x1005, 0x8F7C), step::Pair(0x1007, 0xB704),
    step::Pair(0x1007, 0xC585), step::Pair(0x1007, 0xD55A), step::Pair(0x1008, 0x2510), step::Pair(0x1008, 0x2BE0),
    step::Pair(0x1008, 0x2C0A), step::Pair(0x1008, 0x30AF), step::Pair(0x1008, 0x3110)};
inline constexpr ListTriple kFrameA3230b[] = {step::Pair(0x4000, 0),      step::Pair(0x5000, 0x08E6),
                                              step::Pair(0x1002, 0x1500), step::Pair(0x1002, 0x1F00),
                                              step::Pair(0x1002, 0xA0A4), step::Pair(0x1002, 0xA508)};
// Black level 0, out of standby, 25 ms.
inline constexpr ListTriple kRunB4230b[] = {step::Pair(0x1004, 0x5800), step::Pair(0x1004, 0x5900),
                                            step::Pair(0x1002, 0x0000), step::Sleep(25)};
static_assert(std::size(kSetupA2230b) == 31 && std::size(kFrameA3230b) == 6);

// Ua10's board: clocks, the set-up's head, the clock rows of the board without the flag,
// the set-up's rest and the frame table (mode word, 1254 lines).
inline constexpr ListTriple kClocksC1230b[] = {step::Pair(0x1002, 0x9210), step::Pair(0x1002, 0x9302),
                                               step::Pair(0x1002, 0x9410), step::Pair(0x1002, 0x9502)};
inline constexpr ListTriple kSetupC2230b[] = {step::Pair(0x1002, 0x2E00), step::Pair(0x1002, 0x1401),
                                              step::Pair(0x1002, 0x1602), step::Pair(0x1002, 0x1D00),
                                              step::Pair(0x1002, 0x1E02), step::Pair(0x1002, 0x2830)};
inline constexpr ListTriple kBoardC4230b[] = {step::Pair(0x1002, 0x0510), step::Pair(0x1002, 0x1C31),
                                              step::Pair(0x1002, 0xA918), step::Pair(0x1002, 0x2101)};
inline constexpr ListTriple kSetupC5230b[] = {
    step::Pair(0x1002, 0xBC10), step::Pair(0x1002, 0xBE45), step::Pair(0x1002, 0xBF20), step::Pair(0x1002, 0xC002),
    step::Pair(0x1002, 0xC2A0), step::Pair(0x1002, 0xD700), step::Pair(0x1004, 0x1220), step::Pair(0x1004, 0x1320),
    step::Pair(0x1004, 0x1A08), step::Pair(0x1005, 0x6704), step::Pair(0x1005, 0x6811), step::Pair(0x1005, 0x6C05),
    step::Pair(0x1005, 0x730C), step::Pair(0x1005, 0x750F), step::Pair(0x1005, 0x8F7C), step::Pair(0x1007, 0xB704),
    step::Pair(0x1007, 0xC585), step::Pair(0x1007, 0xD55A), step::Pair(0x1008, 0x2510), step::Pair(0x1008, 0x2BE0),
    step::Pair(0x1008, 0x2C0A), step::Pair(0x1008, 0x30AF), step::Pair(0x1008, 0x3110)};
inline constexpr ListTriple kFrameC6230b[] = {step::Pair(0x2000, 0),      step::Pair(0x4000, 0),
                                              step::Pair(0x5000, 0x04E6), step::Pair(0x1002, 0x1500),
                                              step::Pair(0x1002, 0x1F00), step::Pair(0x1002, 0xA0A4),
                                              step::Pair(0x1002, 0xA508)};
static_assert(std::size(kSetupC5230b) == 23);

// The window boards' stop: the frame count off (the driver's trigger), standby, the fan
// off; nothing answered.
inline constexpr Step kStopWindow230b[] = {{.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore},
                                           step::Write(0x1002, 0x0001, OnFail::kIgnore),
                                           step::Write(0x0C00, 0, OnFail::kIgnore)};

// From version 1 on the leading and the trailing word: eight bytes after the pixels and
// the request's trailer; old firmware sends the four of the common read.
inline constexpr VersionedTrailer kTrailerWords230b[] = {
    {0, {.length = 8, .decodes = false, .stored = false, .preset = true}}};

// ---- Arithmetic -----------------------------------------------------------------------

// Lines = trunc(t x K / L + 0.5) (0 past 32 bits and for L 0, then 1), counted back from
// V0 with margin 10.
ShutterTiming Exposure230b(uint32_t time_us, double clock, uint32_t line_length, uint32_t min_frame);

// The exposure's six pairs: 2:0C = 1, the shutter at 2:9A / 2:9B (12 bits), the frame
// length at 0x4000 / 0x5000, 2:0C = 0.
HwList ExposureList230b(const ShutterTiming& timing);

// The gain in tenths of a decibel (the frame's gain floor) at 4:04 and 4:05 (bit 8),
// between 2:0C = 1 and 0.
HwList GainList230b(uint32_t gain_percent);

// Ua07's line length of a speed level at 8 bits or high depth on a USB 3 or USB 2
// record, the USB 2 values from the window width; `speed230b` takes the trigger
// members' table (USB 3 high depth 1120, 840, 560).
uint32_t LineLength230b(uint16_t level, bool usb3, bool deep, uint32_t width, bool speed230b);
// Ua10's: 1000, 760 or 620, doubled on the board of version 0x02xx / 0x03xx, then on
// USB 2 x 4 in high depth and x 2 otherwise.
uint32_t LineLengthUa10(uint16_t level, bool usb3, bool deep, bool board);

// The trigger members' speed: the line length of their table, kept in `line_length`
// and written to 0x8000, whose result is answered.
HRESULT SetSpeed230b(CUsb& usb, uint16_t level, bool usb3, bool deep, uint32_t width,
                     std::atomic<uint32_t>& line_length);

// Rows on 2, left on 8 columns down and right up; all zero the whole frame; at least
// 208 x 64, grown toward the side with room.
RoiRect AlignRoi230b(const RoiRect& rect);

// The window writer's nine words: rows y and h + 16 on page 3, then the FPGA's width,
// height, x + 8 and the member's constant.
HwList WindowList230b(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t window_constant);

// Whether a frame read with the words check is whole: its first and its last 32-bit
// word agree. `read` is every byte read (the leading word, the pixels, the trailer).
bool FrameWordsAgree230b(std::span<const uint8_t> read);
// The words check on the bytes of one read: a whole frame moves four bytes down, so its
// pixels start the buffer, and answers 1; a torn one answers 0 (no frame: the grab reads
// the next) and stays where it came.
int32_t KeepWholeFrame230b(std::span<uint8_t> read);

// ---- Driver ----------------------------------------------------------------------------

class CUa230b : public UncooledModel<CUa230b>, public StepHooks {
 public:
  CUa230b(const Row230b& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa230b() override;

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
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Pipeline part ------------------------------------------------------------------
  HRESULT OpenDevice();
  std::span<const VersionedTrailer> Trailers() const;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The nine words one by one (the first failure ends them), then the size kept and the
  // speed re-applied with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row230b& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t device_version() const { return m_device_version; }
  bool board_flag() const { return m_board; }

 private:
  double LineClock() const;
  uint32_t MinFrame() const;

  const Row230b& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w{kWidth230b};
  std::atomic<uint32_t> m_window_h{kHeight230b};
  uint8_t m_device_version = 1;  // the open's version byte; kept when the request fails
  bool m_board = false;          // Ua10: the version word's high byte is 2 or 3
};

}  // namespace ostrel::models::uncooled_a
