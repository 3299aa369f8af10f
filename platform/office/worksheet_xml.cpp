#include "office/worksheet_xml.h"

#include "office/xlsx_workbook.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <functional>

namespace office {
namespace {

constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

bool IsTrue(const QString& value) { return value == QLatin1String("1") || value == QLatin1String("true"); }

bool HasEdgeBlank(const QString& text) {
  return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

void SetText(QDomElement& element, const QString& text) {
  while (!element.firstChild().isNull()) element.removeChild(element.firstChild());
  if (!text.isEmpty()) element.appendChild(element.ownerDocument().createTextNode(text));
  if (HasEdgeBlank(text)) element.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// A number as the sheet stores it when the text is a plain decimal ("-12.5", "3"): no
// sign but '-', no exponent, no blanks, no grouping, '.' as the point whatever the
// user's locale.
std::optional<QString> PlainDecimal(const QString& text) {
  const auto digits = [&](qsizetype& i) {
    const qsizetype from = i;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) ++i;
    return i > from;
  };
  qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (!digits(i)) return std::nullopt;
  if (i < text.size() && text[i] == QLatin1Char('.') && !digits(++i)) return std::nullopt;
  if (i != text.size()) return std::nullopt;
  const std::string latin = text.toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(latin.data(), latin.data() + latin.size(), value);
  if (error != std::errc() || end != latin.data() + latin.size() || !std::isfinite(value)) return std::nullopt;
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Moves the row numbers of a reference list ("A1:B3 D5", "$A$7", "4:6") for `by` rows
// inserted at `row`: a row at or below it moves, so a range reaching over it grows. A
// format range (`grows`) that begins on `row` keeps its beginning, since the new rows
// take that row's formats.
QString ShiftReferenceList(const QString& list, int row, int by, bool grows) {
  static const QRegularExpression end(QStringLiteral("^(\\$?[A-Za-z]*\\$?)([0-9]+)$"));
  QStringList ranges = list.split(QLatin1Char(' '));
  for (QString& range : ranges) {
    QStringList ends = range.split(QLatin1Char(':'));
    if (ends.size() > 2) continue;
    for (qsizetype i = 0; i < ends.size(); ++i) {
      const QRegularExpressionMatch m = end.match(ends[i]);
      bool ok = false;
      const int r = m.hasMatch() ? m.captured(2).toInt(&ok) : 0;
      if (!ok || r < row) continue;
      if (grows && i == 0 && r == row) {
        if (ends.size() == 1) {
          ends << m.captured(1) + QString::number(r + by);
          break;
        }
        continue;
      }
      ends[i] = m.captured(1) + QString::number(r + by);
    }
    range = ends.join(QLatin1Char(':'));
  }
  return ranges.join(QLatin1Char(' '));
}

// Elements whose attribute holds cell references that move with inserted rows.
struct ReferenceAttribute {
  const char* element;
  const char* attribute;
  bool format;  // a format the new rows take from their model row
};
constexpr ReferenceAttribute kReferenceAttributes[] = {
    {"mergeCell", "ref", false},     {"conditionalFormatting", "sqref", true}, {"dataValidation", "sqref", true},
    {"hyperlink", "ref", false},     {"f", "ref", false},                      {"autoFilter", "ref", false},
};

// Whether the element's name without its prefix is `local`, without making a string:
// the sheet's cells are looked at by name hundreds of thousands of times in a fill.
bool HasLocalName(const QDomElement& e, QStringView local) {
  const QString tag = e.tagName();
  return QStringView(tag).mid(tag.indexOf(u':') + 1) == local;
}

void ForEachElement(const QDomElement& root, const std::function<void(QDomElement&)>& visit) {
  for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    visit(e);
    ForEachElement(e, visit);
  }
}

}  // namespace

QDomElement FirstElement(const QDomElement& parent, const QString& localName) {
  for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (HasLocalName(e, localName)) return e;
  return {};
}

std::vector<QDomElement> Elements(const QDomElement& parent, const QString& localName) {
  std::vector<QDomElement> out;
  for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (HasLocalName(e, localName)) out.push_back(e);
  return out;
}

QDomElement NewElementLike(const QDomElement& sibling, const QString& localName) {
  const QString name = sibling.tagName();
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  return sibling.ownerDocument().createElement(colon < 0 ? localName : name.left(colon + 1) + localName);
}

std::optional<CellPlace> ParseCellPlace(QStringView name) {
  qsizetype i = 0;
  if (i < name.size() && name[i] == QLatin1Char('$')) ++i;
  qint64 column = 0;
  const qsizetype letters = i;
  for (; i < name.size() && name[i].isLetter() && name[i].unicode() < 128; ++i) {
    column = column * 26 + (name[i].toUpper().unicode() - 'A' + 1);
    if (column > kSheetColumns) return std::nullopt;
  }
  if (i == letters) return std::nullopt;
  if (i < name.size() && name[i] == QLatin1Char('$')) ++i;
  qint64 row = 0;
  const qsizetype digits = i;
  for (; i < name.size() && name[i] >= QLatin1Char('0') && name[i] <= QLatin1Char('9'); ++i) {
    row = row * 10 + (name[i].unicode() - '0');
    if (row > kSheetRows) return std::nullopt;
  }
  if (i == digits || i != name.size() || row == 0) return std::nullopt;
  return CellPlace{int(row), int(column)};
}

QString CellPlaceName(CellPlace place) { return XlsxWorkbook::CellName(place.row - 1, place.column - 1); }

QStringList RunTexts(const QDomElement& item) {
  const std::vector<QDomElement> runs = Elements(item, QStringLiteral("r"));
  if (runs.empty()) return {FirstElement(item, QStringLiteral("t")).text()};
  QStringList texts;
  for (const QDomElement& run : runs) texts << FirstElement(run, QStringLiteral("t")).text();
  return texts;
}

void SetRunTexts(QDomElement& item, const QStringList& texts) {
  std::vector<QDomElement> runs = Elements(item, QStringLiteral("r"));
  if (runs.empty()) runs.push_back(item);
  for (size_t i = 0; i < runs.size() && i < size_t(texts.size()); ++i) {
    QDomElement t = FirstElement(runs[i], QStringLiteral("t"));
    if (t.isNull()) t = runs[i].appendChild(NewElementLike(runs[i], QStringLiteral("t"))).toElement();
    SetText(t, texts[qsizetype(i)]);
  }
}

SharedStrings::SharedStrings(QDomDocument* document) : document_(document) {
  if (document_) items_ = Elements(document_->documentElement(), QStringLiteral("si"));
}

int SharedStrings::Uses(int index) const {
  const auto it = uses_.find(index);
  return it == uses_.end() ? 0 : it->second;
}

int SharedStrings::Own(int index) {
  changed_ = true;
  if (Uses(index) <= 1) return index;
  QDomElement copy = items_[size_t(index)].cloneNode(true).toElement();
  document_->documentElement().appendChild(copy);
  items_.push_back(copy);
  const int own = int(items_.size()) - 1;
  --uses_[index];
  uses_[own] = 1;
  return own;
}

void SharedStrings::Release(int index) {
  if (Uses(index) > 0) --uses_[index];
  changed_ = true;
}

void SharedStrings::Finish() {
  if (!changed_) return;
  QDomElement root = document_->documentElement();
  int count = 0;
  for (const auto& [index, uses] : uses_) count += uses;
  if (root.hasAttribute(QStringLiteral("count"))) root.setAttribute(QStringLiteral("count"), count);
  if (root.hasAttribute(QStringLiteral("uniqueCount")))
    root.setAttribute(QStringLiteral("uniqueCount"), qulonglong(items_.size()));
}

WorksheetXml::WorksheetXml(QDomDocument& document, QDomDocument* drawing)
    : document_(document), drawing_(drawing), root_(document.documentElement()) {
  sheetData_ = FirstElement(root_, QStringLiteral("sheetData"));
  if (sheetData_.isNull()) {
    // sheetData follows the sheet's format and column elements and precedes the rest.
    sheetData_ = NewElementLike(root_, QStringLiteral("sheetData"));
    QDomElement after;
    for (const char* before : {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"})
      if (QDomElement e = FirstElement(root_, QString::fromLatin1(before)); !e.isNull()) after = e;
    if (after.isNull())
      root_.insertBefore(sheetData_, root_.firstChildElement());
    else
      root_.insertAfter(sheetData_, after);
  }
  IndexRows();
}

// Rows and cells may leave out their numbers, following the previous one; they get them
// written, so every later step can find them by number.
void WorksheetXml::IndexRows() {
  rows_.clear();
  int previousRow = 0;
  for (QDomElement row : Elements(sheetData_, QStringLiteral("row"))) {
    bool ok = false;
    int r = row.attribute(QStringLiteral("r")).toInt(&ok);
    if (!ok || r <= previousRow) r = previousRow + 1;
    row.setAttribute(QStringLiteral("r"), r);
    previousRow = r;
    rows_[r] = row;
    int previousColumn = 0;
    for (QDomElement cell : Elements(row, QStringLiteral("c"))) {
      const std::optional<CellPlace> place = ParseCellPlace(cell.attribute(QStringLiteral("r")));
      const int column = place && place->column > previousColumn ? place->column : previousColumn + 1;
      cell.setAttribute(QStringLiteral("r"), CellPlaceName({r, column}));
      previousColumn = column;
    }
  }
}

std::vector<QDomElement> WorksheetXml::Cells() const {
  std::vector<QDomElement> cells;
  for (const auto& [number, row] : rows_)
    for (const QDomElement& cell : Elements(row, QStringLiteral("c"))) cells.push_back(cell);
  return cells;
}

QDomElement WorksheetXml::FindCell(CellPlace place) const {
  const auto row = rows_.find(place.row);
  if (row == rows_.end()) return {};
  const QString name = CellPlaceName(place);
  for (const QDomElement& cell : Elements(row->second, QStringLiteral("c")))
    if (cell.attribute(QStringLiteral("r")) == name) return cell;
  return {};
}

int WorksheetXml::SharedIndex(const QDomElement& cell) {
  if (cell.attribute(QStringLiteral("t")) != QLatin1String("s")) return -1;
  bool ok = false;
  const int index = FirstElement(cell, QStringLiteral("v")).text().trimmed().toInt(&ok);
  return ok ? index : -1;
}

std::optional<QString> WorksheetXml::Text(const QDomElement& cell, const SharedStrings& strings) const {
  if (!FirstElement(cell, QStringLiteral("f")).isNull()) return std::nullopt;
  const QString type = cell.attribute(QStringLiteral("t"));
  if (type == QLatin1String("s")) {
    const int index = SharedIndex(cell);
    if (!strings.Has(index)) return std::nullopt;
    return RunTexts(strings.Item(index)).join(QString());
  }
  if (type == QLatin1String("inlineStr")) return RunTexts(FirstElement(cell, QStringLiteral("is"))).join(QString());
  return std::nullopt;
}

QDomElement WorksheetXml::Row(int row, bool create) {
  if (const auto it = rows_.find(row); it != rows_.end() || !create) return it == rows_.end() ? QDomElement() : it->second;
  QDomElement element = NewElementLike(sheetData_, QStringLiteral("row"));
  element.setAttribute(QStringLiteral("r"), row);
  const auto next = rows_.upper_bound(row);
  if (next == rows_.end())
    sheetData_.appendChild(element);
  else
    sheetData_.insertBefore(element, next->second);
  rows_[row] = element;
  return element;
}

QString WorksheetXml::DefaultStyle(const QDomElement& row, int column) const {
  if (IsTrue(row.attribute(QStringLiteral("customFormat"))) && row.hasAttribute(QStringLiteral("s")))
    return row.attribute(QStringLiteral("s"));
  for (const QDomElement& col : Elements(FirstElement(root_, QStringLiteral("cols")), QStringLiteral("col"))) {
    if (col.attribute(QStringLiteral("min")).toInt() <= column && column <= col.attribute(QStringLiteral("max")).toInt())
      return col.attribute(QStringLiteral("style"));
  }
  return {};
}

int WorksheetXml::SetValue(CellPlace place, const QString& value) {
  QDomElement row = Row(place.row, true);
  QDomElement cell;
  QDomElement after;  // the cell the new one follows
  for (QDomElement c = row.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
    if (!HasLocalName(c, u"c")) continue;
    const std::optional<CellPlace> at = ParseCellPlace(c.attribute(QStringLiteral("r")));
    if (!at || at->column < place.column) {
      after = c;
    } else {
      if (at->column == place.column) cell = c;
      break;
    }
  }
  if (cell.isNull()) {
    cell = NewElementLike(row, QStringLiteral("c"));
    cell.setAttribute(QStringLiteral("r"), CellPlaceName(place));
    if (const QString style = DefaultStyle(row, place.column); !style.isEmpty()) cell.setAttribute(QStringLiteral("s"), style);
    if (after.isNull())
      row.insertBefore(cell, row.firstChildElement(QString()));
    else
      row.insertAfter(cell, after);
  }
  const int shared = SharedIndex(cell);
  for (QDomElement e = cell.firstChildElement(); !e.isNull();) {
    const QDomElement next = e.nextSiblingElement();
    if (HasLocalName(e, u"f") || HasLocalName(e, u"v") || HasLocalName(e, u"is")) cell.removeChild(e);
    e = next;
  }
  static const QString kOldAttributes[] = {QStringLiteral("t"), QStringLiteral("cm"), QStringLiteral("vm")};
  for (const QString& old : kOldAttributes) cell.removeAttribute(old);
  QDomElement content;
  if (const std::optional<QString> number = PlainDecimal(value)) {
    content = NewElementLike(cell, QStringLiteral("v"));
    SetText(content, *number);
  } else {
    cell.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    content = NewElementLike(cell, QStringLiteral("is"));
    QDomElement t = content.appendChild(NewElementLike(cell, QStringLiteral("t"))).toElement();
    SetText(t, value);
  }
  cell.insertBefore(content, cell.firstChildElement(QString()));
  return shared;
}

void WorksheetXml::ShiftReferences(int row, int by) {
  for (auto it = rows_.rbegin(); it != rows_.rend() && it->first >= row; ++it) {
    const int moved = it->first + by;
    it->second.setAttribute(QStringLiteral("r"), moved);
    for (QDomElement cell : Elements(it->second, QStringLiteral("c"))) {
      if (const std::optional<CellPlace> at = ParseCellPlace(cell.attribute(QStringLiteral("r"))))
        cell.setAttribute(QStringLiteral("r"), CellPlaceName({moved, at->column}));
    }
  }
  std::map<int, QDomElement> moved;
  for (const auto& [number, element] : rows_) moved[number >= row ? number + by : number] = element;
  rows_ = std::move(moved);
  ForEachElement(root_, [&](QDomElement& e) {
    const QString name = LocalName(e);
    for (const ReferenceAttribute& ref : kReferenceAttributes) {
      if (name != QLatin1String(ref.element)) continue;
      const QString attribute = QString::fromLatin1(ref.attribute);
      if (e.hasAttribute(attribute))
        e.setAttribute(attribute, ShiftReferenceList(e.attribute(attribute), row, by, ref.format));
    }
  });
}

// Pictures move down with the cells they sit on; one that reaches over the inserted
// rows and sizes with its cells grows, as the spreadsheet program does.
void WorksheetXml::ShiftDrawing(int row, int by) {
  if (!drawing_) return;
  const auto markerRow = [](const QDomElement& anchor, const char* marker) {
    return FirstElement(FirstElement(anchor, QString::fromLatin1(marker)), QStringLiteral("row"));
  };
  const auto move = [by](QDomElement rowElement) { SetText(rowElement, QString::number(rowElement.text().toInt() + by)); };
  for (QDomElement anchor = drawing_->documentElement().firstChildElement(); !anchor.isNull();
       anchor = anchor.nextSiblingElement()) {
    const QString kind = LocalName(anchor);
    if (kind != QLatin1String("twoCellAnchor") && kind != QLatin1String("oneCellAnchor")) continue;
    const QDomElement from = markerRow(anchor, "from");
    const QDomElement to = markerRow(anchor, "to");
    // Marker rows count from 0: row 0 is the sheet's row 1.
    if (!from.isNull() && from.text().toInt() + 1 >= row) {
      move(from);
      if (!to.isNull()) move(to);
    } else if (!to.isNull() && to.text().toInt() + 1 >= row) {
      const QString editAs = anchor.attribute(QStringLiteral("editAs"), QStringLiteral("twoCell"));
      if (editAs == QLatin1String("twoCell")) move(to);
    }
  }
}

bool WorksheetXml::InsertFormattedRows(int row, int count) {
  if (count < 2) return true;
  const int by = count - 1;
  const int last = rows_.empty() ? row : std::max(rows_.rbegin()->first, row);
  if (last > kSheetRows - by) return false;
  const QDomElement model = Row(row, false);
  ShiftReferences(row, by);
  ShiftDrawing(row, by);
  // The model row's merges across columns, repeated in each new row.
  std::vector<QString> merges;
  QDomElement mergeCells = FirstElement(root_, QStringLiteral("mergeCells"));
  for (const QDomElement& merge : Elements(mergeCells, QStringLiteral("mergeCell"))) {
    const QStringList ends = merge.attribute(QStringLiteral("ref")).split(QLatin1Char(':'));
    const std::optional<CellPlace> first = ParseCellPlace(ends.value(0));
    const std::optional<CellPlace> last = ParseCellPlace(ends.value(1));
    if (ends.size() == 2 && first && last && first->row == row + by && last->row == row + by)
      merges.push_back(ends[0]), merges.push_back(ends[1]);
  }
  // What each new row copies of the model, read once: its attributes and its styled
  // cells (tag, column, style).
  struct StyledCell {
    QString tag;
    int column;
    QString style;
  };
  std::vector<std::pair<QString, QString>> rowAttributes;
  std::vector<StyledCell> styledCells;
  if (!model.isNull()) {
    const QDomNamedNodeMap attributes = model.attributes();
    for (int a = 0; a < attributes.count(); ++a) {
      const QDomAttr attribute = attributes.item(a).toAttr();
      rowAttributes.emplace_back(attribute.name(), attribute.value());
    }
    for (const QDomElement& cell : Elements(model, QStringLiteral("c"))) {
      const QString style = cell.attribute(QStringLiteral("s"));
      const std::optional<CellPlace> at = ParseCellPlace(cell.attribute(QStringLiteral("r")));
      if (style.isEmpty() || style == QLatin1String("0") || !at) continue;
      styledCells.push_back({NewElementLike(cell, QStringLiteral("c")).tagName(), at->column, style});
    }
  }
  const QString rowTag = NewElementLike(sheetData_, QStringLiteral("row")).tagName();
  const QString r = QStringLiteral("r"), s = QStringLiteral("s");
  for (int i = 0; i < by; ++i) {
    const int number = row + i;
    QDomElement element = document_.createElement(rowTag);
    for (const auto& [name, value] : rowAttributes) element.setAttribute(name, value);
    for (const StyledCell& cell : styledCells) {
      QDomElement copy = document_.createElement(cell.tag);
      copy.setAttribute(r, CellPlaceName({number, cell.column}));
      copy.setAttribute(s, cell.style);
      element.appendChild(copy);
    }
    element.setAttribute(r, number);
    if (model.isNull())
      Row(number, true);
    else {
      sheetData_.insertBefore(element, model);
      rows_[number] = element;
    }
    for (size_t m = 0; m + 1 < merges.size(); m += 2) {
      QDomElement merge = NewElementLike(mergeCells, QStringLiteral("mergeCell"));
      const std::optional<CellPlace> first = ParseCellPlace(merges[m]);
      const std::optional<CellPlace> last = ParseCellPlace(merges[m + 1]);
      merge.setAttribute(QStringLiteral("ref"), CellPlaceName({number, first->column}) + QLatin1Char(':') +
                                                    CellPlaceName({number, last->column}));
      mergeCells.appendChild(merge);
    }
  }
  if (!merges.empty())
    mergeCells.setAttribute(QStringLiteral("count"), qulonglong(Elements(mergeCells, QStringLiteral("mergeCell")).size()));
  return true;
}

void WorksheetXml::Finish() {
  QDomElement dimension = FirstElement(root_, QStringLiteral("dimension"));
  if (dimension.isNull()) return;
  int top = kSheetRows + 1, bottom = 0, left = kSheetColumns + 1, right = 0;
  for (const QDomElement& cell : Cells()) {
    const std::optional<CellPlace> at = ParseCellPlace(cell.attribute(QStringLiteral("r")));
    if (!at) continue;
    top = std::min(top, at->row), bottom = std::max(bottom, at->row);
    left = std::min(left, at->column), right = std::max(right, at->column);
  }
  if (bottom == 0) {
    dimension.setAttribute(QStringLiteral("ref"), QStringLiteral("A1"));
    return;
  }
  const QString first = CellPlaceName({top, left});
  const QString last = CellPlaceName({bottom, right});
  dimension.setAttribute(QStringLiteral("ref"), first == last ? first : first + QLatin1Char(':') + last);
}

}  // namespace office
