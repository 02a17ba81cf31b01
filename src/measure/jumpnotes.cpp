/*
 * Writes an operator's note, either a reride or a typed comment, as a dated line in the results
 * file, and updates the measure state to match. WriteNoteLine works on a copy of the state and
 * assigns it back only after the line is appended. A failed write therefore leaves the caller's
 * state untouched and reports the file's path and reason to the operator.
 */
#include "measure/jumpnotes.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/operatordialogs.h"
#include "common/textfile.h"

QString NoteLine(const QDateTime& moment, const QString& note)
{
    // The line is the date text, a space, the time text, a space and the note itself, so an empty
    // note still gives a line with its date and time.
    return DateText(moment.date()) + QLatin1Char(' ') + TimeText(moment.time()) + QLatin1Char(' ') + note;
}

bool WriteNoteLine(MeasureState& state, StatusOption option, const ConfigState& config,
                   OperatorDialogs& dialogs, const Clock& clock)
{
    MeasureState next = state;
    next.selectedOption = option;
    // Only the two reride options and Make_comment write a note; every other option returns false
    // and changes neither the file nor the state.
    switch (option) {
    case StatusOption::M_Reride:
        next.Comment = QStringLiteral("Mandatory Reride - disregard last jump");
        break;
    case StatusOption::O_reride:
        next.Comment = QStringLiteral("Optional Reride on previous jump");
        break;
    case StatusOption::Make_comment:
        // A cancelled input gives an empty comment, which is still written as a line.
        next.Comment = dialogs.input(QStringLiteral("What comment would you like to add?"),
                                     QStringLiteral("Input Comment"))
                           .value_or(QString());
        break;
    default:
        return false;
    }

    if (auto appended = AppendLines(config.resultsFilePath, {NoteLine(clock.now(), next.Comment)}); !appended) {
        dialogs.message(QStringLiteral("The note was not recorded: the results file %1 could not be written (%2).")
                            .arg(appended.error().path, appended.error().reason),
                        {}, OperatorDialogs::Icon::Critical);
        return false;
    }

    // The comment goes only to the file; the state the screen shows afterwards has it empty.
    next.Comment.clear();
    switch (option) {
    // A mandatory reride keeps its option selected while the frame is frozen and clears it
    // otherwise. An optional reride does the same but keeps the distance.
    case StatusOption::M_Reride:
        if (!next.frameFrozen)
            next.selectedOption = StatusOption::None;
        // A mandatory reride voids the jump: its distance must not stay on
        // screen to be mistaken for the result.
        next.distance.clear();
        next.distance_ft.clear();
        break;
    case StatusOption::O_reride:
        if (!next.frameFrozen)
            next.selectedOption = StatusOption::None;
        break;
    default:
        // Make_comment always returns the selection to None once its line is written.
        next.selectedOption = StatusOption::None;
        break;
    }
    state = next;
    return true;
}
