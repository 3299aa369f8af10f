/*
 * Builds the page that shows and edits the settings of one camera I/O line at a time. SelectLine
 * asks the camera for the chosen line's direction and values, fills the fields and lets Enable
 * switch on those that fit the direction and output mode. Edits stay in the widgets and only raise
 * Modified until OnApply checks and writes them; the counter reset button alone acts at once. The
 * index in the line list is the line number sent to the camera, so the order of its entries
 * matters.
 */
#include "capture/io_control_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <charconv>
#include <string>

#include "capture/naming_controls.h"
#include "shell/camera_calls.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// I/O control codes: reads answer in the out value, writes take the value.
enum IoCode : uint32_t {
  // The answer is a bit mask: bit 0 means the line can be an input, bit 1 an output. 3 therefore
  // means the user may choose, while 1 or 2 fixes the direction.
  kIoDirections = 1,
  kIoGetGpio = 3,
  kIoSetGpio = 4,
  kIoGetInverter = 7,
  kIoSetInverter = 8,
  kIoGetActivation = 9,
  kIoSetActivation = 10,
  kIoGetDebouncer = 11,
  kIoSetDebouncer = 12,
  kIoGetDelay = 15,
  kIoSetDelay = 16,
  kIoGetCounterSource = 19,
  kIoSetCounterSource = 20,
  kIoGetCounterValue = 21,
  kIoSetCounterValue = 22,
  kIoResetCounter = 24,
  kIoGetPwmSource = 29,
  kIoSetPwmSource = 30,
  kIoGetOutputMode = 31,
  kIoSetOutputMode = 32,
  kIoGetStrobeMode = 33,
  kIoSetStrobeMode = 34,
  kIoGetStrobeDelay = 35,
  kIoSetStrobeDelay = 36,
  kIoGetStrobeDuration = 37,
  kIoSetStrobeDuration = 38,
  kIoGetUserValue = 39,
  kIoSetUserValue = 40,
};

// Each limit serves both the spin box range and the check in OnApply, so the two agree. The
// counter's range label is spelled out as text and has to be changed by hand along with
// kCounterMax.
constexpr uint32_t kDebouncerMax = 20000;
constexpr uint32_t kMicrosecondsMax = 5000000;
constexpr uint32_t kCounterMax = 1023;

QComboBox* KeyList(QWidget* parent, int id, std::initializer_list<const char*> keys) {
  auto* list = Control<QComboBox>(parent, id);
  for (const char* key : keys) list->addItem(xlate_qstring(key));
  list->setCurrentIndex(0);
  return list;
}

QLineEdit* NumberEdit(QWidget* parent, int id, int length) {
  auto* edit = Control<QLineEdit>(parent, id);
  edit->setMaxLength(length);
  return edit;
}

QLabel* RangeLabel(QWidget* parent, int id, const QString& text) {
  auto* label = Control<QLabel>(parent, id);
  label->setText(text);
  return label;
}

QString MicrosecondRange(uint32_t maximum) {
  return QStringLiteral("[0,%1]%2").arg(maximum).arg(xlate_qstring("ids_us"));
}

// A value without an entry leaves the list as it was. Passing it on to setCurrentIndex would clear
// the selection, and OnApply would then write -1 to the camera.
void ShowIndex(QComboBox* list, int32_t value) {
  if (value >= 0 && value < list->count()) list->setCurrentIndex(value);
}

}  // namespace

// The output mode counts only for an output line. For example, an output in mode 5 enables the
// output and strobe groups, mode 3 the output group and the user value, and an input in mode 3
// just the input group.
IoLineEnabling IoControlEnabling(bool input_line, int output_mode) {
  IoLineEnabling e;
  e.input = input_line;
  e.output = !input_line;
  e.strobe = e.output && (output_mode == 2 || output_mode == 5);
  e.user = e.output && output_mode == 3;
  return e;
}

