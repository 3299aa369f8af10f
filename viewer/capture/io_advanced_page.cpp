#include "capture/io_advanced_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "capture/naming_controls.h"
#include "foundation/profile_store.h"
#include "shell/camera_calls.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

enum AdvancedIoCode : uint32_t {
  kUartEnable = 42,
  kUartBaud = 44,
  kUartLineMode = 46,
  kGetExposureActive = 47,
  kSetExposureActive = 48,
  kGetStartLine = 49,
  kSetStartLine = 50,
  kGetEndLine = 51,
  kSetEndLine = 52,
};
constexpr uint32_t kOptionLowPower = 111;
constexpr int kBaudIndexMax = 4;

// The whole trimmed text as a number of type T in `base`.
template <class T>
bool ParseWholeText(const QString& text, int base, T* value) {
  const std::string digits = text.trimmed().toStdString();
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, *value, base);
  return !digits.empty() && error == std::errc() && stop == end;
}

int DecimalDigitsOf(int32_t value) { return int(std::to_string(value).size()); }

}  // namespace

CIoAdvancedPage::CIoAdvancedPage(TriggerSheetContext& context, QWidget* parent)
    : QWidget(parent), context_(context), uart_(context.uart), exposure_active_(context.io47) {
  mix_ = Control<QCheckBox>(this, 1059);
  enable_ = Control<QCheckBox>(this, 1172);
  baud_ = Control<QComboBox>(this, 1143);
  // The rates and line modes are the camera's own words, not translated.
  for (const char* rate : {"9600", "19200", "38400", "57600", "115200"}) baud_->addItem(QString::fromLatin1(rate));
  line_mode_ = Control<QComboBox>(this, 1147);
  line_mode_->addItem(QStringLiteral("TX(GPIO_0)/RX(GPIO_1)"));
  line_mode_->addItem(QStringLiteral("TX(GPIO_1)/RX(GPIO_0)"));
  tx_ = Control<QLineEdit>(this, 1041);
  send_ = Control<QPushButton>(this, 1101);
  rx_ = Control<QLineEdit>(this, 1050);
  rx_->setReadOnly(true);
  receive_ = Control<QPushButton>(this, 1131);
  mode_ = Control<QComboBox>(this, 1156);
  start_ = Control<QLineEdit>(this, 1057);
  end_ = Control<QLineEdit>(this, 1044);
  const int height = std::max(context_.liveHeight, 0);
  start_spin_ = AttachSpin(start_, 1149, 0, height);
  end_spin_ = AttachSpin(end_, 1167, 0, height);
  low_power_label_ = Control<QLabel>(this, 1141);
  low_power_ = Control<QLineEdit>(this, 1039);

  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(mix_, row++, 0, 1, 4);
  grid->addWidget(enable_, row++, 0, 1, 4);
  const auto add = [&](const char* label, QWidget* field, QWidget* extra = nullptr) {
    grid->addWidget(label ? StaticLabel(this, label) : nullptr, row, 0);
    grid->addWidget(field, row, 1, 1, extra ? 2 : 3);
    if (extra) grid->addWidget(extra, row, 3, Qt::AlignLeft);
    ++row;
  };
  add("static_baud", baud_);
  add("static_linemode", line_mode_);
  add("static_tx", tx_, send_);
  add("static_rx", rx_, receive_);
  add("static_expmode", mode_);
  add("static_expstart", start_, start_spin_);
  add("static_expend", end_, end_spin_);
  grid->addWidget(low_power_label_, row, 0);
  grid->addWidget(low_power_, row++, 1, 1, 3);
  grid->setRowStretch(row, 1);
  xlate_dialog(this, "IDD_IOADVANCED");
  setWindowTitle(xlate_qstring("ids_adv"));

  // Dialog start.
  low_power_label_->setText(QStringLiteral("%1(%2):").arg(xlate_qstring("ids_lowpc"), xlate_qstring("ids_us")));
  mode_->addItem(xlate_qstring("ids_expactive0"));
  mode_->addItem(xlate_qstring("ids_expactive1"));
  if (exposure_active_) {
    int32_t answer = 0;
    if (context_.camera->IoControl(0, kGetExposureActive, 0, &answer) >= 0 && answer >= 0 && answer <= 1)
      mode_->setCurrentIndex(answer);
    answer = 0;
    context_.camera->IoControl(0, kGetStartLine, 0, &answer);
    start_->setText(QString::number(answer));
    answer = 0;
    context_.camera->IoControl(0, kGetEndLine, 0, &answer);
    end_->setText(QString::number(answer));
    // Room for every line number of the picture and a minus sign.
    start_->setMaxLength(DecimalDigitsOf(height) + 1);
    end_->setMaxLength(DecimalDigitsOf(height) + 1);
  } else {
    mode_->setEnabled(false);
    start_->setText(QStringLiteral("0"));
    end_->setText(QStringLiteral("0"));
  }
  EnableLines();
  mix_->setChecked(context_.triggerMixActive && context_.triggerMixActive->load(std::memory_order_relaxed));
  tx_->setMaxLength(4);
  if (uart_) {
    enable_->setChecked(context_.uartEnable && *context_.uartEnable != 0);
    baud_->setCurrentIndex(context_.uartBaudrate ? std::min<int>(*context_.uartBaudrate, kBaudIndexMax) : 0);
    line_mode_->setCurrentIndex(context_.uartLinemode && *context_.uartLinemode != 0 ? 1 : 0);
    EnableUart();
    // The camera takes the frame's UART settings as the page opens.
    Io(kUartEnable, enable_->isChecked() ? 1 : 0);
    Io(kUartBaud, baud_->currentIndex());
    Io(kUartLineMode, line_mode_->currentIndex());
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{enable_, tx_, send_, receive_, baud_, line_mode_})
      w->setEnabled(false);
    baud_->setCurrentIndex(0);
    line_mode_->setCurrentIndex(0);
  }
  int32_t capability = 0;
  low_power_supported_ = context_.camera->query_Capability("lowpowertime", &capability) >= 0 && capability != 0;
  if (low_power_supported_) {
    int32_t stored = 0;
    low_power_->setText(QString::number(context_.camera->get_Option(kOptionLowPower, &stored) >= 0 ? stored
                                                                                                    : capability));
  } else {
    low_power_->setEnabled(false);
  }

  if (uart_) {
    connect(enable_, &QCheckBox::clicked, this, [this](bool on) {
      if (context_.uartEnable && (*context_.uartEnable != 0) != on) {
        *context_.uartEnable = on ? 1 : 0;
        if (context_.profile) context_.profile->WriteProfileInt("Settings", "UartEnable", on);
        Io(kUartEnable, on ? 1 : 0);
      }
      StoreBaud();
      StoreLineMode();
      EnableUart();
    });
    connect(baud_, &QComboBox::currentIndexChanged, this, &CIoAdvancedPage::StoreBaud);
    connect(line_mode_, &QComboBox::currentIndexChanged, this, &CIoAdvancedPage::StoreLineMode);
    connect(send_, &QPushButton::clicked, this, &CIoAdvancedPage::Send);
    connect(receive_, &QPushButton::clicked, this, &CIoAdvancedPage::Receive);
  }
  if (exposure_active_) {
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
      EnableLines();
      emit Modified();
    });
  }
  connect(mix_, &QCheckBox::toggled, this, &CIoAdvancedPage::Modified);
  for (QLineEdit* edit : {start_, end_, low_power_}) connect(edit, &QLineEdit::textEdited, this, &CIoAdvancedPage::Modified);
}

