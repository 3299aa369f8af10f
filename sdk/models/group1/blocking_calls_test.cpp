// Blocking exports and the stop or close that another thread of the program calls
// meanwhile: every call that waits on a camera that sends nothing (a pipe read, a wait
// for a frame, a synchronous trigger, a flash block whose write never ends) is ended
// by Ostrel_Stop and by Ostrel_Close, returns soon with its answer for an ended wait,
// and the stop or close itself returns. Through the exported functions, on simulated
// cameras.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/hresult.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kTriggerOption = 11;

// How the camera is prepared before the blocking call, and the call itself.
struct BlockingCall {
  const char* name;
  const char* model;
  bool start;    // started in pull mode first
  bool trigger;  // in software trigger mode (before the start)
  bool flash_stays_busy;
  std::function<HRESULT(HOstrel)> call;
  HRESULT ended;  // the answer once a stop or close ended it
};

void IgnoreEvent(unsigned, void*) {}

std::vector<uint8_t>& Image() {
  static std::vector<uint8_t> image(4096 * 4096 * 3);
  return image;
}

const BlockingCall kCalls[] = {
    {"read_Pipe, not started", "SIM-M1541", false, false, false,
     [](HOstrel h) {
       uint8_t byte = 0;
       return Ostrel_read_Pipe(h, 0, &byte, 1);
     },
     E_UNEXPECTED},
    {"read_Pipe, streaming", "SIM-M15B2", true, false, false,
     [](HOstrel h) {
       uint8_t byte = 0;
       return Ostrel_read_Pipe(h, 0, &byte, 1);
     },
     E_UNEXPECTED},
    {"WaitImageV4", "SIM-M1541", true, false, false,
     [](HOstrel h) {
       FrameInfo info{};
       return Ostrel_WaitImageV4(h, 3600000, Image().data(), 0, 24, 0, &info);
     },
     E_UNEXPECTED},
    {"TriggerSyncV4", "SIM-M15B2", true, true, false,
     [](HOstrel h) {
       FrameInfo info{};
       return Ostrel_TriggerSyncV4(h, 3600000, Image().data(), 24, 0, &info);
     },
     E_UNEXPECTED},
    {"DllWriteFlashBlock", "SIM-FWUPDATOR", false, false, true,
     [](HOstrel h) {
       const std::vector<uint8_t> block(4096, 0x5A);
       return DllWriteFlashBlock(h, 1, 0, block.data(), uint32_t(block.size()), 0, 4096);
     },
     E_ABORT},
};

class BlockingCallsTest : public DriverCameraFixture {
 protected:
  // `c`'s call on a thread of the program's own, outside the virtual clock, so that
  // only a stop or close can end its wait whatever virtual time does.
  struct Caller {
    std::atomic<bool> entered{false};
    std::promise<HRESULT> answer;
    std::future<HRESULT> answered = answer.get_future();
    std::atomic<Clock::time_point> returned_at{};
    std::thread thread;
    Caller(const BlockingCall& c, HOstrel h) {
      thread = std::thread([this, &c, h] {
        entered = true;
        const HRESULT hr = c.call(h);
        returned_at = Clock::now();
        answer.set_value(hr);
      });
      while (!entered.load()) std::this_thread::yield();
      // Real time for the call to settle into its wait. This thread stays runnable
      // meanwhile, so virtual time holds still and no wait of the call runs out.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    bool Waiting() { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::timeout; }
    // The call's answer once it returned (a deadlock ends the test program: the
    // stuck threads cannot be joined).
    HRESULT Join(const char* name) {
      win::ForeignWaitScope foreign;
      if (answered.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "%s: the blocking call never returned\n", name);
        std::abort();
      }
      thread.join();
      return answered.get();
    }
  };
};

TEST_F(BlockingCallsTest, StopAndCloseFromAnotherThreadEndEveryBlockingCall) {
  for (const BlockingCall& c : kCalls) {
    for (const bool close : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (close ? ", closed" : ", stopped"));
      camsim::SimCamera* cam = sim.Plug(c.model, camsim::Frames::kByTest);
      ASSERT_NE(cam, nullptr);
      HOstrel h = Ostrel_Open(sim.Path(*cam).c_str());
      ASSERT_NE(h, nullptr);
      if (c.flash_stays_busy) sim.Personality(*cam)->SetUpdateFaults(0, 0, true);
      if (c.trigger) {
        ASSERT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
      }
      if (c.start) {
        ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
      }

      Caller caller(c, h);
      EXPECT_TRUE(caller.Waiting()) << "the call did not wait";
      const Clock::time_point asked = Clock::now();
      if (close) {
        Ostrel_Close(h);
      } else {
        EXPECT_EQ(Ostrel_Stop(h), S_OK);
      }
      EXPECT_EQ(caller.Join(c.name), c.ended);
      // A generous bound for a loaded machine; the fault was a wait without end.
      EXPECT_LT(caller.returned_at.load() - asked, std::chrono::seconds(10));
      if (!close) {
        if (!c.start) {
          // The stop is over: a call that begins now waits again, until the close.
          // (First the flash finishes programming the block the stop cut short.)
          win::SleepMs(1000);
          Caller again(c, h);
          EXPECT_TRUE(again.Waiting()) << "a call after the stop was ended at once";
          Ostrel_Close(h);
          EXPECT_EQ(again.Join(c.name), c.ended);
        } else {
          Ostrel_Close(h);
        }
      }
      sim.Unplug(*cam);
    }
  }
}

}  // namespace
}  // namespace ostrel
