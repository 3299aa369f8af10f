/*
 * Turns a report's values into placeholder and text pairs, parses the placeholders found in a
 * template, matches pictures to images and swaps placeholders for values in split text. Both
 * parsers cut off the braces with Inner and read numbers with PlainNumber, so a malformed number
 * makes the whole text no placeholder. Numbers are 1-based in the texts and become 0-based indexes
 * here. No state is kept between calls, and only ReplaceInRuns changes an argument.
 */
#include "office/report_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace office {
namespace {

// A 1-based number written the way the placeholders are formatted: digits only, no
// leading zero, within 32 bits.
std::optional<unsigned> PlainNumber(QStringView digits) {
  // Ten digits are enough for any 32-bit number and keep the sum below far from overflowing 64
  // bits. A lone "0" passes, so callers that need at least 1 check for it themselves.
  if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == u'0')) return std::nullopt;
  uint64_t n = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + uint64_t(c.unicode() - u'0');
  }
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return unsigned(n);
}

// The text between a prefix and "}}", when `text` is exactly prefix + inner + "}}".
std::optional<QStringView> Inner(const QString& text, QLatin1StringView prefix) {
  // The size check keeps the length passed to mid from going negative should a prefix and the
  // closing braces overlap. The result is a view into `text` and must not outlive it.
  if (!text.startsWith(prefix) || !text.endsWith(u"}}") || text.size() < prefix.size() + 2) return std::nullopt;
  return QStringView(text).mid(prefix.size(), text.size() - prefix.size() - 2);
}

}  // namespace

size_t ReportValues::TotalRows() const {
  size_t n = 0;
  for (const auto& sheet : sheets) n += sheet.size();
  return n;
}

Replacements CellPlaceholders(const ReportValues& values) {
  Replacements out;
  for (size_t t = 0; t < values.sheets.size(); ++t) {
    const auto& rows = values.sheets[t];
    const qsizetype count = qsizetype(rows.size());
    for (qsizetype j = 0; j < count; ++j) {
      for (qsizetype c = 0; c < rows[j].size(); ++c) {
        const QString& text = rows[j][c];
        // The cell's text is paired as it is and never goes through arg, so a "%1" in it stays
        // untouched.
        out.emplace_back(QStringLiteral("{{MT.%1.%2.%3}}").arg(t + 1).arg(j + 1).arg(c + 1), text);
        // With two rows, j - count gives -2 for the first and -1 for the last.
        out.emplace_back(QStringLiteral("{{MT.%1.%2.%3}}").arg(t + 1).arg(j - count).arg(c + 1), text);
      }
    }
  }
  return out;
}

std::optional<TablePlaceholder> RecogniseTablePlaceholder(const QString& cellText, const ReportValues& values) {
  if (cellText == u"{{MH}}") return TablePlaceholder{TableKind::kHeader};
  if (cellText == u"{{MT}}") return TablePlaceholder{TableKind::kAll};
  const std::optional<QStringView> inner = Inner(cellText, QLatin1StringView("{{MT."));
  if (!inner) return std::nullopt;
  const qsizetype dot = inner->indexOf(u'.');
  const std::optional<unsigned> t = PlainNumber(dot < 0 ? *inner : inner->left(dot));
  // The range is checked before the number is narrowed to int and used as an index.
  if (!t || *t < 1 || *t > values.sheets.size()) return std::nullopt;
  const int sheet = int(*t - 1);
  if (dot < 0) return TablePlaceholder{TableKind::kSheet, sheet};
  // Everything after the first dot must be one number, so the "1.1" of "{{MT.1.1.1}}" and the "-1"
  // of "{{MT.1.-1}}" are refused.
  const std::optional<unsigned> r = PlainNumber(inner->mid(dot + 1));
  if (!r || *r < 1 || *r > values.sheets[size_t(sheet)].size()) return std::nullopt;
  return TablePlaceholder{TableKind::kRow, sheet, int(*r - 1)};
}

std::optional<unsigned> PicturePlaceholderIndex(const QString& text) {
  // Handled first because PlainNumber refuses the empty text between prefix and braces.
  if (text == u"{{IP}}") return 0u;
  const std::optional<QStringView> inner = Inner(text, QLatin1StringView("{{IP"));
  if (!inner) return std::nullopt;
  // Picture titles are typed by hand: leading zeros are allowed there.
  QStringView digits = *inner;
  while (digits.size() > 1 && digits[0] == u'0') digits = digits.mid(1);
  return PlainNumber(digits);
}

std::pair<qint64, qint64> FitExtent(qint64 cx, qint64 cy, int w, int h) {
  // The tighter side sets the scale: 200 x 100 pixels in 1000 x 1000 gives min(5, 10) = 5, hence
  // 1000 x 500. Both w and h are divisors and must be above 0.
  const double s = std::min(double(cx) / w, double(cy) / h);
  return {std::max<qint64>(1, std::llround(w * s)), std::max<qint64>(1, std::llround(h * s))};
}

std::vector<std::optional<size_t>> AssignPictures(const std::vector<unsigned>& numbers, size_t imageCount) {
  bool numbered = true;
  // A single 0 switches the whole list to list order, so {2, 0} gives images 0 and 1.
  for (const unsigned n : numbers) numbered = numbered && n >= 1;
  std::vector<std::optional<size_t>> out;
  out.reserve(numbers.size());
  for (size_t j = 0; j < numbers.size(); ++j) {
    const size_t image = numbered ? size_t(numbers[j]) - 1 : j;
    out.push_back(image < imageCount ? std::optional<size_t>(image) : std::nullopt);
  }
  return out;
}

bool ReplaceInRuns(QStringList& runs, const Replacements& replacements) {
  QString joined = runs.join(QString());
  // Every placeholder begins with two braces; most paragraphs have none.
  if (!joined.contains(u"{{")) return false;
  std::vector<qsizetype> ends;  // where each run ends in `joined`
  ends.reserve(size_t(runs.size()));
  qsizetype end = 0;
  for (const QString& run : runs) ends.push_back(end += run.size());
  bool changed = false;
  for (const auto& [find, value] : replacements) {
    // An empty text is found at every position, so the loop below would never end.
    if (find.isEmpty()) continue;
    // The search resumes behind the inserted value, which ends the loop even when a value contains
    // its own placeholder. Later pairs do search that value.
    for (qsizetype at = joined.indexOf(find); at >= 0; at = joined.indexOf(find, at + value.size())) {
      joined.replace(at, find.size(), value);
      // The first run ending after `at` holds the match's first character and keeps
      // the value; runs ending inside the match end with the value now.
      for (qsizetype& e : ends) {
        // For "Date: {", "{YY", "YY}} end" the ends are 7, 10, 18. Putting "2005" for the 8
        // characters at 6 makes them 10, 10, 14. An end equal to `at` belongs to text before the
        // match and stays.
        if (e > at) e = at + value.size() + std::max<qsizetype>(0, e - at - find.size());
      }
      changed = true;
    }
  }
  if (!changed) return false;
  // The ends never decrease and the last one is the length of `joined`, so the slices cover the
  // text without gap or overlap; equal neighbours give an empty run.
  qsizetype start = 0;
  for (qsizetype k = 0; k < runs.size(); ++k) {
    runs[k] = joined.mid(start, ends[size_t(k)] - start);
    start = ends[size_t(k)];
  }
  return true;
}

}  // namespace office
