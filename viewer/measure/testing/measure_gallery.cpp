// A window that paints a test picture with a scene of measurement objects through
// their own drawing, at a chosen zoom, with the pinned font; the screenshot tests
// capture it from outside.
//   kx_measure_gallery <picture.png> <scene> <zoom numerator>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "angle_object.h"
#include "arrow_line.h"
#include "circle_object.h"
#include "layer.h"
#include "layer_container.h"
#include "line2_object.h"
#include "measurement_module.h"
#include "mobj.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "scalebar_object.h"
#include "text_object.h"
#include "profile_store.h"
#include "shape_geometry.h"
#include "log_font_qt.h"
#include "testing/layers_scene.h"

namespace kestrix {
namespace {

// Paints a scaled picture and, over it, one layer of objects whose places, colours and options are
// fixed in code, so the same arguments give the same scene. main creates the view, runs one of the
// Build methods and then shows the window; each Build method fills the layer and sets the
// selection. paintEvent reads these back and calls the objects' own label layout, drawing and
// handle drawing. The base scene also stores a callback for drawing that belongs to no object. The
// "layers" and "panes" scenes run in windows of their own and leave this one hidden.
class GalleryView final : public QWidget {
 public:
  GalleryView(QImage picture, int zoom) : picture_(std::move(picture)), zoom_(zoom) {
    setWindowTitle(QStringLiteral("Measurement gallery"));
    // The window keeps this size whatever the picture or zoom. At zoom 2 it shows the first 320 by
    // 240 image pixels, and anything beyond is clipped.
    setFixedSize(640, 480);
    ResetMeasurementDrawDefaults(state_, QFont(QStringLiteral("DejaVu Sans"), 9), 96, 96);
    FillBuiltInUnitTexts(state_.units);
    state_.prefixes = std::make_unique<NamePrefixTable>(store_);
    state_.label_font = QFont(QStringLiteral("DejaVu Sans"), 10);
    // The container takes its settings through the services, so the state is filled and linked
    // before the container and the layer are made.
    services_.state = &state_;
    container_ = std::make_unique<CLayerContainer>(services_, this);
    // Right and bottom are the last pixel, not one past it: a picture 640 wide ends at 639.
    container_->imageRect = {0, 0, picture_.width() - 1, picture_.height() - 1};
    // The numerator over 1 is the same whole factor by which paintEvent scales the picture, which
    // keeps objects and pixels in register.
    container_->SetMapping({zoom_, 1, QPoint(0, 0)});
    layer_ = container_->AddLayer();
  }

  // Points with and without names and values, one selected, a combination label.
  void BuildBaseScene() {
    // Colours are COLORREF values with red in the lowest byte: 0x0000FF is red, 0xFF0000 blue and
    // 0x00FFFF yellow. The layer owns the point; the pointer returned is for further settings.
    const auto add = [&](QPoint at, uint64_t mix, uint32_t colour) {
      auto* p = static_cast<Point*>(layer_->AddObject(std::make_unique<Point>(state_, at)));
      p->labelMix = mix;
      p->logpen.lopnColor = colour;
      p->logpen.lopnWidthX = 1;
      return p;
    };
    // One bit for each label item. The 1 is widened to 64 bits before the shift, so item numbers
    // from 32 up fit as well.
    constexpr uint64_t kName = uint64_t(1) << kLabelItemName;
    constexpr uint64_t kCoordinates = uint64_t(1) << kLabelItemCoordinates;
    add({60, 60}, 0, 0x0000FF);
    add({160, 60}, kName, 0x00FF00);
    add({60, 150}, kCoordinates, 0xFF0000);
    Point* selected = add({200, 160}, kName | kCoordinates, 0x00FFFF);
    selected->SetName(QStringLiteral("Sel"));
    Point* a = add({100, 220}, kName, 0xFF00FF);
    Point* b = add({160, 240}, kName, 0xFF00FF);
    container_->selection.selected = {selected};
    CCombination both;
    both.name = QStringLiteral("Pair");
    both.bLabel = true;
    both.members = {a, b};
    both.labelKeys = {kNameLabelItem};
    both.labelOffset = QPoint(0, 20);
    both.labelColor = 0x000000;
    // Stored by copy, so the combination has to be filled in completely before this line.
    layer_->combinations.push_back(both);
    PaintBaseExtras();
  }

