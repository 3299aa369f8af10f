// Save, Save As and quick save of an image view; a live view's go to its frame.
#include "view/view_save.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <tuple>

#include "auto_save_path.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "rastio/rastio.h"
#include "view/hand_on.h"
#include "view/measurement_block.h"
#include "view/save_road.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// On other kinds the picture flag stays set even after the picture was written.
bool SaveClearsPictureFlag(unsigned kind) { return kind == kImageKind || kind == kStitchKind || kind == kEdfKind; }

bool IsFitsSaveName(const std::string& path) {
  const std::string ext = LowerExtensionOf(path);
  return ext == "fit" || ext == "fits";
}

bool NameCarriesBlock(const std::string& path, uint32_t size) { return CanEmbedMeasurementData(LowerExtensionOf(path), size); }

MeasurementContainerView SaveContainerOf(const CScopeView& view) {
  const auto& container = view.Services().capture.container;
  return container ? container(&view) : MeasurementContainerView{};
}

std::optional<ViewSaveRoad> SaveRoadOf(CScopeView& view) {
  const auto& road = view.Services().saving.road;
  if (!road) return std::nullopt;
  return road(&view);
}

// The block a save carries, owned here while the record points at it.
struct SaveBlock {
  std::vector<uint8_t> bytes;
  // The record keeps a bare pointer into `bytes`, so call this after the last change to them and
  // keep the SaveBlock alive until the writer returns. An empty block becomes null and size 0.
  void Into(ImageInfo& info) {
    info.measurementBlock = bytes.empty() ? nullptr : bytes.data();
    info.measurementSize = uint32_t(bytes.size());
  }
};

// The flags a save clears (`quick`: the quick saves clear the measurements' flag on
// image-like views only), and the title after them.
void ClearFlagsAfterSave(CScopeView& view, int code, bool quick) {
  // The two bits are judged apart. A BMP saved without its block reports the picture bit alone:
  // the picture flag goes, the measurements stay marked modified, and the title still says so.
  const bool imageLike = SaveClearsPictureFlag(view.Kind());
  if ((code & kSavedPicture) != 0 && imageLike) view.SetFlag(CScopeView::kPictureModified, false);
  if ((code & 1) != 0 && (!quick || imageLike)) view.SetFlag(CScopeView::kMeasurementsModified, false);
  view.UpdateTitle();
}

// The metadata record a save starts from: the view's, without a block of its own.
ImageInfo SaveRecordOf(const CScopeView& view) {
  // The copy would otherwise still point at the block the view's record may hold. With pointer and
  // size cleared together, a save hands over no block unless it puts one in.
  ImageInfo copy = view.Info();
  copy.measurementBlock = nullptr;
  copy.measurementSize = 0;
  copy.resolution = view.Resolution();
  return copy;
}

}  // namespace

// ---- The enabling table ----

std::optional<bool> SaveCommandEnabled(int command, const SaveCommandInputs& in) {
  if (command != kCmdSave && command != kCmdSaveAs && command != kCmdQuickSave) return std::nullopt;
  // Quick save of a live view asks only for the capture; the other two also need a source. With a
  // capture but no source, only quick save is on.
  if (IsLiveKind(in.kind)) return command == kCmdQuickSave ? in.liveCanCapture : in.liveHasSource && in.liveCanCapture;
  if (in.kind == kSerKind) return false;
  const bool standard = in.edition == Edition::kStandard;
  const bool anyModified = in.pictureModified || (standard && in.measurementsModified);
  const bool carries = NameCarriesBlock(in.path, in.measurementSize);
  switch (command) {
    case kCmdSave:
      if (in.formatNumber == kUnsavableFormat) return false;
      // Outside the standard edition a FITS file is not saved in place: a.FIT with a changed
      // picture stays disabled, a.png is enabled.
      if (!standard) return !IsFitsSaveName(in.path) && in.picture && in.pictureModified;
      // Changed measurements count only where the save can keep them. With a 500-byte block and an
      // unchanged picture, a.png goes on to `anyModified` and is enabled, while a.bmp falls to the
      // next line and is not.
      if (in.databaseRecord || carries) return in.picture && anyModified;
      return in.picture && in.pictureModified;
    case kCmdSaveAs: return in.picture;
    default:
      if (!in.hasFile) return in.picture && anyModified;
      if (in.formatNumber == kUnsavableFormat) return false;
      if (!standard) return in.picture && in.pictureModified;
      // Objects the file cannot hold turn quick save off even when the picture changed too. A
      // block without objects does not: a.bmp with a changed picture and no objects stays enabled.
      if (!carries && in.containerHasObject) return false;
      return in.picture && anyModified;
  }
}

