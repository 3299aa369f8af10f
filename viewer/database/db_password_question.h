#pragma once
// The question asked when no desktop keyring takes the database password.

#include <QString>

#include "db_password.h"

class QWidget;

inline constexpr char kDbPasswordQuestionName[] = "DbPasswordQuestion";
inline constexpr char kDbPasswordSessionButton[] = "DbPasswordSessionOnly";
inline constexpr char kDbPasswordFileButton[] = "DbPasswordStoreInFile";

// A modal question over `parent` naming `file`: keep the password for this session
// only (the default, also when the window is closed), or store it in the file.
PasswordKeeping AskHowToKeepDbPassword(QWidget* parent, const QString& file);
