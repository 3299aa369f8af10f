/*
 * Shows a 24-bit picture as a surface that can be turned, panned and zoomed, with a fold-out panel
 * of drawing and lighting options. The surface widget owns the one model that the dialog and both
 * tab pages share: handlers write into it, ask for a repaint and update their labels. After a
 * reset the way is reversed, and the refresh methods load the controls from the model. The two
 * pages also call each other through the dialog, since lighting needs true colour. Axis and light
 * choices are kept in the settings.
 */
#include "surface_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image_settings.h"
#include "imaging/dib.h"
#include "surface_view.h"
#include "xlate_qt.h"

namespace {

// Value names under C3DDlg::kSettingsTool. Renaming one would lose the choice users have stored.
constexpr char kAxisValue[] = "Axis";
constexpr char kEnableLightValue[] = "EnableLight";

QString Decimal(int value) { return QString::number(value); }
QString Coefficient(double value) { return QString::asprintf("%.2f", value); }

// Stores the control id as a decimal object name, so 1660 becomes "1660" and findChild can locate
// the control by id. Returns the widget with its own type, which lets creation and naming share
// one expression.
template <class W>
W* Named(W* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

// A slider and its value label in row `row` of `grid`, under a caption.
LabelledSlider AddSlider(QGridLayout* grid, int row, const QString& caption, int sliderId, int valueId) {
  LabelledSlider s;
  grid->addWidget(new QLabel(caption), row, 0);
  s.slider = Named(new QSlider(Qt::Horizontal), sliderId);
  s.slider->setTickPosition(QSlider::TicksBelow);
  grid->addWidget(s.slider, row, 1);
  s.value = Named(new QLabel, valueId);
  s.value->setMinimumWidth(36);
  grid->addWidget(s.value, row, 2);
  return s;
}

}  // namespace

// Loads a slider from the model without writing back. setRange can move the current value and
// setValue changes it, and either would run the valueChanged handler, so signals are held; the
// label then has to be set by hand. The tick spacing is at least 1 because callers divide: a
// picture 8 wide gives 8 / 10 = 0.
void LabelledSlider::Set(int tick, int minimum, int maximum, int position, const QString& text) const {
  const QSignalBlocker hold(slider);
  slider->setTickInterval(std::max(tick, 1));
  slider->setRange(minimum, maximum);
  slider->setValue(position);
  value->setText(text);
}

CRenderModeDlg::CRenderModeDlg(C3DDlg* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
  auto* layout = new QVBoxLayout(this);
  auto* mode = new QGroupBox(QStringLiteral("Mode"));
  auto* modeGrid = new QGridLayout(mode);
  constexpr int kKindIds[] = {1649, 1650, 1651};
  const char* kinds[] = {"Line", "Quads", "Triangle"};
  for (int k = 0; k < 3; ++k) {
    // The three act as one group by hand: each click unchecks the other two.
    kinds_[k] = Named(new QRadioButton(QString::fromLatin1(kinds[k])), kKindIds[k]);
    // Qt refuses to uncheck the checked button of an exclusive group, which would defeat the
    // setChecked(false) calls in OnMeshKind and Refresh.
    kinds_[k]->setAutoExclusive(false);
    modeGrid->addWidget(kinds_[k], k, 0);
    connect(kinds_[k], &QAbstractButton::clicked, this, [this, k] { OnMeshKind(k); });
  }
  polygon_ = Named(new QCheckBox(QStringLiteral("Polygon")), 1652);
  trueColour_ = Named(new QCheckBox(QStringLiteral("True Color")), 1659);
  modeGrid->addWidget(polygon_, 3, 0);
  modeGrid->addWidget(trueColour_, 4, 0);
  layout->addWidget(mode);
  auto* slice = new QGroupBox(QStringLiteral("Slice"));
  auto* sliceGrid = new QGridLayout(slice);
  horizontal_ = AddSlider(sliceGrid, 0, QStringLiteral("Horizontal"), 1654, 1657);
  vertical_ = AddSlider(sliceGrid, 1, QStringLiteral("Vertical"), 1653, 1658);
  layout->addWidget(slice);
  layout->addStretch();
  xlate_dialog(this, kTemplateName);

  connect(trueColour_, &QAbstractButton::clicked, this, [this](bool checked) { OnTrueColour(checked); });
  // Connected to clicked, which setChecked does not emit, so Refresh can set the box without
  // running this handler.
  connect(polygon_, &QAbstractButton::clicked, this, [this](bool checked) {
    dialog_->Surface()->Model().settings.filled = checked;
    dialog_->Surface()->Repaint();
  });
  connect(horizontal_.slider, &QSlider::valueChanged, this, [this](int position) {
    dialog_->Surface()->Model().settings.columnStep = position;
    dialog_->Surface()->Repaint();
    horizontal_.value->setText(Decimal(position));
  });
  connect(vertical_.slider, &QSlider::valueChanged, this, [this](int position) {
    dialog_->Surface()->Model().settings.rowStep = position;
    dialog_->Surface()->Repaint();
    vertical_.value->setText(Decimal(position));
  });
  Refresh();
}

// Copies the model into the controls and changes nothing in the model. Both step sliders run from
// 1 to 10, so a step of 0 can't be chosen.
void CRenderModeDlg::Refresh() {
  const SurfaceSettings& s = dialog_->Surface()->Model().settings;
  trueColour_->setChecked(s.trueColour);
  polygon_->setChecked(s.filled);
  polygon_->setEnabled(s.meshKind != kMeshLineStrips);
  for (int k = 0; k < 3; ++k) kinds_[k]->setChecked(k == s.meshKind);
  horizontal_.Set(2, 1, 10, s.columnStep, Decimal(s.columnStep));
  vertical_.Set(2, 1, 10, s.rowStep, Decimal(s.rowStep));
}

// Runs for a click and also when the lighting page needs true colour, hence the setChecked.
// Switching it off takes the light with it; switching it on makes the light available again but
// does not light it.
void CRenderModeDlg::OnTrueColour(bool checked) {
  trueColour_->setChecked(checked);
  dialog_->Surface()->Model().settings.trueColour = checked;
  dialog_->Surface()->Repaint();
  CLightingDlg* lighting = dialog_->LightingPage();
  // The lighting page's constructor can get here through OnEnableLight, before the dialog has
  // stored its pointer to that page.
  if (!lighting) return;
  lighting->EnableLight()->setEnabled(checked);
  if (!checked) lighting->TurnOff();
}

void CRenderModeDlg::OnMeshKind(int kind) {
  SurfaceSettings& s = dialog_->Surface()->Model().settings;
  s.meshKind = kind;
  // Also checks the clicked button again: without exclusivity, a click on the button already
  // checked has just unchecked it.
  for (int k = 0; k < 3; ++k) kinds_[k]->setChecked(k == kind);
  // Lines have no faces to fill.
  polygon_->setEnabled(kind != kMeshLineStrips);
  // The Polygon box keeps its check mark while lines are shown. With it checked, Line sets filled
  // to false, and a later click on Quads sets it to true again.
  s.filled = kind != kMeshLineStrips && polygon_->isChecked();
  dialog_->Surface()->Repaint();
}

CLightingDlg::CLightingDlg(C3DDlg* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
  auto* layout = new QVBoxLayout(this);
  enable_ = Named(new QCheckBox(QStringLiteral("Enable Light")), 1660);
  layout->addWidget(enable_);
  auto* parameters = new QGroupBox(QStringLiteral("Light Parameters"));
  auto* parameterGrid = new QGridLayout(parameters);
  sliders_[0] = AddSlider(parameterGrid, 0, QStringLiteral("Ambient"), 1662, 1669);
  sliders_[1] = AddSlider(parameterGrid, 1, QStringLiteral("Specular"), 1664, 1668);
  sliders_[2] = AddSlider(parameterGrid, 2, QStringLiteral("Shininess"), 1666, 1667);
  layout->addWidget(parameters);
  auto* position = new QGroupBox(QStringLiteral("Light Position"));
  auto* positionGrid = new QGridLayout(position);
  sliders_[3] = AddSlider(positionGrid, 0, QStringLiteral("X"), 1671, 1672);
  sliders_[4] = AddSlider(positionGrid, 1, QStringLiteral("Y"), 1674, 1675);
  sliders_[5] = AddSlider(positionGrid, 2, QStringLiteral("Z"), 1677, 1678);
  layout->addWidget(position);
  layout->addStretch();
  xlate_dialog(this, kTemplateName);

  connect(enable_, &QAbstractButton::clicked, this, [this](bool checked) { OnEnableLight(checked); });
  for (int i = 0; i < kSliderCount; ++i) {
    connect(sliders_[i].slider, &QSlider::valueChanged, this, [this, i](int position) {
      SurfaceModel& m = dialog_->Surface()->Model();
      const LabelledSlider& s = sliders_[i];
      if (i < 3) {
        // The first three sliders stand for fractions of their range, which starts at 0: ambient
        // at 35 of 100 gives 0.35, specular at 25 of 50 gives 0.50. The other three are
        // coordinates and are used as they are.
        const float value = float(position) / float(s.slider->maximum() - s.slider->minimum());
        float* coefficient[] = {&m.settings.ambient, &m.settings.specular, &m.settings.shininess};
        *coefficient[i] = value;
        s.value->setText(Coefficient(value));
      } else {
        float* coordinate[] = {&m.light.x, &m.light.y, &m.light.z};
        *coordinate[i - 3] = float(position);
        s.value->setText(Decimal(position));
      }
      dialog_->Surface()->Repaint();
    });
  }
  Refresh();
  // Lighting starts as it was last left.
  const bool stored = dialog_->Settings().ReadInt(C3DDlg::kSettingsTool, kEnableLightValue, 0) != 0;
  // Refresh has just shown the model's own state; the stored choice now replaces it. setChecked
  // does not emit clicked, so OnEnableLight is called directly to bring model, sliders and true
  // colour into line.
  enable_->setChecked(stored);
  OnEnableLight(stored);
}

// Scales the coefficients by the slider ranges, the reverse of the division in the handler. The
// position ranges follow the picture: X its width, Z its height, and Y twice the peak luminance,
// so a peak of 255 gives 0 to 510 with a tick every 51.
void CLightingDlg::Refresh() {
  const SurfaceModel& m = dialog_->Surface()->Model();
  const SurfaceSettings& s = m.settings;
  sliders_[0].Set(10, 0, 100, int(s.ambient * 100), Coefficient(s.ambient));
  sliders_[1].Set(5, 0, 50, int(s.specular * 50), Coefficient(s.specular));
  sliders_[2].Set(10, 0, 100, int(s.shininess * 100), Coefficient(s.shininess));
  const int w = m.Width(), h = m.Height(), peak = m.PeakLuminance();
  sliders_[3].Set(w / 10, 0, w, int(m.light.x), Decimal(int(m.light.x)));
  sliders_[4].Set(peak / 5, 0, 2 * peak, int(m.light.y), Decimal(int(m.light.y)));
  sliders_[5].Set(h / 10, 0, h, int(m.light.z), Decimal(int(m.light.z)));
  enable_->setChecked(s.lighting);
  enable_->setEnabled(s.trueColour);
  EnableSliders(s.lighting);
}

void CLightingDlg::OnEnableLight(bool checked) {
  dialog_->Settings().WriteInt(C3DDlg::kSettingsTool, kEnableLightValue, checked ? 1 : 0);
  dialog_->Surface()->Model().settings.lighting = checked;
  dialog_->Surface()->Repaint();
  // The sliders are enabled before true colour is requested. That request does not come back here,
  // because OnTrueColour calls TurnOff just for false.
  EnableSliders(checked);
  // Lighting colours the pixels' own colours: the bands have none to light.
  if (checked) dialog_->RenderPage()->OnTrueColour(true);
}

// Switches the light off without writing the setting, unlike OnEnableLight(false). Leaving true
// colour therefore keeps the stored choice for the next time the dialog opens.
void CLightingDlg::TurnOff() {
  enable_->setChecked(false);
  dialog_->Surface()->Model().settings.lighting = false;
  dialog_->Surface()->Repaint();
  EnableSliders(false);
}

void CLightingDlg::EnableSliders(bool enable) {
  for (const LabelledSlider& s : sliders_) s.slider->setEnabled(enable);
}

C3DDlg::C3DDlg(const kestrix::Dib& picture, ImageSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("3D Surface"));
  setMouseTracking(true);  // the wheel zooms where the pointer last was
  setFixedHeight(591);
  resize(898, 591);
  surface_ = new C3DSurface(picture, this);
  surface_->setGeometry(10, 10, 640, 480);
  auto* axis = new QGroupBox(QStringLiteral("Axis"), this);
  axis->setGeometry(10, 498, 470, 84);
  auto* grid = new QGridLayout(axis);
  tilt_ = AddSlider(grid, 0, QStringLiteral("X:"), 1686, 1685);
  turn_ = AddSlider(grid, 1, QStringLiteral("Z:"), 1684, 1683);
  shown_ = Named(new QCheckBox(QStringLiteral("Shown"), this), 1682);
  shown_->setGeometry(495, 502, 75, 22);
  expand_ = Named(new QPushButton(QStringLiteral(">>"), this), 1680);
  expand_->setGeometry(575, 498, 75, 26);
  reset_ = Named(new QPushButton(QStringLiteral("Reset"), this), 1681);
  reset_->setGeometry(575, 528, 75, 26);
  auto* close = Named(new QPushButton(QStringLiteral("Close"), this), 2);
  close->setGeometry(575, 558, 75, 26);
  tabs_ = Named(new QTabWidget(this), 1687);
  tabs_->setGeometry(665, 10, 223, 572);
  xlate_dialog(this, kTemplateName);
  // The model has to be reset before RefreshSliders and the two page constructors read it.
  surface_->Reset();
  surface_->update();
  RefreshSliders();