  // Rectangles, ellipses, lines with every arrow code, a dimension line, an arrow,
  // polygons, curves, a multi-segment line with its segment labels, a three-point
  // rectangle, hollowness and NCR outlines; the polygon selected.
  void BuildShapesScene() {
    // Label, brush, options and arrows are cleared so that the default settings add nothing to the
    // scene; each caller then switches on what its shape is to show.
    const auto rect = [&](uint32_t subtype, QPoint a, QPoint b, uint32_t colour) {
      auto* r = static_cast<Rect*>(layer_->AddObject(std::make_unique<Rect>(state_, subtype, a)));
      r->bounds = {a.x(), a.y(), b.x(), b.y()};
      r->labelMix = 0;
      r->logpen = LOGPEN{0, 1, 0, colour};
      r->bBrush = 0;
      r->options = 0;
      r->arrow1 = r->arrow2 = 0;
      return r;
    };
    // `points` must not be empty, as its first point goes to the constructor. That read happens
    // before the list is moved into the object.
    const auto poly = [&](int kind, std::vector<QPoint> points, uint32_t colour, uint32_t options = 0) {
      auto* p = static_cast<Poly*>(layer_->AddObject(std::make_unique<Poly>(state_, kind, points[0], options)));
      p->points = std::move(points);
      p->labelMix = 0;
      p->logpen = LOGPEN{0, 1, 0, colour};
      p->bBrush = 0;
      // Both work from the object's points, so they come after the full list has replaced the
      // single starting point.
      p->Fit();
      p->UpdateBounds();
      p->bComplete = true;
      return p;
    };
    Rect* filled = rect(Rect::kRectangle, {20, 20}, {120, 80}, 0x0000FF);
    filled->bBrush = 1;
    filled->logbrush.lbColor = 0x80FFFF;
    filled->options = Rect::kCross;
    rect(Rect::kRectangle, {140, 20}, {240, 80}, 0x00A000)->options = Rect::kCross;
    rect(Rect::kEllipse, {260, 20}, {360, 80}, 0xFF0000);
    poly(5, {{380, 50}, {500, 50}, {440, 25}, {440, 75}, {476, 70}}, 0xFF00FF);
    for (int code = 0; code <= 5; ++code) {
      Rect* line = rect(Rect::kLine, {20, 100 + 18 * code}, {200, 100 + 18 * code}, 0x000080);
      line->arrow1 = line->arrow2 = code;
      if (code == 0) line->options = Rect::kMidpoint;
    }
    // The helper sets two corners; this subtype needs its third point and the matching count as
    // well.
    Rect* dimension = rect(Rect::kLine3, {240, 110}, {340, 150}, 0x008080);
    dimension->thirdPoint = {300, 100};
    dimension->pointCount = 3;
    dimension->arrow1 = dimension->arrow2 = 2;
    rect(Rect::kArrow, {380, 110}, {460, 150}, 0x0000C0)->arrow2 = 1;
    Poly* polygon = poly(6, {{20, 240}, {100, 220}, {140, 300}, {60, 320}}, 0x0000FF);
    poly(17, {{170, 230}, {220, 260}, {260, 230}, {300, 290}}, 0x008000, Poly::kConnectionPoint);
    Poly* multi = poly(19, {{330, 230}, {380, 250}, {430, 270}}, 0x800000);
    multi->labelMix = 0x2000;
    multi->labelColor = 0x000000;
    // The two sides given are at right angles: (100, 30) and (-18, 60) have the product -1800 +
    // 1800 = 0.
    poly(3, {{460, 220}, {560, 250}, {542, 310}}, 0x808000);
    Poly* hollow = poly(22, {{20, 350}, {140, 350}, {140, 460}, {20, 460}}, 0x0000FF);
    // The second outline arrives after UpdateBounds has run. Its x of 50 to 110 and y of 380 to
    // 430 lie within the first outline's 20 to 140 and 350 to 460, so it does not reach past the
    // outer one.
    hollow->points2 = {{50, 380}, {110, 380}, {110, 430}, {50, 430}};
    Poly* ncr = poly(29, {{180, 350}, {300, 360}, {290, 460}, {170, 450}}, 0xFF0000);
    ncr->points2 = {{210, 380}, {260, 390}, {250, 430}};
    container_->selection.selected = {polygon};
  }

