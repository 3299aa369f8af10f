#include "models/cooled_a/frame_rows.h"

#include "models/cooled_a/family_a1.h"
#include "models/cooled_a/family_a3.h"
#include "models/cooled_a/family_a5.h"
#include "models/cooled_a/family_a2.h"
#include "models/cooled_a/family_a4.h"
#include "models/cooled_a/family_a6.h"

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
};

}  // namespace

std::span<const FrameRow* const> AllFrameRows() {
  return kAllRows;
}

}  // namespace ostrel::models::cooled_a
