/*
 * Recolours a picture in place: each colour is reduced to a grey value, which indexes a table of
 * three consecutive planes, red, then green, then blue. ApplyPseudoColor builds that table and
 * picks the palette, byte or 16-bit mapping. The dialog runs it directly on the caller's slot, so
 * the view shows the real result while the dialog is open. Since mapping destroys the original
 * colours, each later change starts from a clone of saved_. The strip holds the current table and
 * gradient colours that the mapping reads.
 */
#include "pseudo_colour_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "colour_gradient.h"
#include "dialog_buttons.h"
#include "image_settings.h"
#include "xlate_qt.h"

namespace {

COLORREF StoredColour(const ImageSettings& settings, const char* name, COLORREF fallback) {
  // The unsigned cast lets one comparison refuse negative values too: -5 becomes 0xFFFFFFFB and
  // gives the fallback, while 0xFFFFFF still passes.
  const uint32_t stored = uint32_t(settings.ReadProfileInt(kPseudoColorSection, name, int(fallback)));
  return stored >= 0x1000000 ? fallback : stored;
}

// The grey value every colour is mapped through: (30 R + 59 G + 11 B) / 100.
template <class Sample>
uint32_t Grey(Sample blue, Sample green, Sample red) {
  // The weights add up to 100, so the result never exceeds the largest sample: 255 in all three
  // gives 25500 / 100 = 255, still inside a table of 256. Sixteen-bit samples reach a sum of
  // 6,553,500, well within 32 bits.
  return (30u * red + 59u * green + 11u * blue) / 100u;
}

// 24- and 32-bit rows: the grey of each pixel picks its colour; a 32-bit pixel keeps
// its fourth byte.
void MapBytes(kestrix::Dib& picture, const std::vector<uint8_t>& planes, size_t pixelBytes) {
  const size_t width = picture.width(), height = picture.height(), stride = kestrix::DibStride(picture);
  const uint8_t* red = planes.data();
  const uint8_t* green = red + 256;
  const uint8_t* blue = green + 256;
  // The grey of a weighted sum, for every sum 0..25500: no division per pixel.
  static const std::array<uint8_t, 25501> kGreyOfSum = [] {
    // White gives the largest sum, 100 x 255 = 25500, so the table needs 25501 entries. Being a
    // static local, it is built once, on the first call.
    std::array<uint8_t, 25501> t{};
    for (size_t s = 0; s < t.size(); ++s) t[s] = uint8_t(s / 100);
    return t;
  }();
  uint8_t* row = kestrix::DibGetBits(picture);
  for (size_t y = 0; y < height; ++y, row += stride) {
    uint8_t* p = row;
    for (size_t x = 0; x < width; ++x, p += pixelBytes) {
      // The grey must be taken before the writes below, which overwrite the bytes it is computed
      // from.
      const uint8_t g = kGreyOfSum[30u * p[2] + 59u * p[1] + 11u * p[0]];
      p[0] = blue[g];
      p[1] = green[g];
      p[2] = red[g];
    }
  }
}

// Expects 3 x entries values in `planes`, which the caller checks, and three 16-bit samples per
// pixel.
void MapSamples(kestrix::Dib& picture, const std::vector<uint16_t>& planes, size_t entries) {
  const size_t width = picture.width(), height = picture.height(), stride = kestrix::DibStride(picture);
  // One entry's three samples side by side: a single cache line a pixel instead of
  // three, from a table of up to 65,536 entries.
  struct Entry {
    uint16_t blue, green, red, unused;
  };
  std::vector<Entry> table(entries);
  // Blue is the third plane: with 4096 entries, the blue of entry i sits at 8192 + i.
  for (size_t i = 0; i < entries; ++i) table[i] = {planes[2 * entries + i], planes[entries + i], planes[i], 0};
  const uint32_t top = uint32_t(entries - 1);
  uint8_t* row = kestrix::DibGetBits(picture);
  for (size_t y = 0; y < height; ++y, row += stride) {
    auto* p = reinterpret_cast<uint16_t*>(row);
    for (size_t x = 0; x < width; ++x, p += 3) {
      // Samples beyond the significant bits (a hostile file) stay inside the table.
      const Entry& e = table[std::min(Grey<uint32_t>(p[0], p[1], p[2]), top)];
      p[0] = e.blue;
      p[1] = e.green;
      p[2] = e.red;
    }
  }
}

}  // namespace

PseudoColorChoice LoadPseudoColorChoice(const ImageSettings& settings) {
  PseudoColorChoice choice;
  choice.start = StoredColour(settings, "StartColor", kPseudoStartDefault);
  choice.end = StoredColour(settings, "EndColor", kPseudoEndDefault);
  // The clamp makes the value usable as an index of the dialog's table box: a stored 40 reads as
  // 26, and -1 as 0.
  choice.table = std::clamp(settings.ReadProfileInt(kPseudoColorSection, "Enable", 0), 0, 26);
  return choice;
}

void StorePseudoColorChoice(ImageSettings& settings, const PseudoColorChoice& choice) {
  settings.WriteProfileInt(kPseudoColorSection, "StartColor", int(choice.start));
  settings.WriteProfileInt(kPseudoColorSection, "EndColor", int(choice.end));
  settings.WriteProfileInt(kPseudoColorSection, "Enable", choice.table);
}

