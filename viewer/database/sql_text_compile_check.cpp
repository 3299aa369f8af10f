// Compiled by two tests, never linked: as it stands it must compile (statement text
// from literals, quoted identifiers and numbers), and with KX_TEXT_FROM_RUNTIME it
// must not (a runtime string cannot become statement text).
#include <QString>

#include "sql_text.h"

SqlText FromLiterals(const DbIdentifier& column) {
  return SqlText("SELECT ") + SqlText::Quoted(column, kDbPostgreSql) + " FROM TBMAINZY LIMIT " + SqlText::Number(20);
}

#ifdef KX_TEXT_FROM_RUNTIME
SqlText FromRuntime(const QString& typed) {
  const QByteArray bytes = typed.toUtf8();
  const char* runtime = bytes.constData();
  char buffer[16] = "SELECT 1";
  buffer[0] = runtime[0];
  return SqlText(buffer);  // error: not a constant expression
}
#endif
