/*
 * Shows the default properties of measurement objects in a property grid and stores the edited
 * values. One constexpr table describes a group for each built-in object type; BuildGrid turns the
 * groups into rows filled from the shared state, OnApply reads the rows back and writes the files,
 * and OnDefaults rewrites the rows while the stored defaults stay as they are. Rows are found by
 * position, not by name, so building, applying and resetting must walk the same expanded row list
 * in the same order. User-defined measure types follow the table's groups in the grid. A change of
 * the sheet's columns rebuilds the grid from the state.
 */
#include "object_page.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "color_palette.h"
#include "general_page.h"
#include "log_font_qt.h"
#include "measure_list_page.h"
#include "object_page_rows.h"
#include "property_grid_font_property.h"
#include "property_grid_types.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using K = ObjectRowKind;
using enum TypeKey;

// Shorthand rows that carry nothing but a kind. ExpandedRows replaces each with its full rows: one
// each for W, C and S, two for F and four for X, so an entry here is not the same as one grid row.
constexpr ObjectRowSpec W{K::kPenWidth}, C{K::kPenColour}, S{K::kPenStyle}, F{K::kFill}, X{K::kSecondLine};

// `low` and `high` serve twice: as the limits of the spin control and as the range that Held
// enforces on apply. `page_default` is what the Defaults button puts into the row; a freshly built
// row shows the stored value instead.
constexpr ObjectRowSpec Integer(const char* caption, const char* arg, uint32_t TypeDefaults::*field, int low,
                                int high, uint32_t page_default, bool unsigned_range = false) {
  return {.kind = K::kInteger, .caption = caption, .caption_arg = arg, .field = field, .low = low, .high = high,
          .unsigned_range = unsigned_range, .page_default = page_default};
}
constexpr ObjectRowSpec Switch(const char* caption, uint32_t TypeDefaults::*field, uint32_t page_default) {
  return {.kind = K::kSwitch, .caption = caption, .field = field, .page_default = page_default};
}
// There is no page default for a colour: `automatic` is both what the automatic button offers and
// what a reset restores. It may be kGroupColour, which AutomaticOf resolves to the colour of the
// group.
constexpr ObjectRowSpec Colour(const char* caption, uint32_t TypeDefaults::*field, uint32_t automatic) {
  return {.kind = K::kColour, .caption = caption, .field = field, .automatic = automatic};
}
constexpr ObjectRowSpec Style(const char* caption, uint32_t TypeDefaults::*field, uint32_t page_default) {
  return {.kind = K::kStyle, .caption = caption, .field = field, .page_default = page_default};
}
// An arrow row of arrow kind `arrow_kind` (0: six end types, 1: two, 2: three).
constexpr ObjectRowSpec Arrow(const char* caption, const char* arg, int arrow_kind, uint32_t TypeDefaults::*field,
                              int high, bool unsigned_range = false) {
  return {.kind = K::kArrow, .caption = caption, .caption_arg = arg, .field = field, .low = arrow_kind,
          .high = high, .unsigned_range = unsigned_range};
}
// Null entries in `options` are skipped, so a list may have fewer than four. The stored value is
// the option's index, hence `high` has to be the index of the last option. With `option_arg` the
// options are formats: "90%s" is filled with the translation of "ids_anglesym1". Without it they
// are translation keys.
constexpr ObjectRowSpec Choice(const char* caption, uint32_t TypeDefaults::*field, std::array<const char*, 4> options,
                               int high, bool unsigned_range, uint32_t page_default,
                               const char* option_arg = nullptr) {
  return {.kind = K::kChoice, .caption = caption, .field = field, .high = high, .unsigned_range = unsigned_range,
          .page_default = page_default, .options = options, .option_arg = option_arg};
}

// Bit numbers must lie in 0 to 63. The one is widened to 64 bits before the shift, so bits above
// 31 work too. Bits({2, 20, 21}) gives 0x4 + 0x100000 + 0x200000 = 0x300004.
constexpr uint64_t Bits(std::initializer_list<int> bits) {
  uint64_t mask = 0;
  for (const int b : bits) mask |= uint64_t(1) << b;
  return mask;
}

using T = TypeDefaults;
// Shared by the rectangle and ellipse groups. The circle edits the same field but has a caption of
// its own, so it spells its row out.
constexpr ObjectRowSpec kCrossMarker = Switch("ids_markercross", &T::bCross, 0);

