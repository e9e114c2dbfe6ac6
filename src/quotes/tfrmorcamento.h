#pragma once

// "Orçamentos": quotes browsed, created, changed, saved, cancelled and deleted. An edit works
// on a QuoteDraft in memory (items by "Incluir Item", instalments from the payment condition
// and the grid, remarks and the check list); "F2 | Gravar" checks it and writes it in one unit
// of work, "ESC | Cancelar" drops it and gives a new quote's code back.

#include "platform/ui/registerwindow.h"
#include "quotes/quotedraft.h"
#include "quotes/quotereads.h"
#include "quotes/quoteservices.h"
#include "quotes/quotestore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::quotes {

class TfrmOS_item;

class TfrmOrcamento : public ui::RegisterWindow
{
    Q_OBJECT

public:
    TfrmOrcamento(QuoteServices services, ui::RegisterServices &registers,
                  QWidget *owner = nullptr);
    ~TfrmOrcamento() override;

    const QuoteDraft &draft() const { return m_draft; }
    int itemOrcamento() const { return m_itemOrcamento; }
    // Whether the list holds every quote yet (it is completed once the window is up).

    // The header keys: Enter (or leaving with a changed code) in the customer field, F6 in
    // it, leaving the seller field and F6 in it.
    void customerEntered();
    void customerSearch();
    void sellerLeft();
    void sellerSearch();
    // Leaving the payment-condition box: the instalments made again from it.
    void conditionLeft();
    // "Incluir Item", "Del | Excluir Item", "F5 | Finalizar a Edição".
    void incluirItem();
    void excluirItem();
    void finalizarEdicao();
    // A key on the instalment grid (Enter applies the row's value).
    void instalmentKey(int key);
    // A photo joins the edit (the photos page adds them); written with the quote.
    void addPhoto(const QByteArray &img) { m_draft.photos << QuotePhoto{{}, img}; }
    void removePhoto(int index)
    {
        if (index >= 0 && index < m_draft.photos.size())
            m_draft.photos.removeAt(index);
    }
    // "Funções": the billing options, refused for an invoiced quote.
    void funcoes();
    // "F8": the front-end quotes; "Históricos": the customer's purchases.
    void orcamentoPdv();
    void historico();

    // Runs the item form; tests replace it to act on the form.
    // Runs the product search the item form opens (tests act on it instead of a person).
    void setProductSearchRunner(std::function<int(QDialog &)> runner)
    {
        m_searchRunner = std::move(runner);
    }
    void setItemFormRunner(std::function<void(TfrmOS_item &)> runner)
    {
        m_itemRunner = std::move(runner);
    }

signals:
    // Another quote, or the same one reloaded, is on screen (the photos page follows it).
    void draftShown();

protected:
    QString codeCounter() const override { return QStringLiteral("000056"); }
    void openDataset() override;
    void newRecord() override;
    void inclusionStarted() override;
    bool validate() override;
    bool saveRecord() override;
    void afterSaved(bool inserted) override;
    void afterCancelled(bool wasInsert, const QString &code) override;
    QString deleteAuthorisationText() const override
    {
        return QStringLiteral("Excluir Orçamento");
    }
    bool removeRecord() override;
    void locate() override;
    void reports() override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    void primeiro() override;
    void anterior() override;
    void proximo() override;
    void ultimo() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void reject() override;

private:
    QString currentCode() const;
    void openList(const QString &shown);
    // The dataset holds the quote shown and its two neighbours, whatever the table holds:
    // moving reads the next few codes by the key, never the whole list.
    bool openAround(const QString &code);
    void loadCurrent();
    void showDraft();
    void showItems();
    void showInstalments();
    void showTotals();
    void readHeaderFields();
    void rebuildInstalments(const QString &condition);
    void showCustomer(const QString &code);
    // A look-up that answers in loc_retorno1, 2 and 9, those cleared first.
    void openLookUp(const QString &className);
    // The customer just chosen: its seller, its condition, the focus to the items.
    void customerChosen(const QString &seller, const QString &condition, bool searched);
    void intercept(const QString &buttonName, const QString &actionName,
                   void (TfrmOrcamento::*slot)());
    void alterarOrcamento();
    void excluirOrcamento();
    void cancelarOrcamento();
    void instalmentEdited(int row, int column);
    QStringList paymentForms() const;
    // The payment condition of the quote's customer, as stored.
    QString customerCondition() const;
    QVariant config(const char *column) const;

    QuoteServices m_services;
    QuoteStore m_store;
    QuoteReads m_reads;
    QuoteDraft m_draft;
    int m_itemOrcamento = 1;
    int m_lastKeyRow = 0;
    bool m_showingInstalments = false;
    bool m_filling = false;
    std::function<void(TfrmOS_item &)> m_itemRunner;
    std::function<int(QDialog &)> m_searchRunner;

    QLineEdit *m_codigo = nullptr;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_cliente = nullptr;
    QLabel *m_nomeCliente = nullptr;
    QLineEdit *m_vendedor = nullptr;
    QLabel *m_nomeVendedor = nullptr;
    QLabel *m_estoque = nullptr;
    QLineEdit *m_codnf = nullptr;
    QLineEdit *m_codvenda = nullptr;
    QList<QPair<QString, QLabel *>> m_customerLabels;
    QComboBox *m_status = nullptr;
    QTableWidget *m_itens = nullptr;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_condicao = nullptr;
    QTableWidget *m_parcelas = nullptr;
    QLineEdit *m_obs[4] = {};
    QPlainTextEdit *m_customobs = nullptr;
    QListWidget *m_chklst = nullptr;
    QLineEdit *m_subtotal = nullptr;
    QLineEdit *m_desconto1 = nullptr;
    QLineEdit *m_desconto = nullptr;
    QLineEdit *m_acrescimo1 = nullptr;
    QLineEdit *m_acrescimo = nullptr;
    QLineEdit *m_total = nullptr;
    QMenu *m_tabelas = nullptr;
    QList<QAction *> m_browseExtras;
    QList<QAction *> m_editExtras;
};

} // namespace kd::quotes
