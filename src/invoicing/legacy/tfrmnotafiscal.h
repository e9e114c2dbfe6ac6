#pragma once

// "Nota Fiscal de Saída": the legacy editor of one outgoing invoice on six pages (items,
// billing, transport, texts, services, complementary references) over a LegacyInvoiceDraft.
// Nothing is written while it is open; the save hands the draft to its writer, and Esc
// simply drops it.

#include "invoicing/legacy/legacydraft.h"
#include "invoicing/legacy/legacyservices.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::invoicing {

struct LegacyCustomer;

class Tfrmnotafiscal : public QDialog
{
    Q_OBJECT

public:
    // vopcao_nfs 0 edits the invoice, 3 shows it to print (save disabled). An empty codigo
    // (or one not found) edits a new invoice.
    Tfrmnotafiscal(LegacyInvoiceServices services, const QString &codigo = {}, int vopcao_nfs = 0,
                   QWidget *owner = nullptr);

    int vopcao_nfs = 0;
    LegacyInvoiceDraft &draft() { return m_draft; }
    LegacyInvoiceServices &services() { return m_services; }
    bool isNew() const { return m_draft.isNew; }
    bool editable() const { return vopcao_nfs != 3 || m_draft.isNew; }
    int item_notafiscal() const { return m_draft.nextItem(); }
    // The grid's current row (-1 when none).
    int currentItem() const;
    void setCurrentItem(int row);

    // Field checks, as leaving each field runs them; false after the message.
    void filialLeft();
    void clienteEntered();
    bool clienteLeft();
    bool cfopLeft();
    void chooseCfop();
    bool numeroLeft();
    void modeloEntered();
    bool serieLeft();
    void totalsLeft();
    void serviceCodeEntered(int n);
    void serviceValuesLeft();
    void addReference();

    // The item page.
    void incluirItem();
    void alterarItem();
    void excluirItem();
    void importarCupom();

    // The billing page: instalments from the condition typed or in equal monthly parts, and
    // their sum against the invoice total.
    void condicaoLeft();
    void parcelasLeft();
    void renderInstalments();
    bool lancarReceber() const;
    bool gerarDuplicata() const;

    bool Gravar();
    void Cancelar();
    // The print of the stored invoice (the print-only mode runs it once shown, then closes).
    void bimprimirClick();

    // Leaving "Emissão:" or "Saída:": a text that is no date says "Data Inválida" and keeps
    // the focus; false then.
    bool dateLeft(ui::DateBox *box);

    // Header fields into the draft (the save reads the draft after this).
    // What the fields hold into the draft; false (the refusal shown) when a number box holds
    // no number.
    bool readFields();
    void renderItems();
    void renderTotals();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    // "À Vista" ticked unless "Tipo:" is "Prazo".
    void showAVista();
    void routeEnter();
    // The issue date typed, or the draft's while the box holds no date.
    QDate issueDate() const;
    QString cstDescription(const QString &cst);
    void prepare();
    void fillFields();
    void setBranch(const QString &codigo);
    void setCustomerShown(const QString &codigo);
    void showCustomer(const LegacyCustomer &customer);
    bool takeCfop(const QString &cfop);
    void chooseBranch();
    void chooseCustomer();
    void chooseModel();
    QVariant especieOf(const QString &modelo) const;
    void planBeforeAnyCondition();
    void chooseCarrier();
    void carrierLeft();
    void renderReferences();
    void readReferences();
    QLineEdit *moneyEdit(const char *column) const;

    LegacyInvoiceServices m_services;
    LegacyInvoiceDraft m_draft;
    bool m_closing = false;
    bool m_printed = false;
    // Where Enter leads from the controls whose Enter does not simply move on.
    QHash<QObject *, std::function<void()>> m_enterTargets;
    QHash<QString, QString> m_cstDescriptions;

    QLineEdit *m_efilial = nullptr, *m_ecliente = nullptr, *m_ecfop = nullptr,
              *m_enumero = nullptr, *m_emodelo = nullptr, *m_eespecie = nullptr,
              *m_eserie = nullptr, *m_ehora = nullptr, *m_edit3 = nullptr, *m_edit4 = nullptr,
              *m_etransportador = nullptr;
    QLabel *m_lfilial = nullptr, *m_lcliente = nullptr, *m_lcpf = nullptr, *m_lrg = nullptr,
           *m_lendereco = nullptr, *m_lnatureza = nullptr, *m_lsit = nullptr,
           *m_ltransportador = nullptr, *m_lcodigo_item = nullptr;
    QComboBox *m_cbmovimento = nullptr, *m_rtipo = nullptr, *m_cbfinalidade = nullptr,
              *m_cbpresenca = nullptr, *m_rintegracao = nullptr;
    ui::DateBox *m_edata = nullptr, *m_edata_saida = nullptr;
    QCheckBox *m_check_estoque = nullptr, *m_check_desconto = nullptr,
              *m_check_custovenda = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_grid1 = nullptr, *m_grid_ref = nullptr;
    QPlainTextEdit *m_inf5 = nullptr;
    QPushButton *m_bgravar = nullptr, *m_bcupom = nullptr;
    QComboBox *m_condicao = nullptr;
    QLineEdit *m_parcelas = nullptr;
    QTableWidget *m_grid_parcelas = nullptr;
    QLabel *m_lsomatorio = nullptr, *m_ldiferenca = nullptr;
    QCheckBox *m_check_receber = nullptr, *m_check_duplicata = nullptr, *m_check_avista = nullptr;
};

} // namespace kd::invoicing
