#pragma once
// Value distributions of a Dib and what acts on them: histograms, automatic
// range, contrast and levels, the median threshold and binarization. All take
// palette (1, 4, 8) and 24-bit images.

#include "dib.h"

namespace kestrix {

// Counts red (kind 1), green (2), blue (3) or grey (4) into 256 bins. Kind 4 also
// turns the image grey (callers that need it unchanged pass a copy).
bool DibHistogram(Dib& dib, int* histogram, int kind) noexcept;
// Finds bounds from the 0.5 % and 99.5 % tails (colour-table entries of palette
// images, pixels of 24-bit ones), stretches with them and writes them back.
bool DibAutoRangeBounds(Dib& dib, int* low, int* high) noexcept;
// One stretch for all channels from the tails `lower` and `upper` (fractions);
// false when the bounds coincide.
bool DibAutoContrast(Dib& dib, double lower, double upper) noexcept;
// One stretch per channel from the tails `lower` and `upper` (fractions).
bool DibAutoLevel(Dib& dib, double lower, double upper) noexcept;
// The median grey level (0..255); 0 for other forms.
int DibFindThreshold(const Dib& dib) noexcept;
// Replaces the image by a black-and-white 1-bit image at `threshold`.
bool DibToBinary(Dib& dib, int threshold) noexcept;

}  // namespace kestrix
