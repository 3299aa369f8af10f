#pragma once
// The program's colour dialog: Qt's own (not the desktop's), with its texts
// translated. The colour-value labels are looked up in every language; the
// caption, buttons and group labels only when the language is not English.
#include <QColorDialog>
#include <span>

#include "colorref.h"
#include "text_table_translate.h"

class CMFCColorDialogEx : public QColorDialog {
  Q_OBJECT
 public:
  explicit CMFCColorDialogEx(COLORREF colour, QWidget* parent = nullptr);

  COLORREF GetColor() const;

  // Qt's English labels of the colour values and their keys (every language).
  static std::span<const EnglishTextKey> ValueLabelTable();
  // Qt's English texts of the buttons and groups and their keys (not English).
  static std::span<const EnglishTextKey> FrameTextTable();

 protected:
  virtual void OnInitDialog();
};
