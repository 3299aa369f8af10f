// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include <cstdint>
#include <optional>
#include <vector>

#include "models/common/family_a1.h"
#include "models/common/family_a10.h"
#include "models/common/family_a3.h"
#include "models/common/family_a5.h"
#include "models/common/family_a6.h"
#include "models/common/family_a7.h"
#include "models/common/family_a8.h"
#include "models/common/family_a9.h"
#include "models/common/group_b_bodies.h"
#include "models/cooled_a/family_a11.h"
#include "models/cooled_a/family_a12.h"
#include "models/cooled_a/family_a2.h"
#include "models/cooled_a/family_a4.h"
#include "models/frame/golden_runner.h"

namespace ostrel::models::cooled_a {
namespace {

// After a long single frame, its footer read from a frame of `lines` rows of the full
// `width` by the board's own body.
template <class Driver, class Footer>
ostrel::testing::GoldenResult ReadLongFrameFooter(Driver& d, uint32_t width, size_t lines, Footer footer) {
  std::vector<uint8_t> rows(size_t(width) * lines);
  PlbFrame frame;
  frame.data = rows.data();
  A7Caller c = d.caller();
  return footer(c, frame);
}

}  // namespace

// The A7 boards' own operations: the long frame's footer, and on the third board the
// bodies the sibling classes of cooled_b run on the same sensor.
void AddGoldenSteps(ostrel::testing::GoldenStepTable<CTecA7Rev3>& t) {
  using ostrel::testing::GoldenArgs;
  using ostrel::testing::GoldenResult;
  t.Add("long-frame-footer", 0, [](CTecA7Rev3& d, GoldenArgs) {
    return ReadLongFrameFooter(d, 4640, 21, [](A7Caller& c, PlbFrame& f) { return GoldenResult(DataProcess_PSV(c, f, 4640)); });
  });
  t.Add("sibling-trigger-mono", 1, [](CTecA7Rev3& d, GoldenArgs a) {
    A7Caller c = d.caller();
    return GoldenResult(cooled_b::TriggerFrames3(c, uint16_t(a[0])));
  });
  t.Add("sibling-trigger-colour", 1, [](CTecA7Rev3& d, GoldenArgs a) {
    A7Caller c = d.caller();
    return GoldenResult(cooled_b::TriggerFrames4(c, uint16_t(a[0])));
  });
  t.Add("sibling-start-colour", 0, [](CTecA7Rev3& d, GoldenArgs) {
    A7Caller c = d.caller();
    return GoldenResult(StartSensorA7Alt(c));
  });
  t.Add("sibling-start-mono", 0, [](CTecA7Rev3& d, GoldenArgs) {
    A7Caller c = d.caller();
    return GoldenResult(StartSensorA7Alt2(c));
  });
  t.Add("sibling-still", 1, [](CTecA7Rev3& d, GoldenArgs a) {
    A7Caller c = d.caller();
    return GoldenResult(SetStillResolutionA7(c, uint8_t(a[0])));
  });
  t.Add("sibling-sensor-mode", 0, [](CTecA7Rev3& d, GoldenArgs) -> GoldenResult {
    A7Caller c = d.caller();
    LoadSensorModeA7(c);
    return std::nullopt;
  });
}

void AddGoldenSteps(ostrel::testing::GoldenStepTable<CTecA7>& t) {
  t.Add("long-frame-footer", 0, [](CTecA7& d, ostrel::testing::GoldenArgs) {
    return ReadLongFrameFooter(d, 4640, 21, [](A7Caller& c, PlbFrame& f) {
      return ostrel::testing::GoldenResult(RunDataProcess(c, kA7FirstProcess, f, 4640, uint8_t(0)));
    });
  });
}

void AddGoldenSteps(ostrel::testing::GoldenStepTable<CTecA7B>& t) {
  t.Add("long-frame-footer", 0, [](CTecA7B& d, ostrel::testing::GoldenArgs) {
    return ReadLongFrameFooter(d, 4944, 13, [](A7Caller& c, PlbFrame& f) {
      return ostrel::testing::GoldenResult(RunDataProcess(c, kA7BProcess, f, 4944, std::nullopt));
    });
  });
}

}  // namespace ostrel::models::cooled_a

