/*
 * Lets the user edit three database settings and, on OK, stores them and reports what changed. The
 * constructor builds the controls and fills them from the profile, except for the date format,
 * which the caller passes in. accept() turns the controls back into numbers, writes them under
 * "Db" and fills result_ before the dialog closes. Cancel writes nothing and leaves result_ at its
 * defaults, so Result() is meaningful only after OK.
 */
#include "db_option_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "profile_store.h"
#include "xlate_qt.h"

namespace {

constexpr int kMaxCellDecimals = 6;
constexpr int kDefaultCellDecimals = 2;
// In the order of the date-format index.
constexpr const char* kDateFormats[] = {"YYYY-MM-DD", "YYYY/MM/DD", "YY-MM-DD",   "YY/MM/DD",
                                        "MM/DD/YYYY", "MM/DD/YY",   "YYYY.MM.DD", "YY.MM.DD"};
constexpr int kMaxDateFormat = 8;

// Used both to fill the box and to compare in accept(), so a stored value out of range is judged
// by what the user saw: a stored 9 shows as 6, and OK without an edit writes 6 with
// decimals_changed false.
int StoredDecimals(const ProfileStore& profile) {
  return std::clamp(profile.GetProfileInt("Db", "Decimal", kDefaultCellDecimals), 0, kMaxCellDecimals);
}

}  // namespace

QString DbDecimalFormat(int decimals) { return QStringLiteral("%.%1f").arg(decimals); }

CDbOptionDlg::CDbOptionDlg(ProfileStore& profile, int date_format, QWidget* parent)
    : QDialog(parent), profile_(profile), date_format_(date_format) {
  setObjectName(QStringLiteral("1703"));
  setWindowTitle(QStringLiteral("Options"));
  auto* layout = new QVBoxLayout(this);

  auto* search = new QGroupBox(QStringLiteral("Text Search Mode"));
  auto* search_layout = new QVBoxLayout(search);
  normal_ = new QRadioButton(QStringLiteral("Normal mode, use * as the wildcard"));
  normal_->setObjectName(QStringLiteral("1197"));
  sql_like_ = new QRadioButton(QStringLiteral("SQL mode, use the SQL LIKE syntax"));
  sql_like_->setObjectName(QStringLiteral("1207"));
  auto* explanation = new QLabel;
  explanation->setObjectName(QStringLiteral("1141"));
  explanation->setWordWrap(true);
  // Adding a widget to the layout makes the group box its parent and owner, so the member pointers
  // are never deleted here.
  for (QWidget* w : {static_cast<QWidget*>(normal_), static_cast<QWidget*>(sql_like_), static_cast<QWidget*>(explanation)})
    search_layout->addWidget(w);
  layout->addWidget(search);

  auto* number = new QGroupBox(QStringLiteral("Floating point number"));
  auto* number_form = new QFormLayout(number);
  decimals_ = new QComboBox;
  decimals_->setObjectName(QStringLiteral("1143"));
  // Items start at 0 and have no gaps, so an item's index is also its number of decimals.
  for (int i = 0; i <= kMaxCellDecimals; ++i) decimals_->addItem(QString::number(i));
  number_form->addRow(QStringLiteral("Decimal places:"), decimals_);
  layout->addWidget(number);

  auto* date = new QGroupBox(QStringLiteral("Date"));
  auto* date_form = new QFormLayout(date);
  dates_ = new QComboBox;
  dates_->setObjectName(QStringLiteral("1147"));
  for (const char* format : kDateFormats) dates_->addItem(QString::fromLatin1(format));
  date_form->addRow(QStringLiteral("Format:"), dates_);
  layout->addWidget(date);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  // accept() is virtual, so this connection runs the override below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  xlate_dialog(this, "IDD_DBOPTION");

  explanation->setText(xlate_qstring("ids_sqllike"));
  (profile_.GetProfileInt("Db", "Search", 0) != 0 ? sql_like_ : normal_)->setChecked(true);
  decimals_->setCurrentIndex(StoredDecimals(profile_));
  // An index outside the list (none, or the one beyond it) selects nothing.
  dates_->setCurrentIndex(date_format_ >= 0 && date_format_ < dates_->count() ? date_format_ : -1);
}

void CDbOptionDlg::accept() {
  DbOptionResult& r = result_;
  // With no date selected currentIndex() is -1 and the clamp makes it 0, so OK then stores the
  // first format.
  r.date_format = std::clamp(dates_->currentIndex(), 0, kMaxDateFormat);
  profile_.WriteProfileInt("Db", "DateFormat", r.date_format);
  // Must be read before the write below, after which old and new would be equal.
  const int stored_decimals = StoredDecimals(profile_);
  r.decimals = std::clamp(decimals_->currentIndex(), 0, kMaxCellDecimals);
  profile_.WriteProfileInt("Db", "Decimal", r.decimals);
  r.decimals_changed = r.decimals != stored_decimals;
  const int stored_search = profile_.GetProfileInt("Db", "Search", 0);
  r.search = normal_->isChecked() ? 0 : 1;
  profile_.WriteProfileInt("Db", "Search", r.search);
  // Compared as zero or nonzero, because the constructor shows any nonzero value as SQL mode: a
  // stored 5 with SQL still chosen is rewritten as 1 but is no change.
  r.search_changed = (stored_search != 0) != (r.search != 0);
  // Measured against the index the caller gave, not against the profile.
  r.date_format_changed = r.date_format != date_format_;
  QDialog::accept();
}
