#pragma once
// The save road of the image view: which file extension carries the view's
// measurement block, and the one routine that writes a picture to a file.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auto_save_path.h"
#include "imaging/capture_info.h"
#include "imaging/dib.h"
#include "imaging/edition.h"
#include "imaging/fits_files.h"
#include "imaging/raw_save_options.h"
#include "rastio/image_info.h"

namespace kestrix {

// The extension of the path's file name, lower case, without its dot ("" for none).
std::string LowerExtensionOf(const std::string& path);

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
                    double exposureSeconds, const FitsSaveOptions& options)>
      saveFits{};
  // What the FITS writers are given: the stored stretch, or the Save As dialog's choice.
  FitsSaveOptions fits{0, 1};
  // The program's raw file writer, for raw pictures of the standard edition saved
  // under any name but ".dng": true when every byte was written.
  std::function<bool(const std::string& path, const Dib& frame, const ImageInfo& info, const RawSaveOptions& layout)>
      saveRaw{};
  // The layout it writes: the application's raw layout, or the Save As dialog's.
  RawSaveOptions raw = DefaultRawSaveOptions();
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
// `info` (may be null), answering one of the codes above. A raw picture in the
// standard edition goes to ".dng" through the image-file library and under any other
// name to the raw writer; a raw file holds no measurement block.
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

// Where and under which name quick saves go, and how they are written.
struct QuickSaveRoad {
  std::string folderSetting;  // "QuickSave" "Path"
  std::string documents;      // the user's Documents folder; empty when unknown
  std::string productFolder;  // the product's folder name under it
  // BuildAutoSavePath: the reserved path, or none.
  std::function<std::optional<std::string>(const AutoSaveRequest& request)> buildPath{};
  bool showRename = false;  // "QuickSave" "ShowRenameDlg"
  QuickSaveRenameAsk rename{};
  SaveDibRoad road;
  std::function<void(const std::string& path)> saved{};  // the recent list and the notice
};

// The folder quick saves go to, made with its parents when missing: the setting, else
// the product's folder in the Documents folder, else the current folder. Empty when
// it cannot be made (the road's warning "ids_savefilefail3" was shown unless `quiet`).
std::string QuickSaveFolder(const QuickSaveRoad& q, bool quiet = false);

// Removes the empty file BuildAutoSavePath reserved under `path`, if it is still empty.
void DropReservedName(const std::string& path);

// Writes `picture` with `info` and `block` (may be empty) into the quick-save folder
// under the automatic name `request` asks for (its folder, size and colour depth are
// filled here), after the rename dialog; the path written, or none (no folder, no
// name, cancelled or failed). A reserved name the user renamed or cancelled is not
// left behind as an empty file. `savedCode` takes SaveDibToFile's code.
std::optional<std::string> QuickSaveUnderAutomaticName(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block,
                                                       AutoSaveRequest request, bool exposureFromCapture,
                                                       const QuickSaveRoad& q, int* savedCode = nullptr);

// ---- The Save As dialog ----

// One file type of the dialog: its text and its patterns ("*.jpg;*.jpeg").
struct SaveAsFilter {
  std::string name;
  std::string patterns;
  bool operator==(const SaveAsFilter&) const = default;
};

// A raw picture: a frame of samples, not a bitmap (its header's compression is set).
bool IsRawPicture(const Dib& picture);

// The file types offered for `picture`: every image-file format 0..19 (16, TFT, not in
// the astronomy edition) that can write it with a block of `measurementSize` bytes,
// then FITS (astronomy) or RAW (a raw picture, standard edition), then
// `allSupported` of every pattern so far (not for a standard raw picture), last
// `allFiles` ("*.*").
std::vector<SaveAsFilter> SaveAsFilters(Edition edition, const Dib& picture, uint32_t measurementSize,
                                        const std::string& allSupported, const std::string& allFiles);

// What the dialog opens with.
struct SaveAsRequest {
  std::string folder;         // the suggested path's folder ("" none)
  std::string suggestedName;  // its file name
  int bitsPerChannel = 8;
  std::vector<SaveAsFilter> filters;
  std::string defaultExtension;  // without its dot; "" none
};

// What the user chose: the path, the dialog's record (format number, that format's
// options, the TFT form and ratio) and the FITS and raw-file options.
struct SaveAsChoice {
  std::string path;
  ImageInfo options{};
  FitsSaveOptions fits{0, 1};
  std::array<uint8_t, 20> rawLayout{};
};

struct SaveAsDialogRoad {
  Edition edition = Edition::kStandard;
  MeasurementExtensionChoice extensions;
  std::string rawSaveSetting;       // "titleext" "rawsave"
  std::string defaultRawExtension;  // the application's, when that is empty
  std::string allSupportedText;     // "ids_allsupported"
  std::string allFilesText;         // the framework's "All Files (*.*)"
  // Runs the dialog; none when cancelled.
  std::function<std::optional<SaveAsChoice>(const SaveAsRequest& request)> ask{};
  // Remembers the chosen extension under "titleext" `key` ("save" or "rawsave").
  std::function<void(const char* key, const std::string& extension)> rememberExtension{};
};

// The dialog's choices copied into a metadata record, at the bytes the image-file
// library keeps them: the format number and its options (0, 4, 8, 9, 11-14), the TFT
// form, ratio and three more words (1724-1743), 16 bytes at 1744 and a word at 1760.
void CopySaveAsChoices(ImageInfo& to, const ImageInfo& chosen);

// Runs the Save As dialog for `picture` suggesting `path`; on OK the chosen path
// replaces it and the choices go into `info` (may be null) and `chosen` (may be
// null). 1 on OK, 0 on cancel.
int RunSaveAsDialog(const Dib& picture, std::string& path, ImageInfo* info, const SaveAsDialogRoad& road,
                    SaveAsChoice* chosen = nullptr);

// Everything the view's Save, Save As and quick saves need of the program.
struct ViewSaveRoad {
  SaveAsDialogRoad saveAs;
  QuickSaveRoad quick;  // its road writes every save; its `saved` is left to the caller
  int captureWithMeasurement = 1;  // "Settings" "CaptureWithMeasurement"
  std::function<void(const std::string& path)> recent{};  // the recent-file list
};

}  // namespace kestrix
