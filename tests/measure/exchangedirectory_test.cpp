/*
 * Exercises the file exchange with the scoring system: reading the first field of its
 * comma-separated text files, reading the skier name, writing the result and raw log files,
 * polling the clipboard flag, removing the consumed snapshot, and refusing exchange folders that
 * clash with the station's own. The Exchange fixture points an ExchangeDirectory at a fresh qxio
 * folder inside a temporary directory, so these tests do not touch the default location. Tests
 * that remove that folder check that each operation reports or ignores its absence and does not
 * recreate it.
 */
#include "measure/exchangedirectory.h"
#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Replaces the file's bytes; an ASSERT failure returns only from this helper, so the calling test
// runs on and fails at its own checks.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct FieldCase {
    const char* bytes;
    const char* field; // nullptr: no field
};

class FirstField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FirstField, ReadsLikeTheScoringSystemWritesIt)
{
    const FieldCase& c = GetParam();
    const auto field = FirstInputField(QByteArray(c.bytes));
    if (!c.field) {
        EXPECT_FALSE(field.has_value()) << field.value_or("").toStdString();
        return;
    }
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(*field, QString::fromLatin1(c.field));
}

// Cases in order: an unquoted field stops at the comma; quotes keep the comma and are dropped;
// text after the closing quote is ignored; leading blanks are trimmed; blank and whitespace-only
// lines are skipped; a missing line end or a bare LF still ends the field; an unclosed quote runs
// to the end; a leading comma gives an empty but present field; empty or all-blank input gives no
// field.
INSTANTIATE_TEST_SUITE_P(
    Names, FirstField,
    ::testing::Values(FieldCase{"TestSkier, B\r\n", "TestSkier"}, FieldCase{"\"TestSkier, B\"\r\n", "TestSkier, B"},
                      FieldCase{"\"TestSkier, B\",x\r\n", "TestSkier, B"}, FieldCase{"   TestSkier\r\n", "TestSkier"},
                      FieldCase{"\r\n\r\n  \r\nAnn Lee,2\r\nBob", "Ann Lee"}, FieldCase{"TestSkier", "TestSkier"},
                      FieldCase{"TestSkier\nnext", "TestSkier"}, FieldCase{"\t\"Quoted", "Quoted"},
                      FieldCase{",Bob", ""}, FieldCase{"", nullptr},
                      FieldCase{"  \r\n \r\n", nullptr}));

// Latin-1 file bytes come back as the same characters.
TEST(FirstFieldLatin1, AccentsSurvive)
{
    // The single input byte 0xE9 must become the same character that the UTF-8 literal spells with
    // two bytes, so file bytes are read as Latin-1 rather than UTF-8.
    EXPECT_EQ(*FirstInputField(QByteArray("Ren\xe9")), QString::fromUtf8("Ren\xc3\xa9"));
}

class Exchange : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built after dir because members are constructed in declaration order; the qxio folder itself
    // is only made in SetUp, so the object exists before its folder does.
    ExchangeDirectory exchange{dir.filePath(QStringLiteral("qxio"))};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("qxio")));
    }
    QString file(const char* name) const { return exchange.filePath(QString::fromLatin1(name)); }
};

TEST_F(Exchange, DefaultDirectoryIsAtTheRootOfTheProgramsDrive)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(ExchangeDirectory::defaultDirectory("C:/Tools/Jump"), "C:\\qxio");
#else
    EXPECT_EQ(ExchangeDirectory::defaultDirectory("/opt/rampscope/bin"), "/qxio");
#endif
    // The fixture's folder differs from the default derived from the working directory, so nothing
    // here writes to a drive root.
    EXPECT_NE(exchange.directory(), ExchangeDirectory::defaultDirectory(QDir::currentPath()));
    EXPECT_EQ(exchange.snapshotPath(), dir.filePath("qxio/snapshot.bmp"));
}

