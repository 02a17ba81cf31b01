#pragma once

#include <QString>

// The version of this build, from the project's version in the build files
// ("0.1"). The same in both programs and the package.
QString ProgramVersion();

// The line `--version` prints: the program's name and the version
// ("rampscope-cli 0.1").
QString VersionLine(const QString& programName);

// The main screen's About box: the version, what the program is, and the Qt
// it runs on.
QString AboutText();
