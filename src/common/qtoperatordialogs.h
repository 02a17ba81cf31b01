/*
 * QtOperatorDialogs is the real implementation of OperatorDialogs. It overrides every virtual,
 * including the two that would otherwise fall back to input(), so all boxes appear as Qt dialogs.
 * qtFilters is static and needs no instance or window.
 */
#pragma once

#include "common/operatordialogs.h"

#include <QStringList>

class QWidget;

// The operator dialogs as real Qt boxes, parented to the screen that asks.
class QtOperatorDialogs final : public OperatorDialogs {
public:
    // A null parent gives top-level boxes; the pointer is only handed on as each box's parent.
    explicit QtOperatorDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                   std::optional<Answer> defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial, QPoint at) override;
    QString openFile(const QString& directory, const QString& filter, int selectedFilter) override;
    QString saveFile(const QString& directory, const QString& filter, int selectedFilter) override;
    QString chooseDirectory(const QString& directory, const QString& title) override;
    std::optional<QString> inputDirectory(const QString& prompt, const QString& title,
                                          const QString& initial) override;
    std::optional<QString> inputFileNamePart(const QString& prompt, const QString& title,
                                             const QString& initial) override;

    // "Label|pattern|Label|pattern|" to Qt's "Label (pattern);;..." list.
    static QStringList qtFilters(const QString& filter);

private:
    // Never deleted here; the screen it names must outlive the calls made through this object.
    QWidget* m_parent;
};
