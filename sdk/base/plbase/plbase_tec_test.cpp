// The cooler switch and the temperature read never overlap: the camera object takes
// the TEC busy flag around a temperature read while another thread switches the TEC.
#include <gtest/gtest.h>

#include <atomic>

#include "base/plbase/plbase.h"
#include "base/plbase/plbase_test_support.h"
#include "win/clock.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using testing::MakeModel;

// Counts how many of the two guarded slots run at once.
class OverlapCam : public testing::StubCam {
 public:
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::atomic<int> switches{0};
  bool IsOpen() override { return true; }
  HRESULT SetTecEnable(int32_t) override {
    Enter();
    ++switches;
    return S_OK;
  }
  HRESULT GetTemperature(int16_t* t) override {
    Enter();
    *t = 250;
    return S_OK;
  }

 private:
  void Enter() {
    const int now = ++inside;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    win::SleepMs(3);  // a slow device: the other thread runs meanwhile
    --inside;
  }
};

TEST(TecBusy, SwitchAndTemperatureReadNeverOverlap) {
  win::VirtualClockScope clock;
  ModelRecord m = MakeModel(testing::kColourSensor | kFlagTec | kFlagTecOnOff | kFlagFan);
  m.deffanspeed = 1;
  OverlapCam cam;
  cam.m_model = &m;
  PlBase base(&m, nullptr);
  base.m_sensor = &cam;
  win::Thread reader;
  ASSERT_TRUE(reader.Start([&] {
    for (int i = 0; i < 40; ++i) {
      base.TakeTecBusy();
      int16_t t = 0;
      base.PlbGetTemperature(&t);
      base.ReleaseTecBusy();
      win::SleepMs(1);
    }
  }));
  for (int i = 0; i < 40; ++i) base.PlbSetTec(uint32_t(i & 1));
  reader.Join();
  EXPECT_EQ(cam.switches.load(), 40);
  EXPECT_EQ(cam.most.load(), 1);
  EXPECT_TRUE(base.TryTakeTecBusy());  // left free
}

}  // namespace
}  // namespace ostrel