CIoControlPage::CIoControlPage(CameraCalls& camera, uint32_t io_lines, ProfileStore* profile, QWidget* parent)
    : QWidget(parent), camera_(camera), profile_(profile) {
  line_ = KeyList(this, 1615, {"ids_ioctrlii", "ids_ioctrlio", "ids_ioctrlg0"});
  // The fourth entry has index 3, so it is offered only if the camera has at least four lines.
  if (io_lines > 3) line_->addItem(xlate_qstring("ids_ioctrlg1"));
  gpio_ = KeyList(this, 1608, {"ids_ioctrlip", "ids_ioctrlop"});
  format_ = Control<QLineEdit>(this, 1609);
  format_->setReadOnly(true);
  activation_ = KeyList(this, 1612, {"ids_ioctrlpo", "ids_ioctrlne", "ids_ioctrlhl", "ids_ioctrlll"});
  debouncer_ = NumberEdit(this, 1614, 5);
  debouncer_spin_ = AttachSpin(debouncer_, 1149, 0, int(kDebouncerMax));
  // Eight characters leave one to spare beyond the seven digits of 5000000, so a value that is too
  // large can be typed and is refused by WriteNumber.
  delay_ = NumberEdit(this, 1624, 8);
  delay_spin_ = AttachSpin(delay_, 1167, 0, int(kMicrosecondsMax));
  counter_source_ = KeyList(this, 1616, {"ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1"});
  counter_value_ = NumberEdit(this, 1618, 4);
  // Kept in a local because Enable never touches the counter fields; they stay usable for inputs
  // and outputs alike.
  QSpinBox* counter_spin = AttachSpin(counter_value_, 1448, 1, int(kCounterMax));
  output_mode_ = KeyList(this, 1619, {"ids_ioctrlft", "ids_ioctrlea", "ids_ioctrlsb", "ids_ioctrluo", "ids_ioctrlct",
                                      "ids_ioctrlto"});
  inverter_ = KeyList(this, 1610, {"ids_no", "ids_yes"});
  strobe_mode_ = KeyList(this, 1621, {"ids_ioctrlpd", "ids_ioctrldl"});
  // Entry 1 remains selected if the camera does not answer the strobe mode read.
  strobe_mode_->setCurrentIndex(1);
  strobe_delay_ = NumberEdit(this, 1622, 8);
  strobe_delay_spin_ = AttachSpin(strobe_delay_, 1353, 0, int(kMicrosecondsMax));
  strobe_duration_ = NumberEdit(this, 1613, 8);
  strobe_duration_spin_ = AttachSpin(strobe_duration_, 1399, 0, int(kMicrosecondsMax));
  user_value_ = NumberEdit(this, 1620, 1);
  user_spin_ = AttachSpin(user_value_, 1155, 0, 7);
  reset_ = Control<QPushButton>(this, 1623);
  pwm_source_ = KeyList(this, 1617, {"ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1"});

  auto* grid = new QGridLayout(this);
  int row = 0;
  const auto add = [&](const char* label, QWidget* field, QWidget* spin = nullptr, QWidget* range = nullptr) {
    grid->addWidget(StaticLabel(this, label), row, 0);
    grid->addWidget(field, row, 1);
    if (spin) grid->addWidget(spin, row, 2, Qt::AlignLeft);
    if (range) grid->addWidget(range, row, 3);
    ++row;
  };
  add("static_line", line_);
  add("static_gpio", gpio_);
  add("static_format", format_);
  add("static_activation", activation_);
  add("static_debouncer", debouncer_, debouncer_spin_, RangeLabel(this, 1627, MicrosecondRange(kDebouncerMax)));
  add("static_delay", delay_, delay_spin_, RangeLabel(this, 1628, MicrosecondRange(kMicrosecondsMax)));
  add("static_counter_source", counter_source_);
  add("static_counter_value", counter_value_, counter_spin, RangeLabel(this, 1631, QStringLiteral("[1,1023]")));
  add("static_output_mode", output_mode_);
  add("static_inverter", inverter_);
  add("static_strobe_mode", strobe_mode_);
  add("static_strobe_delay", strobe_delay_, strobe_delay_spin_,
      RangeLabel(this, 1629, MicrosecondRange(kMicrosecondsMax)));
  add("static_strobe_duration", strobe_duration_, strobe_duration_spin_,
      RangeLabel(this, 1630, MicrosecondRange(kMicrosecondsMax)));
  add("static_user_value", user_value_, user_spin_);
  add("static_counter_reset", reset_);
  add("static_pwm_source", pwm_source_);
  grid->setRowStretch(row, 1);
  xlate_dialog(this, "IDD_IOCONTROL");
  setWindowTitle(xlate_qstring("ids_ioctrl"));

  // Filling the fields before the connections below are made keeps these first values from being
  // reported as edits.
  SelectLine(0);
  int32_t value = 0;
  if (Read(0, kIoGetCounterValue, &value)) counter_value_->setText(QString::number(value));
  if (Read(0, kIoGetPwmSource, &value)) ShowIndex(pwm_source_, value);
  if (Read(0, kIoGetCounterSource, &value)) ShowIndex(counter_source_, value);

  connect(line_, &QComboBox::currentIndexChanged, this, &CIoControlPage::SelectLine);
  for (QComboBox* list : {gpio_, output_mode_}) {
    // Direction and output mode decide which fields apply, so a change to either recomputes the
    // enabling before Modified is raised. The lists further down only raise Modified.
    connect(list, &QComboBox::currentIndexChanged, this, [this] {
      Enable(ShownAsInput());
      emit Modified();
    });
  }
  // Goes to the camera on the click, without waiting for OnApply and without marking the page as
  // modified.
  connect(reset_, &QPushButton::clicked, this, [this] { Write(0, kIoResetCounter, 0); });
  for (QComboBox* list : {activation_, counter_source_, inverter_, strobe_mode_, pwm_source_})
    connect(list, &QComboBox::currentIndexChanged, this, &CIoControlPage::Modified);
  for (QLineEdit* edit : {debouncer_, delay_, counter_value_, strobe_delay_, strobe_duration_, user_value_})
    connect(edit, &QLineEdit::textChanged, this, &CIoControlPage::Modified);
}

