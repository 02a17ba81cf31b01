#include "capture/attempts.h"
#include "capture/capturenaming.h"

#include "common/textfile.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    const FileExists exists = [](const QString& path) { return path == QLatin1String("/v/Annjump2.avi"); };
    const CaptureName free = FreeCaptureName(QStringLiteral("/v"), QStringLiteral("Ann"), QStringLiteral("2"), exists,
                                             [](const QString& name) {
                                                 return name == QLatin1String("XAnn") ? QStringLiteral("3")
                                                                                      : QStringLiteral("1");
                                             });
    EXPECT_EQ(free.path, QStringLiteral("/v/XAnnjump3.avi"));
    EXPECT_TRUE(free.changed);
}

// The attempts a skier took are read from every line that names them: the
// picture lines of the log too, the results file missing, a number typed
// above them kept.
TEST(Attempts, ReadFromEveryRecordOfTheDay)
{
    QTemporaryDir dir;
    AttemptRecords records{dir.path(), dir.filePath(QStringLiteral("none.txt")), dir.filePath(QStringLiteral("log.txt")),
                           QDate(2026, 7, 3)};
    ASSERT_TRUE(AppendLines(records.logFilePath,
                            {QStringLiteral("07-03-2026    08:10:00      Skier: Bo Berg      Jump:  6      Distance:  "
                                            "40.1m            File: /c/Bo Bergjump6.bmp"),
                             QStringLiteral("07-03-2026    08:12:00      Rampscope Measurement Session started  ")}));
    const struct {
        const char* skier;
        const char* typed;
        const char* next;
    } cases[] = {{"Bo Berg", "", "7"}, {" bo berg ", "1", "7"}, {"Bo Berg", "9", "9"}, {"Bo", "", "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(NextAttemptText(QString::fromLatin1(c.skier), records, QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.next))
            << c.skier << " " << c.typed;
}

TEST(CaptureNaming, MiddleOfRecordingRoundsHalfToEven)
{
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("30"), 6), 90);
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("25"), 5), 62); // 62.5
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("25"), 3), 38); // 37.5
    EXPECT_EQ(MiddleOfRecording(QStringLiteral("abc"), 5), 0);
}

} // namespace
