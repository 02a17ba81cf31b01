// The list of recordings the operator refused: what is noted, what a removal
// deletes and what it leaves.
#include "video/refusedrecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RefusedList : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString listPath = dir.filePath(QStringLiteral("RefusedRecordings.txt"));
    RefusedRecordings list{listPath};

    QString recording(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4);
        return path;
    }
};

TEST_F(RefusedList, ARecordingIsNotedOnceAndGoesWithItsLine)
{
    const QString a = recording(QStringLiteral("Annjump1.avi"));
    const QString b = recording(QStringLiteral("Bo|Bjump1.avi")); // the separator in a name
    ASSERT_TRUE(list.mark(a));
    ASSERT_TRUE(list.mark(b));
    ASSERT_TRUE(list.mark(a)); // refused again: still one line, now last
    EXPECT_EQ(list.marked(), (QStringList{b, a}));
    EXPECT_EQ(RefusedRecordings(listPath).marked(), (QStringList{b, a})) << "read back by another run";

    // Made read-only, it goes all the same.
    QFile(a).setPermissions(QFileDevice::ReadOwner);
    ASSERT_TRUE(list.remove(a));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(list.marked(), QStringList{b});
    ASSERT_TRUE(list.remove(b));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(listPath)) << "an empty list is no file";

    // A recording that is not there cannot be noted.
    const auto missing = list.mark(dir.filePath(QStringLiteral("Gonejump1.avi")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().reason, QStringLiteral("the recording is not there"));
}

} // namespace
