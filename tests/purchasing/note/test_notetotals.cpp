// The note's typed total, special items, the CFOP state rule and the save's checks and
// questions, on documents in memory (the duplicate test reads the database).
#include "purchasetest.h"

#include "purchasing/note/notesave.h"
#include "purchasing/note/notetotals.h"
#include "support/documentrows.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using purchasing::ColumnRow;
using purchasing::PurchaseNote;
using purchasing::TypedField;

// Builds a row from a braced list of column and value pairs, so a case states just the columns it
// cares about. The pairs are set in list order, so a column given twice would end with its later
// value.
ColumnRow header(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    ColumnRow h;
    for (const auto &[column, v] : values)
        h.set(QString::fromLatin1(column), v);
    return h;
}

// typedNoteTotal writes its two results, CONF_TOTALNOTA and CONF_ICMSREDITO_PERC, back into the
// row. In the first case the withheld 30 joins the 1000 and the ST of 50 stays out, giving 1030,
// and 30 over 150 gives 20 %. Without withheld ICMS the ST counts: 1000 + 50 + 10 + 2 + 3 + 5 =
// 1070, and the percentage is 0.
TEST(TypedNoteTotal, TakesTheWithheldIcmsOrTheStAndTheSpecialPartOfTheFieldLeft)
{
    const struct
    {
        const char *name;
        ColumnRow h;
        // The field just left decides which special amount joins the total. With the same row,
        // leaving the products takes ITEM_ESPECIAL_TOTAL (100 + 12 = 112), while leaving another
        // field takes CONF_ITEM_ESPECIAL (100 + 7 = 107).
        TypedField left;
        double total;
        double percent;
    } cases[] = {
        {"withheld over ICMS",
         header({{"CONF_TOTALPRODUTOS", 1000.0},
                 {"CONF_ICMSRETIDO", 30.0},
                 {"CONF_VALORICMS", 150.0},
                 {"CONF_VALORSUB", 50.0}}),
         TypedField::IcmsRetido, 1030, 20},
        {"ST without withheld",
         header({{"CONF_TOTALPRODUTOS", 1000.0},
                 {"CONF_VALORSUB", 50.0},
                 {"CONF_FRETE", 10.0},
                 {"CONF_SEGURO", 2.0},
                 {"CONF_OUTRAS", 3.0},
                 {"CONF_IPI", 5.0}}),
         TypedField::Other, 1070, 0},
        {"products take the special items' ICMS",
         header({{"CONF_TOTALPRODUTOS", 100.0},
                 {"ITEM_ESPECIAL_TOTAL", 12.0},
                 {"CONF_ITEM_ESPECIAL", 7.0}}),
         TypedField::Produtos, 112, 0},
        {"freight takes the stored special total",
         header({{"CONF_TOTALPRODUTOS", 100.0},
                 {"ITEM_ESPECIAL_TOTAL", 12.0},
                 {"CONF_ITEM_ESPECIAL", 7.0}}),
         TypedField::Other, 107, 0},
        {"discount on the note",
         header(
             {{"CONF_TOTALPRODUTOS", 100.0}, {"CONF_DESCONTO", 15.0}, {"DESCONTO_INCIDENTE", 1}}),
         TypedField::Other, 85, 0},
        {"discount not on the note",
         header(
             {{"CONF_TOTALPRODUTOS", 100.0}, {"CONF_DESCONTO", 15.0}, {"DESCONTO_INCIDENTE", 0}}),
         TypedField::Other, 100, 0},
    };
    // The case is copied rather than bound by reference, because typedNoteTotal changes the row it
    // is given and the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        purchasing::typedNoteTotal(c.h, c.left);
        EXPECT_DOUBLE_EQ(c.h.number(QStringLiteral("CONF_TOTALNOTA")), c.total);
        EXPECT_DOUBLE_EQ(c.h.number(QStringLiteral("CONF_ICMSREDITO_PERC")), c.percent);
    }
}

// Freight has a value of 100 and no base, so the value becomes the base and 12 % of it is 12,00.
// Insurance has a base of 40 and a rate of 10 % but no value, so nothing is worked out for it.
TEST(SpecialItems, AValueWithoutBaseIsItsOwnBaseAndAZeroValueAddsNothing)
{
    PurchaseNote note;
    note.header = header({{"TOTAL_PRODUTOS", 500.0},
                          {"ITEM_FRETE_VALOR", 100.0},
                          {"ITEM_FRETE_BASE", 0.0},
                          {"ITEM_FRETE_ALIQUOTA", 12.0},
                          {"ITEM_SEGURO_VALOR", 0.0},
                          {"ITEM_SEGURO_BASE", 40.0},
                          {"ITEM_SEGURO_ALIQUOTA", 10.0},
                          {"ITEM_SEGURO_ICMS", 1.5}});
    purchasing::specialItems(note);
    const ColumnRow &h = note.header;
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("ITEM_FRETE_BASE")), 100);
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("ITEM_FRETE_ICMS")), 12);
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("ITEM_SEGURO_BASE")), 40);
    // The stored 1,50 survives: 10 % of the base of 40 would have been 4,00, but a zero value
    // leaves the amounts of that special item as they were.
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("ITEM_SEGURO_ICMS")), 1.5);
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("ITEM_ESPECIAL_VALOR")), 100);
    // The special total sums the ICMS amounts, 12,00 + 1,50, and not the values. That is also what
    // the note's total receives: 500 + 13,50 = 513,50, without the freight's own 100.
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("ITEM_ESPECIAL_TOTAL")), 13.5);
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("TOTAL_NOTA")), 513.5);
    // The total kept for display has to agree with TOTAL_NOTA in the header, since both are read
    // afterwards.
    EXPECT_DOUBLE_EQ(note.display.total, 513.5);
}

