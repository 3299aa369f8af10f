// Golden traces of the I/O-family drivers: for each key and its USB 2 twin, what the
// driver sends its simulated camera on open, start and stop at every resolution,
// exposure and gain, every further pixel format, bandwidth 1, 50 and 100 %, a region,
// the still switch and close, compared with the reviewed copies under golden/ (one
// file per record; golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/golden_trace.h"
#include "models/group1/io_family_driver_fixture.h"

namespace ostrel {
namespace {

using testing::kMembers;

struct Record {
  int d;
  bool twin;  // the "(USB2.0)" registration, one record after the key's first
};

void PrintTo(const Record& r, std::ostream* out) { *out << "D" << r.d << (r.twin ? " USB 2 twin" : ""); }

std::vector<Record> AllRecords() {
  std::vector<Record> out;
  for (const auto& m : kMembers) {
    out.push_back({m.d, false});
    out.push_back({m.d, true});
  }
  return out;
}

// The golden file's name: row and key, e.g. d3_m10c6 and d3_m10c6_usb2.
std::string FileName(const Record& r) {
  std::string name = "d" + std::to_string(r.d) + "_";
  for (const char c : std::string_view(kMembers[r.d - 1].model).substr(4)) name += char(std::tolower(c));
  return r.twin ? name + "_usb2" : name;
}

class IoGoldenTraceTest : public testing::IoDriverTest, public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    const testing::Member& m = kMembers[r.d - 1];
    const std::string model = std::string(m.model) + (r.twin ? "-USB2" : "");
    IoFamilyDriver& d = Open(m.record + (r.twin ? 1 : 0), model.c_str(), IoRow(r.d));
    std::ostringstream out;
    size_t mark = 0;
    const auto section = [&](const std::string& name) {
      out << "# " << name << '\n' << testing::RenderGolden(cam->trace().Since(mark));
      mark = cam->trace().Mark();
    };
    section("open");
    const uint8_t resolutions = Models().at(m.record)->info.preview;
    for (uint8_t index = 0; index < resolutions; ++index) {
      EXPECT_EQ(d.StartCamera(index), S_OK) << "resolution " << int(index);
      section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      section("stop");
    }
    EXPECT_EQ(d.StartCamera(0), S_OK);
    mark = cam->trace().Mark();
    (void)d.SetExpoTimeInternal(10000);
    section("exposure 10000 us");
    (void)d.SetExpoGainInternal(200);
    section("gain 200 %");
    // Every further format the record offers, the device's own list included (as the
    // camera object's first open takes it), as the pipeline switches a started
    // camera, then back to the first.
    const CapabilityList listed = d.GetCapabilityList();
    for (uint16_t i = 0; i < std::min<uint16_t>(listed.count, uint16_t(listed.values.size())); ++i) {
      if (listed.values[i] < d.m_supported.size() && d.m_supported[listed.values[i]] == 0) {
        d.m_supported[listed.values[i]] = 1;
        ++d.m_format_count;
      }
    }
    const uint8_t first = d.m_pixel_format;
    for (uint8_t format = 0; format < 19; ++format) {
      if (format == first || !d.IsSupported(format)) continue;
      d.PutPixelFormat(format, true);
      section(std::string("format ") + PixelFormatName(format));
    }
    d.PutPixelFormat(first, true);
    section(std::string("format ") + PixelFormatName(first));
    for (const uint8_t percent : {1, 50, 100}) {
      (void)d.SetBandwidth(percent, true);
      section("bandwidth " + std::to_string(percent) + " %");
    }
    d.WriteRoiRegisters(d.AlignRoi({200, 120, 520, 420}));
    section("region");
    if (resolutions > 1) {
      const uint8_t still = uint8_t(resolutions - 1);
      (void)d.SwitchStill(still, 1, 0);
      section("still, resolution " + std::to_string(still));
      (void)d.SwitchStill(0, 0, 0);
      section("still off");
    }
    (void)d.StopCamera();
    section("stop");
    driver.reset();
    section("close");
    return out.str();
  }
};

TEST_P(IoGoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, FileName(GetParam()), Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, IoGoldenTraceTest, ::testing::ValuesIn(AllRecords()),
                         [](const ::testing::TestParamInfo<Record>& info) { return FileName(info.param); });

}  // namespace
}  // namespace ostrel