  // Taken while the dialog still has its full width of 898; the tab panel starts at 665, which
  // becomes the collapsed width.
  expandedWidth_ = width();
  // Collapsed, the window ends where the side panel starts.
  collapsedWidth_ = tabs_->x();
  // The render page must exist before the lighting page: with a stored light the latter's
  // constructor calls RenderPage()->OnTrueColour.
  render_ = new CRenderModeDlg(this, tabs_);
  tabs_->addTab(render_, xlate_qstring("ids_3drender"));
  lighting_ = new CLightingDlg(this, tabs_);
  tabs_->addTab(lighting_, xlate_qstring("ids_3dlight"));
  tabs_->setCurrentIndex(0);
  resize(collapsedWidth_, height());

  connect(expand_, &QPushButton::clicked, this, [this] { OnExpand(); });
  connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(shown_, &QAbstractButton::clicked, this, [this](bool checked) { OnShown(checked); });
  connect(turn_.slider, &QSlider::valueChanged, this, [this](int position) {
    surface_->Model().turn = float(position);
    surface_->Repaint();
    turn_.value->setText(Decimal(position));
  });
  connect(tilt_.slider, &QSlider::valueChanged, this, [this](int position) {
    surface_->Model().tilt = float(position);
    surface_->Repaint();
    tilt_.value->setText(Decimal(position));
  });

