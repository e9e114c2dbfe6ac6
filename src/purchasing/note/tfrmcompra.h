#pragma once

// "NOTAS FISCAIS | Entrada": the purchase note's header, typed totals, special items,
// carrier, observations, payables and transport document, over a PurchaseNote in memory.
// Item work and "Gerar..." change the document only; "Gravar" checks it (NoteSave), then
// the one writer stores all of it in one unit of work; "Retornar" discards it, asking first
// when item or payable work is pending.

#include "purchasing/note/purchasenote.h"
#include "purchasing/note/purchaseservices.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kd::purchasing {

class Tfrmcompra : public QDialog
{
    Q_OBJECT

public:
    Tfrmcompra(PurchaseServices services, PurchaseNote note, QWidget *owner = nullptr);

    static QString className() { return QStringLiteral("Tfrmcompra"); }

    const PurchaseNote &note() const { return m_note; }
    // Whether "Gravar" stored the note.
    bool saved() const { return m_saved; }
    // The note's items were rebuilt from its stock entries at opening: the window closes
    // and the note is opened again to show them.
    bool rebuilt() const { return m_rebuilt; }

    // The buttons.
    void bincluirClick();
    void balterarClick();
    void bexcluirClick();
    bool bgravarClick();
    void bcancelarClick();
    void bgerarClick();
    void AdvGlowButton2Click();
    // Leaving a field (by objectName): its rule runs; false when the cursor stays.
    bool fieldLeft(const QString &name);
    // The selected item and payable rows.
    void selectItem(int row);
    // Items joined the note from the item form still open ("F7 | Atualizar nota..."): the
    // totals are computed and shown again, the last item selected.
    void itemsChanged();
    void selectPayable(int row);
    // An edit of a payable's cell (due date, document, kind, history, value); a paid
    // payable is refused. False when the edit was not taken.
    bool payableEdited(int row, int column, const QString &typed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    QLineEdit *edit(const char *column, QWidget *parent, int width = 90);
    // The caption of a header box, for its refusals; a number column's box becomes a number
    // box under the column's decimals. Other widgets pass as they are.
    QWidget *withCaption(QWidget *w, const QString &caption);
    QWidget *buildHeader();
    QWidget *buildItemsPage();
    QWidget *buildSpecialPage();
    QWidget *buildCarrierPage();
    QWidget *buildObservationsPage();
    QWidget *buildBillingPage();
    QWidget *buildTransportPage();
    QWidget *buildBottom();

    void showHeader();
    void showDisplay();
    void showItems();
    QString productName(const PurchaseItem &item);
    void showPayables();
    void showKind();
    // Reads one edit into the header; false (with the message shown) when not a number.
    bool readField(const QString &name);
    bool readAll();
    void recomputeItems();
    void focus(const QString &name);
    QString lookup(const QString &className);
    bool supplierLeft();
    bool companyLeft();
    bool modelLeft();
    bool cfopLeft();
    void carrierLeft();

    PurchaseServices m_services;
    PurchaseNote m_note;
    QHash<QString, QString> m_productNames;
    bool m_saved = false;
    bool m_rebuilt = false;
    bool m_leaving = false;
    bool m_showingPayables = false;
    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QString> m_captions; // column -> the caption above its box
    QHash<QString, QLabel *> m_display;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_operacao = nullptr;
    QCheckBox *m_descontoIncidente = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_items = nullptr;
    QTableWidget *m_payables = nullptr;
    QLabel *m_itemCount = nullptr;
    QLabel *m_rtproduto = nullptr;
    QLabel *m_supplierUf = nullptr; // Edit1
    QLabel *m_companyUf = nullptr;  // Edit2
    QLabel *m_accountName = nullptr;
    QLabel *m_senderName = nullptr;
    QSpinBox *m_parcelas = nullptr;
    QWidget *m_pfatura = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QPushButton *m_bincluir = nullptr;
    int m_itemRow = -1;
    int m_payableRow = -1;
};

} // namespace kd::purchasing
