#pragma once

// The second NF-e import screen, opened by the purchase-note list: the supplier's XML read
// into a pending note by the import core, items corrected in a grid of cost, margin and
// price, the payables in the "Faturamento" tab, and at a fuel station the litres received
// per tank in the "Posto" tab. "Gravar" writes the note in one unit of work; the tanks are
// filled after that commit, in one transaction of the pump database, and a failure there
// is shown and logged while the note stays.

#include "nfeimport/core/importdocument.h"
#include "nfeimport/screens/fueltanks.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace kd::nfeimport {

class Tfrmimporta_nfe2 : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmimporta_nfe2(ImportServices services, QWidget *owner = nullptr);
    ~Tfrmimporta_nfe2() override;
    static QString className() { return QStringLiteral("Tfrmimporta_nfe2"); }

    // An import of the file; refused silently while a note is shown.
    void importFile(const QString &path);
    // "Importar do PC": the open dialog, then importFile.
    void importarDoPc();
    // "Gravar"; true when the note was written (the screen then closes).
    bool gravar();
    void gerarManualmente();
    void limpar();
    void margemGeral();
    // A click in the "CÓDIGO" cell: the product look-up.
    void chooseProduct(int row);
    // A typed cell of the item grid by its header, as leaving it applies it.
    void editCell(int row, const QString &header, const QString &text);

    const ImportDocument &document() const { return m_doc; }
    bool fuelStationShown() const { return m_postoShown; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader(QWidget *panel);
    QWidget *buildItemsTab();
    QWidget *buildBillingTab();
    QWidget *buildTanksTab();
    QLineEdit *edit(const QString &name) const { return m_edits.value(name); }
    void clearScreen();
    void showDocument();
    void showItems();
    void showItem(int row);
    void showPayables();
    void editPayable(int row, int column, const QString &typed);
    void readTanks();
    // The typed entries; false (message shown) when one is no quantity.
    bool tankEntries(QList<TankEntry> *entries);
    void fillTanks(const QList<TankEntry> &entries);
    void collectHeader();
    QString programFolder() const;

    ImportServices m_services;
    ImportDocument m_doc;
    bool m_running = false;
    bool m_filling = false;
    bool m_postoShown = false;
    bool m_shownOnce = false;
    QList<FuelTank> m_tanks;
    QHash<QString, QLineEdit *> m_edits;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_postoPage = nullptr;
    QTableWidget *m_items = nullptr;
    QTableWidget *m_payables = nullptr;
    QTableWidget *m_posto = nullptr;
    QCheckBox *m_useSupplierCode = nullptr;
    QSpinBox *m_parcelas = nullptr;
    QLabel *m_conta = nullptr;
};

} // namespace kd::nfeimport
