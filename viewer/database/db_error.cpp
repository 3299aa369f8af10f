/*
 * Turns ODBC diagnostic records into texts for the user and tests them for particular states.
 * MakeDbDiagnostic splits a raw message, and DbError joins the records once, in their order, into
 * an error text and a state text. FormatDbError makes one message of both, while
 * OdbcDiagnosticMessages makes one per record.
 */
#include "db_error.h"

#include <array>
#include <utility>

namespace {

// ODBC 2 states and the ODBC 3 states that replaced them, for the states this
// program tests.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 6> kStateAliases{{
    {u"S1000", u"HY000"},
    {u"37000", u"42000"},
    {u"S0001", u"42S01"},
    {u"S0002", u"42S02"},
    {u"S0021", u"42S21"},
    {u"S1T00", u"HYT00"},
}};

QString Odbc3State(const QString& state) {
  for (const auto& [old_form, new_form] : kStateAliases) {
    if (state == QStringView(old_form)) return QString::fromUtf16(new_form);
  }
  // A state without a pair in the table is compared as it is.
  return state;
}

}  // namespace

DbDiagnostic MakeDbDiagnostic(QString state, int64_t native, const QString& raw_message) {
  DbDiagnostic d{std::move(state), native, {}, raw_message};
  qsizetype at = 0;
  // Moves past the leading bracketed parts: "[A][B]No table" gives the origin "[A][B]" and the
  // message "No table". Brackets later in the text stay in the message, as does one that is never
  // closed.
  while (at < raw_message.size() && raw_message[at] == u'[') {
    const qsizetype close = raw_message.indexOf(u']', at);
    if (close < 0) break;
    at = close + 1;
  }
  d.origin = raw_message.left(at);
  d.message = raw_message.mid(at);
  return d;
}

DbError::DbError(int16_t return_code, std::vector<DbDiagnostic> records)
    : return_code_(return_code), records_(std::move(records)) {
  for (const DbDiagnostic& r : records_) {
    error_text_ += r.message;
    if (!r.message.endsWith(u'\n')) error_text_ += u'\n';
    state_text_ += QStringLiteral("State:%1,Native:%2,Origin:%3\n")
                       .arg(r.state)
                       .arg(r.native)
                       .arg(r.origin);
  }
  // One record reads as one line; several keep their line breaks between them.
  while (error_text_.endsWith(u'\n')) error_text_.chop(1);
  while (state_text_.endsWith(u'\n')) state_text_.chop(1);
}

// Both sides are brought to the ODBC 3 form, so asking for "S0002" also finds "42S02". A native
// code, when given, must match on the same record as the state.
bool DbError::HasState(const QString& state, std::optional<int64_t> native) const {
  const QString wanted = Odbc3State(state);
  for (const DbDiagnostic& r : records_) {
    if (Odbc3State(r.state) == wanted && (!native || r.native == *native)) return true;
  }
  return false;
}

QString FormatDbError(const DbError& error) {
  const QString& text = error.ErrorText();
  const QString& state = error.StateText();
  // Without a message the state text stands alone, and without records the return code is shown,
  // as in "ODBC: -1".
  if (text.isEmpty()) {
    return state.isEmpty() ? QStringLiteral("ODBC: %1").arg(error.ReturnCode()) : state;
  }
  const bool ends_sentence = text.endsWith(u'\n') || text.endsWith(u'.');
  return text + (ends_sentence ? QStringLiteral("\r\n") : QStringLiteral(".\r\n")) + state;
}

QStringList OdbcDiagnosticMessages(const DbError& error) {
  QStringList boxes;
  for (const DbDiagnostic& r : error.Records()) {
    // State 01004 is ODBC's warning for truncated data and gets no message.
    if (r.state == QStringLiteral("01004")) continue;
    // The limit of 1023 characters covers origin and message together, not the state or the native
    // code around them.
    boxes << QStringLiteral("odbc: [%1] %2 (%3)").arg(r.state, (r.origin + r.message).left(1023)).arg(r.native);
  }
  return boxes;
}
