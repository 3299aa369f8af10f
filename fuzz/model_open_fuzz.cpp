// The open, start and frame reads of every model driver against simulated cameras whose
// answers come from the input, as one target: the input's first two bytes (little end
// first) choose the case by its place in kCases, modulo their number. The rest of the
// input is the case's own (model_open_fuzz.h gives its layout).
//
// A case is a row of records run through the camera object the catalogue makes for them
// (model_open_camera.h, records in model_open_records.h), or a file of fuzz/model_open/
// with a round of its own: on the camera object's parts (OpenedCamera) where the members
// it calls are theirs, else on the driver class it names.
//
// The seeds in corpus/model_open_fuzz/<case>/ begin with their case's place, so a new
// case is added at the end of kCases and the places of the others never change.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "model_open_camera.h"
#include "model_open_records.h"

namespace open_fuzz_ccd_a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_ccd_b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_10ff { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_117d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1239_120f { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1251 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_129e { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1375 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1377 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1381 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_13a5 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1430 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_149b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_14a1_151b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_14ff { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_a_1501 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1002 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_107d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_113c { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_113e { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1142 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1148 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1168 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1186 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1187 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1189 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_11fc { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1235 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1236 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1346 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_1380 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_3018 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_3312_b310 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_a010 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_a014 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_a131 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_c014 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_c510 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmos_b_c850 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cmosq { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_d_9568 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_d_cd14 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_group2 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_io_family { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_115a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1162 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1176 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_11a0 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1213 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1215 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_120b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_120d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1264 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1268 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14d5 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14d9 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14e5 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14eb { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1511 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1522 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1598 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_12a3 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_12a7 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_1337 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_134d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_1359 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_13b3 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_1479 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_148f { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_14cc { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_14dd { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_d_14f9 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_1339 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_1361 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_1386_1408 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13c6_1467 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13c8 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13ca { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13ce { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13d4 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13e2 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_13f6 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_e_1519 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1223 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1227 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_122b_122d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_122f { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1286 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_128a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1291 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1293 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_12da { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1316 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_131a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_133b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1351 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1382 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_1491 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_f_149f { int Run(const uint8_t* data, size_t size); }

namespace {

using fuzz_models::CameraCase;

// One entry of the table below, in one of two forms. With `run` set, the case has its own function
// and `row` is ignored; with `run` null, `row` says what the shared FuzzCameraCase runs. Nothing
// in the type enforces the split: the entry point tests `run` alone, so an entry with both set
// would run its function and silently drop its records. It is a plain aggregate, filled by
// position, so swapping or inserting members means changing the braces in the table and in Row()
// too. It must also stay usable in constant expressions, since kCases is constexpr.
struct Case {
  // Plays no part in choosing a case, which goes by place alone, so two entries with the same name
  // would compile and both be reachable. Only the row path reads it here, to build the label
  // handed to FuzzCameraCase; a function of its own is called without it and has to supply any
  // name it needs, as the `name` argument of FuzzModelOpen shows. The pointer is stored, not the
  // characters, so it needs text that lives as long as the table, which a string literal does.
  const char* name;
  // Called with the two selector bytes already removed, so its data[0] is the third byte of the
  // whole input. `size` can be 0, and `data` then points just past the end of the input, so the
  // function has to check the length before it reads a byte; FuzzModelFamilies does this by
  // returning 0 below kOpenHeader. The result is passed to libFuzzer unchanged: 0 is the ordinary
  // answer, and -1 keeps an input out of the corpus, so a function should not return a status or a
  // count of its own.
  int (*run)(const uint8_t* data, size_t size);  // a body of its own; null for a row
  // Read only when `run` is null. Entries with their own function write {} here, which leaves the
  // member in its default-initialized state; that value is a filler and not a case to run, which
  // is why the entry point has to look at `run` before it touches this member. Row() is the way to
  // fill it, from an array of records, so that an entry in the table names its records once and
  // never spells out the inside of a CameraCase.
  CameraCase row;
};

// A case of records run by the one body.
constexpr Case Row(const char* name, std::span<const fuzz_models::CameraRecord> records) {
  // The nullptr is what sends the entry down the shared path later, so it belongs here and not at
  // each use. The records arrive as a span, which an array converts to with its length taken from
  // its type, so a record added to an array needs no count changed here. As the table is
  // constexpr, RowOf runs at compile time: it has to stay constexpr, and an argument that is not a
  // constant stops the build instead of failing in a run. `name` is kept as the pointer it came in
  // as.
  return {name, nullptr, fuzz_models::RowOf(records)};
}

// The place of an entry is its selector value: ccd_a is 0, ccd_b is 1 and cm2805 is 2. Sorting,
// removing or inserting an entry would therefore make existing seeds run a different case without
// a build error. An entry at the end leaves seeds that hold their place directly as they were,
// since a place below the old length is also below the new one. A case with its own function also
// needs its namespace declared above and its definition linked in. Being constexpr, the table is
// complete before any code runs and does not depend on initialization order.
constexpr Case kCases[] = {
    {"ccd_a", open_fuzz_ccd_a::Run, {}},
    {"ccd_b", open_fuzz_ccd_b::Run, {}},
    Row("cm2805", fuzz_models::kCm2805),
    Row("cm2809", fuzz_models::kCm2809),
    Row("cm2818", fuzz_models::kCm2818),
    {"cmos_a_10ff", open_fuzz_cmos_a_10ff::Run, {}},
    {"cmos_a_117d", open_fuzz_cmos_a_117d::Run, {}},
    {"cmos_a_1239_120f", open_fuzz_cmos_a_1239_120f::Run, {}},
    {"cmos_a_1251", open_fuzz_cmos_a_1251::Run, {}},
    {"cmos_a_129e", open_fuzz_cmos_a_129e::Run, {}},
    {"cmos_a_1375", open_fuzz_cmos_a_1375::Run, {}},
    {"cmos_a_1377", open_fuzz_cmos_a_1377::Run, {}},
    {"cmos_a_1381", open_fuzz_cmos_a_1381::Run, {}},
    {"cmos_a_13a5", open_fuzz_cmos_a_13a5::Run, {}},
    {"cmos_a_1430", open_fuzz_cmos_a_1430::Run, {}},
    {"cmos_a_149b", open_fuzz_cmos_a_149b::Run, {}},
    {"cmos_a_14a1_151b", open_fuzz_cmos_a_14a1_151b::Run, {}},
    {"cmos_a_14ff", open_fuzz_cmos_a_14ff::Run, {}},
    {"cmos_a_1501", open_fuzz_cmos_a_1501::Run, {}},
    {"cmos_b_1002", open_fuzz_cmos_b_1002::Run, {}},
    {"cmos_b_107d", open_fuzz_cmos_b_107d::Run, {}},
    {"cmos_b_113c", open_fuzz_cmos_b_113c::Run, {}},
    {"cmos_b_113e", open_fuzz_cmos_b_113e::Run, {}},
    {"cmos_b_1142", open_fuzz_cmos_b_1142::Run, {}},
    {"cmos_b_1148", open_fuzz_cmos_b_1148::Run, {}},
    {"cmos_b_1168", open_fuzz_cmos_b_1168::Run, {}},
    {"cmos_b_1186", open_fuzz_cmos_b_1186::Run, {}},
    {"cmos_b_1187", open_fuzz_cmos_b_1187::Run, {}},
    {"cmos_b_1189", open_fuzz_cmos_b_1189::Run, {}},
    {"cmos_b_11fc", open_fuzz_cmos_b_11fc::Run, {}},
    {"cmos_b_1235", open_fuzz_cmos_b_1235::Run, {}},
    {"cmos_b_1236", open_fuzz_cmos_b_1236::Run, {}},
    {"cmos_b_1346", open_fuzz_cmos_b_1346::Run, {}},
    {"cmos_b_1380", open_fuzz_cmos_b_1380::Run, {}},
    {"cmos_b_3018", open_fuzz_cmos_b_3018::Run, {}},
    {"cmos_b_3312_b310", open_fuzz_cmos_b_3312_b310::Run, {}},
    {"cmos_b_a010", open_fuzz_cmos_b_a010::Run, {}},
    {"cmos_b_a014", open_fuzz_cmos_b_a014::Run, {}},
    {"cmos_b_a131", open_fuzz_cmos_b_a131::Run, {}},
    {"cmos_b_c014", open_fuzz_cmos_b_c014::Run, {}},
    {"cmos_b_c510", open_fuzz_cmos_b_c510::Run, {}},
    {"cmos_b_c850", open_fuzz_cmos_b_c850::Run, {}},
    {"cmosq", open_fuzz_cmosq::Run, {}},
    Row("cooled_a10_a11_a9", fuzz_models::kCooledA10A11A9),
    Row("cooled_a1_a5_a3", fuzz_models::kCooledA1A5A3),
    Row("cooled_a2_a4_a6", fuzz_models::kCooledA2A4A6),
    Row("cooled_b_1600", fuzz_models::kCooledB1600),
    Row("cooled_b_1920", fuzz_models::kCooledB1920),
    Row("cooled_b_2992", fuzz_models::kCooledB2992),
    Row("cooled_b_3200", fuzz_models::kCooledB3200),
    Row("cooled_b_3840", fuzz_models::kCooledB3840),
    Row("cooled_b_4128", fuzz_models::kCooledB4128),
    Row("cooled_b_4640", fuzz_models::kCooledB4640),
    Row("cooled_b_5280", fuzz_models::kCooledB5280),
    Row("cooled_b_5440", fuzz_models::kCooledB5440),
    Row("cooled_b_6224", fuzz_models::kCooledB6224),
    Row("cooled_b_720", fuzz_models::kCooledB720),
    Row("cooled_b_8256", fuzz_models::kCooledB8256),
    Row("cooled_c_1920", fuzz_models::kCooledC1920),
    Row("cooled_c_2992", fuzz_models::kCooledC2992),
    Row("cooled_c_3200", fuzz_models::kCooledC3200),
    Row("cooled_c_3840", fuzz_models::kCooledC3840),
    Row("cooled_c_4128", fuzz_models::kCooledC4128),
    Row("cooled_c_4640", fuzz_models::kCooledC4640),
    Row("cooled_c_5280", fuzz_models::kCooledC5280),
    Row("cooled_c_5440", fuzz_models::kCooledC5440),
    Row("cooled_c_6224", fuzz_models::kCooledC6224),
    Row("cooled_c_8256", fuzz_models::kCooledC8256),
    Row("cooled_c", fuzz_models::kCooledC),
    Row("cooled_c_swir_fpga", fuzz_models::kCooledCSwirFpga),
    Row("cooled_c_swir", fuzz_models::kCooledCSwir),
    Row("cooled_d_2048", fuzz_models::kCooledD2048),
    {"cooled_d_9568", open_fuzz_cooled_d_9568::Run, {}},
    {"cooled_d_cd14", open_fuzz_cooled_d_cd14::Run, {}},
    Row("cooled_d_large", fuzz_models::kCooledDLarge),
    {"group2", open_fuzz_group2::Run, {}},
    {"io_family", open_fuzz_io_family::Run, {}},
    Row("onboard_isp_1252", fuzz_models::kOnboardIsp1252),
    Row("onboard_isp_183a", fuzz_models::kOnboardIsp183a),
    Row("onboard_isp_230b", fuzz_models::kOnboardIsp230b),
    Row("onboard_isp_250a", fuzz_models::kOnboardIsp250a),
    Row("onboard_isp_264a", fuzz_models::kOnboardIsp264a),
    Row("onboard_isp_294a", fuzz_models::kOnboardIsp294a),
    Row("onboard_isp_334b", fuzz_models::kOnboardIsp334b),
    Row("onboard_isp_b", fuzz_models::kOnboardIspB),
    Row("onboard_isp_cmodel_1256", fuzz_models::kOnboardIspCmodel1256),
    Row("onboard_isp_cmodel_13ad", fuzz_models::kOnboardIspCmodel13ad),
    Row("onboard_isp_cmodel_294a", fuzz_models::kOnboardIspCmodel294a),
    Row("onboard_isp_io_line", fuzz_models::kOnboardIspIoLine),
    Row("onboard_isp_oc02", fuzz_models::kOnboardIspOc02),
    Row("onboard_isp_oc05", fuzz_models::kOnboardIspOc05),
    Row("onboard_isp_oc13", fuzz_models::kOnboardIspOc13),
    Row("onboard_isp_oc20", fuzz_models::kOnboardIspOc20),
    Row("onboard_isp_oc21", fuzz_models::kOnboardIspOc21),
    Row("onboard_isp_oc22", fuzz_models::kOnboardIspOc22),
    Row("onboard_isp", fuzz_models::kOnboardIsp),
    Row("uncooled_a_1200", fuzz_models::kUncooledA1200),
    Row("uncooled_a_183a", fuzz_models::kUncooledA183a),
    Row("uncooled_a_230b", fuzz_models::kUncooledA230b),
    Row("uncooled_a_250a", fuzz_models::kUncooledA250a),
    Row("uncooled_a_264a", fuzz_models::kUncooledA264a),
    Row("uncooled_a_273a", fuzz_models::kUncooledA273a),
    Row("uncooled_a_287a", fuzz_models::kUncooledA287a),
    Row("uncooled_a_294a", fuzz_models::kUncooledA294a),
    Row("uncooled_a_3037", fuzz_models::kUncooledA3037),
    Row("uncooled_a_3054", fuzz_models::kUncooledA3054),
    Row("uncooled_a_541a", fuzz_models::kUncooledA541a),
    Row("uncooled_a_ua08", fuzz_models::kUncooledAUa08),
    Row("uncooled_b_1007", fuzz_models::kUncooledB1007),
    Row("uncooled_b_1104", fuzz_models::kUncooledB1104),
    Row("uncooled_b_1156", fuzz_models::kUncooledB1156),
    {"uncooled_b_115a", open_fuzz_uncooled_b_115a::Run, {}},
    Row("uncooled_b_115e", fuzz_models::kUncooledB115e),
    {"uncooled_b_1162", open_fuzz_uncooled_b_1162::Run, {}},
    {"uncooled_b_1176", open_fuzz_uncooled_b_1176::Run, {}},
    Row("uncooled_b_1184", fuzz_models::kUncooledB1184),
    {"uncooled_b_11a0", open_fuzz_uncooled_b_11a0::Run, {}},
    Row("uncooled_b_11c6", fuzz_models::kUncooledB11c6),
    Row("uncooled_b_11ec", fuzz_models::kUncooledB11ec),
    Row("uncooled_b_1205", fuzz_models::kUncooledB1205),
    {"uncooled_b_1213", open_fuzz_uncooled_b_1213::Run, {}},
    {"uncooled_b_1215", open_fuzz_uncooled_b_1215::Run, {}},
    Row("uncooled_b_12af", fuzz_models::kUncooledB12af),
    Row("uncooled_b_12cd", fuzz_models::kUncooledB12cd),
    Row("uncooled_b_12de", fuzz_models::kUncooledB12de),
    Row("uncooled_b_12fa", fuzz_models::kUncooledB12fa),
    Row("uncooled_b_1302", fuzz_models::kUncooledB1302),
    Row("uncooled_b_132d", fuzz_models::kUncooledB132d),
    Row("uncooled_b_1330", fuzz_models::kUncooledB1330),
    Row("uncooled_b_146f", fuzz_models::kUncooledB146f),
    Row("uncooled_b_1495", fuzz_models::kUncooledB1495),
    Row("uncooled_b_direct", fuzz_models::kUncooledBDirect),
    Row("uncooled_b_frame_memory", fuzz_models::kUncooledBFrameMemory),
    Row("uncooled_b_io", fuzz_models::kUncooledBIo),
    Row("uncooled_b_paged", fuzz_models::kUncooledBPaged),
    Row("uncooled_b_two_mode", fuzz_models::kUncooledBTwoMode),
    Row("uncooled_c_10c1", fuzz_models::kUncooledC10c1),
    Row("uncooled_c_10c7", fuzz_models::kUncooledC10c7),
    {"uncooled_c_120b", open_fuzz_uncooled_c_120b::Run, {}},
    {"uncooled_c_120d", open_fuzz_uncooled_c_120d::Run, {}},
    {"uncooled_c_1264", open_fuzz_uncooled_c_1264::Run, {}},
    {"uncooled_c_1268", open_fuzz_uncooled_c_1268::Run, {}},
    Row("uncooled_c_1455", fuzz_models::kUncooledC1455),
    Row("uncooled_c_1457", fuzz_models::kUncooledC1457),
    {"uncooled_c_14d5", open_fuzz_uncooled_c_14d5::Run, {}},
    {"uncooled_c_14d9", open_fuzz_uncooled_c_14d9::Run, {}},
    {"uncooled_c_14e5", open_fuzz_uncooled_c_14e5::Run, {}},
    {"uncooled_c_14eb", open_fuzz_uncooled_c_14eb::Run, {}},
    Row("uncooled_c_150f", fuzz_models::kUncooledC150f),
    {"uncooled_c_1511", open_fuzz_uncooled_c_1511::Run, {}},
    Row("uncooled_c_1513", fuzz_models::kUncooledC1513),
    {"uncooled_c_1522", open_fuzz_uncooled_c_1522::Run, {}},
    Row("uncooled_c_1596", fuzz_models::kUncooledC1596),
    {"uncooled_c_1598", open_fuzz_uncooled_c_1598::Run, {}},
    {"uncooled_d_12a3", open_fuzz_uncooled_d_12a3::Run, {}},
    {"uncooled_d_12a7", open_fuzz_uncooled_d_12a7::Run, {}},
    {"uncooled_d_1337", open_fuzz_uncooled_d_1337::Run, {}},
    {"uncooled_d_134d", open_fuzz_uncooled_d_134d::Run, {}},
    {"uncooled_d_1359", open_fuzz_uncooled_d_1359::Run, {}},
    {"uncooled_d_13b3", open_fuzz_uncooled_d_13b3::Run, {}},
    {"uncooled_d_1479", open_fuzz_uncooled_d_1479::Run, {}},
    {"uncooled_d_148f", open_fuzz_uncooled_d_148f::Run, {}},
    {"uncooled_d_14cc", open_fuzz_uncooled_d_14cc::Run, {}},
    {"uncooled_d_14dd", open_fuzz_uncooled_d_14dd::Run, {}},
    {"uncooled_d_14f9", open_fuzz_uncooled_d_14f9::Run, {}},
    {"uncooled_e_1339", open_fuzz_uncooled_e_1339::Run, {}},
    {"uncooled_e_1361", open_fuzz_uncooled_e_1361::Run, {}},
    {"uncooled_e_1386_1408", open_fuzz_uncooled_e_1386_1408::Run, {}},
    {"uncooled_e_13c6_1467", open_fuzz_uncooled_e_13c6_1467::Run, {}},
    {"uncooled_e_13c8", open_fuzz_uncooled_e_13c8::Run, {}},
    {"uncooled_e_13ca", open_fuzz_uncooled_e_13ca::Run, {}},
    {"uncooled_e_13ce", open_fuzz_uncooled_e_13ce::Run, {}},
    {"uncooled_e_13d4", open_fuzz_uncooled_e_13d4::Run, {}},
    {"uncooled_e_13e2", open_fuzz_uncooled_e_13e2::Run, {}},
    {"uncooled_e_13f6", open_fuzz_uncooled_e_13f6::Run, {}},
    {"uncooled_e_1519", open_fuzz_uncooled_e_1519::Run, {}},
    {"uncooled_f_1223", open_fuzz_uncooled_f_1223::Run, {}},
    {"uncooled_f_1227", open_fuzz_uncooled_f_1227::Run, {}},
    {"uncooled_f_122b_122d", open_fuzz_uncooled_f_122b_122d::Run, {}},
    {"uncooled_f_122f", open_fuzz_uncooled_f_122f::Run, {}},
    {"uncooled_f_1286", open_fuzz_uncooled_f_1286::Run, {}},
    {"uncooled_f_128a", open_fuzz_uncooled_f_128a::Run, {}},
    {"uncooled_f_1291", open_fuzz_uncooled_f_1291::Run, {}},
    {"uncooled_f_1293", open_fuzz_uncooled_f_1293::Run, {}},
    {"uncooled_f_12da", open_fuzz_uncooled_f_12da::Run, {}},
    {"uncooled_f_1316", open_fuzz_uncooled_f_1316::Run, {}},
    {"uncooled_f_131a", open_fuzz_uncooled_f_131a::Run, {}},
    {"uncooled_f_133b", open_fuzz_uncooled_f_133b::Run, {}},
    {"uncooled_f_1351", open_fuzz_uncooled_f_1351::Run, {}},
    {"uncooled_f_1382", open_fuzz_uncooled_f_1382::Run, {}},
    {"uncooled_f_1491", open_fuzz_uncooled_f_1491::Run, {}},
    {"uncooled_f_149f", open_fuzz_uncooled_f_149f::Run, {}},
};

}  // namespace

// libFuzzer finds this function by its unmangled name, hence extern "C", and calls it again and
// again in one process. What a round leaves behind is seen by the next, so a case has to undo its
// global changes: FuzzModelRecord and OnOpenedDriver, for example, put the USB backend back to
// null on their way out. State meant to last, such as the catalogue registration in
// EnsureRegistered and the buffer in FrameBuffer, is kept in function statics. The input belongs
// to the fuzzer and must be neither written to nor kept after the call returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both selector bytes are read next, and `size` is unsigned, so without this test a one-byte
  // input would be read past its end and would pass on a length that wraps round to nearly the
  // largest size_t. A short input is not padded: the single byte 5 does not choose case 5. An
  // input of exactly two bytes goes on and reaches its case with a length of 0. Returning 0 treats
  // the short input as an ordinary run.
  if (size < 2) return 0;
  // The shift binds tighter than the or, so this is data[0] + 256 * data[1], at most 65535 and
  // never negative before the cast. Bytes 02 00 give 2, cm2805. Bytes 02 01 give 258, which the
  // 192 entries now in the table reduce to 66, cooled_c_6224. With one more entry the same bytes
  // would give 258 % 193 = 65, the case before it, so only a selector below the table's length
  // keeps its case as the table grows; a seed should hold the place itself and not a larger
  // equivalent.
  const Case& c = kCases[size_t(data[0] | data[1] << 8) % std::size(kCases)];
  // This test has to come before `row` is used, because the row of such an entry is empty. Pointer
  // and length move by the same 2, so offsets inside a case count from after the selector: [1],
  // the flags of the layout in model_open_fuzz.h, is the fourth byte of the whole input. Likewise
  // a case that goes through FuzzModelOpen needs 2 + 15 = 17 bytes in all; with 16 it receives 14,
  // fewer than kOpenHeader, and returns 0 without opening a camera.
  if (c.run != nullptr) return c.run(data + 2, size - 2);
  // All row cases share this one call and differ only in their records and label; for cm2805 the
  // label is "cm2805_open_fuzz". The joined string is a temporary that lives until the end of this
  // full expression, so its c_str() is valid during the call, but a callee that kept the pointer
  // for a later round would be left with a dangling one. Splitting the line so that the pointer is
  // stored first would end the string's life before the call. `c` refers into the static table, so
  // its row outlives the round.
  return fuzz_models::FuzzCameraCase(data + 2, size - 2, c.row, (std::string(c.name) + "_open_fuzz").c_str());
}
