// The binding table of the uncooled camera models, group F: the driver class and row of every
// family key.
#include "catalogue/model_binding.h"
#include "models/common/model_13c8.h"
#include "models/common/model_13f6.h"
#include "models/uncooled_f/model_1223.h"
#include "models/uncooled_f/model_1227.h"
#include "models/uncooled_f/model_122b.h"
#include "models/uncooled_f/model_122d.h"
#include "models/uncooled_f/model_122f.h"
#include "models/uncooled_f/model_1291.h"
#include "models/uncooled_f/model_1293.h"
#include "models/uncooled_f/model_12a5.h"
#include "models/uncooled_f/model_12d8.h"
#include "models/uncooled_f/model_12da.h"
#include "models/uncooled_f/model_1316.h"
#include "models/uncooled_f/model_131a.h"
#include "models/uncooled_f/model_133b.h"
#include "models/uncooled_f/model_1351.h"
#include "models/uncooled_f/model_1382.h"
#include "models/uncooled_f/model_1384.h"
#include "models/uncooled_f/model_149f.h"
#include "models/uncooled_f/model_154c.h"
#include "models/uncooled_f/port_sensor_model.h"
#include "models/common/make_camera.h"

namespace ostrel::models::uncooled_f {
namespace {

// Maps a camera's family key to the factory that builds it: the text on the left is the key, and
// MakeCamera on the right is instantiated with a driver class and the row that driver runs on.
// Cameras that differ only in their data share a driver, so M1286 and M128A both build
// CPortSensorModel and part ways at RowCPid1286 and RowCPid128A. The key therefore does not tell
// the class: M1223 runs on uncooled_e::CPid1408. Driver and row are template arguments, so a pair
// that does not fit fails to compile, whereas a mistyped key still compiles.
constexpr ModelBinding kUncooledFBindingRows[] = {
    {"M1223", MakeCamera<uncooled_e::CPid1408, RowCPid1223>},
    {"M1221", MakeCamera<uncooled_e::CPid1408, RowCPid1221>},
    {"M1227", MakeCamera<CPid1227, RowCPid1227>},
    {"M1225", MakeCamera<CPid1225, RowCPid1225>},
    {"M122B", MakeCamera<CPid122B, FrameRowCPid122B>},
    {"M122D", MakeCamera<CPid122D, FrameRowCPid122D>},
    {"M122F", MakeCamera<CPid122F, RowCPid122F>},
    {"M1231", MakeCamera<CPid1231, RowCPid1231>},
    {"M1286", MakeCamera<CPortSensorModel, RowCPid1286>},
    {"M148B", MakeCamera<CPortSensorModel, RowCPid148B>},
    {"M1489", MakeCamera<CPortSensorModel, RowCPid1489>},
    {"M1284", MakeCamera<CPortSensorModel, RowCPid1284>},
    {"M128A", MakeCamera<CPortSensorModel, RowCPid128A>},
    {"M1288", MakeCamera<CPortSensorModel, RowCPid1288>},
    {"M1291", MakeCamera<group2::Cm2814Driver, RowCPid1291>},
    {"M128F", MakeCamera<group2::Cm2814Driver, RowCPid128F>},
    {"M1293", MakeCamera<CPid1293, RowCPid1293>},
    {"M12A5", MakeCamera<CPid12A5, RowCPid12A5>},
    {"M12D8", MakeCamera<ostrel::models::uncooled_e::CPid13F6, RowCPid12D8>},
    {"M12DA", MakeCamera<CPid12DA, RowCPid12DA>},
    {"M1316", MakeCamera<group2::Cm2811Driver, RowCPid1316>},
    {"M131A", MakeCamera<uncooled_c::CModel1455, kRow131a>},
    {"M133B", MakeCamera<CPid133B, RowCPid133B>},
    {"M1341", MakeCamera<CPid133B, RowCPid1341>},
    {"M1351", MakeCamera<CPid1351, RowCPid1351>},
    {"M1491", MakeCamera<CPid1351, RowCPid1491>},
    {"M1493", MakeCamera<CPid1351, RowCPid1493>},
    {"M1353", MakeCamera<CPid1351, RowCPid1353>},
    {"M1382", MakeCamera<CPid1382, RowCPid1382>},
    {"M1384", MakeCamera<ostrel::models::uncooled_e::CPid13C8, RowCPid1384>},
    {"M149F", MakeCamera<CPid149F, RowCPid149F>},
    {"M154C", MakeCamera<CPid154C, RowCPid154C>},
};

}  // namespace
}  // namespace ostrel::models::uncooled_f

namespace ostrel {
// The span owns nothing; it points at the array above, which has static storage and so lives as
// long as the program. Its length comes from the array's type, so an added row is counted with no
// edit here. Both are constant-initialised, which lets other static initialisers read the table
// whatever order they run in. A const at namespace scope is local to its source file unless an
// earlier declaration makes it extern.
const std::span<const ModelBinding> kUncooledFBindings = models::uncooled_f::kUncooledFBindingRows;
}  // namespace ostrel
