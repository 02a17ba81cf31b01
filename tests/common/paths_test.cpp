/*
 * Checks the path helpers the station relies on: whether a path exists as a given kind, whether a
 * file is present, trimming and joining separators, and whether two spellings name one folder.
 * Each test makes its own files inside a QTemporaryDir, which is removed when the test ends, and
 * the helpers share no state between tests.
 */
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Paths, ExistsByKind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // Kind 0 matches the file and not the folder, kind 1 the reverse; a missing or empty path
    // matches neither.
    EXPECT_TRUE(PathExistsByKind(file, 0));
    EXPECT_FALSE(PathExistsByKind(file, 1));
    EXPECT_TRUE(PathExistsByKind(dir.path(), 1));
    EXPECT_FALSE(PathExistsByKind(dir.path(), 0));
    EXPECT_FALSE(PathExistsByKind(dir.filePath(QStringLiteral("none")), 0));
    EXPECT_FALSE(PathExistsByKind(dir.filePath(QStringLiteral("none")), 1));
    EXPECT_FALSE(PathExistsByKind(QString(), 1));
    // Kind 3 does not match even an existing file, and kind 2 matches the root folder but not the
    // temporary one.
    EXPECT_FALSE(PathExistsByKind(file, 3));
    EXPECT_TRUE(PathExistsByKind(QDir::rootPath(), 2));
    EXPECT_FALSE(PathExistsByKind(dir.path(), 2));
}

TEST(Paths, FileIsPresent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.bmp"));
    // Asked before and after the file is made, so a stale answer fails; a folder or an empty path
    // is not present.
    EXPECT_FALSE(FileIsPresent(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileIsPresent(file));
    EXPECT_FALSE(FileIsPresent(dir.path()));
    EXPECT_FALSE(FileIsPresent(QString()));
}

TEST(Paths, StripsOneTrailingSeparator)
{
    EXPECT_EQ(StripOneTrailingSeparator(QStringLiteral("C:\\Videos\\")), QStringLiteral("C:\\Videos"));
    EXPECT_EQ(StripOneTrailingSeparator(QStringLiteral("/data/videos/")), QStringLiteral("/data/videos"));
    // Only one separator goes, so a doubled one leaves one behind.
    EXPECT_EQ(StripOneTrailingSeparator(QStringLiteral("/data//")), QStringLiteral("/data/"));
    EXPECT_EQ(StripOneTrailingSeparator(QStringLiteral("/data")), QStringLiteral("/data"));
    EXPECT_EQ(StripOneTrailingSeparator(QString()), QString());
}

TEST(Paths, JoinsWithoutDoublingSeparators)
{
    EXPECT_EQ(JoinPath(QStringLiteral("/v"), QStringLiteral("a.txt")), QStringLiteral("/v/a.txt"));
    // A base already ending in either separator gets no second one.
    EXPECT_EQ(JoinPath(QStringLiteral("/v/"), QStringLiteral("a.txt")), QStringLiteral("/v/a.txt"));
    EXPECT_EQ(JoinPath(QStringLiteral("C:\\v\\"), QStringLiteral("a.txt")), QStringLiteral("C:\\v\\a.txt"));
    EXPECT_EQ(JoinPath(QString(), QStringLiteral("a.txt")), QStringLiteral("a.txt"));
}

// One folder however it is typed: the exchange folder is refused when it is
// one of the station's own, so no spelling may slip past.
TEST(Paths, SameFolderHoweverSpelled)
{
    QTemporaryDir dir;
    const QString videos = dir.filePath(QStringLiteral("Videos"));
    ASSERT_TRUE(QDir().mkpath(videos + QStringLiteral("/day2")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
    // A symbolic link to Videos, so following links is part of telling that two spellings are one
    // folder.
    ASSERT_TRUE(QFile::link(videos, dir.filePath(QStringLiteral("link"))));
    // Whether this file system tells "Videos" from "VIDEOS".
    const bool ignoresCase = QFileInfo::exists(dir.filePath(QStringLiteral("VIDEOS")));
    const std::pair<QString, bool> cases[] = {
        {videos + QStringLiteral("//"), true}, {videos + QStringLiteral("/day2/.."), true},
        {dir.filePath(QStringLiteral("other/../Videos")), true}, {dir.filePath(QStringLiteral("link/")), true},
        {QStringLiteral("  ") + videos + QStringLiteral("  "), true},
        {dir.filePath(QStringLiteral("VIDEOS")), ignoresCase},
        {videos + QStringLiteral("/day2"), false}, {dir.filePath(QStringLiteral("other")), false},
        {dir.filePath(QStringLiteral("missing")), false}, {QString(), false}};
    for (const auto& [typed, same] : cases) {
        EXPECT_EQ(SameFolder(typed, videos), same) << typed.toStdString();
        // Both argument orders are checked, so the answer must not depend on which side was typed.
        EXPECT_EQ(SameFolder(videos, typed), same) << typed.toStdString();
    }
    // Folders not made yet are the same when they read the same once cleaned.
    const QString later = dir.filePath(QStringLiteral("later"));
    EXPECT_TRUE(SameFolder(later + QStringLiteral("/"), later + QStringLiteral("/x/..")));
    // later2 begins with later yet is another folder, so a shared prefix is not enough.
    EXPECT_FALSE(SameFolder(later, dir.filePath(QStringLiteral("later2"))));
}

} // namespace
