/*
 * Checks the way from template source to printed text. Expression::compile parses one formula,
 * TextExpression::compile parses literal text with formulas in square brackets, and
 * DisplayFormat::text turns a value into text, with or without a mask. Names in a formula are
 * looked up in an ExpressionScope, here two hash tables with fixed values. Syntax errors come back
 * through the error string.
 */
#include "platform/report/displayformat.h"
#include "platform/report/expression.h"
#include "platform/report/textexpression.h"

#include "support/qtprinters.h"

#include <QDateTime>
#include <QHash>

#include <gtest/gtest.h>

using namespace kd::report;

namespace {

class Scope : public ExpressionScope
{
public:
    QVariant field(const QString &dataset, const QString &field) const override
    {
        // The keys are lower case, so qrcliente.NOME finds its value only if both parts arrive
        // here in lower case. A missing key gives an invalid QVariant, which prints as empty text.
        return fields.value(dataset + '.' + field);
    }
    QVariant name(const QString &identifier) const override { return names.value(identifier); }

    QHash<QString, QVariant> fields{{"qrcliente.nome", "ANA"},
                                    {"qrcliente.limite", 1234.5},
                                    {"qrcliente.tipo", 2},
                                    {"fxrelatorio.linha10", "000123"},
                                    {"qrcliente.vazio", QVariant()}};
    QHash<QString, QVariant> names{{"page#", 2}, {"totalpages#", 3}, {"possuinfe", "S"}};
};

} // namespace

TEST(ExpressionTest, EvaluatesTheTemplateLanguage)
{
    struct Row
    {
        const char *source;
        QString expected;
    };
    // Some rows fix a rule by their result. -TIPO + 1 is (-2) + 1 = -1, so the minus binds to the
    // operand and not to the sum, which would give -3. Copy counts from 1: three characters from
    // position 2 of ABCDEF are BCD. A null field equals '', and a division by zero prints as
    // nothing.
    const Row rows[] = {
        {"qrcliente.NOME", "ANA"},
        {"qrcliente.\"NOME\"", "ANA"},
        {"QRCLIENTE.nome", "ANA"},
        {"fxrelatorio.\"LINHA10\"", "000123"},
        {"'Cliente: ' + qrcliente.NOME", "Cliente: ANA"},
        {"'it''s'", "it's"},
        {"qrcliente.LIMITE * 2", "2469"},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-qrcliente.TIPO + 1", "-1"},
        {"7 / 0", ""},
        {"qrcliente.TIPO = 2", "True"},
        {"qrcliente.TIPO <> 2 or PossuiNFe = 'S'", "True"},
        {"not (qrcliente.LIMITE > 2000) and qrcliente.NOME >= 'A'", "True"},
        {"IIF(qrcliente.TIPO = 2, 'JURIDICA', 'FISICA')", "JURIDICA"},
        {"iif(qrcliente.VAZIO = '', 'sem', 'com')", "sem"},
        {"FormatFloat('#,##0.00', qrcliente.LIMITE)", "1.234,50"},
        {"UpperCase('abc') + LowerCase('DE') + Trim('  f  ')", "ABCdef"},
        {"Copy('ABCDEF', 2, 3) + IntToStr(Length('ABCD'))", "BCD4"},
        {"Page#", "2"},
        {"desconhecido", ""},
    };
    Scope scope;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        QString error;
        const Expression e = Expression::compile(QString::fromUtf8(row.source), &error);
        ASSERT_TRUE(e.isValid()) << error.toStdString();
        EXPECT_EQ(DisplayFormat::text(e.evaluate(scope)), row.expected);
    }
}

TEST(ExpressionTest, SyntaxErrorsAreReported)
{
    // The last source is refused because brackets belong to TextExpression, not to a bare formula.
    for (const char *source : {"1 +", "IIF(1, 2", "'open", "a.", "3 $ 4", "(1", "[Page#]"}) {
        SCOPED_TRACE(source);
        QString error;
        EXPECT_FALSE(Expression::compile(QString::fromUtf8(source), &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(TextExpressionTest, MixesLiteralsAndBracketedExpressions)
{
    Scope scope;
    QString error;
    // The ] inside the quoted '[ok]' must not end the formula, so the search for the closing
    // bracket has to respect quotes.
    const TextExpression t = TextExpression::compile(
        "Cliente: [qrcliente.NOME] - [Page#] / [TotalPages#] [IIF(1 = 1, '[ok]', 'no')]", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(t.evaluate(scope), "Cliente: ANA - 2 / 3 [ok]");
    EXPECT_TRUE(t.usesName("TotalPages#"));
    EXPECT_FALSE(t.usesName("Line#"));

    const TextExpression money = TextExpression::compile("R$ [qrcliente.LIMITE]");
    // The mask reaches the bracketed value only; the literal R$ stays as it is. Without a mask
    // 1234.5 gets no thousands separator and no padded decimals.
    EXPECT_EQ(money.evaluate(scope, "#,##0.00"), "R$ 1.234,50");
    EXPECT_EQ(money.evaluate(scope), "R$ 1234,5");

    TextExpression::compile("[qrcliente.NOME", &error);
    EXPECT_FALSE(error.isEmpty());
}

TEST(DisplayFormatTest, ValuesBecomeTextByKindAndMask)
{
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7, 9));
    struct Row
    {
        QVariant value;
        QString mask;
        QString expected;
    };
    // mm depends on its neighbours: the month in dd/mm/yyyy, but the minutes in hh:mm:ss, where 07
    // and not 03 is expected. Quotes keep the d of 'de' from being read as the day. A numeric mask
    // has no effect on a date or on text.
    const Row rows[] = {
        {QVariant(), "#,##0.00", ""},
        {1234.5, "#,##0.00", "1.234,50"},
        {-0.5, "0.00", "-0,50"},
        {42, "", "42"},
        {2.5, "", "2,5"},
        {QDate(2026, 3, 5), "", "05/03/2026"},
        {moment, "", "05/03/2026 14:07:09"},
        {moment, "dd/mm/yyyy hh:nn", "05/03/2026 14:07"},
        {moment, "d/m/yy", "5/3/26"},
        {moment, "hh:mm:ss", "14:07:09"},
        {moment, "mmmm 'de' yyyy", "março de 2026"},
        {QDate(2026, 3, 5), "#,##0.00", "05/03/2026"},
        {"texto", "#,##0.00", "texto"},
        {QByteArray("blob"), "", "blob"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.value.toString() + " / " + row.mask).toStdString());
        EXPECT_EQ(DisplayFormat::text(row.value, row.mask), row.expected);
    }
}
