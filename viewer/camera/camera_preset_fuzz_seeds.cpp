// Writes the seed corpora of the preset file fuzz targets from the tests' fixture
// writers: camera_preset_file_fuzz_seeds <source>/fuzz/corpus
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <vector>

#include "base/plbase/preset_blob_test_writer.h"
#include "device_preset_file.h"
#include "roi_presets.h"

namespace {

// Creates the folder with its parents when needed, then writes `first` ahead of the blob, so the
// blob begins at offset 1 of the seed file. False means that the file did not open or the blob's
// bytes were not all accepted.
bool Put(const QString& folder, const char* name, uint8_t first, const std::vector<uint8_t>& bytes) {
  QDir().mkpath(folder);
  QFile file(folder + QLatin1Char('/') + QLatin1String(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(reinterpret_cast<const char*>(&first), 1);
  return file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    // 2 marks a wrong call; the end of main answers 1 when a seed could not be written.
    return 2;
  }
  const QString corpus = QString::fromLocal8Bit(argv[1]);
  using ostrel::preset_testing::Blob;
  using ostrel::preset_testing::kSizes;
  using ostrel::preset_testing::PatternRecord;
  bool ok = true;
  const QString files = corpus + QStringLiteral("/camera_preset_file_fuzz");
  for (int v : {1, 6, 9, 11, 14, 15}) {
    Blob blob;
    blob.version = v;
    blob.records = {PatternRecord(kSizes[v - 1], u"first"), PatternRecord(kSizes[v - 1], u"second")};
    // With &= the call on the right always runs, so one failed file does not stop the others,
    // while `ok` stays false from then on.
    ok &= Put(files, ("version" + std::to_string(v)).c_str(), 0, blob.Bytes());
  }
  ok &= Put(files, "empty", 0, Blob{}.Bytes());
  Blob wb;
  wb.name = u"TestCam@WBRGB";
  ok &= Put(files, "wbrgb_owner", 1, wb.Bytes());

  const QString json = corpus + QStringLiteral("/device_preset_json_fuzz");
  kestrix::camera::DevicePreset preset;
  preset.name = QStringLiteral("Day");
  preset.hue = 40;
  preset.aexpo = 1;
  // One preset has a few fields set and the other keeps its defaults, so the seed holds both
  // shapes.
  std::vector<uint8_t> two = kestrix::camera::FormatDevicePresets(
      std::vector<kestrix::camera::DevicePreset>{preset, kestrix::camera::DevicePreset{}});
  ok &= Put(json, "two", 0, two);
  // Cuts the first 16 bytes off the formatted text, which must therefore be at least that long.
  two.erase(two.begin(), two.begin() + 16);
  ok &= Put(json, "two_without_id", 1, two);
  ok &= Put(json, "empty", 1, {'[', ']'});

  // The ROI target reads without a leading choice byte: write whole blobs.
  const QString roi = corpus + QStringLiteral("/roi_preset_blob_fuzz");
  using kestrix::camera::RoiPreset;
  // The list mixes a name with an ampersand, a second entry whose fifth value is 1, and an entry
  // of zeros.
  const std::vector<RoiPreset> rois = {{0, 0, 200, 100, 0, QStringLiteral("a & b")},
                                       {8, 8, 248, 400, 1, QStringLiteral("tall")},
                                       {0, 0, 0, 0, 0, QStringLiteral("none")}};
  // Works like Put but without the leading byte; a failed open skips the write through the &&.
  auto putWhole = [&](const char* name, const std::vector<uint8_t>& bytes) {
    QDir().mkpath(roi);
    QFile file(roi + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
  };
  ok &= putWhole("three", kestrix::camera::WriteRoiPresetBlob(rois, QStringLiteral("SimCam"), 1));
  ok &= putWhole("empty", kestrix::camera::WriteRoiPresetBlob({}, QStringLiteral("SimCam"), 1));
  // The same list and camera name as "three", with only the last argument changed from 1 to 0.
  ok &= putWhole("other_index", kestrix::camera::WriteRoiPresetBlob(rois, QStringLiteral("SimCam"), 0));
  return ok ? 0 : 1;
}
