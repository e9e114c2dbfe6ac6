/*
 * Checks the computation of a legacy save and the splitting of instalments on drafts built in
 * memory, without a database. A test fills a draft through the two helpers, passes it to
 * computeLegacySave and reads the outcome from the returned result: a failure with its message, or
 * a new draft with the header and items recalculated. That returned draft can be saved again,
 * which is how the apportioning is shown to be stable. The instalment functions need no draft,
 * only a total, a date and a document number.
 */
#include "invoicing/legacy/legacysave.h"
#include "platform/text/money.h"

#include <gtest/gtest.h>

namespace kd::invoicing {
namespace {

// One unit, so the unit price, subtotal and total are all the same amount. A base above zero makes
// the item taxed at 18 %, as 100 gives an ICMS of 18; the default base of 0 leaves rate, base and
// tax at zero.
InvoiceItem pricedItem(double subtotal, double base = 0, const char *csosn = "")
{
    InvoiceItem i;
    i.codproduto = QStringLiteral("000040");
    i.qtde = 1;
    i.unitario = subtotal;
    i.subtotal = subtotal;
    i.total = subtotal;
    i.icms = base > 0 ? 18 : 0;
    i.baseCalculo = base;
    i.valorIcms = base * 0.18;
    i.csosn = QString::fromLatin1(csosn);
    return i;
}

// Fills each column that HeaderChecksStopInTheFormsOrder finds required, so a save of this draft
// is stopped only by what a test spoils afterwards. The items are put in with position -1 and keep
// the order of the list, which the checks by index rely on.
LegacyInvoiceDraft headerWith(const QList<InvoiceItem> &items)
{
    LegacyInvoiceDraft d = LegacyInvoiceDraft::fresh(
        [](const QString &) { return QStringLiteral("000777"); });
    for (const auto &[c, v] : {std::pair{"CODCLIENTE", "000001"}, std::pair{"CFOP", "5102"},
                               std::pair{"NUMERO", "000123"}, std::pair{"MODELO_NF", "55"},
                               std::pair{"CODFILIAL", "000001"}})
        d.setText(QString::fromLatin1(c), QString::fromLatin1(v));
    d.header.insert(QStringLiteral("DATA"), QDate(2027, 1, 10));
    for (const InvoiceItem &i : items)
        d.putItem(i, -1);
    return d;
}

double money(const LegacyInvoiceDraft &d, const char *column)
{
    return d.number(QString::fromLatin1(column));
}

// The header discount goes over the items by their subtotals, in cents with the remainder on
// the last item; the header total follows; a second save of the result changes nothing.
TEST(LegacyInvoiceSave, TheDiscountIsApportionedInCentsAndASecondSaveKeepsIt)
{
    struct Case
    {
        QList<double> subtotals;
        double desconto;
        QList<double> shares;
        double total;
    };
    // Second case: 10 x 10 / 30 is 3.333, so the first two items take 3.33 and the last takes what
    // is left, 3.34. Third case: the item of 0.01 would bear 0.000005 of the 0.05, which rounds to
    // 0, and the last item takes it all.
    const Case cases[] = {{{30, 70}, 10, {3, 7}, 90},
                          {{10, 10, 10}, 10, {3.33, 3.33, 3.34}, 20},
                          {{0.01, 99.99}, 0.05, {0, 0.05}, 99.95}};
    for (const Case &c : cases) {
        QList<InvoiceItem> items;
        for (double s : c.subtotals)
            items << pricedItem(s);
        LegacyInvoiceDraft d = headerWith(items);
        d.setNumber(QStringLiteral("DESCONTO"), c.desconto);
        d.recomputeTotal();
        LegacySaveResult r = computeLegacySave(d, {});
        ASSERT_FALSE(r.failure);
        for (int k = 0; k < c.shares.size(); ++k) {
            EXPECT_DOUBLE_EQ(r.draft.items[k].desconto, c.shares[k]) << c.desconto << " " << k;
            EXPECT_DOUBLE_EQ(r.draft.items[k].total, c.subtotals[k] - c.shares[k]);
        }
        EXPECT_DOUBLE_EQ(money(r.draft, "DESCONTO"), c.desconto);
        EXPECT_DOUBLE_EQ(money(r.draft, "TOTAL_NOTA"), c.total);
        EXPECT_EQ(r.movimento, 99); // the box is not ticked in a fresh draft without config

        // The saved draft's items already carry their shares, so a save that took the discount
        // from the item totals once more, or moved the odd cent, would differ here.
        LegacySaveResult again = computeLegacySave(r.draft, {});
        EXPECT_EQ(again.draft.header, r.draft.header);
        for (int k = 0; k < c.shares.size(); ++k)
            EXPECT_DOUBLE_EQ(again.draft.items[k].desconto, c.shares[k]);
    }
}

// Freight goes only to the taxed items' bases (n counts every item); a tax substitute stores
// no ICMS; the Simples flag picks the texts.
TEST(LegacyInvoiceSave, BasesTakeTheFreightShareOfTaxedItemsAndSimplesTextsFollowTheCsosn)
{
    LegacyInvoiceDraft d = headerWith(
        {pricedItem(100, 100), pricedItem(100, 100), pricedItem(100)});
    d.setNumber(QStringLiteral("FRETE"), 30);
    d.recomputeTotal();
    LegacySaveResult r = computeLegacySave(d, {});
    // The freight of 30 over three items is 10 each. The two taxed items become 110 each, a base
    // of 220 and 39.60 of ICMS at 18 %; the third item's 10 enters no base, though the total takes
    // the whole freight: 300 + 30 = 330.
    EXPECT_DOUBLE_EQ(money(r.draft, "BASE_CALCULO"), 220);
    EXPECT_DOUBLE_EQ(money(r.draft, "VALOR_ICMS"), 39.6);
    EXPECT_DOUBLE_EQ(money(r.draft, "TOTAL_NOTA"), 330);
    LegacySaveSettings substituto;
    substituto.substituto = true;
    // Computed again from d and not from the previous result, so the zeros come from the setting
    // alone.
    r = computeLegacySave(d, substituto);
    EXPECT_DOUBLE_EQ(money(r.draft, "BASE_CALCULO"), 0);
    EXPECT_DOUBLE_EQ(money(r.draft, "VALOR_ICMS"), 0);

    struct Case
    {
        QList<const char *> csosns;
        int s;
        QString inf2, inf3, inf4;
    };
    const QString lc = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ISS E DE IPI");
    // The pair 201 and 101 gives flag 2 and the texts with figures: 2.5 % of the two items of 100
    // is R$ 5,00. With 102 beside the 201 the flag falls to 1 and the credit text has no amount;
    // two 102 give 0 and only INF2 changes.
    const Case cases[] = {
        {{"201", "101"},
         2,
         lc,
         QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 5,00"),
         QStringLiteral("CORRESPONDENTE A 2,50 %, NOS TERMOS DO ART. 23 DA LC 123/2006")},
        {{"201", "102"},
         1,
         lc,
         QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS,NOS TERMOS DO ART.23 DA LC "
                        "123/2006"),
         QStringLiteral("kept")},
        {{"102", "102"},
         0,
         QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI"),
         QStringLiteral("kept"),
         QStringLiteral("kept")},
    };
    LegacySaveSettings simples;
    simples.optanteSimples = true;
    // This rate is the one the credit text prints, as 2,50 %, and the one its amount is worked out
    // with.
    simples.iss = 2.5;
    for (const Case &c : cases) {
        LegacyInvoiceDraft s = headerWith(
            {pricedItem(100, 0, c.csosns[0]), pricedItem(100, 0, c.csosns[1])});
        // A marker is put in both texts beforehand, so the cases that expect "kept" prove the save
        // leaves the text alone rather than clearing it.
        s.setText(QStringLiteral("INF3"), QStringLiteral("kept"));
        s.setText(QStringLiteral("INF4"), QStringLiteral("kept"));
        const LegacySaveResult out = computeLegacySave(s, simples);
        EXPECT_EQ(out.simples, c.s);
        EXPECT_EQ(out.draft.text(QStringLiteral("INF1")),
                  QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL"));
        EXPECT_EQ(out.draft.text(QStringLiteral("INF2")), c.inf2);
        EXPECT_EQ(out.draft.text(QStringLiteral("INF3")), c.inf3);
        EXPECT_EQ(out.draft.text(QStringLiteral("INF4")), c.inf4);
    }
}

TEST(LegacyInvoiceSave, HeaderChecksStopInTheFormsOrder)
{
    struct Case
    {
        const char *column;
        QVariant value;
        const char *message;
    };
    // Each case spoils one column of an otherwise complete header, so the message can only be that
    // column's. A code of zeros counts as missing for the customer and the branch, just as an
    // empty text or a null date does for the others.
    const Case cases[] = {{"CODCLIENTE", QStringLiteral("000000"), "Favor informar o cliente!"},
                          {"CFOP", QString(), "Favor informar o CFOP!"},
                          {"NUMERO", QString(), "Favor informar o numero!"},
                          {"MODELO_NF", QString(), "Favor informar o modelo!"},
                          {"DATA", QDate(), "Favor informar a data de Emissão!"},
                          {"CODFILIAL", QStringLiteral("000000"), "Favor informar a filial!"}};
    for (const Case &c : cases) {
        LegacyInvoiceDraft d = headerWith({pricedItem(10)});
        d.header.insert(QString::fromLatin1(c.column), c.value);
        const LegacySaveResult r = computeLegacySave(d, {});
        // Stops when there is no failure, since the message is read through the optional on the
        // next line.
        ASSERT_TRUE(r.failure) << c.column;
        // Read as UTF-8 because one message has an accent, in "Emissão", which Latin-1 would
        // garble.
        EXPECT_EQ(r.failure->message, QString::fromUtf8(c.message));
    }
}

// Equal parts in cents with the remainder last, a month apart with the month's last day when
// shorter; a condition's days, percentages and interest; the difference shown.
TEST(LegacyInvoiceInstalments, EqualPartsAndConditionsInCentsWithTheirDueDates)
{
    const QList<QVariantMap> equal = equalInstalments(100, 3, QDate(2027, 1, 31),
                                                      QStringLiteral("000123"));
    ASSERT_EQ(equal.size(), 3);
    const double values[] = {33.33, 33.33, 33.34};
    // The months are counted from the starting date and not from the due date before: 31 January
    // gives 28 February and then 31 March, where a month added to 28 February would give 28 March.
    const QDate dues[] = {QDate(2027, 2, 28), QDate(2027, 3, 31), QDate(2027, 4, 30)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(equal[k].value(QStringLiteral("VALOR")).toDouble(), values[k]);
        EXPECT_EQ(equal[k].value(QStringLiteral("VENCIMENTO")).toDate(), dues[k]);
        EXPECT_EQ(equal[k].value(QStringLiteral("NUMERO")).toString(),
                  QStringLiteral("0%1").arg(k + 1));
        EXPECT_EQ(equal[k].value(QStringLiteral("TIPO")).toString(), QStringLiteral("DUPLICATA"));
    }

    // The first two figures of a condition are its days and its percentage. Here the days are
    // calendar days and not months: 10 January plus 30 is 9 February, and plus 60 is 11 March, as
    // February 2027 has 28 days.
    const QList<QVariantMap> cond = conditionInstalments(
        100, {{30, 50, 0, {}}, {60, 50, 0, {}}}, QDate(2027, 1, 10), QStringLiteral("000123"));
    ASSERT_EQ(cond.size(), 2);
    EXPECT_EQ(cond[0].value(QStringLiteral("VENCIMENTO")).toDate(), QDate(2027, 2, 9));
    EXPECT_EQ(cond[1].value(QStringLiteral("VENCIMENTO")).toDate(), QDate(2027, 3, 11));
    EXPECT_DOUBLE_EQ(cond[1].value(QStringLiteral("VALOR")).toDouble(), 50.0);
    EXPECT_EQ(cond[0].value(QStringLiteral("DOCUMENTO")).toString(), QStringLiteral("000123/1"));
    EXPECT_EQ(cond[1].value(QStringLiteral("DOCUMENTO")).toString(), QStringLiteral("000123/2"));
    const QList<QVariantMap> juros = conditionInstalments(
        100, {{30, 50, 2, {}}}, QDate(2027, 1, 10), QStringLiteral("000123"));
    // The third figure is interest on the instalment itself: 50 % of 100 is 50, and 2 % on that
    // makes 51.
    EXPECT_DOUBLE_EQ(juros[0].value(QStringLiteral("VALOR")).toDouble(), 51.0);

    const auto parts = [](double a, double b) {
        return QList<QVariantMap>{{{QStringLiteral("VALOR"), a}}, {{QStringLiteral("VALOR"), b}}};
    };
    // A difference of 0.05 is shown as none, while 0.20 is shown in full. With no instalments at
    // all the answer is 0, not the whole total.
    EXPECT_DOUBLE_EQ(instalmentDifference(100, parts(50, 49.95)), 0);
    EXPECT_DOUBLE_EQ(instalmentDifference(100, parts(50, 49.80)), 0.2);
    EXPECT_DOUBLE_EQ(instalmentDifference(100, {}), 0);

    // An instalment under a cent is refused by the one split, not made negative.
    try {
        // A twelfth of 0.10 is less than one cent, so the call must throw; reaching the next line
        // is itself the failure.
        equalInstalments(0.10, 12, QDate(2027, 1, 31), QStringLiteral("000123"));
        ADD_FAILURE() << "0,10 in 12 split";
    } catch (const text::SplitRefused &refused) {
        // The expected text is taken from an exception built with the same amount and count, so
        // the test checks which split was refused without repeating the wording.
        EXPECT_EQ(refused.text(), text::SplitRefused(text::Money(0.10), 12).text());
    }
}

} // namespace
} // namespace kd::invoicing
