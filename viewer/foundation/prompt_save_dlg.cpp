/*
 * Builds a question with a grid of answer buttons taken from a table. A click stores that button's
 * answer in the global PromptSaveAnswer before accept() ends the loop in exec(), and Ask returns
 * it.
 */
#include "prompt_save_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "xlate_qt.h"

int PromptSaveAnswer = kPromptNotAsked;

namespace {

struct AnswerButton {
  const char* id;
  const char* text;
  int answer;
};

constexpr AnswerButton kButtons[] = {
    {"1304", "Yes", kPromptYes},           {"1305", "No", kPromptNo},
    {"1307", "Cancel", kPromptCancel},     {"1309", "Yes to All", kPromptYesToAll},
    {"1311", "No to All", kPromptNoToAll}, {"1312", "Batch Save", kPromptBatchSave},
};

}  // namespace

CPromptSaveDlg::CPromptSaveDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Save Files"));
  auto* grid = new QGridLayout(this);
  // The question the buttons answer; the language table may give its own words.
  auto* question = new QLabel(QStringLiteral("Several pictures have changed. Do you want to save them?"), this);
  question->setObjectName(QStringLiteral("1303"));
  question->setWordWrap(true);
  grid->addWidget(question, 0, 0, 1, 3);
  int index = 0;
  for (const AnswerButton& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::fromLatin1(b.id));
    // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
    button->setAutoDefault(false);
    // Row 0 holds the question across three columns, so index 4 lands in row 2, column 1.
    grid->addWidget(button, 1 + index / 3, index % 3);
    ++index;
    const int answer = b.answer;
    connect(button, &QPushButton::clicked, this, [this, answer] {
      PromptSaveAnswer = answer;
      accept();
    });
  }
}

void CPromptSaveDlg::OnInitDialog() { xlate_dialog(this, "IDD_PROMTSAVE"); }

int CPromptSaveDlg::Ask() {
  OnInitDialog();
  // Escape leaves without a click, so kPromptCancel is stored here; otherwise the answer to an
  // earlier question would remain in the global.
  return exec() == QDialog::Accepted ? PromptSaveAnswer : (PromptSaveAnswer = kPromptCancel);
}
