/*
 * Pure operations on MeasureState for the measurement screen, none of which touches a widget.
 * ClickStatusOption uses IsStatusComment to decide whether a status option may overwrite or clear
 * Comment. SkierNameChanged and EndJump reset the fields that belong to one jump, and EndJump uses
 * NextJumpNumber to advance the jump box. EndJump alone reaches outside the state: it asks the
 * exchange directory to delete consumed pictures.
 */
#include "measure/measurestate.h"

#include "common/numbertext.h"
#include "common/val.h"
#include "measure/exchangedirectory.h"

bool IsStatusComment(const QString& comment)
{
    // The comparisons are exact and case-sensitive. "Other Grid - no distance recorded" also
    // counts as a status comment, although ClickStatusOption never writes it.
    return comment == QLatin1String("Pass") || comment == QLatin1String("Fall")
        || comment == QLatin1String("Distance from other grid")
        || comment == QLatin1String("Other Grid - no distance recorded");
}

void ClickStatusOption(MeasureState& state, StatusOption option)
{
    switch (option) {
    case StatusOption::optJumpOK:
        // A measured jump after Fall, Pass or Other Grid was chosen by
        // mistake: the status they wrote goes, or the scoring system would
        // be told of a fall. A comment the operator typed stays.
        if (IsStatusComment(state.Comment))
            state.Comment.clear();
        break;
    case StatusOption::Pass:
        state.Comment = QStringLiteral("Pass");
        break;
    case StatusOption::Fall:
        state.Comment = QStringLiteral("Fall");
        break;
    case StatusOption::Other_Grid:
        state.Comment = QStringLiteral("Distance from other grid");
        break;
    case StatusOption::None:
    case StatusOption::M_Reride:
    case StatusOption::O_reride:
    case StatusOption::Make_comment:
        // Returning here skips the assignment below, so these options leave both selectedOption
        // and Comment as they were.
        return;
    }
    state.selectedOption = option;
}

void SkierNameChanged(MeasureState& state, const QString& skierName)
{
    state.Skier_name = skierName;
    state.Jump_no = QStringLiteral("1");
    state.distance.clear();
    state.distance_ft.clear();
}

QString ToggleVerifyMode(MeasureState& state)
{
    state.verifyMode = !state.verifyMode;
    return VerifyCaption(state);
}

QString VerifyCaption(const MeasureState& state)
{
    return state.verifyMode ? QStringLiteral("Verify off") : QStringLiteral("Verify");
}

QString NextJumpNumber(const QString& jumpNumberText)
{
    // Val("3") + 1 gives 4, formatted by NumberText. Box text that is not a number, such as the
    // initial "Jump", starts the count from Val's result for it.
    return NumberText(Val(jumpNumberText) + 1);
}

void EndJump(MeasureState& state, const ExchangeDirectory& exchange)
{
    state.distance = QStringLiteral("m");
    state.distance_ft = QStringLiteral("ft");
    state.Jump_no = NextJumpNumber(state.Jump_no);
    state.selectedOption = StatusOption::optJumpOK;
    state.Comment.clear();
    state.frameFrozen = false;
    state.markPlaced = false;
    // This runs last, after every field of the state has been reset.
    exchange.deleteConsumedPictures();
}