  // Every circle subtype, an arc with its diameter line, a filled annulus, the three
  // circle pairs, text boxes in each alignment and scale bars in the four rotations
  // with each tick style and background; the three-point circle selected.
  void BuildCirclesScene() {
    // The list must hold at least one point, since the first is read for the constructor.
    const auto circle = [&](uint32_t subtype, std::initializer_list<QPoint> points, uint32_t colour) {
      auto* c = static_cast<Circle*>(layer_->AddObject(std::make_unique<Circle>(state_, *points.begin(), subtype)));
      int i = 0;
      // PointOfEntry turns the entry order into the slot where the point is kept. The two differ
      // for the two-circle form, whose third entry goes to P(3), not P(2).
      for (const QPoint& p : points) c->P(c->PointOfEntry(i++)) = p;
      // Subtypes 0 and 1 keep a count of 0 although their points are set; the others store the
      // real number.
      c->pointCount = subtype <= 1 ? 0 : int32_t(points.size());
      c->labelMix = 0;
      c->logpen = LOGPEN{0, 1, 0, colour};
      c->bBrush = 0;
      c->options = 0;
      c->bComplete = true;
      return c;
    };
    // The resolution is in pixels per metre: 100,000 / 1000 = 100 per millimetre. The scale bars
    // below take their length from it.
    container_->resolution = 100'000;  // 100 pixels per millimetre
    state_.units.CurrentUnit = 3;
    state_.defaults.DrawSize_Space = 1;
    Circle* centre = circle(Circle::kCentrePoint, {{60, 60}, {95, 75}}, 0x0000FF);
    centre->options = Circle::kShowDiameter | Circle::kShowCentre;
    circle(Circle::kDiameter, {{120, 40}, {190, 90}}, 0x008000)->labelMix = 0x40;
    Circle* three = circle(Circle::kThreePoint, {{220, 60}, {260, 25}, {300, 70}}, 0xFF0000);
    Circle* arc = circle(Circle::kArc, {{330, 90}, {370, 30}, {420, 80}}, 0x800080);
    arc->labelMix = 0x80;
    arc->labelColor = 0x000000;
    Circle* ring = circle(Circle::kAnnulus, {{490, 60}, {530, 60}, {510, 60}}, 0x000080);
    ring->bBrush = 1;
    ring->logbrush.lbColor = 0x80C0FF;
    circle(Circle::kAnnulus3, {{570, 40}, {600, 60}, {570, 80}, {560, 60}}, 0x008080);
    Circle* pair = circle(Circle::kTwoCircles, {{60, 170}, {90, 170}, {150, 180}, {170, 180}}, 0x0000C0);
    pair->labelMix = 0x10;
    pair->labelColor = 0x000000;
    circle(Circle::kTwoCircles3, {{230, 170}, {260, 140}, {290, 170}, {330, 180}, {350, 160}, {370, 180}}, 0x00A000);
    Circle* hollow = circle(Circle::kHollowness, {{420, 170}, {460, 130}, {500, 170}, {440, 170}, {460, 150}, {480, 170}},
                            0xC00000);
    hollow->labelMix = 0x20000;
    hollow->labelColor = 0x000000;
    // `align` sets the place, the text and the format together. The boxes are 180 wide and start
    // 200 apart, at x 20, 220 and 420.
    for (int align = 0; align < 3; ++align) {
      auto* t = static_cast<Text*>(layer_->AddObject(std::make_unique<Text>(state_, QPoint(20 + 200 * align, 240))));
      t->bounds = {20 + 200 * align, 240, 200 + 200 * align, 300};
      t->text = QStringLiteral("Text box\nline %1").arg(align);
      t->bPen = 1;
      t->bBrush = 1;
      t->logpen = LOGPEN{0, 1, 0, 0x800000};
      t->logbrush.lbColor = 0xE0E0E0;
      t->color = 0x0000FF;
      t->format = align;
      // The whole record is zeroed first, so no field of the default font is left over when height
      // and face are set.
      t->font = LogFontW{};
      // In a LOGFONT a negative height gives the character height, a positive one the height of
      // the whole cell.
      t->font.lfHeight = -12;
      SetLogFontFaceName(t->font, QStringLiteral("DejaVu Sans"));
    }
    // Indexed by `turns` like `anchors` below, so both arrays need one entry for each of the four
    // rotations.
    const uint32_t styles[] = {Scalebar::kTransparent, Scalebar::kTransparent | Scalebar::kTicksAbove,
                               Scalebar::kNoTicks, Scalebar::kTicksAbove | Scalebar::kShowName};
    container_->calibrationName = QStringLiteral("10x");
    const QPoint anchors[] = {{110, 350}, {300, 390}, {450, 390}, {560, 390}};
    for (int turns = 0; turns < 4; ++turns) {
      auto* bar = static_cast<Scalebar*>(layer_->AddObject(std::make_unique<Scalebar>(state_, anchors[turns])));
      // In metres: 0.0012 * 100,000 pixels per metre = 120.
      bar->length = 0.0012;  // 120 pixels
      bar->pixelLength = -1;
      bar->rotate = turns;
      bar->flags = styles[turns] | Scalebar::kNormal;
      bar->logpen.lopnColor = 0x0000FF;
      bar->color = 0x000000;
      bar->bkcolor = 0xFFFFFF;
    }
    container_->selection.selected = {three};
  }

