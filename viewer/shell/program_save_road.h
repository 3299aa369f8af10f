#pragma once
// The program's roads for writing pictures: SaveDibToFile's writers and questions
// (Rastio through SaveImageFile, the FITS writers, the reminder, warning boxes and
// the language texts) and the quick save of a captured still.
#include <string>

#include "capture/live_frame.h"
#include "capture/still_quick_save.h"
#include "imaging/edition.h"
#include "imaging/raw_save_options.h"
#include "save_dlg.h"
#include "view/save_road.h"

class ProfileStore;
class QWidget;

namespace kestrix {

class AutoSaveNamer;
class MetadataStore;
class RecentFileListEx;

SaveDibRoad ProgramSaveDibRoad(Edition edition, ProfileStore& profile, const MetadataStore& metadata,
                               QWidget* owner);

// The quick save of a still: the "QuickSave" settings, the user's Documents folder,
// the program's namer and rename dialog; a saved path goes to the recent-file list
// (when given) and to `notice`.
StillQuickSave ProgramStillQuickSave(Edition edition, ProfileStore& profile, const MetadataStore& metadata,
                                     const std::string& product, AutoSaveNamer* namer, RecentFileListEx* recent,
                                     QWidget* owner, std::function<void(const std::string& path)> notice);

// The FITS save dialog of a capture for a sample depth (FITS, then all files, "fit"
// by default); none when cancelled.
std::optional<FitsSaveChoice> AskCaptureFitsPath(ProfileStore& profile, int bitsPerSample, QWidget* owner);
// The Save As dialog of a RAW capture: DNG and the own raw file, the default extension
// of "titleext" "rawsave"; the raw layout the dialog's option chose. None when cancelled.
std::optional<RawCaptureTarget> AskRawCapturePath(ProfileStore& profile, const RawSaveOptions& layout,
                                                  QWidget* owner);

// The Save As dialog's "Option" dialogs of the program's own formats: the FITS
// options and the raw-file layout (starting from, and kept as, `rawLayout`).
SaveFormatDialogs ProgramSaveFormatDialogs(ProfileStore& profile, RawSaveOptions* rawLayout);

// The image views' Save, Save As and quick save: the writers above, the Save As
// dialog with the program's format list and option dialogs, the quick-save folder,
// namer and rename dialog, and the recent-file list (when given).
ViewSaveRoad ProgramViewSaveRoad(Edition edition, ProfileStore& profile, const MetadataStore& metadata,
                                 const std::string& product, AutoSaveNamer* namer, RecentFileListEx* recent,
                                 RawSaveOptions* rawLayout, QWidget* owner);

// Starts the external program with the path as its one argument (no shell between);
// false when there is none or it cannot start.
bool OpenInExternalProgram(const std::string& program, const std::string& path);

}  // namespace kestrix
