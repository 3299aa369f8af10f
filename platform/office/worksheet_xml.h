// The XML of a workbook's worksheet, shared strings and drawing, edited in place for
// a report: cell texts read and written, rows inserted with the references below them
// shifted, pictures' anchors moved along. Everything else in the parts is kept as it
// was, namespace declarations and spaces included, so the spreadsheet program reads
// the edited parts as it read the template.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "office/package.h"

namespace office {

// Child elements by name without prefix.
QDomElement FirstElement(const QDomElement& parent, const QString& localName);
std::vector<QDomElement> Elements(const QDomElement& parent, const QString& localName);
// A new element named with `sibling`'s prefix (a part written with "x:" keeps it).
QDomElement NewElementLike(const QDomElement& sibling, const QString& localName);

// A cell's place as the sheet names it, both from 1: "B12" is row 12, column 2.
struct CellPlace {
  int row = 0;
  int column = 0;
  friend bool operator==(const CellPlace&, const CellPlace&) = default;
};
// "B12", "$B$12"; nothing for anything else or beyond the sheet's 1,048,576 rows and
// 16,384 columns.
std::optional<CellPlace> ParseCellPlace(QStringView name);
QString CellPlaceName(CellPlace place);

// The texts of a string item (<si> or <is>): one per run, or the one plain text.
QStringList RunTexts(const QDomElement& item);
// Writes `texts` back into the item's runs (as many as RunTexts gave), keeping
// xml:space="preserve" where a text has blanks at its edges.
void SetRunTexts(QDomElement& item, const QStringList& texts);

// The shared strings part, with how many cells of the whole workbook use each item, so
// an edit of a string other cells also show gives the edited cell a string of its own.
class SharedStrings {
 public:
  // `document` is the part, or null when the workbook has none.
  explicit SharedStrings(QDomDocument* document);
  bool Has(int index) const { return index >= 0 && size_t(index) < items_.size(); }
  QDomElement Item(int index) const { return items_[size_t(index)]; }
  void CountUse(int index) { ++uses_[index]; }
  int Uses(int index) const;
  // The item a cell may change for itself: the same one when only that cell uses it,
  // else a copy appended to the part (the cell's use moves to the copy).
  int Own(int index);
  // A cell stopped showing the item.
  void Release(int index);
  bool Changed() const { return changed_; }
  // Writes the count attributes after the edits.
  void Finish();

 private:
  QDomDocument* document_;
  std::vector<QDomElement> items_;
  std::map<int, int> uses_;
  bool changed_ = false;
};

// A cell of a worksheet: the template's element while the fill has not written it, else
// the value written, kept out of any tree: a report writes tens of thousands of them.
struct SheetCell {
  int column = 0;
  QDomElement element;  // the template's cell; null once written or for a new cell
  // A written or new cell: its attributes other than r and t in their order, the
  // children its template cell had besides a value or formula (as XML), and its value.
  std::vector<std::pair<QString, QString>> attributes;
  std::string kept;
  enum class Content : uint8_t { kNone, kNumber, kText } content = Content::kNone;
  QString value;
};

// A worksheet part. Rows and columns count from 1 as in the sheet's names. The rows of
// its sheetData are held as a list of rows and cells beside the part's tree, edited
// there and written by Serialize, which is the only way to have the edited part.
class WorksheetXml {
 public:
  // `drawing` is the worksheet's drawing part, whose anchors move with inserted rows,
  // or null.
  WorksheetXml(QDomDocument& document, QDomDocument* drawing = nullptr);

  // Every cell of the sheet, in row and column order.
  std::vector<const SheetCell*> Cells() const;
  std::vector<SheetCell*> Cells();
  const SheetCell* FindCell(CellPlace place) const;
  // The cell's text when it holds a text and no formula; nothing otherwise.
  std::optional<QString> Text(const SheetCell& cell, const SharedStrings& strings) const;
  // The shared string a cell shows, or -1 when it shows none.
  static int SharedIndex(const SheetCell& cell);

  // Writes a value into the cell, creating it and its row where missing; a new cell
  // takes its row's or column's style, an existing one keeps its own. A plain decimal
  // number in the C locale ("-12.5") becomes a number, any other text a string (never a
  // formula, whatever it begins with). Answers the shared string the cell showed
  // before, or -1.
  int SetValue(CellPlace place, const QString& value);

  // Makes `row` into `count` rows: count - 1 new rows are inserted above it, taking its
  // row and cell styles and merged cells, and everything from `row` down moves down by
  // count - 1: rows, cells, merged ranges, conditional formats, validations, links,
  // shared formulas' ranges and the drawing's anchors. Formula texts are not rewritten.
  // Nothing happens for count < 2. False, nothing changed, when rows would be pushed
  // off the sheet's end.
  bool InsertFormattedRows(int row, int count);

  // Sets the dimension to the cells the sheet holds after the edits.
  void Finish();
  // The part as UTF-8, its rows and cells in order.
  QByteArray Serialize() const;

 private:
  struct SheetRow {
    int number = 0;
    QDomElement element;  // the template's row: its attributes and children besides cells
    std::vector<std::pair<QString, QString>> attributes;  // a new row's, r left out
    std::vector<SheetCell> cells;  // by column
    std::string before;            // what stood in sheetData before the row (comments), as XML
  };
  SheetRow* Row(int row, bool create);
  const SheetRow* FindRow(int row) const;
  SheetCell* Cell(SheetRow& row, int column, bool create);
  QString DefaultStyle(const SheetRow& row, int column) const;
  void ShiftReferences(int row, int by);
  void ShiftDrawing(int row, int by);
  void ReadRows();
  void WriteRows(std::string& out) const;

  QDomDocument& document_;
  QDomDocument* drawing_;
  QDomElement root_;
  QDomElement sheetData_;
  QString prefix_;  // the prefix of sheetData's name with its colon, "" for none
  std::vector<SheetRow> rows_;  // by number
  std::string tail_;            // what stood in sheetData after the last row, as XML
};

}  // namespace office
