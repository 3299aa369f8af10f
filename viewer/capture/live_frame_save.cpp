// A live view's Save As and quick save: of a still the camera snaps when it takes its
// pictures so, else of a picture grabbed from the engine, with the capture's record,
// measurements and calibration.
#include <cstring>

#include "capture/live_frame.h"
#include "foundation/profile_store.h"
#include "imaging/image_info.h"
#include "view/measurement_block.h"
#include "view/save_road.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "varnix.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// A null view and an unset road hook both give nullopt, so callers have one case to handle. The
// hook is asked again on each call and nothing is kept between saves.
std::optional<ViewSaveRoad> LiveSaveRoad(CScopeView* view) {
  const auto& road = TheViewServices().saving.road;
  if (view == nullptr || !road) return std::nullopt;
  return road(view);
}

}  // namespace

// Returns numerator and denominator for the pixel scale. The numerator alone decides the source of
// both: non-zero takes the stored ratio, zero falls back to the two widths. A still with
// stillRatioNum 0, maxStillWidth 3840 and stillWidth 1920 gives {3840, 1920}.
std::pair<int32_t, int32_t> LiveFrameSource::CaptureRatio(bool still) const {
  const LiveGeometry& g = TheLiveGeometry();
  if (still) {
    return {g.stillRatioNum != 0 ? g.stillRatioNum : g.maxStillWidth,
            g.stillRatioNum != 0 ? g.stillRatioDen : g.stillWidth};
  }
  // Binning multiplies the numerator only. With no stored ratio, sensorWidth 3840, videoWidth
  // 1920, engineBinX 2 and digitalBin 1 give {7680, 1920}.
  const int32_t bins = g.engineBinX * g.digitalBin;
  return {(g.ratioNum != 0 ? g.ratioNum : g.sensorWidth) * bins, g.ratioNum != 0 ? g.ratioDen : g.videoWidth};
}

bool LiveFrameSource::StillSnapNeeded() const {
  const CameraPaneOps* pane = Pane();
  // The callback flag counts only for a Varnix source. Either answer is enough, and without a pane
  // this one decides alone.
  const bool byCallback =
      record_.kind == uint32_t(kSourceVarnix) && (source_.varnixFlags & VARNIX_FLAG_STILL_CALLBACK) != 0;
  return byCallback || (pane != nullptr && pane->IsStillSnapNeeded());
}

bool LiveFrameSource::LiveSaveAs() {
  if (StillSnapNeeded()) {
    // Type 1 sends the still to the Save As dialog once it arrives, where QuickSaveCommand passes
    // 2. The true returned here means that a snap was asked for, not that a file exists.
    SnapStill(1);
    return true;
  }
  return SaveGrabAs(false);
}

// For a raw format, true means that a frame was grabbed and handed to SaveRawCapture, which
// returns no result. For a picture it means that the file was written.
bool LiveFrameSource::SaveGrabAs(bool still) {
  CameraPaneOps* pane = Pane();
  // The format is read once, so the grab and the branch below agree. Without a pane it is RGB24
  // and the raw branch is not taken.
  const int format = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
  CaptureInfo info;
  GrabResult grabbed = GrabImage(still, format, &info, true);
  if (format == kCaptureRaw) {
    if (!grabbed.raw) return false;
    SaveRawCapture(grabbed.raw, info);
    return true;
  }
  if (!grabbed.picture) return false;
  std::vector<uint8_t> block = ApplyCaptureOverlays(grabbed.picture, still);
  const auto [num, den] = CaptureRatio(still);
  return SaveCapturedAs(grabbed.picture, info, std::move(block), num, den);
}

bool LiveFrameSource::SaveCapturedAs(Dib& picture, const CaptureInfo& info, std::vector<uint8_t> block,
                                     int32_t ratioNum, int32_t ratioDen) {
  const std::optional<ViewSaveRoad> road = LiveSaveRoad(frame_->View());
  if (!road || !picture) return false;
  // A scale of 0 stands for none: it results when either part of the ratio is not positive or no
  // scale service is set.
  const double pixelScale =
      ratioNum > 0 && ratioDen > 0 && services_.pixelScale ? services_.pixelScale(ratioNum, ratioDen) : 0;
  // The calibration block only fills an empty place. Measurements that came with the capture are
  // kept, and astronomy goes without.
  if (!services_.astronomy && block.empty())
    block = MakeCalibrationBlock(pixelScale, TheViewServices().capture.calibrationBlock);
  // Each pass builds a fresh record, because the dialog receives a pointer to it and a second
  // round must not start from the first one's changes. The block stays outside the loop since the
  // record only borrows its bytes.
  for (;;) {
    ImageInfo record;
    std::memset(&record, 0, sizeof record);
    CopyCaptureInfoToImageInfo(record, &info);
    record.resolution = pixelScale;
    record.measurementBlock = block.empty() ? nullptr : block.data();
    record.measurementSize = uint32_t(block.size());
    std::string path;
    SaveAsChoice choice;
    if (RunSaveAsDialog(picture, path, &record, road->saveAs, &choice) == 0) return false;
    SaveDibRoad writer = road->quick.road;
    writer.fits = choice.fits;
    const int code = SaveDibToFile(path, picture, &record, {.exposureFromCapture = true}, writer);
    // This code is compared whole before the picture bit is tested, and brings the dialog up
    // again. A cancelled dialog is the other way to leave without a file.
    if (code == kSaveChooseAgain) continue;
    if ((code & kSavedPicture) == 0) return false;
    if (road->recent) road->recent(path);
    return true;
  }
}

