// Statement text that cannot carry a value. A SqlText is built only from string
// literals of the program (the constructor is consteval, so a runtime string does not
// compile), from identifiers that passed IsValidDbIdentifier and were quoted for the
// dialect, and from integers. Every value a user typed, a file held or a row returned
// travels as a bound parameter of DbStatement instead.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Dialect numbers: 0 unknown, 1 SQL Server, 2 MySQL family, 3 PostgreSQL, 4 Oracle,
// 5 DB2, 6 SQLite (the embedded default).
using DbDialect = uint32_t;
inline constexpr DbDialect kDbUnknown = 0, kDbSqlServer = 1, kDbMySql = 2, kDbPostgreSql = 3,
                           kDbOracle = 4, kDbDb2 = 5, kDbSqlite = 6;

// ASCII letters and digits, not empty, not beginning with a digit.
bool IsValidDbIdentifier(const QString& text);

// A name that passed IsValidDbIdentifier; the only road from a runtime text into SQL.
class DbIdentifier {
 public:
  static std::optional<DbIdentifier> From(const QString& text);
  const QString& Name() const { return name_; }

 private:
  explicit DbIdentifier(QString name) : name_(std::move(name)) {}
  QString name_;
};

class SqlText {
 public:
  template <std::size_t N>
  consteval SqlText(const char (&literal)[N]) : literal_(literal, N - 1) {}  // NOLINT: implicit on purpose

  // A name in the dialect's identifier quotes (backquotes on the MySQL family, square
  // brackets on SQL Server, double quotes on PostgreSQL and SQLite, none elsewhere).
  static SqlText Quoted(const DbIdentifier& name, DbDialect dialect);
  // A name as it stands, without quotes (the fixed table names are literals; this
  // serves index and database names that the schema writes bare).
  static SqlText Bare(const DbIdentifier& name);
  static SqlText Number(int64_t value);

  SqlText& operator+=(const SqlText& more);
  friend SqlText operator+(SqlText a, const SqlText& b) { return a += b; }

  std::string_view View() const;
  // The text for the driver manager's wide API.
  QString ToQString() const;

 private:
  SqlText() = default;
  static SqlText Owned(std::string_view text);

  std::string_view literal_;  // set while the text is one literal
  std::vector<char> owned_;   // the text once it was joined or built
  bool is_owned_ = false;
};
