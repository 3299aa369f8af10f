// Fixture of the driver tests of the cameras that program their sensor on its own 16-bit
// addresses and identify it there: the sensor's writes since a mark, and a camera
// whose identification register answers another value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a::testing {

template <class Driver, class Row>
class SonyI2cSimTest : public UncooledSimTest<Driver, Row> {
 protected:
  using Base = UncooledSimTest<Driver, Row>;
  using Base::cam;

  std::vector<uint32_t> I2cValues(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : Base::Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
  size_t I2cWrites(size_t mark) const { return Base::Writes(mark, camsim::Space::kSonyI2c).size(); }

  // Frames sized from the camera's window registers, in 16-bit samples when `deep`.
  void DeepFrames(bool deep) {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    this->stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }

  // The driver of `record` on a camera of `model` whose sensor register `id_reg` answers
  // `id` (and, unless 0, whose version word answers `version`): the open's answer.
  HRESULT OpenWithAnswers(size_t record, const char* model, const Row& row, uint16_t id_reg, uint8_t id,
                          uint16_t version = 0) {
    const camsim::Profile* base = camsim::FindProfile(model);
    answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == camsim::Space::kSonyI2c && r.address == id_reg) r.value = id;
      if (version != 0 && r.address == 0xFEFF) r.value = version;
    }
    profile_ = *base;
    profile_.responders = answers_;
    cam = &Base::sim.Plug(profile_);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(), Base::sim.Path(*cam));
    const HRESULT hr = Base::driver->OpenUSB(nullptr);
    Base::driver->m_status = S_OK;
    Base::driver->PlbFirstOpen2();
    return hr;
  }

 private:
  // The camera keeps a view of its profile and answers: the fixture holds them.
  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};
};

}  // namespace ostrel::models::uncooled_a::testing
