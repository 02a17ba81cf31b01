#pragma once

#include <QIcon>

// The program's own icon, carried inside the program at every size the
// window frames, the task bar and the desktop ask for, so it shows wherever
// the program is installed and whatever icon theme the desktop has.
QIcon StationIcon();
