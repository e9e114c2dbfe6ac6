#pragma once

#include "platform/report/expression.h"

#include <QVector>

namespace kd::report {

// The text of a template object: literal parts and bracketed expressions, as in
// "Cliente: [qrcliente.NOME]" or "[Page#] / [TotalPages#]". Each expression's
// value is shown through the object's display mask.
class TextExpression
{
public:
    TextExpression() = default;

    static TextExpression compile(const QString &text, QString *error = nullptr);

    QString evaluate(const ExpressionScope &scope, const QString &mask = QString()) const;
    // The value of a text that is one bracketed expression and nothing else
    // (a picture's blob, a barcode's data); else the evaluated text.
    QVariant value(const ExpressionScope &scope) const;
    // The text with the value behind it when it is one expression (see Expression::shown);
    // else the evaluated text and no value.
    Expression::Shown shown(const ExpressionScope &scope, const QString &mask) const;
    bool usesName(const QString &name) const;
    // See Expression::collectFields.
    bool collectFields(const QString &dataset, QSet<QString> *fields) const;
    bool isConstant() const;
    // One bracketed expression and nothing else: its text is the value's display text.
    bool isSingleExpression() const
    {
        return m_parts.size() == 1 && m_parts.front().expression.isValid();
    }
    QString source() const { return m_source; }

private:
    struct Part
    {
        QString literal;
        Expression expression;
    };
    QVector<Part> m_parts;
    QString m_source;
};

} // namespace kd::report
