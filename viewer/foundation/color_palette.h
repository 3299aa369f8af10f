#pragma once
// The colours a colour button offers when its owner gives none: 40 colours in
// four rows of ten (greys, strong hues, light tints, dark shades).
#include <array>

#include "colorref.h"

inline constexpr std::array<COLORREF, 40> kDefaultColourPalette = {
    RGB(0, 0, 0),       RGB(64, 64, 64),    RGB(96, 96, 96),    RGB(128, 128, 128), RGB(160, 160, 160),
    RGB(192, 192, 192), RGB(208, 208, 208), RGB(224, 224, 224), RGB(240, 240, 240), RGB(255, 255, 255),
    RGB(255, 0, 0),     RGB(255, 128, 0),   RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 0),
    RGB(0, 255, 255),   RGB(0, 128, 255),   RGB(0, 0, 255),     RGB(128, 0, 255),   RGB(255, 0, 255),
    RGB(255, 192, 192), RGB(255, 224, 192), RGB(255, 255, 192), RGB(224, 255, 192), RGB(192, 255, 192),
    RGB(192, 255, 255), RGB(192, 224, 255), RGB(192, 192, 255), RGB(224, 192, 255), RGB(255, 192, 255),
    RGB(128, 0, 0),     RGB(128, 64, 0),    RGB(128, 128, 0),   RGB(64, 128, 0),    RGB(0, 128, 0),
    RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(0, 0, 128),     RGB(64, 0, 128),    RGB(128, 0, 128),
};
