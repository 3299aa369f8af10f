#include "models/uncooled_c/model_120d.h"

#include "models/common/chip_250a.h"
#include "models/common/oc02.h"
#include "models/common/uncooled_c_frame_rows.h"

namespace ostrel::models::uncooled_c {

namespace {

using step::Pair;

constexpr ListTriple kStartTable120D[] = {Pair(0x1002, 0x0A10), Pair(0x1002, 0x0B00), Pair(0x1002, 0x0E00),
                                          Pair(0x1002, 0x0000), step::Sleep(30)};

// Out of standby (not answered), the sensor's set-up, the depth (not answered), the
// window, the start table, the frame count running (0 first: its failure ends the start
// before the count), the processor by the enable rule.
constexpr Step kStartUp120D[] = {step::Wait(100),
                                 step::Write(0x1002, 0x0301, OnFail::kIgnore),
                                 step::Wait(10),
                                 step::Table(onboard_isp::kSensorTableOc02, OnFail::kReturn),
                                 {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                  .fail = OnFail::kIgnore},
                                 step::Body(onboard_isp::oc02_step::kBodyFullWindow, OnFail::kIgnore),
                                 step::Table(kStartTable120D, OnFail::kReturn),
                                 {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
                                 step::Body(onboard_isp::oc02_step::kBodyIspByRule, OnFail::kReturn)};

}  // namespace

// The sensor, its clock, the window's H + 40 and smallest offset 8 and the region grid
// are camera 11C0's; the processor's codes (8, 2) without a version test. The start
// answers S_FALSE, the sensor base's.
const onboard_isp::RowOc02 kCModel120D{.frame = RequireFrameRow("CModel120D"),
                                       .sensor = onboard_isp::kSensorOc02,
                                       .processor = {.ranged = false, .codes = {8, 2}},
                                       .power_up = kStartUp120D,
                                       .stop = StopForm(RequireFrameRow("CModel120D").stop_form),
                                       .start_sensor = S_FALSE,
                                       .bulk_lists = true,
                                       .frame_count_trigger = true};

std::span<const ListTriple> StartTable120D() { return kStartTable120D; }

}  // namespace ostrel::models::uncooled_c
