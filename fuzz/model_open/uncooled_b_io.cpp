// The open, link training, start and frame reads of the I/O-line series' members
// (CModel12FE, CModel12FC) against simulated cameras whose chip id, register answers
// (link training states and version words among them) and 2140-byte frame trailers come
// from the input, and on the cameras whose link never trains (model_open_fuzz.h gives the
// input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_12fc.h"
#include "models/uncooled_b/model_12fe.h"

namespace open_fuzz_uncooled_b_io {

using ostrel::models::uncooled_b::CModel12FC;
using ostrel::models::uncooled_b::CModel12FE;
using ostrel::models::uncooled_b::kCModel12FC;
using ostrel::models::uncooled_b::kCModel12FE;
using ostrel::models::uncooled_b::SeriesRow;

constexpr fuzz_models::FuzzRecord<SeriesRow> k12FE[] = {{227, "SIM-M12FE", &kCModel12FE},
                                                        {228, "SIM-M12FE-USB2", &kCModel12FE},
                                                        {227, "SIM-M12FE-UNTRAINED", &kCModel12FE}};
constexpr fuzz_models::FuzzRecord<SeriesRow> k12FC[] = {{239, "SIM-M12FC", &kCModel12FC},
                                                        {240, "SIM-M12FC-USB2", &kCModel12FC},
                                                        {239, "SIM-M12FC-UNTRAINED", &kCModel12FC}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_b_io_open_fuzz",
                                        fuzz_models::FamilyOf<CModel12FE>(k12FE),
                                        fuzz_models::FamilyOf<CModel12FC>(k12FC));
}

}  // namespace open_fuzz_uncooled_b_io
