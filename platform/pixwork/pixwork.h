// pixwork: the image-processing calls the viewer makes on packed bitmaps (see
// rastio/dib_layout.h for the layout). Plain functions, no exceptions escape.
#pragma once

#include "rastio/dib_layout.h"

#include <cstdint>

// Interpolation modes of pixwork_resizeV1, as the viewer's image-interpolation setting
// names them.
inline constexpr int PIXWORK_RESIZE_AUTO = -1;  // area when both sides shrink, else bicubic
inline constexpr int PIXWORK_RESIZE_NEAREST = 0;
inline constexpr int PIXWORK_RESIZE_BILINEAR = 1;
inline constexpr int PIXWORK_RESIZE_BICUBIC = 2;
inline constexpr int PIXWORK_RESIZE_AREA = 3;
inline constexpr int PIXWORK_RESIZE_LANCZOS = 4;

// Resamples the pixels of `source` into `target`. `target` is a block whose header
// already holds the width, height and bit count wanted, followed by room for
// stride x height bytes; the source and the target have the same form: 24, 32 or a deep
// form (30..48, both the same bit count). Answers 0 on success; a negative value, with
// the target untouched, for a null or malformed header, a palette or other refused form,
// different forms, or a mode outside -1..4. Deep results never exceed the form's largest
// sample; the padding bytes of the target rows are written 0. The result does not depend
// on whether the rows are stored bottom-up or top-down.
int pixwork_resizeV1(const BITMAPINFOHEADER* source, BITMAPINFOHEADER* target, int mode);
