#pragma once

// "Contrato de Compra e Venda com reserva de domínio" of a sale: the goods description and
// items, two witnesses and the fiscal document, then "Imprimir" previews the contract of the
// kind of customer. The sale, its customer, goods and open instalments are read on the main
// connection when the window opens.

#include "receivables/documents/salecontract.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::receivables::documents {

struct ContractServices
{
    QString programFolder; // with a trailing "/"; empty: the program folder
    std::function<void(report::Report &)> preview;       // empty: the modal preview
    std::function<bool(const QString &, int)> autentica; // "Editar"
};

class TfrmContrato_reserva final : public QDialog
{
    Q_OBJECT

public:
    // Failures reading the sale are kd::db::Error.
    TfrmContrato_reserva(frame::Tfrmmodulo &modulo, const QString &saleCode,
                         ContractServices services, QWidget *owner = nullptr);

    // "Imprimir": answers whether the contract was shown (the window then closes).
    bool imprimir();
    void editar();

    const ContractSource &source() const { return m_source; }
    ContractTyped typed() const;
    QString templateName() const { return contractTemplate(m_source); }

private:
    QString folder() const;

    ContractServices m_services;
    ContractSource m_source;
    ContractSettings m_settings;
    QLineEdit *m_produto, *m_t1nome, *m_t1cpf, *m_t2nome, *m_t2cpf, *m_nf;
    QPlainTextEdit *m_itens;
    QRadioButton *m_cupom;
};

} // namespace kd::receivables::documents
