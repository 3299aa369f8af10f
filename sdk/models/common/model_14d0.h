// The 1920 x 1080 frame-memory cameras 14D0 and 14AB (chip id 0x2210 for both), binned
// 2 x 2 to 960 x 540 at index 1, on a sensor of 16-bit addresses and 8-bit values that
// the bulk lists reach on target 0x0160. They keep the family's ring, realtime switch,
// version word, region rules and 68-byte trailer (its ticks at 100 MHz) and differ from
// the other members in four ways:
// - the sensor makes the exposure from its own line length f and frame length v + 4: up
//   to the longest frame (v 0xFFFB) f is the speed's line length, beyond it f grows, and
//   the FPGA is given the frame period in 27 MHz ticks (48 bits);
// - every start, trigger-mode and depth change runs the whole sensor start-up again
//   under the legacy stop and start, with the window and speed written again;
// - a software trigger releases two frames, whatever the count asked for;
// - the flush holds and releases the memory without a stream reset.
// What differs between the two cameras is their member row (FrameMemory2210Row): timing
// clock, minimum frame, line-time rule, base line length, black level's high bits,
// window offset and start tables.
//
// Threads: as the family's (common/frame_memory_family.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/gain_codes.h"
#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint16_t kTargetSensor2210 = 0x0160;
inline constexpr uint32_t kLongestFrame2210 = 0xFFFB;  // the sensor's frame length less its 4 lines
inline constexpr uint32_t kPeriodClock2210 = 27000000;  // ticks of the FPGA's frame period

// The flush of these boards' frame memory: hold, 30 ms, release, 1 ms, with no stream
// reset; the first failure answers.
inline constexpr Step kFlush2210[] = {step::Write(fm_reg::kFlush, 1, OnFail::kReturn), step::Wait(30),
                                      step::Write(fm_reg::kFlush, 0, OnFail::kReturn), step::Wait(1)};

// What the member's timing depends on.
struct Mode2210 {
  uint8_t index = 0;
  bool deep = false;
  bool trigger = false;
};

struct Timing2210 {
  uint32_t clock_hz = 0;   // D, the sensor's timing clock
  uint32_t min_frame = 0;  // m0, the fewest lines of a frame
  uint32_t base_line = 0;  // c, the line length at the fastest speed
};

// The line time in whole microseconds of a line of f clocks.
enum class LineTime2210 : uint8_t {
  kFloorPlus72,  // floor((f + 72) x 1,000,000 / D)
  kRounded,      // round(f x 1,000,000 / D)
};

// The family's row (sizes, defaults, window words and region rules; its exposure,
// line-length, readout and conversion-gain functions stay empty: the class replaces
// every body that calls them) and the member's own columns.
struct FrameMemory2210Row : FrameMemoryRow {
  Timing2210 (*timing)(const Mode2210&) = nullptr;
  LineTime2210 line_time = LineTime2210::kFloorPlus72;
  uint16_t black_high_mask = 0xFF;  // of 0x3907 = v' >> 8
  std::span<const HwTriple> (*start_table)(const Mode2210&) = nullptr;
};

extern const FrameMemory2210Row kCModel14D0;
extern const FrameMemory2210Row kCModel14AB;

// 14D0: 144 MHz; m0 1106 and c 2222 at index 0, 560 and 2200 at index 1.
Timing2210 Timing14D0(const Mode2210& m);
// 14AB: at index 0 neither deep nor in a trigger mode 378.4 MHz, m0 1196, c 2100; else
// 229,333,333 Hz with m0 1106, c 2222 at index 0 and 560, 2200 at index 1.
Timing2210 Timing14AB(const Mode2210& m);
// The start tables: 14D0 by index and depth (293 rows at index 0, 290 at index 1);
// 14AB 337 rows at index 0 neither deep nor in a trigger mode, else 293, and 290 at
// index 1.
std::span<const HwTriple> StartTable14D0(const Mode2210& m);
std::span<const HwTriple> StartTable14AB(const Mode2210& m);

