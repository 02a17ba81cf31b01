#pragma once

// Screens whose lines come and go with a jump: every combination of the
// optional groups shown leaves the kept widgets where they are with all of
// them shown, at each window size given.

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

inline void ExpectPlacesKept(QWidget& window, const QList<QList<QWidget*>>& optional, const QList<QWidget*>& kept,
                             const QList<QSize>& sizes)
{
    for (const QSize size : sizes) {
        window.resize(size);
        std::map<const QWidget*, QRect> placed; // with every group shown, the first pass
        for (int shown = (1 << optional.size()) - 1; shown >= 0; --shown) {
            for (int group = 0; group < optional.size(); ++group)
                for (QWidget* w : optional[group])
                    w->setVisible(shown & (1 << group));
            QApplication::processEvents();
            for (const QWidget* w : kept) {
                const QRect place(w->mapTo(w->window(), QPoint()), w->size());
                EXPECT_EQ(place, placed.emplace(w, place).first->second) << w->objectName().toStdString()
                    << ", groups shown " << shown << ", at " << size.width() << "x" << size.height();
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
        const auto holds = [button](const QList<QWidget*>& group) { return group.contains(button); };
        if (!button->isHidden() && std::none_of(optional.begin(), optional.end(), holds))
            kept << button;
    }
    return kept;
}
