/*
 * File-system helpers for paths the operator types. The existence checks answer false rather than
 * fail, joining and trimming accept either separator, and the folder comparison asks the file
 * system first and falls back to comparing cleaned text. Each function stands alone and keeps no
 * state.
 */
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

bool PathExistsByKind(const QString& path, int kind)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    switch (kind) {
    case 0:
        return info.exists() && !info.isDir();
    case 1:
        return info.exists() && info.isDir();
    case 2: {
        // "C:" names a drive on Windows; on POSIX the root is the one drive.
        QString root = path;
        // A bare drive such as "C:" becomes "C:/" so that the root itself is checked; on POSIX "/"
        // passes isRoot() and "/home" fails it.
        if (root.size() == 2 && root.at(1) == QLatin1Char(':'))
            root += QLatin1Char('/');
        const QFileInfo rootInfo(root);
        return rootInfo.exists() && rootInfo.isDir() && QDir(root).isRoot();
    }
    default:
        return false;
    }
}

bool FileIsPresent(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    QFile file(path);
    // Opening read-only is the readability test; the QFile closes when it leaves scope.
    return file.open(QIODevice::ReadOnly);
}

bool IsPathSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString StripOneTrailingSeparator(const QString& path)
{
    if (!path.isEmpty() && IsPathSeparator(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString JoinPath(const QString& directory, const QString& name)
{
    // ("", "a.avi") gives "a.avi"; ("/data", "a.avi") gives "/data/a.avi"; ("C:\Videos\", "a.avi")
    // keeps the one backslash.
    if (directory.isEmpty())
        return name;
    if (IsPathSeparator(directory.back()))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString first = a.trimmed();
    const QString second = b.trimmed();
    if (first.isEmpty() || second.isEmpty())
        return false;
    // Asked of the file system when both are there: it knows its links and
    // whether it tells case apart.
    std::error_code error;
    const bool same = std::filesystem::equivalent(QFileInfo(first).filesystemAbsoluteFilePath(),
                                                  QFileInfo(second).filesystemAbsoluteFilePath(), error);
    // An error, such as a folder that is not there yet, falls through to a text comparison:
    // "/data/./videos/" and "/data/videos" both clean to "/data/videos".
    if (!error)
        return same;
    const auto cleaned = [](const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); };
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity platformCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity platformCase = Qt::CaseSensitive;
#endif
    return cleaned(first).compare(cleaned(second), platformCase) == 0;
}
