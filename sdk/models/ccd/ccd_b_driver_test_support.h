// The CcdB driver of a row opened on its simulated camera ("SIM-<key>", its USB 2 twin or a
// variant) and on a catalogue record of the row's key, with a private INI file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "models/ccd/ccd_b_driver.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::ccd {

// The family key of a CcdB label ("CcdB01" -> "M103A").
inline std::string CcdBKeyOf(std::string_view label) {
  for (const FamilyDriver& f : FamilyDrivers()) {
    if (f.label == label) return std::string(f.key);
  }
  ADD_FAILURE() << "no family key of " << label;
  return {};
}

// The first catalogue record of a family key; with `pid` the first one of that product id.
inline size_t CcdBRecordOf(std::string_view key, uint16_t pid = 0) {
  for (size_t i = 0; i < Models().size(); ++i) {
    const ModelRecord& r = *Models().at(i);
    if (r.family == nullptr || key != r.family) continue;
    if (pid == 0 || r.pid0 == pid) return i;
  }
  ADD_FAILURE() << "no record of " << key << " with product id " << pid;
  return 0;
}

using CcdBWrites = std::vector<std::pair<uint32_t, uint32_t>>;

class CcdBDriverTest : public ostrel::testing::DriverSimTest<CcdBDriver<IoMixin::kNone>, CcdBRow> {
 protected:
  void TearDown() override {
    owner_.reset();
    stream_.reset();
    DriverSimTest::TearDown();
  }
  // The driver of `label` on its camera "SIM-<key><suffix>" and the record of that
  // camera's product id (the USB 2 twin has a record of its own).
  template <IoMixin kIo = IoMixin::kNone>
  CcdBDriver<kIo>& OpenCcdB(std::string_view label, std::string_view suffix = "") {
    const std::string name = "SIM-" + CcdBKeyOf(label) + std::string(suffix);
    const camsim::Profile* p = camsim::FindProfile(name);
    EXPECT_NE(p, nullptr) << name;
    profile_ = *p;
    return OpenProfile<kIo>(label);
  }
  // The same on `profile_` as the test changed it.
  template <IoMixin kIo = IoMixin::kNone>
  CcdBDriver<kIo>& OpenProfile(std::string_view label) {
    owner_.reset();
    stream_.reset();
    if (cam != nullptr) sim.Unplug(*cam);
    cam = &sim.Plug(profile_);
    const std::filesystem::path ini = dir / (std::string(label) + ".ini");
    std::filesystem::remove(ini);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + ini.string());
    const std::string key = CcdBKeyOf(label);
    auto d = std::make_unique<CcdBDriver<kIo>>(*CcdBRowByLabel(label),
                                               Models().at(CcdBRecordOf(key, profile_.product_id)),
                                               config.get(), sim.Path(*cam));
    EXPECT_EQ(d->OpenUSB(nullptr), S_OK);
    d->m_status = S_OK;
    d->PlbFirstOpen2();
    CcdBDriver<kIo>& out = *d;
    owner_ = std::move(d);
    return out;
  }
  // A frame stream of the opened camera that sends only frames of w x h in the depth
  // given, and only while the camera is programmed for them (else it withholds them).
  // With `binning_register` the camera halves both sides while that register holds 1.
  camsim::FrameStream& StrictStream(uint32_t w, uint32_t h, bool deep, uint32_t binning_register = camsim::kNoRegister) {
    stream_.reset();
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *cam->profile().frame;
    settings.frame.geometry = {.width = w,
                               .height = h,
                               .encoding = deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                               .bits = uint8_t(deep ? settings.frame.depth_bits : 8)};
    settings.frame.half_height_register = binning_register;
    settings.frame.half_height_value = 1;
    settings.frame.half_width_too = true;
    settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
    return *stream_;
  }
  // 32-bit register writes since `mark`, in the order the camera decoded them.
  CcdBWrites Writes32(size_t mark) const { return WritesIn(mark, camsim::Space::kCcd32); }
  // 16-bit register writes (CcdB03) since `mark`.
  CcdBWrites Writes16(size_t mark) const { return WritesIn(mark, camsim::Space::kRegister); }
  // The values written to `reg` since `mark`.
  std::vector<uint32_t> ValuesOf(const CcdBWrites& writes, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [r, v] : writes) {
      if (r == reg) out.push_back(v);
    }
    return out;
  }
  uint32_t Reg32(uint32_t reg) const { return cam->Register(camsim::Space::kCcd32, reg); }
  uint32_t Reg16(uint32_t reg) const { return cam->Register(camsim::Space::kRegister, reg); }
  // When each register write since `mark` reached the camera, in virtual ms.
  std::vector<uint64_t> WriteTimesMs(size_t mark) const {
    std::vector<uint64_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      out.push_back(op.time_ns / 1'000'000);
    }
    return out;
  }

  camsim::Profile profile_;
  std::vector<uint8_t> broken_eeprom_;  // an EEPROM image a test changed, for `profile_`

 private:
  CcdBWrites WritesIn(size_t mark, camsim::Space space) const {
    CcdBWrites out;
    for (const auto& [s, address, value] : cam->trace().WritesSince(mark, space)) out.emplace_back(address, value);
    return out;
  }
  std::unique_ptr<camsim::FrameStream> stream_;
  std::unique_ptr<CSonyCcd> owner_;
};

}  // namespace ostrel::models::ccd
