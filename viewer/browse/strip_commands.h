// The thumbnail strip's commands on the selected pictures: saving them, closing their
// windows, copying a path, showing a file's properties or folder, handing one to the
// external program, comparing them side by side, stitching, HDR merging, focus
// stacking them, making a colour composite of them and inserting them into the image
// database. User-interface thread only, but for the stitching worker, which has its
// own copies of the pictures.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browse/compare_view.h"
#include "imaging/edition.h"
#include "shell/process_selected.h"

class ProfileStore;
class QMenu;
class QWidget;

namespace kestrix {

class CMainFrame;
class CThumbnailView;

inline constexpr int kStripCmdClose = 31512;
inline constexpr int kStripCmdCloseOthers = 31513;
inline constexpr int kStripCmdDelete = 30231;
inline constexpr int kStripCmdCopyFullPath = 31098;
inline constexpr int kStripCmdCompare = 31625;
inline constexpr int kStripCmdStitch = 30244;
inline constexpr int kStripCmdHdr = 30261;
inline constexpr int kStripCmdEdf = 31078;
inline constexpr int kStripCmdComposite = 31409;

// The pictures the stitching (and HDR, focus stacking) commands take: the selected
// cells that are not live and hold a picture, or all such cells when none is
// selected, in display order, as the shell's stitching rule filters them (the first
// usable bit count fixes it for the rest). Focus stacking takes the 24-bit ones.
std::vector<OpenImageEntry> CollectMergeCandidates(const CThumbnailView& strip,
                                                   SelectionRule rule = SelectionRule::StitchOrHdr);

// The engines behind the stitching, HDR and focus-stacking commands. Unset ones take
// the program's: the options-only stitch wizard over `profile` (null: the program's
// settings), pixwork's stitching and HDR merging, the progress dialog, and the
// focus-stacking wizard with its progress dialog for open pictures.
struct StripMergeServices {
  ProfileStore* profile = nullptr;
  std::function<std::optional<StitchOptions>(QWidget* owner)> stitch_sheet;
  StitchFunction stitch;
  std::function<bool(QWidget* owner, const std::shared_ptr<StitchImageContext>& job)> run_progress;
  std::function<Dib(const std::vector<const Dib*>& pictures)> hdr;
  // Runs on the pictures with their common calibration; opens the result itself.
  std::function<void(QWidget* owner, const std::vector<OpenImageEntry>& pictures, bool captured, double resolution)>
      edf;
};

// The selected cells as comparison panes, in display order: all of one size (a live
// cell counts with the live picture's size, and only while no comparison window shows
// the live picture), two or four of them; nullopt otherwise.
std::optional<std::vector<ComparePane>> CollectCompareViews(const CThumbnailView& strip);

// The strip's context menu: resource 405, or 513 in the astronomy edition, which holds
// only the file commands (the others stay reachable by key). Each action is named by
// its command id and takes the language table's text; `enabled` gives its state (none:
// off) and `run` runs it. The "Re&port" popup lists `reportTemplates`.
QMenu* MakeStripContextMenu(QWidget* parent, Edition edition, const std::function<std::optional<bool>(int)>& enabled,
                            const std::function<void(int)>& run, const QStringList& reportTemplates = {});

// Whether a strip command is enabled; nullopt for commands that are not the strip's.
std::optional<bool> StripCommandEnabled(const CThumbnailView& strip, int command);
// Runs an enabled strip command; false for commands that are not the strip's.
// `main` (may be null) makes the comparison frame, closes tabbed windows and gets the
// finished stitching job (message 1155) and opens the HDR result.
bool RunStripCommand(CThumbnailView& strip, CMainFrame* main, int command, const StripMergeServices& merge = {});

}  // namespace kestrix