int32_t CIoAdvancedPage::Io(uint32_t code, int32_t value) {
  int32_t ignored = 0;
  return context_.camera->IoControl(0, code, value, &ignored);
}

void CIoAdvancedPage::EnableLines() {
  const bool lines = exposure_active_ && mode_->currentIndex() == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{start_, start_spin_, end_, end_spin_}) w->setEnabled(lines);
}

void CIoAdvancedPage::EnableUart() {
  const bool on = enable_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{tx_, send_, receive_}) w->setEnabled(on);
}

void CIoAdvancedPage::StoreBaud() {
  if (!enable_->isChecked()) return;
  const int index = std::clamp(baud_->currentIndex(), 0, kBaudIndexMax);
  if (context_.uartBaudrate) *context_.uartBaudrate = uint8_t(index);
  if (context_.profile) context_.profile->WriteProfileInt("Settings", "UartBaudrate", index);
  Io(kUartBaud, index);
}

void CIoAdvancedPage::StoreLineMode() {
  if (!enable_->isChecked()) return;
  const int mode = line_mode_->currentIndex() == 1 ? 1 : 0;
  if (context_.uartLinemode) *context_.uartLinemode = uint8_t(mode);
  if (context_.profile) context_.profile->WriteProfileInt("Settings", "UartLinemode", mode);
  Io(kUartLineMode, mode);
}