  // Every two-line form with its auxiliary lines and labels, and the angles: an arc,
  // a right angle's square and a four-point angle reaching its crossing by dotted
  // extensions; one selected. Built click by click as the tools do.
  void BuildLinesScene() {
    // Replays the clicks: the first goes to the constructor, and each later one is tracked and
    // then added. The loop ends with the list or at the first AddPoint that returns false.
    const auto line2 = [&](int32_t subtype, std::initializer_list<QPoint> clicks, uint64_t mix, const char* name) {
      auto it = clicks.begin();
      auto* o = static_cast<Line2*>(layer_->AddObject(std::make_unique<Line2>(state_, subtype, *it)));
      for (++it; it != clicks.end(); ++it) {
        o->TrackPoint(*it, 0);
        if (!o->AddPoint(*it, 0)) break;
      }
      // Left in, it would count as one more point of the line. It has to go before the first
      // paint.
      if (o->IsAnyPoint()) o->pointList.pop_back();  // the point that followed the mouse
      o->labelMix = mix;
      o->logpen.lopnWidthX = 1;
      o->blogpenx = 1;
      if (name != nullptr) o->SetName(QString::fromLatin1(name));
      return o;
    };
    const uint64_t name = Line2::kLabelName;
    line2(Line2::kParallel2, {{30, 30}, {170, 50}, {40, 90}, {180, 100}}, name | Line2::kLabelDistance, "D1");
    line2(Line2::kVertical4P, {{210, 30}, {300, 30}, {340, 60}, {340, 130}}, Line2::kLabelLength, nullptr);
    line2(Line2::kVertical3P, {{30, 150}, {150, 190}, {70, 240}}, Line2::kLabelLength, nullptr);
    line2(Line2::kParallel4, {{400, 30}, {560, 30}, {400, 45}, {560, 45}, {400, 100}, {560, 100}, {400, 120}, {560, 120}},
          Line2::kLabelDistance, nullptr);
    Line2* degree = line2(Line2::kProfileDegree, {{200, 170}, {320, 160}, {200, 200}, {300, 205}}, Line2::kLabelProfileDegree,
                          nullptr);
    degree->labelOffset = QPoint(0, -4);
    line2(Line2::kFlatnessRatio, {{200, 240}, {320, 250}, {210, 270}, {330, 265}}, Line2::kLabelFlatness, nullptr);
    line2(Line2::kParallelAny, {{400, 160}, {600, 180}, {420, 190}, {480, 215}, {560, 250}},
          Line2::kLabelPointDistances | Line2::kLabelTotalDistance, nullptr);
    line2(Line2::kVerticalAny, {{30, 300}, {200, 300}, {60, 340}, {120, 270}, {170, 360}},
          Line2::kLabelPointDistances, nullptr);
    line2(Line2::kParallel3, {{250, 320}, {350, 300}, {300, 360}}, name | Line2::kLabelDistance, "P");

    // The same replay as for the two-line objects. Assigning the options drops any defaults and
    // leaves the marker alone.
    const auto angle = [&](bool four, std::initializer_list<QPoint> clicks) {
      auto it = clicks.begin();
      auto* o = static_cast<Angle*>(layer_->AddObject(std::make_unique<Angle>(state_, *it, four)));
      for (++it; it != clicks.end(); ++it) {
        o->TrackPoint(*it, 0);
        if (!o->AddPoint(*it, 0)) break;
      }
      o->options = Angle::kMarker;
      o->logpen.lopnWidthX = 1;
      return o;
    };
    angle(false, {{420, 300}, {400, 380}, {500, 350}, {500, 350}});
    // From (520, 360) one arm runs straight up and the other straight right, exactly a quarter
    // turn, the case drawn with a square.
    Angle* right = angle(false, {{520, 290}, {520, 360}, {600, 360}, {600, 360}});
    // The line through the first two points is y = 430; the one through the last two falls 20 for
    // each 40 across and meets it at (520, 430). That lies past the ends at (450, 430) and (560,
    // 450), so both sides have to be extended.
    angle(true, {{380, 430}, {450, 430}, {600, 470}, {560, 450}})->arrow = 2;
    container_->selection.selected = {right};
  }

