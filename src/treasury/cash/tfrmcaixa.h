#pragma once

// The cash book ("Livro Caixa") of the current register for its business date: its rows
// with the drawer totals, the summary by kind with the statement by chart account, and
// the commands of the day (manual entries, openings, closings, reopenings, reports). The
// general cash "000099" sees every row of the date, an individual register its own. The
// numbers come from CashBook, the changes from CashDay.

#include "treasury/cash/cashbook.h"
#include "treasury/cash/cashservices.h"

#include <QDate>
#include <QDialog>
#include <QHash>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class Tfrmcaixa : public QDialog
{
    Q_OBJECT

public:
    Tfrmcaixa(frame::Tfrmmodulo &modulo, CashServices services, QWidget *owner = nullptr);

    // The show handler: the register, its book and the state of the buttons read again.
    void FormShow();
    // The tab "Resumo do Caixa": the book again, receipts, payments and the statement.
    void loadSummary();

    void incluir();
    void alterar();
    void excluir();
    void relatorios();
    void fechamento();
    void abertura();
    void reabertura();

    // The rows as shown, the grid's current one and the last summary.
    const QList<BookRow> &rows() const { return m_rows; }
    const BookSummary &summary() const { return m_summary; }
    QString registerCode() const { return m_code; }
    QDate businessDate() const { return m_date; }
    // The text of an amount field of the summary ("rvenda_total", "rsaldo").
    QString amountText(const QString &objectName) const;
    QStringList statementLines() const;

    QTableWidget *grid() const { return m_grid; }
    QTabWidget *tabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    QWidget *buildBookTab();
    QWidget *buildSummaryTab();
    QLineEdit *summaryField(QGroupBox *box, const QString &name, const QString &caption);
    void addControl(QWidget *control, const QString &caption);
    void addCommand(QAction *action, const QString &caption);
    void loadBook();
    void fillGrid();
    void fillTotals();
    void showState();
    void showCurrentAccount();
    void setAmountField(const QString &name, double value);
    int currentRowIndex() const;
    void runCommand(const std::function<void()> &command);

    frame::Tfrmmodulo &m_modulo;
    CashServices m_services;
    CashBook m_book;
    QString m_code;
    QString m_operator;
    QDate m_date;
    int m_state = 0;
    QList<BookRow> m_rows;
    BookSummary m_summary;

    QLabel *m_ldata = nullptr;
    QLabel *m_loperador = nullptr;
    QLabel *m_lgeral = nullptr;
    QLabel *m_lcaixa = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_lconta = nullptr;
    QPlainTextEdit *m_demonstrativo = nullptr;
    QHash<QString, QLineEdit *> m_amounts;
    QPushButton *m_bincluir = nullptr;
    QPushButton *m_balterar = nullptr;
    QPushButton *m_bexcluir = nullptr;
    QPushButton *m_brelatorio = nullptr;
    QPushButton *m_bmenu = nullptr;
    QPushButton *m_bsair = nullptr;
    QAction *m_mfechamento = nullptr;
    QAction *m_mabertura = nullptr;
    QAction *m_mreabertura = nullptr;
    // Controls the access control denies to the user; the state rules apply on top.
    QHash<QObject *, bool> m_denied;
};

} // namespace kd::cash
