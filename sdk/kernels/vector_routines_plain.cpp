// The plain form: portable loops, the reference the vector forms are tested against.
#include "kernels/vector_routines_forms.h"

namespace ostrel::vector_detail {
namespace {

// The wrapper fixes `first` at 0, as this form takes a run from its start and has no tail to hand
// over. It also gives the loop the parameter list the table slot expects: with skipAlpha set,
// samples 3, 7, 11 and so on stay as they were in dst.
void UsmCombine8Plain(const uint8_t* orig, const uint8_t* blur, uint8_t* dst, size_t n,
                      bool skipAlpha, int32_t amount, int32_t threshold, uint8_t max) {
  UsmCombine<uint8_t>(orig, blur, dst, n, 0, skipAlpha, amount, threshold, max);
}
void UsmCombine16Plain(const uint16_t* orig, const uint16_t* blur, uint16_t* dst, size_t n,
                       bool skipAlpha, int32_t amount, int32_t threshold, uint16_t max) {
  UsmCombine<uint16_t>(orig, blur, dst, n, 0, skipAlpha, amount, threshold, max);
}

}  // namespace

// The shared header declares this table extern, which gives the const object external linkage.
const VectorForms kPlainForms = {
    .level = SimdLevel::kPlain,
    .negate8 = Negate8,
    .negate16 = Negate16,
    .subtract_wrap8 = SubtractWrap<uint8_t>,
    .subtract_wrap16 = SubtractWrap<uint16_t>,
    .subtract_sat8 = SubtractSat<uint8_t>,
    .subtract_sat16 = SubtractSat<uint16_t>,
    .shift16 = Shift16,
    .narrow16to8 = Narrow16To8,
    .usm_combine8 = UsmCombine8Plain,
    .usm_combine16 = UsmCombine16Plain,
    .clamp16 = Clamp16,
    .expand_grey8 = ExpandGrey<uint8_t>,
    .expand_grey16 = ExpandGrey<uint16_t>,
};

}  // namespace ostrel::vector_detail
