#pragma once

// The NF-e entry form ("NFE |Criação"): header, items, transport, texts and the notes a
// return refers to, saved as one unit of work (NfeEntryWriter) after the payment dialog
// has gathered the split. Shown modally by the invoice list, new or for a change.

#include "invoicing/entry/nfeentry.h"
#include "invoicing/entry/nfeentryservices.h"

#include <QDialog>
#include <QPointer>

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

class Tfrm_nfe_item;

class Tfrm_nfe_incluir : public QDialog
{
    Q_OBJECT

public:
    // codigo empty: a new invoice; otherwise the invoice to change.
    Tfrm_nfe_incluir(NfeEntryServices services, const QString &codigo = {},
                     QWidget *owner = nullptr);
    ~Tfrm_nfe_incluir() override;

    // The grid's columns in their order (the first 12 are shown).
    static const QStringList &gridColumns();

    // Recomputes the totals panel from the items.
    void Atualizar();
    // Spreads a discount typed as text over the items; false after the message when it
    // cannot be spread.
    bool Verifica_desc(const QString &valor);
    // Loads the invoice nfe_codigo.
    void Atualizar_nfe();
    // The surcharge of the payment dialog: every item's other costs.
    void spreadSurcharge(double value);

    // The save ("F2 | Gravar"); true when the invoice was written.
    bool Gravar();
    void Cancelar();

    void incluirItem();
    void alterarItem();
    void excluirItem();

    // Items as the editor writes them: row -1 appends.
    void putItem(const InvoiceItem &item, int row);

    NfeEntry &entry() { return m_entry; }
    const BranchInfo &branch() const { return m_branch; }
    NfeEntryServices &services() { return m_services; }
    Tfrm_nfe_item *itemEditor() const;
    bool precoCusto() const;
    bool baixaEstoque() const;
    QString cfop() const;
    QString natureza() const;
    double totalNota() const { return m_entry.totals().totalNota.toDouble(); }
    int nfe_item_seq = 1;
    bool nfe_ajuste_pgto = false;
    QString nfe_codigo;

    // The look-ups.
    void chooseBranch(const QString &codigo);
    void chooseCustomer();
    // "..." of "Modelo/Espécie": the fiscal model look-up; its code and kind.
    void chooseModel();
    void chooseCfop();
    void chooseCarrier();
    // The customer (code, name, ...) as a look-up hands it back.
    void setCustomer(const QString &codigo);
    void purposeChanged(int index);
    // Leaving the CFOP field: false (after the message) when it does not fit.
    bool cfopLeft();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showItemEditor();
    Tfrm_nfe_item *newItemEditor();
    void build();
    void showNew();
    void fillHeaderFields();
    void readHeaderFields();
    void renderItems();
    void renderReferences();
    void readReferences();
    bool lookupCfop(const QString &cfop);
    bool check();

    NfeEntryServices m_services;
    NfeEntry m_entry;
    BranchInfo m_branch;
    QPointer<Tfrm_nfe_item> m_itemEditor;

    QLabel *m_title = nullptr;
    QLineEdit *m_efilial = nullptr, *m_ecliente = nullptr, *m_ecfop = nullptr;
    QLabel *m_lfilial = nullptr, *m_lfilial_uf = nullptr, *m_lcliente = nullptr, *m_lcpf = nullptr,
           *m_lrg = nullptr, *m_lendereco = nullptr, *m_lcliente_uf = nullptr,
           *m_lnatureza = nullptr, *m_lespecie = nullptr, *m_lsituacao = nullptr,
           *m_ltransportador = nullptr;
    QComboBox *m_cbtipo = nullptr, *m_cboperacao = nullptr, *m_cbfinalidade = nullptr,
              *m_cbpresenca = nullptr;
    ui::DateBox *m_eemissao = nullptr, *m_esaida = nullptr;
    QLineEdit *m_ehora = nullptr, *m_enumero = nullptr, *m_emodelo = nullptr, *m_eserie = nullptr,
              *m_einteg = nullptr;
    QCheckBox *m_check_estoque = nullptr, *m_check_desconto = nullptr,
              *m_check_custovenda = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_grid1 = nullptr, *m_grid2 = nullptr;
    QLineEdit *m_etransportador = nullptr, *m_efrete_conta = nullptr, *m_eplaca = nullptr,
              *m_eplaca_uf = nullptr, *m_evol_qtde = nullptr, *m_evol_especie = nullptr,
              *m_evol_marca = nullptr, *m_evol_numero = nullptr, *m_epeso_bruto = nullptr,
              *m_epeso_liquido = nullptr;
    QPlainTextEdit *m_memo_obs = nullptr, *m_memo_inf = nullptr;
    QLineEdit *m_ebase_icms = nullptr, *m_evalor_icms = nullptr, *m_ebase_sub = nullptr,
              *m_evalor_sub = nullptr, *m_efrete = nullptr, *m_eseguro = nullptr,
              *m_eoutras = nullptr, *m_evalor_ipi = nullptr, *m_epis = nullptr,
              *m_ecofins = nullptr, *m_edev_ipi = nullptr, *m_eprodutos = nullptr,
              *m_edesconto = nullptr, *m_etotal_nota = nullptr, *m_eqtde_itens = nullptr;
    QPushButton *m_bincluir_item = nullptr, *m_bgravar = nullptr;
};

} // namespace kd::invoicing
