#pragma once
// The 3D surface dialog: the surface of a 24-bit picture copy with the viewing-angle
// sliders, the axes switch, Reset, and a side panel (shown by ">>") with the
// render-mode and the lighting pages. The mouse turns and tilts (left button), pans
// (right button) and zooms (wheel) while the pointer is over the surface; the axes
// and lighting switches are kept in the "3DDlg" settings.
#include <QDialog>
#include <QWidget>

class ImageSettings;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class C3DSurface;
class C3DDlg;

namespace kestrix {
class Dib;
}

// A slider with its value label, as the pages and the dialog show them.
struct LabelledSlider {
  QSlider* slider = nullptr;
  QLabel* value = nullptr;
  // Tick frequency, range and position, signals held back (the program sets it, the
  // user did not move it); the label shows `text`.
  void Set(int tick, int minimum, int maximum, int position, const QString& text) const;
};

class CRenderModeDlg : public QWidget {
 public:
  static constexpr char kTemplateName[] = "IDD_RENDER_MODE";
  CRenderModeDlg(C3DDlg* dialog, QWidget* parent);
  // The controls from the surface's flags and steps.
  void Refresh();
  // "True Color" checked or unchecked by the user (or by the lighting page).
  void OnTrueColour(bool checked);
  void OnMeshKind(int kind);

  QRadioButton* KindButton(int kind) const { return kinds_[kind]; }
  QCheckBox* Polygon() const { return polygon_; }
  QCheckBox* TrueColour() const { return trueColour_; }
  const LabelledSlider& Horizontal() const { return horizontal_; }
  const LabelledSlider& Vertical() const { return vertical_; }

 private:
  C3DDlg* dialog_;  // owns this page
  QRadioButton* kinds_[3]{};
  QCheckBox* polygon_ = nullptr;
  QCheckBox* trueColour_ = nullptr;
  LabelledSlider horizontal_, vertical_;
};

class CLightingDlg : public QWidget {
 public:
  static constexpr char kTemplateName[] = "IDD_LIGHTING";
  CLightingDlg(C3DDlg* dialog, QWidget* parent);
  void Refresh();
  // "Enable Light" clicked (or set from the settings at creation): writes
  // "EnableLight".
  void OnEnableLight(bool checked);
  // Lighting off and its check box cleared, without touching the settings.
  void TurnOff();
  void EnableSliders(bool enable);

  QCheckBox* EnableLight() const { return enable_; }
  // Ambient, Specular, Shininess, X, Y, Z.
  const LabelledSlider& Slider(int index) const { return sliders_[index]; }
  static constexpr int kSliderCount = 6;

 private:
  C3DDlg* dialog_;
  QCheckBox* enable_ = nullptr;
  LabelledSlider sliders_[kSliderCount];
};

class C3DDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 558;
  static constexpr char kTemplateName[] = "IDD_3DDLG";
  static constexpr char kSettingsTool[] = "3DDlg";

  // `picture` is a 24-bit copy the caller frees after the dialog.
  C3DDlg(const kestrix::Dib& picture, ImageSettings& settings, QWidget* parent = nullptr);

  C3DSurface* Surface() const { return surface_; }
  ImageSettings& Settings() const { return settings_; }
  const LabelledSlider& TiltSlider() const { return tilt_; }
  const LabelledSlider& TurnSlider() const { return turn_; }
  QCheckBox* AxesShown() const { return shown_; }
  QPushButton* ExpandButton() const { return expand_; }
  QPushButton* ResetButton() const { return reset_; }
  QTabWidget* Tabs() const { return tabs_; }
  CRenderModeDlg* RenderPage() const { return render_; }
  CLightingDlg* LightingPage() const { return lighting_; }
  bool Expanded() const { return expanded_; }
  int CollapsedWidth() const { return collapsedWidth_; }
  int ExpandedWidth() const { return expandedWidth_; }

  void OnExpand();
  void OnReset();
  void OnShown(bool checked);

  // The mouse, in dialog coordinates; they act only over the surface.
  void OnLeftButton(bool down, QPoint point);
  void OnRightButton(bool down, QPoint point);
  void OnMouseMove(QPoint point);
  void OnWheel(int delta);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool OverSurface(QPoint point) const;
  void RefreshSliders();
  void FollowAngles();

  ImageSettings& settings_;  // the application's, outlives the dialog
  C3DSurface* surface_ = nullptr;
  LabelledSlider tilt_, turn_;
  QCheckBox* shown_ = nullptr;
  QPushButton* expand_ = nullptr;
  QPushButton* reset_ = nullptr;
  bool expanded_ = false;
  int expandedWidth_ = 0;
  int collapsedWidth_ = 0;
  QPoint lastPoint_;
  QTabWidget* tabs_ = nullptr;
  CRenderModeDlg* render_ = nullptr;
  CLightingDlg* lighting_ = nullptr;
};

// The Surface Plot command: the dialog on a 24-bit copy of the picture, modal over
// `owner`; other pictures show nothing.
void ShowSurfaceDialog(const kestrix::Dib& copy, ImageSettings& settings, QWidget* owner);
