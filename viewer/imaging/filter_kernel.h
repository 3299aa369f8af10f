#pragma once
// The kernel record of the neighbourhood filters, also the structuring element of
// morphology, and the built-in kernels and elements.

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrix {

// Position of a kernel entry relative to the anchor: dx columns to the right, dy
// stored rows further (dy = +1 is the row above on the screen).
struct KernelPoint {
  int32_t dx = 0;
  int32_t dy = 0;
};

struct FilterKernel {
  int32_t width = 0;    // columns
  int32_t height = 0;   // rows
  int32_t anchorX = 0;  // anchor column, from the left column
  int32_t anchorY = 0;  // anchor row, from the top row
  int32_t count = 0;    // entries in points and weights
  int32_t offset = 0;   // added to every result after weighting ("Boost")
  const KernelPoint* points = nullptr;
  const char* name = nullptr;  // display name only
  const int32_t* weights = nullptr;
};

// The filter sheet's kernels ("lopass 3x3" ... "sculpt "), the "Top hat" and
// "Well" kernels, the morphology elements ("Square 2x2" ... "Circle 11x11"), the
// gradient squares ("Square 3x3" ... "Square 7x7") and the rings ("Ring 3x3" ...
// "Ring 7x7") of the kernel page's starting list. The elements share one weight
// table of zeros.
std::span<const FilterKernel> BuiltInKernels() noexcept;
std::span<const FilterKernel> BuiltInElements() noexcept;
// A built-in kernel or element by its name; null when there is none.
const FilterKernel* FindBuiltInKernel(std::string_view name) noexcept;

// The element of the "Morphological" page's element index 0..6, and the gradient
// square of size index 0..2; null outside.
const FilterKernel* MorphologyElement(int index) noexcept;
const FilterKernel* GradientElement(int sizeIndex) noexcept;

}  // namespace kestrix
