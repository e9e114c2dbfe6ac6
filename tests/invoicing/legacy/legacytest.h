/*
 * Provides the base fixture for tests of the legacy invoice form. open() builds the form with
 * callbacks that lead back into the fixture: rights questions are noted in m_asked and answered
 * from m_rights, saves are counted and passed to m_save, and each window the form wants to run is
 * handed to the next step in m_steps. A test therefore sets the members and queues its steps
 * first, then acts on the form through leave() and enter(). Steps are used up in the order the
 * windows appear.
 */
#pragma once

// A shop with branch 000001 in SP (invoice counter 123), a customer in SP and one in RJ, the
// exit and entry CFOPs, a product on a grid (two cells) and a product with serials. The item
// editor and its pickers are steered by a queue of steps, one per window they open.

#include "frame/datamodule.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/legacy/tfrmnotafiscal_item2.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/lookupwindow.h"
#include "registers/lookups/lookupforms.h"
#include "support/rows.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QLineEdit>
#include <QQueue>
#include <QTest>

#include <functional>
#include <memory>

namespace kd::testing {

// The callbacks given to the form capture this fixture, so a form returned by open() must not
// outlive the test.
class LegacyInvoiceTest : public WorkstationTest
{
protected:
    using Step = std::function<int(QDialog &)>;

