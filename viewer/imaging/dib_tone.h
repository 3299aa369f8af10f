#pragma once
// Point operations on the tone and colour of a Dib. Palette images change through
// their colour table, 24-bit images pixel by pixel; the operations that say so
// also take 32-bit and deep images.

#include <cstdint>

#include "dib.h"

namespace kestrix {

// Palette, 24, deep; -255 < amount < 255 (others change nothing); 0 does nothing.
void DibAdjustBrightness(Dib& dib, int amount) noexcept;
// Palette, 24, deep; 0 does nothing.
void DibAdjustContrast(Dib& dib, int amount) noexcept;
// Palette, 24, deep. False when gamma is 1 (within 2^-23) or the image is empty.
bool DibAdjustGamma(Dib& dib, double gamma) noexcept;
// `curve` is one block of four tables of 256 entries (low byte read): all
// channels, red, green, blue. Palette and 24; false for an empty image or curve.
bool DibApplyCurve(Dib& dib, const uint32_t* curve) noexcept;
// Stretches low..high to 0..255 (palette, 24); high equal to low is raised to
// low + 1 and written back. False for other forms.
bool DibApplyRange(Dib& dib, int* low, int* high) noexcept;
// Colour shift in RGB (0), CMY (1), HSI (2) or HSL (3) terms; palette and 24.
bool DibAdjustColor(Dib& dib, int mode, double a, double b, double d) noexcept;
// Highlight, middle and shadow amounts (palette, 24); false when all are 0.
bool DibAdjustHms(Dib& dib, int highlight, int middle, int shadow) noexcept;
void DibAdjustHighlights(Dib& dib, int amount) noexcept;
void DibAdjustShadows(Dib& dib, int amount) noexcept;
// Palette images turn their table grey; 24- and 32-bit images are replaced by an
// 8-bit grey image; deep images stay deep. False for other forms or want of memory.
bool DibToGrey(Dib& dib) noexcept;
// Negative of palette, 24-, 32-bit (fourth byte kept) and deep images.
bool DibInvert(Dib& dib) noexcept;
// Sets channel 1 red, 2 green or 3 blue to 0 (palette, 24, 32, deep).
bool DibFilterColor(Dib& dib, int channel) noexcept;
// Keeps only channel 1 red, 2 green or 3 blue: palette images in their table,
// 24-bit images become 8-bit with a ramp of that colour.
void DibExtractChannel(Dib& dib, int channel) noexcept;

}  // namespace kestrix
