// The README and the manual page of rampscope-cli name every box a FIELDS
// file may set: a name the parser takes and no page names is a box nobody
// can find.
#include "grid/gridsetupfields.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString documentText(const char* relativePath)
{
    QFile file(QStringLiteral(RAMPSCOPE_SOURCE_DIR "/") + QLatin1String(relativePath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath;
    return QString::fromUtf8(file.readAll());
}

TEST(CliDocs, EveryFieldsNameIsDocumented)
{
    const QStringList names = GridSetupFields::fieldNames();
    ASSERT_EQ(names.size(), 27);
    const struct {
        const char* path;
        const char* pattern; // %1: the name as it must stand in the page
    } documents[] = {
        {"README.md", "`%1`"},
        // The man page sets each name in bold, as a word of its own.
        {"data/man/rampscope-cli.1", "^\\.B(?:R)? (?:.*[ \"])?%1(?:[ \"]|$)"},
    };
    for (const auto& document : documents) {
        const QString text = documentText(document.path);
        for (const QString& name : names) {
            const QRegularExpression named(QString::fromLatin1(document.pattern).arg(QRegularExpression::escape(name)),
                                           QRegularExpression::MultilineOption);
            EXPECT_TRUE(named.match(text).hasMatch()) << document.path << " does not name " << name.toStdString();
        }
    }
}

} // namespace
