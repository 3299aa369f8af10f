// CcdB03, the cooled camera with its cooler on: its temperature is read on one thread
// while another changes the exposure, many rounds. Every call answers, every reading is
// the camera's, each exposure reaches the camera whole (its two words from one value) and
// the camera ends holding the last one.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>

#include "models/ccd/ccd_a_driver_test_support.h"
#include "models/ccd/ccd_b03.h"
#include "models/ccd/ccd_b_driver.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::ccd {
namespace {

using DriverB03 = CcdBDriver<IoMixin::kIoUsb>;

constexpr int kRoundsB03Threads = 80;
constexpr std::array<uint32_t, 4> kExposuresB03Threads = {20, 1'000, 262'148, 90'000'000};
constexpr uint16_t kB03ExposureHigh = 0xEC05;
constexpr uint16_t kB03ExposureLow = 0xEC06;

// The exposure units the camera's two words hold for `time`.
uint32_t UnitsOfB03(uint32_t time) {
  const B03Write w = CcdB03ExposureWrites(time).front();
  return uint32_t(w.bulk[0].value) << 16 | w.bulk[1].value;
}

struct CcdB03ThreadsTest : ostrel::testing::DriverSimTest<DriverB03, CcdBRow> {};

TEST_F(CcdB03ThreadsTest, TemperatureReadsBesideExposureChangesAnswerAndLeaveWholeExposures) {
  DriverB03& d = Open(RecordOf("M13B7"), "SIM-M13B7", *CcdBRowByLabel("CcdB03"));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();

  std::atomic<int> readings{0};
  std::thread reader = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRoundsB03Threads; ++i) {
      int16_t tenths = -30000;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
      // The simulated cooler stays within its ambient and its lowest reach.
      EXPECT_GT(tenths, -600);
      EXPECT_LT(tenths, 600);
      ++readings;
    }
  });
  std::thread settings = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRoundsB03Threads; ++i) {
      EXPECT_EQ(
          d.SetExpoTimeInternal(kExposuresB03Threads[size_t(i) % kExposuresB03Threads.size()]),
          S_OK);
    }
  });
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    settings.join();
    reader.join();
  }
  EXPECT_EQ(readings.load(), kRoundsB03Threads);

  std::set<uint32_t> sent;
  for (const uint32_t t : kExposuresB03Threads) sent.insert(UnitsOfB03(t));
  uint32_t high = 0;
  int exposures = 0;
  for (const auto& [space, address, value] :
       cam->trace().WritesSince(mark, camsim::Space::kRegister)) {
    if (address == kB03ExposureHigh) high = value;
    if (address != kB03ExposureLow) continue;
    ++exposures;
    EXPECT_TRUE(sent.contains(high << 16 | value)) << "exposure words " << high << ", " << value;
  }
  EXPECT_EQ(exposures, kRoundsB03Threads);
  const uint32_t last =
      UnitsOfB03(kExposuresB03Threads[size_t(kRoundsB03Threads - 1) % kExposuresB03Threads.size()]);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, kB03ExposureHigh) << 16 |
                cam->Register(camsim::Space::kRegister, kB03ExposureLow),
            last);
  EXPECT_TRUE(d.b03().cooler_on);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

}  // namespace
}  // namespace ostrel::models::ccd
