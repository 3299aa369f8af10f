// Driver scenarios of the cameras on Ua12's 2048 x 1536 I2C sensor, each over its own
// row: an open that reads nothing of the sensor; starts at both indexes in 8 bits and
// deep after the two-register identification, with the index's readout pairs, the
// set-up's first and last pairs and the list before the speed; frames; exposure, gain,
// speed and depth; the version word; stop; and a sensor that never identifies itself.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sensor_i2c_sim_test.h"
#include "models/common/ua12.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a::testing {

// Exposure of `t` us at line length `l` and readout index `index`.
struct Ua12ExposureCase {
  const char* name;
  uint32_t t, l;
  uint8_t index;
  ShutterTiming want;
};
inline void ExpectExposures(std::span<const Ua12ExposureCase> cases, double full_frame_factor) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureUa12(c.t, c.l, c.index, full_frame_factor), c.want);
  }
}

// Line length of speed `level` on the bus and depth.
struct Ua12LineCase {
  uint16_t level;
  bool usb3, deep;
  uint32_t want;
};
inline void ExpectLineLengths(std::span<const Ua12LineCase> cases,
                              const std::array<uint32_t, 3>& bases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthUa12(c.level, c.usb3, c.deep, bases), c.want);
  }
}

template <class Driver>
class Ua12SimTest : public SensorI2cSimTest<Driver, RowUa12> {
 protected:
  using Base = SensorI2cSimTest<Driver, RowUa12>;
  using Base::cam;

  bool Usb3(size_t record) const { return (Models().at(record)->info.flag & kFlagUsb3) != 0; }
  uint32_t FrameLength() const {
    return Base::I2c(0x3018) | Base::I2c(0x3019) << 8 | (Base::I2c(0x301A) & 1) << 16;
  }
  uint32_t Shutter() const {
    return Base::I2c(0x301E) | Base::I2c(0x301F) << 8 | (Base::I2c(0x3020) & 1) << 16;
  }
  uint32_t I2cAt(std::span<const uint16_t> list, uint16_t reg) const {
    for (size_t i = 0; i + 1 < list.size(); i += 2)
      if (list[i] == reg) return list[i + 1];
    return 0xFFFF;
  }