TEST_F(Exchange, SkierNameIsTheFirstField)
{
    write(file("qxskier.nam"), "TestSkier, B\r\n");
    EXPECT_EQ(exchange.readSkierName().value_or("<error>"), "TestSkier");
    write(file("qxskier.nam"), "\"TestSkier, B\"\r\n");
    EXPECT_EQ(exchange.readSkierName().value_or("<error>"), "TestSkier, B");
}

TEST_F(Exchange, SkierNameFailuresCarryTheReason)
{
    // With no name file, the error is a fixed prefix followed by the same reason QFile gives when
    // opening it.
    auto missing = exchange.readSkierName();
    ASSERT_FALSE(missing.has_value());
    QFile probe(file("qxskier.nam"));
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
    EXPECT_FALSE(probe.errorString().isEmpty());
    EXPECT_EQ(missing.error(), "Error while reading SCORIX name file: " + probe.errorString());

    // An empty file opens fine but holds no field, which gets its own reason.
    write(file("qxskier.nam"), "");
    auto empty = exchange.readSkierName();
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error(), "Error while reading SCORIX name file: the file holds no skier name");

    // With the whole folder gone, only the prefix is pinned, since the platform's reason text may
    // vary.
    ASSERT_TRUE(QDir(exchange.directory()).removeRecursively());
    auto noDirectory = exchange.readSkierName();
    ASSERT_FALSE(noDirectory.has_value());
    EXPECT_TRUE(noDirectory.error().startsWith("Error while reading SCORIX name file: "));
}

struct ResultCase {
    ExchangeStatus status;
    const char* metres;
    const char* feet;
    const char* jump;
    const char* skier;
    const char* result;
    const char* raw;
};

class ExchangeLines : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ExchangeLines, MatchTheScoringSystemsLayout)
{
    const ResultCase& c = GetParam();
    // The time is fixed so the raw line's leading hh:mm:ss field can be pinned.
    const ExchangeResult r{c.status, c.metres, c.feet, c.jump, c.skier, QTime(14, 3, 11)};
    EXPECT_EQ(QxResultLine(r), c.result);
    EXPECT_EQ(QxRawLine(r), c.raw);
}

// OK joins status, metres, feet and jump with ", " and passes each field through as given, blanks
// and padding included. Fall and Pass ignore metres and feet, write " 0, 0," and append the jump
// field directly: " 2" gives "Fall, 0, 0, 2", while "4" gives "Pass, 0, 0,4". The raw line puts
// the time, " ,", the skier text up to its first comma, and "," before the result line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExchangeLines,
    ::testing::Values(
        ResultCase{ExchangeStatus::OK, " 45.2", " 148", "1", "TestSkier", "OK,  45.2,  148, 1",
                   "14:03:11 ,TestSkier,OK,  45.2,  148, 1"},
        ResultCase{ExchangeStatus::Fall, "", "", " 2", "TestSkier", "Fall, 0, 0, 2", "14:03:11 ,TestSkier,Fall, 0, 0, 2"},
        ResultCase{ExchangeStatus::Pass, " 45.2", " 148", "4", "Ann", "Pass, 0, 0,4", "14:03:11 ,Ann,Pass, 0, 0,4"},
        ResultCase{ExchangeStatus::OK, "", "", "3", "TestSkier, B", "OK, , , 3", "14:03:11 ,TestSkier,OK, , , 3"},
        ResultCase{ExchangeStatus::OK, "45.2", "148 ", "1", "", "OK, 45.2, 148 , 1", "14:03:11 ,,OK, 45.2, 148 , 1"}));

// Matching is exact and case-sensitive; anything else, including a trailing blank or an empty
// comment, counts as OK.
TEST(ExchangeStatusFromComment, OnlyTheExactWords)
{
    EXPECT_EQ(ExchangeStatusFromComment("Fall"), ExchangeStatus::Fall);
    EXPECT_EQ(ExchangeStatusFromComment("Pass"), ExchangeStatus::Pass);
    EXPECT_EQ(ExchangeStatusFromComment("fall"), ExchangeStatus::OK);
    EXPECT_EQ(ExchangeStatusFromComment("Pass "), ExchangeStatus::OK);
    EXPECT_EQ(ExchangeStatusFromComment(""), ExchangeStatus::OK);
}

