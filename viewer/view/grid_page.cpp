/*
 * Reads and writes the grid settings of the profile and shows them in a preferences page. The page
 * never touches the profile itself: it is filled from a GridPageValues, emits Modified when a
 * control changes, and hands the current state back through Values() for the caller to store. The
 * width list has three entries for four stored values, so two small functions convert between
 * them.
 */
#include "view/grid_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "profile_store.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr const char* kSection = "Ruler";

}  // namespace

// Style and pixel are clamped, so a damaged profile still yields a usable choice. Colours pass
// through a signed int and back, which keeps all 32 bits.
GridPageValues ReadGridPageValues(const ProfileStore& p) {
  return GridPageValues{
      .colour = uint32_t(p.GetProfileInt(kSection, "clrGrid", 255)),
      .style = std::clamp(p.GetProfileInt(kSection, "GridStyle", 0), 0, 3),
      .pixel = std::clamp(p.GetProfileInt(kSection, "GridPixel", 0), 0, 3),
      .reticle = uint32_t(p.GetProfileInt(kSection, "clrReticule", 255)),
  };
}

void WriteGridPageValues(ProfileStore& p, const GridPageValues& v, Edition edition) {
  p.WriteProfileInt(kSection, "clrGrid", int(v.colour));
  p.WriteProfileInt(kSection, "GridStyle", v.style);
  p.WriteProfileInt(kSection, "GridPixel", v.pixel);
  // In other editions a stored reticle colour is left as it was.
  if (edition == Edition::kAstronomy) p.WriteProfileInt(kSection, "clrReticule", int(v.reticle));
}

// Stored 0 and 1 both select the first entry, 2 the second and 3 the third.
int GridWidthEntry(int pixel) { return pixel != 0 ? std::clamp(pixel - 1, 0, 2) : 0; }
// Entries 0, 1 and 2 give 0, 2 and 3, so a stored 1 comes back as 0 once the page is saved. An
// index of -1, meaning no selection, also gives 0.
int GridPixelOfEntry(int entry) { return entry <= 0 ? 0 : entry + 1; }

CGridPage::CGridPage(Edition edition, const GridPageValues& values, std::function<void()> runManager, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("IDD_GRID"));
  setWindowTitle(xlate_qstring("ids_grids"));
  style_ = new QComboBox(this);
  style_->setObjectName(QStringLiteral("1143"));
  for (const char* key : {"ids_linestylesolid", "ids_linestyledash", "ids_linestyledot", "ids_linestyledashdot"})
    style_->addItem(xlate_qstring(key));
  style_->setCurrentIndex(std::clamp(values.style, 0, 3));
  width_ = new QComboBox(this);
  width_->setObjectName(QStringLiteral("1147"));
  width_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  width_->setCurrentIndex(GridWidthEntry(values.pixel));
  colour_ = new CColorButton(255, this);
  colour_->setObjectName(QStringLiteral("1092"));
  colour_->SetColor(values.colour);
  reticle_ = new CColorButton(255, this);
  reticle_->setObjectName(QStringLiteral("1101"));
  reticle_->SetColor(values.reticle);
  auto* manager = new QPushButton(QStringLiteral("Preset Management..."), this);
  manager->setObjectName(QStringLiteral("1131"));
  auto* grid = new QGroupBox(this);
  grid->setObjectName(QStringLiteral("1140"));
  auto* form = new QFormLayout(grid);
  form->addRow(QStringLiteral("Style"), style_);
  form->addRow(QStringLiteral("Width"), width_);
  form->addRow(QStringLiteral("Colour"), colour_);
  auto* reticleBox = new QGroupBox(this);
  reticleBox->setObjectName(QStringLiteral("1141"));
  auto* reticleForm = new QFormLayout(reticleBox);
  auto* reticleLabel = new QLabel(QStringLiteral("Colour"), reticleBox);
  reticleLabel->setObjectName(QStringLiteral("1182"));
  // Adding the row moves the button from the page into reticleBox, so hiding the box hides the
  // button too.
  reticleForm->addRow(reticleLabel, reticle_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid);
  layout->addWidget(reticleBox);
  layout->addWidget(manager, 0, Qt::AlignLeft);
  layout->addStretch();
  xlate_dialog(this, "IDD_GRID");
  // The reticle belongs to the astronomy edition.
  if (edition != Edition::kAstronomy) reticleBox->hide();
  // The lambda keeps its own copy of the callback, since the parameter ends with the constructor.
  // Calling an empty std::function would throw, hence the test.
  connect(manager, &QPushButton::clicked, this, [runManager] {
    if (runManager) runManager();
  });
  // The connections come after the controls have their starting values, so filling the page does
  // not report a change.
  connect(style_, &QComboBox::currentIndexChanged, this, &CGridPage::Modified);
  connect(width_, &QComboBox::currentIndexChanged, this, &CGridPage::Modified);
  connect(colour_, &CColorButton::colourChanged, this, &CGridPage::Modified);
  connect(reticle_, &CColorButton::colourChanged, this, &CGridPage::Modified);
}

// A hidden reticle button still returns the colour it was given; WriteGridPageValues decides
// whether that is stored.
GridPageValues CGridPage::Values() const {
  return GridPageValues{.colour = colour_->GetColor(),
                        .style = style_->currentIndex(),
                        .pixel = GridPixelOfEntry(width_->currentIndex()),
                        .reticle = reticle_->GetColor()};
}

}  // namespace kestrix
