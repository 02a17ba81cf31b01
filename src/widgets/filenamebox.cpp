#include "widgets/filenamebox.h"

#include "common/filenamepart.h"

#include <QLineEdit>
#include <QTimer>
#include <QValidator>

#include <optional>
#include <utility>

namespace {

class FileNamePartValidator final : public QValidator {
public:
    FileNamePartValidator(QLineEdit* box, std::function<void(const QString&)> tell)
        : QValidator(box), m_box(box), m_tell(std::move(tell))
    {
        // A text a program sets is validated too, and reaches the box all
        // the same: it was not refused, and is not told as typed.
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (m_refused && m_refused->text == text)
                m_refused.reset();
        });
    }

    State validate(QString& input, int&) const override
    {
        const std::optional<QString> piece = UnsafeFileNamePiece(input);
        if (!piece)
            return Acceptable;
        if (!m_refused)
            QTimer::singleShot(0, m_box, [this] { tellRefused(); });
        m_refused = Refused{input, *piece};
        return Invalid;
    }

private:
    struct Refused {
        QString text; // the box's text as it would have been
        QString piece;
    };

    // After the key: a box shown from inside the box's own edit would
    // interrupt it half done.
    void tellRefused() const
    {
        if (const std::optional<Refused> refused = std::exchange(m_refused, std::nullopt))
            m_tell(FileNamePieceRefusal(refused->piece));
    }

    QLineEdit* m_box;
    std::function<void(const QString&)> m_tell;
    mutable std::optional<Refused> m_refused; // an edit refused and not told yet
};

} // namespace

void GuardFileNameBox(QLineEdit* box, std::function<void(const QString& message)> tell)
{
    box->setValidator(new FileNamePartValidator(box, std::move(tell)));
}
