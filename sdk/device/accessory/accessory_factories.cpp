// The binding table of the four accessory records: the accessory handle over its device
// part; the handle's first open (the device check) runs in its constructor.
#include <string>

#include "catalogue/model_binding.h"
#include "device/accessory/accessory_devices.h"
#include "device/accessory/accessory_handle.h"
#include "device/camera/camera_models.h"

namespace ostrel {
namespace {

template <class Driver>
ICam* MakeAccessory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplAccessory<Driver>(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

constexpr ModelBinding kAccessoryBindingRows[] = {
    {"M14D4", MakeAccessory<CLEDLIGHTSOURCE>},
    {"M158E", MakeAccessory<CFwUpdator>},
    {"M14AD", MakeAccessory<CFOCUSER>},
    {"MBF10", MakeAccessory<CFILTERWHEEL>},
};

}  // namespace

const std::span<const ModelBinding> kAccessoryBindings = kAccessoryBindingRows;

}  // namespace ostrel
