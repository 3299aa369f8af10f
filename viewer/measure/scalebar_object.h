// The scale bar: a horizontal bar of a given length with end ticks, its length and
// unit above it, optionally the calibration's name below it, on a transparent or a
// filled background, turned by quarter turns. Pen width and font size are
// percentages of sizes taken from the picture's height, so that a bar looks alike on
// small and large pictures. The first corner of the bounds is the anchor: the bar's
// horizontal centre and its vertical position. User-interface thread only.
#pragma once

#include <QRect>
#include <QString>

#include "mobj.h"

namespace kestrix {

class Scalebar final : public Mobj {
 public:
  static constexpr uint32_t kTransparent = 0x1;
  static constexpr uint32_t kNormal = 0x2, kBold = 0x4, kHeavy = 0x8;
  static constexpr uint32_t kNoTicks = 0x10, kTicksAbove = 0x20;
  static constexpr uint32_t kShowName = 0x40;

  // At the point (the record factory: the origin), with the scale-bar defaults and
  // no length.
  explicit Scalebar(const MeasurementState& settings, QPoint anchor = {});
  ~Scalebar() override;

  int GetMeasureType() const override { return 45; }
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override { return 0; }
  bool HitTest(QPoint image) const override;
  bool IsInsideRect(const RectI& rect) const override;
  bool WriteRecord(RecordWriter& out, int dx, int dy) const override;
  bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) override;
  uint32_t GetRecordSize() const override;
  bool EditInDialog() override;
  bool GetLength(double* out) const override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  std::optional<QPen> CreatePen(const ViewMapping& mapping) const override;

  // Sizes in image pixels from the picture's height.
  int PenPixels() const;
  int FontPixels() const;
  // The bar's length in image pixels; 0 without a length.
  uint32_t GetBarPixels() const;
  // The bar's rectangle in image pixels; false without a length.
  bool GetBarRect(RectI& out) const;
  // The length and its unit; false when there is none.
  bool FormatLabel(QString& out) const;
  bool PixelMode() const { return pixelLength >= 1; }
  QPoint Anchor() const { return {bounds.left, bounds.top}; }

  int32_t fontsizePercent = 100;
  uint32_t color = 0x0000FF;
  uint32_t bkcolor = 0xFFFFFF;
  double length = 0;         // metres
  int32_t pixelLength = -1;  // 1 or more: the length in image pixels (pixel mode)
  int32_t rotate = 0;        // quarter turns clockwise
  uint32_t flags = 0;
  QSize labelExtent, nameExtent;  // view pixels, measured by the last drawing

 private:
  struct Layout;
  bool MakeLayout(const ViewMapping& mapping, Layout& out) const;
  void DrawUnrotated(QPainter& painter, const ViewMapping& mapping, const Layout& layout);
  // The rectangle the filled background covers, image pixels: bar, label and name.
  RectI UnionRect() const;
  void LabelAndNameBoxes(RectI& label, RectI& name, bool& hasName) const;
};

}  // namespace kestrix