// The order here is the order in the grid, and OnApply and OnDefaults pair entry i with grid group
// i. Label kind 0 is in use, by the point group, so the presence of a label row is tested with >=
// 0; for `prefix_slot`, 0 does mean that there is no prefix row. Colours are COLORREF values with
// red in the low byte, so 0x0000FF is red.
constexpr ObjectGroupSpec kGroups[] = {
    {.caption = "ids_point", .key = POINT, .label_kind = 0, .group_name = "point", .colour = 0xFF3E00,
     .prefix_slot = 1, .default_flags = Bits({1}), .rows = {Integer("ids_lsize", nullptr, &T::len, 2, 16, 8), C}},
    {.caption = "ids_line", .key = LINE, .label_kind = 2, .group_name = "line", .label_position = true,
     .colour = 0x0000FF, .prefix_slot = 3, .default_flags = Bits({2}),
     .rows = {W, C, S, Arrow("%s1", "ids_arrow", 0, &T::arrow1, 5), Arrow("%s2", "ids_arrow", 0, &T::arrow2, 5),
              Switch("ids_showmp", &T::midpoint, 0), Switch("ids_mline", &T::auxiliary, 0)}},
    {.caption = "ids_line3p", .key = LINE3P, .label_kind = 2, .group_name = "line3p", .colour = 0x0000FF,
     .prefix_slot = 18, .default_flags = Bits({2}), .rows = {W, C, S, Arrow("ids_arrow", nullptr, 2, &T::arrow, 2)}},
    {.caption = "%s (%s)", .caption_arg1 = "ids_line", .caption_arg2 = "ids_multicon", .key = LINEMULTI,
     .label_kind = 19, .group_name = "linemulti", .label_position = true, .colour = 0x0000FF, .prefix_slot = 24,
     .default_flags = Bits({13}), .rows = {W, C, S}},
    {.caption = "ids_line3", .key = PARALLEL3, .label_kind = 27, .group_name = "parallel3", .colour = 0x8000FF,
     .prefix_slot = 25, .default_flags = Bits({4}), .rows = {W, C, S}},
    {.caption = "ids_line2", .key = PARALLEL, .label_kind = 8, .group_name = "parallel2", .colour = 0xC000FF,
     .prefix_slot = 7, .default_flags = Bits({4}), .rows = {W, C, S, X}},
    {.caption = "ids_line4", .key = PARALLEL4, .label_kind = 14, .group_name = "parallel4", .colour = 0x800080,
     .prefix_slot = 19, .default_flags = Bits({4}), .rows = {W, C, S, X}},
    {.caption = "ids_linea", .key = PARALLELANY, .label_kind = 25, .group_name = "parallelany", .colour = 0x800080,
     .prefix_slot = 20, .default_flags = Bits({20, 21}), .rows = {W, C, S, X, Switch("ids_acum", &T::cumulative, 0)}},
    {.caption = "ids_vertical", .key = VERTICAL, .label_kind = 9, .group_name = "vertical", .colour = 0x008000,
     .prefix_slot = 8, .default_flags = Bits({2}), .rows = {W, C, S, X}},
    {.caption = "ids_verany", .key = VERTICALANY, .label_kind = 28, .group_name = "verticalany", .colour = 0x008000,
     .prefix_slot = 26, .default_flags = Bits({2, 20, 21}), .rows = {W, C, S, X}},
    {.caption = "ids_angle3p", .key = ANGLE, .label_kind = 1, .group_name = "angle3p", .colour = 0x00FFFF,
     .prefix_slot = 2, .default_flags = Bits({8}), .rows = {W, C, S, Switch("ids_amarker", &T::Marker, 0)}},
    {.caption = "ids_angle4p", .key = ANGLE4P, .label_kind = 1, .group_name = "angle4p", .colour = 0x00FFFF,
     .prefix_slot = 21, .default_flags = Bits({8}),
     .rows = {W, C, S, Arrow("ids_arrow", nullptr, 2, &T::arrow, 2, true), Switch("ids_amarker", &T::Marker, 0)}},
    {.caption = "ids_rect", .key = RECTANGLE, .label_kind = 3, .group_name = "rect", .colour = 0x805000,
     .prefix_slot = 4, .default_flags = Bits({9}), .rows = {W, C, S, F, kCrossMarker}},
    {.caption = "ids_circle", .key = CIRCLE, .label_kind = 10, .group_name = "circle", .label_position = true,
     .colour = 0x00C0C0, .prefix_slot = 9, .default_flags = Bits({7}),
     .rows = {W, C, S, F, Switch("ids_circled", &T::bDiameter, 1), Switch("ids_circlec", &T::bCross, 0)}},
    {.caption = "ids_arc", .key = ARC, .label_kind = 11, .group_name = "arc", .colour = 0x00FFD2, .prefix_slot = 10,
     .default_flags = Bits({2}), .rows = {W, C, S}},
    {.caption = "ids_annulus", .key = ANNULUS, .label_kind = 12, .group_name = "annulus", .colour = 0x00C0C0,
     .prefix_slot = 11, .default_flags = Bits({7}), .rows = {W, C, S, F}},
    {.caption = "ids_twocircles", .key = TWOCIRCLE, .label_kind = 13, .group_name = "twocircle", .colour = 0x00C026,
     .prefix_slot = 12, .default_flags = Bits({4}), .rows = {W, C, S, F}},
    {.caption = "ids_ellipse", .key = ELLIPSE, .label_kind = 5, .group_name = "ellipse", .colour = 0x0042FF,
     .prefix_slot = 5, .default_flags = Bits({9}), .rows = {W, C, S, F, kCrossMarker}},
    {.caption = "%s (%s)", .caption_arg1 = "ids_polygon", .caption_arg2 = "ids_multicon", .key = POLY,
     .label_kind = 6, .group_name = "poly1", .colour = 0x508000, .prefix_slot = 6, .default_flags = Bits({9}),
     .rows = {W, C, S, F, Switch("ids_showcp", &T::bConnectionPoint, 0)}},
    {.caption = "%s (%s)", .caption_arg1 = "ids_polygon", .caption_arg2 = "ids_randomcon", .key = POLY2,
     .label_kind = 26, .group_name = "poly2", .colour = 0x508000, .prefix_slot = 23, .default_flags = Bits({9}),
     .rows = {W, C, S}},
    {.caption = "%s (%s)", .caption_arg1 = "ids_curve", .caption_arg2 = "ids_randomcon", .key = CURVE1,
     .label_kind = 16, .group_name = "curve1", .colour = 0x508000, .prefix_slot = 13, .default_flags = Bits({2}),
     .rows = {W, C, S, Switch("ids_showcp", &T::bConnectionPoint, 1)}},
    {.caption = "%s (%s)", .caption_arg1 = "ids_curve", .caption_arg2 = "ids_multicon", .key = CURVE2,
     .label_kind = 17, .group_name = "curve2", .label_position = true, .colour = 0x508000, .prefix_slot = 22,
     .default_flags = Bits({14}), .rows = {W, C, S, Switch("ids_showcp", &T::bConnectionPoint, 1)}},
    {.caption = "ids_scalebar", .key = SCALEBAR, .colour = 0x0000FF,
     .rows = {Integer("%s(%%)", "ids_linewidth", &T::widthPercent, 25, 400, 100), C,
              Integer("%s(%%)", "ids_fontsize", &T::fontsizePercent, 25, 400, 100, true),
              Choice("ids_fontweight", &T::fnWeight, {"ids_fontweightnormal", "ids_fontweightbold", "ids_fontweightheavy"},
                     2, true, 0),
              Colour("ids_textcolor", &T::color, 0x0000FF), Switch("ids_ltrans", &T::bkmode, 1),
              Colour("ids_lbkclr", &T::bkcolor, 0xFFFFFF), Switch("ids_mf", &T::mag, 0),
              Choice("ids_rotate", &T::rotate, {"0%s", "90%s", "180%s", "270%s"}, 3, false, 0, "ids_anglesym1"),
              Choice("ids_hsty", &T::hstyle, {"ids_no", "ids_yes", "ids_half"}, 2, false, 1)}},
    {.caption = "ids_text", .key = TEXT, .colour = 0x800000,
     .rows = {Switch("ids_lframe", &T::bPen, 0), W, C, S, F, {.kind = K::kFont, .caption = "ids_font"},
              Colour("ids_textcolor", &T::color, 0x0000FF),
              Choice("ids_textalign", &T::format, {"ids_textleft", "ids_toolbarcenter", "ids_textright"}, 2, true, 1)}},
    {.caption = "ids_arrow", .key = ARROW, .colour = 0x0000FF,
     .rows = {W, C, Arrow("ids_arrow", nullptr, 1, &T::arrow, 1)}},
    {.caption = "ids_pdegree", .key = PROFILEDEGREE, .label_kind = 20, .group_name = "profiledegree",
     .colour = 0x605078, .prefix_slot = 14, .default_flags = Bits({16}), .rows = {W, C, S}},
    {.caption = "ids_fratio", .key = FLATNESSRATIO, .label_kind = 23, .group_name = "flatnessratio",
     .colour = 0x60C060, .prefix_slot = 17, .default_flags = Bits({18}), .rows = {W, C, S}},
    {.caption = "ids_ncr", .key = NCR, .label_kind = 29, .group_name = "ncr", .colour = 0xFFFF80, .prefix_slot = 27,
     .default_flags = Bits({23}), .rows = {W, C, S}},
    {.caption = "ids_chollowness", .key = CIRCLEHOLLOWNESS, .label_kind = 21, .group_name = "circlehollowness",
     .colour = 0x6078FF, .prefix_slot = 15, .default_flags = Bits({17}), .rows = {W, C, S}},
    {.caption = "ids_phollowness", .key = POLYHOLLOWNESS, .label_kind = 22, .group_name = "polyhollowness",
     .colour = 0x5050C0, .prefix_slot = 16, .default_flags = Bits({17}), .rows = {W, C, S}},
};
// A new type key needs a group here, or the build stops. The check compares counts and would not
// notice one key used twice in place of another.
static_assert(std::size(kGroups) == kTypeKeyCount);

