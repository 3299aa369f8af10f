/*
 * Holds statement text either as a view of a program literal or as its own character vector; View
 * hides which, and joining and conversion go through it. Names arrive as a DbIdentifier, whose
 * ASCII rule lets Quoted add quote marks without escaping anything.
 */
#include "sql_text.h"

bool IsValidDbIdentifier(const QString& text) {
  // The loop below accepts digits anywhere, so a leading one is refused here: a1 passes, 1a does
  // not.
  if (text.isEmpty() || (text[0] >= u'0' && text[0] <= u'9')) return false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // QChar::isLetterOrNumber would also admit letters outside ASCII, which the Latin-1
    // conversions below could not be relied on to keep.
    const bool ascii_alnum =
        (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    if (!ascii_alnum) return false;
  }
  return true;
}

std::optional<DbIdentifier> DbIdentifier::From(const QString& text) {
  if (!IsValidDbIdentifier(text)) return std::nullopt;
  return DbIdentifier(text);
}

SqlText SqlText::Owned(std::string_view text) {
  SqlText t;
  t.owned_.assign(text.begin(), text.end());
  t.is_owned_ = true;
  return t;
}

SqlText SqlText::Bare(const DbIdentifier& name) {
  // The identifier rule keeps the name ASCII, so Latin-1 is its exact byte form.
  return Owned(name.Name().toLatin1().toStdString());
}

SqlText SqlText::Quoted(const DbIdentifier& name, DbDialect dialect) {
  const std::string bare = name.Name().toLatin1().toStdString();
  switch (dialect) {
    case kDbMySql: return Owned("`" + bare + "`");
    case kDbSqlServer: return Owned("[" + bare + "]");
    case kDbPostgreSql:
    case kDbSqlite: return Owned("\"" + bare + "\"");
    default: return Owned(bare);
  }
}

SqlText SqlText::Number(int64_t value) { return Owned(std::to_string(value)); }

std::string_view SqlText::View() const {
  return is_owned_ ? std::string_view(owned_.data(), owned_.size()) : literal_;
}

SqlText& SqlText::operator+=(const SqlText& more) {
  // Either view may point into owned_, even both when a text is appended to itself, so owned_ is
  // replaced only after both are copied.
  std::vector<char> joined;
  const std::string_view a = View(), b = more.View();
  joined.reserve(a.size() + b.size());
  joined.insert(joined.end(), a.begin(), a.end());
  joined.insert(joined.end(), b.begin(), b.end());
  owned_ = std::move(joined);
  literal_ = {};
  is_owned_ = true;
  return *this;
}

QString SqlText::ToQString() const {
  const std::string_view v = View();
  return QString::fromUtf8(v.data(), qsizetype(v.size()));
}
