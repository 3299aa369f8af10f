// The camera preset file reader on arbitrary bytes, as a file, for several camera
// owner names (the first byte chooses one): what it accepts must write and read back
// as the same number of records, and a refusal must leave the list alone.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera_preset_files.h"

namespace {

const char16_t* const kOwners[] = {u"TestCam", u"TestCam@WBRGB", u"Cam(USB3.0)", u"Cam(USB2.0)", u""};

QString AsFile(int fd, const uint8_t* data, size_t size) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("preset", 0);
  if (size < 1 || fd < 0) return 0;
  const std::u16string owner = kOwners[data[0] % std::size(kOwners)];
  const QString path = AsFile(fd, data + 1, size - 1);
  std::vector<kestrix::camera::PresetRecord> list(1);
  list[0][0] = 'k';
  if (kestrix::camera::ReadPresetFile(path, owner, list) != 0) {
    if (list.size() != 1 || list[0][0] != 'k') std::abort();
    return 0;
  }
  const std::vector<uint8_t> again = ostrel::WritePresetBlob(list, owner);
  std::vector<kestrix::camera::PresetRecord> back;
  if (ostrel::ReadPresetBlob(again, owner, back) != 0 || back.size() != list.size()) std::abort();
  return 0;
}
