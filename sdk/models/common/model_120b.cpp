#include "models/common/model_120b.h"

#include <algorithm>
#include <array>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/common/chip_264a.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_1209.h"
#include "models/common/model_1264.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

namespace {

using step::Pair;
using step::Sleep;

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcNewFpga120B = 1;
constexpr uint8_t kSrcMode120B = 2;
constexpr uint8_t kSrcMixed120B = 3;
constexpr uint8_t kSrcFrameMemory120B = 4;  // the frame memory's FPGA version reached
constexpr uint16_t kBodyWindow120B = 1;     // the window of the current resolution at 0, 0
constexpr uint16_t kBodySyncOn120B = 2;     // the sensor's trigger switch on
constexpr uint16_t kBodySyncOff120B = 3;
constexpr uint16_t kBodySource120B = 4;     // the trigger source kept
constexpr uint16_t kBodySoftware120B = 5;   // the software trigger source
constexpr uint16_t kBodyStart14D5 = 6;      // 14D5's clocks, main table and fixed rows
constexpr uint16_t kBodyRun14D5 = 7;        // 14D5's run rows
constexpr uint16_t kBodyTables1264 = 8;     // 1264's clocks, set-up and fixed rows (its lists A to C)
constexpr uint16_t kBodyIsp120B = 9;        // the image processor with the row's codes
constexpr uint16_t kBodyRun1264 = 10;       // 1264's run rows (its list D)

constexpr Step Ign120B(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Ret120B(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Depth120B(OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = fail};
}

// ---- Start-up tables ---------------------------------------------------------------------

constexpr ListTriple kClocks120B[] = {Pair(0x1002, 0x89B0), Pair(0x1002, 0x8A0F), Pair(0x1002, 0x8BB0),
                                      Pair(0x1002, 0x8C0C), Sleep(10)};
constexpr ListTriple kHead120B[] = {Pair(0x100C, 0x0080), Pair(0x1012, 0x0E48), Pair(0x1012, 0x141C)};
constexpr auto kSetUp120B = SetUpTable120B<30>(kHead120B);
constexpr ListTriple kFixed120B[] = {Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C10), Pair(0x1002, 0xB000),
                                     Pair(0x1002, 0x22F0), Pair(0x1004, 0x5410), Pair(0x1004, 0x5500),
                                     Pair(0x1004, 0x1208), Pair(0x1002, 0x36C0)};
// 120B and 125C: 25 ms before the readout starts.
constexpr ListTriple kRun120B[] = {Pair(0x1002, 0x22F0), Pair(0x1002, 0x0000), Sleep(25), Pair(0x1002, 0x0A00),
                                   Pair(0xEE00, 1)};

constexpr ListTriple kHead10C8[] = {Pair(0x1002, 0x01C0), Pair(0x100F, 0x026E), Pair(0x100F, 0x04E3),
                                    Pair(0x1010, 0x049D)};
constexpr auto kSetUp10C8 = SetUpTable120B<188>(kHead10C8);
constexpr ListTriple kFixed10C8[] = {
    Pair(0x1002, 0x0510), Pair(0x1002, 0x0B00), Pair(0x1002, 0x0D00), Pair(0x1002, 0x0C01), Pair(0x1002, 0x0E01),
    Pair(0x1002, 0x1601), Pair(0x1002, 0x1900), Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C10), Pair(0x1002, 0x9E0A),
    Pair(0x1002, 0xA008), Pair(0x1004, 0x5410), Pair(0x1004, 0x5500), Pair(0x1004, 0x1208), Pair(0x1002, 0x36C0),
    Pair(0x1002, 0xAF0E), Pair(0x1002, 0x22F0)};
