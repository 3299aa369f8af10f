// Database rows as another client may have written them, read back through the
// program's own reading: arbitrary configuration rows (kind, position, width,
// visibility, exclusive flag, display name, default, value list) and an arbitrary
// version row are stored with bound values in an embedded SQLite database, then the
// column descriptions are rebuilt from it; the rest of the input is taken as an image
// key list, a file cell and a stored file name. Nothing may crash, a broken version row
// is refused, widths and positions fall back to the defaults, and no name leaves its
// folder.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cdb.h"
#include "db_files.h"
#include "db_fuzz_input.h"
#include "db_schema.h"
#include "odbc.h"

namespace {

// The embedded driver as Debian's package installs it.
constexpr const char* kSqliteDrivers[] = {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                                          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so"};

struct Reader {
  const uint8_t* data;
  size_t size;
  template <typename T>
  T Take() {
    return ::Take<T>(data, size);
  }
  QString Text() {
    const size_t n = std::min(size, size_t(Take<uint8_t>()));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(n));
    data += n;
    size -= n;
    return text;
  }
  QString Rest() {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    size = 0;
    return text;
  }
};

// An integer as a client might store it: a plausible one or any 32-bit value.
int64_t StoredInt(Reader& r) {
  const uint8_t pick = r.Take<uint8_t>();
  if (pick % 4 == 0) return r.Take<int32_t>();
  return int64_t(pick % 8) - 2;
}

struct Database {
  QTemporaryDir folder;
  DbNotices notices;
  std::unique_ptr<CDb> db;
  std::vector<DbColumn> created;
};

// Made once: the driver manager reads its driver list at its first use.
bool Init(Database* d) {
  const char* driver = nullptr;
  for (const char* path : kSqliteDrivers)
    if (QFile::exists(QString::fromLatin1(path))) driver = path;
  if (!driver || !d->folder.isValid()) return false;
  QFile ini(d->folder.filePath(QStringLiteral("odbcinst.ini")));
  if (!ini.open(QIODevice::WriteOnly)) return false;
  ini.write(QByteArray("[SQLite3]\nDriver=") + driver + "\n");
  ini.close();
  setenv("ODBCSYSINI", d->folder.path().toLocal8Bit().constData(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  d->notices.error = [](const QString&) {};
  d->notices.warning = [](const QString&) {};
  AddFixedDbColumns(d->created, QStringLiteral("ID"), QStringLiteral("Time"),
                    QStringLiteral("Image"));
  const std::pair<int16_t, const char*> user[] = {
      {kDbKindText, "Note"}, {kDbKindInt32, "Count"}, {kDbKindFile, "Doc"}};
  for (const auto& [kind, name] : user) {
    DbColumn c;
    c.kind = kind;
    c.name = c.display_name = QString::fromLatin1(name);
    d->created.push_back(c);
  }
  const DbConnectValues values{QStringLiteral("SQLite3"), {}, {}, {}, QStringLiteral("Rows"), true,
                               d->folder.path()};
  d->db = std::make_unique<CDb>(d->notices);
  if (!d->db->Connect(values)) {
    d->db.reset();
    return false;
  }
  try {
    CreateDbSchema(d->db->Connection(), kDbSqlite, d->created);
  } catch (...) {
    d->db.reset();
  }
  return d->db != nullptr;
}

Database* Open() {
  static Database database;
  static const bool ready = Init(&database);
  (void)ready;
  return &database;
}

void CheckName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
      name.contains(u'\\') || name.contains(QChar(u'\0')))
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Database* d = Open();
  if (!d->db) abort();  // the harness needs the embedded driver (libsqliteodbc)
  DbConnection& connection = d->db->Connection();
  Reader r{data, size};
  connection.Execute("DELETE FROM TBCFGPZ");
  // The version row: the valid one, or something near it.
  const uint8_t version = r.Take<uint8_t>();
  const int64_t version_order = version % 3 == 0 ? -1 : StoredInt(r);
  const QString guid = QString::fromUtf16(kDbVersionGuid);
  const QString version_text = version % 5 == 0   ? guid.toUpper()
                               : version % 5 == 1 ? r.Text()
                                                  : guid;
  DbStatement(connection)
      .Run("INSERT INTO TBCFGPZ (CID, CORD, CDEF, CVLIST) VALUES ('@VER', ?, '', ?)",
           {version_order, version_text});
  for (const DbColumn& c : d->created) {
    if (r.Take<uint8_t>() % 4 == 0) continue;  // no configuration row
    const int64_t kind = StoredInt(r) % 2 == 0 ? int64_t(c.kind) : r.Take<int16_t>();
    const int64_t order = StoredInt(r), visible = StoredInt(r), width = StoredInt(r) * 250000,
                  exclusive = StoredInt(r);
    const QString name = r.Text(), default_value = r.Text(), value_list = r.Text();
    DbStatement(connection)
        .Run(
            "INSERT INTO TBCFGPZ (CID, CNAME, CTYPE, CDEF, CORD, CVISIBLE, CWIDTH, CVLIST, CBENUM) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {c.name, name, kind, default_value, order, visible, width, value_list, exclusive});
  }
  const bool version_ok = version_order < 0 && version_text == guid;
  if (d->db->LoadColumns() != version_ok) abort();
  if (version_ok) {
    const std::vector<DbColumn>& columns = d->db->Columns();
    if (columns.size() != d->created.size()) abort();
    for (size_t i = 0; i < columns.size(); ++i) {
      const DbColumn& c = columns[i];
      if (c.name != d->created[i].name) abort();
      if (c.width <= 0 || c.width > 1000000) abort();
      if (c.order < 0 || size_t(c.order) >= columns.size()) abort();
      if (c.display_name.isEmpty()) abort();
      if (c.kind != 0 && !IsDbColumnKind(c.kind)) abort();
    }
  }
  // What a record's cells hold: the image keys, a file cell, a stored file name.
  const QString rest = r.Rest();
  for (const QString& key : rest.split(u';')) CheckName(SafeStoredFileName(key));
  if (const std::optional<DbFileCell> cell = ParseDbFileCell(rest))
    CheckName(SafeStoredFileName(cell->name));
  CheckName(SafeStoredFileName(rest));
  return 0;
}
