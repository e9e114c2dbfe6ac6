/*
 * Checks the window that creates several instalments at once: how the total is split and dated,
 * when saving is refused and what is written. The helper entry() builds a window with 100.00 in
 * three already generated, and fill() enters the fields in the order a user would and ends with
 * gerar(). Tests then change a row or a field and call gravar(), which either writes the grid to
 * C000049 or shows a message and writes nothing. Refusals need an answer queued in m_script before
 * the call that shows the message.
 */
#include "receivables/documents/tfrmcontasreceber_ficha_varios.h"

#include "documentsworkstation.h"
#include "platform/ui/datebox.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

using kd::receivables::documents::Tfrmcontasreceber_ficha_varios;

namespace {

class SeveralInstalmentsTest : public kd::testing::DocumentsWorkstation
{
protected:
    void SetUp() override
    {
        DocumentsWorkstation::SetUp();
        // Replaces the cash log-in with one that grants access and notes what was asked, so the
        // test can check the request without a dialog.
        m_frame->autentica_caixa = [this](QWidget *, const QString &funcao, int nivel) {
            cashLogIns << funcao + QLatin1Char('/') + QString::number(nivel);
            return true;
        };
        // The region comes from the customer and has to turn up in the new instalments.
        sql(QStringLiteral("UPDATE C000007 SET CODREGIAO = '000003' WHERE CODIGO = '000007'"));
        setCounter(QStringLiteral("000049"), QStringLiteral("C000049"), 500);
    }

    // Bypasses the receivables window, so the cash log-in recorded in cashLogIns is not involved.
    // The caller owns the window and may fill it again.
    std::unique_ptr<Tfrmcontasreceber_ficha_varios> entry()
    {
        auto w = std::make_unique<Tfrmcontasreceber_ficha_varios>(
            *m_modulo, [this](const QString &f, int n) { return m_access.autentica(f, n); },
            &m_forms);
        fill(*w, 100, 3, QDate(2026, 1, 31));
        return w;
    }

    static void fill(Tfrmcontasreceber_ficha_varios &w, double total, int count,
                     const QDate &emissao)
    {
        w.findChild<kd::ui::DateBox *>(QStringLiteral("eemissao"))->setDate(emissao);
        w.findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("7"));
        // QLineEdit::setText does not emit editingFinished, so leaving the field is imitated by
        // hand. The lookup turns the typed 7 into 000007 and shows the name.
        w.customerLeft();
        w.findChild<QLineEdit *>(QStringLiteral("evenda"))->setText(QStringLiteral("000777"));
        w.findChild<QComboBox *>(QStringLiteral("combotipo"))
            ->setCurrentText(QStringLiteral("CARTEIRA"));
        w.findChild<QDoubleSpinBox *>(QStringLiteral("RVALOR"))->setValue(total);
        w.findChild<QLineEdit *>(QStringLiteral("eqtde"))->setText(QString::number(count));
        // Comes last, because the plan is made from the values entered above.
        w.gerar();
    }

    // Column 2 holds the amount. The row must already have been generated, since item() returns
    // null for an empty cell. Changing the text also updates RTOTAL.
    static void setValue(Tfrmcontasreceber_ficha_varios &w, int row, const QString &value)
    {
        w.findChild<QTableWidget *>(QStringLiteral("wwDBGrid1"))->item(row, 2)->setText(value);
    }

    // The casts reduce timestamps to dates and give amounts with a decimal point, so the result
    // can be compared as text. The order by code makes it repeatable.
    QString written()
    {
        return rows(QStringLiteral("SELECT CODIGO, CODVENDA, CODCLIENTE, CODREGIAO, "
                                   "CAST(DATA_EMISSAO AS DATE), CAST(DATA_VENCIMENTO AS DATE), "
                                   "CAST(VALOR_ORIGINAL AS DOUBLE PRECISION), "
                                   "CAST(VALOR_ATUAL AS DOUBLE PRECISION), DOCUMENTO, TIPO, "
                                   "SITUACAO FROM C000049 ORDER BY CODIGO"));
    }

    // One entry for each request, as function/level, for example "Incluir Conta/0".
    QStringList cashLogIns;
};

} // namespace

