/*
 * Takes a worksheet apart for editing and writes it back as bytes. The constructor moves rows and
 * cells out of the XML tree into an ascending list; the rest of the sheet stays in the tree. A
 * cell with an element still has the template's content, while one without is written from its own
 * fields, which is what SetValue turns it into. Inserting rows has to move the list as well as the
 * references in the tree and the drawing. Finish updates the dimension, so it belongs after the
 * last edit and before Serialize, which writes the list in place of the emptied sheetData.
 */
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

// Whatever the element held becomes a single text node, or nothing for an empty text. Blanks at
// either end need the xml:space attribute, as a reader may otherwise drop them.
void SetText(QDomElement& element, const QString& text) {
  while (!element.firstChild().isNull()) element.removeChild(element.firstChild());
  if (!text.isEmpty()) element.appendChild(element.ownerDocument().createTextNode(text));
  if (HasEdgeBlank(text)) element.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// A number as the sheet stores it when the text is a plain decimal ("-12.5", "3"): no
// sign but '-', no exponent, no blanks, no grouping, '.' as the point whatever the
// user's locale.
std::optional<QString> PlainDecimal(const QString& text) {
  // Moves `i` past the digits and tells whether there was at least one. Both sides of the point
  // need one, so "-", ".5" and "3." are all refused and stay text.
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
  // The shortest form that reads back as the same double is stored, so "12.50" becomes "12.5" and
  // "007" becomes "7". A value too large for a double was turned away above and stays text.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Moves the row numbers of a reference list ("A1:B3 D5", "$A$7", "4:6") for `by` rows
// inserted at `row`: a row at or below it moves, so a range reaching over it grows. A
// format range (`grows`) that begins on `row` keeps its beginning, since the new rows
// take that row's formats.
QString ShiftReferenceList(const QString& list, int row, int by, bool grows) {
  // The first group keeps dollar signs and letters as they are, and it may be empty, so whole rows
  // like "4:6" match. Whole columns like "A:C" have no row number and pass through unchanged.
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
      // With 2 rows inserted at 5, a format range "A5:A9" becomes "A5:A11", while another range
      // becomes "A7:A11". A single format cell "A5" becomes "A5:A7"; the break keeps the loop from
      // moving the end just added a second time.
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
  // The tag needs a variable of its own because the view below points into it. Without a colon
  // indexOf gives -1, so the view starts at 0 and covers the whole name.
  const QString tag = e.tagName();
  return QStringView(tag).mid(tag.indexOf(u':') + 1) == local;
}

// Visits descendants before their following siblings, but not `root` itself. The next sibling is
// read after the visit, so `visit` may change attributes but must not take the element out of the
// tree.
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

// The list is complete before it is returned, so a loop over it may remove the elements from their
// parent, as ReadRows does with cells.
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

// Dollar signs are accepted and dropped: "$B$12" gives row 12, column 2. Letters count in base 26
// without a zero, so "AA" is 1 x 26 + 1 = 27. The limits are checked at each character, which also
// keeps long input from overflowing.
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

// A CellPlace counts from 1, while XlsxWorkbook::CellName takes numbers from 0.
QString CellPlaceName(CellPlace place) { return XlsxWorkbook::CellName(place.row - 1, place.column - 1); }

// Gives one text for each run, or a single one for an item without runs. A run without text still
// gives an empty string, so positions agree with those SetRunTexts writes to.
QStringList RunTexts(const QDomElement& item) {
  const std::vector<QDomElement> runs = Elements(item, QStringLiteral("r"));
  if (runs.empty()) return {FirstElement(item, QStringLiteral("t")).text()};
  QStringList texts;
  for (const QDomElement& run : runs) texts << FirstElement(run, QStringLiteral("t")).text();
  return texts;
}

// Texts go to runs by position, and only the text element is touched, so each run keeps its
// format. Runs beyond the end of `texts` keep what they had.
void SetRunTexts(QDomElement& item, const QStringList& texts) {
  std::vector<QDomElement> runs = Elements(item, QStringLiteral("r"));
  if (runs.empty()) runs.push_back(item);
  for (size_t i = 0; i < runs.size() && i < size_t(texts.size()); ++i) {
    QDomElement t = FirstElement(runs[i], QStringLiteral("t"));
    if (t.isNull()) t = runs[i].appendChild(NewElementLike(runs[i], QStringLiteral("t"))).toElement();
    SetText(t, texts[qsizetype(i)]);
  }
}

// Without a document the list stays empty. The elements are handles to nodes of the tree, so
// editing an item edits the document.
SharedStrings::SharedStrings(QDomDocument* document) : document_(document) {
  if (document_) items_ = Elements(document_->documentElement(), QStringLiteral("si"));
}

int SharedStrings::Uses(int index) const {
  const auto it = uses_.find(index);
  return it == uses_.end() ? 0 : it->second;
}

// Gives an index whose text can be changed for one cell alone. If three cells show string 4 of 10
// (indexes 0 to 9), a copy is appended as 10, string 4 keeps two uses and 10 has one. The cell
// must then be pointed at the returned index. Appending leaves the indexes of other cells valid.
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

// Only the count goes down. The item stays in the table even when nothing uses it, because
// removing it would shift the indexes after it.
void SharedStrings::Release(int index) {
  if (Uses(index) > 0) --uses_[index];
  changed_ = true;
}

// `count` is the number of cells showing strings and `uniqueCount` the number of items, unused
// ones included. Both attributes are optional, so they are corrected where present and not added.
void SharedStrings::Finish() {
  if (!changed_) return;
  QDomElement root = document_->documentElement();
  int count = 0;
  for (const auto& [index, uses] : uses_) count += uses;
  if (root.hasAttribute(QStringLiteral("count"))) root.setAttribute(QStringLiteral("count"), count);
  if (root.hasAttribute(QStringLiteral("uniqueCount")))
    root.setAttribute(QStringLiteral("uniqueCount"), qulonglong(items_.size()));
}

namespace {

// The tag of a name written with the sheet's prefix ("x:c" beside "x:sheetData").
std::string Prefixed(const QString& prefix, const char* local) { return prefix.toStdString() + local; }

void AppendNumber(std::string& out, int n) {
  char digits[12];
  out.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// "B12" straight into the bytes: the part names every one of its cells.
void AppendCellName(std::string& out, int row, int column) {
  // The letters come out last first and are then written in reverse. Column 28 gives 27 % 26 = 1,
  // "B", then 27 / 26 = 1, "A", so "AB". The last column, 16384, needs three letters.
  char letters[4];
  int n = 0;
  for (int c = column; c > 0; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
  while (n > 0) out += letters[--n];
  AppendNumber(out, row);
}

// A template element's attributes in their order, its "r" given by `place` (written
// first when the template left it out), so an untouched row reads as it did.
template <class WritePlace>
void AppendAttributesWithPlace(std::string& out, const QDomElement& e, const WritePlace& place) {
  const QDomNamedNodeMap attributes = e.attributes();
  if (!e.hasAttribute(QStringLiteral("r"))) place();
  for (int i = 0; i < attributes.count(); ++i) {
    const QDomNode a = attributes.item(i);
    if (const QString name = a.nodeName(); name == u"r")
      place();
    else
      AppendAttribute(out, name, a.nodeValue());
  }
}

// Rows and cells from the template have their attributes in the element, those made here in the
// list; this reads whichever applies.
QString ElementAttribute(const QDomElement& e, const std::vector<std::pair<QString, QString>>& attributes,
                         const QString& name) {
  if (!e.isNull()) return e.attribute(name);
  for (const auto& [n, v] : attributes)
    if (n == name) return v;
  return {};
}

}  // namespace

WorksheetXml::WorksheetXml(QDomDocument& document, QDomDocument* drawing)
    : document_(document), drawing_(drawing), root_(document.documentElement()) {
  sheetData_ = FirstElement(root_, QStringLiteral("sheetData"));
  if (sheetData_.isNull()) {
    // sheetData follows the sheet's format and column elements and precedes the rest.
    sheetData_ = NewElementLike(root_, QStringLiteral("sheetData"));
    // The names stand in the order the schema asks for, so the last one found is the element
    // sheetData has to follow.
    QDomElement after;
    for (const char* before : {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"})
      if (QDomElement e = FirstElement(root_, QString::fromLatin1(before)); !e.isNull()) after = e;
    if (after.isNull())
      root_.insertBefore(sheetData_, root_.firstChildElement());
    else
      root_.insertAfter(sheetData_, after);
  }
  const QString tag = sheetData_.tagName();
  prefix_ = tag.left(tag.indexOf(u':') + 1);
  ReadRows();
}

// The rows and cells leave the tree for the list. Rows and cells may leave out their
// numbers, following the previous one; they get them, so every later step can find them
// by number.
void WorksheetXml::ReadRows() {
  // Comments and other nodes between rows are kept as text with the row that follows, so they move
  // along when it is shifted. What comes after the last row ends up in `tail_`.
  std::string pending;  // what stands before the next row
  int previousRow = 0;
  while (!sheetData_.firstChild().isNull()) {
    QDomNode node = sheetData_.removeChild(sheetData_.firstChild());
    QDomElement row = node.toElement();
    if (row.isNull() || !HasLocalName(row, u"row")) {
      AppendXml(pending, node);
      continue;
    }
    bool ok = false;
    int r = row.attribute(QStringLiteral("r")).toInt(&ok);
    // A missing number or one not above the previous is replaced by the next free one, so rows
    // marked 3, 3 become 3, 4. The strictly ascending order this gives is what the binary searches
    // in FindRow, Row and Cell depend on.
    if (!ok || r <= previousRow) r = previousRow + 1;
    previousRow = r;
    SheetRow sheetRow{r, row, {}, {}, std::move(pending)};
    pending.clear();
    int previousColumn = 0;
    for (QDomElement cell : Elements(row, QStringLiteral("c"))) {
      const std::optional<CellPlace> place = ParseCellPlace(cell.attribute(QStringLiteral("r")));
      // Only the column of the cell's name counts; its row is taken from the row it stands in, and
      // the full name is built anew when written.
      const int column = place && place->column > previousColumn ? place->column : previousColumn + 1;
      previousColumn = column;
      // The row's element keeps just its attributes and other children, which WriteRows puts after
      // the cells.
      row.removeChild(cell);
      SheetCell c;
      c.column = column;
      c.element = cell;
      sheetRow.cells.push_back(std::move(c));
    }
    rows_.push_back(std::move(sheetRow));
  }
  tail_ = std::move(pending);
}

std::vector<const SheetCell*> WorksheetXml::Cells() const {
  std::vector<const SheetCell*> cells;
  for (const SheetRow& row : rows_)
    for (const SheetCell& cell : row.cells) cells.push_back(&cell);
  return cells;
}

// The pointers lead into the row and cell lists, so they hold only until a row or cell is
// inserted, which SetValue can do as well.
std::vector<SheetCell*> WorksheetXml::Cells() {
  std::vector<SheetCell*> cells;
  for (SheetRow& row : rows_)
    for (SheetCell& cell : row.cells) cells.push_back(&cell);
  return cells;
}

const WorksheetXml::SheetRow* WorksheetXml::FindRow(int row) const {
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), row, [](const SheetRow& r, int n) { return r.number < n; });
  return it != rows_.end() && it->number == row ? &*it : nullptr;
}

const SheetCell* WorksheetXml::FindCell(CellPlace place) const {
  const SheetRow* row = FindRow(place.row);
  if (!row) return nullptr;
  const auto it = std::lower_bound(row->cells.begin(), row->cells.end(), place.column,
                                   [](const SheetCell& c, int column) { return c.column < column; });
  return it != row->cells.end() && it->column == place.column ? &*it : nullptr;
}

int WorksheetXml::SharedIndex(const SheetCell& cell) {
  if (cell.element.isNull() || cell.element.attribute(QStringLiteral("t")) != QLatin1String("s")) return -1;
  bool ok = false;
  const int index = FirstElement(cell.element, QStringLiteral("v")).text().trimmed().toInt(&ok);
  return ok ? index : -1;
}

std::optional<QString> WorksheetXml::Text(const SheetCell& cell, const SharedStrings& strings) const {
  // Without an element the cell was written here, and its text is in `value`; a written number is
  // not text. The same goes for cells from the template: numbers and formulas give nothing, even a
  // formula whose result is a string.
  if (cell.element.isNull()) {
    if (cell.content == SheetCell::Content::kText) return cell.value;
    return std::nullopt;
  }
  if (!FirstElement(cell.element, QStringLiteral("f")).isNull()) return std::nullopt;
  const QString type = cell.element.attribute(QStringLiteral("t"));
  if (type == QLatin1String("s")) {
    const int index = SharedIndex(cell);
    if (!strings.Has(index)) return std::nullopt;
    // Joining the runs lets a placeholder that is split over several formats be found as one text.
    return RunTexts(strings.Item(index)).join(QString());
  }
  if (type == QLatin1String("inlineStr"))
    return RunTexts(FirstElement(cell.element, QStringLiteral("is"))).join(QString());
  return std::nullopt;
}

// A new row goes in at its sorted position. The pointer holds until the next row is inserted.
WorksheetXml::SheetRow* WorksheetXml::Row(int row, bool create) {
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), row, [](const SheetRow& r, int n) { return r.number < n; });
  if (it != rows_.end() && it->number == row) return &*it;
  if (!create) return nullptr;
  SheetRow added;
  added.number = row;
  return &*rows_.insert(it, std::move(added));
}

// A new cell takes the row's style if the row is marked as having one, else that of the column
// range it falls in. An empty result means the cell gets no style attribute.
QString WorksheetXml::DefaultStyle(const SheetRow& row, int column) const {
  const QString s = QStringLiteral("s");
  if (IsTrue(ElementAttribute(row.element, row.attributes, QStringLiteral("customFormat"))))
    if (QString style = ElementAttribute(row.element, row.attributes, s); !style.isEmpty()) return style;
  for (const QDomElement& col : Elements(FirstElement(root_, QStringLiteral("cols")), QStringLiteral("col"))) {
    if (col.attribute(QStringLiteral("min")).toInt() <= column && column <= col.attribute(QStringLiteral("max")).toInt())
      return col.attribute(QStringLiteral("style"));
  }
  return {};
}

SheetCell* WorksheetXml::Cell(SheetRow& row, int column, bool create) {
  const auto it = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                   [](const SheetCell& c, int n) { return c.column < n; });
  if (it != row.cells.end() && it->column == column) return &*it;
  if (!create) return nullptr;
  SheetCell cell;
  cell.column = column;
  if (QString style = DefaultStyle(row, column); !style.isEmpty()) cell.attributes.emplace_back(QStringLiteral("s"), style);
  return &*row.cells.insert(it, std::move(cell));
}

int WorksheetXml::SetValue(CellPlace place, const QString& value) {
  SheetCell& cell = *Cell(*Row(place.row, true), place.column, true);
  // Read before the element is dropped below, since the index is lost with it. It is returned, -1
  // for none, so that the use of the old string can be given up.
  const int shared = SharedIndex(cell);
  if (!cell.element.isNull()) {
    // The template's cell keeps its style and other attributes and whatever it held
    // besides its value; its type and value metadata belonged to the old value.
    const QDomNamedNodeMap attributes = cell.element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomNode a = attributes.item(i);
      const QString name = a.nodeName();
      if (name != u"r" && name != u"t" && name != u"cm" && name != u"vm") cell.attributes.emplace_back(name, a.nodeValue());
    }
    for (QDomElement e = cell.element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      if (!HasLocalName(e, u"f") && !HasLocalName(e, u"v") && !HasLocalName(e, u"is")) AppendXml(cell.kept, e);
    // From here on the cell counts as written by us: WriteRows takes its attributes, value and
    // kept children from the fields. A second SetValue on it replaces only the value.
    cell.element = QDomElement();
  }
  if (std::optional<QString> number = PlainDecimal(value)) {
    cell.content = SheetCell::Content::kNumber;
    cell.value = std::move(*number);
  } else {
    cell.content = SheetCell::Content::kText;
    cell.value = value;
  }
  return shared;
}

// All rows from `row` on move by the same amount, so the list stays in order and the numbers from
// `row` to row + by - 1 become free for new rows.
void WorksheetXml::ShiftReferences(int row, int by) {
  for (SheetRow& r : rows_)
    if (r.number >= row) r.number += by;
  const auto shift = [&](QDomElement& e) {
    const QString name = LocalName(e);
    for (const ReferenceAttribute& ref : kReferenceAttributes) {
      if (name != QLatin1String(ref.element)) continue;
      const QString attribute = QString::fromLatin1(ref.attribute);
      if (e.hasAttribute(attribute))
        e.setAttribute(attribute, ShiftReferenceList(e.attribute(attribute), row, by, ref.format));
    }
  };
  // The rows are no longer in the tree, so this pass reaches merges, links, filters and the like,
  // and the rows' own elements need the loop below.
  ForEachElement(root_, shift);
  // The template's cells hold shared formulas' ranges.
  for (SheetRow& r : rows_) {
    if (!r.element.isNull()) ForEachElement(r.element, shift);
    for (SheetCell& cell : r.cells)
      if (!cell.element.isNull()) ForEachElement(cell.element, shift);
  }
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
      // A picture that starts at or below the insertion moves as a whole, both markers by the same
      // amount, so its size stays.
      move(from);
      if (!to.isNull()) move(to);
    } else if (!to.isNull() && to.text().toInt() + 1 >= row) {
      // A missing editAs means "twoCell", the kind that sizes with its cells. Other kinds keep
      // their size, so their lower marker stays where it was.
      const QString editAs = anchor.attribute(QStringLiteral("editAs"), QStringLiteral("twoCell"));
      if (editAs == QLatin1String("twoCell")) move(to);
    }
  }
}

