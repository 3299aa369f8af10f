#include "hdr_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <utility>

#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

CHdrDlg::CHdrDlg(std::vector<ImageListEntry> available, QWidget* parent) : CResizableDialog(parent) {
  setObjectName(QString::number(kTemplate));
  setWindowTitle(QStringLiteral("High Dynamic Range (HDR)"));
  const auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
  };
  resize(ScaleX(420), ScaleY(250));
  place(new QLabel(QStringLiteral("Available"), this), 8, 4, 160, 14);
  place(new QLabel(QStringLiteral("Selected"), this), 252, 4, 160, 14);
  auto* open = new QListWidget(this);
  open->setObjectName(QString::number(kAvailable));
  place(open, 8, 20, 160, 190);
  auto* chosen = new QListWidget(this);
  chosen->setObjectName(QString::number(kSelected));
  place(chosen, 252, 20, 160, 190);
  AnchorControl(open, {0, 0}, QPoint(50, 100));
  AnchorControl(chosen, {50, 0}, QPoint(100, 100));
  const struct {
    int id;
    const char* text;
    int x, y;
  } kButtons[] = {{kAdd, "Add>>", 176, 40},  {kAddAll, "Add all>>", 176, 68}, {kRemove, "Remove", 176, 116},
                  {kClear, "Clear", 176, 144}, {1, "OK", 256, 220},           {2, "Cancel", 336, 220}};
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setAutoDefault(b.id == 1);
    button->setDefault(b.id == 1);
    place(button, b.x, b.y, 72, 23);
    AnchorControl(button, b.id <= 2 ? QPoint(100, 100) : QPoint(50, 0));
  }
  picker_ = new ImagePicker(this, open, chosen, Button(kAdd), Button(kAddAll), Button(kRemove), Button(kClear));
  picker_->changed = [this] { Button(1)->setEnabled(picker_->Selected().size() >= 2); };
  connect(Button(1), &QPushButton::clicked, this, [this] {
    if (picker_->Selected().size() >= 2) accept();
  });
  connect(Button(2), &QPushButton::clicked, this, &QDialog::reject);
  xlate_dialog(this, "IDD_HDR");
  FixInitialLayout();
  picker_->SetEntries(std::move(available));
}

QPushButton* CHdrDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

std::vector<size_t> RunHdrDialog(QWidget* owner, const std::vector<ImageListEntry>& offered) {
  CHdrDlg dialog(offered, owner);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<size_t> picked;
  for (const ImageListEntry& e : dialog.Selected())
    for (size_t i = 0; i < offered.size(); ++i)
      if (offered[i].picture == e.picture) {
        picked.push_back(i);
        break;
      }
  return picked;
}

}  // namespace kestrix
