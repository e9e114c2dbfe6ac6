#pragma once

#include "exchange/terminals/terminalexport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace kd::exchange::terminals {

class TerminalGrid;

// "EXPORTAÇÃO DE DADOS | Atualização de PDV": the terminal export of TerminalExport over the
// terminal grid with each checkout's computed situation.
class Tfrmproduto_pdv2 : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmproduto_pdv2(TerminalExportServices services, QWidget *parent = nullptr);

    TerminalExport &exporter() { return m_export; }

    void bgravarClick();       // "Processar"
    void bgravar_geralClick(); // "Carga Geral"
    void blimpaClick();        // "Limpar Movimentação"
    void cancelar();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // Tells that the new line is not saved yet and what it lacks; false when nothing waits.
    bool unsavedLineTold();
    TerminalExport m_export;
    TerminalGrid *m_grid = nullptr;
    QRadioButton *m_rtexto = nullptr;
    QRadioButton *m_rdireta = nullptr;
    QCheckBox *m_rapaga = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_PSTATUS = nullptr;
    bool m_toldUnsaved = false;
    bool m_cancel = false;
};

} // namespace kd::exchange::terminals