SaveCommandInputs SaveCommandInputsOf(const CScopeView& view) {
  SaveCommandInputs in;
  in.kind = view.Kind();
  in.edition = view.Services().edition;
  in.picture = view.HasImage();
  in.pictureModified = (view.Flags() & CScopeView::kPictureModified) != 0;
  in.measurementsModified = (view.Flags() & CScopeView::kMeasurementsModified) != 0;
  in.hasFile = view.HasFile();
  in.path = view.HasFile() ? view.Path().toStdString() : std::string();
  in.formatNumber = view.Info().FormatNumber();
  in.databaseRecord = SavesToDatabase(view);
  if (IsLiveKind(in.kind)) {
    if (const auto& live = view.Services().saving.liveCapture) std::tie(in.liveHasSource, in.liveCanCapture) = live(&view);
    return in;
  }
  const MeasurementContainerView container = SaveContainerOf(view);
  in.measurementSize = MeasurementBlockSize(in.edition, container);
  in.containerHasObject = container.objectCount > 0;
  return in;
}

std::optional<bool> SaveCommandEnabled(const CScopeView& view, int command) {
  if (command != kCmdSave && command != kCmdSaveAs && command != kCmdQuickSave) return std::nullopt;
  return SaveCommandEnabled(command, SaveCommandInputsOf(view));
}

// True says that the command is one of the three, not that a file was written: a disabled command,
// a cancelled dialog and a failed save return it as well.
bool RunSaveCommand(CScopeView& view, int command) {
  if (command != kCmdSave && command != kCmdSaveAs && command != kCmdQuickSave) return false;
  // The button may still show the state from before the last save: the command follows
  // the view as it is now, so a saved picture is not written again.
  if (SaveCommandEnabled(view, command) != true) return true;
  switch (command) {
    case kCmdSave: view.Save(); return true;
    case kCmdSaveAs: IsLiveKind(view.Kind()) ? view.LiveSaveAs() : view.SaveAs(); return true;
    case kCmdQuickSave: view.QuickSave(); return true;
    default: return false;
  }
}

// ---- The saves ----

std::vector<uint8_t> CScopeView::SaveMeasurementBlock() const {
  const Edition edition = services().edition;
  return FillMeasurementBlock(edition, SaveContainerOf(*this), false, kCaptureBlockWithObjects);
}

void CScopeView::TakeSavedPath(const QString& path) {
  path_ = path;
  hasFile_ = true;
  isUrl_ = false;
  UpdateTitle();
}

bool CScopeView::Save() {
  if (IsLiveKind(kind_)) return LiveSaveAs();
  if (kind_ == kSerKind) return false;
  // Having nothing that can be written counts as done, not as a failure: true, with no file
  // touched.
  if (info_.FormatNumber() == kUnsavableFormat || !HasImage()) return true;
  // A picture from the database goes back under its key while the database can take it.
  if (SavesToDatabase(*this)) return SaveToDatabase(*this);
  if (path_.isEmpty() || !hasFile_) return SaveAs();
  const Edition edition = services().edition;
  const std::string path = path_.toStdString();
  SaveBlock block{SaveMeasurementBlock()};
  // A block the file's format cannot take leads to Save As rather than being dropped: 300 bytes of
  // objects on a.bmp open the dialog. The check runs before the calibration block is made below,
  // so a calibration alone does not lead there.
  if (edition == Edition::kStandard && !block.bytes.empty() && !NameCarriesBlock(path, uint32_t(block.bytes.size())))
    return SaveAs();
  const std::optional<ViewSaveRoad> road = SaveRoadOf(*this);
  if (!road) return false;
  ImageInfo copy = SaveRecordOf(*this);
  copy.tftForm = uint32_t(tftCompress_);
  // The ratio a Save As to this file chose (100 for files opened or captured).
  copy.tftRatio = uint32_t(tftRatio_);
  copy.saveFlag = 1;
  // Only a captured picture gets a calibration block here; an opened one without measurements is
  // written without a block, whereas Save As adds one for both.
  if (block.bytes.empty() && captured_ && edition == Edition::kStandard)
    block.bytes = MakeCalibrationBlock(resolution_, services().capture.calibrationBlock);
  block.Into(copy);
  std::string written = path;
  const int code = SaveDibToFile(written, picture_, &copy, {.exposureFromCapture = captured_, .keepName = hasFile_},
                                 road->quick.road);
  if ((code & kSavedPicture) == 0) return false;
  ClearFlagsAfterSave(*this, code, false);
  return true;
}

