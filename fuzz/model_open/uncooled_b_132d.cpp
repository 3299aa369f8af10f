// The open, start and frame reads of CModel132D against simulated cameras whose chip id,
// register answers (version words among them) and 68-byte frame trailers come from the
// input (model_open_fuzz.h gives the input's layout; [0] picks one of the records below).
#include "model_open_fuzz.h"
#include "models/uncooled_b/model_132d.h"

namespace open_fuzz_uncooled_b_132d {

using ostrel::models::uncooled_b::CModel132D;
using ostrel::models::uncooled_b::kCModel132D;
using ostrel::models::uncooled_b::SeriesRow;

constexpr fuzz_models::FuzzRecord<SeriesRow> k132D[] = {{223, "SIM-M132D", &kCModel132D},
                                                        {224, "SIM-M132D-USB2", &kCModel132D}};

int Run(const uint8_t* data, size_t size) {
  return fuzz_models::FuzzModelOpen<CModel132D, SeriesRow>(data, size, k132D, "uncooled_b_132d_open_fuzz");
}

}  // namespace open_fuzz_uncooled_b_132d