bool LiveFrameSource::QuickSaveCommand() {
  if (StillSnapNeeded()) {
    SnapStill(2);
    return true;
  }
  const std::optional<std::string> saved = QuickSaveGrab(false);
  if (saved) ShowQuickSaveNotice(*saved);  // in the capture status pane for a while
  return saved.has_value();
}

std::optional<std::string> LiveFrameSource::QuickSaveGrab(bool still) {
  CameraPaneOps* pane = Pane();
  const int format = pane ? pane->GetCaptureFormat() : kCaptureRgb24;
  CaptureInfo info;
  GrabResult grabbed = GrabImage(still, format, &info, true);
  const auto [num, den] = CaptureRatio(still);
  std::optional<std::string> saved;
  if (format == kCaptureRaw) {
    if (grabbed.raw) saved = QuickSaveRaw(grabbed.raw, info, num, den);
  } else if (grabbed.picture) {
    std::vector<uint8_t> block = ApplyCaptureOverlays(grabbed.picture, still);
    saved = QuickSaveCaptured(grabbed.picture, info, std::move(block), num, den);
  }
  return saved;
}

// Works in the order folder, reserved name, confirmation, write. Once a name is reserved, every
// exit that does not write under it has to release it.
std::optional<std::string> LiveFrameSource::QuickSaveRaw(const RawFrameBlock& frame, const CaptureInfo& info,
                                                         int32_t ratioNum, int32_t ratioDen) {
  const std::optional<ViewSaveRoad> road = LiveSaveRoad(frame_->View());
  if (!road || !road->quick.buildPath) return std::nullopt;
  AutoSaveRequest request;
  request.folder = QuickSaveFolder(road->quick, true);  // no folder: nothing said, nothing written
  if (request.folder.empty()) return std::nullopt;
  request.raw = true;
  const std::optional<std::string> reserved = road->quick.buildPath(request);
  if (!reserved) return std::nullopt;
  // The confirmation may change path, so the reserved name is kept apart for the comparisons
  // below.
  std::string path = *reserved;
  if (!ConfirmQuickSaveName(path, road->quick.showRename, road->quick.rename)) {
    DropReservedName(*reserved);
    return std::nullopt;
  }
  // If "a.raw" was reserved and the user chose "b.raw", "a.raw" is released here. Should the write
  // then fail, the test below leaves "b.raw" alone, as it was never reserved.
  if (path != *reserved) DropReservedName(*reserved);
  bool written = false;
  if (services_.astronomy) {
    const int stretch = services_.profile ? services_.profile->GetProfileInt("Settings", "FitsStretch", 1) : 1;
    written = WriteCaptureFits(frame.bytes(), info, 0, stretch, path, services_.fitsContext);
  } else {
    ImageInfo record;
    std::memset(&record, 0, sizeof record);
    CopyCaptureInfoToImageInfo(record, &info);
    record.resolution =
        ratioNum > 0 && ratioDen > 0 && services_.pixelScale ? services_.pixelScale(ratioNum, ratioDen) : 0;
    std::vector<uint8_t> block = MakeCalibrationBlock(record.resolution, TheViewServices().capture.calibrationBlock);
    // The record points into block, which must therefore live until SaveCaptureRaw returns.
    record.measurementBlock = block.empty() ? nullptr : block.data();
    record.measurementSize = uint32_t(block.size());
    const RawSaveOptions layout = services_.rawLayout ? services_.rawLayout() : RawSaveOptions{};
    written = SaveCaptureRaw(frame.bytes(), info, record, path, layout, services_.saveDng);
  }
  if (!written) {
    if (path == *reserved) DropReservedName(*reserved);
    if (services_.showError) services_.showError(xlate_qstring("ids_savefilefail3"));
    return std::nullopt;
  }
  if (road->recent) road->recent(path);
  if (services_.savedNotice) services_.savedNotice(path);
  return path;
}

}  // namespace kestrix
