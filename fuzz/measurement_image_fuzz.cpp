// The measurement image reader on arbitrary bytes with the real record factory:
// never a crash or a read past the data; an image that loads is written again and
// that image loads to the same bytes.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "layer_container.h"
#include "measurement_module.h"
#include "message_box_sink.h"

namespace {

class SilentBoxes final : public MessageBoxSink {
 public:
  void Show(QWidget*, const QString&, MessageIcon) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  static MeasurementState* state = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "measurement_image_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    static SilentBoxes boxes;
    SetMessageBoxSink(&boxes);
    auto* s = new MeasurementState;
    s->presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"k", QStringLiteral("K"), {}, {}, true}};
    return s;
  }();
  LayerServices services;
  services.state = state;
  CLayerContainer container(services, nullptr);
  // An exact copy, so that a read past the input is seen.
  std::vector<uint8_t> copy(data, data + size);
  if (!container.LoadFromBuffer(std::span<const uint8_t>(copy.data(), copy.size()))) return 0;
  const std::vector<uint8_t> written = container.SerializeToVector();
  if (written.empty()) return 0;  // a record the current layout cannot hold
  CLayerContainer again(services, nullptr);
  if (!again.LoadFromBuffer(written) || again.SerializeToVector() != written) std::abort();
  return 0;
}