constexpr ListTriple kRun10C8[] = {Pair(0x1002, 0x0000), Sleep(5), Pair(0x1002, 0x0A00), Pair(0xEE00, 1)};
// The readout mode: binned (0x2000 = 1, page 5 0x00 = 0, page 2 0x0D = 0x11), or full.
constexpr ListTriple kBinned10C8[] = {Pair(0x2000, 1), Pair(0x1005, 0x0000), Pair(0x1002, 0x0D11)};
constexpr ListTriple kFull10C8[] = {Pair(0x2000, 0), Pair(0x1005, 0x0003), Pair(0x1002, 0x0D00)};

constexpr ListTriple kHead125C[] = {Pair(0x1002, 0x01D0), Pair(0x1002, 0x02AA), Pair(0x1002, 0x1028),
                                    Pair(0x1002, 0x1106)};
constexpr auto kSetUp125C = SetUpTable120B<200>(kHead125C);
constexpr ListTriple kFixed125C[] = {Pair(0x1002, 0x0B00), Pair(0x1002, 0x0D00), Pair(0x1002, 0x0E01),
                                     Pair(0x1002, 0x1900), Pair(0x1002, 0x9E08), Pair(0x1002, 0xA004),
                                     Pair(0x1004, 0x5410), Pair(0x1004, 0x5500), Pair(0x1004, 0x1208),
                                     Pair(0x1002, 0x36C0), Pair(0x1002, 0xAF0E)};

constexpr ListTriple kHead125E[] = {Pair(0x1002, 0x01D0), Pair(0x100F, 0x026E), Pair(0x1012, 0x0355)};
constexpr auto kSetUp125E = SetUpTable120B<193>(kHead125E);
constexpr ListTriple kRun125E[] = {Pair(0x1002, 0x0000), Sleep(25), Pair(0x1002, 0x0A00), Pair(0xEE00, 1)};

// ---- Start-up lists --------------------------------------------------------------------------
// 50 ms, standby, depth, the clocks (10 ms), the set-up and fixed rows, the readout mode,
// the window of the resolution, run; in a trigger mode then the sensor's trigger switch,
// the source kept, 5 ms, the stream reset (or the flush), 30 ms. The fatal steps end the
// start at their failure; the readout rows and the trigger tail are best effort (120B
// answers its switch and reset). Lists are joined from the blocks the cameras share.

template <size_t... N>
constexpr std::array<Step, (N + ...)> Join120B(const std::array<Step, N>&... parts) {
  std::array<Step, (N + ...)> out{};
  size_t i = 0;
  (
      [&] {
        for (const Step& s : parts) out[i++] = s;
      }(),
      ...);
  return out;
}

constexpr std::array kFront120B{step::Wait(50), Ign120B(step::Write(0x1002, 0x0001)), Depth120B(OnFail::kIgnore)};
constexpr std::array kFront10C8{step::Wait(50), Ret120B(step::Write(0x1002, 0x0001)), Depth120B(OnFail::kIgnore)};
constexpr std::array kClocks10C8{step::Table(uncooled_a::kPrefix264a, OnFail::kReturn), step::Wait(10)};
// The readout mode as one list, a failure ending only it.
constexpr std::array kReadoutList120B{step::When(step_src::kResolution, Cond::kEqual, 1, 1),
                                      step::Table(kBinned10C8, OnFail::kIgnore),
                                      step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),
                                      step::Table(kFull10C8, OnFail::kIgnore)};
// The readout mode by single writes, none answered; `binned` the page 2 0x0D word.
constexpr std::array<Step, 8> ReadoutEach120B(uint16_t binned) {
  return {step::When(step_src::kResolution, Cond::kEqual, 1, 3), Ign120B(step::Write(0x2000, 1)),
          Ign120B(step::Write(0x1005, 0x0000)),                  Ign120B(step::Write(0x1002, binned)),
          step::When(step_src::kResolution, Cond::kNotEqual, 1, 3), Ign120B(step::Write(0x2000, 0)),
          Ign120B(step::Write(0x1005, 0x0003)),                  Ign120B(step::Write(0x1002, 0x0D00))};
}
constexpr std::array kWindow120BSteps{Ign120B(step::Body(kBodyWindow120B))};
// In a trigger mode: the switch, the source kept, 5 ms, the stream reset, 30 ms.
constexpr std::array kTailReset120B{step::When(step_src::kTrigger, Cond::kNonZero, 0, 5),
                                    Ign120B(step::Body(kBodySyncOn120B)),
                                    Ign120B(step::Body(kBodySource120B)),
                                    step::Wait(5),
                                    Ign120B(step::StreamReset()),
                                    step::Wait(30)};