// The line length of a speed: 4c, 2c and c (speeds past 2 as 2), ten times as long on
// a USB 2 record.
uint32_t LineLength2210(uint32_t base_line, uint16_t level, bool usb3);

// One exposure of t microseconds at line length L. The longest frame lasts
// e = round((0xFFFB - m0) x 10^6 / D) us per clock of line length, l at L; a longer
// exposure lengthens the line to f = L + (t - l) / e + 1, made even. The exposure is
// n = t / (line time of f) lines (0 where that time is 0: nothing divides by it), the
// frame v = n within [m0, 0xFFFB], its period (v + 4) x f x 27 MHz / D.
struct Exposure2210 {
  uint32_t line = 0;    // f
  uint32_t lines = 0;   // n, as the exposure registers carry it
  uint32_t frame = 0;   // v; the sensor's frame length is v + 4
  uint64_t period = 0;  // P, in 27 MHz ticks
  friend bool operator==(const Exposure2210&, const Exposure2210&) = default;
};
Exposure2210 ExposureOf2210(uint32_t time_us, uint32_t line_length, const Timing2210& timing, LineTime2210 rule);
// The 15 triples: line (f at most 0x1FFFF, in units of two clocks), frame and exposure
// on the sensor, the period's three words on the FPGA (48 bits, saturated), then the
// sensor streaming.
HwList ExposureList2210(const Exposure2210& e);

// s = (g - 100) / 40 with g floored at 100 %; coarse by s / 63 (0x03, 0x07, 0x23, 0x27,
// 0x2F, 0x3F from 5), fine 0x40 + s mod 63.
using GainCodes2210 = CoarseFineCode;
inline constexpr uint8_t kAnalogueSteps2210[] = {0x03, 0x07, 0x23, 0x27, 0x2F, 0x3F};
inline constexpr CoarseFineGain kCoarseFine2210{
    .step = 40, .fine_count = 63, .fine_base = 0x40, .coarse = kAnalogueSteps2210};

// 0x3908 / 0x3907 of v' = v (deep) or v << 4 (16 bits): its low byte, its high byte
// masked by the member's mask.
std::array<uint16_t, 2> BlackLevel2210(int32_t level, bool deep, uint16_t high_mask);

// The FPGA's window words: w / 4, h, x / 4 and the vertical offset (14D0 y + 1 at
// index 0, else y; 14AB y).
HwList WindowList14D0(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList WindowList14AB(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The driver of both cameras: the family's driver with the bodies above. The camera
// object calls its StartCamera and StopCamera, which stand for the family's.
class CFrameMemory2210 : public CFrameMemory {
 public:
  CFrameMemory2210(const FrameMemory2210Row& row, const ModelRecord* model, Implcfg* config,
                   const std::string& path);

  // ---- Handle operations ------------------------------------------------------------
  // Pipeline step 1, the index's whole window, the sensor started again; 0xEE00 = 1
  // answers. A start-up the sensor refused fails the start before 0xEE00.
  HRESULT StartCamera(uint8_t resolution);
  // Frames stopped (0x0100 = 0); the sensor is left as it is.
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetConversionGain(int32_t level) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;

  // ---- Bodies --------------------------------------------------------------------------
  // The readout mode, the start table (answered), the trigger input's mode and the
  // sensor streaming (answered).
  HRESULT InitSensor();
  // The sensor started again between bLegacyInit(0) and (3): frames stopped, the depth,
  // the start-up, the forced speed and the stream for the trigger mode; the flush,
  // 50 ms and bLegacyInit(3) on every exit. Answers the second stop write's or the
  // start-up's failure.
  HRESULT Restart();
  // Two frames whatever `count`: frames stopped, the sensor's stream restarted, 0x0100 = 2.
  HRESULT TriggerFrames(uint16_t count);

  const FrameMemory2210Row& member() const { return m_member; }
  Mode2210 mode() const;

  // ---- StepHooks ---------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

 private:
  const FrameMemory2210Row& m_member;
};

}  // namespace ostrel::models::uncooled_b