  // `status_line`: the one "bReadSonyI2C: err" line the simulated identification logs
  // (null: none).
  void ExpectStartsAtBothIndexesAndDepths(size_t record, const char* model, const RowUa12& row,
                                          const char* status_line) {
    for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(::testing::Message()
                     << "resolution " << int(resolution) << ", format " << int(format));
        ostrel::testing::CollectedTrace lines;
        Driver& opened = Base::Open(record, model, row);
        EXPECT_EQ(Base::Requests(0, 0x27), 0u);  // nothing read at open
        EXPECT_TRUE(Base::Writes(0, camsim::Space::kSonyI2c).empty());
        Driver& d = Base::Started(opened, resolution, format);
        const bool deep = d.PlbIsHighDepth();
        // Both registers read before the first sensor write.
        const auto ops = cam->trace().Since(0);
        size_t first_write = ops.size(), reads = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
          if (ops[i].kind == camsim::OpKind::kRegisterWrite &&
              ops[i].space == camsim::Space::kSonyI2c) {
            first_write = i;
            break;
          }
          reads += ops[i].kind == camsim::OpKind::kRegisterRead &&
                   ops[i].space == camsim::Space::kSonyI2c;
        }
        EXPECT_EQ(reads, 2u);
        EXPECT_LT(first_write, ops.size());
        EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x"), status_line != nullptr ? 1u : 0u);
        if (status_line != nullptr) {
          EXPECT_EQ(lines.Count(status_line), 1u);
        }
        EXPECT_EQ(Base::ValuesOf(0, 0x2000), Values{resolution});
        EXPECT_EQ(Base::I2cValues(0, 0x3003), Values{1});
        for (const uint16_t reg : {0x3061, 0x316C, 0x3171})  // the index's readout pairs
          EXPECT_EQ(Base::I2c(reg), I2cAt(row.list_a[resolution], reg)) << std::hex << reg;
        EXPECT_EQ(Base::I2c(0x3012), 0x0Eu);  // the set-up's first and last rows
        EXPECT_EQ(Base::I2c(0x333D), 0x03u);
        EXPECT_EQ(Base::I2c(0x300A), I2cAt(row.list_c, 0x300A));
        EXPECT_EQ(Base::I2c(0x3049), 0x0Au);
        EXPECT_EQ(Base::I2cValues(0, 0x3044), (Values{0xF6, 0xB6}));
        EXPECT_EQ(Base::I2cValues(0, 0x3000), (Values{1, 0}));
        EXPECT_EQ(Base::ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
        const uint32_t line = LineLengthUa12(d.m_speed, Usb3(record), deep, row.line_bases);
        EXPECT_EQ(Base::I2c(0x301B) | Base::I2c(0x301C) << 8, line);
        EXPECT_EQ(d.line_length(), line);
        EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
        const ShutterTiming want =
            ExposureUa12(10000, d.line_length(), resolution, row.full_frame_factor);
        EXPECT_EQ(FrameLength(), want.frame);
        EXPECT_EQ(Shutter(), want.shutter);
        EXPECT_EQ(Base::I2c(0x3103) | Base::I2c(0x3104) << 8, want.frame - 1);
        const uint32_t w = resolution == 0 ? 2048 : 1920, h = resolution == 0 ? 1536 : 1080;
        Base::SendFrames(w, h, deep);
        EXPECT_EQ(Base::ReadFrames(d, 2, w, h, deep ? 2 : 1, Base::buffer_, 4).size(), 2u);
        const size_t mark = cam->trace().Mark();
        d.StopCamera();
        EXPECT_EQ(Base::Writes(mark, camsim::Space::kSonyI2c),
                  (group2::testing::WriteList{{0x3003, 1}}));
        EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
        Base::Unplug();
      }
    }
  }

  // Gain 1000 % as 200, speed 2 with the exposure again, high depth re-applying the
  // speed, the version word read at the call.
  void ExpectGainSpeedDepthAndVersion(size_t record, const char* model, const RowUa12& row) {
    Driver& d = Base::Started(Base::Open(record, model, row), 0, 0);
    const bool usb3 = Usb3(record);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
    EXPECT_EQ(Base::Writes(mark, camsim::Space::kSonyI2c),
              (group2::testing::WriteList{{0x3001, 1}, {0x3014, 200}, {0x3015, 0}, {0x3001, 0}}));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(2, true), S_OK);
    EXPECT_EQ(d.line_length(), (usb3 ? 1 : 4) * row.line_bases[2]);
    EXPECT_EQ(Base::I2cValues(mark, 0x3001),
              (Values{1, 0, 1, 0}));  // line length, then the exposure again
    d.m_pixel_format = 2;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    EXPECT_EQ(Base::ValuesOf(mark, 0x0200), Values{1});
    EXPECT_EQ(d.line_length(), usb3 ? row.line_bases[2] : 4 * row.line_bases[1]);
    mark = cam->trace().Mark();
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0100);
    EXPECT_EQ(Base::Reads(mark, 0xFEFF), 2u);  // read at the call
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  // 0x3485 never reads 0x01: the start ends after 2 s with 0x8007001F and one line
  // naming both values; the sensor is never written, nor by the stop.
  void ExpectASensorThatNeverIdentifiesItselfFailsTheStart(size_t record, const char* model,
                                                           const RowUa12& row) {
    const camsim::Responder wrong[] = {
        {camsim::Space::kSonyI2c, 0x3485, camsim::ResponderKind::kConstant, 0x02}};
    camsim::Profile profile = *camsim::FindProfile(model);
    std::vector<camsim::Responder> answers(std::begin(wrong), std::end(wrong));
    answers.insert(answers.end(), profile.responders.begin(), profile.responders.end());
    profile.responders = answers;
    cam = &Base::sim.Plug(profile);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(),
                                            Base::sim.Path(*cam));
    ASSERT_EQ(Base::driver->OpenUSB(nullptr), S_OK);
    ostrel::testing::CollectedTrace lines;
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyMs();
    EXPECT_EQ(Base::driver->StartCamera(0), HRESULT(0x8007001F));
    EXPECT_GE(win::SteadyMs() - start, 2000u);
    EXPECT_LE(win::SteadyMs() - start, 2070u);
    EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = [0x0023, 0x0002]\n"), 1u);
    EXPECT_TRUE(Base::Writes(mark, camsim::Space::kSonyI2c).empty());
    Base::driver->StopCamera();
    EXPECT_TRUE(Base::Writes(mark, camsim::Space::kSonyI2c).empty());
  }
};

}  // namespace ostrel::models::uncooled_a::testing