TEST_F(Exchange, ResultFileIsReplacedAndRawFileGrows)
{
    const ExchangeResult first{ExchangeStatus::OK, " 45.2", " 148", "1", "TestSkier", QTime(14, 3, 11)};
    const ExchangeResult second{ExchangeStatus::Fall, "", "", " 2", "TestSkier", QTime(14, 5, 0)};
    ASSERT_TRUE(exchange.writeResultFiles(first).has_value());
    ASSERT_TRUE(exchange.writeResultFiles(second).has_value());
    // The result file holds only the latest line, while the raw file keeps every line; both end
    // lines with CRLF.
    EXPECT_EQ(FileBytes(file("qxresult.dst")), "Fall, 0, 0, 2\r\n");
    EXPECT_EQ(FileBytes(file("qxraw.dst")),
              "14:03:11 ,TestSkier,OK,  45.2,  148, 1\r\n14:05:00 ,TestSkier,Fall, 0, 0, 2\r\n");
}

TEST_F(Exchange, MissingDirectoryFailsWithoutCreatingIt)
{
    ASSERT_TRUE(QDir(exchange.directory()).removeRecursively());
    const auto written = exchange.writeResultFiles({ExchangeStatus::OK, " 1", " 3", "1", "A", QTime(1, 2, 3)});
    ASSERT_FALSE(written.has_value());
    // writeFailureMessage is the fixed prefix followed by the error's reason.
    EXPECT_EQ(ExchangeDirectory::writeFailureMessage(written.error()),
              "Error while writing SCORIX result: " + written.error().reason);
    EXPECT_FALSE(written.error().reason.isEmpty());
    // Writing must not create the folder it found missing.
    EXPECT_FALSE(QDir(exchange.directory()).exists());
}

TEST_F(Exchange, RawFileFailureIsReported)
{
    // A directory where qxraw.dst should be: the append fails after the
    // result file was replaced.
    ASSERT_TRUE(QDir(exchange.directory()).mkdir(QStringLiteral("qxraw.dst")));
    const auto written = exchange.writeResultFiles({ExchangeStatus::OK, " 1", " 3", "1", "A", QTime(1, 2, 3)});
    EXPECT_FALSE(written.has_value());
    // The result file is written before the raw append, so it stays replaced even though the whole
    // call reports failure.
    EXPECT_EQ(FileBytes(file("qxresult.dst")), "OK,  1,  3, 1\r\n");
}

struct FlagCase {
    const char* name;
    const char* flag; // nullptr: no flag file
    bool taken;
    const char* after;
    // Whether the picture callback finds a picture; false keeps the flag raised for a later tick.
    bool pictureOnClipboard = true;
};

class ClipboardFlag : public Exchange, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ClipboardFlag, TakesThePictureOnlyWhenReady)
{
    const FlagCase& c = GetParam();
    // A null flag leaves clipflag.txt absent, and that case expects FileBytes to give "<missing>",
    // so polling must not create the file.
    if (c.flag)
        write(file("clipflag.txt"), c.flag);
    int pictures = 0;
    // Counts only successful takes, so pictures shows how often the callback both ran and found a
    // picture.
    const auto takePicture = [&] {
        pictures += c.pictureOnClipboard ? 1 : 0;
        return c.pictureOnClipboard;
    };
    // A flag whose first field is exactly Ready triggers the callback; on success the flag is
    // lowered by rewriting the file as two blanks and CRLF, and on failure the file is left as it
    // was.
    EXPECT_EQ(exchange.pollClipboardFlag(takePicture), c.taken);
    EXPECT_EQ(pictures, c.taken ? 1 : 0);
    EXPECT_EQ(FileBytes(file("clipflag.txt")), c.after);

    // The flag is down now (or never was up, or waits for its picture): the
    // next tick takes nothing.
    EXPECT_FALSE(exchange.pollClipboardFlag(takePicture));
    EXPECT_EQ(pictures, c.taken ? 1 : 0);
}

