#pragma once

// The capture form ("CHEQUE | Ficha de Cadastro") that the closings open to record the
// cheques of a document: each save writes one cheque of cheque_codcliente and
// cheque_coddocumento in state 1 and starts the next one; closing drops only the cheque
// being typed. Inside the caller's unit of work on the main connection the cheques join it
// (they commit with the document); alone each one commits as it is saved. A caller whose
// unit of work opens only after the form closes has them held instead (holdForCaller), and
// saves held() in it. The caller may fill rsoma and rdiferenca.

#include "treasury/bank/chequeportfolio.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::bank {

class ChequeFields;

class Tfrmcheque_avulso : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcheque_avulso(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    bool gravar();
    // The cheques saved by this form, in order.
    const QStringList &saved() const { return m_saved; }
    // From now on a save checks the cheque, gives it its code and holds it, writing nothing.
    void holdForCaller() { m_hold = true; }
    const QList<Cheque> &held() const { return m_held; }
    ChequeFields *fields() const { return m_fields; }
    QLineEdit *rsoma() const { return m_soma; }
    QLineEdit *rdiferenca() const { return m_diferenca; }

private:
    void startCheque();

    frame::Tfrmmodulo &m_modulo;
    ChequePortfolio m_portfolio;
    QStringList m_saved;
    bool m_hold = false;
    QList<Cheque> m_held;
    ChequeFields *m_fields = nullptr;
    QLineEdit *m_soma = nullptr;
    QLineEdit *m_diferenca = nullptr;
};

// Opens the registry's form (nothing when it has none) with its cheques held, prepare having
// filled it, and answers them for the caller to save in its unit of work.
QList<Cheque> heldCheques(ui::FormRegistry *forms, QWidget *owner,
                          const std::function<void(Tfrmcheque_avulso &)> &prepare = {});

} // namespace kd::bank