    // The order matters: the branch is stored before qrFilial is read again, and products are
    // stored before their grid cells and serials.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        branch(QStringLiteral("000001"), QStringLiteral("SP"), QStringLiteral("123"));
        db::Dataset &filial = *m_modulo->qrFilial;
        // Reopened so that it sees the branch just inserted, then placed on it, as the form works
        // with the module's current branch.
        filial.close();
        filial.open();
        filial.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        // One customer in the branch's own state and one outside it, to go with 5102 for sales
        // within the state and 6102 for sales to another.
        customer(QStringLiteral("000001"), QStringLiteral("JOSE DA SILVA"), QStringLiteral("SP"));
        customer(QStringLiteral("000002"), QStringLiteral("MARIA RIO"), QStringLiteral("RJ"));
        // Written so that it works whether or not the code is already in the table. The number is
        // TIPO: 2 for the exits and 1 for the entry 1102.
        for (const auto &[cfop, tipo] : {std::pair{"5102", 2}, std::pair{"6102", 2},
                                         std::pair{"5656", 2}, std::pair{"1102", 1}})
            sql(QStringLiteral("update or insert into c000030 (CFOP, NATUREZA, TIPO) values (?, "
                               "'VENDA', ?) matching (CFOP)"),
                {QString::fromLatin1(cfop), tipo});
        product(QStringLiteral("000040"), QStringLiteral("CAMISETA"))
            .set(QStringLiteral("PRECOVENDA"), 20.0)
            .set(QStringLiteral("CST"), QStringLiteral("000"))
            .set(QStringLiteral("USA_GRADE"), QStringLiteral("1"))
            .insert(m_modulo->Conexao);
        // The balance of 50 is set apart from the grid, whose two cells hold 10 each. A test must
        // not expect the cells to add up to the balance.
        setBalance(m_modulo->Conexao, QStringLiteral("000040"), 50);
        for (const auto &[code, size] : {std::pair{"000401", "P"}, std::pair{"000402", "M"}})
            sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) "
                               "values (?, '000040', ?, 10)"),
                {QString::fromLatin1(code), QString::fromLatin1(size)});
        // USA_GRADE is on here as well, with a single cell U of 5 pieces. Only two serials exist,
        // fewer than the stock.
        product(QStringLiteral("000050"), QStringLiteral("CELULAR"))
            .set(QStringLiteral("PRECOVENDA"), 500.0)
            .set(QStringLiteral("CST"), QStringLiteral("000"))
            .set(QStringLiteral("USA_GRADE"), QStringLiteral("1"))
            .insert(m_modulo->Conexao);
        setBalance(m_modulo->Conexao, QStringLiteral("000050"), 5);
        sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values "
                           "('000501', '000050', 'U', 5)"));
        for (const auto &[code, serial] :
             {std::pair{"000001", "SN-A"}, std::pair{"000002", "SN-B"}})
            sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values "
                               "(?, '000050', ?, 1)"),
                {QString::fromLatin1(code), QString::fromLatin1(serial)});
        // Lets the form open the register lookups by name through m_forms, which open() passes on.
        lookups::registerForms(m_forms, *m_modulo);
    }

    // COD_EMP is the code read as a number, 000001 giving 1, and FILIAL becomes LOJA plus the
    // state. The helper does not refresh qrFilial; after adding another branch, a test has to
    // reopen it as SetUp does.
    void branch(const QString &code, const QString &uf, const QString &counter)
    {
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("COD_EMP"), code.toInt())
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA ") + uf)
            .set(QStringLiteral("UF"), uf)
            .set(QStringLiteral("NOTAFISCAL"), counter)
            .set(QStringLiteral("CRT"), QStringLiteral("3"))
            .set(QStringLiteral("OPTANTE_SIMPLES"), QStringLiteral("N"))
            .insert(m_modulo->Conexao);
    }

    // Each customer gets the same CPF and RG, so only the code, name and state tell them apart.
    void customer(const QString &code, const QString &name, const QString &uf)
    {
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NOME"), name)
            .set(QStringLiteral("UF"), uf)
            .set(QStringLiteral("CPF"), QStringLiteral("11144477735"))
            .set(QStringLiteral("RG"), QStringLiteral("123"))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
    }

    // Set m_programFolder, m_preview and m_print beforehand, as they are handed over here.
    // m_rights, m_save and m_steps are read when a callback runs and may still be changed while
    // the form is open.
    std::unique_ptr<invoicing::Tfrmnotafiscal> open(const QString &codigo = {}, int opcao = 0)
    {
        invoicing::LegacyInvoiceServices services{*m_modulo,
                                                  &m_forms,
                                                  [this](const QString &funcao, int nivel) {
                                                      // Noted as function and level, so funcao X at level
                                                      // 2 is kept as X/2.
                                                      m_asked << funcao + QLatin1Char('/')
                                                                     + QString::number(nivel);
                                                      // One answer serves for each function and level; a
                                                      // test that needs different ones must change
                                                      // m_rights in between.
                                                      return m_rights;
                                                  },
                                                  [this](invoicing::Tfrmnotafiscal &f) {
                                                      // Counted before m_save is looked at, so attempts
                                                      // without a save function, or with one that fails,
                                                      // count too.
                                                      ++m_saves;
                                                      return m_save ? m_save(f) : false;
                                                  },
                                                  [this](QDialog &dialog) {
                                                      // A window for which no step was queued is turned
                                                      // down at once. The test goes on instead of waiting
                                                      // for input, so a forgotten step shows as a
                                                      // cancelled window.
                                                      if (m_steps.isEmpty())
                                                          return int(QDialog::Rejected);
                                                      // The step leaves the queue before it runs, so a
                                                      // window opened from within it through this callback
                                                      // takes the next step in line.
                                                      return m_steps.dequeue()(dialog);
                                                  },
                                                  m_programFolder,
                                                  m_preview,
                                                  m_print};
        auto form = std::make_unique<invoicing::Tfrmnotafiscal>(services, codigo, opcao);
        form->show();
        return form;
    }

    // The editor finds `search`, runs `more` on itself (a picker's step comes first in the
    // queue) and saves.
    void queueItem(const QString &search,
                   std::function<void(invoicing::TfrmNotaFiscal_Item2 &)> more = {})
    {
        // Copies search and more, since the step runs long after queueItem() has returned.
        m_steps.enqueue([this, search, more](QDialog &dialog) {
            // A cast to a reference throws std::bad_cast when another kind of window comes up, so
            // steps queued in the wrong order do not pass unnoticed.
            auto &editor = dynamic_cast<invoicing::TfrmNotaFiscal_Item2 &>(dialog);
            WindowDriver driver(editor, &m_script);
            driver.type(QStringLiteral("ed_produto"), search);
            // Called by hand so that the product typed above is looked up before more or Gravar()
            // rely on it.
            editor.produtoEntered();
            if (more)
                more(editor);
            editor.Gravar();
            // The editor's own result and not a fixed Accepted, so the form learns how the editing
            // ended.
            return editor.result();
        });
    }
    // A picker that takes its row `row`.
    void queuePick(int row)
    {
        // The row is made current before choose() takes it. Accepted is returned whatever choose()
        // did, so a row that does not exist is not reported here.
        m_steps.enqueue([row](QDialog &dialog) {
            auto &picker = dynamic_cast<sales::RowPickerWindow &>(dialog);
            picker.setCurrentRow(row);
            picker.choose();
            return int(QDialog::Accepted);
        });
    }
    // Sends the key to the window so that its own handling of Esc runs, then reports Rejected
    // regardless of what the window made of it.
    void queueEsc()
    {
        m_steps.enqueue([](QDialog &dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
    }

    // Stands for typing and leaving the field. The signal is emitted by hand, so the handler runs
    // without any real change of focus.
    void leave(QWidget &window, const QString &field, const QString &text)
    {
        WindowDriver driver(window, &m_script);
        driver.type(field, text);
        emit driver.child<QLineEdit>(field)->editingFinished();
    }
    // Emits returnPressed alone. A real Enter in a QLineEdit also brings editingFinished, so use
    // leave() for handlers tied to that signal.
    void enter(QWidget &window, const QString &field, const QString &text)
    {
        WindowDriver driver(window, &m_script);
        driver.type(field, text);
        emit driver.child<QLineEdit>(field)->returnPressed();
    }
    QString fieldText(QWidget &window, const QString &field)
    {
        return WindowDriver(window).child<QLineEdit>(field)->text();
    }

    // First in, first out, one step per window. Nothing here checks that the queue is empty at the
    // end, so a test that cares must look for itself.
    QQueue<Step> m_steps;
    // The rights asked for, in order and with repeats.
    QStringList m_asked;
    // Rights are denied unless a test grants them.
    bool m_rights = false;
    // Attempts to save, not successes.
    int m_saves = 0;
    // The save the form's F2 runs (none: nothing is written).
    std::function<bool(invoicing::Tfrmnotafiscal &)> m_save;
    QString m_programFolder;
    // Empty unless a test sets it, so a test that looks at the report has to supply the function
    // before open().
    std::function<void(report::Report &)> m_preview;
    // The form's print of a stored invoice (none: nothing is printed).
    std::function<void(invoicing::Tfrmnotafiscal &)> m_print;
};

} // namespace kd::testing
