// A shape for tests: any measurement type and object kind, answering fixed values so
// that the base's names, value texts and labels run over them.
#pragma once

#include <QPainter>
#include <optional>

#include "mobj.h"

namespace kestrix::measure_test {

// Measurements a test leaves unset are reported as unavailable, so one class can stand for shapes
// with different sets of results.
class TestShape final : public Mobj {
 public:
  TestShape(const MeasurementState& s, int measureType, int objectKind = 2)
      : Mobj(s, objectKind), type_(measureType), objectKind_(objectKind) {}

  int GetMeasureType() const override { return type_; }
  int GetKind() const override { return objectKind_; }
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override { DrawLabel(painter, mapping, flags); }
  bool HasValueLabel() const override { return true; }
  // The returned code is independent of the point, so a test can set either one alone.
  uint32_t GetLabelAnchor(QPoint* out) const override {
    *out = anchor;
    return anchorCode;
  }
  QPoint* GetReferencePoint(QPoint* out) const override {
    *out = reference;
    return out;
  }

  bool GetArea(double* v) const override { return Give(area, v); }
  bool GetAreaPair(double v[2]) const override { return GivePair(areas, v); }
  bool GetLength(double* v) const override { return Give(length, v); }
  bool GetSecondLength(double* v) const override { return Give(secondLength, v); }
  bool GetAngle(double* v) const override { return Give(angle, v); }
  bool GetRadius(double* v) const override { return Give(radius, v); }
  bool GetRadiusPair(double v[2]) const override { return GivePair(radii, v); }
  bool GetCenter(double v[2]) const override { return GivePair(centre, v); }
  // Adds the test's own lines first, labelValue before secondLabelValue, then hands the same text
  // to the base, whose result is returned.
  bool GetLabelValueText(QString& text) const override {
    if (labelValue) AppendLabelLine(text, *labelValue, "ids_sheet5");
    if (secondLabelValue) AppendLabelLine(text, *secondLabelValue, "ids_sheet4");
    return Mobj::GetLabelValueText(text);
  }

  // An empty optional makes its getter return false; a value of 0 still counts as present.
  std::optional<double> area, length, secondLength, angle, radius;
  std::optional<std::array<double, 2>> areas, radii, centre;
  std::optional<QString> labelValue, secondLabelValue;
  QPoint anchor;
  uint32_t anchorCode = 1;
  QPoint reference;

 private:
  // Leaves *v untouched when there is no value, so callers must check the result before reading
  // it.
  static bool Give(const std::optional<double>& from, double* v) {
    if (!from) return false;
    *v = *from;
    return true;
  }
  // Writes both elements or neither.
  static bool GivePair(const std::optional<std::array<double, 2>>& from, double v[2]) {
    if (!from) return false;
    v[0] = (*from)[0];
    v[1] = (*from)[1];
    return true;
  }
  int type_;
  int objectKind_;
};

}  // namespace kestrix::measure_test
