/*
 * Takes an invoice through the whole chain, from the draft loaded and changed, through the
 * computed save and the writer, to the XML built from the same database, and checks that one total
 * survives all of it.
 */
#include "../nfebuild/buildfixture.h"

#include "invoicing/legacy/legacysave.h"

#include <QRegularExpression>

namespace kd::invoicing::test {
namespace {

// The stored invoice saved again by the legacy save (a discount of 10,00 apportioned, three
// instalments, cash) builds a schema-valid NF-e whose vNF is the stored TOTAL_NOTA.
TEST_F(NFeBuildTest, ALegacySaveGivesANoteWhoseTotalIsTheStoredInvoices)
{
    LegacyInvoiceDraft d = LegacyInvoiceDraft::load(db(), QStringLiteral("000001"));
    ASSERT_FALSE(d.header.isEmpty());
    d.setText(QStringLiteral("CFOP"), QStringLiteral("6102"));
    d.setNumber(QStringLiteral("DESCONTO"), 10);
    d.setText(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S"));
    d.instalments = equalInstalments(d.totalNota(), 3, QDate(2026, 3, 10),
                                     d.text(QStringLiteral("NUMERO")));
    LegacySaveResult save = computeLegacySave(d, {});
    ASSERT_FALSE(save.failure) << save.failure->message.toStdString();
    LegacyPayment cash;
    cash.dinheiro = save.draft.number(QStringLiteral("TOTAL_NOTA"));
    cash.total = cash.dinheiro;
    save.payment = cash;
    // Stands in for the generator of codes: the counter is raised before use, so the first code
    // handed out is 000501, padded to six digits.
    int next = 500;
    LegacyInvoiceWriter(db(), [&next](const QString &) {
        return QString::number(++next).rightJustified(6, QLatin1Char('0'));
    }).write(save, QStringLiteral("000057"));

    const double stored = db::scalar(db(),
                                     QStringLiteral(
                                         "select TOTAL_NOTA from c000061 where CODIGO = '000001'"))
                              .toDouble();
    EXPECT_DOUBLE_EQ(stored, 190);
    const QString xml = build();
    const QRegularExpressionMatch vnf
        = QRegularExpression(QStringLiteral("<vNF>([^<]*)</vNF>")).match(xml);
    ASSERT_TRUE(vnf.hasMatch());
    // The XML is compared as text, so the stored total is written the way the note has it, with a
    // point and two decimals: 190.00.
    EXPECT_EQ(vnf.captured(1), QString::number(stored, 'f', 2));
    EXPECT_EQ(signAndValidate(), QString());
}

} // namespace
} // namespace kd::invoicing::test