  const bool axes = settings_.ReadInt(kSettingsTool, kAxisValue, 0) != 0;
  shown_->setChecked(axes);
  OnShown(axes);
  // Done after the dialog has been narrowed, so it is the collapsed window that is centred over
  // the owner.
  if (parent) move(parent->window()->geometry().center() - rect().center());
}

// Takes the angles from the increments in the settings, not from the live tilt and turn. Both
// callers have just reset the surface. Set holds the signals, so loading the sliders does not
// write to the model.
void C3DDlg::RefreshSliders() {
  const SurfaceModel& m = surface_->Model();
  const int tilt = int(m.settings.tiltIncrement), turn = int(m.settings.turnIncrement);
  tilt_.Set(8, -90, -10, tilt, Decimal(tilt));
  turn_.Set(18, -90, 90, turn, Decimal(turn));
  shown_->setChecked(m.settings.axesShown);
  tilt_.slider->setEnabled(true);
  turn_.slider->setEnabled(true);
}

void C3DDlg::OnExpand() {
  expanded_ = !expanded_;
  expand_->setText(expanded_ ? QStringLiteral("<<") : QStringLiteral(">>"));
  resize(expanded_ ? expandedWidth_ : collapsedWidth_, height());
}

// The surface goes first, as the three refreshes read what it leaves in the model. They set check
// boxes without emitting clicked, so the stored axis and light choices stay as they were.
void C3DDlg::OnReset() {
  surface_->Reset();
  RefreshSliders();
  render_->Refresh();
  lighting_->Refresh();
}

