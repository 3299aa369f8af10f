// Rows of the CCmos cameras with directly addressed sensor registers: their register
// tables, start-up and still lists, mode rows and line-length tables.
#include <array>
#include <initializer_list>
#include <iterator>

#include "models/cmos_a/model_1381.h"
#include "models/cmos_a/placeholder_rows.h"
#include "models/common/cmos_frame_rows.h"

namespace ostrel::models::cmos_a {

namespace {

namespace b = direct_body;

// ---- Tables ------------------------------------------------------------------------------

// 1381 and 13C3.
constexpr auto kBase1381 = PlaceholderRows<82>({}, {}, 0x11);
constexpr ListTriple kStandby1381[] = {step::Pair(0x3000, 1), step::Pair(0x3005, 2), step::Pair(0x3006, 0), step::Pair(0x3007, 0x40),
                                       step::Pair(0x3008, 1), step::Pair(0x3009, 2), step::Pair(0x300A, 0), step::Pair(0x300B, 0),
                                       step::Pair(0x3010, 1)};
constexpr ListTriple kReleaseNew1381[] = {step::Pair(0x3000, 0), step::Sleep(25), step::Pair(0x3044, 0xE5), step::Sleep(20),
                                          step::Pair(0x3044, 0xA5)};
constexpr ListTriple kReleaseOld1381[] = {step::Pair(0x3044, 2), step::Pair(0x3504, 0x0C), step::Pair(0x3505, 0x0C), step::Pair(0x350B, 1),
                                          step::Pair(0x3000, 0)};
constexpr auto kTiming1381 = PlaceholderRows<26>({step::Pair(0x3130, 0x4D), step::Pair(0x31EB, 0x44), step::Pair(0x351C, 0x10)},
                                           {step::Pair(0x3586, 0x37), step::Pair(0x3587, 0)}, 0x23);

// 1107.
constexpr auto kBase1107 = PlaceholderRows<70>({step::Pair(0x3012, 0x0E), step::Pair(0x3013, 1), step::Pair(0x309D, 0x82)},
                                         {step::Pair(0x333C, 1), step::Pair(0x333D, 3)}, 0x35);
constexpr ListTriple kStandby1107[] = {step::Pair(0x3000, 1), step::Pair(0x3005, 2), step::Pair(0x3007, 0), step::Pair(0x3009, 2),
                                       step::Pair(0x300A, 0), step::Pair(0x300B, 0), step::Pair(0x3010, 1)};
constexpr ListTriple kRelease1107[] = {step::Pair(0x3000, 0),    step::Sleep(25), step::Pair(0x3044, 0xE5), step::Sleep(20),
                                       step::Pair(0x3044, 0xA5), step::Sleep(30)};

// 110F.
constexpr auto kBase110F = PlaceholderRows<41>(
    {step::Pair(0x305C, 0x2C), step::Pair(0x305D, 0), step::Pair(0x305E, 0x2C), step::Pair(0x305F, 0), step::Sleep(10), step::Pair(0x300F, 0)},
    {step::Pair(0x329B, 0xF1), step::Pair(0x329C, 0x0C)}, 0x47);
constexpr ListTriple kTail110F[] = {step::Pair(0x3009, 0x11), step::Pair(0x3044, 1), step::Pair(0x3054, 0x67), step::Pair(0x300A, 0),
                                    step::Pair(0x300B, 0),    step::Pair(0x3000, 0), step::Sleep(30)};

// 1106.
constexpr ListTriple kStart1106[] = {step::Pair(0x305C, 0x18), step::Pair(0x305D, 0),    step::Pair(0x305E, 0x20), step::Pair(0x305F, 1),
                                     step::Pair(0x315E, 0x1A), step::Pair(0x3164, 0x1A), step::Pair(0x3480, 0x49), step::Sleep(10)};
constexpr auto kBase1106 = PlaceholderRows<41>({step::Pair(0x300F, 0), step::Pair(0x3010, 0x21), step::Pair(0x3012, 0x64)},
                                         {step::Pair(0x33B2, 0x1A), step::Pair(0x33B3, 4)}, 0x59);
constexpr ListTriple kMode1106[] = {step::Pair(0x3005, 1),    step::Pair(0x3046, 1), step::Pair(0x3007, 0x40), step::Pair(0x3009, 0x12),
                                    step::Pair(0x3012, 0x64), step::Pair(0x3013, 0), step::Pair(0x300A, 0),    step::Pair(0x300B, 0),
                                    step::Pair(0x3129, 0),    step::Pair(0x317C, 0), step::Pair(0x31EC, 0x0E)};

// 1208.
constexpr ListTriple kClock1208[] = {step::Pair(0x300C, 0x3B), step::Pair(0x300D, 0x2A), step::Pair(0x314C, 0xC6), step::Pair(0x314D, 0),
                                     step::Pair(0x315A, 2),    step::Pair(0x3168, 0xA0), step::Pair(0x316A, 0x7E), step::Pair(0x319E, 1),
                                     step::Sleep(10)};
constexpr auto kBase1208 = PlaceholderRows<67>({step::Pair(0x304C, 0x14), step::Pair(0x3288, 0x21)},
                                         {step::Pair(0x3794, 0x7A), step::Pair(0x3796, 0xA1)}, 0x6B);
constexpr ListTriple kSet1208[] = {step::Pair(0x37B0, 0x37), step::Pair(0x3A01, 3), step::Pair(0x319D, 1),    step::Pair(0x304E, 0),
                                   step::Pair(0x304F, 0),    step::Pair(0x3302, 0), step::Pair(0x3303, 0),    step::Pair(0x31A0, 0x20),
                                   step::Pair(0x31A1, 0x0F)};
constexpr auto kBinned1208 = PlaceholderRows<63>({step::Pair(0x3018, 1), step::Pair(0x3050, 0), step::Pair(0x3199, 0x10), step::Pair(0x3300, 1),
                                            step::Pair(0x341C, 0xFF), step::Pair(0x341D, 1)},
                                           {}, 0x7D);
constexpr auto kFull1208 = PlaceholderRows<55>({step::Pair(0x3018, 4), step::Pair(0x3050, 1), step::Pair(0x3199, 0), step::Pair(0x3300, 0),
                                          step::Pair(0x341C, 0x47), step::Pair(0x341D, 0)},
                                         {}, 0x8F);

// 128C and 1108.
constexpr auto kBase128C = PlaceholderRows<40>({step::Pair(0x3011, 0), step::Pair(0x301B, 0x1E), step::Pair(0x3037, 8)},
                                         {step::Pair(0x33B9, 0), step::Sleep(5)}, 0x91);
constexpr auto kArrayFull128C = PlaceholderRows<47>({step::Pair(0x310C, 0), step::Pair(0x33BE, 0x0C)}, {}, 0xA3);
constexpr auto kArrayReduced128C = PlaceholderRows<47>({step::Pair(0x310C, 1), step::Pair(0x33BE, 0x21)}, {}, 0xB5);
constexpr auto kArray1108 = PlaceholderRows<48>({step::Pair(0x310C, 0), step::Pair(0x33BE, 0x0C)}, {}, 0xC7);
constexpr ListTriple kSix128C[] = {step::Pair(0x3007, 1), step::Pair(0x3004, 3), step::Pair(0x3059, 0x31),
                                   step::Pair(0x301B, 0x1E), step::Pair(0x3015, 0), step::Pair(0x3016, 0)};
constexpr ListTriple kTail128C[] = {step::Pair(0x3007, 0), step::Pair(0x305E, 0), step::Pair(0x3000, 6), step::Sleep(3), step::Pair(0x3000, 0),
                                    step::Sleep(25)};

static_assert(kBase1381.size() == 82 && kTiming1381.size() == 26 && kBase1107.size() == 70);
static_assert(kBase110F.size() == 41 && kBase1106.size() == 41 && kBase1208.size() == 67);
static_assert(kBase128C.size() == 40 && kArrayFull128C.size() == 47 && kArray1108.size() == 48);
static_assert(std::size(kStandby1381) == 9 && std::size(kStart1106) == 8 && std::size(kMode1106) == 11);
static_assert(kTiming1381[25].reg == 0x3587 && kBase110F[40].reg == 0x329C && kBase128C[39].reg == 0xFFFF);

// ---- Start-up and still lists --------------------------------------------------------------

constexpr Step Fail(Step s, OnFail fail) {
  s.fail = fail;
  return s;
}
// A table written row by row: abort ends the list with the failing row's result; silent
// stops the table there and goes on.
constexpr Step Abort(std::span<const ListTriple> t) { return {.kind = StepKind::kBody, .table = t, .fail = OnFail::kReturn, .id = b::kTable}; }
constexpr Step Silent(std::span<const ListTriple> t) { return {.kind = StepKind::kBody, .table = t, .fail = OnFail::kIgnore, .id = b::kTable}; }
constexpr Step Do(uint16_t body, OnFail fail = OnFail::kIgnore) { return step::Body(body, fail); }
constexpr Step Ign(Step s) { return Fail(s, OnFail::kIgnore); }
constexpr Step kOutputOff = Ign(step::Fpga(0x0A00, 0));
constexpr Step kOutputOn = step::Fpga(0x0A00, 0xFFFF);  // its result is the list's
constexpr Step kReady = step::Body(b::kReady, OnFail::kReturn);

constexpr Step kInit1381[] = {kReady,
                              Ign(step::Cmos(0x3003, 1)),
                              step::Wait(10),
                              Do(b::kModeTable, OnFail::kReturn),
                              Abort(kBase1381),
                              Do(b::kRequest22),
                              Abort(kStandby1381),
                              Ign(step::DdrFlush()),
                              Do(b::kProgramMode),
                              step::When(step_src::kVersion, Cond::kAtLeast, 0x0103, 1),
                              Abort(kReleaseNew1381),
                              step::When(step_src::kVersion, Cond::kBelow, 0x0103, 1),
                              Abort(kReleaseOld1381),
                              kOutputOff,
                              kOutputOn};

constexpr Step kInit1107[] = {kReady,         Ign(step::Cmos(0x3003, 1)), step::Wait(10),           Do(b::kModeTable, OnFail::kReturn),
                              Abort(kBase1107), Do(b::kRequest22),  Abort(kStandby1107), Do(b::kProgramMode),
                              Abort(kRelease1107), kOutputOff,       kOutputOn};

constexpr Step kInit110F[] = {kReady,          Ign(step::Cmos(0x3003, 1)), step::Wait(10),        Abort(kBase110F),
                              Ign(step::Fpga(0x0200, 0)), Do(b::kReadoutRows), Do(b::kFullWindow), Abort(kTail110F),
                              kOutputOff,      kOutputOn};

constexpr Step kInit1106[] = {kReady,          Ign(step::Cmos(0x3003, 1)), step::Wait(10),          Abort(kStart1106),
                              Abort(kBase1106), Abort(kMode1106),    Ign(step::Fpga(0x0200, 0)), Do(b::kFullWindow),
                              Ign(step::Cmos(0x3000, 0)), step::Wait(30),        kOutputOff,        kOutputOn};

constexpr Step kInit1208[] = {step::Wait(50),
                              {.kind = StepKind::kFpga, .reg = 0x2000, .src = step_src::kResolution, .fail = OnFail::kIgnore},
                              step::Wait(10),
                              Abort(kClock1208),
                              Abort(kBase1208),
                              Abort(kSet1208),
                              Do(b::kProgramMode),
                              Ign(step::Cmos(0x3000, 0)),
                              step::Wait(100),
                              kOutputOff,
                              kOutputOn};

constexpr Step kInit128C[] = {Ign(step::Cmos(0x3009, 1)),
                              step::Wait(20),
                              Abort(kBase128C),
                              step::When(step_src::kResolution, Cond::kEqual, 0, 1),
                              Abort(kArrayFull128C),
                              step::When(step_src::kResolution, Cond::kNotEqual, 0, 1),
                              Abort(kArrayReduced128C),
                              step::Wait(10),
                              Do(b::kRequest22),
                              Abort(kSix128C),
                              Do(b::kProgramMode),
                              Abort(kTail128C),
                              kOutputOn};

constexpr Step kInit1108[] = {kReady,           Ign(step::Cmos(0x3009, 1)), step::Wait(20),           Abort(kBase128C),
                              Abort(kArray1108), Do(b::kRequest22),   Abort(kSix128C),    Do(b::kProgramMode),
                              Abort(kTail128C),  kOutputOff,          kOutputOn};

// The still routines (entering: the still's line length and exposure; leaving: the speed).
constexpr Step kEnterOrLeave[] = {step::When(step_src::kStillOn, Cond::kNonZero, 0, 1), Do(b::kEnterStill),
                                  step::When(step_src::kStillOn, Cond::kZero, 0, 1), Do(b::kSpeedForced)};
constexpr Step kStill1107[] = {Do(b::kSetIndex),    Ign(step::Cmos(0x3003, 1)), step::Wait(10),
                               Do(b::kModeTable),   Silent(kBase1107),    Do(b::kRequest22),
                               Silent(kStandby1107), Do(b::kProgramMode), kEnterOrLeave[0],
                               kEnterOrLeave[1],    kEnterOrLeave[2],     kEnterOrLeave[3],
                               Silent(kRelease1107), kOutputOff,          kOutputOn,
                               step::Wait(200)};
constexpr Step kStill1208[] = {Do(b::kTakeTime),  Do(b::kSetIndex),  kOutputOff,        kOutputOff,
                               Do(b::kProgramMode), kEnterOrLeave[0], kEnterOrLeave[1], kEnterOrLeave[2],
                               kEnterOrLeave[3],  step::Wait(25),          kOutputOff,        kOutputOn};
constexpr ListTriple kRestart1108[] = {step::Pair(0x3000, 6), step::Sleep(3), step::Pair(0x3000, 0), step::Sleep(25)};
constexpr Step kStill1108[] = {Do(b::kSetIndex),   kOutputOff,          kOutputOff,       Do(b::kRequest22),
                               Silent(kSix128C),   Do(b::kProgramMode), Ign(step::Cmos(0x3007, 0)), Ign(step::Cmos(0x305E, 0)),
                               kEnterOrLeave[0],   kEnterOrLeave[1],    kEnterOrLeave[2], kEnterOrLeave[3],
                               Silent(kRestart1108), kOutputOff,        kOutputOn,        step::Wait(200)};

// ---- Line lengths ------------------------------------------------------------------------

using Levels = std::array<std::array<uint16_t, 5>, 3>;
// A value for resolution 0, one for resolution 1 (and the rest where `rest` is 0).
constexpr std::array<uint16_t, 5> Res(uint16_t r0, uint16_t r1, uint16_t rest = 0) {
  const uint16_t other = rest != 0 ? rest : r1;
  return {r0, r1, other, other, other};
}
constexpr LineTable Both(const Levels& l) { return {l, l}; }

constexpr LineTable kLines1381 = {Levels{{{5220, 5440, 4960, 2200, 3480}, {2760, 2720, 2480, 1100, 3480},
                                         {1380, 1360, 1240, 550, 3480}}},
                                  Levels{{{5220, 4800, 4400, 2136, 3480}, {2672, 2400, 2200, 1068, 3480},
                                         {1336, 1200, 1100, 544, 3480}}}};
constexpr LineTable kLines13C3 = {Levels{{Res(5220, 2200, 3480), Res(2760, 1100, 3480), Res(1380, 550, 3480)}},
                                  Levels{{Res(5220, 2136, 3480), Res(2672, 1068, 3480), Res(1336, 544, 3480)}}};
constexpr LineTable kLines1107 = Both({{Res(9720, 8280, 7920), Res(6480, 5520, 5280), Res(3480, 2760, 2640)}});
constexpr LineTable kLines110F = Both({{Res(3600, 1900), Res(2500, 1250), Res(1900, 950)}});
constexpr LineTable kLines1106 = Both({{Res(6800, 6800), Res(5100, 5100), Res(3400, 3400)}});
constexpr LineTable kLines1208 = Both({{Res(1680, 400), Res(1200, 300), Res(840, 200)}});
constexpr LineTable kLines128C = Both({{Res(11200, 2240, 2200), Res(5600, 1120, 1100), Res(3700, 860, 750)}});
constexpr LineTable kLines1108 = Both({{Res(30000, 7560), Res(17280, 3800), Res(12600, 2160)}});

// ---- Exposure forms ------------------------------------------------------------------------

constexpr ShutterMargin kMargin7of8{.test_margin = 7, .long_frame = 8, .long_shutter = 8};
constexpr GainForm kGain128C{.law = kTenthDb0142Gain, .hold = 0x3007, .low = 0x301F, .high = 0x3020};

}  // namespace

// clang-format off
const DirectRow kCModel1381 = {
    .frame = &FrameRowNamed("CModel1381"), .member = Direct::k1381,
    .sizes = {{{2048, 1536}, {1920, 1080}, {1600, 1200}, {1024, 768}}}, .resolutions = 4,
    .line = 1000, .height = 1536, .width = 2048,
    .clock = {27.0, 27.0, 27.0, 27.0},
    .frame_rule = {{{1, 145}, {0, 1225}, {1, 145}, {2, 145}}},
    .lines = kLines1381, .above_level2 = 2,
    .window = kWindowA200, .region = {},
    .ready = {.reg = 0x3016, .value = 0x0900},
    .init = kInit1381,
    .frame_memory = true, .reads_version = true};

const DirectRow kCModel13C3 = {
    .frame = &FrameRowNamed("CModel13C3"), .member = Direct::k13C3,
    .sizes = {{{2048, 1536}, {1024, 768}}}, .resolutions = 2,
    .line = 1000, .height = 1536, .width = 2048,
    .clock = {27.0, 27.0, 27.0, 27.0},
    .frame_rule = {{{1, 145}, {2, 145}, {1, 145}, {1, 145}}},
    .lines = kLines13C3, .above_level2 = 2,
    .window = kWindowA200, .region = {},
    .ready = {.reg = 0x3016, .value = 0x0900},
    .init = kInit1381,
    .frame_memory = true, .reads_version = true};

const DirectRow kCModel1107 = {
    .frame = &FrameRowNamed("CModel1107"), .member = Direct::k1107,
    .sizes = {{{2048, 1536}, {1920, 1080}, {1600, 1200}}}, .resolutions = 3,
    .line = 3480, .height = 1536, .width = 2048,
    .clock = {64.0, 64.0 * 0.75, 64.0, 64.0},
    .frame_rule = {{{1, 145}, {0, 1125}, {1, 145}, {1, 145}}},
    .lines = kLines1107, .above_level2 = 2,
    .window = kWindow8200, .region = {.grid_x = 8, .grid_y = 2, .rule_mask = 0x05},
    .ready = {.reg = 0x3016, .value = 0x0900},
    .init = kInit1107, .still = kStill1107};

const DirectRow kCModel110F = {
    .frame = &FrameRowNamed("CModel110F"), .member = Direct::k110F,
    .sizes = {{{1280, 960}, {640, 480}}}, .resolutions = 2,
    .line = 1900, .height = 960, .width = 1280,
    .clock = {56.95, 56.95, 56.95, 56.95}, .clock_by_skip = true,
    .frame_rule = {{{.less_vred = true}, {0, 550}, {0, 550}, {0, 550}}},
    .margin = kMargin7of8, .order = ShutterOrder::kShutterFirst, .shutter = 0x3020,
    .gain = {.high_mask = 3},
    .lines = kLines110F, .above_level2 = 0, .hred_factor = 1,
    .window = kWindow8200, .region = {.grid_x = 2, .grid_y = 2, .rule_mask = 0x01},
    .ready = {.reg = 0x3382, .value = 0x5700, .tries = 5, .pause_ms = 20},
    .init = kInit110F};

const DirectRow kCModel1106 = {
    .frame = &FrameRowNamed("CModel1106"), .member = Direct::k1106,
    .sizes = {{{1920, 1080}}}, .resolutions = 1,
    .line = 3400, .height = 1080, .width = 1920,
    .clock = {66.5, 66.5, 66.5, 66.5},
    .frame_rule = {{{1, 45}, {1, 45}, {1, 45}, {1, 45}}},
    .margin = {.test_margin = 7, .long_frame = 8, .long_shutter = 7, .short_less = 1},
    .order = ShutterOrder::kShutterFirst, .shutter = 0x3020,
    .gain = {.law = kThirdDbGain, .hold = 0, .high = 0},
    .lines = kLines1106, .above_level2 = 0,
    .window = kWindow8200, .region = {.grid_x = 4, .grid_y = 4},
    .ready = {.reg = 0x301E, .value = 0xB200},
    .init = kInit1106};

const DirectRow kCModel1208 = {
    .frame = &FrameRowNamed("CModel1208"), .member = Direct::k1208,
    .sizes = {{{2592, 1944}, {1296, 972}}}, .resolutions = 2,
    .line = 840, .height = 1944, .width = 2592,
    .conversion = Conversion::kInteger, .clock = {24, 24, 24, 24},
    .frame_rule = {{{2, 612}, {0, 4500}, {2, 612}, {2, 612}}},
    .margin = {.test_margin = 17, .long_frame = 17, .long_shutter = 17},
    .order = ShutterOrder::kListThenFrame, .shutter = 0x3058, .shutter_top_mask = 0xF,
    .gain = {.law = kThirdDbGain, .low = 0x30E8, .high = 0x30E9, .high_mask = 7},
    .lines = kLines1208, .above_level2 = 0,
    .window = kWindowA200, .region = {.grid_x = 24, .grid_y = 4, .min_w = 312, .min_h = 372, .rule_mask = 0x01,
                                      .centred = true},
    .init = kInit1208, .still = kStill1208, .still_rescales = true, .reads_version = true};

const DirectRow kCModel128C = {
    .frame = &FrameRowNamed("CModel128C"), .member = Direct::k128C,
    .sizes = {{{2592, 1944}, {1280, 960}, {640, 480}}}, .resolutions = 3,
    .line = 12600, .height = 1944, .width = 2592,
    .conversion = Conversion::kInteger, .clock = {48, 48, 48, 48},
    .frame_rule = {{{0, 2150}, {0, 2150}, {0, 2150}, {0, 2150}}},
    .margin = kMargin7of8, .order = ShutterOrder::kShutterFirst, .hold = 0x3007, .shutter = 0x3034,
    .gain = kGain128C,
    .lines = kLines128C, .above_level2 = 2, .hred_factor = 1,
    .window = kWindow8200, .region = {.grid_x = 8, .grid_y = 2, .min_w = 64, .min_h = 32, .rule_mask = 0x01},
    .init = kInit128C};

const DirectRow kCModel1108 = {
    .frame = &FrameRowNamed("CModel1108"), .member = Direct::k1108,
    .sizes = {{{3072, 1728}, {1280, 720}}}, .resolutions = 2,
    .line = 12600, .height = 1728, .width = 3072,
    .conversion = Conversion::kInteger, .clock = {128, 128, 128, 128},
    .frame_rule = {{{0, 1768}, {0, 1650}, {0, 1768}, {0, 1768}}},
    .margin = kMargin7of8, .order = ShutterOrder::kShutterFirst, .hold = 0x3007, .shutter = 0x3034,
    .gain = kGain128C,
    .lines = kLines1108, .above_level2 = 0, .hred_factor = 3,
    .window = kWindow8200, .region = {.grid_x = 8, .grid_y = 2, .rule_mask = 0x01},
    .ready = {.reg = 0x3011, .value = 0x1000},
    .init = kInit1108, .still = kStill1108};
// clang-format on

// ---- Mode rows -------------------------------------------------------------------------------

namespace {
void Append(HwList& l, std::span<const ListTriple> table) {
  for (const ListTriple& t : table) {
    if (t.reg == 0xFFFF) {
      l.Wait(t.value);
    } else {
      l.Sensor(t.reg, t.value);
    }
  }
}
constexpr ListTriple kMode128CReduced[] = {step::Pair(0x300E, 0x23), step::Pair(0x300F, 0x12), step::Pair(0x3010, 1),
                                           step::Pair(0x3066, 6),    step::Pair(0x300D, 0),    step::Pair(0x3101, 0x31)};
constexpr ListTriple kMode128CFull[] = {step::Pair(0x300E, 0), step::Pair(0x300F, 0x12), step::Pair(0x3010, 0),
                                        step::Pair(0x3066, 6), step::Pair(0x300D, 5),    step::Pair(0x3101, 0x30)};
constexpr ListTriple kMode1108Reduced[] = {step::Pair(0x300E, 0x24), step::Pair(0x300F, 2), step::Pair(0x3010, 1),
                                           step::Pair(0x3066, 4),    step::Pair(0x300D, 0), step::Pair(0x3101, 0x30)};
constexpr ListTriple kMode1108Full[] = {step::Pair(0x300E, 0), step::Pair(0x300F, 0x32), step::Pair(0x3010, 0),
                                        step::Pair(0x3066, 6), step::Pair(0x300D, 5),    step::Pair(0x3101, 0x30)};
}  // namespace

DirectMode ModeOf(const DirectRow& row, const DirectState& s) {
  DirectMode m;
  const uint8_t r = s.resolution;
  switch (row.member) {
    case Direct::k1381:
      Append(m.table, kTiming1381);
      m.rows.Sensor(0x3007, r == 1 ? 0x10 : 0x40);
      m.tail.Fpga(cmos_fpga::kReadoutMode, r == 3 ? 2 : 0);
      break;
    case Direct::k13C3:
      m.table.Sensor(0x3007, 0x40);
      Append(m.table, kTiming1381);
      m.tail.Fpga(cmos_fpga::kReadoutMode, r == 1 ? 2 : 0);
      break;
    case Direct::k1107:
      if (r == 1) {
        m.rows.Sensor(0x3007, 0x10).Sensor(0x3130, 0x4D).Sensor(0x31EB, 0x44);
      } else {
        m.rows.Sensor(0x3007, 0x40).Sensor(0x3130, 0x89).Sensor(0x31EB, 0x80);
      }
      break;
    case Direct::k1208: Append(m.table, r == 1 ? std::span<const ListTriple>(kBinned1208) : kFull1208); break;
    case Direct::k128C:
      m.before.Fpga(cmos_fpga::kReadoutMode, r == 1 ? 1 : r == 2 ? 2 : 0);
      Append(m.table, r == 1 || r == 2 ? std::span<const ListTriple>(kMode128CReduced) : kMode128CFull);
      break;
    case Direct::k1108: Append(m.table, r == 1 ? std::span<const ListTriple>(kMode1108Reduced) : kMode1108Full); break;
    case Direct::k110F:
    case Direct::k1106: break;
  }
  return m;
}

HwList ModeTableOf(const DirectRow& row, const DirectState& s) {
  HwList l = CmosRows();
  const uint8_t r = s.resolution;
  switch (row.member) {
    case Direct::k1381:
    case Direct::k13C3: {
      // 13C3 takes 1381's rows of the full readout on the new FPGA, its own on the older.
      const bool older13C3 = row.member == Direct::k13C3 && !s.new_fpga;
      const uint16_t x = s.new_fpga ? 0xB1 : 0x31;
      const uint16_t y = !s.new_fpga ? 0x1A : (r == 1 && row.member == Direct::k1381) ? 0x16 : 0x18;
      const uint16_t page = older13C3 ? 0x3000 : 0x3100;
      l.Sensor(0x3061, x).Sensor(0x3062, 0).Sensor(uint16_t(page | 0x6C), 0x2C).Sensor(uint16_t(page | 0x6D), 0x09);
      l.Sensor(0x3170, 0x60).Sensor(0x3171, y).Sensor(0x3516, 0).Sensor(0x3517, 0x1B).Wait(10);
      break;
    }
    case Direct::k1107: {
      const bool full = r == 0 || r == 2;
      l.Sensor(0x3061, full ? 0xA1 : 0x81).Sensor(0x3062, 0).Sensor(0x306C, 0x20).Sensor(0x306D, 0x0A);
      l.Sensor(0x3170, 0x62).Sensor(0x3171, full ? 0x20 : 0x18).Wait(10);
      break;
    }
    default: break;
  }
  return l;
}

}  // namespace ostrel::models::cmos_a
