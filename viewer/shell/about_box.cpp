/*
 * Builds the about dialog from a table of numbered controls, fills them with texts and fits the
 * window around them. The constructor creates one widget per table row and names it by its id, and
 * the other methods find it again by that name. It then sets the texts and hides what does not
 * apply, and the layout comes last because it measures those texts and skips hidden ones. Event
 * filters on the dialog and its children catch Ctrl+C, which gathers the texts of selected
 * controls for the clipboard.
 */
#include "about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <array>
#include <cstdio>
#include <cstring>

#include "clipboard_text.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The kind also steers the layout: the icon keeps its place, texts and the link form one growing
// column, and buttons form a second one to its right.
enum class Kind { kIcon, kText, kLink, kButton };

// Within a column the rows have to stand in order from top to bottom, since the layout adds up
// growth while walking the table.
struct ControlRow {
  int id;
  Kind kind;
  int x, y, w, h;  // pixels at 96 DPI
};

// The template's controls. OK and install sit beside the texts, above the contact lines,
// so that shortening the dialog never hides them. The texts' widths and every height are
// the least a control gets: a text longer than its row at the current font and DPI widens
// it, and the buttons' column moves right of the widest text.
constexpr std::array<ControlRow, 11> kControls{{
    {101, Kind::kIcon, 12, 12, 32, 32},
    {1141, Kind::kText, 56, 12, 272, 16},
    {1192, Kind::kText, 56, 32, 272, 16},
    {1177, Kind::kText, 56, 52, 272, 16},
    {1202, Kind::kText, 56, 72, 272, 16},
    {1182, Kind::kText, 56, 92, 272, 16},
    {1055, Kind::kText, 56, 116, 272, 16},
    {1327, Kind::kText, 56, 136, 272, 16},
    {1138, Kind::kLink, 56, 160, 272, 20},
    {1, Kind::kButton, 336, 12, 96, 24},
    {1092, Kind::kButton, 336, 44, 96, 24},
}};
// The template's distances from the widest text to the buttons and from the controls
// to the dialog's right and bottom edges.
constexpr int kColumnGap = 8;
constexpr int kMargin = 12;
// Keeps a link with a very short or empty text from shrinking to nothing.
constexpr int kLeastLinkWidth = 16;

QRect Scaled(const ControlRow& row) { return {ScaleX(row.x), ScaleY(row.y), ScaleX(row.w), ScaleY(row.h)}; }

// Control order of what Ctrl+C copies.
constexpr std::array<int, 5> kCopied{1141, 1182, 1192, 1177, 1138};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// "Mar  7 2025" gives 2025; the padding before a one-digit day is skipped by the scan. A null or
// unreadable date, or a year before 2011, gives kRightsLastYear.
int RightsLastYear(const char* buildDate) {
  int year = 0;
  // Three letters and the closing zero; the "%3s" in the scan keeps to that size.
  char month[4] = {};
  int day = 0;
  if (buildDate && std::sscanf(buildDate, "%3s %d %d", month, &day, &year) == 3 && year >= kRightsFirstYear)
    return year;
  return kRightsLastYear;
}

QString RightsNotice(const std::string& company, int lastYear) {
  return xlate_qformat("ids_rightsnotice", kRightsFirstYear, lastYear, company);
}

// Both stamps are fixed when this source file is compiled, so a build that does not recompile it
// keeps the earlier ones.
const char* ProgramBuildDate() { return __DATE__; }
const char* ProgramBuildTime() { return __TIME__; }

AboutInputs ProgramAboutInputs(AboutBranding branding, std::string version, std::string language) {
  AboutInputs in;
  // Has to come before the branding is moved away in the next statement, as it reads the company
  // from it. The two updater callbacks stay empty here, and without a ready version the install
  // button is hidden.
  in.rightsNotice = RightsNotice(branding.company, RightsLastYear(ProgramBuildDate()));
  in.branding = std::move(branding);
  in.version = std::move(version);
  in.language = std::move(language);
  in.buildDate = QString::fromLatin1(ProgramBuildDate());
  in.buildTime = QString::fromLatin1(ProgramBuildTime());
  return in;
}

