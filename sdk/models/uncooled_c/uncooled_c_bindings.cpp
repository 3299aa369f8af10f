// The binding table of the uncooled camera models, group C: the driver class and row of every
// family key.
#include "catalogue/model_binding.h"
#include "models/common/chip_3054.h"
#include "models/common/make_camera.h"
#include "models/common/fpga_1920_model.h"
#include "models/uncooled_c/model_10c1.h"
#include "models/uncooled_c/model_10c7.h"
#include "models/uncooled_c/model_11c4.h"
#include "models/common/model_120b.h"
#include "models/uncooled_c/model_120d.h"
#include "models/uncooled_c/model_1268.h"
#include "models/common/model_1455.h"
#include "models/common/model_1457.h"
#include "models/common/model_14d9.h"
#include "models/common/model_150f.h"
#include "models/uncooled_c/model_1511.h"
#include "models/common/model_1513.h"
#include "models/common/model_1522.h"

namespace ostrel::models::uncooled_c {
namespace {

// Each row pairs a family key with MakeCamera instantiated for one driver class and one constant
// row. Cameras that share a class differ only in that row: M120B, M10C8 and M125C all build
// CModel120B, and M1598, M1371 and M14D7 run on the same CFpga1920Model as M14E5. The key has to
// equal the family text of the catalogue records, and class and row have to fit together, which
// the compiler checks through the template. The table is constexpr, so it lives for the whole
// program.
constexpr ModelBinding kUncooledCBindingRows[] = {
    {"M10C1", MakeCamera<ostrel::models::uncooled_a::CUa3054, kCModel10C1>},
    {"M1596", MakeCamera<ostrel::models::uncooled_a::CUa3054, kCModel1596>},
    {"M10C7", MakeCamera<uncooled_a::CUa12, kCModel10C7>},
    {"M11C4", MakeCamera<CModel11C4, kCModel11C4>},
    {"M120B", MakeCamera<CModel120B, kCModel120B>},
    {"M10C8", MakeCamera<CModel120B, kCModel10C8>},
    {"M125C", MakeCamera<CModel120B, kCModel125C>},
    {"M10CA", MakeCamera<CModel120B, kCModel10CA>},
    {"M125E", MakeCamera<CModel120B, kCModel125E>},
    {"M1266", MakeCamera<CModel120B, kCModel1266>},
    {"M1209", MakeCamera<CModel120B, kCModel1209>},
    {"M123F", MakeCamera<CModel120B, kCModel123F>},
    {"M1260", MakeCamera<CModel120B, kCModel1260>},
    {"M123D", MakeCamera<CModel120B, kCModel123D>},
    {"M1262", MakeCamera<CModel120B, kCModel1262>},
    {"M120D", MakeCamera<onboard_isp::COc02, kCModel120D>},
    {"M1264", MakeCamera<CModel120B, kCModel1264>},
    {"M1268", MakeCamera<CModel1268, kCModel1268>},
    {"M126A", MakeCamera<CModel1268, kCModel126A>},
    {"M1455", MakeCamera<CModel1455, kCModel1455>},
    {"M1457", MakeCamera<CModel1457, kCModel1457>},
    {"M14D5", MakeCamera<CModel120B, kCModel14D5>},
    {"M14D9", MakeCamera<CModel14D9, kCModel14D9>},
    {"M14E5", MakeCamera<CFpga1920Model, kCModel14E5>},
    {"M13BD", MakeCamera<CFpga1920Model, kCModel13BD>},
    {"M14EB", MakeCamera<CFpga1920Model, kCModel14EB>},
    {"M13B9", MakeCamera<CFpga1920Model, kCModel13B9>},
    {"M150F", MakeCamera<CModel150F, kCModel150F>},
    {"M1511", MakeCamera<CModel1511, kCModel1511>},
    {"M1513", MakeCamera<CModel1513, kCUc07>},
    {"M1483", MakeCamera<CModel1513, kCUc09>},
    {"M150D", MakeCamera<CModel1513, kCUc10>},
    {"M1481", MakeCamera<CModel1513, kCUc15>},
    {"M1522", MakeCamera<CModel1522, kCModel1522>},
    {"M1598", MakeCamera<CFpga1920Model, kRow1598>},
    {"M1371", MakeCamera<CFpga1920Model, kRow1371>},
    {"M14D7", MakeCamera<CFpga1920Model, kRow14D7>},
};

}  // namespace
}  // namespace ostrel::models::uncooled_c

namespace ostrel {
// The span holds only a pointer and a length, which is sound because the array has static storage.
// The length comes from the array, so a new row needs no count changed. The array's unnamed
// namespace keeps it private to this file; this span is the way in from outside.
const std::span<const ModelBinding> kUncooledCBindings = models::uncooled_c::kUncooledCBindingRows;
}  // namespace ostrel
