/*
 * Feeds one histogram control from either a still picture's counts or a live camera's callback,
 * and runs the toolbar beside it. Picture counts go through SetImageHistogram to the control;
 * camera counts arrive through subscription_, which UpdateRegistration opens or shuts according to
 * the attached camera, visible_ and paused_. Toolbar clicks pass through RunCommand, which asks
 * CommandEnabled again before acting and, after a zoom, posts an event that refreshes the buttons.
 * The options dialog writes straight into the control's public fields and then into the settings.
 */
#include "histogram_pane.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <cstdio>
#include <string>

#include "dialog_buttons.h"
#include "image_settings.h"
#include "message_box_sink.h"
#include "toolbar_ex.h"
#include "visual_style.h"
#include "win/atomic_file.h"
#include "xlate_qt.h"

namespace {

// Set by the constructor; the destructor clears it only when it still points to the pane being
// destroyed.
CHistogramPane* g_pane = nullptr;

// The template's dialog units at the dialog font's 6 x 13 base units.
QRect Dlu(int x, int y, int w, int h) {
  // Integer division drops fractions: Dlu(7, 10, 40, 8) gives x 10, y 16, width 60, height 13.
  return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// The toolbar's buttons in order (0: a separator), with the label drawn as the
// button's 16 x 16 image and the tip: a text key, after "X " or "Y " when given.
struct PaneButton {
  int command;
  const char* image;
  const char* prefix;
  const char* tipKey;
};
// Separators carry null strings, so command must be tested before image, prefix or tipKey is used.
constexpr PaneButton kButtons[] = {
    {CHistogramPane::kCmdPause, "||", "", "ids_pause"},
    {0, nullptr, nullptr, nullptr},
    {CHistogramPane::kCmdOptions, "...", "", "ids_options"},
    {0, nullptr, nullptr, nullptr},
    {CHistogramPane::kCmdResetZoom, "1:1", "", "ids_pb11"},
    {CHistogramPane::kCmdZoomInX, "X+", "X ", "ids_zoomin"},
    {CHistogramPane::kCmdZoomOutX, "X-", "X ", "ids_zoomout"},
    {CHistogramPane::kCmdZoomInY, "Y+", "Y ", "ids_zoomin"},
    {CHistogramPane::kCmdZoomOutY, "Y-", "Y ", "ids_zoomout"},
    {0, nullptr, nullptr, nullptr},
    {CHistogramPane::kCmdExport, "txt", "", "ids_export"},
};

QIcon ButtonImage(const char* label) {
  QPixmap image(16, 16);
  // A new QPixmap has undefined contents; without the fill, stray pixels could show around the
  // label.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(8);
  font.setBold(true);
  painter.setFont(font);
  // The theme's colour is read while drawing, so a finished icon keeps the colour it was made
  // with.
  painter.setPen(ToQColor(GetThemeTextColor()));
  painter.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(label));
  return QIcon(image);
}

}  // namespace

CHistogramPane* TheHistogramPane() {
  return g_pane;
}

bool WriteHistogramText(const QString& path, std::span<const uint32_t> counts, bool monochrome) {
  const size_t channels = monochrome ? 1 : 3;
  const size_t bins = counts.size() / channels;
  std::string text;
  text.reserve(bins * (monochrome ? 16 : 36));
  // The longest line is four 10-digit numbers, three spaces and CR LF: 45 characters and the
  // terminator, which fits.
  char line[64];
  for (size_t i = 0; i < bins; ++i) {
    const int n = monochrome ? std::snprintf(line, sizeof line, "%u %u\r\n", unsigned(i), counts[i])
                             : std::snprintf(line, sizeof line, "%u %u %u %u\r\n", unsigned(i),
                                             counts[i], counts[bins + i], counts[2 * bins + i]);
    text.append(line, size_t(n));
  }
  return bool(win::WriteFileAtomically(path.toStdString(), text.data(), text.size()));
}

