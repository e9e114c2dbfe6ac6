#pragma once

// "Aviso de Impressão" of an export memorandum: the template rel/f000100 ("Fonte Windows")
// or the pre-printed continuous form with the sender in the customer block ("Fonte
// MS-DOS"). Opened by class name from the memorandum list, with the memorandum in the
// property "memorando".

#include "invoicing/printing/memorandumprint.h"
#include "invoicing/printing/printservices.h"
#include "platform/report/report.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QPushButton;

namespace kd::invoicing::printing {

class Tfrmmemorando_impressao : public QDialog
{
    Q_OBJECT

public:
    // Without a print the memorandum of the property "memorando" is laid out when shown.
    Tfrmmemorando_impressao(PrintServices services, std::unique_ptr<MemorandumPrint> print,
                            QWidget *owner = nullptr);
    ~Tfrmmemorando_impressao() override;

    static QString className() { return QStringLiteral("Tfrmmemorando_impressao"); }

    QComboBox *combo_modelo() const { return m_combo_modelo; }
    MemorandumPrint &print() { return *m_print; }

    void FormShow();
    // "Imprimir": the selected layout (none for NF_TIPO 2), then the form closes.
    bool bimprimirClick();
    bool fonteWindows();
    bool fonteMsDos();
    // "Editar".
    bool beditarClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool loadTemplate();

    PrintServices m_services;
    std::unique_ptr<MemorandumPrint> m_print;
    report::Report m_report;
    report::RowSet m_memorandumRows, m_entradaRows, m_senderRows, m_issuer;
    QString m_device;
    bool m_shown = false;
    QComboBox *m_combo_modelo = nullptr;
    QPushButton *m_bimprimir = nullptr;
};

} // namespace kd::invoicing::printing
