/*
 * Settles the extension, folder and name a picture is saved under, then hands it to one of three
 * writers: raw, FITS or the image-file library. A quick save reserves an automatic path, may let
 * the user rename it, and ends in SaveDibToFile. The Save As dialog only gathers choices and
 * copies them into the record, leaving the write to its caller. The size of the measurement block
 * steers most decisions, since not every format can carry it. Files, messages and dialogs are
 * reached through callbacks in the road structs, most of which are tested before use.
 */
#include "view/save_road.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "auto_save_path.h"
#include "imaging/image_info.h"
#include "rastio/rastio.h"

namespace kestrix {

// A dot inside a folder name does not count: "/a.b/c" gives "", and so does a name ending in a
// dot. The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
std::string LowerExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

namespace {

std::string ExtensionOf(const std::string& path) { return LowerExtensionOf(path); }

// "fit" counts as FITS only in the astronomy edition; in the standard edition such a name goes on
// to the raw writer or the image-file library.
bool IsFitsPath(const std::string& path, Edition edition) {
  const std::string ext = ExtensionOf(path);
  return ext == "fits" || (ext == "fit" && edition == Edition::kAstronomy);
}


// This changes the caller's header, which is why SaveDibToFile takes the picture as non-const. A
// count that is already set is kept.
void FillColourCount(Dib& picture) {
  BITMAPINFOHEADER& h = picture.header();
  if (h.biClrUsed == 0) h.biClrUsed = DibPaletteCount(picture);
}

std::string Text(const SaveDibRoad& road, const char* key) { return road.text ? road.text(key) : std::string(); }

// The automatic text is used as it stands, without the path. The other has its first "%s" replaced
// by plain string editing, so percent signs within the path have no effect.
void Fail(const SaveDibRoad& road, const std::string& path, bool automatic, const char* libraryText) {
  std::string message;
  if (automatic) {
    message = Text(road, "ids_savefilefail3");
  } else {
    message = Text(road, "ids_savefilefail2");
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, path);
  }
  if (libraryText != nullptr && *libraryText != '\0') message += std::string("\r\n") + libraryText;
  if (road.warn) road.warn(message);
}

// The exposure is numerator over denominator in seconds, so 1 and 200 give 0.005; it is 0.0 unless
// the flag is set and both parts are positive. The writer answers 0 for success, the reverse of
// `saveImage`. The result is kSavedPicture even when the record holds a block.
int SaveFits(const std::string& path, const Dib& picture, const ImageInfo* info, SaveDibFlags flags,
             const SaveDibRoad& road) {
  CaptureInfo capture;
  CopyImageInfoToCaptureInfo(capture, info);
  const bool timed = flags.exposureFromCapture && capture.exposureNumerator > 0 && capture.exposureDenominator > 0;
  const double exposure = timed ? double(capture.exposureNumerator) / double(capture.exposureDenominator) : 0.0;
  if (road.saveFits && road.saveFits(path, picture, flags.bayerFits, capture, exposure, road.fits) == 0)
    return kSavedPicture;
  Fail(road, path, flags.automatic, nullptr);
  return kSaveFailed;
}

// A raw picture under a name other than ".dng" (standard edition): the samples in the
// program's raw file, with the road's layout and the record's exposure and gain.
int SaveRaw(const std::string& path, const Dib& picture, const ImageInfo* info, SaveDibFlags flags,
            const SaveDibRoad& road) {
  // The writer takes the record by reference, so a null `info` is replaced by an empty one.
  const ImageInfo none{};
  if (road.saveRaw && road.saveRaw(path, picture, info != nullptr ? *info : none, road.raw)) return kSavedPicture;
  Fail(road, path, flags.automatic, nullptr);
  return kSaveFailed;
}

}  // namespace

// With `useSavedFormat` false both passes test the current extension. If "bmp" was saved last but
// cannot carry the block and the current "png" can, the answer is ".png".
std::string ChooseMeasurementExtension(uint32_t size, bool useSavedFormat, const MeasurementExtensionChoice& choice) {
  const std::string& first = useSavedFormat ? choice.savedExtension : choice.currentExtension;
  for (const std::string* ext : {&first, &choice.currentExtension}) {
    if (!ext->empty() && CanEmbedMeasurementData(*ext, size)) return "." + *ext;
  }
  return "." + MeasurementFallbackExtension(choice.astronomy, size);
}