CHistogramPane::CHistogramPane(ImageSettings* settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      control_(new CHistogramCtrl(settings, this)),
      toolbar_(new CMFCToolBarEx(QString(), this)),
      subscription_([control = control_](const uint32_t* counts, uint32_t format, uint32_t length) {
        // The callback holds the control's pointer, not the pane's. control_ is declared before
        // subscription_, so it is already set when the lambda captures it.
        control->OnCameraHistogram(counts, format, length);
      }) {
  g_pane = this;
  control_->setObjectName(QStringLiteral("1"));
  control_->stateChanged = [this] { UpdateToolbarStates(); };
  toolbar_->setObjectName(QStringLiteral("2"));
  toolbar_->setOrientation(Qt::Vertical);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->SetOwner(this);
  std::vector<QAction*> buttons;
  std::vector<TooltipTextEntry> tips;
  for (const PaneButton& b : kButtons) {
    if (b.command == 0) {
      // The null entry keeps the separator's place among the buttons.
      buttons.push_back(nullptr);
      continue;
    }
    auto* action = new QAction(ButtonImage(b.image), QString(), this);
    action->setObjectName(QString::number(b.command));
    action->setToolTip(QString::fromLatin1(b.prefix) + xlate_qstring(b.tipKey));
    if (b.command == kCmdPause) action->setCheckable(true);
    const int command = b.command;
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    actions_[command] = action;
    buttons.push_back(action);
    // A tip entry holds only a command and a text key, so buttons with an "X " or "Y " prefix are
    // left out and keep the tip set above.
    if (*b.prefix == 0) tips.push_back({unsigned(b.command), b.tipKey});
  }
  // No length is passed with the tips; this entry of 0 and null marks their end.
  tips.push_back({0, nullptr});
  toolbar_->LoadToolBarWithTexts(buttons, true, tips.data());
  UpdateToolbarStates();
  AdjustLayout();
}

// The gate must close in this body: QWidget's destructor deletes the child control afterwards, and
// the subscription's callback still holds a pointer to it.
CHistogramPane::~CHistogramPane() {
  // The camera may be gone by now: its calls are only shut out, it is not called.
  subscription_.Close();
  if (g_pane == this) g_pane = nullptr;
}

// Uses find rather than operator[], so asking for an unknown command gives null and adds no entry
// to the map.
QAction* CHistogramPane::Action(int command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void CHistogramPane::SetImageHistogram(uint8_t bits, bool monochrome,
                                       std::span<const uint32_t> counts) {
  control_->SetFormat(bits, monochrome, false);
  // A grey colour picture comes as three equal blocks: the first one is shown. Fewer
  // counts than the format holds are not shown at all.
  const size_t entries = HistogramEntries(control_->Bits(), monochrome);
  if (entries != 0 && counts.size() >= entries) control_->PushHistogram(counts.first(entries));
  control_->update();
  UpdateToolbarStates();
}

// The last branch acts only when a camera was attached, so a call such as (nullptr, 2) leaves a
// picture's histogram alone if there was none.
void CHistogramPane::AttachCamera(HistogramCamera* camera, int mode) {
  if (mode == kCameraMode && camera != nullptr) {
    // Attaching the same camera again leaves the gate as it is; another camera must not find the
    // old one's calls still let through.
    if (camera != camera_) subscription_.Close();
    camera_ = camera;
    int32_t deep = 0;
    // Without an answer the format stays; the first histogram brings its own.
    if (camera->get_Option(kHistogramDeepOption, &deep) >= 0) {
      // An answer of 0 means a monochrome sensor. A colour camera still counts as monochrome when
      // its chrome setting is on.
      bool monochrome = camera->get_MonoMode() == 0;
      if (!monochrome) {
        int32_t chrome = 0;
        monochrome = camera->get_Chrome(&chrome) >= 0 && chrome != 0;
      }
      control_->SetFormat(uint8_t(deep), monochrome, true);
    }
    // Comes after SetFormat, so the control has its format before the callback is registered.
    UpdateRegistration();
  } else if (mode == 0 && camera != nullptr) {
    if (camera_ != nullptr) {
      camera_ = nullptr;
      // Unlike the branch below, this one calls the camera and leaves the control's format and
      // counts on show.
      camera->GetHistogramV2(nullptr, nullptr);
      subscription_.Close();
    }
  } else if (camera_ != nullptr) {
    // The camera may already be released: it is not called, its calls are shut out.
    camera_ = nullptr;
    subscription_.Close();
    // Bits 0 also disables reset, export and pause, which CommandEnabled ties to a format.
    control_->SetFormat(0, false, false);
  }
  UpdateToolbarStates();
}

void CHistogramPane::UpdateRegistration() {
  if (camera_ == nullptr) return;
  if (visible_ && !paused_)
    subscription_.Open(*camera_);
  else
    Unregister();
}

// The camera drops the callback first; closing the gate then covers a call that was already under
// way.
void CHistogramPane::Unregister() {
  if (camera_ != nullptr) camera_->GetHistogramV2(nullptr, nullptr);
  subscription_.Close();
}

// The flag outlives the camera: a pane paused now stays unregistered when another camera is
// attached. Picture histograms ignore it.
void CHistogramPane::OnPause() {
  paused_ = !paused_;
  if (QAction* pause = Action(kCmdPause)) pause->setChecked(paused_);
  UpdateRegistration();
}

void CHistogramPane::OnShowWindow(bool shown) {
  // Set before either call below, since UpdateRegistration reads it and the refresh function may
  // ask IsPaneVisible. That function runs on hiding as well as on showing.
  visible_ = shown;
  if (camera_ != nullptr)
    UpdateRegistration();
  else if (refreshFromView_)
    refreshFromView_();
}

void CHistogramPane::OnExport() {
  const std::span<const uint32_t> counts = control_->ShownCounts();
  // OnExport can be called without RunCommand, so it checks for data itself before asking for a
  // path.
  if (counts.empty() || control_->Bits() == 0) return;
  QString path;
  if (choosePath_) {
    path = choosePath_(this);
  } else {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("TXT Files (*.txt)"),
                           xlate_qstring("ids_allfiles") + QStringLiteral(" (*.*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      path = dialog.selectedFiles().front();
  }
  // Cancelling leaves the path empty, which ends the export without a message.
  if (path.isEmpty()) return;
  // The user is told when nothing was written, instead of believing the file is there.
  if (!WriteHistogramText(path, counts, control_->Monochrome()))
    ShowMessageBox(this, QStringLiteral("%1: %2").arg(xlate_qstring("ids_erropenfile"), path),
                   MessageIcon::Warning);
}

void CHistogramPane::OnOptions() {
  CHistogramOptionDlg dialog(control_, settings_, this);
  dialog.exec();
}

// Zoom runs from 100 to kMaxZoom, so each zoom button goes off at its own end. Zooming needs only
// data; reset, export and pause need a format as well.
bool CHistogramPane::CommandEnabled(int command) const {
  const bool data = control_->HasData();
  const bool format = control_->Bits() != 0;
  switch (command) {
    case kCmdZoomInX:
      return data && control_->horizontalZoom < CHistogramCtrl::kMaxZoom;
    case kCmdZoomOutX:
      return data && control_->horizontalZoom > 100;
    case kCmdZoomInY:
      return data && control_->verticalZoom < CHistogramCtrl::kMaxZoom;
    case kCmdZoomOutY:
      return data && control_->verticalZoom > 100;
    case kCmdResetZoom:
    case kCmdExport:
    case kCmdPause:
      return data && format;
    case kCmdOptions:
      return true;
    default:
      return false;
  }
}

void CHistogramPane::UpdateToolbarStates() {
  for (const auto& [command, action] : actions_) action->setEnabled(CommandEnabled(command));
  if (QAction* pause = Action(kCmdPause)) pause->setChecked(paused_);
}

void CHistogramPane::RunCommand(int command) {
  // The buttons are refreshed by a posted event and can lag behind the zoom, so a click on a
  // button not yet disabled is stopped here.
  if (!CommandEnabled(command)) return;
  switch (command) {
    case kCmdZoomInX:
      control_->ZoomIn(true);
      break;
    case kCmdZoomOutX:
      control_->ZoomOut(true);
      break;
    case kCmdZoomInY:
      control_->ZoomIn(false);
      break;
    case kCmdZoomOutY:
      control_->ZoomOut(false);
      break;
    case kCmdResetZoom:
      control_->ResetZoom();
      break;
    case kCmdExport:
      OnExport();
      return;
    case kCmdPause:
      OnPause();
      return;
    case kCmdOptions:
      OnOptions();
      return;
    default:
      return;
  }
  PostButtonStates();
}

void CHistogramPane::PostButtonStates() {
  // The event queue takes ownership and deletes the event, so it must come from the heap.
  QCoreApplication::postEvent(this, new QEvent(kHistogramButtonStatesMessage));
}

void CHistogramPane::customEvent(QEvent* event) {
  // Qt hands events from QEvent::User (1000) upwards to customEvent, and 1177 lies in that range.
  if (event->type() == kHistogramButtonStatesMessage)
    UpdateToolbarStates();
  else
    QWidget::customEvent(event);
}

void CHistogramPane::AdjustLayout() {
  const int w = toolbar_->sizeHint().width();
  toolbar_->setGeometry(0, 0, w, height());
  // Leaves one pixel on every side for the frame. In a 400 x 160 pane with a toolbar 24 wide, the
  // control gets x 25, y 1, 374 x 158; max keeps a tiny pane from giving negative sizes.
  control_->setGeometry(w + 1, 1, std::max(0, width() - w - 2), std::max(0, height() - 2));
}

void CHistogramPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example on minimising; they do not change
  // the registration.
  if (!event->spontaneous()) OnShowWindow(true);
}

void CHistogramPane::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) OnShowWindow(false);
}

