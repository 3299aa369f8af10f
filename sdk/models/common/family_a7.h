// Family A7: the cooled 4640 x 3506 camera on its first board (CTecA7Mono, CTecA7Color)
// and third board (CTecA7MonoRev3, CTecA7ColorRev3), and the 4944 x 3260 second colour
// variant (CTecA7ColorB); one class per board over its rows. All of them take a single
// frame above 5 s as a long exposure with the sensor re-programmed, and correct the
// frame's start after it by a footer (DataProcess_PSV, one body over the boards' forms).
// The unit also holds the third board's bodies that sibling classes of another group
// call: the exposure law, the window and long-exposure window writers, the
// long-exposure start, the start-up variants and the still switch.
//
// The bodies are free functions over an A7Caller: the caller's USB part (register port
// and trigger-mode byte), its pipeline part (resolution index, depth, speed, exposure,
// gain and black level paths) and the members they read and write (A7State).
//
// Sensor rows "sensor A = V" are WriteSensorRegPair rows (the variant's sensor bytes go
// through FPGA 0x1002); FPGA rows WriteRegister rows; a table stops at its first failed
// write.
//
// A class per board, not rows of one: CTecA7 (first board, line length at 0x8000) and
// CTecA7Rev3 (third, 0x4200) have their own exposure laws and window writers over
// A7SensorBoard; CTecA7B, another sensor size, has its own exposure, region rule and footer
// over A7Board. cooled_b's TB37, TB39 and TB40 are rows of CTecA7 and CTecA7Rev3, and
// uncooled_b's CUncooled4640 runs these bodies.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window, and the grab
// thread reads the long-exposure flag and the window width: those members are relaxed
// atomics, each read once per use.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/plbase/frame_step.h"
#include "base/sensor/cam.h"
#include "base/usb/usb_requests.h"
#include "models/common/cooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

// ---- Sensor, resolutions, members ---------------------------------------------------

struct A7Resolution {
  uint16_t width;
  uint16_t height;
};
inline constexpr A7Resolution kA7Resolutions[] = {{4640, 3506}, {2304, 1750}, {1536, 1160}};
inline constexpr int32_t kA7StartLineLength = 6440;
// A single frame whose exposure is above this many microseconds is a long exposure.
inline constexpr uint32_t kA7LongExposureFrom = 5000000;

// The members the bodies keep for the class that calls them.
struct A7State {
  std::atomic<int32_t> line_length{kA7StartLineLength};
  std::atomic<uint16_t> width{0};
  std::atomic<uint16_t> height{0};
  std::atomic<uint16_t> x{0};
  std::atomic<uint16_t> y{0};
  std::atomic<bool> long_mode{false};
};


// ---- Arithmetic ---------------------------------------------------------------------

// Where a frame and its readout mode stand: resolution index and sample depth.
struct A7Mode {
  uint8_t index = 0;
  bool deep = false;
};

struct A7Exposure {
  uint32_t lines = 0;  // never 0
  uint32_t frame = 0;  // frame length in lines
  uint32_t shutter = 0;
};
// The third board's law: lines = (t x 54 + L / 2) / L in 64-bit integers, 0 for a line
// length of 0 or a quotient beyond 32 bits, then at least 1; base frame 3710 (index 0
// deep), window height + 303 (index 0, 8 bits), 2051, 1540; beyond base - 10 lines the
// frame stretches to lines + 10 (saturating) with shutter 10.
A7Exposure A7Rev3ExposureOf(uint32_t time_us, int32_t line_length, A7Mode mode,
                            uint32_t window_height);

// The first board's law: lines = t x 53.539 / L + 0.5 in double precision, truncated,
// 0 for a line length of 0 or a count beyond 32 bits, then at least 1; the base frame
// at index 0 with 8 bits is window height + 101; otherwise as the third board's.
A7Exposure A7FirstExposureOf(uint32_t time_us, int32_t line_length, A7Mode mode,
                             uint32_t window_height);

// The gain code: 20 log10(g / 100) dB, +`deep_offset` dB at index 0 deep (3 on the
// first board, 0 on the third), -9 dB elsewhere, in 0.09375 dB steps above 256,
// clamped to 160..576.
uint16_t A7GainCode(uint16_t gain_percent, A7Mode mode, double deep_offset_db);

