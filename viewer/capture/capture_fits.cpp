/*
 * Turns a capture record into FITS keywords and writes a raw frame or a finished picture with
 * them. SaveCaptureFits is the entry for a still: it settles path and options, directly or through
 * the dialog callback, and WriteStill then picks the overload that fits the still. Both overloads
 * build their keywords with CaptureFitsMetadata and report the writer's result as a bool.
 */
#include "capture/capture_fits.h"

#include <cstring>

#include "imaging/fits_files.h"

namespace kestrix {

FitsMetadata CaptureFitsMetadata(const CaptureInfo& info, const CaptureFitsContext& context, bool forImage) {
  FitsMetadata m;
  m.writeMetadata = true;
  // The raw rule bars just a zero denominator, the image rule also anything below 1. A refused
  // pair gives 0.0; 250000 / 1000000 gives 0.25 seconds.
  const bool usable = forImage ? info.exposureNumerator >= 1 && info.exposureDenominator >= 1
                               : info.exposureDenominator != 0;
  m.exposure = usable ? double(info.exposureNumerator) / double(info.exposureDenominator) : 0.0;
  m.gain = info.gain;
  // The record's texts are fixed arrays. strnlen stops at the array's end, so a text that fills
  // its array without a terminator is still read within bounds.
  m.model = std::string(info.cameraModel, strnlen(info.cameraModel, sizeof info.cameraModel));
  m.xPixelSize = info.pixelWidth;
  m.yPixelSize = info.pixelHeight;
  m.binning = info.binning;
  m.dateObs = std::string(info.dateTaken, strnlen(info.dateTaken, sizeof info.dateTaken));
  m.date = std::string(info.dateDigitized, strnlen(info.dateDigitized, sizeof info.dateDigitized));
  m.object = std::string(info.object, strnlen(info.object, sizeof info.object));
  m.ccdTemp = std::string(info.sensorTemperature, strnlen(info.sensorTemperature, sizeof info.sensorTemperature));
  m.setTemp = std::string(info.targetTemperature, strnlen(info.targetTemperature, sizeof info.targetTemperature));
  m.imageType = std::string(info.imageType, strnlen(info.imageType, sizeof info.imageType));
  m.timestamp = info.timeStamp;
  m.sequence = info.frameNumber;
  m.store = context.store;
  m.identity = context.identity;
  return m;
}

bool WriteCaptureFits(std::span<const uint8_t> rawFrame, const CaptureInfo& info, int compression, int stretch,
                      const std::string& path, const CaptureFitsContext& context) {
  // Must come first: the header copy needs these bytes, and the unsigned subtraction below would
  // wrap for a shorter frame.
  if (rawFrame.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, rawFrame.data(), sizeof h);
  // A compression of 0 means no Bayer order is given, so the bytes are not a raw frame. Negative
  // heights are refused as well.
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount == 0 || h.biBitCount > 16 || h.biCompression == 0) {
    return false;
  }
  // This counts bytes: depths above 8 take two per sample, so 16 x 12 at 12 bits needs 384. Rows
  // carry no padding, and 64-bit arithmetic keeps large sizes from overflowing.
  const uint64_t samples = uint64_t(h.biWidth) * uint64_t(h.biHeight) * (h.biBitCount > 8 ? 2 : 1);
  if (samples > rawFrame.size() - sizeof h) return false;
  const FitsMetadata m = CaptureFitsMetadata(info, context, false);
  // The writer reads the samples right behind the header it is given.
  const auto& header = *reinterpret_cast<const BITMAPINFOHEADER*>(rawFrame.data());
  return SaveFitsBayer(path, header, FitsSaveOptions{compression, stretch}, &m) == 0;
}

bool WriteCaptureFits(const Dib& picture, const CaptureInfo& info, int compression, int stretch,
                      const std::string& path, const CaptureFitsContext& context) {
  if (!picture) return false;
  const FitsMetadata m = CaptureFitsMetadata(info, context, true);
  return SaveFitsImage(path, picture, FitsSaveOptions{compression, stretch}, info.monoFlag != 0, &m) == 0;
}

namespace {

bool WriteStill(const CapturedStill& still, const CaptureInfo& info, const FitsSaveOptions& options,
                const std::string& path, const CaptureFitsContext& context) {
  // The picture wins when both members are set; the raw frame is used only without one.
  if (still.picture != nullptr)
    return WriteCaptureFits(*still.picture, info, options.compression, options.stretch, path, context);
  return WriteCaptureFits(still.rawFrame, info, options.compression, options.stretch, path, context);
}

}  // namespace

int CaptureFitsDialogBits(const CapturedStill& still) {
  if (still.picture != nullptr) {
    const int bits = still.picture->bitCount();
    // Three channels share the bit count: 48 gives 16 and 42 gives 14, while 24-bit and 8-bit
    // pictures give 8.
    return bits > 32 ? bits / 3 : 8;
  }
  if (still.rawFrame.size() < sizeof(BITMAPINFOHEADER)) return 8;
  BITMAPINFOHEADER h;
  std::memcpy(&h, still.rawFrame.data(), sizeof h);
  return h.biBitCount;
}

bool SaveCaptureFits(const CapturedStill& still, const CaptureInfo& info, const FitsSaveAsk& ask,
                     const std::string& path, int fitsStretch, const CaptureFitsContext& context,
                     const std::function<void()>& failed) {
  // On this path a failed write is reported by the return value alone; `failed` is not called.
  if (!ask) return WriteStill(still, info, FitsSaveOptions{0, fitsStretch}, path, context);
  const std::optional<FitsSaveChoice> choice = ask(CaptureFitsDialogBits(still));
  // Cancelling also returns false but skips `failed`, so the callback is what tells a write error
  // from a cancelled dialog.
  if (!choice) return false;
  if (WriteStill(still, info, choice->options, choice->path, context)) return true;
  if (failed) failed();
  return false;
}

}  // namespace kestrix