// The order of the branches matters: raw frames leave before the header is touched, and FITS names
// leave before the block is looked at, so neither brings up the reminder.
int SaveDibToFile(std::string& path, Dib& picture, ImageInfo* info, SaveDibFlags flags, const SaveDibRoad& road) {
  if (!picture) return kSaveFailed;
  // Before the colour count: a raw frame's header is written as it stands.
  if (IsRawPicture(picture) && road.edition == Edition::kStandard && !IsFitsPath(path, road.edition) &&
      ExtensionOf(path) != "dng")
    return SaveRaw(path, picture, info, flags, road);
  FillColourCount(picture);
  if (IsFitsPath(path, road.edition)) return SaveFits(path, picture, info, flags, road);

  // A size without a block pointer counts as no block.
  const uint32_t size = info != nullptr && info->measurementBlock != nullptr ? info->measurementSize : 0;
  // Only an automatic name without an extension gets one; "shot" with the current format "jpg"
  // becomes "shot.jpg".
  if (flags.automatic && !flags.keepName && ExtensionOf(path).empty()) {
    std::string ext = road.extensions.currentExtension;
    // With `autoBmp` set, "bmp" stays even if it cannot carry the block, and the reminder below
    // then applies. substr(1) takes off the dot, which is put back when the path is extended.
    if (size != 0 && !(ext == "bmp" && road.autoBmp) && !CanEmbedMeasurementData(ext, size)) {
      ext = ChooseMeasurementExtension(size, false, road.extensions).substr(1);
    }
    if (!ext.empty()) path += "." + ext;
  }
  const auto save = [&] { return road.saveImage && road.saveImage(path, picture, info) != 0; };
  if (size != 0) {
    if (CanEmbedMeasurementDataByFormat(ExtensionOf(path), size)) {
      if (save()) return kSavedWithBlock;
      Fail(road, path, flags.automatic, nullptr);
      return kSaveFailed;
    }
    // Without the reminder, or on an answer other than 2 or 3, control falls through to the plain
    // save, which reports kSavedPicture although the record still points to the block.
    if (road.remindSaveNotSft && road.reminder) {
      const int answer = road.reminder(size);
      if (answer == 3) return kSaveChooseAgain;
      if (answer == 2) return kSaveCancelled;
    }
  }
  if (save()) return kSavedPicture;
  Fail(road, path, flags.automatic, info != nullptr ? info->errorText : nullptr);
  return kSaveFailed;
}

namespace {

// The length test must come first: std::equal reads as many characters from `text` as `tail` has.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (tail.size() > text.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

}  // namespace

// Without a dialog the name is accepted unchanged.
bool ConfirmQuickSaveName(std::string& path, bool showRenameDialog, const QuickSaveRenameAsk& ask) {
  if (!showRenameDialog || !ask) return true;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = path.substr(folder.size());
  const size_t dot = file.find_last_of('.');
  // The split is at the last dot, so "a.b.jpg" shows as "a.b" and ".jpg". Without a dot, npos
  // makes the first substr take the whole name.
  QuickSaveName shown{file.substr(0, dot), dot == std::string::npos ? std::string() : file.substr(dot)};
  const std::optional<QuickSaveName> entered = ask(shown);
  if (!entered) return false;
  std::string result = folder + entered->name;
  // Leading dots are dropped, so "jpg" and "..jpg" both give "jpg". The min turns npos, found for
  // an empty or all-dot entry, into the length, as substr would throw beyond it.
  const std::string bare = entered->extension.substr(std::min(entered->extension.find_first_not_of('.'),
                                                              entered->extension.size()));
  // "photo.JPG" with "jpg" stays, "photo.jpg" with "png" becomes "photo.jpg.png", and "photo.."
  // with "jpg" becomes "photo.jpg". The size test keeps the dot stripping out of the folder part.
  if (!bare.empty() && !EndsWithNoCase(result, "." + bare)) {
    while (!result.empty() && result.back() == '.' && result.size() > folder.size()) result.pop_back();
    result += "." + bare;
  }
  path = result;
  return true;
}

namespace fs = std::filesystem;