// `count` is the number of rows wanted in all, the existing one included, so count - 1 are added.
// They go above the model row, which ends up last: with row 5 and count 3 the new rows are 5 and
// 6, the model is 7, and the old row 6 is 8.
bool WorksheetXml::InsertFormattedRows(int row, int count) {
  if (count < 2) return true;
  const int by = count - 1;
  const int last = rows_.empty() ? row : std::max(rows_.back().number, row);
  // Tested before anything is changed, so a refusal leaves the sheet as it was. Rows pushed beyond
  // the last row a sheet can have would be lost.
  if (last > kSheetRows - by) return false;
  const bool hasModel = FindRow(row) != nullptr;
  ShiftReferences(row, by);
  ShiftDrawing(row, by);
  // The model row's merges across columns, repeated in each new row.
  std::vector<QString> merges;
  QDomElement mergeCells = FirstElement(root_, QStringLiteral("mergeCells"));
  // The references were shifted above, so the model's merges are now found at row + by. Merges
  // over several rows are not repeated.
  for (const QDomElement& merge : Elements(mergeCells, QStringLiteral("mergeCell"))) {
    const QStringList ends = merge.attribute(QStringLiteral("ref")).split(QLatin1Char(':'));
    const std::optional<CellPlace> first = ParseCellPlace(ends.value(0));
    const std::optional<CellPlace> last = ParseCellPlace(ends.value(1));
    if (ends.size() == 2 && first && last && first->row == row + by && last->row == row + by)
      merges.push_back(ends[0]), merges.push_back(ends[1]);
  }
  // What each new row copies of the model, read once: its attributes and its styled
  // cells, without values.
  SheetRow model;
  if (hasModel) {
    // Looked up again under its new number, and copied from before the insertion below, which can
    // move the rows in memory and leave this reference pointing nowhere.
    const SheetRow& from = *FindRow(row + by);
    if (from.element.isNull()) {
      model.attributes = from.attributes;
    } else {
      const QDomNamedNodeMap attributes = from.element.attributes();
      for (int a = 0; a < attributes.count(); ++a)
        if (const QDomNode attribute = attributes.item(a); attribute.nodeName() != u"r")
          model.attributes.emplace_back(attribute.nodeName(), attribute.nodeValue());
    }
    for (const SheetCell& cell : from.cells) {
      const QString style = ElementAttribute(cell.element, cell.attributes, QStringLiteral("s"));
      // Unstyled cells and those of style 0 are left out, so a value set there later creates its
      // cell through DefaultStyle.
      if (style.isEmpty() || style == QLatin1String("0")) continue;
      SheetCell copy;
      copy.column = cell.column;
      copy.attributes.emplace_back(QStringLiteral("s"), style);
      model.cells.push_back(std::move(copy));
    }
  }
  std::vector<SheetRow> added(size_t(by), model);
  for (int i = 0; i < by; ++i) added[size_t(i)].number = row + i;
  // The numbers of the new rows were freed by the shift, so this is the place of the first moved
  // row, and the list stays sorted.
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row, [](const SheetRow& r, int n) { return r.number < n; });
  rows_.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  for (int i = 0; i < by && !merges.empty(); ++i) {
    const int number = row + i;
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

// The range runs from the smallest to the largest row and column that hold a cell. Cells are
// sorted within a row, so its first and last are enough. A sheet without cells gets "A1", and a
// sheet without a dimension element is left without one.
void WorksheetXml::Finish() {
  QDomElement dimension = FirstElement(root_, QStringLiteral("dimension"));
  if (dimension.isNull()) return;
  int top = kSheetRows + 1, bottom = 0, left = kSheetColumns + 1, right = 0;
  for (const SheetRow& row : rows_) {
    if (row.cells.empty()) continue;
    top = std::min(top, row.number), bottom = std::max(bottom, row.number);
    left = std::min(left, row.cells.front().column), right = std::max(right, row.cells.back().column);
  }
  if (bottom == 0) {
    dimension.setAttribute(QStringLiteral("ref"), QStringLiteral("A1"));
    return;
  }
  const QString first = CellPlaceName({top, left});
  const QString last = CellPlaceName({bottom, right});
  dimension.setAttribute(QStringLiteral("ref"), first == last ? first : first + QLatin1Char(':') + last);
}

void WorksheetXml::WriteRows(std::string& out) const {
  const std::string rowTag = Prefixed(prefix_, "row"), cellTag = Prefixed(prefix_, "c");
  const std::string valueTag = Prefixed(prefix_, "v"), inlineTag = Prefixed(prefix_, "is");
  const std::string textTag = Prefixed(prefix_, "t");
  const auto open = [&](const std::string& tag) {
    out += '<';
    out += tag;
    out += '>';
  };
  const auto close = [&](const std::string& tag) {
    out += "</";
    out += tag;
    out += '>';
  };
  for (const SheetRow& row : rows_) {
    out += row.before;
    const std::string tag = row.element.isNull() ? rowTag : row.element.tagName().toStdString();
    const auto rowPlace = [&] {
      out += " r=\"";
      AppendNumber(out, row.number);
      out += '"';
    };
    out += '<';
    out += tag;
    if (row.element.isNull()) {
      rowPlace();
      for (const auto& [name, value] : row.attributes) AppendAttribute(out, name, value);
    } else {
      AppendAttributesWithPlace(out, row.element, rowPlace);
    }
    const size_t rowOpen = OpenContent(out);
    for (const SheetCell& cell : row.cells) {
      const std::string ctag = cell.element.isNull() ? cellTag : cell.element.tagName().toStdString();
      const auto cellPlace = [&] {
        out += " r=\"";
        AppendCellName(out, row.number, cell.column);
        out += '"';
      };
      out += '<';
      out += ctag;
      if (!cell.element.isNull()) {
        AppendAttributesWithPlace(out, cell.element, cellPlace);
        const size_t content = OpenContent(out);
        for (QDomNode child = cell.element.firstChild(); !child.isNull(); child = child.nextSibling()) AppendXml(out, child);
        CloseElement(out, content, ctag);
        continue;
      }
      cellPlace();
      for (const auto& [name, value] : cell.attributes) AppendAttribute(out, name, value);
      // New texts are stored in the cell itself, so writing them needs no entry in the shared
      // strings.
      if (cell.content == SheetCell::Content::kText) out += " t=\"inlineStr\"";
      const size_t content = OpenContent(out);
      if (cell.content == SheetCell::Content::kNumber) {
        open(valueTag);
        AppendEscaped(out, cell.value, false);
        close(valueTag);
      } else if (cell.content == SheetCell::Content::kText) {
        open(inlineTag);
        out += '<';
        out += textTag;
        if (HasEdgeBlank(cell.value)) out += " xml:space=\"preserve\"";
        const size_t text = OpenContent(out);
        AppendEscaped(out, cell.value, false);
        CloseElement(out, text, textTag);
        close(inlineTag);
      }
      // Children kept from the template's cell, such as an extension list, have to follow the
      // value.
      out += cell.kept;
      CloseElement(out, content, ctag);
    }
    if (!row.element.isNull())
      for (QDomNode child = row.element.firstChild(); !child.isNull(); child = child.nextSibling()) AppendXml(out, child);
    CloseElement(out, rowOpen, tag);
  }
  out += tail_;
}

QByteArray WorksheetXml::Serialize() const {
  std::string out;
  // The function given here decides for each element: false leaves it to the usual writing. At
  // sheetData the rows come from the list instead, since ReadRows emptied the element. Comparing
  // nodes rather than names picks out exactly that element.
  AppendXml(out, document_, [this](const QDomElement& e, std::string& o) {
    if (e != sheetData_) return false;
    const std::string tag = e.tagName().toStdString();
    const size_t open = AppendStartTag(o, e, tag);
    WriteRows(o);
    CloseElement(o, open, tag);
    return true;
  });
  return QByteArray(out.data(), qsizetype(out.size()));
}

}  // namespace office
