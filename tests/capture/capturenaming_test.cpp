#include "capture/attempts.h"
#include "capture/capturenaming.h"
#include "common/textfile.h"
#include "measure/measurementlog.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each view of a take names the same skier and attempt as grid 1's file,
// and a listing puts the views of one take together, before the next.
TEST(CaptureNaming, EveryViewOfATakeReadsAsItsJump)
{
    const struct {
        const char* grid1;
        const char* skier;
        const char* jump;
    } cases[] = {
        {"/v/Smithjump1.avi", "Smith", "1"},
        {"/v/XSmithjump12.avi", "XSmith", "12"},
        {"/v/Ann Lee jump 3.avi", "Ann Lee ", " 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid1);
        const QString grid1 = QString::fromLatin1(c.grid1);
        QStringList listed;
        for (int grid = 1; grid <= 3; ++grid) {
            const QString path = InStepCapturePath(grid1, grid);
            EXPECT_TRUE(path.endsWith(QLatin1String(".avi")));
            const auto name = ParseRecordedVideoPath(path);
            ASSERT_TRUE(name.has_value()) << grid;
            EXPECT_EQ(name->skier, QLatin1String(c.skier));
            EXPECT_EQ(name->jump, QLatin1String(c.jump));
            listed << path;
        }
        EXPECT_EQ(listed[0], grid1);
        const QString next = CaptureFilePath(QStringLiteral("/v"), QLatin1String(c.skier),
                                             QString::number(QString::fromLatin1(c.jump).trimmed().toInt() * 10));
        listed << next;
        QStringList sorted = listed;
        sorted.sort();
        EXPECT_EQ(sorted, listed);
    }
}

TEST(CaptureNaming, NeverOverAnExistingRecording)
{
    const struct {
        const char* directory;
        const char* name;
        const char* jump;
        QSet<QString> existing;
        const char* freePath; // the "X" rule before a recording
        const char* freeJump;
        const char* nextPath; // the jump-number rule of the first showing
    } cases[] = {
        {"/v", "Skier1", "1", {}, "/v/Skier1jump1.avi", "1", "/v/Skier1jump1.avi"},
        {"/v/", "Skier1", " 2 ", {}, "/v/Skier1jump2.avi", " 2 ", "/v/Skier1jump2.avi"},
        {"/v", "Skier1", "1", {"/v/Skier1jump1.avi", "/v/XSkier1jump1.avi"}, "/v/XXSkier1jump1.avi", "1",
         "/v/Skier1jump2.avi"},
        // The "X" starts the jump number again at 1.
        {"/v", "Skier1", "2", {"/v/Skier1jump2.avi", "/v/Skier1jump3.avi"}, "/v/XSkier1jump1.avi", "1",
         "/v/Skier1jump4.avi"},
    };
    for (const auto& c : cases) {
        const FileExists exists = [&](const QString& path) { return c.existing.contains(path); };
        const CaptureName free = FreeCaptureName(QString::fromLatin1(c.directory), QString::fromLatin1(c.name),
                                                 QString::fromLatin1(c.jump), exists);
        EXPECT_EQ(free.path, QString::fromLatin1(c.freePath));
        EXPECT_EQ(free.jumpText, QString::fromLatin1(c.freeJump));
        EXPECT_EQ(free.changed, !c.existing.isEmpty());
        const CaptureName next = NextFreeJump(QString::fromLatin1(c.directory), QString::fromLatin1(c.name),
                                              QString::fromLatin1(c.jump), exists);
        EXPECT_EQ(next.path, QString::fromLatin1(c.nextPath));
    }
}

// Should the file exist anyway, the "X" name goes on at its own next attempt.
TEST(CaptureNaming, AnXNameTakesItsOwnNextAttempt)
{
    const CaptureName free = FreeCaptureName(QStringLiteral("/v"), QStringLiteral("Ann"), QStringLiteral("2"),
                                             [](const QString& path) { return path == QLatin1String("/v/Annjump2.avi"); },
                                             [](const QString& name) { return QString::number(name == QLatin1String("XAnn") ? 3 : 1); });
    EXPECT_EQ(free.path, QStringLiteral("/v/XAnnjump3.avi"));
}

// The attempts a skier took are read from every record of the day: the
// recordings (the name in any letters), today's result lines (a pass too)
// and log lines (picture lines too); a number typed above them is kept.
TEST(Attempts, ReadFromEveryRecordOfTheDay)
{
    QTemporaryDir dir;
    const AttemptRecords records{dir.path(), dir.filePath("results.txt"), dir.filePath("log.txt"), QDate(2026, 7, 3)};
    ASSERT_TRUE(AppendLines(records.resultsFilePath, {"07-03-2026 08:10:00 Ann  jump  2 -   (IWSF)  (AWSA)Pass ( 0/ 0) ( 0/ 0) ()",
                                                      "07-03-2026 08:11:00 Ann Lee  jump 5 -  40.1m  (IWSF) 132ft  (AWSA)",
                                                      "07-02-2026 08:10:00 Cy  jump 3 -  40.1m  (IWSF) 132ft  (AWSA)"}));
    ASSERT_TRUE(AppendLines(records.logFilePath, {"07-03-2026    08:10:00      Skier: Bo Berg      Jump:  6      Distance:  40.1m            File: /c/Bo Bergjump6.bmp"}));
    ASSERT_TRUE(AppendLines(dir.filePath("dijump4.avi"), {}));
    const char* const cases[][3] = {{"Ann", "", "3"},     {"Ann Lee", "", "6"},    {"Cy", "", "1"}, // Cy's were yesterday
                                    {"Bo Berg", "", "7"}, {" bo berg ", "1", "7"}, {"Bo Berg", "9", "9"}, {"Di", "", "5"}};
    for (const auto& [skier, typed, next] : cases)
        EXPECT_EQ(NextAttemptText(skier, records, typed), QString::fromLatin1(next)) << skier;
}

TEST(CaptureNaming, MiddleOfRecordingRoundsHalfToEven)
{
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("30"), 6), 90);
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("25"), 5), 62); // 62.5
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("25"), 3), 38); // 37.5
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("abc"), 5), 0);
}

} // namespace
