#pragma once

// Pictures of the screens for the manual: the folders a screenshot tool
// works in are temporary, and their names mean nothing to a reader. The
// boxes and labels are shown, for the picture only, with the folder the
// manual's examples use in its place; the screen's own state is not
// touched (the boxes' change steps do not run, and the texts come back).

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

inline QImage GrabWithNeutralPaths(QWidget& screen, const QString& workFolder,
                                   const QString& shownAs = QStringLiteral("/home/operator/jumps"))
{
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
    const QImage picture = screen.grab().toImage();
    for (const auto& back : restore)
        back();
    return picture;
}
