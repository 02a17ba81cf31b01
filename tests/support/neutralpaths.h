#pragma once

// Pictures of the screens for the manual: the folders a screenshot tool
// works in are temporary, and their names mean nothing to a reader. The
// boxes and labels are shown, for the picture only, with the folder the
// manual's examples use in its place; the screen's own state is not
// touched (the boxes' change steps do not run, and the texts come back).

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <vector>

// Where a text the picture would show still names `temporaryFolder`: the
// control's name and its text; empty when none does.
inline QString ShownTemporaryFolder(QWidget& screen, const QString& temporaryFolder)
{
    const auto shows = [&](const QWidget* widget, const QString& text) {
        return widget->isVisibleTo(&screen) && text.contains(temporaryFolder);
    };
    const auto where = [](const QWidget* widget, const QString& text) {
        return widget->objectName() + QStringLiteral(": ") + text;
    };
    if (screen.windowTitle().contains(temporaryFolder))
        return QStringLiteral("window title: ") + screen.windowTitle();
    for (const QLineEdit* box : screen.findChildren<QLineEdit*>()) {
        if (shows(box, box->text()) || shows(box, box->placeholderText()))
            return where(box, box->text() + box->placeholderText());
    }
    for (const QLabel* label : screen.findChildren<QLabel*>()) {
        if (shows(label, label->text()))
            return where(label, label->text());
    }
    for (const QAbstractButton* button : screen.findChildren<QAbstractButton*>()) {
        if (shows(button, button->text()))
            return where(button, button->text());
    }
    for (const QComboBox* box : screen.findChildren<QComboBox*>()) {
        if (shows(box, box->currentText()))
            return where(box, box->currentText());
    }
    for (const QListWidget* list : screen.findChildren<QListWidget*>()) {
        for (int row = 0; row < list->count(); ++row) {
            if (shows(list, list->item(row)->text()))
                return where(list, list->item(row)->text());
        }
    }
    return {};
}

// The screen's picture with `workFolder` shown as `shownAs`. Nothing (a null
// image, said on standard error) when a text would still show
// `temporaryFolder` (the work folder unless given): a picture for the manual
// never names a folder of the machine it was made on.
inline QImage GrabWithNeutralPaths(QWidget& screen, const QString& workFolder,
                                   const QString& shownAs = QStringLiteral("/home/operator/jumps"),
                                   QString temporaryFolder = {})
{
    if (temporaryFolder.isEmpty())
        temporaryFolder = workFolder;
    std::vector<std::function<void()>> restore;
    const auto neutral = [&](auto* widget) {
        const QString text = widget->text();
        if (!text.contains(workFolder))
            return;
        const QSignalBlocker blocker(widget);
        widget->setText(QString(text).replace(workFolder, shownAs));
        restore.push_back([widget, text] {
            const QSignalBlocker back(widget);
            widget->setText(text);
        });
    };
    for (QLineEdit* box : screen.findChildren<QLineEdit*>())
        neutral(box);
    for (QLabel* label : screen.findChildren<QLabel*>())
        neutral(label);
    for (QListWidget* list : screen.findChildren<QListWidget*>()) {
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const QString text = item->text();
            if (!text.contains(workFolder))
                continue;
            item->setText(QString(text).replace(workFolder, shownAs));
            restore.push_back([item, text] { item->setText(text); });
        }
    }
    // No text cursor blinking in one picture and not in the next.
    if (QWidget* focused = screen.focusWidget())
        focused->clearFocus();
    QImage picture;
    if (const QString shown = ShownTemporaryFolder(screen, temporaryFolder); !shown.isEmpty())
        std::fprintf(stderr, "a temporary folder would show in the picture: %s\n", qPrintable(shown));
    else
        picture = screen.grab().toImage();
    for (const auto& back : restore)
        back();
    return picture;
}
