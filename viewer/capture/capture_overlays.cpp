/*
 * Decides whether a captured picture carries its view's measurements as a separate block or drawn
 * into the pixels, then merges the grid if asked.
 */
#include "capture/capture_overlays.h"

namespace kestrix {

namespace {

// Burning in draws with 8-bit samples; deep pictures keep their samples untouched.
bool HasByteSamples(const Dib& picture) {
  const int bits = picture.bitCount();
  return bits == 8 || bits == 24 || bits == 32;
}

void BurnMeasurements(Dib& picture, const CaptureOverlayInputs& in) {
  // These checks come before the options are requested, so no dialog opens when nothing could be
  // drawn.
  if (!HasByteSamples(picture) || in.container.objectCount <= 0 || !in.exportOptions) return;
  const std::optional<OverlayOptions> options = in.exportOptions(int(picture.height()), in.showExportOptions);
  if (!options) return;  // cancelled: the picture stays as it was
  Dib rendered = RenderPictureWithOverlay(picture, *options, in.draw);
  if (rendered) picture = std::move(rendered);
}

}  // namespace

std::vector<uint8_t> ApplyCaptureOverlays(Dib& picture, bool resized, const CaptureOverlayInputs& in) {
  std::vector<uint8_t> block;
  if (!resized && in.edition == Edition::kStandard) {
    if (in.captureWithMeasurement == 0)
      BurnMeasurements(picture, in);
    else
      block = SerializeMeasurements(in.edition, in.container, in.captureWithMeasurement == kCaptureBlockWithObjects);
  }
  // Runs last because burning in may replace the picture, and outside the size check, so stills
  // get the grid too.
  if (in.captureWithGrid && in.mergeGrid && picture) in.mergeGrid(picture);
  return block;
}

}  // namespace kestrix
