// Arbitrary chunk text evaluated as a column script over a point and a circle with
// small budgets: it never crashes, hangs or touches a file, whatever the script asks.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "circle_object.h"
#include "layer.h"
#include "layer_container.h"
#include "lua_values.h"
#include "measurement_module.h"
#include "point_object.h"

namespace {

using namespace kestrix;

// The layer owns both objects through the container; point and circle are plain pointers into it,
// valid only while the layer keeps the objects.
struct Scene {
  Scene() {
    state.defaults.LuaInstructionBudget = 100'000;
    state.defaults.LuaMemoryBudget = 4;
    services.state = &state;
    container = std::make_unique<CLayerContainer>(services, nullptr);
    container->imageRect = {0, 0, 639, 479};
    CLayer* layer = container->AddLayer();
    point = static_cast<Point*>(layer->AddObject(std::make_unique<Point>(state, QPoint(10, 20))));
    auto* c = static_cast<Circle*>(layer->AddObject(std::make_unique<Circle>(state, QPoint(100, 100), Circle::kCentrePoint)));
    // 30 across and 40 down from the first point, so the two lie 50 apart.
    c->P(1) = QPoint(130, 140);
    circle = c;
  }
  MeasurementState state;
  LayerServices services;
  std::unique_ptr<CLayerContainer> container;
  const Mobj* point = nullptr;
  const Mobj* circle = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and never freed, so later inputs reuse the same application and
  // objects. The platform must be set before QGuiApplication is constructed, and argc and argv are
  // static because Qt keeps referring to them.
  static Scene* scene = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lua_column_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return new Scene;
  }();
  const Mobj* objects[] = {scene->point, scene->circle};
  const LuaResult r = EvaluateLuaColumn(objects, std::string_view(reinterpret_cast<const char*>(data), size));
  // Results of other types pass unchecked. Text of exactly 64 MiB (67108864 bytes) still passes;
  // one byte more aborts.
  if (const auto* text = std::get_if<std::string>(&r); text != nullptr && text->size() > (size_t(64) << 20)) std::abort();
  return 0;
}
