#pragma once
// The save road of the image view: which file extension carries the view's
// measurement block, and the one routine that writes a picture to a file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "imaging/capture_info.h"
#include "imaging/dib.h"
#include "imaging/edition.h"
#include "rastio/image_info.h"

namespace kestrix {

// The extensions (without dots) the choice starts from: the format the user saved
// last ("titleext" "save") and the application's current save format.
struct MeasurementExtensionChoice {
  bool astronomy = false;
  std::string savedExtension;
  std::string currentExtension;
};

// An extension, with its dot, that can carry a measurement block of `size` bytes: the
// saved format's (when `useSavedFormat`, else the current one's), then the current
// format's, the first that carries the block; when neither does, ".png" in the
// astronomy edition, else ".jpg" while the block fits in JPEG and ".tif" beyond, so
// a large block is never dropped.
std::string ChooseMeasurementExtension(uint32_t size, bool useSavedFormat, const MeasurementExtensionChoice& choice);

// The result codes of SaveDibToFile; bit 1 means the picture was saved, bit 0 that its
// measurement block went with it.
inline constexpr int kSaveFailed = 0;       // a message was shown
inline constexpr int kSavedPicture = 2;     // without the measurement block
inline constexpr int kSavedWithBlock = 3;   // with it
inline constexpr int kSaveChooseAgain = 4;  // the reminder: pick another name or format
inline constexpr int kSaveCancelled = 8;    // the reminder: cancel

// What SaveDibToFile writes with and asks.
struct SaveDibRoad {
  Edition edition = Edition::kStandard;
  bool autoBmp = false;          // "Auto" "BMP": a BMP name stays even with a block
  bool remindSaveNotSft = true;  // "Settings" "RemindSaveNotSft"
  MeasurementExtensionChoice extensions;
  // SaveImageFile: non-zero when written; a failure may leave its text in the record.
  std::function<int(const std::string& path, const Dib& picture, ImageInfo* info)> saveImage{};
  // The FITS writers (Bayer frames or pictures): 0 when written.
  std::function<int(const std::string& path, const Dib& picture, bool bayer, const CaptureInfo& capture,
                    double exposureSeconds)>
      saveFits{};
  // The reminder that the format drops the block (with its size): 3 pick another,
  // 2 cancel, anything else saves without the block.
  std::function<int(uint32_t size)> reminder{};
  std::function<void(const std::string& text)> warn{};  // a warning box
  std::function<std::string(const char* key)> text{};   // a language text
};

// How the caller saves: the exposure of the record goes into FITS files; an
// automatic name keeps its extension (`keepName`) or gets one; `bayerFits` writes a
// raw frame; `automatic` names the quick-save failure text.
struct SaveDibFlags {
  bool exposureFromCapture = false;
  bool keepName = false;
  bool bayerFits = false;
  bool automatic = false;
};

// Writes `picture` to `path` (which may gain an extension) with the metadata record
// `info` (may be null), answering one of the codes above.
int SaveDibToFile(std::string& path, Dib& picture, ImageInfo* info, SaveDibFlags flags, const SaveDibRoad& road);

// The quick-save rename dialog's two fields: the file name without its extension and
// the extension (with its dot as shown; the user may type it with or without).
struct QuickSaveName {
  std::string name;
  std::string extension;
};
// Runs the dialog on what it shows; none when the user cancelled.
using QuickSaveRenameAsk = std::function<std::optional<QuickSaveName>(const QuickSaveName& shown)>;

// "QuickSave" "ShowRenameDlg": lets the user rename the quick-save file. The new path
// is the folder, the entered name and the entered extension (unless the name already
// ends in it) with exactly one dot before it. False when cancelled; the path stays.
bool ConfirmQuickSaveName(std::string& path, bool showRenameDialog, const QuickSaveRenameAsk& ask);

}  // namespace kestrix
