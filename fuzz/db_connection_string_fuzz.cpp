// The connection-string composer over arbitrary settings: the harness parses the
// string back with its own reader of the ODBC attribute syntax and must get exactly
// the values it gave (a value can never add or change another attribute).
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "db_dialect.h"

namespace {

// key=value;key=value with {braced} values in which "}}" stands for "}".
QMap<QString, QString> ParseAttributes(const QString& text) {
  QMap<QString, QString> out;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype eq = text.indexOf(u'=', at);
    if (eq < 0) abort();
    const QString key = text.mid(at, eq - at);
    at = eq + 1;
    QString value;
    if (at < text.size() && text[at] == u'{') {
      ++at;
      for (;;) {
        if (at >= text.size()) abort();  // unterminated brace
        // A doubled brace is data and a single one closes the value, so {a}}b} reads as a}b. The
        // pair has to be tested first, or the value would end at its first brace.
        if (text[at] == u'}') {
          if (at + 1 < text.size() && text[at + 1] == u'}') {
            value += u'}';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        value += text[at++];
      }
      if (at < text.size() && text[at] != u';') abort();  // text after the brace
    } else {
      // An unbraced value runs to the next ';' or, when indexOf finds none, to the end of the
      // text, which mid takes with a length of -1.
      const qsizetype end = text.indexOf(u';', at);
      value = text.mid(at, end < 0 ? -1 : end - at);
      at = end < 0 ? text.size() : end;
    }
    // insert would silently replace the earlier value, so a repeated key has to be caught before
    // it.
    if (out.contains(key)) abort();  // a value added an attribute
    out.insert(key, value);
    if (at < text.size()) ++at;  // the ';'
  }
  return out;
}

// Calls abort directly, so the checks also hold in builds where NDEBUG disables assert.
void Expect(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The explicit length keeps embedded NULs, which separate the fields; a value can hold other
  // characters freely, braces and semicolons included.
  const QStringList fields =
      QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QChar(u'\0'));
  if (fields.size() < 5) return 0;
  DbConnectValues v{fields[0], fields[1], fields[2], fields[3], fields[4],
                    fields.size() > 5 && !fields[5].isEmpty(), QStringLiteral("/data/Co/Kestrix")};
  if (v.driver.isEmpty()) return 0;
  const QMap<QString, QString> a = ParseAttributes(ComposeDbConnectionString(v));
  const DbDialect dialect = DetectDbDialect(v.driver);
  const QString user = v.user.isEmpty() ? DefaultDbUser(dialect) : v.user;
  Expect(a.value(QStringLiteral("DRIVER")) == v.driver);
  if (dialect == kDbSqlite) {
    // Exactly two attributes are allowed here, so a user, password or server given in the input
    // must not show up.
    Expect(a.size() == 2 && a.value(QStringLiteral("Database")) == SqliteDatabasePath(v.sqlite_folder, v.database));
    return 0;
  }
  // value() gives an empty string for a missing key, so presence is checked on its own: an empty
  // password must leave PWD out altogether.
  Expect(a.contains(QStringLiteral("PWD")) == !v.password.isEmpty());
  Expect(a.value(QStringLiteral("PWD")) == v.password);
  Expect(a.value(QStringLiteral("UID")) == user && a.contains(QStringLiteral("UID")) == !user.isEmpty());
  if (dialect == kDbOracle) {
    Expect(a.value(QStringLiteral("Dbq")) == v.server + u'/' + v.database);
    Expect(!a.contains(QStringLiteral("DATABASE")) && a.value(QStringLiteral("FWC")) == QStringLiteral("T"));
    return 0;
  }
  Expect(a.contains(QStringLiteral("DATABASE")) == v.with_database);
  Expect(a.value(QStringLiteral("DATABASE")) == (v.with_database ? v.database : QString()));
  if (dialect == kDbMySql && v.server.startsWith(u'/')) {
    Expect(a.value(QStringLiteral("SOCKET")) == v.server && a.value(QStringLiteral("SERVER")) == QStringLiteral("localhost"));
  } else if (a.contains(QStringLiteral("PORT"))) {
    // A split server must join back to the input and hold exactly one colon: db:3306 may become
    // SERVER db and PORT 3306, while ::1 has to stay whole in SERVER.
    Expect(a.value(QStringLiteral("SERVER")) + u':' + a.value(QStringLiteral("PORT")) == v.server);
    Expect(v.server.count(u':') == 1);
  } else {
    Expect(a.value(QStringLiteral("SERVER")) == v.server);
  }
  Expect(a.contains(QStringLiteral("DYNAMIC_CURSOR")) == (dialect == kDbMySql));
  return 0;
}