std::string QuickSaveFolder(const QuickSaveRoad& q, bool quiet) {
  std::string folder = q.folderSetting;
  if (folder.empty()) folder = q.documents.empty() ? std::string(".") : q.documents + "/" + q.productFolder;
  // The error_code overloads report file system failures here instead of throwing.
  std::error_code error;
  fs::create_directories(folder, error);  // an existing folder is no error
  if (error || !fs::is_directory(folder, error)) {
    if (!quiet && q.road.warn) q.road.warn(Text(q.road, "ids_savefilefail3"));
    return {};
  }
  return folder;
}

void DropReservedName(const std::string& path) {
  std::error_code error;
  // On an error file_size answers the largest value rather than 0, so a file whose size cannot be
  // read is kept.
  if (fs::exists(path, error) && fs::file_size(path, error) == 0) fs::remove(path, error);
}

// `request` is a copy, so the fields filled here do not reach the caller. The returns before the
// save leave `savedCode` untouched, so the caller must give it a starting value.
std::optional<std::string> QuickSaveUnderAutomaticName(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block,
                                                       AutoSaveRequest request, bool exposureFromCapture,
                                                       const QuickSaveRoad& q, int* savedCode) {
  if (!picture || !q.buildPath) return std::nullopt;
  request.folder = QuickSaveFolder(q);
  if (request.folder.empty()) return std::nullopt;
  request.measurement_size = uint32_t(block.size());
  request.deep_colour = DibIsDeep(picture);
  // A raw picture takes the raw file's extension, which names the writer it goes to.
  request.raw = IsRawPicture(picture);
  const std::optional<std::string> reserved = q.buildPath(request);
  if (!reserved) return std::nullopt;
  std::string path = *reserved;
  if (!ConfirmQuickSaveName(path, q.showRename, q.rename)) {
    DropReservedName(*reserved);
    return std::nullopt;
  }
  // After a rename the reserved file is dropped before the save, so a failure further down has
  // only an unrenamed one to clear.
  if (path != *reserved) DropReservedName(*reserved);
  // The record names the format of the file it came from; a name of another format
  // is written in that format, with its default options.
  if (info.FormatNumber() != Rastio_GetExtFmt(path.c_str())) std::memset(info.formatOptions, 0, sizeof info.formatOptions);
  // The record borrows the vector's storage for the save only. Both fields are cleared afterwards,
  // so no pointer remains that would dangle once `block` changes.
  info.measurementBlock = block.empty() ? nullptr : block.data();
  info.measurementSize = uint32_t(block.size());
  info.saveFlag = 1;
  const int result = SaveDibToFile(
      path, picture, &info, {.exposureFromCapture = exposureFromCapture, .keepName = true, .automatic = true}, q.road);
  info.measurementBlock = nullptr;
  info.measurementSize = 0;
  if (savedCode != nullptr) *savedCode = result;
  // Codes 2 and 3 have this bit; 0, 4 and 8 do not. A reminder answered with "pick another"
  // therefore ends the quick save without a second try. `keepName` left `path` unchanged, so the
  // comparison with the reserved name still holds.
  if ((result & kSavedPicture) == 0) {
    if (path == *reserved) DropReservedName(*reserved);
    return std::nullopt;
  }
  if (q.saved) q.saved(path);
  return path;
}

// BI_RGB is 0, so any other compression value counts as raw; an empty picture does not.
bool IsRawPicture(const Dib& picture) { return picture && picture.header().biCompression != 0; }

std::vector<SaveAsFilter> SaveAsFilters(Edition edition, const Dib& picture, uint32_t measurementSize,
                                        const std::string& allSupported, const std::string& allFiles) {
  std::vector<SaveAsFilter> filters;
  std::string every;
  const auto collect = [&every](const std::string& patterns) { every += (every.empty() ? "" : ";") + patterns; };
  // An empty picture skips the loop, leaving only the closing entries.
  for (uint32_t format = 0; format < 20 && picture; ++format) {
    if (format == RASTIO_FMT_TFT && edition == Edition::kAstronomy) continue;
    const RASTIO_FMTINFO* fmt = Rastio_GetFmtInfo(format);
    if (fmt == nullptr || fmt->displayName == nullptr) continue;
    // The library is asked with a zeroed record holding just the format and block size, so a
    // format may be offered for a small block and left out for a large one.
    ImageInfo options;
    std::memset(&options, 0, sizeof options);
    options.SetFormatNumber(format);
    options.measurementSize = measurementSize;
    if (Rastio_CanSave(&picture.header(), &options) == 0) continue;
    std::string patterns;
    for (const RASTIO_EXTFMT* e = Rastio_ExtFmt(); e->extension != nullptr; ++e) {
      if (e->format == format) patterns += (patterns.empty() ? "*." : ";*.") + std::string(e->extension);
    }
    if (patterns.empty()) continue;
    filters.push_back({std::string(fmt->displayName) + " (" + patterns + ")", patterns});
    collect(patterns);
  }
  const bool raw = IsRawPicture(picture);
  if (edition == Edition::kAstronomy) {
    filters.push_back({"FITS (*.fit;*.fits)", "*.fit;*.fits"});
    collect("*.fit;*.fits");
  } else if (raw) {
    // These patterns are not collected, since the all-supported entry is left out for this case.
    filters.push_back({"RAW (*.raw)", "*.raw"});
  }
  if (!(raw && edition == Edition::kStandard)) filters.push_back({allSupported, every});
  filters.push_back({allFiles, "*.*"});
  return filters;
}