// The table's rows with the common runs written out.
std::vector<ObjectRowSpec> ExpandedRows(const ObjectGroupSpec& group) {
  // BuildTypeGroup, ApplyRows and ResetRows all go through this list, which keeps their row
  // indexes in step. The rectangle's W, C, S, F and cross marker become 1 + 1 + 1 + 2 + 1 = 6
  // rows; W, C, S, X become 7. Adding a row to a shorthand therefore shifts the later rows for all
  // three at once.
  std::vector<ObjectRowSpec> rows;
  for (const ObjectRowSpec& r : group.rows) {
    switch (r.kind) {
      // An empty entry yields no grid row and so must not take up an index.
      case K::kNone:
        break;
      case K::kPenWidth:
        rows.push_back(Integer("ids_linewidth", nullptr, &T::penWidth, 0, 8, 0));
        break;
      case K::kPenColour:
        // The same shorthand serves groups of different colours, so the real colour is left open
        // until AutomaticOf sees the group.
        rows.push_back(Colour("ids_linecolor", &T::penColor, kGroupColour));
        break;
      case K::kPenStyle:
        rows.push_back(Style("ids_linestyle", &T::penStyle, 0));
        break;
      case K::kFill:
        rows.push_back(Switch("ids_fill", &T::bBrush, 0));
        rows.push_back(Colour("ids_fillcolor", &T::brushColor, 0xC0C0C0));
        break;
      case K::kSecondLine:
        rows.push_back(Switch("ids_mline", &T::blogpenx, 1));
        rows.push_back(Integer("ids_mlinewidth", nullptr, &T::auxPenWidth, 0, 8, 0));
        rows.push_back(Colour("ids_mlinecolor", &T::auxPenColor, kGroupColour));
        rows.push_back(Style("ids_mlinestyle", &T::auxPenStyle, 2));
        break;
      default:
        rows.push_back(r);
    }
  }
  return rows;
}

