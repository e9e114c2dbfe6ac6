#pragma once

#include <QLineEdit>
#include <QString>

namespace kd::ui {

// The stored forms of Brazilian numbers that register fields apply when they are left.
enum class MaskKind {
    None,
    Cep,    // "99999-999"
    Phone,  // "(99)9999-9999"
    Mobile, // "(99)99999-9999"
    Cpf,    // "999.999.999-99"
    Cnpj,   // "99.999.999/9999-99"
};

// The mask of a kind, "9" standing for a digit; empty for None.
QString maskPattern(MaskKind kind);
// The character whose presence shows that the text is already formatted.
QChar maskSeparator(MaskKind kind);

// The digits of text put into the "9" positions of mask, the other characters of the mask
// kept; digits beyond the mask are dropped and missing ones left blank.
QString formatMaskText(const QString &mask, const QString &text);

// What a field of that kind stores when it is left: a non-empty text still lacking the
// kind's separator comes out formatted when it holds the mask's digits, as its digits alone
// when it holds fewer; any other text stays as typed.
QString formatOnLeave(MaskKind kind, const QString &text);

// Only digits can be typed into the edit (editing and Enter keys still work).
void makeDigitsOnly(QLineEdit *edit);
// What is typed into the edit turns upper case at once.
void makeUpperCase(QLineEdit *edit);

// A line edit that applies its mask on leaving (formatOnLeave). The formatted text goes
// through setText, so a data binding writes it to its field.
class MaskedEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MaskedEdit(MaskKind kind = MaskKind::None, QWidget *parent = nullptr);

    MaskKind maskKind() const { return m_kind; }
    void setMaskKind(MaskKind kind) { m_kind = kind; }

    // What leaving the field does; public so that behaviour runs without a screen.
    void applyMask();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    MaskKind m_kind;
};

} // namespace kd::ui