void CIoAdvancedPage::Send() {
  if (!uart_ || !enable_->isChecked()) return;
  uint32_t number = 0;
  if (!tx_->text().trimmed().isEmpty() && !ParseWholeText(tx_->text(), 16, &number)) {
    RefuseField(this, tx_, "ids_inputv");
    return;
  }
  // One byte goes out: the lowest of the number typed.
  const uint8_t byte = uint8_t(number & 0xFF);
  if (context_.writeUart) context_.writeUart(&byte, 1);
}

void CIoAdvancedPage::Receive() {
  if (!uart_ || !enable_->isChecked() || !context_.readUart) return;
  uint8_t buffer[2] = {0, 0};
  const int32_t result = context_.readUart(buffer, 2);
  char text[16];
  if (result == 2) {
    uint16_t word = 0;
    std::memcpy(&word, buffer, sizeof word);
    std::snprintf(text, sizeof text, "%04hx", word);
  } else {
    std::snprintf(text, sizeof text, "%08x", uint32_t(result));
  }
  rx_->setText(QString::fromLatin1(text));
}

bool CIoAdvancedPage::OnApply() {
  uint32_t low_power = 0;
  if (low_power_supported_) {
    if (!ParseWholeText(low_power_->text(), 10, &low_power)) {
      RefuseField(this, low_power_, "ids_inputv");
      return false;
    }
    // The option holds a signed value: a time beyond it is refused, not wrapped.
    if (low_power > uint32_t(INT32_MAX)) {
      RefuseField(this, low_power_, "ids_outofrange");
      return false;
    }
  }
  if (exposure_active_) {
    const int mode = std::max(mode_->currentIndex(), 0);
    if (mode == 0) {
      int32_t start = 0;
      int32_t end = 0;
      if (!ParseWholeText(start_->text(), 10, &start)) {
        RefuseField(this, start_, "ids_inputv");
        return false;
      }
      if (!ParseWholeText(end_->text(), 10, &end)) {
        RefuseField(this, end_, "ids_inputv");
        return false;
      }
      Io(kSetStartLine, start);
      Io(kSetEndLine, end);
    }
    Io(kSetExposureActive, mode);
  }
  if (context_.triggerMixActive && context_.triggerMixActive->load(std::memory_order_relaxed) != mix_->isChecked()) {
    context_.triggerMixActive->store(mix_->isChecked(), std::memory_order_relaxed);
    if (context_.profile) context_.profile->WriteProfileInt("Settings", "TriggerMix", mix_->isChecked());
    if (context_.triggerMixChanged) context_.triggerMixChanged();
  }
  if (low_power_supported_) context_.camera->put_Option(kOptionLowPower, int32_t(low_power));
  return true;
}

}  // namespace kestrix
