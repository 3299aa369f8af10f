// What a report puts into its template, free of any file format, and the placeholder
// rules both the document and the workbook fill follow: which cell placeholders a set
// of sheets gives, which whole-cell texts are table placeholders, which picture titles
// are picture placeholders and which image each receives, and replacing placeholders
// in text that an editor has split into runs.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace office {

using Replacements = std::vector<std::pair<QString, QString>>;  // (placeholder, value)

struct ReportValues {
  Replacements stamps;  // the date, time and unit placeholders with their values, in replacing order
  QStringList titles;   // the reported columns' titles
  std::vector<std::vector<QStringList>> sheets;  // per sheet its rows, each the reported columns' texts
  std::vector<QImage> images;

  // Rows over all sheets: cell and table placeholders are filled only when there are any.
  size_t TotalRows() const;
};

// "{{MT.t.r.c}}" and "{{MT.t.-k.c}}" of every cell, each with the cell's text: sheets,
// rows and reported columns in order, the counted-from-the-end form after the other.
Replacements CellPlaceholders(const ReportValues& values);

enum class TableKind { kHeader, kAll, kSheet, kRow };  // {{MH}}, {{MT}}, {{MT.t}}, {{MT.t.r}}

struct TablePlaceholder {
  TableKind kind;
  int sheet = -1;  // index into ReportValues::sheets for kSheet and kRow, else -1
  int row = -1;    // index into that sheet's rows for kRow, else -1
};

// The table placeholder that `cellText` is as a whole, against `values`: "{{MT.t}}" for
// a sheet t that exists, "{{MT.t.r}}" for a row that exists, numbers written without
// leading zeros or signs. Anything else is none.
std::optional<TablePlaceholder> RecogniseTablePlaceholder(const QString& cellText, const ReportValues& values);

// The number a picture's title (or, when empty, its description) asks for: 0 for
// "{{IP}}" and "{{IP0}}", n for "{{IPn}}", none for any other text.
std::optional<unsigned> PicturePlaceholderIndex(const QString& text);

// The image (index into the images) each picture placeholder receives, from their
// numbers in document order: when every number is at least 1 the list is numbered and
// number n takes image n-1, otherwise the j-th placeholder takes image j. A placeholder
// whose image does not exist gets none and stays as it is.
std::vector<std::optional<size_t>> AssignPictures(const std::vector<unsigned>& numbers, size_t imageCount);

// The extent an image of w x h pixels takes in a placeholder of cx x cy (EMU): the
// largest of the image's aspect that fits, each side at least 1.
std::pair<qint64, qint64> FitExtent(qint64 cx, qint64 cy, int w, int h);

// Replaces every occurrence of each placeholder, in the order given, in the text that
// `runs` make together, so a placeholder split over several runs is found. The value
// goes into the run where the match starts; the matched characters leave the runs they
// were in (a run may end up empty). Matching is exact and case-sensitive, left to
// right, and a value is not searched again for the placeholder it replaced. True when
// anything was replaced.
bool ReplaceInRuns(QStringList& runs, const Replacements& replacements);

}  // namespace office
