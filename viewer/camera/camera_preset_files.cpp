/*
 * Moves preset lists between memory and disk, leaving the byte layout, owner check and CRC to the
 * shared codec and keeping only file handling here. Reading checks the file's size before handing
 * its bytes to the codec; writing builds the complete image before the target is touched. Both
 * answer int32_t codes, which PresetErrorKey turns into text keys for the warning box.
 */
#include "camera_preset_files.h"
#include "utf16_units.h"

#include <QFile>

#include <new>

#include "message_box_sink.h"
#include "replace_file.h"
#include "win/text.h"
#include "xlate_qt.h"

namespace kestrix::camera {

int32_t ReadPresetFile(const QString& path, std::u16string_view ownerName, std::vector<PresetRecord>& list) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return kPresetCannotOpen;
  // The length in 64 bits and bounded before anything is read or allocated: a
  // 32-bit count would wrap above 4 GiB and let a huge file pass as a small one.
  const qint64 length = file.size();
  // An empty file opens normally, so it answers the format code here and not kPresetCannotOpen.
  if (length <= 0 || uint64_t(length) > kPresetFileMaxBytes) return ostrel::kPresetBadFormat;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (file.read(reinterpret_cast<char*>(bytes.data()), length) != length) return ostrel::kPresetBadFormat;
  return ostrel::ReadPresetBlob(bytes, ownerName, list);
}

int32_t WritePresetFile(const QString& path, std::u16string_view ownerName, std::span<const PresetRecord> list) {
  std::vector<uint8_t> image;
  try {
    // Only building the image is inside the try: when memory runs out, the function returns before
    // ReplaceFileWith and the old file is untouched.
    image = ostrel::WritePresetBlob(list, ownerName);
  } catch (const std::bad_alloc&) {
    return kPresetNoMemory;
  }
  const bool written = ReplaceFileWith(
      QFile::encodeName(path).toStdString(),
      std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  return written ? 0 : kPresetCannotOpen;
}

QString PresetRecordName(const PresetRecord& record) {
  return QStringOfUnits(win::ReadUtf16Le(std::span<const uint8_t>(record.data(), 256)));
}

void SetPresetRecordName(PresetRecord& record, const QString& name) {
  // 127 units take 254 of the 256 bytes, so at least one zero unit always ends a name written
  // here.
  win::WriteUtf16LeField(name.left(127).toStdU16String(), std::span<uint8_t>(record.data(), 256));
}

const char* PresetErrorKey(int32_t code) {
  switch (code) {
    case kPresetEmptyName: return "ids_errnullname";
    case kPresetSameName: return "ids_errsamename";
    case kPresetCannotOpen: return "ids_erropenfile";
    case ostrel::kPresetBadFormat: return "ids_errfileformat";
    case ostrel::kPresetOtherProduct: return "ids_errmsgproduct";
    case ostrel::kPresetOtherUsbVariant: return "ids_errusb";
    case ostrel::kPresetOtherWbMode: return "ids_errmode";
    default: return "ids_errgeneric";
  }
}

void ShowPresetError(QWidget* parent, int32_t code) {
  ShowMessageBox(parent, xlate_qstring(PresetErrorKey(code)), MessageIcon::Warning);
}

}  // namespace kestrix::camera
