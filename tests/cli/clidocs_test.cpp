// The README and the manual page of rampscope-cli name every box a FIELDS
// file may set: a name the parser takes and no page names is a box nobody
// can find.
#include "grid/gridsetupfields.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(CliDocs, EveryFieldsNameIsDocumented)
{
    const QStringList names = GridSetupFields::fieldNames();
    ASSERT_EQ(names.size(), 27);
    // The man page sets each name in bold, as a word of its own.
    for (const auto& [path, pattern] :
         {std::pair{"README.md", "`%1`"}, {"data/man/rampscope-cli.1", "^\\.BR? (?:.*[ \"])?%1(?:[ \"]|$)"}}) {
        QFile file(QStringLiteral(RAMPSCOPE_SOURCE_DIR "/") + QLatin1String(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& name : names) {
            const QRegularExpression named(QString::fromLatin1(pattern).arg(QRegularExpression::escape(name)),
                                           QRegularExpression::MultilineOption);
            EXPECT_TRUE(named.match(text).hasMatch()) << path << " does not name " << name.toStdString();
        }
    }
}