void CHistogramPane::resizeEvent(QResizeEvent*) {
  AdjustLayout();
}

void CHistogramPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Dark), 0));
  // drawRect paints one pixel beyond the rectangle's width and height, so only the left and top
  // edges are moved outwards.
  painter.drawRect(control_->geometry().adjusted(-1, -1, 0, 0));
}

CHistogramOptionDlg::CHistogramOptionDlg(CHistogramCtrl* control, ImageSettings* settings,
                                         QWidget* parent)
    : QDialog(parent), control_(control), settings_(settings) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Options"));
  resize(Dlu(0, 0, 187, 71).size());
  auto* label = new QLabel(QStringLiteral("Y axis:"), this);
  label->setObjectName(QStringLiteral("-1"));
  label->setGeometry(Dlu(7, 10, 40, 8));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QString::number(kAxisComboId));
  combo_->setGeometry(Dlu(50, 7, 128, 14));
  check_ = new QCheckBox(QStringLiteral("Show Avg and Std, etc"), this);
  check_->setObjectName(QString::number(kVarCheckId));
  check_->setGeometry(Dlu(7, 28, 171, 10));
  QDialogButtonBox* buttons = OkCancelButtons(this);
  buttons->setGeometry(Dlu(70, 50, 110, 14));
  xlate_dialog(this, kTemplateName);
  // The order matters: index 0 is linear and 1 logarithmic, here and in accept().
  combo_->addItem(xlate_qstring("ids_linear"));
  combo_->addItem(xlate_qstring("ids_log"));
  combo_->setCurrentIndex(control_->linear ? 0 : 1);
  check_->setChecked(control_->var);
}

// The control's fields are written only here, so cancelling changes nothing. Without settings the
// choice lasts only as long as the control.
void CHistogramOptionDlg::accept() {
  control_->linear = combo_->currentIndex() == 0;
  control_->var = check_->isChecked();
  if (settings_ != nullptr) {
    settings_->WriteProfileInt("Histogram", "Linear", control_->linear ? 1 : 0);
    settings_->WriteProfileInt("Histogram", "Var", control_->var ? 1 : 0);
  }
  // The statistics band changes the graph's height.
  control_->ClampScroll();
  control_->update();
  QDialog::accept();
}
