// The paste reader on arbitrary clipboard bytes: never a crash or a read past the
// data; a refused paste leaves the layer as it was.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  static MeasurementState* state = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "measurement_clipboard_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    auto* s = new MeasurementState;
    s->presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"k", QStringLiteral("K"), {}, {}, true}};
    return s;
  }();
  LayerServices services;
  services.state = state;
  CLayerContainer container(services, nullptr);
  CLayer* layer = container.AddLayer();
  std::vector<uint8_t> copy(kClipboardFormatText, kClipboardFormatText + kClipboardFormatBytes);
  // Most inputs get the format text, so that the records behind it are reached.
  if (size > 0 && data[0] % 8 == 0) copy.clear();
  copy.insert(copy.end(), data, data + size);
  const bool pasted = layer->PasteClipboardImage(std::span<const uint8_t>(copy.data(), copy.size()));
  if (!pasted && (!layer->objects.empty() || !layer->combinations.empty())) std::abort();
  for (const CCombination& c : layer->combinations) {
    for (const IPropertyObject* m : c.members) {
      if (layer->IndexOf(static_cast<const Mobj*>(m)) < 0) std::abort();
    }
  }
  return 0;
}
