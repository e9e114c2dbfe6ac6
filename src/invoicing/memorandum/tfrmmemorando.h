#pragma once

// "MEMORANDO DE EXPORTAÇÃO | Nota Fiscal": one export memorandum, its export invoice (an
// exit invoice of the working branch), the sender and the sender's entry invoice, the
// export documents, the carrier and the transport document. The save writes the
// memorandum and its one sender invoice in one unit of work.

#include "invoicing/memorandum/memorandumservices.h"
#include "invoicing/memorandum/memorandumstore.h"

#include <QDialog>
#include <QVariantMap>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::invoicing::memorandum {

class Tfrmmemorando : public QDialog
{
    Q_OBJECT

public:
    // vopcao 1 includes a memorandum numbered `proposed`; 2 alters `row` (a c000094 row).
    Tfrmmemorando(MemorandumServices services, int vopcao, const QString &proposed,
                  const QVariantMap &row = {}, QWidget *owner = nullptr);
    ~Tfrmmemorando() override;

    int vopcao() const { return m_vopcao; }
    QString number() const;
    const std::optional<ExportInvoice> &exportInvoice() const { return m_export; }
    const std::optional<SenderInvoice> &senderInvoice() const { return m_sender; }

    // Leaving each field; false when it kept the focus after a message.
    bool notaSaidaLeft();
    bool fornecedorLeft();
    bool notaEntradaLeft();
    bool transportadorLeft();
    void chooseFornecedor();
    void chooseTransportador();

    // "F2 | Gravar": true when written (the form closes); otherwise the save message.
    bool Gravar();
    // "F4 | Cancelar".
    void Cancelar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fill(const QVariantMap &row);
    void showExport();
    void showSender();
    QVariantMap columns() const;

    MemorandumServices m_services;
    MemorandumStore m_store;
    int m_vopcao;
    QString m_codigo;
    std::optional<ExportInvoice> m_export;
    std::optional<SenderInvoice> m_sender;

    QLineEdit *m_ememorando = nullptr, *m_enotafiscal = nullptr, *m_ecodfornecedor = nullptr,
              *m_enf_entrada = nullptr, *m_edespacho = nullptr, *m_eregistro = nullptr,
              *m_eembarque = nullptr, *m_etransportador = nullptr, *m_econhecimento = nullptr,
              *m_econhecimento_modelo = nullptr, *m_econhecimento_serie = nullptr;
    ui::DateBox *m_edata = nullptr, *m_edespacho_data = nullptr, *m_eregistro_data = nullptr,
                *m_eembarque_data = nullptr, *m_econhecimento_data = nullptr;
    QLabel *m_lsituacao = nullptr, *m_lmodelo = nullptr, *m_lserie = nullptr,
           *m_ldata_nf = nullptr, *m_lfornecedor = nullptr, *m_ltransportador = nullptr;
    QComboBox *m_cbestado = nullptr, *m_cbpais_destino = nullptr,
              *m_cbpais_transportador = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_gridprodutos = nullptr, *m_griddocumentos = nullptr;
    QPushButton *m_bgravar = nullptr;
};

} // namespace kd::invoicing::memorandum
