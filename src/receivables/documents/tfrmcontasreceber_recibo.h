#pragma once

// The print notice of an agreement's payment ("Aviso de Impressão"): the model "02 - Bobina"
// prints the roll receipt of the committed settlement on the sale printer's device; the
// other models only say they are not built.

#include "platform/textprint/textdocument.h"
#include "receivables/agreementsettlement.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QSpinBox;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables::documents {

// The company lines of the receipt's head.
struct ReceiptIssuer
{
    QString fantasia;
    QString endereco;
    QString cidade;
    QString cep;
    QString telefone;
};

// The roll receipt as the printer receives it; feedLines is BOBINA_SUBIRPAPEL.
textprint::TextDocument agreementRollReceipt(const ReceiptIssuer &issuer,
                                             const AgreementReceiptData &payment, int feedLines,
                                             const QDate &today);

class Tfrmcontasreceber_recibo : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_recibo(frame::Tfrmmodulo &modulo, AgreementReceiptData payment,
                             QWidget *owner = nullptr);

    // "Imprimir": false when nothing was printed; a device that cannot be written shows
    // the system's reason and keeps the notice open.
    bool imprimir();
    void setToday(const QDate &today) { m_today = today; }

    static QString notBuiltText() { return QStringLiteral("Função não Implementada!"); }

private:
    frame::Tfrmmodulo &m_modulo;
    AgreementReceiptData m_payment;
    QDate m_today;
    int m_feedLines = 0;
    QString m_device;
    QComboBox *m_modelo = nullptr;
    QSpinBox *m_vias = nullptr;
};

// Registers "Tfrmcontasreceber_recibo": opened by the agreement payment form, whose
// committed settlement it prints.
void registerReceiptForm(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo);

} // namespace kd::receivables::documents
