#pragma once
// Sizes the viewer's owner-drawn controls are laid out with.
#include <QRect>
#include <QSize>

class QWidget;

// One item of an owner-drawn combo box or list: the font's height and leading
// plus 2 pixels at 96 DPI, scaled.
int GetOwnerDrawItemHeight(const QWidget* window);

// The check box glyph: the style's own indicator size under the system looks
// (styles 0 and 1), otherwise 13 × 13 pixels at 96 DPI, scaled.
QSize GetCheckBoxGlyphSize(const QWidget* window);

// Narrows a list cell to where a glyph of `glyph` size is drawn: left inset
// min(4 pixels at 96 DPI, the free width), centred vertically. A side on which the
// cell is not larger than the glyph keeps the cell's extent.
void PlaceCheckBoxRect(QRect& cell, QSize glyph);