CAboutDlg::CAboutDlg(AboutInputs inputs, QWidget* parent) : QDialog(parent), inputs_(std::move(inputs)) {
  for (const ControlRow& row : kControls) {
    QWidget* control = nullptr;
    switch (row.kind) {
      case Kind::kIcon: {
        auto* icon = new QLabel(this);
        const QIcon program = QApplication::windowIcon().isNull()
                                  ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                  : QApplication::windowIcon();
        icon->setPixmap(program.pixmap(ScaleX(row.w), ScaleY(row.h)));
        control = icon;
        break;
      }
      case Kind::kText: control = new QLabel(this); break;
      case Kind::kLink: {
        auto* link = new QPushButton(this);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline; text-align: left;"));
        // The address is read at the click, because OnInitDialog stores it only after this
        // connection is made. A link without one does nothing.
        connect(link, &QPushButton::clicked, this, [link] {
          const QString target = link->property("url").toString();
          if (!target.isEmpty()) QDesktopServices::openUrl(QUrl(target));
        });
        control = link;
        break;
      }
      case Kind::kButton: control = new QPushButton(this); break;
    }
    control->setObjectName(QString::number(row.id));
  }
  // The cast relies on rows 1 and 1092 being buttons in the table; with another kind the pointer
  // would be null.
  auto* ok = qobject_cast<QPushButton*>(Control(1));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(qobject_cast<QPushButton*>(Control(1092)), &QPushButton::clicked, this, [this] {
    if (inputs_.installUpdate) inputs_.installUpdate(this);
  });
  OnInitDialog();
  installEventFilter(this);
  // A key press goes to the focused child first, so a filter on the dialog alone could miss it.
  // Children added after this loop would not be covered.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CAboutDlg::OnInitDialog() {
  // Runs before the texts below are set, so that the values assembled here are the ones that stay.
  xlate_dialog(this, "IDD_ABOUTBOX");
  const AboutBranding& b = inputs_.branding;
  const AboutWords words{xlate_string("ids_about"), xlate_string("ids_rchar"), xlate_string("ids_tmchar")};
  const auto label = [this](int id) { return qobject_cast<QLabel*>(Control(id)); };

  // The three values are put in by a single call, so a '%' sign inside one of them is not taken
  // for a placeholder.
  label(1177)->setText(QStringLiteral("%1: %2 %3").arg(xlate_qstring("ids_built"), inputs_.buildDate, inputs_.buildTime));
  label(1141)->setText(Q(ProductLine(b, words)));
  setWindowTitle(Q(AboutCaption(b, words, inputs_.language)));

  auto* link = qobject_cast<QPushButton*>(Control(1138));
  // With text only, no address is stored and a click has no effect. In the template case the
  // address is stored and the link keeps the text it already has.
  switch (LinkState(b)) {
    case AboutLink::kHidden: link->hide(); break;
    case AboutLink::kTextOnly: link->setText(Q(b.display)); break;
    case AboutLink::kTargetAndText:
      link->setProperty("url", Q(b.url));
      link->setText(Q(b.display));
      break;
    case AboutLink::kTemplateText: link->setProperty("url", Q(b.url)); break;
  }

  label(1192)->setText(QStringLiteral("%1: x86-64, %2").arg(xlate_qstring("ids_version"), Q(inputs_.version)));
  label(1202)->setText(QStringLiteral("%1: Debian 12").arg(xlate_qstring("ids_compatible")));
  label(1182)->setText(inputs_.rightsNotice);

  // The two contact lines are shown or hidden together; the layout relies on this and asks only
  // the first.
  if (ContactLinesShown(b)) {
    label(1055)->setText(QStringLiteral("%1: %2").arg(xlate_qstring("ids_tel"), Q(b.tel)));
    label(1327)->setText(QStringLiteral("%1: %2").arg(xlate_qstring("ids_email"), Q(b.email)));
  } else {
    Control(1055)->hide();
    Control(1327)->hide();
  }

  // Asked once, while the dialog is built: a setup that becomes ready later does not bring up the
  // button in an open dialog.
  const std::string ready = inputs_.readyUpdateVersion ? inputs_.readyUpdateVersion() : std::string();
  if (ready.empty()) Control(1092)->hide();
  LayOutControls();
}

