// A failed ODBC operation: the return code, the driver's message and the state text
// "State:%s,Native:%ld,Origin:%s" of each diagnostic record. The connection string
// (which holds the password) is never part of it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

struct DbDiagnostic {
  QString state;    // five characters, e.g. "42P04"
  int64_t native = 0;
  QString origin;   // the bracketed prefix of the driver's message
  QString message;  // the message without that prefix
};

class DbError : public std::exception {
 public:
  DbError(int16_t return_code, std::vector<DbDiagnostic> records);

  int16_t ReturnCode() const { return return_code_; }
  const QString& ErrorText() const { return error_text_; }
  const QString& StateText() const { return state_text_; }
  const std::vector<DbDiagnostic>& Records() const { return records_; }
  // True when a record carries the state, in its ODBC 3 or ODBC 2 form
  // (HY000/S1000, 42000/37000, ...), and, when native is given, that native error.
  bool HasState(const QString& state, std::optional<int64_t> native = std::nullopt) const;
  const char* what() const noexcept override { return "database error"; }

 private:
  int16_t return_code_;
  std::vector<DbDiagnostic> records_;
  QString error_text_;
  QString state_text_;
};

// Splits a driver message "[vendor][driver]text" into its origin and its text.
DbDiagnostic MakeDbDiagnostic(QString state, int64_t native, const QString& raw_message);

// The message shown for a database error.
QString FormatDbError(const DbError& error);

// The warning texts of a failed driver-manager call, one box each: "odbc: [%s] %s (%d)"
// with the state, the message (cut to 1023 characters) and the native error, for every
// record but a truncation (01004). An invalid handle (return code -2) has no records:
// its caller shows "ids_odbchandle" instead.
QStringList OdbcDiagnosticMessages(const DbError& error);
