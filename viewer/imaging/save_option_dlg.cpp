/*
 * Builds the control grid once in the constructor and fills it anew on each run. exec() calls the
 * derived class's OnInitDialog() before entering Qt's own dialog loop, because a virtual call from
 * the base constructor would not reach the derived class. InitCommon() supplies the shared part of
 * that step, and StoresDefaults() answers on OK whether the choices are to be kept. Controls that
 * a dialog did not ask for stay null, so both methods test for them.
 */
#include "imaging/save_option_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "xlate_qt.h"

namespace {
// Clearing first keeps a repeated run from doubling the entries. The selection is clamped: a
// stored 5 selects entry 1, a stored -4 entry 0.
void FillTwo(QComboBox* list, const char* first, const char* second, int selection) {
  list->clear();
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  list->addItem(xlate_qstring(first));
  list->addItem(xlate_qstring(second));
  list->setCurrentIndex(std::clamp(selection, 0, 1));
}
}  // namespace

CSaveOptionDlg::CSaveOptionDlg(const QString& caption, Parts parts, ProfileStore& profile,
                               QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      zeroPadding_(new QComboBox(this)),
      grid_(new QGridLayout(this)) {
  setWindowTitle(caption);
  // With a free first row and a byte-order list, the lists take rows 1 and 2 and nextRow_ becomes
  // 3; with neither, padding takes row 0 and nextRow_ is 1.
  int row = parts.firstRowFree ? 1 : 0;
  if (parts.byteOrder) {
    byteOrder_ = new QComboBox(this);
    byteOrder_->setObjectName(QStringLiteral("1143"));
    grid_->addWidget(new QLabel(QStringLiteral("Byte Order:"), this), row, 0);
    grid_->addWidget(byteOrder_, row++, 1);
  }
  zeroPadding_->setObjectName(QStringLiteral("1046"));
  grid_->addWidget(new QLabel(QStringLiteral("Zero Padding:"), this), row, 0);
  grid_->addWidget(zeroPadding_, row++, 1);
  nextRow_ = row;
  if (parts.saveDefaultsBox) {
    saveDefaults_ = new QCheckBox(QStringLiteral("Save these settings as defaults"), this);
    saveDefaults_->setObjectName(QStringLiteral("1087"));
    // Rows 100 and 101 keep the box and the buttons below whatever is added from NextRow() on, as
    // long as that stays under row 100.
    grid_->addWidget(saveDefaults_, 100, 0, 1, 2);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  defaults_ = buttons->addButton(QStringLiteral("Defaults"), QDialogButtonBox::ResetRole);
  defaults_->setObjectName(QStringLiteral("1019"));
  grid_->addWidget(buttons, 101, 0, 1, 2);
  // OK does not close the dialog by itself: OnOK() has to accept. Cancel goes straight to
  // reject(), past any storing.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(defaults_, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int CSaveOptionDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CSaveOptionDlg::InitCommon(int byteOrder, int zeroPadding, bool forceDefaults) {
  const QString caption = windowTitle();
  xlate_dialog(this, "IDD_IOPT");
  setWindowTitle(caption);  // the three dialogs share one template but keep their captions
  if (byteOrder_) FillTwo(byteOrder_, "ids_littleend", "ids_bigend", byteOrder);
  FillTwo(zeroPadding_, "ids_hord", "ids_lord", zeroPadding);
  if (saveDefaults_ && forceDefaults) {
    saveDefaults_->setChecked(true);
    saveDefaults_->setEnabled(false);
  }
}

bool CSaveOptionDlg::StoresDefaults(bool forceDefaults) const {
  // A forced store needs no box, so a dialog without one still answers true when forced and false
  // otherwise.
  return forceDefaults || (saveDefaults_ && saveDefaults_->isChecked());
}
