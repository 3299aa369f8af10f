// The factory of a cooled class's model key: the camera object over the class's row,
// opened through the model record the catalogue passes.
#pragma once

#include <string>

#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"

namespace ostrel::models::cooled_a {

template <class Driver, class Row>
ICam* NewCooledCamera(const Row& row, const char* id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<Driver>(model, config, row, FindCameraRecord(model), config, std::string(id));
}

}  // namespace ostrel::models::cooled_a

// Defines the factory `key` of the catalogue as the camera object of `driver` over `row`
// (both in ostrel::models::cooled_a).
#define OSTREL_COOLED_A_FACTORY(key, driver, row)                                       \
  ostrel::ICam* ostrel::factory::key(const char* id, ostrel::Implcfg* config,           \
                                     const ::ModelInfo* model) {                        \
    return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::cooled_a::driver>( \
        ostrel::models::cooled_a::row, id, config, model);                              \
  }
