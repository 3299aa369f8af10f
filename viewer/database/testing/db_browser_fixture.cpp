// Makes the image database that the browser's X11 test opens: the schema on SQLite in
// <folder>/DIMAGE.sqlite3 with two user columns (the capture time hidden, so the
// screen does not change with the clock) and three records with a picture each.
//   db_browser_fixture <folder>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include "db_dialect.h"
#include "db_images.h"
#include "db_schema.h"

// Returns 2 for wrong usage, 1 when the folder, the database or an insert fails, and 0 once the
// three records are in.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: db_browser_fixture <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
    return 1;
  }
  try {
    const DbConnectValues values{QStringLiteral("SQLite3"), QStringLiteral("localhost"), {}, {},
                                 QStringLiteral("DIMAGE"), true, folder};
    DbConnection connection;
    connection.Open(ComposeDbConnectionString(values));
    std::vector<DbColumn> columns;
    AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
    // Relies on AddFixedDbColumns having put the time column second.
    columns[1].visible = false;
    for (const auto& [kind, name] : {std::pair{kDbKindInt32, "Weight"}, {kDbKindText, "Note"}}) {
      DbColumn c;
      c.kind = kind;
      c.name = QString::fromLatin1(name);
      // Taken before push_back, so the order equals the index the column is about to get.
      c.order = int32_t(columns.size());
      columns.push_back(c);
    }
    // Runs after the user columns are added, so one width replaces whatever the fixed columns had.
    for (DbColumn& c : columns) c.width = 250000;
    CreateDbSchema(connection, kDbSqlite, columns);
    const char* notes[] = {"first sample", "second sample", "third sample"};
    for (int i = 0; i < 3; ++i) {
      // The values stand in the order the user columns were added, Weight then Note: the first
      // record gets 10 and "first sample".
      std::vector<DbFieldValue> row(2);
      row[0].value = QString::number((i + 1) * 10);
      row[1].value = QString::fromLatin1(notes[i]);
      DbInsertContext context;
      context.connection = &connection;
      context.dialect = kDbSqlite;
      context.columns = &columns;
      context.notices = {[](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); },
                         [](const QString& id) { std::fprintf(stderr, "%s\n", qPrintable(id)); }};
      // Answers the request for field values without a dialog; row is captured by copy, so the
      // callback does not depend on the local vector.
      context.ask_values = [row](const std::vector<DbColumn>&) { return row; };
      // The bytes are filler, one repeated letter rather than an encoded image: 64 times a, 65
      // times b, 66 times c. The records therefore differ in both length and content.
      std::vector<DbBlobItem> pictures = {{QByteArray(64 + i, char('a' + i)), {}, QStringLiteral("p.png")}};
      if (!InsertImagesIntoDatabase(pictures, context)) return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
