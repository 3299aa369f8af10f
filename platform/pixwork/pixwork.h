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

// Switches of the processing library: OpenCL through OpenCV's OpenCL layer, and the IPP
// switch (Debian's OpenCV is built without IPP: pxop_get_ipp answers false and
// pxop_set_ipp changes nothing).
struct PXOP_OCLDEVICE {
  const char* name;        // device name; null ends the list
  const char* identifier;  // "platform/device", what pxop_opencl_set_device takes
};

// Whether an OpenCL device can be used (a driver is installed and offers a device).
bool pxop_has_opencl();
// Whether OpenCL is in use: available and switched on.
bool pxop_use_opencl();
void pxop_set_opencl(bool on);
// The OpenCL devices, ended by an entry with a null name; owned by the library and
// valid until the next call. Without a driver the list holds only the end entry.
const PXOP_OCLDEVICE* pxop_opencl_enum_device();
// Makes the device with this identifier the one OpenCL work uses on the calling
// thread; false when no device has it.
bool pxop_opencl_set_device(const char* identifier);

bool pxop_get_ipp();
void pxop_set_ipp(bool on);
