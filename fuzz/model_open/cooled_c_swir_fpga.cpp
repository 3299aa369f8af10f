// The open, start and frame reads of the cooled group-C short-wave infrared camera whose
// FPGA times the sensor (CCooledC18 on M1592 and its USB 2 twin), against simulated
// cameras whose chip id, version word, register answers and frame trailers (the frame
// flag byte among them) come from the input (model_open_fuzz.h gives the input's layout;
// [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/cooled_c/swir_fpga.h"

namespace open_fuzz_cooled_c_swir_fpga {

using ostrel::models::cooled_c::CCooledC18;
using ostrel::models::group3::Cm2909Row;

constexpr fuzz_models::FuzzRecord<Cm2909Row> kRecords[] = {{672, "SIM-M1592", &ostrel::models::cooled_c::kC18},
                                                           {673, "SIM-M1592-USB2", &ostrel::models::cooled_c::kC18}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CCooledC18, Cm2909Row>(data, size, kRecords, "cooled_c_swir_fpga_open_fuzz");
}

}  // namespace open_fuzz_cooled_c_swir_fpga