void C3DDlg::OnShown(bool checked) {
  surface_->Model().settings.axesShown = checked;
  surface_->Repaint();
  settings_.WriteInt(kSettingsTool, kAxisValue, checked ? 1 : 0);
}

// The point is in dialog coordinates, as geometry() is, so no mapping is needed.
bool C3DDlg::OverSurface(QPoint point) const { return surface_->geometry().contains(point); }

void C3DDlg::OnLeftButton(bool down, QPoint point) {
  if (!OverSurface(point)) return;
  SurfaceModel& m = surface_->Model();
  m.leftDrag = down;
  // The press position is the reference for the first move; OnMouseMove then advances it, so each
  // move applies just the distance since the previous one.
  if (down) {
    m.lastLeftX = point.x();
    m.lastLeftY = point.y();
  }
}

void C3DDlg::OnRightButton(bool down, QPoint point) {
  if (!OverSurface(point)) return;
  SurfaceModel& m = surface_->Model();
  m.rightDrag = down;
  if (down) {
    m.lastRightX = point.x();
    m.lastRightY = point.y();
  }
}

void C3DDlg::OnMouseMove(QPoint point) {
  // Remembered outside the surface as well, because OnWheel decides by this point whether the
  // wheel applies.
  lastPoint_ = point;
  SurfaceModel& m = surface_->Model();
  if (OverSurface(point)) {
    if (m.leftDrag) {
      // One pixel is one degree, within the same limits as the sliders. From a tilt of -15, moving
      // up 20 pixels would give 5 and is held at -10. With both buttons down, turning takes
      // precedence over panning.
      m.turn = std::clamp(m.turn + float(m.lastLeftX - point.x()), -90.0f, 90.0f);
      m.tilt = std::clamp(m.tilt + float(m.lastLeftY - point.y()), -90.0f, -10.0f);
      m.lastLeftX = point.x();
      m.lastLeftY = point.y();
      surface_->Repaint();
    } else if (m.rightDrag) {
      m.panX += point.x() - m.lastRightX;
      m.panY += point.y() - m.lastRightY;
      m.lastRightX = point.x();
      m.lastRightY = point.y();
      surface_->Repaint();
    }
  }
  if (m.leftDrag) FollowAngles();
}

