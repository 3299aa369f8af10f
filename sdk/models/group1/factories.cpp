// The factories of the model records this group drives: each builds the model's
// handle, ImplUsb over its driver with the model's row, and the handle's first open
// runs in its constructor. A failed open is kept in the handle and reported by start;
// a throwing constructor frees what it built (members and bases in reverse order).
#include <string>

#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/group1/cmos_driver.h"
#include "models/group1/cooled_a2_driver.h"
#include "models/group1/cooled_a3_driver.h"
#include "models/group1/cooled_a4_driver.h"
#include "models/group1/sony_cmos_driver.h"
#include "models/group1/still_a5_driver.h"
#include "models/group1/still_a6_driver.h"

namespace ostrel::factory {

namespace {

template <class Driver, class Row>
ICam* Make(const Row& row, const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<Driver>(model, config, row, FindCameraRecord(model), config, std::string(camera_id));
}

}  // namespace

ICam* M15D3(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<SonyCmosDriver>(kRowA1, id, config, model); }
ICam* M12A9(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CooledA2Driver>(kRowA2, id, config, model); }
ICam* M15CE(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CooledA3Driver>(kRowA3, id, config, model); }
ICam* M157C(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CooledA4Driver>(kRowA4, id, config, model); }
ICam* M15BA(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<StillA5Driver>(kRowA5, id, config, model); }
ICam* M1556(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<StillA6Driver>(kRowA6, id, config, model); }
ICam* M15B2(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<SonyCmosDriver>(kRowA7, id, config, model); }
ICam* M1558(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<SonyCmosDriver>(kRowA8, id, config, model); }
ICam* M157E(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<SonyCmosDriver>(kRowA9, id, config, model); }
ICam* M15D0(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CmosDriver>(kRowC1, id, config, model); }
ICam* M1541(const char* id, Implcfg* config, const ::ModelInfo* model) { return Make<CmosDriver>(kRowC2, id, config, model); }

}  // namespace ostrel::factory
