// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/common/family_1600_first.h"
#include "models/common/family_1920.h"
#include "models/common/family_3200_io.h"
#include "models/common/family_3840.h"
#include "models/common/family_4128_io.h"
#include "models/common/family_4640.h"
#include "models/common/family_5440_io.h"
#include "models/common/family_6224_io.h"
#include "models/common/family_8256.h"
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
#include "models/frame/golden_runner.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::BindGolden;

// Each entry ties a text key to a driver class and the row it runs over. Class and row are
// template arguments, so a misspelt one does not compile; the key is a plain string that nothing
// here compares with them, so it must be changed by hand together with them. The rows kTB01 to
// kTB48 appear once each, while a class may serve several: CTb3200Io takes kTB05, kTB06, kTB13 and
// kTB32. The cooled_a classes are qualified in the template argument, but their keys leave the
// namespace out, as in CTecA7/kTB39.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CTb1600First, kTB03>("CTb1600First/kTB03"),
    BindGolden<CTb1600First, kTB04>("CTb1600First/kTB04"),
    BindGolden<CTb1600Later, kTB28>("CTb1600Later/kTB28"),
    BindGolden<CTb1600Later, kTB30>("CTb1600Later/kTB30"),
    BindGolden<CTb1600LaterIo, kTB10>("CTb1600LaterIo/kTB10"),
    BindGolden<CTb1600LaterIo, kTB29>("CTb1600LaterIo/kTB29"),
    BindGolden<CTb1920, kTB11>("CTb1920/kTB11"),
    BindGolden<CTb1920, kTB12>("CTb1920/kTB12"),
    BindGolden<CTb2992, kTB22>("CTb2992/kTB22"),
    BindGolden<CTb2992Io, kTB14>("CTb2992Io/kTB14"),
    BindGolden<CTb2992Io, kTB15>("CTb2992Io/kTB15"),
    BindGolden<CTb3200Later, kTB31>("CTb3200Later/kTB31"),
    BindGolden<CTb3200Later, kTB33>("CTb3200Later/kTB33"),
    BindGolden<CTb3200Io, kTB05>("CTb3200Io/kTB05"),
    BindGolden<CTb3200Io, kTB06>("CTb3200Io/kTB06"),
    BindGolden<CTb3200Io, kTB13>("CTb3200Io/kTB13"),
    BindGolden<CTb3200Io, kTB32>("CTb3200Io/kTB32"),
    BindGolden<CTb3840, kTB20>("CTb3840/kTB20"),
    BindGolden<CTb3840Io, kTB21>("CTb3840Io/kTB21"),
    BindGolden<CTb4128, kTB23>("CTb4128/kTB23"),
    BindGolden<CTb4128, kTB34>("CTb4128/kTB34"),
    BindGolden<CTb4128, kTB35>("CTb4128/kTB35"),
    BindGolden<CTb4128Io, kTB16>("CTb4128Io/kTB16"),
    BindGolden<CTb4128Io, kTB24>("CTb4128Io/kTB24"),
    BindGolden<CTb4128Rev3, kTB25>("CTb4128Rev3/kTB25"),
    BindGolden<CTb4640, kTB36>("CTb4640/kTB36"),
    BindGolden<CTb4640, kTB38>("CTb4640/kTB38"),
    BindGolden<cooled_a::CTecA7Rev3, kTB37>("CTecA7Rev3/kTB37"),
    BindGolden<cooled_a::CTecA7Rev3, kTB40>("CTecA7Rev3/kTB40"),
    BindGolden<cooled_a::CTecA7, kTB39>("CTecA7/kTB39"),
    BindGolden<CTb5280, kTB45>("CTb5280/kTB45"),
    BindGolden<CTb5280Io, kTB46>("CTb5280Io/kTB46"),
    BindGolden<CTb5440Later, kTB41>("CTb5440Later/kTB41"),
    BindGolden<CTb5440Later, kTB43>("CTb5440Later/kTB43"),
    BindGolden<CTb5440Io, kTB07>("CTb5440Io/kTB07"),
    BindGolden<CTb5440Io, kTB08>("CTb5440Io/kTB08"),
    BindGolden<CTb5440Io, kTB42>("CTb5440Io/kTB42"),
    BindGolden<CTb5440Io, kTB44>("CTb5440Io/kTB44"),
    BindGolden<CTb6224, kTB26>("CTb6224/kTB26"),
    BindGolden<CTb6224, kTB27>("CTb6224/kTB27"),
    BindGolden<CTb6224Io, kTB17>("CTb6224Io/kTB17"),
    BindGolden<CTb6224Io, kTB18>("CTb6224Io/kTB18"),
    BindGolden<CTb720, kTB48>("CTb720/kTB48"),
    BindGolden<CTb720Io, kTB01>("CTb720Io/kTB01"),
    BindGolden<CTb720Io, kTB02>("CTb720Io/kTB02"),
    BindGolden<CTb8256, kTB47>("CTb8256/kTB47"),
    BindGolden<CTb8256Io, kTB09>("CTb8256Io/kTB09"),
    BindGolden<CTb8256Io, kTB19>("CTb8256Io/kTB19"),
};

// The macro is given the array by name, so this line has to stay below the table and in a scope
// where that name is visible. Both sit in the unnamed namespace, which keeps the name local to
// this source file: another folder can have its own kGoldenBindings without a clash at link time.
// A new row therefore needs an entry in the table and, if its class is new, the include of that
// class's header; this line does not change with the number of entries.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cooled_b