TEST_F(SeveralInstalmentsTest, AHundredInThreeMonthsFromTheReceivablesWindow)
{
    auto receivables = openReceivables();
    bool acted = false;
    whenOpened<Tfrmcontasreceber_ficha_varios>([&](Tfrmcontasreceber_ficha_varios &w) {
        acted = true;
        fill(w, 100, 3, QDate(2026, 1, 31));
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lnome"))->text(),
                  QStringLiteral("MARIA DA SILVA"));
        const auto rows = w.rows();
        ASSERT_EQ(rows.size(), 3);
        // Each date is counted in months from the issue date and cut to the length of the month.
        // Counting on from 28 February instead would give 28 March, not the 31st.
        const QList<QDate> due{{2026, 2, 28}, {2026, 3, 31}, {2026, 4, 30}};
        const QList<double> values{33.33, 33.33, 33.34};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].vencimento, due[i]);
            EXPECT_EQ(rows[i].valor, values[i]);
            EXPECT_EQ(rows[i].documento, QStringLiteral("000777/%1").arg(i + 1));
        }
        EXPECT_EQ(w.findChild<QDoubleSpinBox *>(QStringLiteral("RTOTAL"))->value(), 100.00);
        EXPECT_TRUE(w.gravar());
    });
    auto *include = receivables->findChild<QPushButton *>(QStringLiteral("bincluir"));
    // The entry is found by its text and triggered directly, without opening the menu. If the text
    // changes, nothing is triggered and the check of acted below fails.
    for (QAction *action : include->menu()->actions())
        if (action->text() == QStringLiteral("Várias Parcelas"))
            action->trigger();
    ASSERT_TRUE(acted);
    EXPECT_EQ(cashLogIns, QStringList{QStringLiteral("Incluir Conta/0")});
    // Each instalment takes a code of its own from the counter, 500 to 502, with the suffix /INC.
    // They are held together by CODVENDA and the document number.
    EXPECT_EQ(written(),
              QStringLiteral("000500/INC|000777|000007|000003|2026-01-31|2026-02-28|33.33|33.33|"
                             "000777/1|CARTEIRA|1 "
                             "000501/INC|000777|000007|000003|2026-01-31|2026-03-31|33.33|33.33|"
                             "000777/2|CARTEIRA|1 "
                             "000502/INC|000777|000007|000003|2026-01-31|2026-04-30|33.34|33.34|"
                             "000777/3|CARTEIRA|1"));
    EXPECT_EQ(receivables->list().rows().size(), 3); // filtered again
}

TEST_F(SeveralInstalmentsTest, ARowChangedByMoreThanFiveCentsIsRefused)
{
    struct Case
    {
        const char *last;
        double total;
        bool saves;
    };
    // The other two rows stay at 33.33, so the sums are 100.04, 100.06 and 99.94 against 100.00.
    // Four cents pass, while six cents are refused in either direction.
    for (const Case c : {Case{"33,38", 100.04, true}, Case{"33,40", 100.06, false},
                         Case{"33,28", 99.94, false}}) {
        SCOPED_TRACE(c.last);
        // Empties the table, since the saved first case would otherwise spoil the counts of the
        // later ones.
        sql(QStringLiteral("DELETE FROM C000049"));
        auto w = entry();
        setValue(*w, 2, QString::fromLatin1(c.last));
        EXPECT_EQ(w->findChild<QDoubleSpinBox *>(QStringLiteral("RTOTAL"))->value(), c.total);
        if (!c.saves)
            m_script.answer(kd::dialogs::Button::Ok);
        // Calls pile up over the loop, so the check is for one more message than before, not for a
        // fixed number.
        const int before = int(m_script.calls().size());
        EXPECT_EQ(w->gravar(), c.saves);
        if (c.saves) {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 3);
        } else {
            ASSERT_EQ(m_script.calls().size(), before + 1);
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral("O valor total das prestação não confere com o valor da "
                                     "Nota Fiscal! Favor verificar!"));
            EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
            EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Warning);
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 0);
        }
    }
}

