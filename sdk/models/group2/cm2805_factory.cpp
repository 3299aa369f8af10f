// The factory of the eight-mode colour camera's records (USB 3 and USB 2).
#include <string>

#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/group2/cm2805_driver.h"

namespace ostrel::factory {

ICam* M15A4(const char* id, Implcfg* c, const ::ModelInfo* m) {
  return new ImplUsb<models::group2::Cm2805Driver>(m, c, models::group2::kRowCM2805, FindCameraRecord(m), c,
                                                   std::string(id));
}

}  // namespace ostrel::factory