// 120B answers the switch and the reset.
constexpr std::array kTailAnswered120B{step::When(step_src::kTrigger, Cond::kNonZero, 0, 5),
                                       step::Body(kBodySyncOn120B, OnFail::kReturn),
                                       Ign120B(step::Body(kBodySource120B)),
                                       step::Wait(5),
                                       Ret120B(step::StreamReset()),
                                       step::Wait(30)};
// 125C and 125E flush the frame memory instead of the reset on a new FPGA.
constexpr std::array kTailFlush120B{step::When(step_src::kTrigger, Cond::kNonZero, 0, 8),
                                    Ign120B(step::Body(kBodySyncOn120B)),
                                    Ign120B(step::Body(kBodySource120B)),
                                    step::Wait(5),
                                    step::When(kSrcNewFpga120B, Cond::kNonZero, 0, 1),
                                    Ign120B(step::DdrFlush()),
                                    step::When(kSrcNewFpga120B, Cond::kZero, 0, 1),
                                    Ign120B(step::StreamReset()),
                                    step::Wait(30)};

// 120B: the clocks and set-up, then single depth-dependent words and 8 fixed pairs.
constexpr std::array kTables120B{
    step::Table(kClocks120B, OnFail::kReturn),          step::Table(kSetUp120B, OnFail::kReturn),
    Ret120B(step::Write(0x1002, 0x0501)),               step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
    Ret120B(step::Write(0x1002, 0x0C01)),               step::When(step_src::kDepth, Cond::kZero, 0, 1),
    Ret120B(step::Write(0x1002, 0x0C02)),               Ret120B(step::Write(0x1002, 0x0E01)),
    step::When(step_src::kDepth, Cond::kNonZero, 0, 1), Ret120B(step::Write(0x1002, 0x1601)),
    step::When(step_src::kDepth, Cond::kZero, 0, 1),    Ret120B(step::Write(0x1002, 0x1602)),
    step::Table(kFixed120B, OnFail::kReturn)};
constexpr std::array kRunAfter25Ms120B{step::Table(kRun120B, OnFail::kReturn)};
constexpr auto kStart120B =
    Join120B(kFront120B, kTables120B, ReadoutEach120B(0x0D22), kWindow120BSteps, kRunAfter25Ms120B, kTailAnswered120B);

constexpr std::array kTables10C8{step::Table(kSetUp10C8, OnFail::kReturn), step::Table(kFixed10C8, OnFail::kReturn)};
constexpr std::array kRun10C8Steps{step::Table(kRun10C8, OnFail::kReturn)};
constexpr auto kStart10C8 = Join120B(kFront10C8, kClocks10C8, kTables10C8, kReadoutList120B, kWindow120BSteps,
                                     kRun10C8Steps, kTailReset120B);

constexpr std::array kTables125C{step::Table(kSetUp125C, OnFail::kReturn), step::Table(kFixed125C, OnFail::kReturn)};
constexpr auto kStart125C = Join120B(kFront10C8, kClocks10C8, kTables125C, kReadoutList120B, kWindow120BSteps,
                                     kRunAfter25Ms120B, kTailFlush120B);

