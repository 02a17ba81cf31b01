#pragma once

#include <QString>

#include <optional>

// A text the operator types that becomes part of a file name (a skier's
// name, a jump number): the station names its recordings and pictures
// directory + text + "jump" + number, so a separator or ".." would put the
// file in another folder, and a control character makes a name no one can
// type again. One rule for every box and every place a file is named.

// The first piece of `text` that cannot be part of a file name, as the
// operator is told it: "/", "\", ".." or "a control character". Nothing when
// the whole text can be.
std::optional<QString> UnsafeFileNamePiece(const QString& text);

// What the operator is told when `piece` (an answer of UnsafeFileNamePiece)
// is refused, naming every kind of piece that is not allowed.
QString FileNamePieceRefusal(const QString& piece);
inline const QString fileNamePieceRefusalTitle = QStringLiteral("Input Error");

// The text with every such piece made harmless, for a name that reaches a
// box from a file rather than the keyboard: separators and control
// characters become blanks, and runs of points shrink to one.
QString WithoutUnsafeFileNamePieces(const QString& text);
