#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QSizePolicy>
#include <QWidget>

#include <initializer_list>

// Controls a screen shows and hides as the jump goes on keep their room
// while hidden, so the buttons below them never move under the pointer.
inline void KeepPlaceWhenHidden(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
}

// A line of changing text gets the height of `lines` lines whatever it says
// (a longer text is cut, never a reason to move what lies below), and keeps
// it while hidden.
inline void ReserveLines(QLabel* label, int lines)
{
    const QMargins margins = label->contentsMargins();
    label->setFixedHeight(lines * label->fontMetrics().lineSpacing() + margins.top() + margins.bottom()
                          + 2 * label->margin());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    KeepPlaceWhenHidden({label});
}