// 14D5's start rows on the same sensor.
constexpr std::array kTables10CA{step::Body(kBodyStart14D5, OnFail::kReturn)};
constexpr std::array kRun10CASteps{step::Body(kBodyRun14D5, OnFail::kReturn)};
constexpr auto kStart10CA =
    Join120B(kFront10C8, kTables10CA, kReadoutList120B, kWindow120BSteps, kRun10CASteps, kTailReset120B);
// 14D5: 10CA's start with the depth word answered.
constexpr std::array kFront14D5{step::Wait(50), Ret120B(step::Write(0x1002, 0x0001)), Depth120B(OnFail::kReturn)};
constexpr auto kStart14D5 =
    Join120B(kFront14D5, kTables10CA, kReadoutList120B, kWindow120BSteps, kRun10CASteps, kTailReset120B);

constexpr std::array kTables125E{step::Table(kSetUp125E, OnFail::kReturn), step::Table(kFixed125C, OnFail::kReturn)};
constexpr std::array kRun125ESteps{step::Table(kRun125E, OnFail::kReturn)};
constexpr auto kStart125E = Join120B(kFront10C8, kClocks10C8, kTables125E, ReadoutEach120B(0x0D11), kWindow120BSteps,
                                     kRun125ESteps, kTailFlush120B);

// ---- Trigger ----------------------------------------------------------------------------------

// A mode change under the legacy stop: video switches the sensor's trigger off, the mixed
// flag and the sequencer off and applies exposure and gain again; software trigger
// switches it on with the software source; external trigger on with the mixed flag kept.
// Then the stream reset, the flush on a new FPGA, the legacy start. Nothing is answered.
constexpr Step kTriggerMode120B[] = {
    Ign120B(step::LegacyInit(0)),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 4),
    Ign120B(step::Body(kBodySyncOff120B)),
    Ign120B(step::Write(0xEC29, 0)),
    Ign120B(step::Write(0xEC50, 0)),
    Ign120B(step::Body(step_body::kExpoBoth)),
    step::When(kSrcMode120B, Cond::kEqual, 1, 2),
    Ign120B(step::Body(kBodySyncOn120B)),
    Ign120B(step::Body(kBodySoftware120B)),
    step::When(kSrcMode120B, Cond::kEqual, 2, 2),
    Ign120B(step::Body(kBodySyncOn120B)),
    {.kind = StepKind::kWrite, .reg = 0xEC29, .src = kSrcMixed120B, .fail = OnFail::kIgnore},
    Ign120B(step::StreamReset()),
    step::Wait(30),
    step::When(kSrcNewFpga120B, Cond::kNonZero, 0, 1),
    Ign120B(step::DdrFlush()),
    Ign120B(step::LegacyInit(3)),
    step::Wait(10),
};