// A caption key, or a format ("%s (%s)", "%s1", "%s(%%)") filled with translated keys.
QString Caption(const char* text, const char* arg1, const char* arg2 = nullptr) {
  // Without a first argument `text` itself is a translation key; with one it is literal format
  // text and just the arguments are translated.
  if (arg1 == nullptr) return xlate_qstring(text);
  QString out = QString::fromLatin1(text);
  for (const char* arg : {arg1, arg2}) {
    if (arg == nullptr) break;
    // Each pass fills the first "%s" still left, so the arguments go in from left to right. An
    // argument without a matching "%s" is dropped.
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    if (at >= 0) out.replace(at, 2, xlate_qstring(arg));
  }
  // Comes after the arguments are in place: "%s(%%)" with "ids_linewidth" first becomes the
  // translated width followed by "(%%)", then ends in "(%)".
  return out.replace(QLatin1String("%%"), QLatin1String("%"));
}

// kGroupColour is a marker and not a colour to show, so an automatic colour should pass through
// here before it reaches the grid.
uint32_t AutomaticOf(const ObjectRowSpec& r, const ObjectGroupSpec& g) {
  return r.automatic == kGroupColour ? g.colour : r.automatic;
}

// Held within the row's range; an unsigned row takes a negative value as too large.
uint32_t Held(int64_t value, const ObjectRowSpec& r) {
  // Has to precede the clamp, which would otherwise pull a negative value up to `low`. For the
  // scale bar, whose percentages run from 25 to 400, -5 becomes 400 in the unsigned font size row
  // but 25 in the line width row.
  if (r.unsigned_range && value < 0) return uint32_t(r.high);
  return uint32_t(std::clamp<int64_t>(value, r.low, r.high));
}

