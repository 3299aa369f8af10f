/*
 * Turns clicks on the objective buttons into commands on the serial port, and the nosepiece's
 * replies into the current objective and its marked button. The port's callback only posts an
 * event to the page; event() then calls OnBytesReceived or OnPortError, so widgets are changed on
 * the page's own thread. Timer 1 makes the first attempt to open the port, and later device
 * arrivals retry it quietly. While ready_ is false, before the first tick or during a warning, an
 * arrival starts timer 2 instead, which waits until the page is ready. Table, family and hooks are
 * read from the owner's setup at each use.
 */
#include "camera_nose_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "message_box_sink.h"
#include "nose_protocol.h"
#include "objective_turret.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

// The nine buttons are 26 wide at a step of 30, from 6 to 246. The two lower ones end at 140 and
// 282, which leaves the left margin of 6 on the right of the 288 wide template too.
constexpr TemplateControl kNoseControls[] = {
    {1092, ControlKind::kButton, "1", 6, 6, 26, 28},
    {1101, ControlKind::kButton, "2", 36, 6, 26, 28},
    {1131, ControlKind::kButton, "3", 66, 6, 26, 28},
    {1063, ControlKind::kButton, "4", 96, 6, 26, 28},
    {1097, ControlKind::kButton, "5", 126, 6, 26, 28},
    {1111, ControlKind::kButton, "6", 156, 6, 26, 28},
    {1095, ControlKind::kButton, "7", 186, 6, 26, 28},
    {1234, ControlKind::kButton, "8", 216, 6, 26, 28},
    {1636, ControlKind::kButton, "9", 246, 6, 26, 28},
    {nose_group::kOptions, ControlKind::kButton, "Options...", 6, 42, 134, 24},
    {nose_group::kCalibrate, ControlKind::kButton, "Calibrate...", 148, 42, 134, 24},
};
constexpr DialogTemplate kNoseTemplate{nose_group::kTemplate, "IDD_CAMERANOSE", 288, 72, kNoseControls};

// What the reader thread posts: the message number and its error code.
class NosePortEvent final : public QEvent {
 public:
  // The message number becomes the event type, by which event() tells received bytes from a port
  // error.
  NosePortEvent(int message, uint32_t code) : QEvent(QEvent::Type(message)), code(code) {}
  const uint32_t code;
};

// Puts `argument` in the place of the text's first "%s".
QString NoseFillText(QString text, const QString& argument) {
  // Only the first "%s" is filled, and a text without one comes back unchanged. QString::arg would
  // not do here, as it looks for "%1".
  const qsizetype at = text.indexOf(QLatin1String("%s"));
  return at < 0 ? text : text.replace(at, 2, argument);
}

}  // namespace

CCameraNoseDlg::CCameraNoseDlg(const CameraPaneState* state)
    : CCameraBaseDlg(state), port_([this](int message, uint32_t code) {
        // postEvent may be called from another thread and takes ownership of the event. It needs a
        // living receiver, hence the Close in the destructor.
        QCoreApplication::postEvent(this, new NosePortEvent(message, code));
      }) {
  AddAnchor(kMarkButtonIds[0], kAnchorNone);  // its template place drives the row
  AddAnchor(nose_group::kOptions, kAnchorLeftHalf);
  AddAnchor(nose_group::kCalibrate, kAnchorRightHalf);
}

// The reader thread ends before the page goes: it posts to the page.
CCameraNoseDlg::~CCameraNoseDlg() { port_.Close(); }

