// The factories of the four accessory records: the accessory handle over its device
// part; the handle's first open (the device check) runs in its constructor.
#include <string>

#include "catalogue/family_factories.h"
#include "device/accessory/accessory_devices.h"
#include "device/accessory/accessory_handle.h"
#include "device/camera/camera_models.h"

namespace ostrel::factory {

namespace {

template <class Driver>
ICam* Make(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplAccessory<Driver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

}  // namespace

ICam* M14D4(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CLEDLIGHTSOURCE>(id, config, model); }
ICam* M158E(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CFwUpdator>(id, config, model); }
ICam* M14AD(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CFOCUSER>(id, config, model); }
ICam* MBF10(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CFILTERWHEEL>(id, config, model); }

}  // namespace ostrel::factory
