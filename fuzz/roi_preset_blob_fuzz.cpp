// The region-of-interest preset blob reader on arbitrary bytes, for a fixed model,
// resolution and binning: what it accepts must fit that resolution and binning, and
// write and read back as the same list.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ostrel.h"
#include "roi_presets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelInfo model{};
  model.name = "SimCam";
  model.res[0] = {1000, 800};
  model.res[1] = {500, 400};
  const kestrix::camera::BinningFactors binning{2, 1};
  std::vector<kestrix::camera::RoiPreset> list;
  if (kestrix::camera::ReadRoiPresetBlob(std::span<const uint8_t>(data, size), model, 1, binning, list) != 0) {
    return 0;
  }
  for (const auto& preset : list) {
    if (!kestrix::camera::IsRoiPresetValid(500, 400, binning, preset)) std::abort();
  }
  std::vector<kestrix::camera::RoiPreset> back;
  const std::vector<uint8_t> blob = kestrix::camera::WriteRoiPresetBlob(list, QStringLiteral("SimCam"), 1);
  if (kestrix::camera::ReadRoiPresetBlob(blob, model, 1, binning, back) != 0 || back.size() != list.size()) {
    std::abort();
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& a = list[i];
    const auto& b = back[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom || a.def != b.def) {
      std::abort();
    }
  }
  return 0;
}
