// Test side: a feature-mapped camera over a fake binding (a recording register
// space), built from a written description.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "catalogue/complete_model_info.h"
#include "description/fake_port.h"
#include "description/feature_mapped_cam.h"
#include "pcisim/description_writer.h"

namespace ostrel::testing {

class FakeFeatureCam final : public FeatureMappedCam {
 public:
  FakeFeatureCam(const ModelRecord* model, Implcfg* config, FeatureBinding binding)
      : FeatureMappedCam(model, config, binding.description.get()), binding(std::move(binding)) {}
  FeatureBinding Binding() override { return binding; }
  bool Streaming() override { return streaming; }

  FeatureBinding binding;
  bool streaming = false;
};

// A camera described by `camera`, its model record completed as the table does.
struct FeatureRig {
  explicit FeatureRig(const pcisim::CameraDescription& camera, uint64_t extra_flags = 0) {
    written = pcisim::WriteDescription(camera);
    port.StoreAll(written.registers);
    description = std::make_shared<TLDevXml>(written.xml, port.Reader());
    model = description->model();
    model.info.flag |= extra_flags;
    (void)CompleteModelInfo(model, false);
    config = std::make_unique<Implcfg>("FeatureCam", "");
    FeatureBinding b{description, port.Reader(), port.Writer(), nullptr, {}, {}, false};
    cam = std::make_unique<FakeFeatureCam>(&model, config.get(), b);
  }

  // Writes recorded since `from`, as "Name=value" (little-endian 32-bit values) or
  // "Name@offset=value" at an offset from the feature's address.
  std::vector<std::string> WritesSince(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < port.writes.size(); ++i) {
      const PortWriteRecord& w = port.writes[i];
      std::string name;
      uint32_t best = 0;
      for (const auto& [n, a] : written.addresses) {
        if (a <= w.address && a >= best) {
          best = a;
          name = n;
        }
      }
      uint32_t value = 0;
      for (size_t k = 0; k < std::min<size_t>(4, w.bytes.size()); ++k) value |= uint32_t(w.bytes[k]) << (8 * k);
      out.push_back(name + (w.address != best ? "@" + std::to_string(w.address - best) : "") + "=" +
                    std::to_string(value));
    }
    return out;
  }

  pcisim::WrittenDescription written;
  RegisterSpacePort port;
  std::shared_ptr<TLDevXml> description;
  ModelRecord model{};
  std::unique_ptr<Implcfg> config;
  std::unique_ptr<FakeFeatureCam> cam;
};

}  // namespace ostrel::testing