// The first digit of the CFOP decides: 1 wants supplier and company in the same state, 2 wants
// them in different states, and 3 is accepted here with MG against SP.
TEST(CfopStateRule, AnEntryCfopMatchesTheSuppliersStateGroup)
{
    const struct
    {
        const char *cfop, *supplier, *company;
        bool fits;
    } cases[] = {{"1102", "SP", "SP", true},
                 {"2102", "SP", "SP", false},
                 {"2102", "MG", "SP", true},
                 {"1102", "MG", "SP", false},
                 {"3102", "MG", "SP", true}};
    for (const auto &c : cases) {
        // A CFOP appears in more than one case, so the supplier's state is added to tell a failing
        // case apart. The std::string in the middle is what makes the joining of two char pointers
        // possible.
        SCOPED_TRACE(c.cfop + std::string(" ") + c.supplier);
        EXPECT_EQ(purchasing::cfopFitsStates(QString::fromLatin1(c.cfop),
                                             QString::fromLatin1(c.supplier),
                                             QString::fromLatin1(c.company)),
                  c.fits);
    }
}

// Runs prepareSave against the test database with the user's answers scripted in m_script. The
// verdict tells whether to go on and, when not, which field takes the cursor.
class SaveChecksTest : public PurchaseTest
{
protected:
    // A note of this year whose items sum 1000,00 in products and in total.
    PurchaseNote computed(double typedProducts, double typedTotal)
    {
        PurchaseNote note = newNote();
        note.header.set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 3, 2));
        note.header.set(QStringLiteral("DATA_LANCAMENTO"), QDate(2026, 3, 3));
        note.header.set(QStringLiteral("TOTAL_PRODUTOS"), 1000.0);
        note.header.set(QStringLiteral("TOTAL_NOTA"), 1000.0);
        // The CONF_ columns hold what the user typed and the TOTAL_ columns what the items sum to.
        // The tests vary the typed side and leave the computed one at 1000,00.
        note.header.set(QStringLiteral("CONF_TOTALPRODUTOS"), typedProducts);
        note.header.set(QStringLiteral("CONF_TOTALNOTA"), typedTotal);
        note.display.produtos = note.display.total = 1000;
        return note;
    }
    purchasing::SaveVerdict check(PurchaseNote &note)
    {
        // Today is fixed at 15/03/2026, so the rule on the issue date's year does not depend on
        // the day the tests run. The note goes in by reference because the checks may rewrite its
        // typed totals.
        return purchasing::prepareSave(db(), note, QDate(2026, 3, 15));
    }
};

