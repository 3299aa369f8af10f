/*
 * Asks for the name, type and value of a new keyword and closes on OK only when all three are
 * acceptable. Validate checks the name's form, then searches the store for a duplicate, then reads
 * the value as the chosen type, stopping at the first fault. The store is only read here: the
 * caller takes the result from `keyword`, `value` and `type`. It is held by reference and must
 * outlive the dialog.
 */
#include "imaging/fits_add_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "imaging/edit_dlg.h"
#include "imaging/metadata_store.h"
#include "message_box_sink.h"
#include "num_edit.h"
#include "xlate_qt.h"

namespace {
// The type list's entries, in list order: stored type and label key.
constexpr struct {
  // Validate uses the list's index to look up this table, so entries must be added to the list in
  // table order.
  const char* type;
  const char* labelKey;
} kTypes[] = {{"str", "ids_text"}, {"real", "ids_real"}, {"int", "ids_int"}};
}  // namespace

CFitsAddDlg::CFitsAddDlg(const kestrix::MetadataStore& store, QWidget* parent)
    : QDialog(parent),
      store_(store),
      name_(new QLineEdit(this)),
      types_(new QComboBox(this)),
      value_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("FITS Keyword"));
  name_->setObjectName(QStringLiteral("1039"));
  types_->setObjectName(QStringLiteral("1143"));
  value_->setObjectName(QStringLiteral("1041"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("FITS:"), this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("(1~8 alphabets or digits, A~Z, a~z, 0~9)"), this), 1,
                  1);
  grid->addWidget(new QLabel(QStringLiteral("Type:"), this), 2, 0);
  grid->addWidget(types_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Value:"), this), 3, 0);
  grid->addWidget(value_, 3, 1);
  grid->addWidget(buttons, 4, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFitsAddDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CFitsAddDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CFitsAddDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_FITSADD");
  // Clearing first keeps a second exec() from listing the types twice.
  types_->clear();
  for (const auto& t : kTypes) types_->addItem(xlate_qstring(t.labelKey));
  types_->setCurrentIndex(0);
  name_->setText(keyword);
  value_->setText(value);
}

// Returns false in every case, so Validate can report a fault and leave in one statement.
bool CFitsAddDlg::Refuse(QLineEdit* focus, const char* messageKey) {
  focus->setFocus();
  ShowMessageBox(this, xlate_qstring(messageKey), MessageIcon::Error);
  return false;
}

bool CFitsAddDlg::Validate() {
  const QString name = name_->text().trimmed();
  const std::string utf8 = name.toStdString();
  if (!kestrix::IsValidKeywordName(utf8)) return Refuse(name_, "ids_inputv");
  for (const kestrix::FitsKeyword& k : store_.keywords()) {
    if (k.name == utf8) return Refuse(name_, "ids_fitssame");
  }
  const QString text = value_->text().trimmed();
  // A combo box with no selection reports -1, which becomes 0, "str". The upper limit 2 is the
  // last index of kTypes and must follow the table if it grows.
  const int index = std::clamp(types_->currentIndex(), 0, 2);
  const QString chosen = QString::fromLatin1(kTypes[index].type);
  // An empty value is accepted for every type, and "str" takes any text. The parsed numbers are
  // dropped; only whether the text reads matters.
  if (!text.isEmpty()) {
    long long whole = 0;
    double number = 0;
    if (chosen == QLatin1String("int") && !ParseWholeInteger(text, &whole))
      return Refuse(value_, "ids_inputv");
    if (chosen == QLatin1String("real") && !ParseDecimalNumber(text, &number))
      return Refuse(value_, "ids_inputv");
  }
  // Results are written after the last check, so a refused entry leaves the earlier ones
  // untouched.
  keyword = name;
  value = text;
  type = chosen;
  return true;
}

void CFitsAddDlg::OnOK() {
  if (Validate()) accept();
}
