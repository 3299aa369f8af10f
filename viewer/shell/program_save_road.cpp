/*
 * Connects the saving code to the program's dialogs, settings and file writers by filling
 * structures of callbacks. ProgramViewSaveRoad builds on ProgramStillQuickSave, which builds on
 * ProgramSaveDibRoad, and its Save As callback adds the format dialogs. The callbacks keep plain
 * pointers to the profile, metadata store, namer, recent list, raw layout and owner, so all of
 * these must outlive the structures. Settings read while a structure is filled are snapshots, and
 * a later change shows only after it is built again. The two capture functions at the end ask for
 * a path directly and return nothing on cancel.
 */
#include "program_save_road.h"

#include <QDialog>
#include <QStandardPaths>
#include <cstring>

#include "auto_save_path.h"
#include "imaging/fits_dlg.h"
#include "imaging/raw_dlg.h"
#include "rastio/rastio.h"
#include "capture/capture_fits.h"
#include "capture/raw_still_writer.h"
#include "imaging/fits_files.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "recent_file_list.h"
#include "rename_dlgs.h"
#include "save_image_file.h"
#include "save_dlg.h"
#include "view/hand_on.h"
#include "sft_dlg.h"
#include "xlate_qt.h"

namespace kestrix {

SaveDibRoad ProgramSaveDibRoad(Edition edition, ProfileStore& profile, const MetadataStore& metadata,
                               QWidget* owner) {
  SaveDibRoad road;
  road.edition = edition;
  road.autoBmp = profile.GetProfileInt("Auto", "BMP", 0) != 0;
  road.remindSaveNotSft = profile.GetProfileInt("Settings", "RemindSaveNotSft", 1) != 0;
  // The automatic-save extension also serves as the default for the "save" title extension on the
  // next line.
  const std::string current = ReadAutoSaveSettings(profile, edition, std::string()).picture_ext;
  road.extensions = {edition == Edition::kAstronomy, GetTitleExtSetting(profile, "save", current), current};
  ProfileStore* settings = &profile;
  const MetadataStore* store = &metadata;
  road.saveImage = [settings, store](const std::string& path, const Dib& picture, ImageInfo* info) {
    return SaveImageFile(path, &picture.header(), info, true, *store, *settings);
  };
  // Compression starts at 0 and stretch comes from the profile, 1 when nothing is stored.
  road.fits = {0, profile.GetProfileInt("Settings", "FitsStretch", 1)};
  road.saveFits = [store](const std::string& path, const Dib& picture, bool bayer, const CaptureInfo& capture,
                          double exposure, const FitsSaveOptions& options) {
    FitsMetadata m = CaptureFitsMetadata(capture, {store, {}}, !bayer);
    // Set after the metadata is built, so the caller's exposure replaces whatever the capture
    // information gave.
    m.exposure = exposure;
    if (bayer) return SaveFitsBayer(path, picture.header(), options, &m);
    // The cast gives both returns the same type, which a lambda without a declared return type
    // requires.
    return int(SaveFitsImage(path, picture, options, capture.monoFlag != 0, &m));
  };
  road.saveRaw = WriteRawPicture;
  road.reminder = [settings, owner](uint32_t size) { return CSftDlg(size, *settings, owner).exec(); };
  road.warn = [owner](const std::string& text) {
    ShowMessageBox(owner, QString::fromStdString(text), MessageIcon::Warning);
  };
  road.text = [](const char* key) { return xlate_qstring(key).toStdString(); };
  return road;
}

StillQuickSave ProgramStillQuickSave(Edition edition, ProfileStore& profile, const MetadataStore& metadata,
                                     const std::string& product, AutoSaveNamer* namer, RecentFileListEx* recent,
                                     QWidget* owner, std::function<void(const std::string& path)> notice) {
  StillQuickSave q;
  q.folderSetting = profile.GetProfileString("QuickSave", "Path", "");
  q.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  q.productFolder = product;
  // No namer and a path that could not be built look the same to the caller: no value.
  q.buildPath = [namer](const AutoSaveRequest& request) -> std::optional<std::string> {
    if (namer == nullptr) return std::nullopt;
    AutoSavePath path = namer->BuildAutoSavePath(request);
    if (!path.ok) return std::nullopt;
    return path.path;
  };
  q.showRename = profile.GetProfileInt("QuickSave", "ShowRenameDlg", 0) != 0;
  ProfileStore* settings = &profile;
  // Cancel gives no value, which differs from an accepted dialog whose name was left unchanged.
  q.rename = [settings, owner](const QuickSaveName& shown) -> std::optional<QuickSaveName> {
    bool showAgain = true;
    CQuicksaveRenameDlg dialog(QString::fromStdString(shown.name), QString::fromStdString(shown.extension), showAgain,
                               *settings, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return QuickSaveName{dialog.name.toStdString(), dialog.extension.toStdString()};
  };
  q.road = ProgramSaveDibRoad(edition, profile, metadata, owner);
  // Either receiver may be absent; the list is updated before the notice goes out. `notice` is
  // moved into the callback because it must live beyond this call.
  q.saved = [recent, notice = std::move(notice)](const std::string& path) {
    if (recent != nullptr) recent->Add(path);
    if (notice) notice(path);
  };
  return q;
}

SaveFormatDialogs ProgramSaveFormatDialogs(ProfileStore& profile, RawSaveOptions* rawLayout) {
  SaveFormatDialogs formats;
  ProfileStore* settings = &profile;
  formats.fits = [settings](QWidget* owner, int bits, FitsSaveOptions& options) {
    CFitsDlg dialog(false, bits, *settings, owner);
    dialog.compression = options.compression;
    // The dialog's zeroPadding carries the stretch option, here on the way in and below on the way
    // out.
    dialog.zeroPadding = options.stretch;
    if (dialog.exec() != QDialog::Accepted) return false;
    // Written only after OK, so a cancelled dialog leaves the caller's options as they were.
    options = {dialog.compression, dialog.zeroPadding};
    return true;
  };
  // The layout travels between the two types as raw bytes through memcpy, so a difference in size
  // must stop the build.
  static_assert(sizeof(RawFileLayout) == sizeof(RawSaveOptions));
  if (rawLayout != nullptr) std::memcpy(formats.currentRawLayout.data(), rawLayout, sizeof *rawLayout);
  formats.raw = [settings, rawLayout](QWidget* owner, RawFileLayout& layout) {
    RawSaveOptions current;
    std::memcpy(&current, layout.data(), sizeof current);
    CRawDlg dialog(false, 16, rawLayout != nullptr ? *rawLayout : current, *settings, owner);
    // The dialog's options start from the layout the caller passed in, even when the constructor
    // was given *rawLayout.
    dialog.options = current;
    if (dialog.exec() != QDialog::Accepted) return false;
    std::memcpy(layout.data(), &dialog.options, sizeof dialog.options);
    return true;
  };
  return formats;
}

ViewSaveRoad ProgramViewSaveRoad(Edition edition, ProfileStore& profile, const MetadataStore& metadata,
                                 const std::string& product, AutoSaveNamer* namer, RecentFileListEx* recent,
                                 RawSaveOptions* rawLayout, QWidget* owner) {
  ViewSaveRoad road;
  road.quick = ProgramStillQuickSave(edition, profile, metadata, product, namer, nullptr, owner, nullptr);
  // Even with no list and no notice the quick-save part sets a callback that does nothing;
  // clearing it makes `saved` test as empty. The recent list is served by road.recent instead.
  road.quick.saved = nullptr;
  // Copied now, so later changes to *rawLayout do not reach quick saving, while the Save As
  // callback reads it through the pointer each time it asks.
  if (rawLayout != nullptr) road.quick.road.raw = *rawLayout;
  road.captureWithMeasurement = profile.GetProfileInt("Settings", "CaptureWithMeasurement", 1);
  if (recent != nullptr) road.recent = [recent](const std::string& path) { recent->Add(path); };
  SaveAsDialogRoad& saveAs = road.saveAs;
  saveAs.edition = edition;
  saveAs.extensions = road.quick.road.extensions;
  saveAs.rawSaveSetting = profile.GetProfileString("titleext", "rawsave", "");
  // Without a namer there are no automatic-save settings to consult, so "dng" stands in.
  saveAs.defaultRawExtension = namer != nullptr ? namer->settings().raw_ext : std::string("dng");
  saveAs.allSupportedText = xlate_qstring("ids_allsupported").toStdString();
  saveAs.allFilesText = xlate_qstring("61442").toStdString();
  ProfileStore* settings = &profile;
  saveAs.ask = [settings, edition, rawLayout, owner](const SaveAsRequest& r) -> std::optional<SaveAsChoice> {
    // The dialog and its format callbacks are made afresh for each request, so they start from the
    // profile and raw layout of that moment.
    CSaveDlg dialog(edition, *settings, r.bitsPerChannel, QString::fromStdString(r.suggestedName),
                    ProgramSaveFormatDialogs(*settings, rawLayout), owner);
    std::vector<FileFilter> filters;
    for (const SaveAsFilter& f : r.filters)
      filters.push_back({QString::fromStdString(f.name), QString::fromStdString(f.patterns)});
    dialog.SetFilters(std::move(filters));
    dialog.ParseFilterPatterns();
    // An empty folder leaves the dialog on the directory it already has.
    if (!r.folder.empty()) dialog.SetDirectory(QString::fromStdString(r.folder));
    dialog.UpdateDefaultName(QString::fromStdString(r.defaultExtension));
    // Accepting with an empty path counts as a cancel, so a returned choice always has a path.
    if (dialog.exec() != QDialog::Accepted || dialog.Path().isEmpty()) return std::nullopt;
    SaveAsChoice choice;
    choice.path = dialog.Path().toStdString();
    choice.options = dialog.Options();
    // Must follow the copy of the options, which would otherwise overwrite the format number.
    choice.options.SetFormatNumber(dialog.Format());
    // The TFT form and ratio the option dialog left untouched are the stored ones.
    if (dialog.Format() == RASTIO_FMT_TFT && choice.options.tftForm == 0 && choice.options.tftRatio == 0) {
      // Both values must be 0 for the stored ones to apply; a form of 0 with a ratio of 5 is kept
      // as chosen.
      choice.options.tftForm = uint32_t(dialog.TftCompress());
      choice.options.tftRatio = uint32_t(dialog.TftCompressRatio());
    }
    choice.fits = dialog.FitsOptions();
    choice.rawLayout = dialog.RawLayout();
    return choice;
  };
  // Writes to the section that rawSaveSetting was read from, but that copy stays as it was until
  // the structure is built again.
  saveAs.rememberExtension = [settings](const char* key, const std::string& extension) {
    settings->WriteProfileString("titleext", key, extension);
  };
  return road;
}

bool OpenInExternalProgram(const std::string& program, const std::string& path) {
  if (program.empty()) return false;
  // The path goes as one element of the argument list, not as part of a command line.
  return StartProgramDetached(QString::fromStdString(program), {QString::fromStdString(path)});
}

// Offers FITS under the astronomy edition whatever edition is running, and passes no format
// callbacks to the dialog.
std::optional<FitsSaveChoice> AskCaptureFitsPath(ProfileStore& profile, int bitsPerSample, QWidget* owner) {
  CSaveDlg dialog(Edition::kAstronomy, profile, bitsPerSample, QString(), {}, owner);
  dialog.SetFilters({{QStringLiteral("FITS (*.fit;*.fits)"), QStringLiteral("*.fit;*.fits")},
                     {xlate_qstring("61442"), QStringLiteral("*.*")}});
  dialog.UpdateDefaultName(QStringLiteral("fit"));
  if (dialog.exec() != QDialog::Accepted || dialog.Path().isEmpty()) return std::nullopt;
  return FitsSaveChoice{dialog.Path().toStdString(), dialog.FitsOptions()};
}

std::optional<RawCaptureTarget> AskRawCapturePath(ProfileStore& profile, const RawSaveOptions& layout,
                                                  QWidget* owner) {
  // Only the current raw layout is filled in; the fits and raw callbacks stay empty.
  SaveFormatDialogs formats;
  static_assert(sizeof(RawFileLayout) == sizeof(RawSaveOptions));
  std::memcpy(formats.currentRawLayout.data(), &layout, sizeof layout);
  CSaveDlg dialog(Edition::kStandard, profile, 16, QString(), std::move(formats), owner);
  dialog.SetFilters({{QStringLiteral("DNG (*.dng)"), QStringLiteral("*.dng")},
                     {QStringLiteral("RAW (*.raw)"), QStringLiteral("*.raw")},
                     {xlate_qstring("61442"), QStringLiteral("*.*")}});
  dialog.UpdateDefaultName(QString::fromStdString(GetTitleExtSetting(profile, "rawsave", "dng")));
  if (dialog.exec() != QDialog::Accepted || dialog.Path().isEmpty()) return std::nullopt;
  RawCaptureTarget target;
  target.path = dialog.Path().toStdString();
  target.info = dialog.Options();
  // The caller's layout is the starting value and remains for DNG; the dialog's own layout
  // replaces it only when the raw format was chosen.
  target.layout = layout;
  if (dialog.Format() == kSaveFormatRaw) std::memcpy(&target.layout, dialog.RawLayout().data(), sizeof target.layout);
  return target;
}

}  // namespace kestrix