// The cancel: the legacy stop holds the stream; the trigger switch off, 1 ms, on, the
// stream reset, 30 ms, the flush on a new FPGA. The first failure ends it; the legacy
// start and 10 ms run on every exit, and the failure is still answered.
constexpr Step kRearmSteps120B[] = {
    Ret120B(step::LegacyInit(0)),     step::Wait(10), step::Body(kBodySyncOff120B, OnFail::kReturn),
    step::Wait(1),                    step::Body(kBodySyncOn120B, OnFail::kReturn),
    Ret120B(step::StreamReset()),     step::Wait(30), step::When(kSrcNewFpga120B, Cond::kNonZero, 0, 1),
    Ret120B(step::DdrFlush()),
};
constexpr Step kRearmClose120B[] = {Ret120B(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm120B{.steps = kRearmSteps120B, .close = kRearmClose120B, .close_from = 0};
// 120B: the flush and the restart are not answered.
constexpr Step kRearmStepsQuiet120B[] = {
    Ret120B(step::LegacyInit(0)),     step::Wait(10), step::Body(kBodySyncOff120B, OnFail::kReturn),
    step::Wait(1),                    step::Body(kBodySyncOn120B, OnFail::kReturn),
    Ret120B(step::StreamReset()),     step::Wait(30), step::When(kSrcNewFpga120B, Cond::kNonZero, 0, 1),
    Ign120B(step::DdrFlush()),
};
constexpr Step kRearmCloseQuiet120B[] = {Ign120B(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearmQuiet120B{.steps = kRearmStepsQuiet120B, .close = kRearmCloseQuiet120B, .close_from = 0};

// 1266: 1264's tables on the same sensor; after the window single writes, the image
// processor between the readout start and 0xEE00, every one answered.
constexpr std::array kTables1266{step::Body(kBodyTables1264, OnFail::kReturn)};
constexpr std::array kRun1266{Ret120B(step::Write(0x1002, 0x0000)), step::Wait(30),
                              Ret120B(step::Write(0x1002, 0x0C00)), step::Body(kBodyIsp120B, OnFail::kReturn),
                              Ret120B(step::Write(0xEE00, 1))};
constexpr auto kStart1266 = Join120B(kFront10C8, kTables1266, kWindow120BSteps, kRun1266, kTailReset120B);
// 1264: the same tables, the window, its run rows pair by pair, the answered trigger tail.
constexpr std::array kRun1264{step::Body(kBodyRun1264, OnFail::kReturn)};
constexpr auto kStart1264 = Join120B(kFront10C8, kTables1266, kWindow120BSteps, kRun1264, kTailAnswered120B);
// One resolution: the index is always 0.
HwList WindowListOf1264(uint8_t /*index*/, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return WindowList1264(w, h, x, y);
}

// The image-processor members: the start-up tables of model_1209.h, the readout mode, the
// window, the run rows, then the processor. 123F and 123D answer their run table and not
// the processor; 1260 answers neither.
constexpr std::array kIspQuiet120B{Ign120B(step::Body(kBodyIsp120B))};
constexpr std::array<Step, 3> IspTables120B(const StartTables1209& t) {
  return {step::Table(t.a, OnFail::kReturn), step::Table(t.b, OnFail::kReturn), step::Table(t.c, OnFail::kReturn)};
}
constexpr auto kStart123F = Join120B(kFront10C8, IspTables120B(kStartTables123F), kReadoutList120B, kWindow120BSteps,
                                     kRun10C8Steps, kIspQuiet120B, kTailFlush120B);
constexpr auto kStart123D = Join120B(kFront10C8, IspTables120B(kStartTables123D), kReadoutList120B, kWindow120BSteps,
                                     kRun10C8Steps, kIspQuiet120B, kTailFlush120B);
constexpr std::array kRun1260{Ign120B(step::Write(0x1002, 0x0000)), step::Wait(25),
                              Ign120B(step::Write(0x1002, 0x0A00)), Ign120B(step::Body(kBodyIsp120B)),
                              Ign120B(step::Write(0xEE00, 1))};
// 1209: 120B's front (standby not answered), its tables, the readout mode as one list, the
// window, the run with the processor (each answered), the stream-reset tail.
constexpr std::array kRun1209{Ret120B(step::Write(0x1002, 0x0000)), step::Wait(30),
                              Ret120B(step::Write(0x1002, 0x0A00)), step::Body(kBodyIsp120B, OnFail::kReturn),
                              Ret120B(step::Write(0xEE00, 1))};
constexpr auto kStart1209 = Join120B(kFront120B, IspTables120B(kStartTables1209), kReadoutList120B, kWindow120BSteps,
                                     kRun1209, kTailReset120B);
constexpr auto kStart1260 = Join120B(kFront10C8, IspTables120B(kStartTables1260), ReadoutEach120B(0x0D11),
                                     kWindow120BSteps, kRun1260, kTailReset120B);

// 1262: 1260's start on its own tables, then the flush once the FPGA keeps frames in its
// memory (in any trigger mode; the start still answers 0).
constexpr std::array kFlushTail1262{step::When(kSrcFrameMemory120B, Cond::kNonZero, 0, 1), Ign120B(step::DdrFlush())};
constexpr auto kStart1262 = Join120B(kFront10C8, IspTables120B(kStartTables1262), ReadoutEach120B(0x0D11),
                                     kWindow120BSteps, kRun1260, kTailReset120B, kFlushTail1262);

Row120B Row120BOf(const char* label, const Timing120B& timing, const Window120B& window, std::span<const Step> start,
                  Initial120B initial, bool rearm_tail_answered = true, bool sensor_433a = false) {
  return {.frame = RequireFrameRow(label),
          .timing = &timing,
          .window = &window,
          .start = start,
          .initial = initial,
          .rearm_tail_answered = rearm_tail_answered,
          .sensor_433a = sensor_433a};
}

Row120B WithIsp120B(Row120B row, onboard_isp::IspCodes codes) {
  row.isp = codes;
  return row;
}

}  // namespace

const Row120B kCModel120B = Row120BOf("CModel120B", kTiming120B, kWindow120B, kStart120B, {424, 1440, 1080, 1126, 424},
                                      false);
const Row120B kCModel10C8 = Row120BOf("CModel10C8", kTiming10C8, kWindow10C8, kStart10C8, {424, 2048, 1536, 2094, 390});
const Row120B kCModel125C = Row120BOf("CModel125C", kTiming125C, kWindow125C, kStart125C, {846, 2048, 1536, 2094, 846});
const Row120B kCModel10CA = Row120BOf("CModel10CA", kTiming10CA, kWindow10CA, kStart10CA, {510, 2448, 2048, 2094, 396});
const Row120B kCModel14D5 = Row120BOf("CModel14D5", kTiming10CA, kWindow10CA, kStart14D5, {510, 2448, 2048, 2094, 396});
const Row120B kCModel125E = Row120BOf("CModel125E", kTiming125E, kWindow125E, kStart125E, {996, 2448, 2048, 2094, 996});
// Its width is never read: the older interface packs no lines.
const Row120B kCModel1266 = WithIsp120B(
    Row120BOf("CModel1266", kTiming1266, kWindow1266, kStart1266, {648, 800, 620, 688, 648}, true, true), {4, 8});
// 1266's row with 1264's start and window list: no processor.
const Row120B kCModel1264 = [] {
  Row120B r = Row120BOf("CModel1264", kTiming1266, kWindow1266, kStart1264, {648, 800, 620, 688, 648}, true, true);
  r.window_list = WindowListOf1264;
  return r;
}();
const Row120B kCModel1209 = [] {
  Row120B r =
      WithIsp120B(Row120BOf("CModel1209", kTiming120B, kWindow1209, kStart1209, {300, 1440, 1080, 1126, 300}), {4, 2});
  r.window_list = WindowList1209;
  return r;
}();
const Row120B kCModel123F =
    WithIsp120B(Row120BOf("CModel123F", kTiming10C8, kWindow123F, kStart123F, {406, 2048, 1536, 2094, 390}), {4, 2});
const Row120B kCModel1260 =
    WithIsp120B(Row120BOf("CModel1260", kTiming125C, kWindow1260, kStart1260, {846, 2048, 1536, 2094, 846}), {4, 2});
const Row120B kCModel123D =
    WithIsp120B(Row120BOf("CModel123D", kTiming10CA, kWindow123D, kStart123D, {510, 2448, 2048, 2094, 396}), {4, 2});

const Row120B kCModel1262 = [] {
  Row120B r =
      WithIsp120B(Row120BOf("CModel1262", kTiming125E, kWindow1262, kStart1262, {996, 2448, 2048, 2094, 996}), {4, 2});
  r.frame_memory_from = kFrameMemoryVersion1262;
  return r;
}();

std::span<const Step> StartList120B(const Row120B& row) { return row.start; }

// ---- Driver ------------------------------------------------------------------------------------

CModel120B::CModel120B(const Row120B& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel120B>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = row.frame.io_clock;
  m_trigger_source = kIoLine14D5.software_source;
  m_window.line_length = row.initial.line_length;
  m_window.width = row.initial.width;
  m_window.height = row.initial.height;
  m_window.min_frame = row.initial.min_frame;
  m_window.base_line = row.initial.base_line;
  m_new_fpga = !row.sensor_433a;
}

CModel120B::~CModel120B() = default;

HRESULT CModel120B::OpenDevice() {
  if (m_row.sensor_433a) return OpenUsb1264(*this, m_frame, &m_version);
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
  if (FAILED(hr)) return hr;
  m_version = out.version;
  if (out.io_clock != 0) m_clock_factor = out.io_clock;
  m_new_fpga = !out.old_fpga;
  return hr;
}

const OstrelResolution& CModel120B::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

Link12 CModel120B::link() const {
  return {.index = index(),
          .deep = PlbIsHighDepth(),
          .usb3 = Usb3(),
          .new_fpga = m_new_fpga,
          .fpga_version = m_version,
          .own_blocks = frame_memory()};
}

uint32_t CModel120B::GetCaps() {
  if (m_row.sensor_433a) return Caps1264(CUsb::GetCaps(), m_version);
  return CUsb::GetCaps() | (m_version >= kCapsVersion14D5 ? kCaps14D5 : 0);
}

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CModel120B::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcNewFpga120B: return m_new_fpga ? 1 : 0;
    case kSrcMode120B: return m_trigger_mode.load(std::memory_order_relaxed);
    case kSrcMixed120B: return m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
    case kSrcFrameMemory120B: return frame_memory() ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel120B::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow120B: {
      const OstrelResolution& r = IndexSize();
      WriteSensorWindow(r.width, r.height, 0, 0);
      return S_OK;
    }
    case kBodySyncOn120B: return SetTriggerSync(true);
    case kBodySyncOff120B: return SetTriggerSync(false);
    case kBodySource120B: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware120B: return CIoUsb::SetTriggerSource(kIoLine14D5.software_source);
    case kBodyStart14D5: return SendPairs(StartPairs14D5());
    case kBodyRun14D5: return SendPairs(RunPairs14D5());
    case kBodyTables1264: {
      HRESULT hr = S_OK;
      for (const std::span<const ListTriple> list : {StartListA1264(), StartListB1264(), StartListC1264()}) {
        if (FAILED(hr = SendHostPairs(*this, *this, list))) return hr;
      }
      return hr;
    }
    case kBodyIsp120B: return onboard_isp::IspInitByRule(Port(), Cam::m_config, m_row.isp);
    case kBodyRun1264: return SendHostPairs(*this, *this, StartListD1264());
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start and stop ----------------------------------------------------------------------------

HRESULT CModel120B::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// The roster's stop form (sensor standby); its results are not looked at.
void CModel120B::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
}

// ---- Window, bandwidth, depth, region -----------------------------------------------------------

void CModel120B::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (m_row.window_list != nullptr) {
    SendWindow12(Port(), m_window, link(), w, h, m_row.window_list(link().index, w, h, x, y));
    return;
  }
  SetSensorWindow12(Port(), m_window, link(), w, h, x, y, m_row.window->form);
  if (frame_memory()) {
    LayOutFrameMemory(window_width(), window_height());
    (void)DdrFlush();
  }
}

void CModel120B::LayOutFrameMemory(uint32_t w, uint32_t h) {
  const Ring14E5 r = FrameMemory1262(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_count.store(r.count, std::memory_order_relaxed);
  (void)SendPairs(r.ring);
  for (const HwTriple& t : r.packing.triples()) (void)WriteRegister(this, t.reg, t.value);
}

// The frame memory's ring count at 0xB600 (0 while realtime) where the camera has one;
// else the USB base's 0xB000 switch.
HRESULT CModel120B::SetRealtime(uint8_t mode) {
  if (m_row.frame_memory_from == 0) return CUsb::SetRealtime(mode);
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

HRESULT CModel120B::SetBandwidth(uint8_t percent, bool apply) {
  if (frame_memory()) LayOutFrameMemory(window_width(), window_height());
  const HRESULT hr = SetBandwidth12(Port(), m_window, link(), m_row.window->band, percent);
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already.
// With the frame memory on, inside the 0xB200 hold with a stream reset (the depth word
// alone: the frame-memory row's depth form).
void CModel120B::SetHighBitDepth(bool /*deep*/) {
  if (frame_memory()) {
    (void)HoldAndSetDepth(PlbIsHighDepth());
    return;
  }
  (void)SendPairs(DepthList120B(*m_row.window, PlbIsHighDepth()));
  (void)SetBandwidth(m_bandwidth, true);
}

RoiRect CModel120B::AlignRoi(const RoiRect& rect) { return AlignRoi120B(*m_row.window, rect, index()); }

void CModel120B::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  const WindowPlace120B p = WindowOfRegion120B(*m_row.window, rect, index(), r.width, r.height);
  WriteSensorWindow(p.width, p.height, p.x, p.y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, frame-rate bounds ------------------------------------------------------------

HRESULT CModel120B::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length(), floor_lines = min_frame();
  const Exposure120B e = ExposureOf120B(*m_row.timing, {.time_us = time,
                                                        .line_length = l,
                                                        .precise = m_precise,
                                                        .min_frame = floor_lines,
                                                        .index = index(),
                                                        .window_height = window_height(),
                                                        .io_clock = m_clock_factor});
  const uint32_t floor = std::max(
      FrameLines({.numerator = kFrameNumerator14D5, .line_length = l, .precise = m_precise, .min_frame = floor_lines}),
      floor_lines);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", floor, m_precise, l);
  return SendBulkPairs(ExposureList120B(*m_row.timing, e));
}

HRESULT CModel120B::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList120B(*m_row.timing, gain)); }

uint32_t CModel120B::GetMaxFrameRate() {
  return MaxPreciseOf(uint32_t(kFrameNumerator14D5), min_frame(), line_length());
}

uint32_t CModel120B::GetMinFrameRate() {
  if (m_row.sensor_433a) return MinPrecise1264(base_line());
  return ::ostrel::MinPreciseOf(uint32_t(kFrameNumerator14D5), base_line(), 0xFFFFE);
}

HRESULT CModel120B::GetTemperature(int16_t* temperature) {
  if (m_row.sensor_433a) return GetTemperature1264(Port(), temperature);
  return uncooled_a::GetTemperature121E(Port(), temperature);
}

// ---- Trigger, sequencer ------------------------------------------------------------------------------

HRESULT CModel120B::SetTriggerSync(bool on) { return SendPairs(TriggerSyncList120B(*m_row.timing, on)); }

HRESULT CModel120B::IoLineRearm() {
  return RunSteps(*this, *this, m_row.rearm_tail_answered ? kRearm120B : kRearmQuiet120B);
}

void CModel120B::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode120B); }

HRESULT CModel120B::SoftwareTrigger(uint16_t count) { return TriggerFramesIoLine(*this, kIoLine14D5, count); }

HRESULT CModel120B::SetSequencerMode(uint8_t mode) { return SetSequencerIoLine(*this, kIoLine14D5, mode); }

HRESULT CModel120B::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(
      uncooled_a::SequencerExposureList(kIoLine14D5, step, SequencerTicks120B(*m_row.timing, time, m_clock_factor)));
}

// The step, then (once selected) its gain code + 1.
HRESULT CModel120B::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendPairs(uncooled_a::SequencerGainList(kIoLine14D5, step, gain));
}

}  // namespace ostrel::models::uncooled_c
