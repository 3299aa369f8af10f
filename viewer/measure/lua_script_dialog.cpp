#include "lua_script_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QPushButton>
#include <array>

#include "column_layout.h"
#include "edit_browse_ctrl_ex.h"
#include "lua_sandbox.h"
#include "measure_types.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr std::array<int32_t, 17> kScriptColumns = {3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr std::array<const char*, 7> kKindKeys = {"ids_real", "ids_sheet5", "ids_angle", "ids_sheet4",
                                                  "ids_perct", "ids_bool", "ids_str"};

// The result kind a built-in column suggests; -1 for none.
int SuggestedKind(int column) {
  switch (column) {
    case 3: case 5: case 9: case 10: case 11: case 14: case 16: case 20: case 21: return int(ValueKind::kLength);
    case 4: return int(ValueKind::kArea);
    case 6: case 13: return int(ValueKind::kAngle);
    case 17: return int(ValueKind::kPercent);
    case 12: case 15: case 18: case 19: return int(ValueKind::kReal);
    default: return -1;
  }
}

// Item data of the object list: what a definition stores for it.
enum ObjectSource { kBuiltInType = 0, kUserType = 1, kRowType = 2 };

QComboBox* List(QWidget* parent, const char* id) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(id));
  return box;
}

void Refuse(QWidget* parent, QWidget* focus, const QString& text) {
  focus->setFocus();
  ShowMessageBox(parent, text, MessageIcon::Information);
}

}  // namespace

std::span<const int32_t> ScriptColumns() { return kScriptColumns; }

CLuaDlg::CLuaDlg(const MeasurementState& state, const CustomCalculationList& existing, QWidget* parent)
    : MeasureDialog("IDD_LUA", parent), state_(state), existing_(existing) {
  file_ = new CMFCEditBrowseCtrlEx(this);
  file_->setObjectName(QStringLiteral("1041"));
  columns_ = List(this, "1152");
  kinds_ = List(this, "1143");
  objects_ = List(this, "1147");
  auto* body = new QFormLayout;
  body->addRow(file_);
  body->addRow(columns_);
  body->addRow(kinds_);
  body->addRow(objects_);
  FinishLayout(body);
  connect(columns_, &QComboBox::currentIndexChanged, this, &CLuaDlg::OnColumnChanged);
  connect(file_, &QLineEdit::textChanged, this, &CLuaDlg::EvaluateOk);
}

void CLuaDlg::InitControls() {
  file_->SetFilter(QStringLiteral("%1|%2|%3|*.*||")
                       .arg(QStringLiteral("Lua Files"), QStringLiteral("*.lua"), xlate_qstring("ids_allfiles")));
  file_->SetDefaultExtension(QStringLiteral(".lua"));
  SetBrowseButtonImage(file_);
  const QSignalBlocker quiet(columns_);
  for (const int32_t c : kScriptColumns) columns_->addItem(xlate_qstring(BuiltInColumnTitleKey(c)), c);
  if (state_.presets.CustomColumnList) {
    for (const CustomColumnType& c : *state_.presets.CustomColumnList) {
      columns_->addItem(c.name, QString::fromStdString(c.guid));
    }
  }
  columns_->setCurrentIndex(-1);
  for (const char* key : kKindKeys) kinds_->addItem(xlate_qstring(key));
  kinds_->setCurrentIndex(0);
  for (const int32_t t : OfferedMeasureTypes()) objects_->addItem(GetMeasureTypeName(t), QVariantList{kBuiltInType, t});
  if (state_.presets.UserMeasureTypeList) {
    for (const UserMeasureType& u : *state_.presets.UserMeasureTypeList) {
      objects_->addItem(u.name, QVariantList{kUserType, QString::fromStdString(u.guid)});
    }
  }
  if (state_.presets.CustomRowList) {
    for (const CustomRowType& r : *state_.presets.CustomRowList) {
      if (!IsStatisticRowGuid(r.guid)) objects_->addItem(r.name, QVariantList{kRowType, QString::fromStdString(r.guid)});
    }
  }
  objects_->setCurrentIndex(3);  // the line
  EvaluateOk();
}

void CLuaDlg::OnColumnChanged() {
  const QVariant data = columns_->currentData();
  if (data.typeId() == QMetaType::Int) {
    if (const int kind = SuggestedKind(data.toInt()); kind >= 0) kinds_->setCurrentIndex(kind);
  }
  EvaluateOk();
}

void CLuaDlg::EvaluateOk() { ok_->setEnabled(columns_->currentIndex() >= 0 && !file_->text().trimmed().isEmpty()); }

void CLuaDlg::accept() {
  if (columns_->currentIndex() < 0) {
    Refuse(this, columns_, xlate_qstring("ids_errnullname"));
    return;
  }
  QFile file(file_->text().trimmed());
  if (!file.open(QIODevice::ReadOnly)) {
    Refuse(this, file_, xlate_qstring("ids_erropenfile"));
    return;
  }
  const QByteArray script = file.readAll();
  if (script.isEmpty()) {
    Refuse(this, file_, xlate_qstring("ids_errfileformat"));
    return;
  }
  // Scripts are shared between users: the test run is sandboxed and budgeted.
  if (const std::optional<std::string> error = TestRunScript(script.toStdString(), BudgetsOf(state_))) {
    Refuse(this, file_, QString::fromUtf8(*error));
    return;
  }
  CustomCalculation d;
  d.code = script.toStdString();
  d.kind = ValueKind(std::max(0, kinds_->currentIndex()));
  const QVariant column = columns_->currentData();
  if (column.typeId() == QMetaType::Int) {
    d.column = column.toInt();
  } else {
    d.customColumn = column.toString().toStdString();
  }
  const QVariantList object = objects_->currentData().toList();
  const int source = object.value(0).toInt();
  if (source == kBuiltInType) d.objectType = object.value(1).toInt();
  if (source == kUserType) {
    d.objectType = kUserTypeObject;
    d.userType = object.value(1).toString().toStdString();
  }
  if (source == kRowType) {
    d.objectType = kCustomRowObject;
    d.customRow = object.value(1).toString().toStdString();
  }
  if (existing_) {
    for (const CustomCalculation& e : *existing_) {
      if (e.column == d.column && e.customColumn == d.customColumn && e.objectType == d.objectType &&
          e.userType == d.userType && e.customRow == d.customRow) {
        Refuse(this, columns_, xlate_qstring("ids_sameluaerr"));
        return;
      }
    }
  }
  d.guid = NewRecordKey();
  definition = std::move(d);
  QDialog::accept();
}

}  // namespace kestrix
