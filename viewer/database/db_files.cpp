/*
 * Packs and unpacks the "key*name" text of a file cell. Writing runs the path through
 * SafeStoredFileName; parsing returns the name as stored, so a caller reduces it itself before
 * using it on disk.
 */
#include "db_files.h"

#include <QStringList>

std::optional<DbFileCell> ParseDbFileCell(const QString& text) {
  const QStringList parts = text.split(u'*');
  if (parts.size() != 2) return std::nullopt;
  return DbFileCell{parts[0], parts[1]};
}

QString DbFileCellText(const QString& key, const QString& path) {
  return key + u'*' + SafeStoredFileName(path);
}

QString SafeStoredFileName(const QString& stored) {
  QString name = stored;
  name.remove(QChar(u'\0'));
  // Without a separator both searches give -1, so mid(0) keeps the whole name.
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  name = name.mid(cut + 1);
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return QStringLiteral("file");
  return name;
}
