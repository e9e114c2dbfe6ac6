#pragma once

// "Ordem de Serviço - Relação": the orders of a period by state and customer; include,
// alter or view an order in the form of the shop's line of business, delete one with the
// reversal of its cash, receivables and stock (OsDeletionWriter), record a closed one as a
// periodic service, and open the reports.

#include "serviceorders/list/oslist.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

class OsWorkingSet;

struct OsListServices
{
    explicit OsListServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    ui::FormRegistry *forms = nullptr;
    std::function<bool(const QString &funcao, int nivel)> autentica;
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
    std::function<void(const QString &text, int kind)> userLog;
    // Shows an order form modally (tests act on it); by default exec().
    std::function<int(QDialog &form)> runModal = [](QDialog &form) { return form.exec(); };
};

class OsListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<OsListRow> rows);
    const QList<OsListRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QStringList titles();

private:
    QList<OsListRow> m_rows;
};

class TfrmOs_menu : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOs_menu(OsListServices services, QWidget *owner = nullptr);

    // "Filtrar" (ordered by CODIGO), and a click on a column title.
    void filtrar();
    void ordenarPor(const QString &title);
    void incluir();
    void alterar();
    // Double-click or Enter on a row.
    void visualizar();
    void excluir();
    void lancarPeriodico();
    void relatorios();

    const QList<OsListRow> &rows() const { return m_model.rows(); }
    int currentRow() const;
    void setCurrentRow(int row);
    // The customer typed in "Cliente:" and Enter.
    void escolherCliente(const QString &text);

    QLineEdit *ecliente() const { return m_ecliente; }
    ui::DateBox *dateedit1() const { return m_date1; }
    ui::DateBox *dateedit2() const { return m_date2; }
    QComboBox *combosituacao() const { return m_situacao; }
    QPushButton *bperiodico() const { return m_bperiodico; }

    static QString closedText()
    {
        return QStringLiteral("Esta Ordem de Serviço está fechada! Impossível alterá-la");
    }
    static QString otherDayText()
    {
        return QStringLiteral("Esta O.S. não foi feita nesta data! Não será possível fazer "
                              "lançamento no caixa. Deseja continuar?");
    }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when a date of the period is refused: the list stays as it was.
    bool select(const QString &orderBy);
    void rowChanged();
    // Opens the order's form; view: saved orders shown with "Fechar" only.
    void openOrder(const OsListRow &row, bool view);
    void search(const QString &text, bool bySerial);

    OsListServices m_services;
    OsListModel m_model;
    QString m_orderBy = QStringLiteral("CODIGO");
    bool m_shown = false;
    QLineEdit *m_ecliente = nullptr;
    ui::DateBox *m_date1 = nullptr;
    ui::DateBox *m_date2 = nullptr;
    QComboBox *m_situacao = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_loc = nullptr;
    QLineEdit *m_locSerial = nullptr;
    QPushButton *m_bperiodico = nullptr;
};

} // namespace kd::serviceorders
