// What the resolution dialog shows, from the live measurement settings: the units
// table and the number of decimals; the magnification presets come from the caller.
#pragma once

#include <functional>
#include <vector>

#include "measurement_module.h"
#include "res_dlg.h"

namespace kestrix {

class MeasurementResolutionProviders final : public ResolutionProviders {
 public:
  // Both outlive this object.
  MeasurementResolutionProviders(const MeasurementState& state,
                                 std::function<std::vector<MagnificationPreset>()> magnifications)
      : state_(state), magnifications_(std::move(magnifications)) {}

  std::vector<ResolutionUnit> Units() const override;
  int DecimalsIndex() const override;
  std::vector<MagnificationPreset> Magnifications() const override;

 private:
  const MeasurementState& state_;
  std::function<std::vector<MagnificationPreset>()> magnifications_;
};

}  // namespace kestrix