// A speed level's line lengths: USB 3 index 0 (8 bits, deep), index 1, index 2; USB 2
// likewise; and index 1 deep on USB 3 where it differs (0: the same as index 1).
struct A7Speed {
  int32_t u3_8, u3_deep, u3_1, u3_2, u2_8, u2_deep, u2_1, u2_2;
  int32_t u3_1_deep = 0;
};
// The first and third boards' tables (levels 0-3).
extern const A7Speed kA7FirstSpeeds[4];
extern const A7Speed kA7Rev3Speeds[4];
// The line length of speed `level` in a board's table: a level outside it 6440; USB 2
// values doubled at index 1 and 2 in high depth (index 0's are final).
int32_t A7LineLength(std::span<const A7Speed> speeds, uint16_t level, A7Mode mode, bool usb3);
// The third board's and the first board's own tables.
int32_t A7Rev3LineLength(uint16_t level, A7Mode mode, bool usb3);
int32_t A7FirstLineLength(uint16_t level, A7Mode mode, bool usb3);
// The line length of the long-exposure start: 1320 / 660 at index 0, 720 / 600 at
// index 1, 600 at index 2 (deep / 8 bits).
uint16_t A7LongLineLength(A7Mode mode);

// The black level as the sensor takes it: the level at index 0 deep, level >> 2 at the
// other indexes deep, (level << 2) as 16 bits at 8 bits.
uint16_t A7BlackLevelValue(int32_t level, A7Mode mode);

// The region rule of the first and third boards: a region exists only at index 0 with
// 8-bit samples (rows even, columns on a 24-pixel grid, at least 240 x 240, grown
// towards the side with more room); every other mode answers the whole frame.
RoiRect A7AlignRoi(const RoiRect& rect, A7Mode mode);
// The rectangle a window writer takes at resolution `index`: the one asked, or the whole
// frame of the index when it is all zero, empty or leaves the frame.
RoiRect A7WindowRect(const RoiRect& rect, uint8_t index);

// The line transfer of a window width over L lines: 512-byte blocks and 8-byte units
// left over per line (0x5A00), the block count of the frame (0x5C00 low, 0x5E00 high).
struct A7LineTransfer {
  uint16_t whole = 0;
  uint16_t rest = 0;
  uint16_t word = 0;    // 0x5A00
  uint32_t blocks = 0;  // per frame
  uint16_t low = 0;     // 0x5C00
  uint16_t high = 0;    // 0x5E00
};
A7LineTransfer A7LineTransferOf(uint32_t width, uint32_t lines, bool deep);

// The class that calls a body, as the body sees it; `transfer` is the transfer rule of
// the class's board when it is not the family's (A7LineTransferOf).
struct A7Caller {
  CUsb& usb;
  PlBase& pipeline;
  A7State& state;
  A7LineTransfer (*transfer)(uint32_t width, uint32_t lines, bool deep) = nullptr;
};

// The rows a frame read carries at this mode: width x (height + 20) at index 0 with 8
// bits (width and height of the region or frame), 4640 x 3526, 2304 x 1770, 1536 x
// 1180 otherwise.
uint64_t A7ReadPixels(A7Mode mode, uint32_t width, uint32_t height);

// The rows a long-exposure footer skips: (K - footer) while footer <= `keep_above`,
// else 0. K per mode comes from the board's row.
struct A7FooterRule {
  uint16_t keep_above;  // footers above this keep the data start
  uint8_t k_index0_deep;
  uint8_t k_index0_8bit;
  uint8_t k_index1;
  uint8_t k_index2;
};
inline constexpr A7FooterRule kA7FirstFooter{17, 20, 18, 18, 16};
inline constexpr A7FooterRule kA7Rev3Footer{12, 17, 15, 17, 15};
inline constexpr A7FooterRule kA7BFooter{12, 12, 12, 12, 12};
uint32_t A7FooterSkipRows(const A7FooterRule& rule, A7Mode mode, uint32_t footer);

// ---- Shared third-board bodies ------------------------------------------------------

A7Mode A7ModeOf(A7Caller& c);

