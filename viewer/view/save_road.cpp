#include "view/save_road.h"

#include <algorithm>
#include <cctype>

#include "auto_save_path.h"
#include "imaging/image_info.h"

namespace kestrix {

namespace {

// The extension of the path's file name, lower case, without its dot ("" for none).
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool IsFitsPath(const std::string& path, Edition edition) {
  const std::string ext = ExtensionOf(path);
  return ext == "fits" || (ext == "fit" && edition == Edition::kAstronomy);
}


void FillColourCount(Dib& picture) {
  BITMAPINFOHEADER& h = picture.header();
  if (h.biClrUsed == 0) h.biClrUsed = DibPaletteCount(picture);
}

std::string Text(const SaveDibRoad& road, const char* key) { return road.text ? road.text(key) : std::string(); }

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

int SaveFits(const std::string& path, const Dib& picture, const ImageInfo* info, SaveDibFlags flags,
             const SaveDibRoad& road) {
  CaptureInfo capture;
  CopyImageInfoToCaptureInfo(capture, info);
  const bool timed = flags.exposureFromCapture && capture.exposureNumerator > 0 && capture.exposureDenominator > 0;
  const double exposure = timed ? double(capture.exposureNumerator) / double(capture.exposureDenominator) : 0.0;
  if (road.saveFits && road.saveFits(path, picture, flags.bayerFits, capture, exposure) == 0) return kSavedPicture;
  Fail(road, path, flags.automatic, nullptr);
  return kSaveFailed;
}

}  // namespace

std::string ChooseMeasurementExtension(uint32_t size, bool useSavedFormat, const MeasurementExtensionChoice& choice) {
  const std::string& first = useSavedFormat ? choice.savedExtension : choice.currentExtension;
  for (const std::string* ext : {&first, &choice.currentExtension}) {
    if (!ext->empty() && CanEmbedMeasurementData(*ext, size)) return "." + *ext;
  }
  return "." + MeasurementFallbackExtension(choice.astronomy, size);
}

int SaveDibToFile(std::string& path, Dib& picture, ImageInfo* info, SaveDibFlags flags, const SaveDibRoad& road) {
  if (!picture) return kSaveFailed;
  FillColourCount(picture);
  if (IsFitsPath(path, road.edition)) return SaveFits(path, picture, info, flags, road);

  const uint32_t size = info != nullptr && info->measurementBlock != nullptr ? info->measurementSize : 0;
  if (flags.automatic && !flags.keepName && ExtensionOf(path).empty()) {
    std::string ext = road.extensions.currentExtension;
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

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (tail.size() > text.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

}  // namespace

bool ConfirmQuickSaveName(std::string& path, bool showRenameDialog, const QuickSaveRenameAsk& ask) {
  if (!showRenameDialog || !ask) return true;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = path.substr(folder.size());
  const size_t dot = file.find_last_of('.');
  QuickSaveName shown{file.substr(0, dot), dot == std::string::npos ? std::string() : file.substr(dot)};
  const std::optional<QuickSaveName> entered = ask(shown);
  if (!entered) return false;
  std::string result = folder + entered->name;
  const std::string bare = entered->extension.substr(std::min(entered->extension.find_first_not_of('.'),
                                                              entered->extension.size()));
  if (!bare.empty() && !EndsWithNoCase(result, "." + bare)) {
    while (!result.empty() && result.back() == '.' && result.size() > folder.size()) result.pop_back();
    result += "." + bare;
  }
  path = result;
  return true;
}

}  // namespace kestrix
