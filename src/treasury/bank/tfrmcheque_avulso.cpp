/*
 * Takes in cheques one after another in the same window: after each accepted cheque gravar resets
 * the form through startCheque. With m_hold set, cheques are coded and collected in m_held without
 * being saved to the portfolio; otherwise each is saved in a transaction of its own. heldCheques
 * runs the window in that holding mode and returns what was collected.
 */
#include "treasury/bank/tfrmcheque_avulso.h"

#include "frame/datamodule.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/chequefields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kd::bank {

using namespace detail;

Tfrmcheque_avulso::Tfrmcheque_avulso(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_portfolio(modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); })
{
    setObjectName(QStringLiteral("Tfrmcheque_avulso"));
    setWindowTitle(QStringLiteral("CHEQUE | Ficha de Cadastro"));
    auto *layout = new QVBoxLayout(this);
    m_fields = new ChequeFields(modulo, this);
    layout->addWidget(m_fields);
    auto *sums = new QFormLayout;
    m_soma = readOnlyEdit(QStringLiteral("rsoma"), this);
    m_diferenca = readOnlyEdit(QStringLiteral("rdiferenca"), this);
    sums->addRow(QStringLiteral("SOMATÓRIO:"), m_soma);
    sums->addRow(QStringLiteral("DIFERENÇA:"), m_diferenca);
    layout->addLayout(sums);
    // Reports false even after a save, since the form has by then been reset for the next cheque.
    saveButtons(this, layout, [this] {
        gravar();
        return false;
    });
    formConventions(this);
    startCheque();
}

void Tfrmcheque_avulso::startCheque()
{
    // Nothing is written before a save, so closing leaves no cheque behind.
    Cheque cheque;
    cheque.customer = m_modulo.cheque_codcliente;
    cheque.document = m_modulo.cheque_coddocumento;
    m_fields->load(cheque, true);
    m_fields->edit("CODCLIENTE")->setFocus();
}

bool Tfrmcheque_avulso::gravar()
{
    if (!m_fields->datesRead())
        return false;
    Cheque cheque = m_fields->read();
    // Taken from the data module again at save time, so it overrides whatever the fields give
    // back.
    cheque.document = m_modulo.cheque_coddocumento;
    try {
        // Refused before the unit of work, so a caller's one stays whole.
        ChequePortfolio::check(cheque);
        // Drawn after the check, so a refused cheque uses up no code.
        cheque.code = m_portfolio.newCode();
        if (m_hold) {
            m_held << cheque;
        } else {
            db::Transaction unitOfWork(m_modulo.Conexao);
            m_portfolio.save(unitOfWork, cheque);
            unitOfWork.commit();
        }
    } catch (const ChequeRefused &refused) {
        dialogs::information(QStringLiteral("Aviso"), refused.text());
        m_fields->focusField(refused.field());
        return false;
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // Reached only on success, in both modes; a failed save returns earlier and keeps the entries
    // on screen.
    m_saved << cheque.code;
    startCheque();
    return true;
}

QList<Cheque> heldCheques(ui::FormRegistry *forms, QWidget *owner,
                          const std::function<void(Tfrmcheque_avulso &)> &prepare)
{
    const QString name = QStringLiteral("Tfrmcheque_avulso");
    if (!forms || !forms->contains(name))
        return {};
    std::unique_ptr<QDialog> window(forms->create(name, owner));
    auto *cheques = dynamic_cast<Tfrmcheque_avulso *>(window.get());
    // The registry may supply another dialog under this name: it is run as it is, and the list
    // stays empty. A null window also ends here.
    if (!cheques) {
        if (window)
            window->exec();
        return {};
    }
    // Must come before exec, or cheques would be saved at once and not held.
    cheques->holdForCaller();
    if (prepare)
        prepare(*cheques);
    cheques->exec();
    // The result of exec is not looked at: cheques held up to then are returned however the window
    // was closed.
    return cheques->held();
}

} // namespace kd::bank
