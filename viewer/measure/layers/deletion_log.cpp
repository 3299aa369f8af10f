#include "deletion_log.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "layer_container.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "profile_store.h"
#include "win/text.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

QByteArray Encoded(const QString& text, bool asUtf8) {
  const QByteArray utf8 = text.toUtf8();
  if (asUtf8) return utf8;
  return QByteArray::fromStdString(win::Utf8ToCp1252(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

bool Write(QIODevice& file, const QByteArray& bytes) { return file.write(bytes) == bytes.size(); }

bool Exported(const MeasureListLayout& table, size_t k, bool skip) {
  if (table.visible[k] == 0) return false;
  const ColumnKey& key = table.ids[k];
  if (key.IsZero() && k != 0) return false;
  return !(skip && !key.IsCustom() && (key.builtin == 0 || key.builtin == 1));
}

}  // namespace

bool WriteCsvFieldW(QIODevice& file, bool asUtf8, const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))) return Write(file, Encoded(text, asUtf8));
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return Write(file, Encoded(QLatin1Char('"') + quoted + QLatin1Char('"'), asUtf8));
}

bool WriteCsvRows(QIODevice& file, const MeasureListLayout& table, std::span<const ObjectRow> rows, bool asUtf8,
                  bool skip) {
  for (const ObjectRow& row : rows) {
    bool first = true;
    for (size_t k = 0; k < ObjectRow::kCells; ++k) {
      if (!Exported(table, k, skip)) continue;
      if (!first && !Write(file, ",")) return false;
      first = false;
      if (!row.cells[k].isEmpty() && !WriteCsvFieldW(file, asUtf8, row.cells[k])) return false;
    }
    if (!Write(file, "\r\n")) return false;
  }
  return true;
}

bool AppendToDeletionLog(const LayerServices& services, std::span<Mobj* const> objects) {
  if (services.deletionLogPath.isEmpty()) return true;
  QFile file(services.deletionLogPath);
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
    asUtf8 = file.read(3) == QByteArray(kUtf8Mark);
    file.seek(file.size());
  } else {
    const ProfileStore* profile = services.state != nullptr ? services.state->store : nullptr;
    asUtf8 = profile != nullptr && profile->GetProfileInt("Settings", "CSVUTF8", 0) != 0;
    if (asUtf8 && !Write(file, QByteArray(kUtf8Mark))) return fail();
  }
  std::vector<ObjectRow> rows(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) FormatObjectRow(*objects[i], 0, rows[i]);
  static const MeasureListLayout kNoColumns;
  const MeasureListLayout& table = services.state != nullptr ? services.state->layout : kNoColumns;
  if (!WriteCsvRows(file, table, rows, asUtf8, true) || !file.flush()) return fail();
  file.close();
  return true;
}

}  // namespace kestrix
