// What the rows of CUncooled4640 choose that no golden trace of 1184, 1182 or 1215 shows:
// the sensor reload pulses 1213's own register only on 1213's row, so a row that took
// another camera's flag pulses the wrong register.
#include "models/uncooled_b/uncooled_4640.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "models/frame/driver_test_support.h"

namespace ostrel::models::uncooled_b {
namespace {

struct RowCase {
  const char* name;
  size_t record;
  const char* model;
  const Uncooled4640Row* row;
  uint16_t reload_register;  // pulsed 0 then 1 in a trigger mode
};

const RowCase kRowCases[] = {{"M1184", 724, "SIM-M1184", &kCModel1184, 0xB400},
                             {"M1182", 730, "SIM-M1182", &kCModel1182, 0xB400},
                             {"M1213", 732, "SIM-M1213", &kCModel1213, 0x5F00},
                             {"M1215", 726, "SIM-M1215", &kCModel1215, 0xB400}};

class Uncooled4640RowsTest : public ostrel::testing::DriverSimTest<CUncooled4640, Uncooled4640Row>,
                             public ::testing::WithParamInterface<RowCase> {
 protected:
  std::vector<std::pair<uint32_t, uint32_t>> WritesSince(size_t mark) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite))
      if (op.space == camsim::Space::kRegister) out.emplace_back(op.address, op.value);
    return out;
  }
};

TEST_P(Uncooled4640RowsTest, TheReloadPulsesItsBoardsRegisterInATriggerMode) {
  const RowCase& c = GetParam();
  CUncooled4640& d = Open(c.record, c.model, *c.row);
  d.m_trigger_mode = 1;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{c.reload_register, 0}, {c.reload_register, 1}};
  EXPECT_EQ(WritesSince(mark), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Uncooled4640RowsTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
