// The focus-stacking wizard's image selection page (mode 1): the open 24-bit images
// are picked into the job; at least two of one size go on.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <utility>

#include "edf_wizard.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

CEDFSelectPage::CEDFSelectPage(CEdfPropertySheet& sheet, std::vector<ImageListEntry> entries)
    : QWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(kTemplate));
  setTitle(xlate_qstring("ids_edfself"));
  const auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
  };
  setMinimumSize(ScaleX(420), ScaleY(210));
  place(new QLabel(QStringLiteral("Open:"), this), 8, 4, 160, 14);
  place(new QLabel(QStringLiteral("Selected:"), this), 252, 4, 160, 14);
  auto* available = new QListWidget(this);
  available->setObjectName(QString::number(kAvailable));
  place(available, 8, 20, 160, 184);
  auto* chosen = new QListWidget(this);
  chosen->setObjectName(QString::number(kSelected));
  place(chosen, 252, 20, 160, 184);
  const struct {
    int id;
    const char* text;
    int y;
  } kButtons[] = {{kAdd, "Add>>", 40}, {kAddAll, "Add all", 68}, {kDelete, "Delete", 116}, {kClear, "Clear", 144}};
  QPushButton* buttons[4];
  for (int i = 0; i < 4; ++i) {
    buttons[i] = new QPushButton(QString::fromLatin1(kButtons[i].text), this);
    buttons[i]->setObjectName(QString::number(kButtons[i].id));
    buttons[i]->setAutoDefault(false);
    place(buttons[i], 176, kButtons[i].y, 68, 23);
  }
  picker_ = new ImagePicker(this, available, chosen, buttons[0], buttons[1], buttons[2], buttons[3]);
  picker_->changed = [this] { emit completeChanged(); };
  xlate_dialog(this, "IDD_EDF_SELECT");
  setTitle(xlate_qstring("ids_edfself"));
  picker_->SetEntries(std::move(entries));
}

bool CEDFSelectPage::isComplete() const { return picker_->Selected().size() >= 2; }

bool CEDFSelectPage::validatePage() {
  if (picker_->Selected().size() < 2) return false;
  sheet_.selected.clear();
  for (const ImageListEntry& e : picker_->Selected()) sheet_.selected.push_back(e.picture);
  return true;
}

int CEDFSelectPage::nextId() const { return sheet_.MethodId(); }

}  // namespace kestrix
