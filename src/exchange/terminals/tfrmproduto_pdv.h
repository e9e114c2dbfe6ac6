#pragma once

#include "exchange/terminals/terminalupdate.h"

#include <QDialog>

class QDateEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kd::exchange::terminals {

class TerminalGrid;

// "Atualizar Check-Out (PDV)": the update run and the period load of TerminalUpdate over the
// terminal grid, with the connection log, the record log and the progress bar.
class Tfrmproduto_pdv : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmproduto_pdv(TerminalUpdateServices services, QWidget *parent = nullptr);

    TerminalUpdate &update() { return m_update; }

    void BitBtn1Click(); // "Atualizar Caixas"
    void BitBtn4Click(); // "&Carga Geral"
    // Esc and "Cancelar": stop a run that is going, else close.
    void cancelar();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    TerminalUpdate m_update;
    TerminalGrid *m_grid = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QPlainTextEdit *m_memo1 = nullptr;
    QPlainTextEdit *m_Memo2 = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_cancel = false;
    std::function<QDateTime()> m_clock;
};

} // namespace kd::exchange::terminals
