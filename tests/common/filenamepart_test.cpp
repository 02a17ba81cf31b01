// The one rule for text that becomes part of a file name: what is refused,
// how it is named to the operator, and what a name from a file keeps.
#include "common/filenamepart.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNamePart, WhatCannotBePartOfAFileNameAndWhatAFileNameKeeps)
{
    const struct {
        QString text;
        std::optional<QString> piece;
        QString safe;
    } cases[] = {
        {QStringLiteral("Zoë O'Neil-Smith Jr."), std::nullopt, QStringLiteral("Zoë O'Neil-Smith Jr.")},
        {QStringLiteral("A/B"), QStringLiteral("/"), QStringLiteral("A B")},
        {QStringLiteral("C:\\x"), QStringLiteral("\\"), QStringLiteral("C: x")},
        {QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral(". x")},
        {QStringLiteral("x..y...z"), QStringLiteral(".."), QStringLiteral("x.y.z")},
        {QStringLiteral("A\tB"), QStringLiteral("a control character"), QStringLiteral("A B")},
        {QString(QChar(0x85)) + QStringLiteral("A"), QStringLiteral("a control character"), QStringLiteral(" A")},
        // The first piece is the one named.
        {QStringLiteral("x../y"), QStringLiteral(".."), QStringLiteral("x. y")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnsafeFileNamePiece(c.text), c.piece) << c.text.toStdString();
        EXPECT_EQ(WithoutUnsafeFileNamePieces(c.text), c.safe) << c.text.toStdString();
        EXPECT_FALSE(UnsafeFileNamePiece(c.safe)) << c.safe.toStdString();
    }
}

TEST(FileNamePart, TheOperatorIsToldWhatWasRefusedAndEverythingThatIs)
{
    const QString rule = QStringLiteral(" in this box: its text becomes part of a file name, where \"/\", \"\\\", "
                                        "\"..\" and control characters are not allowed");
    const std::pair<const char*, const char*> cases[] = {
        {"/", "the \"/\" character"}, {"..", "\"..\""}, {"a control character", "a control character"}};
    for (const auto& [piece, named] : cases)
        EXPECT_EQ(FileNamePieceRefusal(QString::fromLatin1(piece)),
                  "Sorry, you cannot use " + QString::fromLatin1(named) + rule);
}

} // namespace
