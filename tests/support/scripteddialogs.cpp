/*
 * Plays the operator's part in dialogs for tests. Builder calls queue answers for message boxes,
 * typed or cancelled inputs, and file or folder paths, each in its own first-in, first-out queue.
 * Every dialog call first records what it would have shown in `m_shown`, then takes the next
 * queued item. When a queue runs out, the test fails through ADD_FAILURE and the call returns what
 * a dismissed dialog would. `clear` empties the record and all queues.
 */
#include "scripteddialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs& ScriptedDialogs::answer(Answer a)
{
    // Each builder returns the object so calls can be chained.
    m_answers.push_back(a);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::type(const QString& text)
{
    m_inputs.push_back({false, text});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelInput()
{
    // A queued cancel makes the next input box return nothing.
    m_inputs.push_back({true, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::chooseFile(const QString& path)
{
    // One queue serves open, save and folder dialogs alike, taken in the order they appear.
    m_files.push_back(path);
    return *this;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown& s : m_shown)
        result.append(s.text);
    return result;
}

void ScriptedDialogs::clear()
{
    m_shown.clear();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
}

OperatorDialogs::Answer ScriptedDialogs::message(const QString& text, const QString& title, Icon icon,
                                                 Buttons buttons, std::optional<Answer> defaultButton)
{
    // The hook runs before the box is recorded or answered.
    if (whenMessageShown)
        whenMessageShown();
    // An empty title is kept as the application's title, the one the box would show.
    m_shown.push_back({Kind::Message, text, title.isEmpty() ? applicationTitle() : title, icon, buttons,
                       defaultButton, {}, {}, 0});
    // An OK-only box takes a queued answer only when the next one is Ok. With [Yes] queued, it
    // returns Ok and leaves Yes for the next box.
    if (buttons == Buttons::Ok && (m_answers.empty() || m_answers.front() != Answer::Ok))
        return Answer::Ok; // an OK-only box needs no scripted answer
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected message box: " << text.toStdString();
        // The unscripted fallback is No for a Yes/No box and Cancel otherwise.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& title,
                                              const QString& initial, QPoint at)
{
    // The prompt is kept as the text, and the initial value in the slot the file dialogs use for
    // their folder.
    m_shown.push_back({Kind::Input, prompt, title.isEmpty() ? applicationTitle() : title, Icon::None,
                       Buttons::OkCancel, std::nullopt, initial, at, 0});
    if (m_inputs.empty()) {
        ADD_FAILURE() << "Unexpected input box: " << prompt.toStdString();
        return std::nullopt;
    }
    const TypedAnswer a = m_inputs.front();
    m_inputs.pop_front();
    if (a.cancelled)
        return std::nullopt;
    return a.text;
}

QString ScriptedDialogs::openFile(const QString& directory, const QString& filter, int selectedFilter)
{
    // The filter is kept as the text, the folder in the initial slot and the chosen filter index
    // last.
    m_shown.push_back({Kind::OpenFile, filter, {}, Icon::None, Buttons::OkCancel, std::nullopt, directory,
                       {}, selectedFilter});
    if (m_files.empty()) {
        ADD_FAILURE() << "Unexpected open-file dialog";
        return {};
    }
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedDialogs::saveFile(const QString& directory, const QString& filter, int selectedFilter)
{
    m_shown.push_back({Kind::SaveFile, filter, {}, Icon::None, Buttons::OkCancel, std::nullopt, directory,
                       {}, selectedFilter});
    if (m_files.empty()) {
        ADD_FAILURE() << "Unexpected save-file dialog";
        return {};
    }
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedDialogs::chooseDirectory(const QString& directory, const QString& title)
{
    // The title is kept both as the text and as the title.
    m_shown.push_back({Kind::ChooseDirectory, title, title, Icon::None, Buttons::OkCancel, std::nullopt,
                       directory, {}, 0});
    if (m_files.empty()) {
        ADD_FAILURE() << "Unexpected folder chooser";
        return {};
    }
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}
