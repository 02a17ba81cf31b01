#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// Keeps out of a text box whose text becomes part of a file name whatever
// cannot be part of one (UnsafeFileNamePiece): typed, pasted or dropped,
// such a piece is not inserted, the operator is told which characters are
// not allowed (through `tell`, once the key has been handled) and types on.
// Text a program puts into the box is not refused here; wherever a file is
// named the same rule is checked again.
void GuardFileNameBox(QLineEdit* box, std::function<void(const QString& message)> tell);
