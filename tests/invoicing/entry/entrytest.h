/*
 * Seeds a test database and hands out the invoice entry form opened on it, with helpers that act
 * on the form as a clerk would. SetUp inserts the rows, registers the look-up windows and scripts
 * them; open() then builds the form, addItem() and leave() work its fields, and value() and text()
 * read back what was stored. Dialog answers go through m_script and have to be queued before the
 * action that asks. A test that wants m_hook sets it before open(), which passes it to the form.
 */
#pragma once

// A shop with two branches (000001 in SP with the invoice counter at 125, 000002 in RJ),
// a customer in SP and one in RJ, the exit CFOPs, the form of payment "DINHEIRO" and two
// products in stock of 10,00 and 30,00 (the second found by its barcode). The entry form is
// opened on branch 000001, and the customer look-up chooses the customer of the test.

#include "frame/datamodule.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "invoicing/entry/tfrm_nfe_item.h"
#include "invoicing/entry/tfrm_nfe_pgto.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/lookupforms.h"
#include "support/rows.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

namespace kd::testing {

class NfeEntryTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        branch(QStringLiteral("000001"), QStringLiteral("SP"), QStringLiteral("125"));
        branch(QStringLiteral("000002"), QStringLiteral("RJ"), QStringLiteral("40"));
        db::Dataset &filial = *m_modulo->qrFilial;
        // Reopened after the inserts so that the new branches are among its rows; the locate then
        // makes 000001 the current one.
        filial.close();
        filial.open();
        filial.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        customer(QStringLiteral("000001"), QStringLiteral("JOSE DA SILVA"), QStringLiteral("SP"));
        customer(QStringLiteral("000002"), QStringLiteral("MARIA RIO"), QStringLiteral("RJ"));
        // The second digit tells the two kinds apart: 5102 and 6102 are sales, 5202 and 6202
        // returns, inside the state (5) or to another one (6).
        for (const char *cfop : {"5102", "6102", "5202", "6202"})
            sql(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values (?, ?, 2)"),
                {QString::fromLatin1(cfop),
                 QString::fromLatin1(cfop[1] == '1' ? "VENDA" : "DEVOLUCAO")});
        sql(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO) values ('000001', "
                           "'DINHEIRO')"));
        product(QStringLiteral("000030"), QStringLiteral("CANETA AZUL"))
            .set(QStringLiteral("PRECOVENDA"), 10.0)
            .set(QStringLiteral("CODBARRA"), QStringLiteral("7891000100103"))
            .set(QStringLiteral("CST"), QStringLiteral("000"))
            .set(QStringLiteral("ALIQUOTA"), 18.0)
            .insert(m_modulo->Conexao);
        product(QStringLiteral("000031"), QStringLiteral("CADERNO"))
            .set(QStringLiteral("PRECOVENDA"), 30.0)
            .set(QStringLiteral("CODBARRA"), QStringLiteral("7891000100110"))
            .set(QStringLiteral("CST"), QStringLiteral("000"))
            .set(QStringLiteral("ALIQUOTA"), 18.0)
            .insert(m_modulo->Conexao);
        // The item editor refuses a product without stock, so both need a balance before a test
        // can add them.
        setBalance(m_modulo->Conexao, QStringLiteral("000030"), 50);
        setBalance(m_modulo->Conexao, QStringLiteral("000031"), 50);
        lookups::registerForms(m_forms, *m_modulo);
        chooseInLookups(QStringLiteral("JOSE"));
    }

    // `code` serves twice, as text and as a number: "000001" also gives COD_EMP 1. `counter` is
    // the number the branch's next invoice takes.
    void branch(const QString &code, const QString &uf, const QString &counter)
    {
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("COD_EMP"), code.toInt())
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA ") + uf)
            .set(QStringLiteral("UF"), uf)
            .set(QStringLiteral("NOTAFISCAL"), counter)
            .set(QStringLiteral("CONHECIMENTO"), 1) // "Série NF"
            .set(QStringLiteral("SERIE_CTE"), QStringLiteral("7"))
            .set(QStringLiteral("OPTANTE_SIMPLES"), QStringLiteral("N"))
            .insert(m_modulo->Conexao);
    }

    void customer(const QString &code, const QString &name, const QString &uf)
    {
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NOME"), name)
            .set(QStringLiteral("UF"), uf)
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
    }

    // The search windows the form opens find `text` and take the first row.
    void chooseInLookups(const QString &text)
    {
        // `text` is captured by value because the runner is kept and called after this function
        // has returned. A window that isn't a SearchWindow is simply accepted. A later call
        // replaces the choice, as the tests with another customer or a model do.
        m_forms.setModalRunner([text](QDialog &form) {
            if (auto *search = dynamic_cast<ui::SearchWindow *>(&form)) {
                search->prepare();
                search->searchEdit()->setText(text);
                search->search();
                search->chooseCurrent();
            }
            return int(QDialog::Accepted);
        });
    }

    // An empty `codigo` opens a new invoice; a stored code reopens that one. The refresh callback
    // holds `this`, so the form must not outlive the fixture.
    std::unique_ptr<invoicing::Tfrm_nfe_incluir> open(const QString &codigo = {})
    {
        invoicing::NfeEntryServices services{*m_modulo, &m_forms, [this] { ++m_refreshed; },
                                             m_hook};
        auto form = std::make_unique<invoicing::Tfrm_nfe_incluir>(services, codigo);
        form->show();
        return form;
    }

    // An item typed in the item editor: the search text, then F2.
    void addItem(invoicing::Tfrm_nfe_incluir &form, const QString &search)
    {
        WindowDriver(form).click(QStringLiteral("bincluir_item"));
        invoicing::Tfrm_nfe_item *editor = form.itemEditor();
        // A failed ASSERT leaves this helper alone; the calling test runs on without the item.
        ASSERT_NE(editor, nullptr);
        WindowDriver item(*editor, &m_script);
        item.type(QStringLiteral("eproduto"), search);
        // The signal is emitted by hand: the editor looks the product up on Return, before the
        // save can take it.
        emit item.child<QLineEdit>(QStringLiteral("eproduto"))->returnPressed();
        item.click(QStringLiteral("bgravar"));
    }

    // Types into a field and then emits editingFinished, on which the form recalculates; no focus
    // has to move.
    void leave(QWidget &window, const QString &field, const QString &text)
    {
        WindowDriver driver(window, &m_script);
        driver.type(field, text);
        emit driver.child<QLineEdit>(field)->editingFinished();
    }

    // The payment dialog confirmed at once when the save opens it.
    void confirmPaymentAtOnce(ui::ModalRunner &runner)
    {
        runner.whenShown<invoicing::Tfrm_nfe_pgto>([](invoicing::Tfrm_nfe_pgto &dialog) {
            WindowDriver(dialog).click(QStringLiteral("bgravar"));
        });
    }

    QVariant value(const QString &statement, const QVariantList &params = {})
    {
        return WorkstationTest::value(statement, params);
    }
    // Trimmed so that a blank-padded column still compares equal to the plain text.
    QString text(const QString &statement, const QVariantList &params = {})
    {
        return value(statement, params).toString().trimmed();
    }

    // Counts the calls of the refresh callback; one saved invoice is expected to make one.
    int m_refreshed = 0;
    // Run at the writer's steps while the save isn't committed yet; empty unless a test sets it.
    invoicing::NfeEntryWriter::StepHook m_hook;
};

} // namespace kd::testing