// Signals are held because the sliders take whole degrees: their handlers would write the
// truncated angle back over the model's own, making -45.5 into -45.
void C3DDlg::FollowAngles() {
  const SurfaceModel& m = surface_->Model();
  const QSignalBlocker holdTilt(tilt_.slider), holdTurn(turn_.slider);
  tilt_.slider->setValue(int(m.tilt));
  tilt_.value->setText(Decimal(int(m.tilt)));
  turn_.slider->setValue(int(m.turn));
  turn_.value->setText(Decimal(int(m.turn)));
}

// A positive delta enlarges the scale by step / delta, a negative one reduces it. With a base of
// 12, a scale of 0.1 and a delta of -120, q is 0.1, the level goes from 0 to 1, the step becomes 6
// and the scale drops to 0.05. Halving the step keeps small scales from being overshot. A delta of
// 0 is turned away first, as it would be divided by.
void C3DDlg::OnWheel(int delta) {
  if (delta == 0 || !OverSurface(lastPoint_)) return;
  SurfaceModel& m = surface_->Model();
  SurfaceSettings& s = m.settings;
  const float base = m.defaults.wheelStep;
  const float scale = s.scale;
  // Single precision as the fields are: one notch from the default 0.1 compares equal.
  const float q = base / float(std::abs(delta));
  float step = base;
  if (q >= scale && delta < 0) {
    s.wheelLevel += 1;
    step = std::max(base / std::pow(2.0f, float(s.wheelLevel)), 3.0f);
  } else if (q / 2 >= scale && delta > 0) {
    const int before = s.wheelLevel;
    s.wheelLevel -= 1;
    step = std::max(base / std::pow(2.0f, float(before + 1)), 3.0f);
  }
  s.wheelStep = step;
  double next = double(scale) + double(step) / double(delta);
  // The lower limit depends on the widget: 640 pixels wide gives about 0.039. At the upper end a
  // result above 2.0 is dropped, not cut to 2.0, so the scale stays where it was.
  next = std::max(next, double(surface_->width()) / 16384.0);
  if (next <= 2.0) s.scale = float(next);
  surface_->Repaint();
}

void C3DDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLeftButton(true, p);
  if (event->button() == Qt::RightButton) OnRightButton(true, p);
}

void C3DDlg::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLeftButton(false, p);
  if (event->button() == Qt::RightButton) OnRightButton(false, p);
}

void C3DDlg::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->position().toPoint()); }

// Qt reports the vertical angle in eighths of a degree, so a usual mouse notch arrives as 120 or
// -120.
void C3DDlg::wheelEvent(QWheelEvent* event) { OnWheel(event->angleDelta().y()); }

void ShowSurfaceDialog(const kestrix::Dib& copy, ImageSettings& settings, QWidget* owner) {
  // An empty picture or one of another depth opens nothing, and the caller is not told.
  if (!copy || copy.bitCount() != 24) return;
  C3DDlg dialog(copy, settings, owner);
  // Blocks until the dialog closes, so the picture and settings passed by reference stay valid for
  // as long as the dialog uses them.
  dialog.exec();
}
