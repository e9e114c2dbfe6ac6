#pragma once

// "NOTAS FISCAIS DE ENTRADA | Relação": the purchase notes of a month, of a supplier or of
// a number; include, change (only notes in situation 2) and delete (after a confirmation
// and a new log-in, in one unit of work of the purchase writer). Its three buttons are
// controls of the rights group "Form.Menu NF Entrada".

#include "purchasing/note/notelist.h"
#include "purchasing/note/purchaseservices.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kd::purchasing {

class Tfrmcompra;

class Tfrmcompra_menu : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcompra_menu(PurchaseServices services, QWidget *owner = nullptr);

    static QString className() { return QStringLiteral("Tfrmcompra_menu"); }
    static QString rightsGroup() { return QStringLiteral("Form.Menu NF Entrada"); }

    // The buttons and keys.
    void bincluirClick();
    void balterarClick();
    void bexcluirClick();
    void bfiltrarClick();
    void sortBy(NoteOrder order);
    // Enter in the supplier box.
    void fornecedorEnter();
    // The supplier box's button: the look-up preset to the names beginning with the box.
    void fornecedorButtonClick();
    void selectRow(int row);

    const QList<NoteListRow> &rows() const { return m_rows; }
    // Acts on the note window instead of showing it (tests); empty: shown modally.
    void setNoteRunner(std::function<void(Tfrmcompra &)> runner) { m_runner = std::move(runner); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NoteListFilter filter() const;
    void show(const QList<NoteListRow> &rows, bool recount);
    void follow();
    void openNote(PurchaseNote note);

    PurchaseServices m_services;
    QList<NoteListRow> m_rows;
    std::function<void(Tfrmcompra &)> m_runner;
    QLineEdit *m_fornecedor = nullptr;
    QLineEdit *m_numero = nullptr;
    QDateEdit *m_de = nullptr;
    QDateEdit *m_ate = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_rqde = nullptr;
    QLabel *m_rtotal = nullptr;
    QLabel *m_empresa = nullptr;
    QPushButton *m_bincluir = nullptr;
    QPushButton *m_balterar = nullptr;
    QPushButton *m_bexcluir = nullptr;
    QPushButton *m_bfiltrar = nullptr;
    bool m_mayChange = true;
    bool m_mayInclude = true;
    bool m_mayDelete = true;
    int m_row = -1;
};

} // namespace kd::purchasing