TEST_F(SaveChecksTest, AProductsDifferenceOfAtMostTenCentsIsNotAsked)
{
    // The last two amounts sit exactly on the limit. As doubles, 1000.10 - 1000 comes out slightly
    // above 0.10, so a bare comparison with 0.10 would ask here.
    for (double typed : {1000.05, 999.90, 1000.10}) {
        SCOPED_TRACE(typed);
        PurchaseNote note = computed(typed, typed);
        EXPECT_TRUE(check(note).proceed);
        // An accepted small difference is settled in favour of the items: the typed amounts are
        // replaced by the computed 1000,00.
        EXPECT_DOUBLE_EQ(note.header.number(QStringLiteral("CONF_TOTALPRODUTOS")), 1000);
        EXPECT_DOUBLE_EQ(note.header.number(QStringLiteral("CONF_TOTALNOTA")), 1000);
    }
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(SaveChecksTest, ALargerDifferenceAsksWithThatDifference)
{
    // The typed note total differs by another amount: the question shows the products'.
    PurchaseNote note = computed(1000.20, 1003.00);
    // Answers are queued before the call that asks, and are used in the order they were given.
    m_script.answer(Button::No);
    const purchasing::SaveVerdict verdict = check(note);
    EXPECT_FALSE(verdict.proceed);
    EXPECT_EQ(verdict.focus, "CONF_TOTALPRODUTOS");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Atenção");
    const QStringList lines = m_script.calls()[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Foi alterado alguma Informação na Nota Fiscal de Entrada");
    // The difference is computed minus typed, 1000,00 - 1000,20 = -0,20. The note totals would
    // have given -3,00.
    EXPECT_EQ(lines[4], "Diferença: R$-0,20");
    // After a No the typed amount is still there for the user to correct, unlike a difference
    // within ten cents, which is overwritten.
    EXPECT_DOUBLE_EQ(note.header.number(QStringLiteral("CONF_TOTALPRODUTOS")), 1000.20);

    // Yes goes on to the IPI, which differs too.
    PurchaseNote ipi = computed(1000.20, 1000.20);
    // Computed IPI of 50 against a typed 40 gives the positive 10,00 of the second question. The
    // Yes answers the products' difference and the No answers this one.
    ipi.header.set(QStringLiteral("IPI"), 50.0);
    ipi.header.set(QStringLiteral("CONF_IPI"), 40.0);
    m_script.answer(Button::Yes);
    m_script.answer(Button::No);
    EXPECT_FALSE(check(ipi).proceed);
    EXPECT_EQ(m_script.calls().last().text,
              "Houve inconsistência no valor total do IPI!\nDiferença: R$10,00\n"
              "Deseja prosseguir com a finalização?");
}

// Each case spoils one column of a note that is otherwise in order, so the message and the field
// to focus can come from that column alone. A code of zeros counts as missing, as it does for the
// company and the number.
TEST_F(SaveChecksTest, EachMissingPieceStopsAtItsField)
{
    const struct
    {
        const char *column;
        QVariant value;
        const char *message;
        const char *focus;
    } cases[] = {
        {"MODELO", QString(), "Favor informar um modelo de documento válido!", "MODELO"},
        {"DATA_EMISSAO", QVariant(), "Data de Emissão Não pode ser em branco, Verifique...",
         "DATA_EMISSAO"},
        {"CODEMPRESA", QStringLiteral("000000"), "Favor informar a empresa!", "CODEMPRESA"},
        {"CODFORNECEDOR", QString(), "Favor informar o fornecedor!", "CODFORNECEDOR"},
        {"NUMERO", QStringLiteral("000000"), "Favor informar o número da nota!", "NUMERO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        PurchaseNote note = computed(1000, 1000);
        note.header.set(QString::fromLatin1(c.column), c.value);
        m_script.answer(Button::Ok);
        const purchasing::SaveVerdict verdict = check(note);
        EXPECT_FALSE(verdict.proceed);
        EXPECT_EQ(verdict.focus, QString::fromLatin1(c.focus));
        // Stops here when no message was shown, because last() may not be called on an empty list.
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.message));
    }
}

TEST_F(SaveChecksTest, AnIssueDateOfAnotherYearIsAskedAndADuplicateRefused)
{
    PurchaseNote old = computed(1000, 1000);
    // 30/12/2025 is under three months before the fixed today, yet the question comes: the year is
    // compared, not the distance in days.
    old.header.set(QStringLiteral("DATA_EMISSAO"), QDate(2025, 12, 30));
    m_script.answer(Button::No);
    EXPECT_EQ(check(old).focus, "DATA_EMISSAO");
    EXPECT_EQ(m_script.calls().last().text, "Data de Emissão fora do ano corrente, Continua?");

    // A stored note with the number and supplier of the notes built by computed(), under another
    // code. It is inserted after the date question, so it plays no part in that one.
    PurchaseNoteRows(db(), QStringLiteral("000900"))
        .number(QStringLiteral("001234"))
        .supplier(QStringLiteral("000012"))
        .insert();
    PurchaseNote twin = computed(1000, 1000);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(check(twin).proceed);
    // The expected text is taken from the writer itself, so the check made before the save and the
    // writer's own refusal must read the same.
    EXPECT_EQ(m_script.calls().last().text, purchasing::PurchaseNoteWriter::duplicateMessage());
    // Another model of the same number is another note.
    PurchaseNote other = computed(1000, 1000);
    other.header.set(QStringLiteral("MODELO"), QStringLiteral("01"));
    EXPECT_TRUE(check(other).proceed);
}

TEST_F(SaveChecksTest, ZeroTotalsAreSavedAsTypedOnlyWhenTheUserSaysSo)
{
    PurchaseNote note = computed(80, 80);
    // One zero total is enough for the question: the computed products remain 1000,00. After the
    // Yes the typed 80,00 stays and is not replaced by the computed amount.
    note.header.set(QStringLiteral("TOTAL_NOTA"), 0.0);
    m_script.answer(Button::Yes);
    EXPECT_TRUE(check(note).proceed);
    EXPECT_EQ(m_script.calls().last().text, "Valor da Nota/Produtos zerado! Deseja prosseguir?");
    EXPECT_DOUBLE_EQ(note.header.number(QStringLiteral("CONF_TOTALPRODUTOS")), 80);
}

} // namespace
} // namespace kd::testing