// On failure *value is left untouched, so callers either preset a fallback or skip the field. Only
// negative results count as failure.
bool CIoControlPage::Read(uint32_t line, uint32_t code, int32_t* value) {
  int32_t out = 0;
  if (camera_.IoControl(line, code, 0, &out) < 0) return false;
  *value = out;
  return true;
}

// The camera's result is dropped, so a write that fails neither stops OnApply nor shows a message.
void CIoControlPage::Write(uint32_t line, uint32_t code, int32_t value) {
  int32_t ignored = 0;
  camera_.IoControl(line, code, value, &ignored);
}

bool CIoControlPage::ShownAsInput() const {
  const int line = line_->currentIndex();
  if (line == 0) return true;
  if (line == 1) return false;
  return gpio_->currentIndex() == 0;
}

// Reloads the page from the camera, so edits not yet applied for the previous line are overwritten
// wherever a read succeeds. A field whose read fails keeps the previous text or entry.
void CIoControlPage::SelectLine(int line) {
  // A combo box reports -1 when it has no selection; cast to unsigned, that would become a huge
  // line number.
  if (line < 0) return;
  const auto selected = uint32_t(line);
  int32_t directions = 0;
  Read(selected, kIoDirections, &directions);
  bool input = false;
  {
    // Without the blocker, changing the list would run the connected handler, which would call
    // Enable while output_mode_ still shows the previous line's mode.
    const QSignalBlocker quiet(gpio_);
    if ((directions & 3) == 3) {
      gpio_->setEnabled(true);
      int32_t direction = 0;
      if (Read(selected, kIoGetGpio, &direction)) ShowIndex(gpio_, direction);
      // Taken from the list rather than from the value read, so direction and display agree even
      // if the read failed or gave a value without an entry.
      input = gpio_->currentIndex() == 0;
    } else {
      gpio_->setEnabled(false);
      input = (directions & 1) != 0;
      gpio_->setCurrentIndex(input ? 0 : 1);
    }
  }
  format_->setText(xlate_qstring(line <= 1 ? "ids_ioctrloc" : "ids_ioctrltt"));
  int32_t value = 0;
  if (Read(selected, kIoGetActivation, &value)) ShowIndex(activation_, value);
  if (Read(selected, kIoGetDebouncer, &value)) debouncer_->setText(QString::number(value));
  if (Read(selected, kIoGetDelay, &value)) delay_->setText(QString::number(value));
  if (Read(selected, kIoGetInverter, &value)) ShowIndex(inverter_, value);
  {
    // Blocked for the same reason: the single Enable call at the end should see the finished
    // state.
    const QSignalBlocker quiet(output_mode_);
    if (Read(selected, kIoGetOutputMode, &value))
      ShowIndex(output_mode_, value);
    else
      output_mode_->setCurrentIndex(0);  // a failed read counts as mode 0
  }
  if (Read(selected, kIoGetStrobeMode, &value)) ShowIndex(strobe_mode_, value);
  if (Read(selected, kIoGetStrobeDelay, &value)) strobe_delay_->setText(QString::number(value));
  if (Read(selected, kIoGetStrobeDuration, &value)) strobe_duration_->setText(QString::number(value));
  if (Read(selected, kIoGetUserValue, &value)) user_value_->setText(QString::number(value));
  Enable(input);
  emit Modified();
}