TEST_F(SeveralInstalmentsTest, WithoutACustomerOrForACustomerInTheSpcNothingIsWritten)
{
    auto w = entry();
    w->findChild<QLineEdit *>(QStringLiteral("ecliente"))->clear();
    m_script.answer(kd::dialogs::Button::Ok);
    EXPECT_FALSE(w->gravar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar o cliente!"));

    // The status changes after entry() has looked the customer up, and customerLeft() is not
    // called again. Saving therefore has to go by the customer's current row.
    sql(QStringLiteral("UPDATE C000007 SET SITUACAO = 5 WHERE CODIGO = '000007'"));
    w->findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("000007"));
    m_script.answer(kd::dialogs::Button::Ok);
    EXPECT_FALSE(w->gravar());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 0);
}

// Both windows hold a plan before either is saved, so rows kept in a shared place would be
// overwritten by the second. 3 + 2 rows and 100.00 + 60.00 show that neither lost any.
TEST_F(SeveralInstalmentsTest, TwoEntriesPreparedAtOnceKeepTheirOwnRows)
{
    auto first = entry();
    auto second = std::make_unique<Tfrmcontasreceber_ficha_varios>(
        *m_modulo, [](const QString &, int) { return true; }, &m_forms);
    fill(*second, 60, 2, QDate(2026, 5, 10));
    EXPECT_TRUE(first->gravar());
    ASSERT_EQ(second->rows().size(), 2);
    EXPECT_EQ(second->rows().at(1).valor, 30.00);
    EXPECT_TRUE(second->gravar());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(VALOR_ATUAL) FROM C000049")).toDouble(), 160.0);
}

TEST_F(SeveralInstalmentsTest, TheTotalIsSplitInCentsWithTheRestOnTheLastOrRefused)
{
    struct Case
    {
        const char *name;
        double total;
        int count;
        const char *written; // VALOR_ATUAL in code order; empty: refused
    };
    // Every instalment needs at least one cent: 10 cents in 12 and 5 cents in 6 fail, 12 cents in
    // 12 just pass. The share is cut, not rounded: 1000 / 7 gives 142.85, six of them make 857.10,
    // and the last takes the remaining 142.90.
    const Case cases[] = {
        {"0,10 in 12", 0.10, 12, ""},
        {"0,05 in 6", 0.05, 6, ""},
        {"0,12 in 12", 0.12, 12, "0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01"},
        {"100,00 in 3", 100.00, 3, "33.33 33.33 33.34"},
        {"1.000,00 in 7", 1000.00, 7, "142.85 142.85 142.85 142.85 142.85 142.85 142.90"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("DELETE FROM C000049"));
        auto w = entry(); // a plan of 100,00 in 3 is on the grid before
        // An empty expected text marks a refusal, and it also equals what the query at the end
        // returns for an empty table.
        const bool refused = *c.written == '\0';
        if (refused)
            m_script.answer(kd::dialogs::Button::Ok);
        // Only total and count are replaced. Customer, date and type stay as entry() entered them.
        w->findChild<QDoubleSpinBox *>(QStringLiteral("RVALOR"))->setValue(c.total);
        w->findChild<QLineEdit *>(QStringLiteral("eqtde"))->setText(QString::number(c.count));
        w->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
        if (refused) {
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral("Não é possível dividir R$ %1 em %2 parcelas: cada parcela "
                                     "precisa ter ao menos R$ 0,01!")
                          .arg(QString::number(c.total, 'f', 2).replace(u'.', u','))
                          .arg(c.count));
            EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Warning);
            EXPECT_TRUE(w->rows().isEmpty()); // the earlier plan is gone too
            // A second answer, because saving the emptied grid shows a message of its own.
            m_script.answer(kd::dialogs::Button::Ok);
            EXPECT_FALSE(w->gravar());
        } else {
            EXPECT_EQ(w->findChild<QDoubleSpinBox *>(QStringLiteral("RTOTAL"))->value(), c.total);
            EXPECT_TRUE(w->gravar());
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT CAST(VALOR_ATUAL AS DOUBLE PRECISION) FROM C000049 "
                                      "ORDER BY CODIGO")),
                  QString::fromLatin1(c.written));
    }
}
