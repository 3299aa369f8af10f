#pragma once
// Moves the values of a capture between its CaptureInfo and the ImageInfo block that
// travels through open and save. The basic copies move the fields every save carries;
// the full copies add gain, binning, pixel size, temperature, object and image type.
// A null source changes nothing; fields not named (format options, measurement block,
// TFT options, resolution, the library's own bytes) are never touched.

#include "imaging/capture_info.h"
#include "rastio/image_info.h"

namespace kestrix {

void CopyCaptureInfoToImageInfoBasic(ImageInfo& info, const CaptureInfo* capture);
void CopyCaptureInfoToImageInfo(ImageInfo& info, const CaptureInfo* capture);
void CopyImageInfoToCaptureInfoBasic(CaptureInfo& capture, const ImageInfo* info);
void CopyImageInfoToCaptureInfo(CaptureInfo& capture, const ImageInfo* info);

}  // namespace kestrix
