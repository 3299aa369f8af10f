#include "view/save_road.h"

#include "auto_save_path.h"

namespace kestrix {

std::string ChooseMeasurementExtension(uint32_t size, bool useSavedFormat, const MeasurementExtensionChoice& choice) {
  const std::string& first = useSavedFormat ? choice.savedExtension : choice.currentExtension;
  for (const std::string* ext : {&first, &choice.currentExtension}) {
    if (!ext->empty() && CanEmbedMeasurementData(*ext, size)) return "." + *ext;
  }
  return "." + MeasurementFallbackExtension(choice.astronomy, size);
}

}  // namespace kestrix
