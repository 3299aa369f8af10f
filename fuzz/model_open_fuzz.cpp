// The open, start and frame reads of every model driver against simulated cameras whose
// answers come from the input, as one target: each driver's case is a file of
// fuzz/model_open/, and the input's first two bytes (little end first) choose the case by
// its place in kCases, modulo their number. The rest of the input is the case's own
// (model_open_fuzz.h gives its layout).
//
// The seeds in corpus/model_open_fuzz/<case>/ begin with their case's place, so a new
// case is added at the end of kCases and the places of the others never change.
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace open_fuzz_ccd_a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_ccd_b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cm2805 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cm2809 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cm2818 { int Run(const uint8_t* data, size_t size); }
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
namespace open_fuzz_cooled_a10_a11_a9 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_a1_a5_a3 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_a2_a4_a6 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_1600 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_1920 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_2992 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_3200 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_3840 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_4128 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_4640 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_5280 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_5440 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_6224 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_720 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_b_8256 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_1920 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_2992 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_3200 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_3840 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_4128 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_4640 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_5280 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_5440 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_6224 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_8256 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_swir_fpga { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_c_swir { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_d_2048 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_d_9568 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_d_cd14 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_cooled_d_large { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_group2 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_io_family { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_1252 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_183a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_230b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_250a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_264a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_294a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_334b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_cmodel_1256 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_cmodel_13ad { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_cmodel_294a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_io_line { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_oc02 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_oc05 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_oc13 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_oc20 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_oc21 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp_oc22 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_onboard_isp { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_1200 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_183a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_230b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_250a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_264a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_273a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_287a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_294a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_3037 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_3054 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_541a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_a_ua08 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1007 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1104 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1156 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_115a { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_115e { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1162 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1176 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1184 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_11a0 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_11c6 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_11ec { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1205 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1213 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1215 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_12af { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_12cd { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_12de { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_12fa { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1302 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_132d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1330 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_146f { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_1495 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_direct { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_frame_memory { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_io { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_paged { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_b_two_mode { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_10c1 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_10c7 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_120b { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_120d { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1264 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1268 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1455 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1457 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14d5 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14d9 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14e5 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_14eb { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_150f { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1511 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1513 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1522 { int Run(const uint8_t* data, size_t size); }
namespace open_fuzz_uncooled_c_1596 { int Run(const uint8_t* data, size_t size); }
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

struct Case {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

constexpr Case kCases[] = {
    {"ccd_a", open_fuzz_ccd_a::Run},
    {"ccd_b", open_fuzz_ccd_b::Run},
    {"cm2805", open_fuzz_cm2805::Run},
    {"cm2809", open_fuzz_cm2809::Run},
    {"cm2818", open_fuzz_cm2818::Run},
    {"cmos_a_10ff", open_fuzz_cmos_a_10ff::Run},
    {"cmos_a_117d", open_fuzz_cmos_a_117d::Run},
    {"cmos_a_1239_120f", open_fuzz_cmos_a_1239_120f::Run},
    {"cmos_a_1251", open_fuzz_cmos_a_1251::Run},
    {"cmos_a_129e", open_fuzz_cmos_a_129e::Run},
    {"cmos_a_1375", open_fuzz_cmos_a_1375::Run},
    {"cmos_a_1377", open_fuzz_cmos_a_1377::Run},
    {"cmos_a_1381", open_fuzz_cmos_a_1381::Run},
    {"cmos_a_13a5", open_fuzz_cmos_a_13a5::Run},
    {"cmos_a_1430", open_fuzz_cmos_a_1430::Run},
    {"cmos_a_149b", open_fuzz_cmos_a_149b::Run},
    {"cmos_a_14a1_151b", open_fuzz_cmos_a_14a1_151b::Run},
    {"cmos_a_14ff", open_fuzz_cmos_a_14ff::Run},
    {"cmos_a_1501", open_fuzz_cmos_a_1501::Run},
    {"cmos_b_1002", open_fuzz_cmos_b_1002::Run},
    {"cmos_b_107d", open_fuzz_cmos_b_107d::Run},
    {"cmos_b_113c", open_fuzz_cmos_b_113c::Run},
    {"cmos_b_113e", open_fuzz_cmos_b_113e::Run},
    {"cmos_b_1142", open_fuzz_cmos_b_1142::Run},
    {"cmos_b_1148", open_fuzz_cmos_b_1148::Run},
    {"cmos_b_1168", open_fuzz_cmos_b_1168::Run},
    {"cmos_b_1186", open_fuzz_cmos_b_1186::Run},
    {"cmos_b_1187", open_fuzz_cmos_b_1187::Run},
    {"cmos_b_1189", open_fuzz_cmos_b_1189::Run},
    {"cmos_b_11fc", open_fuzz_cmos_b_11fc::Run},
    {"cmos_b_1235", open_fuzz_cmos_b_1235::Run},
    {"cmos_b_1236", open_fuzz_cmos_b_1236::Run},
    {"cmos_b_1346", open_fuzz_cmos_b_1346::Run},
    {"cmos_b_1380", open_fuzz_cmos_b_1380::Run},
    {"cmos_b_3018", open_fuzz_cmos_b_3018::Run},
    {"cmos_b_3312_b310", open_fuzz_cmos_b_3312_b310::Run},
    {"cmos_b_a010", open_fuzz_cmos_b_a010::Run},
    {"cmos_b_a014", open_fuzz_cmos_b_a014::Run},
    {"cmos_b_a131", open_fuzz_cmos_b_a131::Run},
    {"cmos_b_c014", open_fuzz_cmos_b_c014::Run},
    {"cmos_b_c510", open_fuzz_cmos_b_c510::Run},
    {"cmos_b_c850", open_fuzz_cmos_b_c850::Run},
    {"cmosq", open_fuzz_cmosq::Run},
    {"cooled_a10_a11_a9", open_fuzz_cooled_a10_a11_a9::Run},
    {"cooled_a1_a5_a3", open_fuzz_cooled_a1_a5_a3::Run},
    {"cooled_a2_a4_a6", open_fuzz_cooled_a2_a4_a6::Run},
    {"cooled_b_1600", open_fuzz_cooled_b_1600::Run},
    {"cooled_b_1920", open_fuzz_cooled_b_1920::Run},
    {"cooled_b_2992", open_fuzz_cooled_b_2992::Run},
    {"cooled_b_3200", open_fuzz_cooled_b_3200::Run},
    {"cooled_b_3840", open_fuzz_cooled_b_3840::Run},
    {"cooled_b_4128", open_fuzz_cooled_b_4128::Run},
    {"cooled_b_4640", open_fuzz_cooled_b_4640::Run},
    {"cooled_b_5280", open_fuzz_cooled_b_5280::Run},
    {"cooled_b_5440", open_fuzz_cooled_b_5440::Run},
    {"cooled_b_6224", open_fuzz_cooled_b_6224::Run},
    {"cooled_b_720", open_fuzz_cooled_b_720::Run},
    {"cooled_b_8256", open_fuzz_cooled_b_8256::Run},
    {"cooled_c_1920", open_fuzz_cooled_c_1920::Run},
    {"cooled_c_2992", open_fuzz_cooled_c_2992::Run},
    {"cooled_c_3200", open_fuzz_cooled_c_3200::Run},
    {"cooled_c_3840", open_fuzz_cooled_c_3840::Run},
    {"cooled_c_4128", open_fuzz_cooled_c_4128::Run},
    {"cooled_c_4640", open_fuzz_cooled_c_4640::Run},
    {"cooled_c_5280", open_fuzz_cooled_c_5280::Run},
    {"cooled_c_5440", open_fuzz_cooled_c_5440::Run},
    {"cooled_c_6224", open_fuzz_cooled_c_6224::Run},
    {"cooled_c_8256", open_fuzz_cooled_c_8256::Run},
    {"cooled_c", open_fuzz_cooled_c::Run},
    {"cooled_c_swir_fpga", open_fuzz_cooled_c_swir_fpga::Run},
    {"cooled_c_swir", open_fuzz_cooled_c_swir::Run},
    {"cooled_d_2048", open_fuzz_cooled_d_2048::Run},
    {"cooled_d_9568", open_fuzz_cooled_d_9568::Run},
    {"cooled_d_cd14", open_fuzz_cooled_d_cd14::Run},
    {"cooled_d_large", open_fuzz_cooled_d_large::Run},
    {"group2", open_fuzz_group2::Run},
    {"io_family", open_fuzz_io_family::Run},
    {"onboard_isp_1252", open_fuzz_onboard_isp_1252::Run},
    {"onboard_isp_183a", open_fuzz_onboard_isp_183a::Run},
    {"onboard_isp_230b", open_fuzz_onboard_isp_230b::Run},
    {"onboard_isp_250a", open_fuzz_onboard_isp_250a::Run},
    {"onboard_isp_264a", open_fuzz_onboard_isp_264a::Run},
    {"onboard_isp_294a", open_fuzz_onboard_isp_294a::Run},
    {"onboard_isp_334b", open_fuzz_onboard_isp_334b::Run},
    {"onboard_isp_b", open_fuzz_onboard_isp_b::Run},
    {"onboard_isp_cmodel_1256", open_fuzz_onboard_isp_cmodel_1256::Run},
    {"onboard_isp_cmodel_13ad", open_fuzz_onboard_isp_cmodel_13ad::Run},
    {"onboard_isp_cmodel_294a", open_fuzz_onboard_isp_cmodel_294a::Run},
    {"onboard_isp_io_line", open_fuzz_onboard_isp_io_line::Run},
    {"onboard_isp_oc02", open_fuzz_onboard_isp_oc02::Run},
    {"onboard_isp_oc05", open_fuzz_onboard_isp_oc05::Run},
    {"onboard_isp_oc13", open_fuzz_onboard_isp_oc13::Run},
    {"onboard_isp_oc20", open_fuzz_onboard_isp_oc20::Run},
    {"onboard_isp_oc21", open_fuzz_onboard_isp_oc21::Run},
    {"onboard_isp_oc22", open_fuzz_onboard_isp_oc22::Run},
    {"onboard_isp", open_fuzz_onboard_isp::Run},
    {"uncooled_a_1200", open_fuzz_uncooled_a_1200::Run},
    {"uncooled_a_183a", open_fuzz_uncooled_a_183a::Run},
    {"uncooled_a_230b", open_fuzz_uncooled_a_230b::Run},
    {"uncooled_a_250a", open_fuzz_uncooled_a_250a::Run},
    {"uncooled_a_264a", open_fuzz_uncooled_a_264a::Run},
    {"uncooled_a_273a", open_fuzz_uncooled_a_273a::Run},
    {"uncooled_a_287a", open_fuzz_uncooled_a_287a::Run},
    {"uncooled_a_294a", open_fuzz_uncooled_a_294a::Run},
    {"uncooled_a_3037", open_fuzz_uncooled_a_3037::Run},
    {"uncooled_a_3054", open_fuzz_uncooled_a_3054::Run},
    {"uncooled_a_541a", open_fuzz_uncooled_a_541a::Run},
    {"uncooled_a_ua08", open_fuzz_uncooled_a_ua08::Run},
    {"uncooled_b_1007", open_fuzz_uncooled_b_1007::Run},
    {"uncooled_b_1104", open_fuzz_uncooled_b_1104::Run},
    {"uncooled_b_1156", open_fuzz_uncooled_b_1156::Run},
    {"uncooled_b_115a", open_fuzz_uncooled_b_115a::Run},
    {"uncooled_b_115e", open_fuzz_uncooled_b_115e::Run},
    {"uncooled_b_1162", open_fuzz_uncooled_b_1162::Run},
    {"uncooled_b_1176", open_fuzz_uncooled_b_1176::Run},
    {"uncooled_b_1184", open_fuzz_uncooled_b_1184::Run},
    {"uncooled_b_11a0", open_fuzz_uncooled_b_11a0::Run},
    {"uncooled_b_11c6", open_fuzz_uncooled_b_11c6::Run},
    {"uncooled_b_11ec", open_fuzz_uncooled_b_11ec::Run},
    {"uncooled_b_1205", open_fuzz_uncooled_b_1205::Run},
    {"uncooled_b_1213", open_fuzz_uncooled_b_1213::Run},
    {"uncooled_b_1215", open_fuzz_uncooled_b_1215::Run},
    {"uncooled_b_12af", open_fuzz_uncooled_b_12af::Run},
    {"uncooled_b_12cd", open_fuzz_uncooled_b_12cd::Run},
    {"uncooled_b_12de", open_fuzz_uncooled_b_12de::Run},
    {"uncooled_b_12fa", open_fuzz_uncooled_b_12fa::Run},
    {"uncooled_b_1302", open_fuzz_uncooled_b_1302::Run},
    {"uncooled_b_132d", open_fuzz_uncooled_b_132d::Run},
    {"uncooled_b_1330", open_fuzz_uncooled_b_1330::Run},
    {"uncooled_b_146f", open_fuzz_uncooled_b_146f::Run},
    {"uncooled_b_1495", open_fuzz_uncooled_b_1495::Run},
    {"uncooled_b_direct", open_fuzz_uncooled_b_direct::Run},
    {"uncooled_b_frame_memory", open_fuzz_uncooled_b_frame_memory::Run},
    {"uncooled_b_io", open_fuzz_uncooled_b_io::Run},
    {"uncooled_b_paged", open_fuzz_uncooled_b_paged::Run},
    {"uncooled_b_two_mode", open_fuzz_uncooled_b_two_mode::Run},
    {"uncooled_c_10c1", open_fuzz_uncooled_c_10c1::Run},
    {"uncooled_c_10c7", open_fuzz_uncooled_c_10c7::Run},
    {"uncooled_c_120b", open_fuzz_uncooled_c_120b::Run},
    {"uncooled_c_120d", open_fuzz_uncooled_c_120d::Run},
    {"uncooled_c_1264", open_fuzz_uncooled_c_1264::Run},
    {"uncooled_c_1268", open_fuzz_uncooled_c_1268::Run},
    {"uncooled_c_1455", open_fuzz_uncooled_c_1455::Run},
    {"uncooled_c_1457", open_fuzz_uncooled_c_1457::Run},
    {"uncooled_c_14d5", open_fuzz_uncooled_c_14d5::Run},
    {"uncooled_c_14d9", open_fuzz_uncooled_c_14d9::Run},
    {"uncooled_c_14e5", open_fuzz_uncooled_c_14e5::Run},
    {"uncooled_c_14eb", open_fuzz_uncooled_c_14eb::Run},
    {"uncooled_c_150f", open_fuzz_uncooled_c_150f::Run},
    {"uncooled_c_1511", open_fuzz_uncooled_c_1511::Run},
    {"uncooled_c_1513", open_fuzz_uncooled_c_1513::Run},
    {"uncooled_c_1522", open_fuzz_uncooled_c_1522::Run},
    {"uncooled_c_1596", open_fuzz_uncooled_c_1596::Run},
    {"uncooled_c_1598", open_fuzz_uncooled_c_1598::Run},
    {"uncooled_d_12a3", open_fuzz_uncooled_d_12a3::Run},
    {"uncooled_d_12a7", open_fuzz_uncooled_d_12a7::Run},
    {"uncooled_d_1337", open_fuzz_uncooled_d_1337::Run},
    {"uncooled_d_134d", open_fuzz_uncooled_d_134d::Run},
    {"uncooled_d_1359", open_fuzz_uncooled_d_1359::Run},
    {"uncooled_d_13b3", open_fuzz_uncooled_d_13b3::Run},
    {"uncooled_d_1479", open_fuzz_uncooled_d_1479::Run},
    {"uncooled_d_148f", open_fuzz_uncooled_d_148f::Run},
    {"uncooled_d_14cc", open_fuzz_uncooled_d_14cc::Run},
    {"uncooled_d_14dd", open_fuzz_uncooled_d_14dd::Run},
    {"uncooled_d_14f9", open_fuzz_uncooled_d_14f9::Run},
    {"uncooled_e_1339", open_fuzz_uncooled_e_1339::Run},
    {"uncooled_e_1361", open_fuzz_uncooled_e_1361::Run},
    {"uncooled_e_1386_1408", open_fuzz_uncooled_e_1386_1408::Run},
    {"uncooled_e_13c6_1467", open_fuzz_uncooled_e_13c6_1467::Run},
    {"uncooled_e_13c8", open_fuzz_uncooled_e_13c8::Run},
    {"uncooled_e_13ca", open_fuzz_uncooled_e_13ca::Run},
    {"uncooled_e_13ce", open_fuzz_uncooled_e_13ce::Run},
    {"uncooled_e_13d4", open_fuzz_uncooled_e_13d4::Run},
    {"uncooled_e_13e2", open_fuzz_uncooled_e_13e2::Run},
    {"uncooled_e_13f6", open_fuzz_uncooled_e_13f6::Run},
    {"uncooled_e_1519", open_fuzz_uncooled_e_1519::Run},
    {"uncooled_f_1223", open_fuzz_uncooled_f_1223::Run},
    {"uncooled_f_1227", open_fuzz_uncooled_f_1227::Run},
    {"uncooled_f_122b_122d", open_fuzz_uncooled_f_122b_122d::Run},
    {"uncooled_f_122f", open_fuzz_uncooled_f_122f::Run},
    {"uncooled_f_1286", open_fuzz_uncooled_f_1286::Run},
    {"uncooled_f_128a", open_fuzz_uncooled_f_128a::Run},
    {"uncooled_f_1291", open_fuzz_uncooled_f_1291::Run},
    {"uncooled_f_1293", open_fuzz_uncooled_f_1293::Run},
    {"uncooled_f_12da", open_fuzz_uncooled_f_12da::Run},
    {"uncooled_f_1316", open_fuzz_uncooled_f_1316::Run},
    {"uncooled_f_131a", open_fuzz_uncooled_f_131a::Run},
    {"uncooled_f_133b", open_fuzz_uncooled_f_133b::Run},
    {"uncooled_f_1351", open_fuzz_uncooled_f_1351::Run},
    {"uncooled_f_1382", open_fuzz_uncooled_f_1382::Run},
    {"uncooled_f_1491", open_fuzz_uncooled_f_1491::Run},
    {"uncooled_f_149f", open_fuzz_uncooled_f_149f::Run},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t which = size_t(data[0] | data[1] << 8) % std::size(kCases);
  return kCases[which].run(data + 2, size - 2);
}
