#pragma once

// Screens whose lines come and go with a jump: every combination of the
// optional groups shown leaves the kept widgets where they are with all of
// them shown, at each window size given.

#include <QApplication>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

inline void ExpectPlacesKept(QWidget& window, const QList<QList<QWidget*>>& optional, const QList<QWidget*>& kept,
                             const QList<QSize>& sizes)
{
    const auto placeOf = [](const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); };
    const int all = (1 << optional.size()) - 1;
    for (const QSize size : sizes) {
        window.resize(size);
        std::map<const QWidget*, QRect> placed;
        for (int shown = all; shown >= 0; --shown) {
            for (int group = 0; group < optional.size(); ++group) {
                for (QWidget* w : optional[group])
                    w->setVisible(shown & (1 << group));
            }
            QApplication::processEvents();
            for (const QWidget* w : kept) {
                const auto at = placed.emplace(w, placeOf(w)).first;
                EXPECT_EQ(placeOf(w), at->second) << w->objectName().toStdString() << ", groups shown " << shown
                                                  << ", at " << size.width() << "x" << size.height();
            }
        }
    }
}

// The visible buttons of a window, but for those that come and go.
template <typename Button>
QList<QWidget*> ShownButtonsBut(QWidget& window, const QList<QList<QWidget*>>& optional)
{
    QList<QWidget*> kept;
    for (Button* button : window.findChildren<Button*>()) {
        bool comesAndGoes = false;
        for (const QList<QWidget*>& group : optional)
            comesAndGoes = comesAndGoes || group.contains(button);
        if (!comesAndGoes && !button->isHidden())
            kept << button;
    }
    return kept;
}
