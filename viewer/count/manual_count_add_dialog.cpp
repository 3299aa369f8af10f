/*
 * Lets the user describe a new counting class in a modal form and hands it back only on OK. The
 * last accepted size and shape go from the profile into the public members and from there into the
 * two lists; accept() copies the lists back into the members and the profile. NewClass() reads
 * those members, so it reflects the user's choices only after accept(), while the colour is asked
 * from the button directly. One drawing routine paints both the closed shape field and the rows of
 * its open list.
 */
#include "manual_count_add_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "count_palette.h"
#include "manual_count_marks.h"
#include "profile_store.h"
#include "view_update_guard.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr const char* kSection = "CountManual";
// The entry at index i names size i + 1: "ids_small" at index 2 is size 3. The constructor and
// accept() both convert by this rule.
constexpr const char* kSizeKeys[kManualSizeMax] = {"ids_smallest", "ids_smaller", "ids_small", "ids_medium",
                                                   "ids_large",    "ids_larger",  "ids_largest"};
constexpr const char* kShapeNames[kManualShapeMax + 1] = {"Square",    "Circle",    "Triangle0", "Triangle1",
                                                          "Triangle2", "Triangle3", "Diamond"};

// The standard text height, the height of the selection field and of every item.
int ItemHeight(const QWidget& w) { return w.fontMetrics().height() + 2; }

class ShapeItemDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The rows are added in the order of the shape numbers, so the row is the shape.
    CComboBoxCountManualShape::DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                                        option.palette);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), option.fontMetrics.height() + 2};
  }
};

}  // namespace

CComboBoxCountManualShape::CComboBoxCountManualShape(QWidget* parent) : QComboBox(parent) {
  // setItemDelegate() takes no ownership; the combo box frees the delegate as its parent.
  setItemDelegate(new ShapeItemDelegate(this));
}

void CComboBoxCountManualShape::DrawItem(QPainter& painter, const QRect& item, int shape, bool selected,
                                         const QPalette& palette) {
  // The painter is the caller's, so its pen, brush and hints are put back at the end.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(item, palette.color(selected ? QPalette::Highlight : QPalette::Base));
  const QColor ink = palette.color(selected ? QPalette::Base : QPalette::Text);
  // For an item 18 pixels high at the origin, side is (18 - 2) / 2 = 8 and top is (18 - 8) / 2 =
  // 5. The square then covers 2..9 across and 5..12 down, while the box below, built from two
  // corner points, reaches 10 and 13.
  const int side = (item.height() - 2) / 2;
  const int left = item.left() + 2;
  const int top = item.top() + (item.height() - side) / 2;
  // As the marks: a square fills side x side pixels, the other figures reach their
  // square's right and bottom edges.
  const QRect box(QPoint(left, top), QPoint(left + side, top + side));
  if (shape == kMarkSquare) {
    painter.fillRect(QRect(left, top, side, side), ink);
  } else {
    painter.setPen(QPen(ink, 0));
    painter.setBrush(ink);
    // An empty polygon means a circle or an unknown shape number; both end up as the ellipse.
    if (const QPolygon corners = ManualMarkPolygon(shape, box); !corners.isEmpty()) {
      painter.drawPolygon(corners);
      // The corners are set once more as points so that the tips carry ink on their exact pixels.
      painter.drawPoints(corners);
    } else {
      painter.drawEllipse(QRect(left, top, side, side));
    }
  }
  painter.restore();
}

// The style draws the frame and the arrow, and DrawItem() puts the picture where the text would
// be. Keyboard focus selects the highlight colours; with no current item the field stays empty.
void CComboBoxCountManualShape::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() >= 0) DrawItem(painter, field, currentIndex(), hasFocus(), palette());
}

CCountManualAddDlg::CCountManualAddDlg(uint32_t defaultColour, ProfileStore* profile, QWidget* parent)
    : QDialog(parent), profile_(profile) {
  setObjectName(QStringLiteral("1596"));
  setWindowTitle(QStringLiteral("Add"));
  // Without a profile the members keep their defaults, 3 and 0. The clamp keeps the list indexes
  // below valid: a stored size of 9 becomes 7 and selects index 6.
  if (profile_) {
    size = ClampManualSize(profile_->GetProfileInt(kSection, "size", 3));
    shape = ClampManualShape(profile_->GetProfileInt(kSection, "shape", 0));
  }
  auto label = [this](const char* id, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(id));
    return l;
  };
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("1039"));
  colour_ = new CCountManualColorButton(defaultColour, this);
  colour_->setObjectName(QStringLiteral("1071"));
  colour_->SetColours(std::vector<COLORREF>(kCountPalette.begin(), kCountPalette.end()));
  sizes_ = new QComboBox(this);
  sizes_->setObjectName(QStringLiteral("1143"));
  shapes_ = new CComboBoxCountManualShape(this);
  shapes_->setObjectName(QStringLiteral("1639"));
  auto* form = new QFormLayout;
  form->addRow(label("static_type", "Type:"), nameEdit_);
  form->addRow(label("static_color", "Color:"), colour_);
  form->addRow(label("static_size", "Size:"), sizes_);
  form->addRow(label("static_shape", "Shape:"), shapes_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CCountManualAddDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  xlate_dialog(this, "IDD_COUNT_MANUAL_ADD");
  for (const char* key : kSizeKeys) sizes_->addItem(xlate_qstring(key));
  sizes_->setCurrentIndex(size - 1);
  for (const char* s : kShapeNames) shapes_->addItem(QString::fromLatin1(s));
  shapes_->setCurrentIndex(shape);
  shapes_->setFixedHeight(std::max(shapes_->sizeHint().height(), ItemHeight(*shapes_)));
}

ManualCountClass CCountManualAddDlg::NewClass() const {
  ManualCountClass c;
  c.name = name;
  c.colour = Colour();
  // Both members are public ints, so they are limited again before they shrink to a byte; an
  // unclamped 300 would wrap to 44.
  c.size = ClampManualSize(size);
  c.shape = ClampManualShape(shape);
  return c;
}

// Only OK comes through here. Cancel goes to QDialog::reject(), which leaves the members and the
// profile as they were.
void CCountManualAddDlg::accept() {
  name = nameEdit_->text().trimmed();
  size = sizes_->currentIndex() + 1;
  shape = shapes_->currentIndex();
  if (profile_) {
    profile_->WriteProfileInt(kSection, "size", size);
    profile_->WriteProfileInt(kSection, "shape", shape);
  }
  QDialog::accept();
}

std::optional<ManualCountClass> AskManualCountClass(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                                                    uint32_t defaultColour) {
  CCountManualAddDlg dialog(defaultColour, profile, parent);
  if (updates) updates->SetPopupCleanup(false);
  // The guard switches the updates on again on both return paths. It is declared after the dialog
  // and therefore runs before the dialog is destroyed.
  const ReenableViewUpdatesGuard again(&updates);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.NewClass();
}

}  // namespace kestrix