// The offsets are tied to the layout of ImageInfo and must follow any change to it. Bytes outside
// the ranges, such as byte 10, keep their value in `to`; the last three ranges join up to cover
// 1724 to 1763.
void CopySaveAsChoices(ImageInfo& to, const ImageInfo& chosen) {
  auto* out = reinterpret_cast<uint8_t*>(&to);
  const auto* in = reinterpret_cast<const uint8_t*>(&chosen);
  constexpr std::pair<size_t, size_t> kRanges[] = {{0, 8},   {8, 2},     {11, 4},
                                                   {1724, 20}, {1744, 16}, {1760, 4}};
  for (const auto& [at, length] : kRanges) std::memcpy(out + at, in + at, length);
}

int RunSaveAsDialog(const Dib& picture, std::string& path, ImageInfo* info, const SaveAsDialogRoad& road,
                    SaveAsChoice* chosen) {
  if (!road.ask) return 0;
  const uint32_t size = info != nullptr && info->measurementBlock != nullptr ? info->measurementSize : 0;
  const bool raw = IsRawPicture(picture);
  SaveAsRequest request;
  const size_t slash = path.find_last_of('/');
  request.folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  request.suggestedName = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string& name = request.suggestedName;
  const size_t dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const bool carries = size == 0 || CanEmbedMeasurementData(ExtensionOf(name), size);
  // The suggestion changes to a format that carries the block, so "scan.bmp" may become
  // "scan.jpg". An empty name stays empty.
  if (!carries && !name.empty()) name = stem + ChooseMeasurementExtension(size, true, road.extensions);
  if (size == 0 && ExtensionOf(name) == "dng") name = stem;
  const uint32_t bits = picture ? uint32_t(picture.bitCount()) : 8u;
  // Above 32 bits three channels are assumed: 48 gives 16 and 96 gives 32, while 24 and 32 give 8.
  // A raw frame's bit count is taken as it is.
  request.bitsPerChannel = raw ? int(bits) : bits > 32 ? int(bits / 3) : 8;
  request.filters = SaveAsFilters(road.edition, picture, size, road.allSupportedText, road.allFilesText);
  if (raw) {
    // Only the word before the first space is the extension; without a space, find gives npos and
    // the whole setting is used.
    const std::string word = road.rawSaveSetting.substr(0, road.rawSaveSetting.find(' '));
    request.defaultExtension = word.empty() ? road.defaultRawExtension : word;
  } else if (!carries) {
    request.defaultExtension = ChooseMeasurementExtension(size, true, road.extensions).substr(1);
  }
  const std::optional<SaveAsChoice> choice = road.ask(request);
  // An empty path counts as cancel, and `path`, `info` and `chosen` are still untouched here.
  if (!choice || choice->path.empty()) return 0;
  if (info != nullptr) CopySaveAsChoices(*info, choice->options);
  path = choice->path;
  const std::string extension = ExtensionOf(path);
  // "tft" is not remembered, and raw extensions have their own key, so saving a raw frame does not
  // replace the extension remembered for ordinary pictures.
  if (road.rememberExtension && !extension.empty() && extension != "tft") {
    road.rememberExtension(extension == "dng" || extension == "raw" ? "rawsave" : "save", extension);
  }
  if (chosen != nullptr) *chosen = *choice;
  return 1;
}

}  // namespace kestrix
