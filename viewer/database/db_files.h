// The file store's texts: a file cell holds "<key>*<file name>", and a stored file name
// comes from the database, which any client may have written: it is reduced to a plain
// name before it names anything on disk.
#pragma once

#include <QString>

#include <optional>

struct DbFileCell {
  QString key;   // the TBIMGTX row
  QString name;  // as stored
};

// The key and the name of a file cell; none unless it splits at '*' into exactly two
// parts.
std::optional<DbFileCell> ParseDbFileCell(const QString& text);
// The cell text of a stored file: the key, '*' and the name of the path without folders.
QString DbFileCellText(const QString& key, const QString& path);

// The last component of a stored name ('/' and '\' both separate, NULs dropped); an
// empty name, "." or ".." becomes "file". The result never leaves the folder it is
// joined to.
QString SafeStoredFileName(const QString& stored);
