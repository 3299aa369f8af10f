#pragma once
// Conversions between the stored font description and QFont. Heights are pixels at
// the given vertical DPI: a negative height is the character height, a positive one
// the cell height (used as the pixel size too, Qt having no cell height).
#include <QFont>
#include <QString>

#include "log_font.h"

QString LogFontFaceName(const LogFontW& font);
// Writes at most 31 code units and the terminator; a surrogate pair is never split.
void SetLogFontFaceName(LogFontW& font, const QString& face);

QFont FontFromLogFont(const LogFontW& font);
// The description of `font`, keeping the bytes QFont has no notion of (width,
// escapement, orientation, precision and quality) from `base`.
LogFontW LogFontFromFont(const QFont& font, int dpiY, const LogFontW& base = {});

// Point size of a description at the given vertical DPI, rounded; 0 for the default height.
int LogFontPointSize(const LogFontW& font, int dpiY);
