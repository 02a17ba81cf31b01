/*
 * Answers the station's operator dialogs with modal Qt boxes. Each call builds its box on the
 * stack, parents it to m_parent, runs exec() and maps what the operator did back to the
 * interface's answers, so nothing outlives the call. File dialogs first translate the interface's
 * "Label|pattern|" filter text through qtFilters, and the 1-based filter number through
 * selectedQtFilter. Yes/No questions use QuestionBox, so they cannot be dismissed without an
 * answer. The file-name input box hands its line edit to GuardFileNameBox, with a callback that
 * shows the refusal as a warning over the input box.
 */
#include "common/qtoperatordialogs.h"

#include "common/filenamepart.h"
#include "widgets/filenamebox.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A Yes/No question has no third answer: Escape and the window's close
// button leave it on screen, as the original platform's boxes did. Taken as
// "No" they would answer "Do you want to save this video capture?" by
// deleting the jump's recording.
class QuestionBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Set only for Yes/No boxes; a box with Cancel or a single Ok can still be left with Escape or
    // the close button.
    bool answerRequired = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape is swallowed here, before QMessageBox can turn it into a rejection.
        if (answerRequired && event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (answerRequired) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

QMessageBox::StandardButton toStandard(OperatorDialogs::Answer answer)
{
    switch (answer) {
    case OperatorDialogs::Answer::Ok: return QMessageBox::Ok;
    case OperatorDialogs::Answer::Cancel: return QMessageBox::Cancel;
    case OperatorDialogs::Answer::Yes: return QMessageBox::Yes;
    case OperatorDialogs::Answer::No: return QMessageBox::No;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoButton;
}

QString selectedQtFilter(const QStringList& filters, int selectedFilter)
{
    // Counts from 1: with ["Video (*.avi)", "All (*.*)"], 2 picks "All (*.*)", while 0 or 3 gives
    // empty text, so no filter is named.
    if (selectedFilter >= 1 && selectedFilter <= filters.size())
        return filters.at(selectedFilter - 1);
    return {};
}

} // namespace

QStringList QtOperatorDialogs::qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Pairs are taken only while both halves exist, so the empty part after the final '|' and any
    // unpaired label are dropped: "Videos|*.avi;*.mp4|" gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        // An empty label drops its patterns with it.
        if (label.isEmpty())
            continue;
        // Qt takes the patterns from the label's last parentheses, so the
        // label keeps its own only when they hold exactly these patterns.
        const QString own = QLatin1Char('(') + patterns + QLatin1Char(')');
        // "Videos" with "*.avi;*.mp4" becomes "Videos (*.avi *.mp4)"; "Videos (*.avi)" with
        // "*.avi" stays as written.
        result.append(label.endsWith(own, Qt::CaseInsensitive) ? label : label + QLatin1Char(' ') + own);
    }
    return result;
}

OperatorDialogs::Answer QtOperatorDialogs::message(const QString& text, const QString& title, Icon icon,
                                                   Buttons buttons, std::optional<Answer> defaultButton)
{
    QuestionBox box(m_parent);
    // Only YesNo needs it, because YesNoCancel already offers Cancel as the way out.
    box.answerRequired = buttons == Buttons::YesNo;
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (defaultButton)
        box.setDefaultButton(toStandard(*defaultButton));
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default:
        // Closing the box with Escape or the window button.
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<QString> QtOperatorDialogs::input(const QString& prompt, const QString& title,
                                                 const QString& initial, QPoint at)
{
    QInputDialog dialog(m_parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    dialog.setTextValue(initial);
    // A null point, (0, 0), is the default and leaves placement to Qt; any other point moves the
    // box there.
    if (!at.isNull())
        dialog.move(at);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtOperatorDialogs::openFile(const QString& directory, const QString& filter, int selectedFilter)
{
    const QStringList filters = qtFilters(filter);
    QString selected = selectedQtFilter(filters, selectedFilter);
    // Qt may write the operator's chosen filter back into selected, but only the file path is
    // returned, and it is empty on cancel.
    return QFileDialog::getOpenFileName(m_parent, QString(), directory, filters.join(QStringLiteral(";;")),
                                        &selected);
}

QString QtOperatorDialogs::saveFile(const QString& directory, const QString& filter, int selectedFilter)
{
    const QStringList filters = qtFilters(filter);
    QString selected = selectedQtFilter(filters, selectedFilter);
    return QFileDialog::getSaveFileName(m_parent, QString(), directory, filters.join(QStringLiteral(";;")),
                                        &selected);
}

QString QtOperatorDialogs::chooseDirectory(const QString& directory, const QString& title)
{
    return QFileDialog::getExistingDirectory(m_parent, title, directory);
}

std::optional<QString> QtOperatorDialogs::inputDirectory(const QString& prompt, const QString& title,
                                                          const QString& initial)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    // The layout, label, box and buttons are children of the dialog and go with it when it leaves
    // scope.
    auto* layout = new QGridLayout(&dialog);
    auto* label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label, 0, 0, 1, 2);
    auto* path = new QLineEdit(initial, &dialog);
    path->setMinimumWidth(360);
    layout->addWidget(path, 1, 0);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), &dialog);
    layout->addWidget(browse, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons, 2, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambda captures locals by reference; it only runs inside dialog.exec() below, while they
    // exist.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        // The chooser opens on the typed folder, or on the home folder when the box is blank.
        const QString start = path->text().trimmed().isEmpty() ? QDir::homePath() : path->text().trimmed();
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, title, start);
        if (!chosen.isEmpty())
            path->setText(QDir::toNativeSeparators(chosen));
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as it stands, untrimmed, whether it was typed or chosen.
    return path->text();
}

std::optional<QString> QtOperatorDialogs::inputFileNamePart(const QString& prompt, const QString& title,
                                                             const QString& initial)
{
    QInputDialog dialog(m_parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    dialog.setTextValue(initial);
    // findChild picks the input dialog's line edit; if none is found, the box is shown unguarded
    // and the caller's own check on the answer is all that remains.
    if (auto* box = dialog.findChild<QLineEdit*>())
        GuardFileNameBox(box, [&dialog](const QString& message) {
            // A fresh QtOperatorDialogs parented to the input box puts the refusal over that box
            // rather than over the screen behind it.
            QtOperatorDialogs(&dialog).message(message, fileNamePieceRefusalTitle, Icon::Warning, Buttons::Ok,
                                               std::nullopt);
        });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
