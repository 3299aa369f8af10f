/*
 * Appends one CSV row per object to the deletion log: open the file, settle its encoding, format
 * the rows, write and flush. A failed open, write or flush ends in one shared error path, which
 * shows the message and answers false. The rows are read from the objects, so these must still be
 * alive.
 */
#include "deletion_log.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "csv_writer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

bool AppendToDeletionLog(const LayerServices& services, std::span<Mobj* const> objects) {
  if (services.deletionLogPath.isEmpty()) return true;
  QFile file(services.deletionLogPath);
  // The error number is taken before close(), which may change it; if it is still 0, the message
  // uses EIO.
  const auto fail = [&file, &services] {
    const int error = errno;
    file.close();
    ShowMessageBox(nullptr,
                   QDir::toNativeSeparators(services.deletionLogPath) + QLatin1Char('\n') +
                       QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)),
                   MessageIcon::Error);
    return false;
  };
  errno = 0;
  if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) return fail();
  bool asUtf8 = false;
  if (file.size() > 0) {
    // The file keeps the encoding its first bytes name.
    file.seek(0);
    // A file shorter than the mark cannot match and counts as ANSI.
    asUtf8 = file.read(3) == QByteArray(kUtf8Mark);
    file.seek(file.size());
  } else {
    const ProfileStore* profile = services.state != nullptr ? services.state->store : nullptr;
    asUtf8 = profile != nullptr && profile->GetProfileInt("Settings", "CSVUTF8", 0) != 0;
    if (asUtf8 && file.write(kUtf8Mark, 3) != 3) return fail();
  }
  std::vector<ObjectRow> rows(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) FormatObjectRow(*objects[i], 0, rows[i]);
  static const MeasureListLayout kNoColumns;
  const MeasureListLayout& table = services.state != nullptr ? services.state->layout : kNoColumns;
  // QFile buffers its writes, so a full disk may show only at flush().
  if (!WriteCsvRows(file, table, rows, asUtf8, true) || !file.flush()) return fail();
  file.close();
  return true;
}

}  // namespace kestrix
