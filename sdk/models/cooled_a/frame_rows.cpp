#include "models/cooled_a/frame_rows.h"

#include "models/common/family_a1.h"
#include "models/common/family_a10.h"
#include "models/common/family_a3.h"
#include "models/common/family_a5.h"
#include "models/common/family_a6.h"
#include "models/common/family_a7.h"
#include "models/common/family_a8.h"
#include "models/common/family_a9.h"
#include "models/common/frame_row_tables.h"
#include "models/cooled_a/family_a11.h"
#include "models/cooled_a/family_a12.h"
#include "models/cooled_a/family_a2.h"
#include "models/cooled_a/family_a4.h"

namespace ostrel::models::cooled_a {

namespace {

// By reference: a family's row stays the one place its frame values are written. One
// line per family, in the order of building.
constexpr const FrameRow* kAllRows[] = {
    &kCTecA1Mono.frame, &kCTecA1MonoRev4.frame, &kCTecA1Color.frame, &kCTecA1ColorRev4.frame,  // A1
    &kCTecA5Mono.frame, &kCTecA5MonoRev4.frame, &kCTecA5Color.frame, &kCTecA5ColorRev4.frame,  // A5
    &kCTecA3Mono.frame, &kCTecA3Color.frame, &kCTecA3ColorRev4.frame,  // A3
    &kCTecA2Mono.frame, &kCTecA2Color.frame,  // A2
    &kCTecA4Color.frame,  // A4
    &kCTecA6Mono.frame, &kCTecA6Color.frame, &kCTecA6ColorRev2.frame,  // A6, first board
    &kCTecA6MonoRev4.frame, &kCTecA6ColorRev4.frame,  // A6, fourth revision
    &kCTecA7Mono.frame, &kCTecA7Color.frame, &kCTecA7MonoRev3.frame, &kCTecA7ColorRev3.frame,  // A7
    &kCTecA7ColorB.frame,  // A7, second colour variant
    &kCTecA8Mono.frame, &kCTecA8MonoRev4.frame, &kCTecA8Color.frame, &kCTecA8ColorRev4.frame,  // A8
    &kCTecA12Color.frame, &kCTecA12Mono.frame, &kCTecA12ColorRev4.frame, &kCTecA12MonoRev4.frame,  // A12
    &kCTecA10Mono.frame, &kCTecA10MonoRev4.frame, &kCTecA10Color.frame, &kCTecA10ColorRev4.frame,  // A10
    &kCTecA11Color.frame,  // A11
    &kCTecA9Color.frame, &kCTecA9ColorRev4.frame,  // A9
};

}  // namespace

std::span<const FrameRow* const> AllFrameRows() {
  return kAllRows;
}

}  // namespace ostrel::models::cooled_a

namespace ostrel {

const FrameRowTable kCooledAFrameRows{
    .folder = "cooled_a", .rows = nullptr, .refs = &models::cooled_a::AllFrameRows};

}  // namespace ostrel
