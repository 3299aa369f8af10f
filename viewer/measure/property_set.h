#pragma once
// What a measurement object tells the property grid about itself: appearance
// rows, coordinate entries, result rows and intensity texts. One BuildProperties
// call fills the sections its mode asks for.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "log_font.h"

class IPropertyObject;

// An editable appearance row. Integer rows use value, second (low bound) and
// third (high bound); colour rows value and second (automatic colour); the
// label row value (measurement type), second (object kind) and third (label
// item bits); text rows the text; the font row (kind 8) the font description.
struct CPropertyRow {
  int32_t kind = 0;
  std::string key;
  std::vector<std::string> keys;
  int32_t value = 0;
  int32_t second = 0;
  int64_t third = 0;
  QString text;  // at most kMaxText characters
  LogFontW font;

  static constexpr int kMaxText = 47;
};

// A coordinate entry: kind 0 a single point, kind 1 a point list.
struct CoordinateEntry {
  uint32_t kind = 0;
  QString name;  // at most 65 characters
  QPoint point;
  std::vector<QPoint> points;
};

// A read-only result row; object is set only on segment-list rows.
struct ResultRow {
  uint32_t kind = 0;
  IPropertyObject* object = nullptr;
  QString name;
  QString value;
};

struct CPropertySet {
  // Sections asked for.
  static constexpr uint32_t kAppearance = 0x1;
  static constexpr uint32_t kCoordinates = 0x2;
  static constexpr uint32_t kResults = 0x4;

  uint32_t mode = 0;
  std::vector<CPropertyRow> rows;
  std::vector<CoordinateEntry> coordinateRows;
  std::vector<ResultRow> valueRows;
  std::vector<QString> intensityTexts;

  void AddIntRow(int kind, int value) { rows.push_back(CPropertyRow{kind, {}, {}, value, 0, 0, {}, {}}); }
  void AddIntRangeRow(int kind, int value, int minimum, int maximum) {
    rows.push_back(CPropertyRow{kind, {}, {}, value, minimum, maximum, {}, {}});
  }
  void AddIntPairRow(int kind, int value, int second) { rows.push_back(CPropertyRow{kind, {}, {}, value, second, 0, {}, {}}); }
  void AddTextRow(int kind, const QString& text) {
    rows.push_back(CPropertyRow{kind, {}, {}, 0, 0, 0, text.left(CPropertyRow::kMaxText), {}});
  }
  void AddFontRow(int kind, const LogFontW& font) { rows.push_back(CPropertyRow{kind, {}, {}, 0, 0, 0, {}, font}); }
  void AddCoordinateRow(const QString& caption, QPoint point) {
    coordinateRows.push_back(CoordinateEntry{0, caption.left(65), point, {}});
  }
  void AddPointListRow(const QString& caption, std::vector<QPoint> points) {
    coordinateRows.push_back(CoordinateEntry{1, caption.left(65), {}, std::move(points)});
  }
  void AddNameValueRow(const QString& caption, const QString& value, uint32_t kind) {
    valueRows.push_back(ResultRow{kind, nullptr, caption.left(63), value.left(127)});
  }
  void AddObjectRow(IPropertyObject* object, const QString& caption, uint32_t kind) {
    valueRows.push_back(ResultRow{kind, object, caption.left(63), {}});
  }
};
