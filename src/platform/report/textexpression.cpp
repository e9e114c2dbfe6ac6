/*
 * Splits a template text once into literal and expression parts, then renders it by walking those
 * parts against a scope. A part counts as an expression when its expression is valid and as
 * literal text otherwise, and the methods that evaluate rely on that test.
 */
#include "platform/report/textexpression.h"

#include "platform/report/displayformat.h"

namespace kd::report {

// A failure returns an empty object, without even the source, and so does an empty text apart from
// its error. `error` is written only on failure, so the caller should pass it in empty to tell the
// two apart.
TextExpression TextExpression::compile(const QString &text, QString *error)
{
    TextExpression t;
    t.m_source = text;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != '[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching bracket, skipping quoted text inside the expression.
        int depth = 1, j = i + 1;
        QChar quote;
        while (j < text.size() && depth > 0) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == '\'' || d == '"') {
                // Only the same quote character closes the quoted text, so the bracket in [a +
                // ']'] does not end the expression.
                quote = d;
            } else if (d == '[') {
                ++depth;
            } else if (d == ']') {
                --depth;
            }
            ++j;
        }
        if (depth > 0) {
            if (error)
                *error = QStringLiteral("\"[\" without \"]\" in \"%1\"").arg(text);
            return TextExpression();
        }
        // j stands one past the closing bracket. In "A[b]" i is 1 and j is 4, so one character is
        // taken from position 2: "b".
        const QString inner = text.mid(i + 1, j - i - 2);
        QString exprError;
        Expression e = Expression::compile(inner, &exprError);
        if (!e.isValid()) {
            if (error)
                *error = QStringLiteral("[%1]: %2").arg(inner, exprError);
            return TextExpression();
        }
        // Empty literals are left out, so "[x]" gives exactly one part, which isSingleExpression()
        // depends on.
        if (!literal.isEmpty())
            t.m_parts.append({literal, Expression()});
        literal.clear();
        t.m_parts.append({QString(), e});
        i = j;
    }
    if (!literal.isEmpty())
        t.m_parts.append({literal, Expression()});
    return t;
}

// The one mask applies to every expression value; literals are copied as they are.
QString TextExpression::evaluate(const ExpressionScope &scope, const QString &mask) const
{
    QString out;
    for (const Part &p : m_parts) {
        if (p.expression.isValid())
            out += DisplayFormat::text(p.expression.evaluate(scope), mask);
        else
            out += p.literal;
    }
    return out;
}

QVariant TextExpression::value(const ExpressionScope &scope) const
{
    // Returns the value with its own type, before any formatting turns it into text.
    if (m_parts.size() == 1 && m_parts[0].expression.isValid())
        return m_parts[0].expression.evaluate(scope);
    return evaluate(scope);
}

Expression::Shown TextExpression::shown(const ExpressionScope &scope, const QString &mask) const
{
    if (isSingleExpression())
        return m_parts.front().expression.shown(scope, mask);
    return {evaluate(scope, mask), QVariant(), QString()};
}

bool TextExpression::usesName(const QString &name) const
{
    for (const Part &p : m_parts) {
        if (p.expression.usesName(name))
            return true;
    }
    return false;
}

// Stops at the first part that reports false; `fields` may by then hold names from earlier parts.
bool TextExpression::collectFields(const QString &dataset, QSet<QString> *fields) const
{
    for (const Part &p : m_parts) {
        if (!p.expression.collectFields(dataset, fields))
            return false;
    }
    return true;
}

// True for an empty text as well, since it has no parts.
bool TextExpression::isConstant() const
{
    for (const Part &p : m_parts) {
        if (p.expression.isValid())
            return false;
    }
    return true;
}

} // namespace kd::report