bool CScopeView::SaveAs() {
  if (IsLiveKind(kind_)) return LiveSaveAs();
  if (!HasImage()) return true;
  const std::optional<ViewSaveRoad> road = SaveRoadOf(*this);
  if (!road) return false;
  const Edition edition = services().edition;
  // Each round rebuilds the record, the block and the path, because the dialog writes the choice
  // into the record and the path. A second round thus starts from the view's own name and not from
  // the one just given up.
  for (;;) {
    ImageInfo copy = SaveRecordOf(*this);
    SaveBlock block{SaveMeasurementBlock()};
    if (block.bytes.empty() && edition == Edition::kStandard)
      block.bytes = MakeCalibrationBlock(resolution_, services().capture.calibrationBlock);
    block.Into(copy);
    std::string path = path_.toStdString();
    // An empty path leaves the dialog without a suggested name, so a camera raw file and, in the
    // astronomy edition, a FITS file are not suggested as their own targets.
    if (info_.FormatNumber() == kUnsavableFormat || (edition == Edition::kAstronomy && IsFitsSaveName(path)))
      path.clear();
    SaveAsChoice choice;
    if (RunSaveAsDialog(picture_, path, &copy, road->saveAs, &choice) == 0) return false;
    SaveDibRoad writer = road->quick.road;
    writer.fits = choice.fits;
    // The dialog starts from the application's raw layout; its Option button may change it.
    static_assert(sizeof choice.rawLayout == sizeof writer.raw);
    if (IsRawPicture(picture_)) std::memcpy(&writer.raw, choice.rawLayout.data(), sizeof writer.raw);
    const int code = SaveDibToFile(path, picture_, &copy, {.exposureFromCapture = captured_, .keepName = hasFile_},
                                   writer);
    if (code == kSaveChooseAgain) continue;
    if ((code & kSavedPicture) == 0) return false;
    ClearFlagsAfterSave(*this, code, false);
    const QString written = QString::fromStdString(path);
    // A view that has a file keeps it: a.png saved as b.png stays a.png. This comes before the TFT
    // test below, so a captured picture just saved as c.tft already has that path and keeps the
    // written form.
    if (!hasFile_) TakeSavedPath(written);
    // The next Save of this same file writes it in the form just written; a Save As
    // to another file leaves this file's own form alone.
    if (LowerExtensionOf(path) == "tft" && path_ == written)
      SetTftCompress(int(copy.tftForm), int(copy.tftRatio));
    if (road->recent) road->recent(path);
    return true;
  }
}

bool CScopeView::QuickSave() {
  if (IsLiveKind(kind_)) {
    const auto& quick = services().saving.liveQuickSaveCommand;
    return quick && quick(this);
  }
  if (kind_ == kSerKind) return false;
  if (!hasFile_) return AutomaticSave();
  // Astronomy quick saves go to an automatic name, so an opened file is not overwritten.
  if (services().edition == Edition::kAstronomy) return AutomaticSave();
  const uint32_t size = MeasurementBlockSize(services().edition, SaveContainerOf(*this));
  // Save in place only where the file can hold the block. A 70000-byte block does not fit a.bmp,
  // so the save goes under an automatic name and a.bmp stays as it was.
  if (size == 0 || NameCarriesBlock(path_.toStdString(), size)) return Save();
  return AutomaticSave();
}

