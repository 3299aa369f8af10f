#pragma once
// A dialog whose controls follow its size: each anchored control keeps its
// corners at a percentage of the size change. The initial size is the minimum;
// a size grip shows except while maximised. No placement is saved.
#include <QDialog>
#include <QPointer>
#include <optional>
#include <vector>

class QSizeGrip;

class CResizableDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CResizableDialog(QWidget* parent = nullptr);

  // Anchors, in percent of the size change: (0,0) stays, (100,100) follows the
  // bottom-right corner. An omitted bottom-right anchor equals the top-left one.
  void AnchorControl(QWidget* control, QPoint topLeft, std::optional<QPoint> bottomRight = std::nullopt);
  // Takes the current size and control places as the starting layout.
  void FixInitialLayout();
  QSizeGrip* SizeGrip() const { return grip_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Anchor {
    QPointer<QWidget> control;
    QPoint topLeft, bottomRight;
    QRect start;
  };
  void PlaceGrip();

  std::vector<Anchor> anchors_;
  QSize start_;
  QSizeGrip* grip_;
};