// An exposure as the sensor and board take it: sensor 0x56 = 0, 0x57 = shutter, then
// the frame length's halves (0x4000 and `low`); the last write's result.
HRESULT WriteA7Exposure(A7Caller& c, const A7Exposure& e, uint16_t low);

// The third board's SetExpoTime; answers the last write.
HRESULT SetExpoTimeByLines1(A7Caller& c, uint32_t time_us);
// The window writer: stops the trigger, writes window, speed and line transfer, and
// restarts video unless a trigger mode is set. Clears the long-exposure flag.
void SetSensorWindow11(A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
// The long-exposure window: the first failure, else the last write. Sets the flag.
HRESULT SetLongExpoWindowA7Rev3(A7Caller& c, uint32_t width, uint32_t height, uint32_t x,
                                uint32_t y);
// The long-exposure start of `n` frames of `exposure_us`.
HRESULT TriggerFrames1(A7Caller& c, uint16_t n, uint32_t exposure_us);
// How a board's long-exposure start differs: the exposure law it sets 1000 us and the
// long exposure with, the line-length register, the trigger pulse, and the FPGA and
// sensor rows that arm the exposure (host tables, 0xFFFF sleeps).
struct A7LongStartForm {
  HRESULT (*exposure)(A7Caller&, uint32_t);
  uint16_t line_register;
  std::span<const uint16_t> pulse;
  std::span<const uint16_t> arm;
  std::span<const uint16_t> arm_sensor;
};
extern const A7LongStartForm kA7Rev3LongStart;
HRESULT RunLongStart(A7Caller& c, const A7LongStartForm& form, uint16_t n, uint32_t exposure_us);

// Where a board finds the footer of a long-exposure frame.
enum class A7FooterSource : uint8_t {
  kTrailerByte,     // the first trailer byte (first board)
  kModeRegister,    // 0xE400 at index 0 deep, else 0xE200 (third board)
  kWindowRegister,  // 0xE400 100 ms after the frame, counted from the window (colour variant B)
};
struct A7FooterForm {
  A7FooterSource source;
  A7FooterRule rule;
};
inline constexpr A7FooterForm kA7FirstProcess{A7FooterSource::kTrailerByte, kA7FirstFooter};
inline constexpr A7FooterForm kA7Rev3Process{A7FooterSource::kModeRegister, kA7Rev3Footer};
// The footer of a value read: the value itself, or on the colour variant 3355 - y - v
// at index 0 when the window reaches row 3250, else height - v + 106; height - v + 57 at
// index 1 (16 bits).
uint32_t A7FooterOf(const A7FooterForm& form, uint16_t read, A7Mode mode, uint32_t window_y,
                    uint32_t window_height);
// The one footer body: reads the footer (`trailer_byte` for the first board, none when
// the frame had no trailer), moves `frame.data` by the rows it says (a failed read
// moves nothing and is logged as an error), stops the trigger and plays the board's
// end rows.
HRESULT RunDataProcess(A7Caller& c, const A7FooterForm& form, PlbFrame& frame, uint32_t width,
                       std::optional<uint8_t> trailer_byte);
// After a long-exposure frame: reads the footer (0xE400 at index 0 deep, else 0xE200)
// and moves `frame.data` forward by the rows the footer says, `width` pixels each (x 2
// deep); a failed footer read leaves the data start and is logged as an error. Then
// stops the trigger and plays the end list, whose result is answered.
HRESULT DataProcess_PSV(A7Caller& c, PlbFrame& frame, uint32_t width);
// The realtime switches: 0x5100 (third board) and 0xEA00 (the colour variant B, and the
// classes of other groups that share it).
HRESULT SetRealtimeA7Rev3(CUsb& usb, uint8_t flag);
HRESULT SetRealtime(CUsb& usb, uint8_t flag);
// The USB base's capability word, with 0x1 (reload) from version 0x0300.
uint32_t GetCapabilities(CUsb& usb, uint16_t version);
// The frame-output gate around a stream reset; 0 or the first failure.
HRESULT DdrFlushA7Rev3(CUsb& usb);
// The third board's open: chip id 0x1200 at 0xFFFF, read at once and every 30 ms for
// more than 2999 ms, then the version word at 0xFEFF.
inline constexpr uint16_t kA7ChipId = 0x1200;
extern const OpenForm kOpenUsbA7Rev3;
// The trailers: 20 bytes, not decoded, below version 0x0300; 68 bytes at 118.8 ticks
// per microsecond from it.
std::span<const VersionedTrailer> A7Rev3Trailers();
// The 20-byte trailer alone: the third board's below version 0x0300, and the uncooled
// camera on this layout, which always sends it.
std::span<const VersionedTrailer> A7Trailer20();
// The third board's frame read (the pipeline part's ReadFrame of the sibling classes).
int32_t ReadFrame(A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop,
                  uint16_t version);
// The same read over another table of trailers.
int32_t ReadFrame(A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop,
                  std::span<const VersionedTrailer> trailers, uint16_t version);
// How a trigger body of this sensor differs from the third board's own.
struct A7TriggerForm {
  bool black_level = true;          // the black level after the gain in the stop and re-arm steps
  bool rearm_steps = true;          // long start: 0x1200 = 5, 3 ms, gain (and black level) first
  bool window_once = true;          // long start: the long window only when the flag is clear
  bool leave_long = true;           // short single frame: leave a set long-exposure mode first
  bool zero_write_answered = true;  // short single frame: a refused 0x0A00 = 0 is answered
  bool refuse_counts = true;        // other counts: E_INVALIDARG (else nothing written, 0)
};
inline constexpr A7TriggerForm kA7Rev3Trigger{};
// The one trigger body over a form.
HRESULT RunA7Trigger(A7Caller& c, const A7TriggerForm& form, uint16_t n);
// A trigger operation of a class: 0 stops, 0xFFFF runs continuously, n frames.
using A7TriggerBody = HRESULT (*)(A7Caller&, uint16_t);
// The trigger-mode change of the uncooled classes on this sensor: `trigger` stops (in a
// trigger mode) or runs continuously (in video mode), 20 ms, a stream reset, 30 ms.
void SwitchTriggerModeA7(A7Caller& c, A7TriggerBody trigger);

// The third board's trigger: 0 stops, 0xFFFF stops and runs continuously, 1 takes one
// frame (long above 5 s); any other count is refused with E_INVALIDARG, nothing written.
HRESULT TriggerFramesA7Rev3(A7Caller& c, uint16_t n);
// The third board's start-up sequence, and the variants of the sibling classes.
HRESULT StartSensorA7Rev3(A7Caller& c);
HRESULT StartSensorA7Alt(A7Caller& c);
HRESULT StartSensorA7Alt2(A7Caller& c);
// The second variant's start-up over `trigger`: the hold, the readout mode and its whole
// window, the sensor's start rows (their failure answered), depth, forced speed, 0xB400
// = 0, 0xB600 = 0, 0xE800 = 0x14, 1000 us, then the trigger run, stopped, the gate
// open and (in video mode) run again, none of their results looked at.
HRESULT StartSensorA7Alt2(A7Caller& c, A7TriggerBody trigger);
// The third board's depth change: the trigger stopped and the gate closed around 0x0200;
// at index 0 the readout re-programmed and the stream reset before the gate opens and
// video runs again; at the binned indexes the window rewritten and video restarted
// through `trigger`. Clears the long-exposure flag.
void SetDepthA7Rev3(A7Caller& c, bool deep, A7TriggerBody trigger);
void LoadSensorModeA7(A7Caller& c);
HRESULT SetStillResolutionA7(A7Caller& c, uint8_t index);

// ---- What the three boards share -------------------------------------------------------

// Sensor rows of the first and third boards: the gain code (+`deep_offset_db` at index
// 0 deep) to 0x52 with 0x54 = 0x100, and the black level to 0x1CC and 0x2CC.
HRESULT WriteGainA7(A7Caller& c, uint16_t gain, double deep_offset_db);
HRESULT WriteBlackLevelA7(A7Caller& c, int32_t level);
// The temperature at 0x6000, primed while the cooler is off; a refused priming write,
// a refused read or a reading of -2730.0 degrees or lower answer E_FAIL.
HRESULT ReadTemperatureA7(CUsb& usb, bool cooler_on, int16_t* temperature);

// The members and the slots every board of the family has alike: the cooler of the
// first generation, the temperature, the trigger-mode change (the board's trigger
// stopped or continuous, then a stream reset) and the caller the bodies take.
template <class D>
class A7Board : public CooledModel<D> {
 public:
  HRESULT GetTemperature(int16_t* temperature) override {
    return ReadTemperatureA7(*this, this->cooler_on(), temperature);
  }
  void SetTriggerMode(uint8_t /*previous*/) override {
    (void)static_cast<D&>(*this).SoftwareTrigger(this->Trigger() ? 0 : 0xFFFF);
    win::SleepMs(20);
    (void)ostrel::StreamReset(*this);
    win::SleepMs(30);
  }
  BoardControls Controls() const { return {.first = &kFirstBoardCooler}; }
  A7State& state() { return m_state; }
  A7Caller caller() { return {*this, *this, m_state}; }

 protected:
  A7Board(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
      : CooledModel<D>(frame, model, config, path) {}
  A7State m_state;
};

// The first and third boards: the same slots over their own laws (D gives
// kLineRegister and its row the line table and the gain offset) and window writer
// (WriteWindow).
template <class D>
class A7SensorBoard : public A7Board<D> {
 public:
  HRESULT SetExpoGainInternal(uint16_t gain) override {
    A7Caller c = this->caller();
    return WriteGainA7(c, gain, static_cast<const D&>(*this).row().gain_offset_db);
  }
  HRESULT SetSpeedInternal(uint16_t level, bool /*force*/) override {
    A7Caller c = this->caller();
    const int32_t l = A7LineLength(static_cast<const D&>(*this).row().speeds, level, A7ModeOf(c), this->Usb3());
    this->m_state.line_length.store(l, std::memory_order_relaxed);
    return WriteRegister(this, D::kLineRegister, uint16_t(l));
  }
  HRESULT SetBlackLevel(int32_t level) override {
    A7Caller c = this->caller();
    return WriteBlackLevelA7(c, level);
  }
  RoiRect AlignRoi(const RoiRect& rect) override {
    A7Caller c = this->caller();
    return A7AlignRoi(rect, A7ModeOf(c));
  }
  void WriteRoiRegisters(const RoiRect& rect) override {
    const RoiRect r = A7WindowRect(rect, this->m_resolution);
    static_cast<D&>(*this).WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                                       uint32_t(r.left), uint32_t(r.top));
  }
  void ShutdownCamera() {
    (void)static_cast<D&>(*this).SoftwareTrigger(0);
    (void)WriteSensorRegPair(this, 0x00, 0);
  }
  // Rows that read the version word each time ask 0xFEFF; the others answer the word
  // kept from the open.
  HRESULT ReadFpgaVersion(uint16_t* version) override {
    if (!static_cast<const D&>(*this).row().version_each_time) return CooledModel<D>::ReadFpgaVersion(version);
    if (version == nullptr) return E_POINTER;
    return ReadRegister(this, 0xFEFF, version);
  }

 protected:
  using A7Board<D>::A7Board;
};

// ---- The first board's bodies ---------------------------------------------------------
// (also the uncooled camera on the same sensor and board calls them)

// The window writer: stores the window, 0x0200 = depth, the mode's rows (index 0 with 8
// bits the sensor's window rows and the FPGA window, L = height + 20), clears the
// long-exposure flag; answers the forced speed.
HRESULT SetWindowA7First(A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
// The long-exposure window: as the window writer with 0xA800 = 12 (index 0) or 3; the
// first failure ends it (index 2's table only itself); sets the flag and answers 0.
HRESULT SetLongWindowA7First(A7Caller& c, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
}  // namespace ostrel::models::cooled_a
namespace ostrel::models::uncooled_b {
// The first board's long-exposure start (exposure_4640.h).
HRESULT LongTriggerRev2(cooled_a::A7Caller& c, uint16_t n, uint32_t exposure_us);
}  // namespace ostrel::models::uncooled_b
namespace ostrel::models::cooled_a {

// The FPGA row a short exposure plays after an armed long one, before the window.
inline constexpr uint16_t kA7FirstLeaveRows[] = {0xB600, 0};
// How a class on the first board's trigger differs: whether a count other than 0, 1
// and 0xFFFF above 5 s is refused before anything is written (else it writes nothing
// and answers 0), the FPGA rows the depth change plays at index 0 (host table, 0xFFFF
// sleeps), the window writers and long-exposure start the trigger calls, and the FPGA
// rows that leave an armed long exposure before the window (a failure is answered).
struct A7FirstTriggerForm {
  bool refuse_counts;
  std::span<const uint16_t> depth_modes;
  void (*window)(A7Caller&, uint32_t, uint32_t, uint32_t, uint32_t) =
      [](A7Caller& c, uint32_t w, uint32_t h, uint32_t x, uint32_t y) { (void)SetWindowA7First(c, w, h, x, y); };
  HRESULT (*long_window)(A7Caller&, uint32_t, uint32_t, uint32_t, uint32_t) = SetLongWindowA7First;
  HRESULT (*long_start)(A7Caller&, uint16_t, uint32_t) = uncooled_b::LongTriggerRev2;
  std::span<const uint16_t> leave_rows = kA7FirstLeaveRows;
};
extern const A7FirstTriggerForm kA7FirstTrigger;
// The trigger: 0 stops, 0xFFFF stops and runs continuously, other counts release that
// many frames; a single frame above 5 s is one long exposure (LongTriggerRev2), which
// the next short trigger leaves first.
HRESULT TriggerA7First(A7Caller& c, const A7FirstTriggerForm& form, uint16_t count);
// The depth change: at index 0 the readout re-programmed and the stream restarted
// through the trigger; then 0x0200 = depth and the forced speed, inside bLegacyInit 0/3.
void SetDepthA7First(A7Caller& c, const A7FirstTriggerForm& form, bool deep);

// The start-up: readout mode, the mode's whole window, the sensor's start rows (whose
// failure is answered), depth, forced speed, 0xB400 = 1, 0xB600 = 0, 0xE800 = 0x0014,
// 1000 us, then the trigger run, stopped and (in video mode) run again; with
// `answer_triggers` the first refused trigger is answered, else they are not looked at.
HRESULT StartSensorA7First(A7Caller& c, const A7FirstTriggerForm& form, bool answer_triggers);
// The frame read: index 0 with 8 bits the window with 20 rows more, the whole mode with
// them otherwise, then the 4-byte trailer, in the record's preset frame size; after a
// long exposure the first trailer byte is the footer that moves the data start.
int32_t ReadFrameA7First(A7Caller& c, PlbFrame& frame, uint32_t width, uint32_t height,
                         win::Event* stop);

// ---- Driver: the first board ----------------------------------------------------------

struct A7FirstRow {
  FrameRow frame;
  bool start_answers_triggers = false;  // the colour board's start-up answers its triggers
  std::span<const A7Speed> speeds = kA7FirstSpeeds;  // line lengths by speed level
  double gain_offset_db = 3.0;                       // the gain's offset at index 0 deep
  bool version_each_time = false;  // the version word read from 0xFEFF whenever asked
};
extern const A7FirstRow kCTecA7Mono;
extern const A7FirstRow kCTecA7Color;
extern const OpenForm kOpenUsbA7;

class CTecA7 : public A7SensorBoard<CTecA7> {
 public:
  CTecA7(const A7FirstRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA7() override;

  static constexpr uint16_t kLineRegister = 0x8000;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SoftwareTrigger(uint16_t count) override;

  // ---- What CooledModel and PlUsb call ------------------------------------------------
  HRESULT InitSensor();
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // The window writers of the board: the normal one (its result is the speed's) and the
  // long-exposure one (the first failure, else 0).
  HRESULT SetSensorWindowA7(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  HRESULT SetLongExpoWindowA7(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  void WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    (void)SetSensorWindowA7(width, height, x, y);
  }
  // The long-exposure start of `n` frames of `exposure_us`.
  HRESULT TriggerLongExpoA7(uint16_t n, uint32_t exposure_us);

  // What tests read back.
  const A7FirstRow& row() const { return m_row; }

 private:
  HRESULT StoredWindow() {
    return SetSensorWindowA7(m_state.width.load(std::memory_order_relaxed),
                             m_state.height.load(std::memory_order_relaxed),
                             m_state.x.load(std::memory_order_relaxed),
                             m_state.y.load(std::memory_order_relaxed));
  }
  const A7FirstRow& m_row;
};

// ---- The second colour variant (4944 x 3260, sensor bytes through 0x1002) --------------

inline constexpr uint16_t kA7BChipId = 0x071A;
inline constexpr int32_t kA7BStartLineLength = 3360;
inline constexpr A7Resolution kA7BResolutions[] = {{4944, 3260}, {1640, 1060}};

// The readout at index 0, and at index 1 skipped or binned (the device's skip setting).
enum class A7BReadout : uint8_t { kFull, kSkip, kBin };
// The mode byte of sensor register 0x00 (the long exposure adds 2).
uint8_t A7BModeByte(A7BReadout r);
// The readout's 41 sensor rows as host pairs {0x1002, register << 8 | data}.
std::span<const uint16_t> A7BModeTable(A7BReadout r);

// lines = (t x 54 + L / 2) / L, 0 for L = 0 or beyond 32 bits, at least 4; base frame
// height + 120, height + 60 skipped, (height + 60) x 3 binned; beyond base - 15 lines
// the frame stretches to lines + 15 (saturating) with shutter 15.
A7Exposure A7BExposureOf(uint32_t time_us, int32_t line_length, A7BReadout r,
                         uint32_t window_height);
int32_t A7BLineLength(uint16_t level, A7BReadout r, bool usb3, bool deep);
// Rows even, columns on an 8-pixel grid, at least 64 x 64, at both indexes.
RoiRect A7BAlignRoi(const RoiRect& rect, uint8_t index);
inline constexpr A7FooterForm kA7BProcess{A7FooterSource::kWindowRegister, kA7BFooter};

struct A7BRow {
  FrameRow frame;
};
extern const A7BRow kCTecA7ColorB;

class CTecA7B : public A7Board<CTecA7B> {
 public:
  CTecA7B(const A7BRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA7B() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- What CooledModel and PlUsb call ------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;

  // The window writer and the line transfer (0x5A00, 0x5E00, 0x5C00).
  void SetSensorWindowA7B(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  HRESULT WriteLineTransferA7B(uint32_t width, uint32_t lines);

  A7BReadout Readout() const;
  const A7BRow& row() const { return m_row; }

 private:
  HRESULT SensorByte(uint8_t reg, uint8_t data) {
    return WriteRegister(this, 0x1002, uint16_t(reg << 8 | data));
  }
  HRESULT LeaveLongMode(bool release);
  void StoredWindow() {
    SetSensorWindowA7B(m_state.width.load(std::memory_order_relaxed),
                       m_state.height.load(std::memory_order_relaxed),
                       m_state.x.load(std::memory_order_relaxed),
                       m_state.y.load(std::memory_order_relaxed));
  }
  const A7BRow& m_row;
};

// ---- Driver: the third board ---------------------------------------------------------

struct A7Rev3Row {
  FrameRow frame;
  bool reload_stops_at_failure = false;  // the monochrome board's Reload
  std::span<const A7Speed> speeds = kA7Rev3Speeds;  // line lengths by speed level
  double gain_offset_db = 0.0;                      // the gain's offset at index 0 deep
  bool still_switch = false;  // stills re-program the readout mode (SetStillResolutionA7)
  bool version_each_time = false;  // the version word read from 0xFEFF whenever asked
};
extern const A7Rev3Row kCTecA7MonoRev3;
extern const A7Rev3Row kCTecA7ColorRev3;

class CTecA7Rev3 : public A7SensorBoard<CTecA7Rev3> {
 public:
  CTecA7Rev3(const A7Rev3Row& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CTecA7Rev3() override;

  static constexpr uint16_t kLineRegister = 0x4200;

  // ---- Handle operations -------------------------------------------------------------
  // Rows with the still switch make the still's index current with its readout mode
  // and window; the others leave the stream as it is.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT ReloadSensor() override;

  // ---- What CooledModel and PlUsb call ------------------------------------------------
  HRESULT InitSensor();
  std::span<const VersionedTrailer> Trailers() const;
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  void WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    A7Caller c = caller();
    SetSensorWindow11(c, width, height, x, y);
  }

  // What tests read back.
  const A7Rev3Row& row() const { return m_row; }

 private:
  const A7Rev3Row& m_row;
};

}  // namespace ostrel::models::cooled_a
