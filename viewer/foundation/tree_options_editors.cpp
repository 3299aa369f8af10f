#include "tree_options_editors.h"

#include <QRegularExpressionValidator>
#include <array>
#include <cstring>

#include "tree_options_ctrl.h"

namespace {

constexpr std::array<EditorClassInfo, 10> kEditorClasses = {{
    {"CTreeOptionsDateCtrl", EditorFamily::Date, false, false, 0, 0},
    {"CTreeOptionsIPAddressCtrl", EditorFamily::IPAddress, false, false, 0, 0},
    {"CTreeOptionsEdit", EditorFamily::Edit, false, false, 0, 0},
    {"CTreeOptionsEditEx", EditorFamily::Edit, true, false, 0, 0},
    {"CTreeOptionsNumEdit", EditorFamily::Edit, true, true, 0, 0},
    {"CTreeOptionsEditExternal", EditorFamily::Edit, true, false, 0, 0},
    {"CTreeOptionsSpinCtrl", EditorFamily::Spin, false, false, 0, 100},
    {"CTreeOptionsSpinCtrlRecentFiles", EditorFamily::Spin, false, false, 0, 8},
    {"CTreeOptionsSpinCtrlFrontend", EditorFamily::Spin, false, false, 2, 1024},
    {"CTreeOptionsSpinCtrlBackend", EditorFamily::Spin, false, false, 2, 1024},
}};

}  // namespace

const EditorClassInfo* FindEditorClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (const EditorClassInfo& info : kEditorClasses)
    if (std::strcmp(info.name, name) == 0) return &info;
  return nullptr;
}

CTreeOptionsEdit::CTreeOptionsEdit(const EditorClassInfo& info, CTreeOptionsCtrl* tree, QTreeWidgetItem* item,
                                   QWidget* parent)
    : QLineEdit(parent), info_(info), tree_(tree), item_(item) {
  setObjectName(QStringLiteral("101"));
  if (info.digitsOnly)
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

void CTreeOptionsEdit::FinishCreation() {
  if (!creating_) return;
  creating_ = false;
  if (info_.reportsChanges)
    connect(this, &QLineEdit::textChanged, this,
            [this] { emit tree_->optionChanged(item_, CTreeOptionsCtrl::kCodeEditorChange); });
}

QString CTreeOptionsEdit::GetDisplayText(const QString& value) {
  const qsizetype cr = value.indexOf(QLatin1Char('\r'));
  return cr < 0 ? value : value.left(cr) + QStringLiteral("...");
}

CTreeOptionsSpinCtrl::CTreeOptionsSpinCtrl(const EditorClassInfo& info, QLineEdit* buddy, QWidget* parent)
    : QSpinBox(parent), buddy_(buddy) {
  setObjectName(QStringLiteral("102"));
  setRange(info.spinLow, info.spinHigh);
  setValue(std::clamp(buddy->text().toInt(), info.spinLow, info.spinHigh));
  // Only the arrows show; the buddy edit shows the number.
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  lineEdit()->setVisible(false);
  connect(this, &QSpinBox::valueChanged, buddy, [buddy](int v) { buddy->setText(QString::number(v)); });
  connect(buddy, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QSignalBlocker block(this);
    setValue(text.toInt());
  });
}
