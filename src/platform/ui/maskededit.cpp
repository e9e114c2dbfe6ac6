#include "platform/ui/maskededit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QValidator>

namespace kd::ui {

namespace {

class DigitsOnlyFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false; // editing, moving and Enter keys
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return true;
        }
        return false;
    }
};

// Turns what is typed upper case as it is typed (a validator sees every edit, before the
// text changes, so bindings and signals only ever see the upper-case text).
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

QString maskPattern(MaskKind kind)
{
    switch (kind) {
    case MaskKind::Cep:
        return QStringLiteral("99999-999");
    case MaskKind::Phone:
        return QStringLiteral("(99)9999-9999");
    case MaskKind::Mobile:
        return QStringLiteral("(99)99999-9999");
    case MaskKind::Cpf:
        return QStringLiteral("999.999.999-99");
    case MaskKind::Cnpj:
        return QStringLiteral("99.999.999/9999-99");
    case MaskKind::None:
        break;
    }
    return {};
}

QChar maskSeparator(MaskKind kind)
{
    return kind == MaskKind::Cnpj ? QLatin1Char('/') : QLatin1Char('-');
}

QString formatMaskText(const QString &mask, const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    QString result;
    int next = 0;
    for (const QChar m : mask) {
        if (m == QLatin1Char('9'))
            result += next < digits.size() ? digits.at(next++) : QLatin1Char(' ');
        else
            result += m;
    }
    return result;
}

QString formatOnLeave(MaskKind kind, const QString &text)
{
    if (kind == MaskKind::None || text.isEmpty() || text.contains(maskSeparator(kind)))
        return text;
    const QString mask = maskPattern(kind);
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    // A number short of its digits is kept as its digits: a mask with blanks in it
    // ("123  -") is no number at all, and the digits can still be completed.
    if (digits.size() < mask.count(QLatin1Char('9')))
        return digits;
    return formatMaskText(mask, text);
}

void makeDigitsOnly(QLineEdit *edit)
{
    edit->installEventFilter(new DigitsOnlyFilter(edit));
}

void makeUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

MaskedEdit::MaskedEdit(MaskKind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
}

void MaskedEdit::applyMask()
{
    const QString formatted = formatOnLeave(m_kind, text());
    if (formatted != text())
        setText(formatted);
}

void MaskedEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving for another window (a message box, a look-up) is not leaving the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        applyMask();
    QLineEdit::focusOutEvent(event);
}

} // namespace kd::ui
