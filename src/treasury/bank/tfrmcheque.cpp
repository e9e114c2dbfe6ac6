/*
 * Edits one cheque in a window with two tabs. The constructor fills a Cheque, either from the
 * portfolio or blank with a fresh code, and loads it into ChequeFields. gravar reads the fields
 * back, checks them, and saves the cheque and its user-log line ahead of a single commit. m_new,
 * settled at construction, decides how the fields are loaded and what the log says.
 */
#include "treasury/bank/tfrmcheque.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/chequefields.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

Tfrmcheque::Tfrmcheque(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                       const QString &code, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_portfolio(modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); })
    , m_code(code)
{
    setObjectName(QStringLiteral("Tfrmcheque"));
    setWindowTitle(QStringLiteral("CHEQUE | Ficha de Cadastro"));
    Cheque cheque;
    if (!code.isEmpty()) {
        if (std::optional<Cheque> c = m_portfolio.load(code))
            cheque = *c;
    } else {
        m_new = true;
        m_code = m_portfolio.newCode();
        cheque.code = m_code;
        // Only a new cheque takes its customer and document from the data module; a stored one
        // keeps its own.
        cheque.customer = modulo.cheque_codcliente;
        cheque.document = modulo.cheque_coddocumento;
    }
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("paginas"));
    m_fields = new ChequeFields(modulo, tabs);
    m_fields->load(cheque, m_new);
    tabs->addTab(m_fields, QStringLiteral("F9 |Ficha de Cadastro"));
    auto *baixa = new QWidget(tabs);
    auto *baixaForm = new QFormLayout(baixa);
    // Each label doubles as the object name of its box. The labels hold non-ASCII UTF-8 text,
    // hence fromUtf8 and not fromLatin1.
    const std::pair<const char *, QDate> dates[] = {{"Data da Baixa", cheque.settled},
                                                    {"1º Depósito:", cheque.deposit1},
                                                    {"2º Depósito:", cheque.deposit2},
                                                    {"1ª Devolução:", cheque.return1},
                                                    {"2ª Devolução:", cheque.return2}};
    for (const auto &[label, date] : dates) {
        QLineEdit *e = readOnlyEdit(QString::fromUtf8(label), baixa);
        // A date that is not set is an invalid QDate, whose text is empty, so its box stays blank.
        e->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
        baixaForm->addRow(QString::fromUtf8(label), e);
    }
    QLineEdit *destino = readOnlyEdit(QStringLiteral("Destino:"), baixa);
    destino->setText(cheque.destino);
    baixaForm->addRow(QStringLiteral("Destino:"), destino);
    tabs->addTab(baixa, QStringLiteral("F10 | Informações da Baixa"));
    layout->addWidget(tabs);
    QPushButton *bgravar = saveButtons(this, layout, [this] { return gravar(); });
    formConventions(this);
    // The actions are added to the dialog so that the keys work on either tab. Indexes 0 and 1
    // follow the order of the addTab calls above.
    auto *f9 = new QAction(this);
    f9->setShortcut(Qt::Key_F9);
    addAction(f9);
    connect(f9, &QAction::triggered, tabs, [tabs] { tabs->setCurrentIndex(0); });
    auto *f10 = new QAction(this);
    f10->setShortcut(Qt::Key_F10);
    addAction(f10);
    connect(f10, &QAction::triggered, tabs, [tabs] { tabs->setCurrentIndex(1); });
    // Enter in OBS2 takes the focus to the save button; this handler saves nothing itself.
    connect(m_fields->edit("OBS2"), &QLineEdit::returnPressed, bgravar,
            [bgravar] { bgravar->setFocus(); });
}

bool Tfrmcheque::gravar()
{
    if (!m_fields->datesRead())
        return false;
    // The code is not set again here, so read has to give back the one that load received.
    const Cheque cheque = m_fields->read();
    try {
        // Refused before the unit of work, so a caller's one stays whole.
        ChequePortfolio::check(cheque);
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_portfolio.save(unitOfWork, cheque);
        const QString name = db::scalar(
                                 m_modulo.Conexao,
                                 QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
                                 {cheque.customer})
                                 .toString();
        // Comes before the commit, so an error thrown by the name query or the log leaves the
        // cheque uncommitted. A changed cheque 123 is logged as Alterou Cheque - Nr: 123 with the
        // customer's name and the number 2; a new one starts with Incluiu and gets 1.
        m_services.writeUserLog((m_new ? QStringLiteral("Incluiu Cheque - Nr: ")
                                       : QStringLiteral("Alterou Cheque - Nr: "))
                                    + cheque.number + QStringLiteral(" Cliente: ") + name,
                                m_new ? 1 : 2);
        unitOfWork.commit();
    } catch (const ChequeRefused &refused) {
        dialogs::information(QStringLiteral("Aviso"), refused.text());
        // A refusal carries the field it is about, so the focus can go there; other errors only
        // show their text.
        m_fields->focusField(refused.field());
        return false;
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

} // namespace kd::bank
