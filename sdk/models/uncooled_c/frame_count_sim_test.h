// Fixture of the driver tests of the frame-count cameras (FrameCountCamera, model_120d.h)
// on a parameterised record: the writes as the camera received them (sensor rows as their
// 0x10PP words), the frame length and the legacy steps read back, and the checks both
// classes pass alike: the open on the chip id without a version word (another chip id
// times out, nothing written), and the frame-count trigger with the realtime switch and the
// slots these cameras lack.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::uncooled_c::testing {

using WireList = std::vector<std::pair<uint32_t, uint32_t>>;

template <class Driver, class Row>
class FrameCountSimTest : public onboard_isp::testing::PairSensorSimTest<Driver, Row> {
 protected:
  using Base = onboard_isp::testing::PairSensorSimTest<Driver, Row>;
  using Values = std::vector<uint32_t>;

  WireList WireWrites(size_t mark) const {
    WireList out;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kRegister) out.emplace_back(op.address, op.value);
      if (op.space == camsim::Space::kSensor)
        out.emplace_back(0x1000 + (op.address >> 8), (op.address & 0xFF) << 8 | (op.value & 0xFF));
    }
    return out;
  }
  uint32_t Frame() const { return this->Reg(0x4000) << 16 | this->Reg(0x5000); }
  // The legacy start and stop steps (request 0x01) since `mark`, in order.
  Values LegacySteps(size_t mark) const {
    Values v;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      if (op.request == 0x01) v.push_back(op.wire_value);
    return v;
  }
  // The open: the record's family and link, the chip id polled at 0xFFFF, the revision
  // byte and no version word; nothing written. The sibling's chip id times out with
  // 0x8007001F, nothing written.
  void ExpectTheFrameCountOpen(const char* family, uint32_t line_length, uint16_t sibling_chip_id) {
    const ModelRecord& r = *Models().at(this->P().record);
    EXPECT_EQ(r.family, std::string(family));
    EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, this->P().usb3);
    Driver& d = this->OpenRecord();
    EXPECT_GE(this->Reads(0, 0xFFFF), 1u);
    EXPECT_EQ(this->Reads(0, 0xFEFF), 0u);
    EXPECT_EQ(this->Requests(0, 0x10), 1u);
    EXPECT_EQ(d.line_length(), line_length);
    EXPECT_TRUE(WireWrites(0).empty());
    this->Unplug();
    EXPECT_EQ(this->OpenWithChipId(this->P().record, this->P().model, this->R(), sibling_chip_id, 0xFFFF),
              HRESULT(0x8007001F));
    EXPECT_TRUE(WireWrites(0).empty());
  }
  // On a started camera: the trigger-mode switch both ways (the count, a stream reset, no
  // legacy stop), a count of 3 with three frames (`read_three`), the cancel, a refused
  // first write that keeps the count unwritten, realtime in 0xB000, and no bandwidth,
  // sequencer or frame-rate control, nothing written for them.
  template <class ReadThree>
  void ExpectTheFrameCountTrigger(Driver& d, ReadThree read_three) {
    d.m_trigger_mode = 1;
    size_t mark = this->cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 0}}));
    EXPECT_EQ(this->StreamResets(mark), 1u);
    EXPECT_EQ(this->Requests(mark, 0x01), 0u);  // the stream is not stopped for a trigger change
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 3}}));
    read_three();
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 0}}));
    mark = this->cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_next = 2;  // a request is sent twice before it counts as failed
    this->cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(5)));
    this->cam->SetFaults({});
    const Values counts = this->ValuesOf(mark, 0x0A00);
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 5u), 0);
    d.m_trigger_mode = 0;
    mark = this->cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(WireWrites(mark), (WireList{{0x0A00, 0}, {0x0A00, 0xFFFF}}));
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(WireWrites(mark), (WireList{{0xB000, 1}}));
    mark = this->cam->trace().Mark();
    EXPECT_EQ(d.SetBandwidth(50, true), E_NOTIMPL);
    EXPECT_EQ(d.SetSequencerMode(2), E_NOTIMPL);
    EXPECT_EQ(d.SetSequencerExpoTime(1, 1000), E_NOTIMPL);
    EXPECT_EQ(d.SetSequencerGain(1, 200), E_NOTIMPL);
    EXPECT_EQ(d.GetMaxFrameRate(), 0u);
    EXPECT_EQ(d.GetMinFrameRate(), 1u);
    EXPECT_TRUE(WireWrites(mark).empty());
    EXPECT_EQ(this->Unknown(), 0u);
  }
};

}  // namespace ostrel::models::uncooled_c::testing
