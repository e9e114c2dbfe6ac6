#pragma once

// "VENDA - Fechamento Especial": an exchange whose total is zero or less. The operator
// zeroes the sale, books the difference as the customer's credit or pays it back in cash;
// SaleWriter writes the movements of every line and the matching rows in one unit of work,
// and the return receipt is printed after the commit.

#include "sales/closing/closingservices.h"
#include "sales/closing/salewriter.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kd::textprint {
class PrintSink;
} // namespace kd::textprint

namespace kd::sales {

class Tfrmvenda;

class Tfrmvenda_fechamento_especial : public QDialog
{
    Q_OBJECT
    // Set by the sale form before showing: −(sale total).
    Q_PROPERTY(double rcredito READ credito WRITE setCredito)

public:
    using SinkFactory = std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)>;

    Tfrmvenda_fechamento_especial(ClosingServices services, Tfrmvenda &sale,
                                  QWidget *owner = nullptr);
    ~Tfrmvenda_fechamento_especial() override;

    double credito() const;
    void setCredito(double value);

    // "Confirmar": true when the exchange was written (the window then closes).
    bool bgravarClick();

    QRadioButton *RadioButton1() const { return m_zerar; }
    QRadioButton *RadioButton2() const { return m_credito; }
    QRadioButton *RadioButton3() const { return m_devolucao; }
    QRadioButton *rrazao() const { return m_razao; }
    QRadioButton *rbobina() const { return m_bobina; }
    QSpinBox *evias() const { return m_vias; }
    QLineEdit *rcreditoEdit() const { return m_rcredito; }

    void setReceiptSink(SinkFactory factory) { m_sinkFactory = std::move(factory); }
    SaleWriter &writer() { return m_writer; }

    static QString tooMuchText()
    {
        return QStringLiteral("O valor do crédito não pode ser maior que o total da troca!");
    }
    static QString noCreditText() { return QStringLiteral("Informe o valor do crédito!"); }
    static QString walkInText()
    {
        return QStringLiteral("Não é possível lançar crédito para o consumidor!");
    }

private:
    void printReceipt(const salesdocs::SalePrintContext &sale, double total, double credito);

    ClosingServices m_services;
    Tfrmvenda &m_sale;
    SaleWriter m_writer;
    SinkFactory m_sinkFactory;

    QRadioButton *m_zerar = nullptr;
    QRadioButton *m_credito = nullptr;
    QRadioButton *m_devolucao = nullptr;
    QLineEdit *m_rcredito = nullptr;
    QRadioButton *m_razao = nullptr;
    QRadioButton *m_bobina = nullptr;
    QSpinBox *m_vias = nullptr;
    QPushButton *m_bgravar = nullptr;
};

} // namespace kd::sales