// The table is built and its size checked before the first write, which is why a refused call
// leaves the picture as it was.
bool ApplyPseudoColor(kestrix::Dib& picture, int colorMap, COLORREF start, COLORREF end) {
  if (!picture) return false;
  const int bits = picture.bitCount();
  if (kestrix::DibIsDeep(picture)) {
    // A 36-bit picture has 12 significant bits a sample, so 4096 entries and a maximum of 4095. At
    // 48 bits the maximum is 65535, which still fits the 16-bit type.
    const int significant = bits / 3;
    const size_t entries = size_t(1) << significant;
    const uint16_t maximum = uint16_t(entries - 1);
    const std::vector<uint16_t> planes =
        colorMap == -1 ? BuildGradientColors16(start, end, int(entries), maximum)
                       : StretchColorMap16(colorMap, int(entries), maximum);
    if (planes.size() != 3 * entries) return false;
    MapSamples(picture, planes, entries);
    return true;
  }
  // The strip's own colours for 256 entries (what CPddllGradient::GetColors gives),
  // without a widget: the mapping runs outside the dialog too.
  const std::vector<uint8_t> planes =
      colorMap == -1 ? BuildGradientColors(start, end, 256) : StretchColorMap(colorMap, 256);
  if (planes.size() != 3 * 256) return false;
  // Only the colour entries change here; the pixel indices stay. A count of zero means direct
  // colour and falls through to the byte mapping.
  if (const uint16_t count = kestrix::DibPaletteCount(picture)) {
    RGBQUAD* colours = kestrix::DibColours(picture);
    for (uint16_t i = 0; i < count; ++i) {
      RGBQUAD& c = colours[i];
      const uint32_t g = Grey(c.rgbBlue, c.rgbGreen, c.rgbRed);
      c = {planes[512 + g], planes[256 + g], planes[g], 0};
    }
    return true;
  }
  if (bits != 24 && bits != 32) return false;
  MapBytes(picture, planes, size_t(bits / 8));
  return true;
}

CPseudoColorDlg::CPseudoColorDlg(ImageSettings& settings, kestrix::Dib& slot, size_t size, Refresh refresh,
                                 void* context, QWidget* parent)
    : QDialog(parent), settings_(settings), slot_(slot), refresh_(std::move(refresh)), context_(context) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Pseudo Color"));
  strip_ = new CPddllGradient;
  strip_->setObjectName(QString::number(kStripId));
  strip_->setMinimumSize(256, 24);
  start_ = new CColorButton(kPseudoStartDefault);
  start_->setObjectName(QString::number(kStartId));
  end_ = new CColorButton(kPseudoEndDefault);
  end_->setObjectName(QString::number(kEndId));
  table_ = new QComboBox;
  table_->setObjectName(QString::number(kTableId));
  auto* grid = new QGridLayout;
  grid->addWidget(strip_, 0, 0, 1, 2);
  grid->addWidget(start_, 1, 0);
  grid->addWidget(end_, 1, 1);
  grid->addWidget(table_, 2, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancelButtons(this));
  xlate_dialog(this, "IDD_PSEUDOCOLOR");

  // The gradient takes item 0, so that each map's item index equals the number ApplyPseudoColor
  // knows it by.
  table_->addItem(xlate_qstring("ids_custom"));
  for (const QString& name : ColorMapNames()) {
    char key[64];
    std::snprintf(key, sizeof key, "ids_ps%s", name.toLower().toLatin1().constData());
    table_->addItem(xlate_qstring(key));
  }
  const PseudoColorChoice choice = LoadPseudoColorChoice(settings_);
  // A stored colour equal to the automatic one shows as automatic: the buttons show
  // their automatic entry by its colour.
  start_->SetColor(choice.start);
  end_->SetColor(choice.end);
  strip_->startColor = choice.start;
  strip_->endColor = choice.end;
  table_->setCurrentIndex(choice.table);
  // The box calls the gradient 0 but the mapping calls it -1, and 0 would be refused there as no
  // table.
  strip_->colorMap = choice.table > 0 ? choice.table : -1;
  start_->setEnabled(choice.table == 0);
  end_->setEnabled(choice.table == 0);
  // A block of the given size: what the view's slot holds.
  if (slot_ && slot_.size() == size) saved_ = slot_.clone();
  // No restore is needed yet, because the slot still holds the original.
  ApplyPseudoColor(false);

  // Connected last, so that filling in the stored values above does not run extra previews.
  connect(start_, &CColorButton::colourChanged, this, &CPseudoColorDlg::OnColour);
  connect(end_, &CColorButton::colourChanged, this, &CPseudoColorDlg::OnColour);
  connect(table_, &QComboBox::currentIndexChanged, this, &CPseudoColorDlg::OnTable);
}

void CPseudoColorDlg::ApplyPseudoColor(bool restore) {
  if (!saved_) return;
  if (restore) {
    // Cloned before the slot is touched: if that fails, the mapping is skipped too, so it is not
    // applied over an earlier result.
    kestrix::Dib copy = saved_.clone();
    if (!copy) return;
    slot_ = std::move(copy);
  }
  ::ApplyPseudoColor(slot_, strip_->colorMap, strip_->startColor, strip_->endColor);
  if (refresh_) refresh_(context_);
}

void CPseudoColorDlg::OnColour() {
  strip_->startColor = start_->GetColor();
  strip_->endColor = end_->GetColor();
  strip_->update();
  ApplyPseudoColor(true);
}

void CPseudoColorDlg::OnTable(int index) {
  strip_->colorMap = index > 0 ? index : -1;
  start_->setEnabled(index == 0);
  end_->setEnabled(index == 0);
  strip_->update();
  ApplyPseudoColor(true);
}

// The slot already holds the mapped picture, so only the choice is left to store.
void CPseudoColorDlg::accept() {
  StorePseudoColorChoice(settings_, {start_->GetColor(), end_->GetColor(), table_->currentIndex()});
  QDialog::accept();
}

void CPseudoColorDlg::reject() {
  if (saved_)
    if (kestrix::Dib copy = saved_.clone()) slot_ = std::move(copy);
  if (refresh_) refresh_(context_);
  QDialog::reject();
}