// The text font of the Defaults button: the menu font's face and height, weight 400.
LogFontW DefaultTextFont() {
  const QFont menu = QApplication::font("QMenu");
  LogFontW font{};
  // A negative lfHeight asks for a character height rather than a cell height. QFont::pixelSize()
  // is -1 when the font was set in points, and then the points are converted: 9 pt at 96 dpi gives
  // 9 * 96 / 72 = 12, stored as -12.
  font.lfHeight = menu.pixelSize() > 0 ? -menu.pixelSize() : -int(std::lround(menu.pointSizeF() * ScreenDpiY / 72.0));
  font.lfWeight = 400;
  font.lfCharSet = 1;
  SetLogFontFaceName(font, menu.family());
  return font;
}

// Creates the grid property for one expanded row, showing the value now stored in `d`. The
// property class chosen for a kind matters later: ApplyRows and ResetRows cast colour and font
// rows by kind alone.
PropertyGridProperty* MakeRow(const ObjectRowSpec& r, const ObjectGroupSpec& g, const TypeDefaults& d) {
  const QString caption = Caption(r.caption, r.caption_arg);
  switch (r.kind) {
    case K::kInteger: {
      auto* p = new CMFCPropertyGridProperty2(caption, QVariant(int(d.*r.field)), 0);
      // These limits guide the control; ApplyRows still runs the number through Held before
      // storing it.
      p->EnableSpinControl(true, r.low, r.high);
      return p;
    }
    case K::kSwitch:
      // Any non-zero value shows as true. Applying writes back 1 or 0, so a stored 5 turns into 1.
      return new CMFCPropertyGridProperty2(caption, QVariant(d.*r.field != 0), 0);
    case K::kColour: {
      auto* p = new CMFCPropertyGridColorProperty2(caption, COLORREF(d.*r.field), 0);
      p->EnableAutomaticButton(xlate_qstring("ids_default"), AutomaticOf(r, g));
      p->EnableOtherButton(xlate_qstring("ids_colorbuttonother"));
      p->SetColors({kDefaultColourPalette.begin(), kDefaultColourPalette.end()}, 10);
      return p;
    }
    case K::kStyle:
      return new CMFCPropertyGridPropertyLineStyle(caption, int(d.*r.field), 0);
    case K::kArrow:
      return new CMFCPropertyGridPropertyLineArrow(r.low, caption, int(d.*r.field), 0);
    case K::kChoice: {
      auto* p = new CMFCPropertyGridPropertyCombo(caption, 0);
      p->AllowEdit(false);
      for (const char* option : r.options)
        if (option != nullptr) p->AddOption(Caption(option, r.option_arg));
      // A stored value beyond the options is shown as its number instead of being replaced by an
      // option. A stored `hstyle` of 7 has three options to choose from and appears as "7"; on
      // apply it is parsed again and held to 2. The unsigned comparison also sends values with the
      // top bit set down this path.
      const uint32_t value = d.*r.field;
      if (value < uint32_t(p->GetOptionCount()))
        p->SetValue(QVariant(int(value)));
      else
        p->SetValue(QVariant(QString::number(value)));
      return p;
    }
    case K::kFont:
      return new PropertyGridFontProperty(caption, d.logfont, 0);
    default:
      // The shorthand kinds end up here, but ExpandedRows has replaced them before its rows reach
      // this function.
      return nullptr;
  }
}

