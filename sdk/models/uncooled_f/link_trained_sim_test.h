// Fixture of the driver tests of the link-trained cameras (122B, 122D): the legacy-stop
// fixture plus their 20-byte trailer's frames, register pairs read as one count, and the
// external trigger both share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/frame/frame_row.h"
#include "models/common/trace_sim_test.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sim_test_1519_12da.h"

namespace ostrel::models::uncooled_f::testing {

// A record of the class: its catalogue record, simulated camera and connection.
struct LinkTrainedRecord {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
inline void PrintTo(const LinkTrainedRecord& r, std::ostream* out) { *out << r.name; }

template <class Driver, const FrameRow& (*kRow)()>
class LinkTrainedSimTest : public uncooled_e::testing::SimTest1519<Driver, FrameRow>,
                           public ::testing::WithParamInterface<LinkTrainedRecord> {
 protected:
  using Base = uncooled_e::testing::SimTest1519<Driver, FrameRow>;
  using Values = uncooled_a::testing::Values;
  using Base::cam;

  // The record's driver on its camera (or on the camera of `model`), opened.
  Driver& OpenRecord(const char* model = nullptr) {
    return Base::Open(GetParam().record, model != nullptr ? model : GetParam().model, kRow());
  }
  // Opened and started at `resolution` in `format` and trigger mode `trigger`, with a frame
  // source for the window the registers program.
  Driver& StartedAt(uint8_t resolution, uint8_t format = 0, uint8_t trigger = 0) {
    Driver& d = OpenRecord();
    Base::stream_ = Base::Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }

  // The count a register pair holds, the first register the high half.
  uint64_t Pair(uint16_t high, uint16_t low) const { return uint64_t(Base::Reg(high)) << 16 | Base::Reg(low); }
  // n frames of w x h with consecutive counters, stamped 33 ms apart by the trailer's count.
  void ExpectFramesStamped(Driver& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, n, w, h, format == 0 ? 1 : 2, Base::buffer_, 20);
    ASSERT_EQ(frames.size(), n);
    group2::testing::ExpectFramesStampedAtThePeriod(frames, 33000.0);
  }
  // The speed on started `d` with its write `n` (from 0) refused: the failure is answered,
  // though a later write goes through.
  void ExpectTheSpeedAnswersItsFirstFailedWrite(Driver& d, uint32_t n) {
    camsim::Faults faults;
    faults.stall_after = n;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetSpeedInternal(0, true)));
    cam->SetFaults({});
    EXPECT_EQ(d.SetSpeedInternal(0, true), S_OK);
  }
  // External trigger on started `d`: entered without a source change; a count sends no
  // pulse; a count of 0 through the I/O part is refused with nothing written; the strobe is
  // the I/O part's, in ticks of 50 a microsecond.
  void ExpectExternalCountWithoutPulse(Driver& d) {
    d.m_trigger_mode = 2;
    ASSERT_EQ(d.SetTriggerSource(1), S_OK);
    size_t mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{1});
    EXPECT_TRUE(Base::ValuesOf(mark, 0xEC01).empty());
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_TRUE(Base::ValuesOf(mark, 0xEC0A).empty());
    Base::ExpectAZeroCountRefused(d);
    Base::ExpectStrobeTicks(d, 5000, 50000);
  }
};

}  // namespace ostrel::models::uncooled_f::testing
