/*
 * Prepares a database and the services around it so that tests can open document windows from the
 * receivables window. SetUp writes the interest settings and the customer 000007, then registers
 * the document forms with services built on the scripted access. A test adds instalments, opens
 * the receivables window, marks rows, and sets with whenOpened what shall happen to a document
 * window before it triggers the opening. Both the frame services and the receivables window ask
 * the same m_access, so its list holds the requests of either. The result is read back with rows
 * over a second connection.
 */
#pragma once

// A receivables workstation with a customer, her open instalments and the receivables window
// opened with the document windows registered, as the program opens them.

#include "../receivablesworkstation.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "receivables/documents/documentforms.h"
#include "receivables/tfrmcontasreceber.h"
#include "support/rows.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>

namespace kd::testing {

// The supervisor's log-in as a test answers it; every request is kept.
class ScriptedAccess : public frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return true; }
    bool isLoggedIn() const override { return true; }
    QString currentLogin() const override { return QStringLiteral("ADMIN"); }
    QString currentUserCode() const override { return QStringLiteral("000001"); }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    // The request is noted before the answer, so a refused one is in the list too. A function X at
    // level 4 is kept as "X/4".
    bool autentica(const QString &funcao, int nivel) override
    {
        asked << funcao + QLatin1Char('/') + QString::number(nivel);
        return granted;
    }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }

    // Set to false to play a supervisor who refuses.
    bool granted = true;
    QStringList asked;
};

class DocumentsWorkstation : public ReceivablesWorkstation
{
protected:
    // Read once when the fixture is built, so due dates and the window's day agree even if
    // midnight passes during the test.
    const QDate today = QDate::currentDate();

    void SetUp() override
    {
        ReceivablesWorkstation::SetUp();
        // Interest 0.33, fine 2 and a grace of 10: an instalment has to be due more than a few
        // days back before a test can count on charges.
        sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_TAXAJUROS = 0.33, "
                           "CONTASRECEBER_MULTA = 2, CONTASRECEBER_CARENCIA = 10"));
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE, CPF, RG, "
                           "ENDERECO, BAIRRO, CIDADE, UF, CEP) VALUES ('000007', 'MARIA DA "
                           "SILVA', 1, 0, '123.456.789-09', '12.345.678-9', 'RUA A, 10', "
                           "'CENTRO', 'CAMPINAS', 'SP', '13010-000')"));
        // The services refer to the module and to m_access, which is declared before m_frame and
        // therefore destroyed after it.
        m_frame = std::make_unique<frame::FrameServices>(
            frame::FrameServices{*m_modulo, m_access});
        m_frame->userLog = m_userLog.get();
        // Comes last because the forms are registered with the finished services, user log
        // included.
        receivables::documents::registerDocumentForms(m_forms, *m_frame, documentOptions());
    }

    // Override this to register the forms with other options. It is called once, from SetUp and
    // not from a constructor, so the override is reached and finds the database and m_frame ready.
    virtual receivables::documents::DocumentFormOptions documentOptions() { return {}; }

    // The issue date is set 30 days before the due date and the document number equals the code.
    // The default customer is the one SetUp inserts and openReceivables opens.
    void addInstalment(const QString &codigo, double valor, const QDate &due,
                       const QString &codvenda = QStringLiteral("000123"),
                       const QString &customer = QStringLiteral("000007"))
    {
        instalment(codigo, customer, valor)
            .set(QStringLiteral("CODVENDA"), codvenda)
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000002"))
            .set(QStringLiteral("DATA_EMISSAO"), due.addDays(-30).startOfDay())
            .due(due)
            .set(QStringLiteral("DOCUMENTO"), codigo)
            .set(QStringLiteral("TIPO"), QStringLiteral("CARTEIRA"))
            .insert(m_modulo->Conexao);
    }

    // What another workstation reads: rows as "a|b|c" (amounts with two decimals), joined
    // by blanks.
    QString rows(const QString &statement, const QVariantList &params = {})
    {
        // A connection of its own does not see what the module has left uncommitted, so a
        // forgotten commit shows up as missing rows.
        db::Connection other(QStringLiteral("other"), m_modulo->Conexao.params());
        other.open();
        QSqlQuery q = db::exec(other, statement, params);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Doubles get two decimals, so 100 reads "100.00"; other values are trimmed, which
                // removes the padding of fixed-width columns. No rows at all give an empty string.
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                          : v.toString().trimmed());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(' '));
    }

    // The receivables window on the customer, shown.
    std::unique_ptr<receivables::Tfrmcontasreceber> openReceivables(const QString &customer
                                                                    = QStringLiteral("000007"))
    {
        receivables::ReceivablesServices s;
        // Passing the question on to m_access puts the window's requests into the same list. The
        // lambdas hold this, so the window must not outlive the fixture.
        s.autentica = [this](const QString &funcao, int nivel) {
            return m_access.autentica(funcao, nivel);
        };
        s.acesso = [](const QString &) { return QStringLiteral("SIM"); };
        s.forms = &m_forms;
        s.today = [this] { return today; };
        auto window = std::make_unique<receivables::Tfrmcontasreceber>(*m_modulo, std::move(s));
        window->show();
        auto *edit1 = window->findChild<QLineEdit *>(QStringLiteral("edit1"));
        edit1->setText(customer);
        // setText alone does not count as leaving the field, so the look-up of the customer is
        // called directly.
        window->customerEntered();
        return window;
    }

    // Marks the list's rows of these indexes.
    static void mark(receivables::Tfrmcontasreceber &w, std::initializer_list<int> rows)
    {
        auto *grid = w.findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
        for (int r : rows) {
            // toggleCurrent takes no row and works on the current one, so the current index has to
            // be set first. Rows count from 0 in the order shown.
            grid->setCurrentIndex(grid->model()->index(r, 0));
            w.toggleCurrent();
        }
    }

    // Acts on the next window the registry opens, instead of a person.
    template<typename T>
    void whenOpened(std::function<void(T &)> act)
    {
        // The action runs in place of the modal loop, and windows of another type are left alone.
        // The result is 0, that is rejected, unless the action accepts or finishes the dialog.
        // What the action captures by reference must still exist when the window opens.
        m_forms.setModalRunner([act](QDialog &form) {
            if (auto *window = dynamic_cast<T *>(&form))
                act(*window);
            return form.result();
        });
    }

    ScriptedAccess m_access;
    std::unique_ptr<frame::FrameServices> m_frame;
};

} // namespace kd::testing