 protected:
  // Paints from back to front: background, picture, objects in the order they were added,
  // combination labels, extras. Later objects may cover earlier ones.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
    painter.drawImage(QRect(0, 0, picture_.width() * zoom_, picture_.height() * zoom_), picture_);
    const ViewMapping mapping = container_->Mapping();
    for (const auto& object : layer_->objects) {
      // The label is placed for the current mapping before Draw uses it. Handles come after the
      // object's own drawing and so lie on top of it.
      object->LayoutLabel(mapping);
      object->Draw(painter, mapping, 0);
      if (object->IsSelected()) object->DrawHandles(painter, mapping);
    }
    for (CCombination& c : layer_->combinations) {
      QString text;
      // A false answer means the combination has no label to draw.
      if (layer_->BuildCombinationLabel(text, c)) layer_->DrawCombinationLabel(c, painter, text, 0);
    }
    extras_(painter);
  }

 private:
  // Stores the drawing instead of doing it, because a painter exists just while paintEvent runs.
  // The callback captures this view, which also owns it.
  void PaintBaseExtras() {
    extras_ = [this](QPainter& painter) {
      QPen pen(QColor(255, 0, 0));
      // Width 0 is a cosmetic pen in Qt: one pixel wide whatever the painter's scale.
      pen.setWidth(0);
      for (int code = 0; code <= 5; ++code) {
        // These helpers are given no mapping, so the image positions are multiplied by the zoom
        // here. Code 3 at zoom 1 runs from (300, 160) to (420, 140).
        QPoint s(300 * zoom_, (40 + 40 * code) * zoom_), e(420 * zoom_, (20 + 40 * code) * zoom_);
        DrawArrowLine(painter, s, e, pen, RGB(255, 255, 0), code, code);
      }
      QPen dotted = StrokeStyles()[2];
      dotted.setColor(QColor(0, 0, 255));
      dotted.setWidth(0);
      painter.setPen(dotted);
      const QPoint p0(500 * zoom_, 300 * zoom_), p1(560 * zoom_, 360 * zoom_);
      painter.drawLine(p0, p1);
      // The rectangle is the window's own 640 by 480 with inclusive edges, so unlike the points it
      // is not scaled.
      DrawPerpendicularGuideGDI(painter, RectI{0, 0, 639, 479}, p0, p1, 0);
    };
  }

  QImage picture_;
  int zoom_;
  // Members are destroyed in reverse order: the container goes before the services, state and
  // store it was built on. Keep it declared after them.
  MemoryProfileStore store_;
  MeasurementState state_;
  LayerServices services_;
  std::unique_ptr<CLayerContainer> container_;
  CLayer* layer_ = nullptr;
  // Starts as a callback that does nothing, since paintEvent calls it in every scene and an empty
  // std::function would throw.
  std::function<void(QPainter&)> extras_ = [](QPainter&) {};
};

}  // namespace
}  // namespace kestrix

// Returns 2 for a wrong argument count, an unreadable picture, a zoom outside 1 to 8 or an unknown
// scene; otherwise the event loop's result.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: kx_measure_gallery <picture.png> <scene> <zoom>\n");
    return 2;
  }
  // Set before any view exists, so widgets and settings made later start from the pinned font and
  // not the desktop's.
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  QImage picture(QString::fromLocal8Bit(argv[1]));
  // atoi gives 0 for text without a leading number, which the range check below then rejects.
  const int zoom = std::atoi(argv[3]);
  if (picture.isNull() || zoom < 1 || zoom > 8) {
    std::fprintf(stderr, "kx_measure_gallery: cannot read %s or bad zoom\n", argv[1]);
    return 2;
  }
  // Takes a copy of the picture, leaving the original for the scenes that open another window.
  kestrix::GalleryView view(picture, zoom);
  if (std::strcmp(argv[2], "base") == 0) {
    view.BuildBaseScene();
  } else if (std::strcmp(argv[2], "shapes") == 0) {
    view.BuildShapesScene();
  } else if (std::strcmp(argv[2], "circles") == 0) {
    view.BuildCirclesScene();
  } else if (std::strcmp(argv[2], "lines") == 0) {
    view.BuildLinesScene();
  } else if (std::strcmp(argv[2], "layers") == 0) {
    // The other scene brings its own window and runs the event loop itself, hence the return here
    // instead of going on to show this view.
    view.hide();
    return kestrix::RunLayersScene(picture, zoom);
  } else if (std::strcmp(argv[2], "panes") == 0) {
    view.hide();
    return kestrix::RunPanesScene(picture, zoom);
  } else {
    std::fprintf(stderr, "kx_measure_gallery: no scene %s\n", argv[2]);
    return 2;
  }
  // Shown after the scene is built, so the first paint already has every object and the selection.
  view.show();
  return app.exec();
}
