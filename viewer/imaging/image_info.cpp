#include "imaging/image_info.h"

#include <cstring>

namespace kestrix {
namespace {

// Copies a text up to its terminator, never past either field's end, and always leaves
// the target terminated.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  const size_t n = strnlen(from, M < N ? M : N - 1);
  std::memcpy(to, from, n);
  to[n < N ? n : N - 1] = '\0';
}

// The field pairing, written once for both directions: each call copies `from` into `to`,
// whichever record each is.
// Numbers move as they are (the exposure is signed on one side, unsigned on the other:
// the bits are kept). A macro, because packed ImageInfo fields cannot bind to references.
#define KX_MOVE(field) to.field = static_cast<decltype(to.field)>(from.field)

struct Pair {
  template <class A, class B>
  static void Basic(A& to, const B& from) {
    KX_MOVE(exposureNumerator);
    KX_MOVE(exposureDenominator);
    KX_MOVE(latitude);
    KX_MOVE(longitude);
    KX_MOVE(frameNumber);
    KX_MOVE(imageIdFlag);
    CopyText(to.dateTaken, from.dateTaken);
    CopyText(to.dateDigitized, from.dateDigitized);
    CopyText(to.cameraModel, from.cameraModel);
    CopyText(to.serialNumber, from.serialNumber);
    CopyText(to.copyright, from.copyright);
    CopyText(to.observer, from.observer);
    CopyText(to.comment, from.comment);
    CopyText(to.description, from.description);
    KX_MOVE(monoFlag);
  }
  template <class A, class B>
  static void Extended(A& to, const B& from) {
    KX_MOVE(gain);
    KX_MOVE(binning);
    KX_MOVE(pixelWidth);
    KX_MOVE(pixelHeight);
    CopyText(to.sensorTemperature, from.sensorTemperature);
    CopyText(to.object, from.object);
    CopyText(to.imageType, from.imageType);
  }
};

#undef KX_MOVE

}  // namespace

void CopyCaptureInfoToImageInfoBasic(ImageInfo& info, const CaptureInfo* capture) {
  if (!capture) return;
  Pair::Basic(info, *capture);
  info.SetTimeStamp(capture->timeStamp);
}

void CopyCaptureInfoToImageInfo(ImageInfo& info, const CaptureInfo* capture) {
  if (!capture) return;
  CopyCaptureInfoToImageInfoBasic(info, capture);
  Pair::Extended(info, *capture);
}

void CopyImageInfoToCaptureInfoBasic(CaptureInfo& capture, const ImageInfo* info) {
  if (!info) return;
  Pair::Basic(capture, *info);
  capture.timeStamp = info->TimeStamp();
}

void CopyImageInfoToCaptureInfo(CaptureInfo& capture, const ImageInfo* info) {
  if (!info) return;
  CopyImageInfoToCaptureInfoBasic(capture, info);
  Pair::Extended(capture, *info);
}

}  // namespace kestrix
