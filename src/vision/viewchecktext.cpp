/*
 * Turns a ViewCheck into text for the operator: a short line, or fuller sentences naming the grid
 * by its number. Small helpers set the precision of the numbers, and ViewCheckWarns tells the two
 * moved states from the rest.
 */
#include "vision/viewchecktext.h"

#include <array>
#include <cmath>

namespace {

QString pixelsText(double pixels)
{
    return QString::number(pixels, 'f', 1);
}

QString wholePixelsText(double pixels)
{
    return QString::number(std::lround(pixels));
}

QString metresText(double metres)
{
    // Below 0.095 m two decimals show a small change, e.g. 0.04 as "0.04" rather than "0.0"; at
    // 0.095 and above one decimal gives "0.1".
    return QString::number(metres, 'f', metres < 0.095 ? 2 : 1);
}

// Where the buoys went on the picture, when they went mostly one way; a
// turn about the camera's axis or a zoom moves them apart instead.
QString whereText(const ViewCheck& check, int grid)
{
    const QPointF mean = check.meanShift;
    // A mean shift under 0.7 of the largest means the buoys spread apart rather than went one way.
    // For example, largest 3 px and mean 1.5 px (under 2.1) names no direction.
    if (std::hypot(mean.x(), mean.y()) < 0.7 * check.pixels)
        return QStringLiteral("up to %1 px from where grid %2 has them").arg(pixelsText(check.pixels)).arg(grid);
    // The larger component picks the word, and a tie goes to up or down; y grows downwards, so a
    // positive y reads "lower".
    const QString way = std::fabs(mean.y()) >= std::fabs(mean.x())
        ? (mean.y() > 0.0 ? QStringLiteral("lower") : QStringLiteral("higher"))
        : (mean.x() > 0.0 ? QStringLiteral("further right") : QStringLiteral("further left"));
    return QStringLiteral("%1 px %2 on the picture").arg(pixelsText(check.pixels), way);
}

} // namespace

QString ViewCheckBuoyName(std::size_t slot)
{
    static const std::array<QLatin1String, 5> names{QLatin1String("upper left"), QLatin1String("upper right"),
                                                    QLatin1String("lower left"), QLatin1String("lower right"),
                                                    QLatin1String("check")};
    // A slot past the five names gives an empty name.
    return slot < names.size() ? QString(names[slot]) : QString();
}

QString ViewCheckLine(const ViewCheck& check)
{
    switch (check.state) {
    case ViewState::Unchanged:
        return QStringLiteral("view: unchanged");
    case ViewState::CameraMoved:
        return QStringLiteral("view: camera moved %1 px (about %2 m at the landing zone)")
            .arg(pixelsText(check.pixels), metresText(check.metres));
    case ViewState::BuoyMoved:
        return QStringLiteral("view: buoy moved: %1 %2 px")
            .arg(ViewCheckBuoyName(check.buoy), wholePixelsText(check.pixels));
    case ViewState::NotChecked:
        break;
    }
    // NotChecked, and any other value, falls through to the reason in `unsure`.
    return QStringLiteral("view: not checked (%1)").arg(check.unsure);
}

QString ViewCheckScreenText(const ViewCheck& check, int grid)
{
    switch (check.state) {
    case ViewState::Unchanged:
        return QStringLiteral("View checked: buoys where grid %1 has them").arg(grid);
    case ViewState::CameraMoved:
        // Every %1 in the text takes the grid's number.
        return QStringLiteral("The camera has moved since grid %1 was set up: the buoys are %2 (about %3 m at the "
                              "landing zone). Set grid %1 up again before measuring.")
            .arg(QString::number(grid), whereText(check, grid), metresText(check.metres));
    case ViewState::BuoyMoved: {
        const QString name = check.buoy == 4 ? QStringLiteral("check") : ViewCheckBuoyName(check.buoy);
        return QStringLiteral("The %1 buoy is %2 px from where grid %3 has it; the other four have not moved.")
            .arg(name, wholePixelsText(check.pixels))
            .arg(grid);
    }
    case ViewState::NotChecked:
        break;
    }
    return QStringLiteral("View not checked: %1").arg(check.unsure);
}

bool ViewCheckWarns(const ViewCheck& check)
{
    // Unchanged and NotChecked never warn.
    return check.state == ViewState::CameraMoved || check.state == ViewState::BuoyMoved;
}
