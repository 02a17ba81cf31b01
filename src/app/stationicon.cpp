/*
 * Builds the program icon from embedded PNG resources, one file for each listed square size.
 */
#include "app/stationicon.h"

#include <QSize>
#include <QString>

QIcon StationIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/rampscope-%1.png").arg(side), QSize(side, side));
    return icon;
}
