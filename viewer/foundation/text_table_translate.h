#pragma once
// Translating texts a framework dialog brings itself: every label or button of
// `root` whose text equals a pair's English text gets the translation of the
// pair's key, when that translation is not empty.
#include <span>

class QWidget;

struct EnglishTextKey {
  const char* english;
  const char* key;
};

void TranslateTextsByTable(QWidget* root, std::span<const EnglishTextKey> table);
