// The connection values of a test server that scripts/db-test-server started: its
// <state>/<backend>.env file (mode 0600) names driver, socket, account and database, or
// why the server could not run (SKIP).
#pragma once

#include <QFile>
#include <QString>

#include "db_dialect.h"

struct DbServerEnv {
  DbConnectValues values;
  QString skip;   // the server's reason when it is not installed
  QString error;  // what is wrong with the state folder
};

inline DbServerEnv ReadDbServerEnv(const QString& state_folder, const QString& backend) {
  DbServerEnv out;
  QFile env(state_folder + u'/' + backend + QStringLiteral(".env"));
  if (!env.open(QIODevice::ReadOnly)) {
    out.error = QStringLiteral("no fixture state at ") + env.fileName();
    return out;
  }
  for (const QByteArray& raw : env.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw);
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = line.left(eq), value = line.mid(eq + 1);
    if (key == QStringLiteral("SKIP")) out.skip = value;
    if (key == QStringLiteral("DRIVER")) out.values.driver = value;
    if (key == QStringLiteral("SERVER")) out.values.server = value;
    if (key == QStringLiteral("USER")) out.values.user = value;
    if (key == QStringLiteral("PASSWORD")) out.values.password = value;
    if (key == QStringLiteral("DATABASE")) out.values.database = value;
  }
  return out;
}
