// Fixture of the I/O-line series' driver tests: a member's record on its simulated
// camera (or on the camera whose link never trains), started as the camera object
// starts it, with the requests, exposure lines and unknown requests the tests read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/frame/hw_list.h"
#include "models/common/variant_sim_test_support.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_b::testing {

using Values = std::vector<uint32_t>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

inline Pairs PairsOf(const HwList& l) {
  Pairs out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

struct SeriesRecord {
  const char* name;
  size_t record;
  const char* model;
  const char* untrained;  // the camera of the model whose link never trains
  bool usb3;
};
inline void PrintTo(const SeriesRecord& r, std::ostream* out) { *out << r.name; }
inline std::string SeriesRecordName(const ::testing::TestParamInfo<SeriesRecord>& i) { return i.param.name; }

// `RowT` is the member's row: the series' own, or that of a camera on the same controller.
template <class Driver, class RowT = SeriesRow>
class SeriesSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, RowT>,
                      public ::testing::WithParamInterface<SeriesRecord> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, RowT>;

  virtual const RowT& Row() const = 0;
  Driver& OpenRecord(const char* model = nullptr) {
    return this->Open(GetParam().record, model != nullptr ? model : GetParam().model, Row());
  }
  // The camera sends the window it was programmed with, two bytes a sample when deep.
  Driver& Started(uint8_t index, uint8_t format) {
    Driver& d = OpenRecord();
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *this->cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    if (format != RAW8) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    this->stream_ = std::make_unique<camsim::FrameStream>(*this->cam, settings);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    // A member without a stream-start step answers the base's S_FALSE.
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      n += op.request == request;
    return n;
  }
  uint32_t Lines() const { return this->Reg(0x7C00) << 16 | this->Reg(0x7600); }
  size_t Unknown() const { return this->cam->trace().CountSince(0, camsim::OpKind::kUnknown); }

  // The open: the record's link, the chip id and the version word read, the version and
  // the I/O clock kept, the series' capability bits; a wrong chip id fails the open with
  // nothing written.
  void ExpectTheOpen(double io_clock) {
    const ModelRecord& r = *Models().at(GetParam().record);
    EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
    Driver& d = OpenRecord();
    EXPECT_GE(this->Reads(0, 0xFF00), 1u);
    EXPECT_EQ(this->Reads(0, 0xFE00), 2u);  // one register read is two requests
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0600);
    EXPECT_EQ(d.GetCaps() & 0x30000023u, 0x30000023u);
    EXPECT_EQ(d.m_clock_factor, io_clock);
    this->Unplug();
    // A version word that never comes (every request from the one after the chip-id
    // read on refused) fails the open with nothing written.
    this->cam = &this->sim.Plug(*camsim::FindProfile(GetParam().model));
    camsim::Faults faults;
    faults.stall_after = 8;
    faults.stall_next = 1000;
    this->cam->SetFaults(faults);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(Row(), Models().at(GetParam().record), this->config.get(),
                                            this->sim.Path(*this->cam));
    const HRESULT open = this->driver->OpenUSB(nullptr);
    EXPECT_TRUE(FAILED(open));
    EXPECT_NE(open, HRESULT(0x8007001F));  // the chip id matched; the version read failed
    this->cam->SetFaults({});
    EXPECT_EQ(this->Reads(0, 0xFF00), 2u);
    EXPECT_TRUE(this->Writes(0).empty());
    this->Unplug();
    EXPECT_EQ(this->OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1201), HRESULT(0x8007001F));
    EXPECT_TRUE(this->Writes(0).empty());
    EXPECT_EQ(this->Reads(0, 0xFE00), 0u);
  }

  // A link that trains on the second read, then at once at the next start; a link that
  // never trains: ten attempts of `start_wait_ms`, restarted for `restart_wait_ms`
  // between the second and the ninth, the time-out line and 0x8007001F, no window and
  // no 0xEE00.
  void ExpectTheTraining(uint32_t start_wait_ms, uint32_t restart_wait_ms) {
    {
      Driver& d = OpenRecord();
      ASSERT_EQ(d.StartCamera(0), S_OK);
      EXPECT_EQ(this->ValuesOf(0, 0x7000), (Values{1}));
      EXPECT_EQ(this->Reads(0, 0x7E00), 4u);  // 1, then 3 two ms later
      EXPECT_TRUE(this->ValuesOf(0, 0x6400).empty());
      d.StopCamera();
      const size_t mark = this->cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(1), S_OK);
      EXPECT_EQ(this->ValuesOf(mark, 0x7000), (Values{1}));
      EXPECT_EQ(this->Reads(mark, 0x7E00), 2u);  // trained at once
      this->Unplug();
    }
    const ostrel::testing::CollectedTrace trace;
    Driver& d = OpenRecord(GetParam().untrained);
    const uint64_t before = win::SteadyMs();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, 1"), 1u);
    EXPECT_EQ(this->ValuesOf(0, 0x7000).size(), 18u);
    EXPECT_EQ(this->ValuesOf(0, 0x6400).size(), 8u);
    EXPECT_GE(win::SteadyMs() - before, 10u * (start_wait_ms + 2) + 8 * restart_wait_ms);
    EXPECT_TRUE(this->ValuesOf(0, 0x7200).empty());
    EXPECT_TRUE(this->ValuesOf(0, 0xA200).empty());
    EXPECT_TRUE(this->ValuesOf(0, 0xEE00).empty());
  }

  // Two frames of the window in 2140-byte trailers, sequence numbers in a row and time
  // stamps the simulated camera's 33 ms apart (a wrong divisor is off by half).
  void ExpectStampedFrames(Driver& d, uint32_t side, bool deep) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 2, side, side, deep ? 2 : 1, this->buffer_, 2140);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, 2140u);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
  }

  // Counts of 3, continuous and 0 (re-armed with the stream stopped and started again);
  // the sequencer switched on and off, off re-applying the ordinary exposure.
  void ExpectCountsAndTheSequencer(Driver& d) {
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x7400, 3}));
    EXPECT_EQ(this->ValuesOf(mark, 0x7200), (Values{1}));
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->Reg(0x7400), 0xFFFFu);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x7400), (Values{0, 1}));
    EXPECT_EQ(Requests(mark, 0x01), 2u);
    EXPECT_EQ(Requests(mark, 0x2A), 1u);
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    EXPECT_EQ(this->Reg(0xEC50), 1u);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), (Values{0}));
    EXPECT_FALSE(this->ValuesOf(mark, 0x7600).empty());
  }
};

}  // namespace ostrel::models::uncooled_b::testing