// The number of rows before a group's table rows: the label and label-position rows.
int LeadingRows(const ObjectGroupSpec& g) { return (g.label_kind >= 0 ? 1 : 0) + (g.label_position ? 1 : 0); }

}  // namespace

// The span views a static table, so it stays valid for the whole run and the caller has nothing to
// free.
std::span<const ObjectGroupSpec> ObjectPageGroups() { return kGroups; }

// Falls back to the "ids_object" text when the preferred caption has more characters than both the
// length-unit and the angle-unit captions. Being as long as either of them is still accepted.
QString ObjectPageCaption() {
  const QString caption = xlate_qstring("ids_cobject");
  if (caption.size() > xlate_qstring("ids_lengthunit").size() && caption.size() > xlate_qstring("ids_angleunit").size())
    return xlate_qstring("ids_object");
  return caption;
}

CPropPage::CPropPage(MeasurementState& state, QWidget* parent) : QWidget(parent), state_(state) {
  auto* intro = new QLabel(QStringLiteral("Set the default properties of the measurement object:"), this);
  defaults_ = new QPushButton(QStringLiteral("Defaults"), this);
  defaults_->setObjectName(QStringLiteral("1092"));
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  grid_ = new PropertyGridCtrl(this);
  grid_->setObjectName(QStringLiteral("1548"));
  auto* top = new QHBoxLayout;
  top->addWidget(intro, 1);
  top->addWidget(defaults_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(line);
  layout->addWidget(grid_, 1);
  xlate_dialog(this, "IDD_PROP");
  // The sheet lists the page under its own caption, not the template's.
  setWindowTitle(ObjectPageCaption());

  grid_->SetBooleanLabels(xlate_qstring("ids_true"), xlate_qstring("ids_false"));
  grid_->SetCustomColors(grid_->BackgroundColor(), grid_->TextColor(), grid_->GroupBackgroundColor(),
                         palette().color(QPalette::WindowText));
  // The column split in eventFilter depends on this: resize events of the viewport go to the
  // viewport, not to this page. The filter reads `grid_`, so the grid has to exist first.
  grid_->viewport()->installEventFilter(this);
  connect(grid_, &PropertyGridCtrl::propertyChanged, this, &CPropPage::Modified);
  connect(defaults_, &QPushButton::clicked, this, &CPropPage::OnDefaults);
  BuildGrid();
}

// Rebuilding takes the values from the state, so edits in the grid that have not been applied are
// lost.
bool CPropPage::event(QEvent* event) {
  if (event->type() == SheetColumnsChangedEvent()) {
    BuildGrid();
    return true;
  }
  return QWidget::event(event);
}

bool CPropPage::eventFilter(QObject* watched, QEvent* event) {
  // The name column takes half of the grid, whatever size the sheet gives it.
  if (watched == grid_->viewport() && event->type() == QEvent::Resize)
    grid_->setColumnWidth(0, grid_->viewport()->width() / 2);
  // The resize is not consumed, so the grid still handles it after the column has been set.
  return QWidget::eventFilter(watched, event);
}

// Fixes the row order that the other methods count on: label row, label position row, table rows,
// then the name prefix row last. Each but the table rows is optional.
void CPropPage::BuildTypeGroup(const ObjectGroupSpec& g) {
  auto* group = new PropertyGridProperty(Caption(g.caption, g.caption_arg1, g.caption_arg2));
  grid_->AddProperty(group);
  // Defaults are indexed by type key, not by the group's place in the table, so regrouping the
  // page leaves the stored values with their types.
  const TypeDefaults& d = state_.defaults[g.key];
  if (g.label_kind >= 0) AddTypeLabelRow(state_.presets, *group, g.label_kind, g.group_name, d.labelMix);
  if (g.label_position) AddLabelPositionRow(*group, d.labelpos);
  for (const ObjectRowSpec& r : ExpandedRows(g)) group->AddSubItem(MakeRow(r, g, d));
  if (g.prefix_slot > 0 && state_.prefixes) AddNamePrefixRow(*state_.prefixes, *group, g.prefix_slot);
}

// Starts from an empty grid, so it can be called again at any time. The user types come after the
// table's groups, which puts user type i at grid position std::size(kGroups) + i, where OnApply
// looks for it.
void CPropPage::BuildGrid() {
  grid_->RemoveAll();
  for (const ObjectGroupSpec& g : kGroups) BuildTypeGroup(g);
  if (const UserMeasureTypeList& types = state_.presets.UserMeasureTypeList) {
    for (const UserMeasureType& type : *types) {
      auto* group = new PropertyGridProperty(type.name);
      grid_->AddProperty(group);
      AddUserTypeLabelRow(state_.presets, *group, type);
      // This must stay row 1, after the label row: OnApply and OnDefaults fetch the sublabel
      // switch by that index.
      group->AddSubItem(new CMFCPropertyGridProperty2(xlate_qstring("ids_showsublabel"), QVariant(type.showsublabel), 0));
    }
  }
  for (int i = 0; i < grid_->GetPropertyCount(); ++i) grid_->GetProperty(i)->Expand(false);
}

// Copies one group's rows into the stored defaults of its type. The name prefix row is left to
// OnApply because it can be refused.
void CPropPage::ApplyRows(const ObjectGroupSpec& g, const PropertyGridProperty& group) {
  TypeDefaults& d = state_.defaults[g.key];
  if (g.label_kind >= 0) d.labelMix = ReadTypeLabelRow(state_.presets, group, g.label_kind, g.group_name);
  if (g.label_position) d.labelpos = ReadLabelPositionRow(group);
  // The line group has a label row and a position row, so its table rows start at 2: width, colour
  // and style are 2 to 4, the two arrows 5 and 6, the two switches 7 and 8, and a prefix row would
  // be 9.
  int index = LeadingRows(g);
  for (const ObjectRowSpec& r : ExpandedRows(g)) {
    PropertyGridProperty* row = group.GetSubItem(index);
    // A missing row ends the group early; fields read before it keep their new values.
    if (row == nullptr) return;
    switch (r.kind) {
      case K::kInteger: {
        const uint32_t value = Held(row->GetValue().toInt(), r);
        d.*r.field = value;
        // Puts the held value back so that the grid shows what was stored: a pen width of 12 is
        // saved and displayed as 8.
        row->SetValue(QVariant(int(value)));
        break;
      }
      case K::kSwitch:
        d.*r.field = row->GetValue().toBool() ? 1 : 0;
        break;
      case K::kColour:
        // The cast is unchecked and relies on MakeRow having created a colour property at this
        // index. An index out of step with ExpandedRows would make it undefined behaviour.
        d.*r.field = static_cast<const PropertyGridColorProperty*>(row)->GetColor();
        break;
      case K::kStyle:
        d.*r.field = ReadPenStyleRow(group, index);
        break;
      case K::kArrow:
        d.*r.field = Held(row->GetValue().toInt(), r);
        break;
      case K::kChoice: {
        // A value without an option (kept from the store) is held within the range too.
        int64_t value = ComboRowIndex(*row);
        // Text that is not a number parses as 0 and then goes through Held like any other value.
        if (value < 0) value = row->GetValue().toString().toLongLong();
        d.*r.field = Held(value, r);
        break;
      }
      case K::kFont:
        d.logfont = static_cast<const PropertyGridFontProperty*>(row)->GetLogFont();
        break;
      default:
        break;
    }
    ++index;
  }
}

// Returns false when a group is missing or a name prefix is refused. The groups handled up to that
// point, including the one with the refused prefix, are already in the state by then, while the
// file saves and redraws further down have not run.
bool CPropPage::OnApply() {
  bool prefix_changed = false;
  for (size_t i = 0; i < std::size(kGroups); ++i) {
    const ObjectGroupSpec& g = kGroups[i];
    const PropertyGridProperty* group = grid_->GetProperty(int(i));
    if (group == nullptr) return false;
    ApplyRows(g, *group);
    if (g.prefix_slot == 0 || !state_.prefixes) continue;
    // The prefix row is addressed as the last row, so nothing may be added to a group after it. A
    // result of 0 means refused and 1 means changed.
    const int result =
        ApplyNamePrefixRow(*state_.prefixes, *group, group->GetSubItemsCount() - 1, g.prefix_slot, this);
    if (result == 0) return false;
    prefix_changed = prefix_changed || result == 1;
  }
  MeasurementPresets& p = state_.presets;
  if (p.UserMeasureTypeList) {
    for (size_t i = 0; i < p.UserMeasureTypeList->size(); ++i) {
      const PropertyGridProperty* group = grid_->GetProperty(int(std::size(kGroups) + i));
      // Unlike a missing built-in group, this ends just the loop: the types read so far are still
      // saved and the rest of the apply goes on.
      if (group == nullptr) break;
      UserMeasureType& type = (*p.UserMeasureTypeList)[i];
      ReadUserTypeLabelRow(p, *group, type);
      if (const PropertyGridProperty* sub = group->GetSubItem(1)) type.showsublabel = sub->GetValue().toBool();
    }
    SaveUserMeasureTypeFile(p.UserMeasureTypeList, state_.files.PathOf(kUserTypesFile.extension), &state_.file_report);
  }
  SaveTypeLabelDefaultsFile(p.TypeLabelDefaultsList, state_.files.PathOf(kLabelDefaultsFile.extension),
                            &state_.file_report);
  // Other edits cause no redraw here; a changed prefix does, because it alters names already on
  // display.
  if (prefix_changed) {
    // While the panes are suspended, or in astronomy mode, the pane refresh and the event are
    // skipped. The measurements themselves are redrawn in either case.
    if (!state_.PaneSuspended && !state_.astronomy) {
      if (state_.panes) {
        state_.panes->RedrawAllRows();
        if (state_.panes->PropertyPaneVisible()) state_.panes->RefreshAttributes();
      }
      state_.Raise(kNamePrefixChangedEvent);
    }
    // Object names and labels are laid out again.
    RedrawAllMeasurements(state_);
  }
  return true;
}

// Changes the grid rows and leaves the stored defaults alone; the values take effect with the next
// OnApply. It walks the rows exactly as ApplyRows does.
void CPropPage::ResetRows(const ObjectGroupSpec& g, PropertyGridProperty& group) {
  if (g.label_kind >= 0) ResetTypeLabelRow(group, g.label_kind, g.default_flags);
  // Row 1 is right only because each group with a position row also has a label row at 0. A group
  // with a position row alone would need another index.
  if (g.label_position) SetComboRowIndex(group, 1, 0);
  int index = LeadingRows(g);
  for (const ObjectRowSpec& r : ExpandedRows(g)) {
    PropertyGridProperty* row = group.GetSubItem(index);
    if (row == nullptr) return;
    switch (r.kind) {
      case K::kInteger:
      case K::kStyle:
      case K::kArrow:
        row->SetValue(QVariant(int(r.page_default)));
        break;
      case K::kSwitch:
        row->SetValue(QVariant(r.page_default != 0));
        break;
      case K::kColour:
        // Restores the same colour that the automatic button offers: for the line group's pen that
        // is the group colour 0x0000FF, for a fill 0xC0C0C0.
        static_cast<PropertyGridColorProperty*>(row)->SetColor(AutomaticOf(r, g));
        break;
      case K::kChoice:
        SetComboRowIndex(group, index, int(r.page_default));
        break;
      case K::kFont:
        static_cast<PropertyGridFontProperty*>(row)->SetLogFont(DefaultTextFont());
        break;
      default:
        break;
    }
    ++index;
  }
  // After the loop `index` is one past the table rows, which is where the prefix row sits. The
  // count check covers a grid built without prefixes, where that row does not exist.
  if (g.prefix_slot > 0 && index < group.GetSubItemsCount())
    group.GetSubItem(index)->SetValue(QVariant(DefaultNamePrefix(g.prefix_slot)));
}

void CPropPage::OnDefaults() {
  for (size_t i = 0; i < std::size(kGroups); ++i)
    if (PropertyGridProperty* group = grid_->GetProperty(int(i))) ResetRows(kGroups[i], *group);
  // The groups past the table belong to user types; they have no table entry, so their two rows
  // are reset directly and sublabels are switched on.
  for (int i = int(std::size(kGroups)); i < grid_->GetPropertyCount(); ++i) {
    PropertyGridProperty* group = grid_->GetProperty(i);
    ResetUserTypeLabelRow(*group);
    if (PropertyGridProperty* sub = group->GetSubItem(1)) sub->SetValue(QVariant(true));
  }
  grid_->viewport()->update();
  // Nothing has been stored yet, so the page reports pending changes with the same signal that an
  // edit in the grid raises.
  emit Modified();
}

}  // namespace kestrix
