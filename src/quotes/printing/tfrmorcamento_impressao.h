#pragma once

// "Aviso de Impressão": prints the quote shown in the quote window on A4 (rel/f000069),
// on continuous forms, as a return invoice ("NFE - Devolução") or as the roll receipt. The
// text printouts go to the workstation's sale printer; nothing here redirects it. A failed
// print shows why and the window stays open.

#include "quotes/printing/printservices.h"
#include "quotes/printing/quoteprintdata.h"
#include "registers/lookups/reportwindow.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace kd::quotes::printing {

// The roll receipt of the saved quote for that customer block, to the sale printer.
bool printQuoteRoll(const PrintServices &services, const QString &quote,
                    const QuoteCustomerBlock &customer);

class Tfrmorcamento_impressao : public QDialog
{
    Q_OBJECT

public:
    enum Model { PapelA4 = 0, Carta = 1, NfeDevolucao = 2, Bobina = 3 };

    Tfrmorcamento_impressao(PrintServices services, QString quote, QWidget *owner = nullptr);

    QComboBox *combo_modelo() const { return m_combo_modelo; }
    QSpinBox *evias() const { return m_evias; }
    const QuoteCustomerBlock &customer() const { return m_customer; }

    // "Imprimir": runs the model picked; false when the window stays open.
    bool bgravarClick();
    // The routines by model.
    bool tpa4logoClick();
    bool tpcartaClick();
    void TPBobinaClick();
    bool tpa4Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();

    PrintServices m_services;
    QString m_quote;
    QuoteCustomerBlock m_customer;
    lookups::ReportHeader m_header;
    bool m_prepared = false;
    QComboBox *m_combo_modelo = nullptr;
    QSpinBox *m_evias = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
};

} // namespace kd::quotes::printing
