#pragma once

// Pictures of the screens for the manual: the folders a screenshot tool
// works in are temporary, and their names mean nothing to a reader. The
// boxes and labels are shown, for the picture only, with the folder the
// manual's examples use in its place; the screen's own state is not
// touched (the boxes' change steps do not run, and the texts come back).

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
    QStringList shown{QStringLiteral("window title: ") + screen.windowTitle()};
    for (const QWidget* widget : screen.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&screen))
            continue;
        // What boxes, labels, buttons and lists show.
        for (const char* property : {"text", "placeholderText", "currentText"})
            shown << widget->objectName() + QStringLiteral(": ") + widget->property(property).toString();
        if (const auto* list = qobject_cast<const QListWidget*>(widget))
            for (int row = 0; row < list->count(); ++row)
                shown << widget->objectName() + QStringLiteral(": ") + list->item(row)->text();
    }
    for (const QString& text : shown)
        if (text.contains(temporaryFolder))
            return text;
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
