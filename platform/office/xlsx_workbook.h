// A new .xlsx workbook of one sheet with text and number cells, written directly as
// its package (the XML parts in a zip archive); no spreadsheet program is involved.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zip {
struct EntryData;
}

namespace office {

class XlsxWorkbook {
 public:
  // The sheet's name: 1 to 31 characters without []:*?/\ and not starting or ending
  // with an apostrophe, as spreadsheet programs require; throws std::invalid_argument.
  explicit XlsxWorkbook(const QString& sheetName = QStringLiteral("Sheet1"));

  // Rows and columns count from 0 (A1 is 0, 0). False, with nothing stored, outside the
  // sheet's 1,048,576 rows and 16,384 columns, and for a number that is not finite
  // (the format has none). A later value of the same cell replaces the earlier one.
  bool SetText(int row, int column, const QString& text);
  bool SetNumber(int row, int column, double value);

  // The width of a column in characters of the default font (0 < width <= 255); false,
  // nothing stored, for a column outside the sheet or a width out of range.
  bool SetColumnWidth(int column, double characters);

  // One PNG picture over the sheet, its top left corner at the top left of cell (row,
  // column), `width` x `height` points large, its aspect locked; a later picture
  // replaces it. False, nothing stored, for a cell outside the sheet, an empty picture
  // or a size that is not positive and finite.
  bool SetPicture(const QByteArray& png, int row, int column, double width, double height);
  // Every row's height in points (the sheet declares it), where pictures are placed.
  static constexpr double kDefaultRowHeight = 15;

  // The package's bytes. Characters XML cannot carry are written as U+FFFD.
  QByteArray Package() const;

  // "A1" for 0, 0; "XFD1048576" for the last cell.
  static QString CellName(int row, int column);

 private:
  void AddPictureParts(std::vector<zip::EntryData>& parts) const;

  QString sheet_;
  std::map<std::pair<int, int>, std::variant<QString, double>> cells_;  // (row, column)
  std::map<int, double> widths_;                                        // by column
  struct Picture {
    QByteArray png;
    int row = 0, column = 0;
    double width = 0, height = 0;  // points
  };
  std::optional<Picture> picture_;
};

}  // namespace office