// Reads the mode from output_mode_, so that list must already show the selected line's mode when
// this is called.
void CIoControlPage::Enable(bool input_line) {
  const IoLineEnabling e = IoControlEnabling(input_line, output_mode_->currentIndex());
  for (QWidget* w : std::initializer_list<QWidget*>{activation_, debouncer_, debouncer_spin_, delay_, delay_spin_})
    w->setEnabled(e.input);
  for (QWidget* w : std::initializer_list<QWidget*>{inverter_, output_mode_}) w->setEnabled(e.output);
  for (QWidget* w : std::initializer_list<QWidget*>{strobe_mode_, strobe_delay_, strobe_delay_spin_, strobe_duration_,
                                                    strobe_duration_spin_})
    w->setEnabled(e.strobe);
  user_value_->setEnabled(e.user);
  user_spin_->setEnabled(e.user);
}

// Returns false only after RefuseField has been called for the field, so the caller can simply
// stop. Blank text counts as success and writes nothing, which leaves the camera's value alone.
bool CIoControlPage::WriteNumber(QLineEdit* edit, uint32_t line, uint32_t code, uint32_t minimum, uint32_t maximum) {
  const std::string text = edit->text().trimmed().toStdString();
  if (text.empty()) return true;
  uint64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number, 10);
  // The whole text must be digits: "12x" stops early, and a sign is not accepted for an unsigned
  // number. A number too long for 64 bits is still consumed to its end, so it passes here and is
  // reported as out of range below.
  if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
    RefuseField(this, edit, "ids_inputv");
    return false;
  }
  if (error == std::errc::result_out_of_range || number < minimum || number > maximum) {
    RefuseField(this, edit, "ids_outofrange");
    return false;
  }
  Write(line, code, int32_t(number));
  return true;
}

bool CIoControlPage::OnApply() {
  const auto selected = uint32_t(std::max(line_->currentIndex(), 0));
  int32_t directions = 0;
  Read(selected, kIoDirections, &directions);
  bool output = false;
  if ((directions & 3) == 3) {
    output = gpio_->currentIndex() == 1;
    // The direction is set before the settings that depend on it.
    Write(selected, kIoSetGpio, output ? 1 : 0);
  } else {
    output = (directions & 2) != 0;
  }
  // Step by step: a refused field stops here and the earlier writes stay.
  if (output) {
    Write(selected, kIoSetInverter, inverter_->currentIndex());
    const int mode = output_mode_->currentIndex();
    Write(selected, kIoSetOutputMode, mode);
    // These are the same modes for which IoControlEnabling opens the strobe fields, and mode 3
    // below matches the user value; the two places must change together.
    if (mode == 2 || mode == 5) {
      if (!WriteNumber(strobe_duration_, 0, kIoSetStrobeDuration, 0, kMicrosecondsMax)) return false;
      if (!WriteNumber(strobe_delay_, 0, kIoSetStrobeDelay, 0, kMicrosecondsMax)) return false;
      Write(0, kIoSetStrobeMode, strobe_mode_->currentIndex() == 0 ? 0 : 1);
    } else if (mode == 3) {
      if (!WriteNumber(user_value_, 0, kIoSetUserValue, 0, UINT32_MAX)) return false;
    }
  } else {
    Write(selected, kIoSetActivation, activation_->currentIndex());
    if (!WriteNumber(debouncer_, selected, kIoSetDebouncer, 0, kDebouncerMax)) return false;
    if (!WriteNumber(delay_, selected, kIoSetDelay, 0, kMicrosecondsMax)) return false;
  }
  // Written for both directions, unlike the fields above. A typed 0 is refused, because the
  // counter starts at 1.
  if (!WriteNumber(counter_value_, 0, kIoSetCounterValue, 1, kCounterMax)) return false;
  Write(selected, kIoSetPwmSource, pwm_source_->currentIndex());
  Write(selected, kIoSetCounterSource, counter_source_->currentIndex());
  // Reached only after every check has passed, so a refused field leaves the stored page as it
  // was. The profile may be null, in which case nothing is stored.
  if (profile_) StoreTriggerSheetPage(this, *profile_);
  return true;
}

}  // namespace kestrix
