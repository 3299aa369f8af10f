// The object record reader on arbitrary bytes: the first byte picks the format version
// (1..22), the rest is a run of records read into a real layer until one is refused.
// Never a crash or a read past the data; whatever reads is written and read again at
// the current version to the same bytes.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"
#include "object_record.h"

namespace {

using namespace kestrix;

std::vector<uint8_t> Written(const Mobj& object) {
  std::vector<uint8_t> bytes;
  RecordWriter out(bytes);
  object.WriteRecord(out, 0, 0);
  if (bytes.size() != object.GetRecordSize()) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The settings hold cursors, which need the application object.
  static MeasurementState* state = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "measure_object_record_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    auto* s = new MeasurementState;
    s->presets.CustomCalculationList = std::vector<CustomCalculation>(1);
    s->presets.CustomCalculationList->front().guid = "k1";
    return s;
  }();
  LayerServices services;
  services.state = state;
  CLayerContainer container(services, nullptr);
  CLayer* layer = container.AddLayer();
  const uint8_t version = uint8_t(data[0] % kCurrentRecordVersion + 1);
  // An exact copy, so that a read past the input is seen.
  std::vector<uint8_t> copy(data + 1, data + size);
  std::span<const uint8_t> rest(copy.data(), copy.size());
  while (!rest.empty()) {
    const size_t before = rest.size();
    std::unique_ptr<Mobj> object = ReadObjectRecord(rest, version, layer);
    if (object == nullptr) {
      if (rest.size() != before) std::abort();  // a refusal moves nothing
      break;
    }
    if (rest.size() >= before) std::abort();
    const std::vector<uint8_t> first = Written(*object);
    std::span<const uint8_t> again(first.data(), first.size());
    std::unique_ptr<Mobj> reread = ReadObjectRecord(again, kCurrentRecordVersion, layer);
    if (reread == nullptr || !again.empty() || Written(*reread) != first) std::abort();
    layer->AddObject(std::move(object));
  }
  return 0;
}