bool CScopeView::AutomaticSave() {
  if (!HasImage()) return false;
  const std::optional<ViewSaveRoad> road = SaveRoadOf(*this);
  if (!road) return false;
  const Edition edition = services().edition;
  ImageInfo copy = SaveRecordOf(*this);
  std::vector<uint8_t> block =
      FillMeasurementBlock(edition, SaveContainerOf(*this), captured_, road->captureWithMeasurement);
  // Unlike in Save, this also holds for a picture that was not captured.
  if (block.empty() && edition == Edition::kStandard)
    block = MakeCalibrationBlock(resolution_, services().capture.calibrationBlock);
  AutoSaveRequest request;
  request.number = name_.toUInt();
  // A name the user gave the picture names its file.
  if (userNamed_ && !hasFile_) request.name = path_.toStdString();
  int code = kSaveFailed;
  const std::optional<std::string> path =
      QuickSaveUnderAutomaticName(picture_, copy, block, request, captured_, road->quick, &code);
  if (!path) return false;
  ClearFlagsAfterSave(*this, code, true);
  if (!hasFile_) TakeSavedPath(QString::fromStdString(*path));
  if (road->recent) road->recent(*path);
  return true;
}

// A null `path` means the view's own file, with a question before overwriting if a block goes
// along. `format`, when given, must point at as many bytes as `formatOptions` holds.
bool CScopeView::SaveForBatch(const std::string* path, const uint8_t* format) {
  if (!HasImage()) return false;
  const std::optional<ViewSaveRoad> road = SaveRoadOf(*this);
  if (!road) return false;
  const Edition edition = services().edition;
  ImageInfo copy = SaveRecordOf(*this);
  // The batch's format code and that format's options.
  if (format) std::memcpy(copy.formatOptions, format, sizeof copy.formatOptions);
  copy.tftForm = uint32_t(tftCompress_);
  copy.tftRatio = 100;
  SaveBlock block;
  if (edition == Edition::kStandard) {
    const MeasurementContainerView container = SaveContainerOf(*this);
    // A container without layers still gives a block when it has a resolution; with neither, the
    // block stays empty for the fallback below.
    if (container.layerCount > 0 || container.resolution > std::numeric_limits<double>::epsilon())
      block.bytes = SerializeMeasurements(edition, container, true);
  }
  // The fallback depends on the resolution and not on the edition, unlike in the other saves.
  if (block.bytes.empty() && copy.resolution > 0)
    block.bytes = MakeCalibrationBlock(copy.resolution, services().capture.calibrationBlock);
  block.Into(copy);
  SaveDibRoad writer = road->quick.road;
  writer.fits.stretch = services().profile ? services().profile->GetProfileInt("Settings", "FitsStretch", 1) : 1;
  std::string target;
  if (path) {
    target = *path;
  } else {
    target = path_.toStdString();
    if (!block.bytes.empty()) {
      if (!NameCarriesBlock(target, uint32_t(block.bytes.size()))) {
        const std::string extension =
            ChooseMeasurementExtension(uint32_t(block.bytes.size()), false, writer.extensions);
        const size_t slash = target.find_last_of('/');
        const size_t dot = target.find_last_of('.');
        // A dot counts only after the last slash: "/d/a.bmp" becomes "/d/a" before the extension
        // is added, while "/d.1/a" stays whole. The erase takes the dot too, so the new extension
        // has to bring its own.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) target.erase(dot);
        target += extension;
      }
      if (std::filesystem::exists(target) &&
          !AskYesNoBox(this, xlate_qformat("ids_savedlgreplace", target), MessageIcon::Warning))
        return false;
    }
  }
  const int code = SaveDibToFile(target, picture_, &copy, {.exposureFromCapture = captured_, .keepName = hasFile_},
                                 writer);
  if ((code & kSavedWithBlock) == 0) return false;
  if ((code & kSavedPicture) != 0 && SaveClearsPictureFlag(kind_)) SetFlag(kPictureModified, false);
  if ((code & 1) != 0) SetFlag(kMeasurementsModified, false);
  // A path from the caller becomes the view's file even if it had one, where Save As would leave
  // the old one.
  if (path) {
    path_ = QString::fromStdString(target);
    hasFile_ = true;
    isUrl_ = false;
  }
  UpdateTitle();
  return true;
}

bool CScopeView::LiveSaveAs() {
  const auto& live = services().saving.liveSaveAs;
  return live && live(this);
}

bool CScopeView::LiveQuickSave(std::string* outputPath) {
  const auto& live = services().saving.liveQuickSave;
  return live && live(this, outputPath);
}

}  // namespace kestrix