void CAboutDlg::LayOutControls() {
  // Applies the style and font before the dialog is shown, so that the size hints below are the
  // final ones.
  ensurePolished();
  // Each column keeps the template's spacing: a control that grew pushes the ones below.
  int texts_grown = 0;
  int texts_right = 0;
  for (const ControlRow& row : kControls) {
    if (row.kind == Kind::kButton) continue;
    QWidget* control = Control(row.id);
    QRect place = Scaled(row);
    if (row.kind != Kind::kIcon) {
      const QSize hint = control->sizeHint();
      place.translate(0, texts_grown);
      place.setHeight(std::max(place.height(), hint.height()));
      // At 96 DPI, a first text 20 pixels high instead of 16 adds 4, and the next row moves from
      // 32 to 36.
      texts_grown += place.height() - Scaled(row).height();
      // The link is as wide as its text (it reacts to clicks across its width).
      place.setWidth(row.kind == Kind::kLink ? std::max(hint.width(), ScaleX(kLeastLinkWidth))
                                             : std::max(place.width(), hint.width()));
      // The dialog is not shown yet, so the question is whether the control would be visible with
      // it. Hidden texts do not widen the column.
      if (control->isVisibleTo(this)) texts_right = std::max(texts_right, place.x() + place.width());
    }
    control->setGeometry(place);
  }
  // Without both contact lines their span goes, the link moving up into it.
  QWidget* tel = Control(1055);
  QWidget* email = Control(1327);
  QWidget* link = Control(1138);
  // bottom() is the last pixel inside a rectangle, hence the + 1. At 96 DPI without growth the
  // span is 152 - 116 = 36, which moves the link from 160 to 124.
  if (!tel->isVisibleTo(this)) link->move(link->x(), link->y() - (email->geometry().bottom() + 1 - tel->y()));
  int bottom = link->geometry().bottom() + 1;

  int buttons_grown = 0;
  int right = 0;
  for (const ControlRow& row : kControls) {
    if (row.kind != Kind::kButton) continue;
    QWidget* button = Control(row.id);
    const QRect least = Scaled(row);
    const QSize hint = button->sizeHint();
    // The widest text at its least width ends at 56 + 272 = 328, and the gap of 8 gives the
    // template's 336. A text 300 wide moves the buttons to 364.
    const QRect place(std::max(least.x(), texts_right + ScaleX(kColumnGap)), least.y() + buttons_grown,
                      std::max(least.width(), hint.width()), std::max(least.height(), hint.height()));
    buttons_grown += place.height() - least.height();
    button->setGeometry(place);
    right = std::max(right, place.x() + place.width());
    // A hidden install button still counts here and in the width, so the dialog keeps room for it.
    bottom = std::max(bottom, place.y() + place.height());
  }
  setFixedSize(right + ScaleX(kMargin), bottom + ScaleY(kMargin));
}

QWidget* CAboutDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

QString CAboutDlg::ControlText(int id) const {
  QWidget* control = Control(id);
  // Both casts give null for an unknown id, which ends in an empty text.
  if (auto* text = qobject_cast<QLabel*>(control)) return text->text();
  if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
  return {};
}

QString CAboutDlg::CopyText() const {
  std::vector<std::string> texts;
  for (int id : kCopied) texts.push_back(ControlText(id).toStdString());
  return Q(AboutClipboardText(texts));
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tests for Ctrl among the modifiers, so Ctrl+Shift+C copies too. Returning true keeps the key
    // from the control that has the focus.
    if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
      CopyTextToClipboard(CopyText(), this);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kestrix
