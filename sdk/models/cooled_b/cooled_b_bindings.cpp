// The binding table of the cooled camera models, group B: the driver class and row of every family
// key.
#include "catalogue/model_binding.h"
#include "models/common/family_1600_first.h"
#include "models/common/family_1920.h"
#include "models/common/family_3200_io.h"
#include "models/common/family_3840.h"
#include "models/common/family_4128_io.h"
#include "models/common/family_4640.h"
#include "models/common/family_5440_io.h"
#include "models/common/family_6224_io.h"
#include "models/common/family_8256.h"
#include "models/common/family_a7.h"
#include "models/common/make_camera.h"
#include "models/cooled_b/family_1600_later.h"
#include "models/cooled_b/family_1600_later_io.h"
#include "models/cooled_b/family_2992.h"
#include "models/cooled_b/family_2992_io.h"
#include "models/cooled_b/family_3200.h"
#include "models/cooled_b/family_3840_io.h"
#include "models/cooled_b/family_4128.h"
#include "models/cooled_b/family_4128_rev3.h"
#include "models/cooled_b/family_4640_rev.h"
#include "models/cooled_b/family_5280.h"
#include "models/cooled_b/family_5280_io.h"
#include "models/cooled_b/family_5440.h"
#include "models/cooled_b/family_6224.h"
#include "models/cooled_b/family_720.h"
#include "models/cooled_b/family_720_io.h"
#include "models/cooled_b/family_8256_io.h"

namespace ostrel::models::cooled_b {
namespace {

constexpr ModelBinding kCooledBBindingRows[] = {
    {"M147B", MakeCamera<CTb1600First, kTB03>},
    {"M147D", MakeCamera<CTb1600First, kTB04>},
    {"M124F", MakeCamera<CTb1600Later, kTB28>},
    {"M124B", MakeCamera<CTb1600Later, kTB30>},
    {"M14F1", MakeCamera<CTb1600LaterIo, kTB10>},
    {"M14F3", MakeCamera<CTb1600LaterIo, kTB29>},
    {"M1505", MakeCamera<CTb1920, kTB11>},
    {"M1503", MakeCamera<CTb1920, kTB12>},
    {"M12BD", MakeCamera<CTb2992, kTB22>},
    {"M141E", MakeCamera<CTb2992Io, kTB14>},
    {"M141C", MakeCamera<CTb2992Io, kTB15>},
    {"M1247", MakeCamera<CTb3200Later, kTB31>},
    {"M1243", MakeCamera<CTb3200Later, kTB33>},
    {"M13EC", MakeCamera<CTb3200Io, kTB05>},
    {"M13EE", MakeCamera<CTb3200Io, kTB06>},
    {"M13E4", MakeCamera<CTb3200Io, kTB13>},
    {"M13E6", MakeCamera<CTb3200Io, kTB32>},
    {"M12F6", MakeCamera<CTb3840, kTB20>},
    {"M1449", MakeCamera<CTb3840Io, kTB21>},
    {"M12D1", MakeCamera<CTb4128, kTB23>},
    {"M11FF", MakeCamera<CTb4128, kTB34>},
    {"M121C", MakeCamera<CTb4128, kTB35>},
    {"M1439", MakeCamera<CTb4128Io, kTB16>},
    {"M143B", MakeCamera<CTb4128Io, kTB24>},
    {"M1318", MakeCamera<CTb4128Rev3, kTB25>},
    {"M1064", MakeCamera<CTb4640, kTB36>},
    {"M1063", MakeCamera<CTb4640, kTB38>},
    {"M11F0", MakeCamera<ostrel::models::cooled_a::CTecA7, kTB39>},
    {"M11F4", MakeCamera<ostrel::models::cooled_a::CTecA7Rev3, kTB37>},
    {"M11F2", MakeCamera<ostrel::models::cooled_a::CTecA7Rev3, kTB40>},
    {"M125A", MakeCamera<CTb5280, kTB45>},
    {"M146D", MakeCamera<CTb5280Io, kTB46>},
    {"M11EE", MakeCamera<CTb5440Later, kTB41>},
    {"M1116", MakeCamera<CTb5440Later, kTB43>},
    {"M13F0", MakeCamera<CTb5440Io, kTB07>},
    {"M13F2", MakeCamera<CTb5440Io, kTB08>},
    {"M1422", MakeCamera<CTb5440Io, kTB42>},
    {"M1420", MakeCamera<CTb5440Io, kTB44>},
    {"M12C1", MakeCamera<CTb6224, kTB26>},
    {"M12B9", MakeCamera<CTb6224, kTB27>},
    {"M13DE", MakeCamera<CTb6224Io, kTB17>},
    {"M13DC", MakeCamera<CTb6224Io, kTB18>},
    {"M1365", MakeCamera<CTb720, kTB48>},
    {"M139D", MakeCamera<CTb720Io, kTB01>},
    {"M139F", MakeCamera<CTb720Io, kTB02>},
    {"M12AB", MakeCamera<CTb8256, kTB47>},
    {"M13FC", MakeCamera<CTb8256Io, kTB09>},
    {"M143D", MakeCamera<CTb8256Io, kTB19>},
};

}  // namespace
}  // namespace ostrel::models::cooled_b

namespace ostrel {
const std::span<const ModelBinding> kCooledBBindings = models::cooled_b::kCooledBBindingRows;
}  // namespace ostrel
