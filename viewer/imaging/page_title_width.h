#pragma once
// The preferences sheet's tab width: its widest page title.
#include <QStringList>

// The width in pixels of the widest title in the program's regular font, never
// less than 64. Titles are texts as shown (language keys already looked up).
int GetPageTitleWidth(const QStringList& titles);