namespace ostrel::models::cooled_a {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CTecHoldSensor, kCTecA1Mono>("CTecHoldSensor/kCTecA1Mono"),
    BindGolden<CTecHoldSensor, kCTecA1Color>("CTecHoldSensor/kCTecA1Color"),
    BindGolden<CTecHoldSensor, kCTecA1MonoRev4>("CTecHoldSensor/kCTecA1MonoRev4"),
    BindGolden<CTecHoldSensor, kCTecA1ColorRev4>("CTecHoldSensor/kCTecA1ColorRev4"),
    BindGolden<CTecThreeReadout, kCTecA10Mono>("CTecThreeReadout/kCTecA10Mono"),
    BindGolden<CTecThreeReadout, kCTecA10MonoRev4>("CTecThreeReadout/kCTecA10MonoRev4"),
    BindGolden<CTecThreeReadout, kCTecA10Color>("CTecThreeReadout/kCTecA10Color"),
    BindGolden<CTecThreeReadout, kCTecA10ColorRev4>("CTecThreeReadout/kCTecA10ColorRev4"),
    BindGolden<CTecThreeReadout, kCTecA11Color>("CTecThreeReadout/kCTecA11Color"),
    BindGolden<CTecThreeReadout, kCTecA12Color>("CTecThreeReadout/kCTecA12Color"),
    BindGolden<CTecThreeReadout, kCTecA12Mono>("CTecThreeReadout/kCTecA12Mono"),
    BindGolden<CTecThreeReadout, kCTecA12ColorRev4>("CTecThreeReadout/kCTecA12ColorRev4"),
    BindGolden<CTecThreeReadout, kCTecA12MonoRev4>("CTecThreeReadout/kCTecA12MonoRev4"),
    BindGolden<CTecA2, kCTecA2Mono>("CTecA2/kCTecA2Mono"),
    BindGolden<CTecA2, kCTecA2Color>("CTecA2/kCTecA2Color"),
    BindGolden<CTecHoldSensor, kCTecA3Mono>("CTecHoldSensor/kCTecA3Mono"),
    BindGolden<CTecHoldSensor, kCTecA3Color>("CTecHoldSensor/kCTecA3Color"),
    BindGolden<CTecHoldSensor, kCTecA3ColorRev4>("CTecHoldSensor/kCTecA3ColorRev4"),
    BindGolden<CTecA4, kCTecA4Color>("CTecA4/kCTecA4Color"),
    BindGolden<CTecThreeReadout, kCTecA5Mono>("CTecThreeReadout/kCTecA5Mono"),
    BindGolden<CTecThreeReadout, kCTecA5MonoRev4>("CTecThreeReadout/kCTecA5MonoRev4"),
    BindGolden<CTecThreeReadout, kCTecA5Color>("CTecThreeReadout/kCTecA5Color"),
    BindGolden<CTecThreeReadout, kCTecA5ColorRev4>("CTecThreeReadout/kCTecA5ColorRev4"),
    BindGolden<CTecA6Rev4, kCTecA6MonoRev4>("CTecA6Rev4/kCTecA6MonoRev4"),
    BindGolden<CTecA6Rev4, kCTecA6ColorRev4>("CTecA6Rev4/kCTecA6ColorRev4"),
    BindGolden<CTecA6First, kCTecA6Mono>("CTecA6First/kCTecA6Mono"),
    BindGolden<CTecA6First, kCTecA6Color>("CTecA6First/kCTecA6Color"),
    BindGolden<CTecA6First, kCTecA6ColorRev2>("CTecA6First/kCTecA6ColorRev2"),
    BindGolden<CTecA8, kCTecA8Mono>("CTecA8/kCTecA8Mono"),
    BindGolden<CTecA8, kCTecA8Color>("CTecA8/kCTecA8Color"),
    BindGolden<CTecA8, kCTecA8MonoRev4>("CTecA8/kCTecA8MonoRev4"),
    BindGolden<CTecA8, kCTecA8ColorRev4>("CTecA8/kCTecA8ColorRev4"),
    BindGolden<CTecA9, kCTecA9Color>("CTecA9/kCTecA9Color"),
    BindGolden<CTecA9, kCTecA9ColorRev4>("CTecA9/kCTecA9ColorRev4"),
    BindGolden<CTecA7Rev3, kCTecA7MonoRev3>("CTecA7Rev3/kCTecA7MonoRev3"),
    BindGolden<CTecA7Rev3, kCTecA7ColorRev3>("CTecA7Rev3/kCTecA7ColorRev3"),
    BindGolden<CTecA7, kCTecA7Mono>("CTecA7/kCTecA7Mono"),
    BindGolden<CTecA7, kCTecA7Color>("CTecA7/kCTecA7Color"),
    BindGolden<CTecA7B, kCTecA7ColorB>("CTecA7B/kCTecA7ColorB"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cooled_a
