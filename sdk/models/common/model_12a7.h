// Camera 12A7 (CPid12A7, product ids 0x12A7 and its USB 2 twin 0x12A8): the 0x249B
// 1920 x 1200 sensor at up to 30 frames a second, programmed through the FPGA's page
// window (0x1000 + page, offset << 8 | data) inside the page 2 0x0C hold. The FPGA keeps
// the frame length (0x4000 / 0x5000, written with every exposure) and the line length
// (0x8000).
//
// From FPGA revision 1280 (0x0500) the board counts at 50 MHz and stamps frames at
// 100 MHz, below it at 49.005 and 102.094 MHz; the line lengths by link step up there too,
// and the frame-memory bypass moves from 0xB000 to the ring count 0xB600 from 1281 on.
// Below 1280 the FPGA keeps no frame ring.
//
// Start, exposure, gain, window, region, trigger and sequencer are those of camera 12A3
// (fpga_timed_1920); what it adds is its own open, clocks, start table, line lengths,
// depth switch and frame memory.
//
// A refused line-length or trigger-period write is answered and the frame rate is not
// re-applied for a line length the FPGA never took. No formula divides by a precise
// value or a line length of 0, and gains below unity are taken as unity.
//
// Not a row of CPid12A3 (below), its sibling on FpgaTimed1920: the open applies the FPGA
// revision's clocks, and the line lengths, realtime switch and frame ring (none below
// revision 1280) follow the revision, where 12A3's are fixed.

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/fpga_1920_model.h"
#include "models/common/fpga_timed_1920.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kCaps12A7 = 0x30000003;
// The FPGA revision from which the clocks, line lengths and ring switch.
inline constexpr uint16_t kClockRevision12A7 = 1280;
inline constexpr double kOldClock12A7 = 49.005;  // MHz below kClockRevision12A7
inline constexpr double kNewClock12A7 = 50.0;

// The line length at 100 %, by link, revision and depth: USB 3 1302 (1328 from revision
// 1280), never doubled; USB 2 2790 (2845), doubled deep.
struct Bandwidth12A7 {
  uint32_t vmax_min = 0;     // window height + 54
  uint32_t base = 0;         // the line length at 100 %
  uint32_t line_length = 0;  // base x 100 / percent, even, 2 to 0xFFFE
  uint16_t trigger_period = 0;  // 0xEC28
};
Bandwidth12A7 BandwidthOf12A7(uint32_t window_height, bool usb3, bool deep, uint16_t revision, uint8_t percent);

// trunc(clock x 10,000,000 / (vmaxMin x L)) and trunc(clock x 10,000,000 / (base x 4085))
// + 1, tenths of a frame a second; 0 where the divisor is 0.
uint32_t MaxPrecise12A7(double clock, uint32_t vmax_min, uint32_t line_length);
uint32_t MinPrecise12A7(double clock, uint32_t line_length_base);

// The frame-memory bypass: up to revision 1280 0xB000 = on; from 1281 on 0xB600 = 0 when
// on, else the ring count.
std::array<uint16_t, 2> RealtimeWrite12A7(uint16_t revision, uint8_t on, uint16_t ring_count);

// The start-up's fixed end: black level start 0x10, standby off, 10 ms, 0x0A00 = 0xFFFF.
HwList RunList12A7();
// The same rows as a start-up table: the black level's fixed start value, standby off,
// 10 ms, the FPGA's continuous frame count.
inline constexpr ListTriple kRun12A7[] = {step::Pair(0x1004, uncooled_a::PageWord(0x58, 0x10)),
                                          step::Pair(0x1004, uncooled_a::PageWord(0x59, 0x00)),
                                          step::Pair(0x1002, uncooled_a::PageWord(0x00, 0x00)), step::Sleep(10),
                                          step::Pair(0x0A00, 0xFFFF)};

// ---- Driver --------------------------------------------------------------------------------

// The anatomy row (open on 0x249B, the revision's clocks and trailer) and the I/O block.
using Row12A7 = FpgaTimed1920Row;
const Row12A7& RowCPid12A7();  // records 558-559

class CPid12A7 : public FpgaTimed1920<CPid12A7> {
 public:
  CPid12A7(const Row12A7& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid12A7() override;

  // The open with the revision's clocks applied.
  HRESULT OpenDevice();

  // ---- Cam slots ---------------------------------------------------------------------
  void SetHighBitDepth(bool deep) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;

  // ---- What the anatomy and the shared start call ------------------------------------
  HRESULT InitSensor();
  HRESULT SendStartTable();
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
};

// ---- Cameras 12A3 and 12A1 ----------------------------------------------------------------
//
// The driver of camera 12A3 (its row in uncooled_d/model_12a3.h) and of camera 12A1, a row
// of it: FpgaTimed1920's programming with 14E5's start table and depth switch. What the
// cameras do differently is their row: the start-up as a table (12A1's writes 0x0200 = 2
// before the start table, the sample depth again just before the frame count, and sets
// its processor up, Bayer code 4, demosaic 1, last) and three flags.

struct Row12A3 : FpgaTimed1920Row {
  // A trigger mode re-syncs the sensor only when the camera comes from video.
  bool resync_from_video_only = false;
  // A depth switch in a trigger mode fires the start's short frame again, flushed, so the
  // next trigger takes the new depth.
  bool retrigger_after_depth = false;
  // The black level goes to the sensor as 14E5's list; without it the slot is refused.
  bool black_level = true;
};

class CPid12A3 : public FpgaTimed1920<CPid12A3> {
 public:
  CPid12A3(const Row12A3& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid12A3() override;

  // ---- Cam slots ---------------------------------------------------------------------
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetBlackLevel(int32_t level) override;

  // ---- What the anatomy and the shared start call ------------------------------------
  HRESULT InitSensor();
  HRESULT SendStartTable();

 private:
  const Row12A3& m_flags;
};

// Camera 12A1 (label CPid12A1, product ids 0x12A1 and 0x12A2): the colour 0x174A sensor of
// camera 12A3 at up to 164 frames a second.
inline constexpr uint32_t kCaps12A1 = 0x30000003;

// The start-up's end: the black level's start value (0x10 deep, else 0x04), standby off,
// 10 ms, the sample depth, 0x0A00 = 0xFFFF.
HwList RunList12A1(bool deep);

const Row12A3& RowCPid12A1();  // records 560-561

// ---- Camera 14E1 --------------------------------------------------------------------------
//
// Camera 14E1 (CPid14E1, product ids 0x14E1 and 0x14E2): camera 12A1's sensor programming
// sent as bridge triples through the renumbered FPGA map (frame length 0x0500 / 0x0600,
// line length 0x0700, window 0x0800 ... 0x0B00, frame count 0x0100), opened at 0xFF00 /
// 0xFE00. That is the design camera 14EB of group C already drives (uncooled_c's
// CFpga1920Model over 14EB's row): this camera is that class over its own anatomy row.
using CPid14E1 = uncooled_c::CFpga1920Model;
const uncooled_c::Fpga1920Row& RowCPid14E1();  // records 562-563

}  // namespace ostrel::models::uncooled_d