// Extra fields and quotes around Ready still count; lower case, blank, empty and missing flags
// take nothing.
INSTANTIATE_TEST_SUITE_P(
    Flags, ClipboardFlag,
    ::testing::Values(FlagCase{"Ready", "Ready\r\n", true, "  \r\n"},
                      FlagCase{"ReadyWithFields", "Ready,1,x\r\n", true, "  \r\n"},
                      FlagCase{"Quoted", "\"Ready\"\r\n", true, "  \r\n"},
                      FlagCase{"LowerCase", "ready\r\n", false, "ready\r\n"},
                      FlagCase{"Blanks", "  \r\n", false, "  \r\n"}, FlagCase{"Empty", "", false, ""},
                      FlagCase{"Missing", nullptr, false, "<missing>"},
                      FlagCase{"ReadyBeforeThePicture", "Ready\r\n", false, "Ready\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exchange, ClipboardFlagWithoutDirectoryIsSilent)
{
    ASSERT_TRUE(QDir(exchange.directory()).removeRecursively());
    bool taken = false;
    // The callback sets taken when called, so this proves a missing folder stops the poll before
    // the callback.
    EXPECT_FALSE(exchange.pollClipboardFlag([&] { return taken = true; }));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(QDir(exchange.directory()).exists());
}

// Only the snapshot the supplier left is taken: the folder may be shared,
// and a contact picture saved there is the day's record.
TEST_F(Exchange, DeletesOnlyTheConsumedSnapshot)
{
    // Only the exact name snapshot.bmp is consumed: a different letter case, a longer stem or an
    // extra extension all stay.
    for (const char* name : {"snapshot.bmp", "b.BMP", "Annjump1.bmp", "qxskier.nam", "clipflag.txt", "a.bmp.info"})
        write(file(name), "x");
    exchange.deleteConsumedPictures();
    EXPECT_EQ(QDir(exchange.directory()).entryList(QDir::Files, QDir::Name),
              QStringList({"Annjump1.bmp", "a.bmp.info", "b.BMP", "clipflag.txt", "qxskier.nam"}));

    ASSERT_TRUE(QDir(exchange.directory()).removeRecursively());
    // A second call with no folder does nothing and raises no failure.
    exchange.deleteConsumedPictures(); // nothing to do, no failure
    EXPECT_FALSE(QDir(exchange.directory()).exists());
}

// The exchange folder may not be one of the station's own folders, however
// spelled; the message says which, where it is, and which folder stays in use.
TEST_F(Exchange, TheStationsOwnFoldersAreRefusedSayingWhich)
{
    const QString videos = dir.filePath(QStringLiteral("videos"));
    const QString setups = dir.filePath(QStringLiteral("setups"));
    ASSERT_TRUE(QDir().mkpath(videos) && QDir().mkpath(setups));
    const std::vector<StationFolder> station{{QStringLiteral("video folder"), videos},
                                             {QStringLiteral("set-up files folder"), setups}};
    const QString kept = exchange.directory();
    // The candidate path is compared after resolving ".." and trailing slashes; the message names
    // the clashing folder in native separators and the folder kept in use.
    EXPECT_EQ(ExchangeFolderRefusal(setups + QStringLiteral("/../setups"), station, kept),
              QStringLiteral("The scoring exchange folder cannot be the set-up files folder (%1): the scoring system's "
                             "files are written and removed there, and the station's own files must stay apart from "
                             "them. Choose a folder of its own; the scoring link keeps using %2.")
                  .arg(QDir::toNativeSeparators(setups), QDir::toNativeSeparators(kept)));
    EXPECT_TRUE(ExchangeFolderRefusal(videos + QStringLiteral("/"), station, kept)
                    .value_or(QString())
                    .startsWith(QStringLiteral("The scoring exchange folder cannot be the video folder (")));
    // The folder already in use and an empty choice are not refusals.
    EXPECT_EQ(ExchangeFolderRefusal(kept, station, kept), std::nullopt);
    EXPECT_EQ(ExchangeFolderRefusal(QString(), station, kept), std::nullopt);
}

} // namespace