const DialogTemplate* CCameraNoseDlg::FindTemplate(int templateId) const {
  return templateId == nose_group::kTemplate ? &kNoseTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

// Only creates and connects. Timer 1 is started by InitControls and timer 2 by a device arrival;
// both repeat until stopped.
void CCameraNoseDlg::PrepareControls() {
  timer1_ = new QTimer(this);
  timer1_->setInterval(nose_group::kTimerMs);
  connect(timer1_, &QTimer::timeout, this, &CCameraNoseDlg::OnTimer1);
  timer2_ = new QTimer(this);
  timer2_->setInterval(nose_group::kTimerMs);
  connect(timer2_, &QTimer::timeout, this, &CCameraNoseDlg::OnTimer2);
  for (int k = 0; k < kMarkButtonCount; ++k)
    connect(Control<QAbstractButton>(*this, kMarkButtonIds[size_t(k)]), &QAbstractButton::clicked, this,
            [this, k] { SendMoveCommand(k); });
  connect(Control<QAbstractButton>(*this, nose_group::kOptions), &QAbstractButton::clicked, this, &CCameraNoseDlg::OnOptions);
  connect(Control<QAbstractButton>(*this, nose_group::kCalibrate), &QAbstractButton::clicked, this,
          &CCameraNoseDlg::OnCalibrate);
}

// The buttons are bound first because the steps after it reach them through MarkButton. The port
// stays closed until timer 1 ticks, so the buttons start disabled.
void CCameraNoseDlg::InitControls() {
  BindMarkButtons(*this);
  LoadMarkIcons();
  UpdatePositionButtons();
  UpdateButtonStates();
  timer1_->start();
}

// The row is fitted after the base has laid out the anchored controls, using the page's new width.
void CCameraNoseDlg::RelayoutAnchors() {
  CCameraBaseDlg::RelayoutAnchors();
  UpdatePositionButtons();
}

NosepieceState* CCameraNoseDlg::Nose() const { return owner() != nullptr ? owner()->Setup().nose.nosepiece : nullptr; }

// Null without an owner, a nosepiece or a table. The pointer leads into the live setup, so fetch
// it anew rather than keep it across a change of the table.
const NosepieceTable* CCameraNoseDlg::Table() const {
  const NosepieceState* nose = Nose();
  return nose != nullptr && nose->table ? &*nose->table : nullptr;
}

bool CCameraNoseDlg::TableActive() const { return Table() != nullptr && Table()->IsActive(); }

// Capped at the number of buttons: a table of 12 objectives gives 9, no table gives 0.
int CCameraNoseDlg::ObjectiveCount() const {
  return Table() != nullptr ? int(std::min<size_t>(Table()->vec.size(), kMarkButtonCount)) : 0;
}

// Without a known family nothing is sent and received bytes are not parsed.
bool CCameraNoseDlg::FamilyKnown() const { return Nose() != nullptr && Nose()->family.has_value(); }

bool CCameraNoseDlg::LiveViewActive() const { return owner() != nullptr && owner()->CurrentLiveFrame() != nullptr; }

bool CCameraNoseDlg::CalibrationOpen() const {
  return owner() != nullptr && owner()->Setup().nose.tableDialogOpen && owner()->Setup().nose.tableDialogOpen();
}

bool CCameraNoseDlg::Timer1Active() const { return timer1_ != nullptr && timer1_->isActive(); }
bool CCameraNoseDlg::Timer2Active() const { return timer2_ != nullptr && timer2_->isActive(); }

void CCameraNoseDlg::UpdatePositionButtons() {
  const int n = ObjectiveCount();
  if (n > 0) {
    LayoutMarkRow(n, width());
  } else {
    for (int k = 0; k < kMarkButtonCount; ++k)
      if (QPushButton* b = MarkButton(k)) b->hide();
  }
  for (int k = 0; k < n; ++k)
    if (QPushButton* b = MarkButton(k)) b->setText(Table()->vec[size_t(k)].name);
  update();
}

// Whether the nosepiece is motorised plays no part here: on a hand-turned one the buttons are
// enabled too, and SendMoveCommand drops the click.
void CCameraNoseDlg::UpdateButtonStates() {
  const bool open = port_.IsOpen();
  Control<QWidget>(*this, nose_group::kCalibrate)->setEnabled(open && LiveViewActive() && !CalibrationOpen());
  const int n = ObjectiveCount();
  for (int k = 0; k < kMarkButtonCount; ++k)
    if (QPushButton* b = MarkButton(k)) b->setEnabled(open && k < n);
}

void CCameraNoseDlg::Warn(const QString& text) {
  // While the box is open a device arrival only starts timer 2: no second box.
  ready_ = false;
  ShowMessageBox(this, text, MessageIcon::Warning);
  // Set to true whatever it was before, so a page that OnPortError made unready is ready again
  // once the box is closed.
  ready_ = true;
}

void CCameraNoseDlg::OpenPort(bool quiet) {
  // Stopped before anything can fail: otherwise timer 1 would tick again and bring up the same
  // warning each second.
  timer1_->stop();
  const NosepieceTable* table = Table();
  if (table == nullptr) return;
  const uint32_t code = port_.Open(table->com.toStdString());
  if (code != 0) {
    if (quiet) return;
    // The owner is not checked again, since a table was found through it.
    const auto& errorText = owner()->Setup().nose.systemErrorText;
    // Three lines: the title, the port that failed and the system's text, trimmed because it may
    // end in a line break.
    Warn(QStringLiteral("%1\n%2\n%3")
             .arg(xlate_qstring("ids_noseerr"), NoseFillText(xlate_qstring("ids_opencom"), table->com),
                  errorText ? errorText(code).trimmed() : QString()));
    return;
  }
  UpdateButtonStates();
  // The nosepiece tells where it stands.
  if (FamilyKnown()) port_.Send(NoseReportCommand());
}

void CCameraNoseDlg::ClosePort() {
  // Asked before closing, because afterwards the port no longer tells whether anything changed.
  const bool wasOpen = port_.IsOpen();
  port_.Close();
  if (wasOpen) UpdateButtonStates();
}

void CCameraNoseDlg::SendMoveCommand(int index) {
  const NosepieceTable* table = Table();
  if (table == nullptr || !table->electric || !port_.IsOpen() || !FamilyKnown()) return;
  // The index counts from 0 and the nosepiece's positions from 1, so the third button, index 2,
  // asks for position 3.
  if (index < 0 || index >= kMarkButtonCount) return;
  // The current objective follows the nosepiece's report, not the command.
  port_.Send(NoseMoveCommand(index + 1));
}

// Closes first, because the new table may name another port. The buttons are refreshed for the
// closed state, and OpenPort enables them again if it succeeds.
void CCameraNoseDlg::ApplyTable() {
  ClosePort();
  UpdatePositionButtons();
  UpdateButtonStates();
  if (TableActive()) OpenPort(false);
}

// An open port is left alone. When the page is not ready, the attempt is put off to timer 2 rather
// than lost.
void CCameraNoseDlg::OnDeviceArrival() {
  if (!TableActive()) return;
  if (!ready_)
    timer2_->start();
  else if (!port_.IsOpen())
    OpenPort(true);
}

// Without an active table timer 1 keeps ticking, so a table that becomes active later is picked
// up; OpenPort is what stops it.
void CCameraNoseDlg::OnTimer1() {
  ready_ = true;
  if (TableActive()) OpenPort(false);
}

// Keeps ticking while the page is not ready, then stops and tries once, without a message.
void CCameraNoseDlg::OnTimer2() {
  if (!ready_) return;
  timer2_->stop();
  if (TableActive() && !port_.IsOpen()) OpenPort(true);
}

void CCameraNoseDlg::OnBytesReceived() {
  NosepieceState* nose = Nose();
  if (nose == nullptr || !FamilyKnown()) return;
  const int n = ObjectiveCount();
  std::vector<int> positions;
  // Takes the complete replies out of the buffer and leaves a partial one for the next call. The
  // hooks below run after WithReceived has returned.
  port_.WithReceived([&](std::string& buffer) { positions = TakeNoseReplies(buffer, n); });
  const NoseServices& services = owner()->Setup().nose;
  for (int p : positions) {
    if (p - 1 != nose->CurrentObjective) {
      // Stored before the hook runs, so that the calibration is selected for the new objective.
      // Position 3 becomes index 2.
      nose->CurrentObjective = p - 1;
      if (services.selectCurrentCalibration) services.selectCurrentCalibration();
      if (LiveViewActive() && owner()->Setup().postToLiveWindow)
        owner()->Setup().postToLiveWindow(nose_group::kCalibrationChanged, 0, 1);
    }
    // Outside the comparison: a report of the same position changes no calibration but still sets
    // the mark.
    SetMark(p - 1, n);
  }
}

void CCameraNoseDlg::OnPortError(uint32_t code) {
  ready_ = false;
  // Closed before the warning, so the buttons are already disabled while the box is open.
  ClosePort();
  UpdateButtonStates();
  const auto& errorText = owner() != nullptr ? owner()->Setup().nose.systemErrorText : nullptr;
  const QString title = xlate_qstring("ids_noseerr");
  Warn(code == 0 || !errorText ? title : QStringLiteral("%1\n%2").arg(title, errorText(code).trimmed()));
}

void CCameraNoseDlg::OnOptions() {
  if (owner() == nullptr || !owner()->Setup().frameCommand) return;
  // Posted: the table dialog opens once this click is done.
  QTimer::singleShot(0, owner(), [run = owner()->Setup().frameCommand] { run(nose_group::kTableCommand); });
}

void CCameraNoseDlg::OnCalibrate() {
  NosepieceState* nose = Nose();
  if (nose == nullptr || !LiveViewActive() || !TableActive()) return;
  const int current = nose->CurrentObjective;
  // The index is negative until the first report, and can lie past the end after a shorter table
  // has replaced the old one.
  if (current < 0 || size_t(current) >= nose->table->vec.size()) return;
  if (const auto& open = owner()->Setup().nose.openCalibrateDialog) open(current, *nose->table);
}

bool CCameraNoseDlg::event(QEvent* event) {
  const int type = int(event->type());
  if (type == kNoseBytesReceived || type == kNosePortError) {
    if (type == kNoseBytesReceived)
      OnBytesReceived();
    else
      OnPortError(static_cast<NosePortEvent*>(event)->code);
    return true;
  }
  return CCameraBaseDlg::event(event);
}

void RegisterNosepieceDialog(DialogRegistry& registry) {
  registry.Register("CCameraNoseDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraNoseDlg>(s); });
}

}  // namespace kestrix::camera
