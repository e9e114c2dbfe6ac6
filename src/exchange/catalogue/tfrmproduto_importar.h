#pragma once

#include "exchange/catalogue/catalogueimport.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kd::exchange::catalogue {

// "Produtos - Atualização por meio de arquivo": reads the exchange files of the ticked boxes
// from the folder of "Pasta de Origem" (the program folder at first), and the stock-count
// file chosen in a dialog for "Código de Barras". Closed only with "Fechar".
class Tfrmproduto_importar : public QDialog
{
    Q_OBJECT

public:
    // `services.folder` is where the folder box starts.
    explicit Tfrmproduto_importar(ImportServices services, QWidget *parent = nullptr);

    void BitBtn1Click(); // "Processar"
    void BitBtn2Click(); // "Fechar", or "Cancelar" while a run is going
    bool running() const { return m_running; }
    const ImportOutcome &lastOutcome() const { return m_outcome; }

protected:
    void reject() override; // no key closes the window

private:
    void setRunning(bool running);

    ImportServices m_services;
    QHash<ImportBox, QCheckBox *> m_boxes;
    QLineEdit *m_epasta = nullptr;
    QLineEdit *m_edestino = nullptr;
    QGroupBox *m_GroupBox2 = nullptr;
    QLabel *m_litem = nullptr;
    QProgressBar *m_barra = nullptr;
    QPushButton *m_BitBtn1 = nullptr;
    QPushButton *m_BitBtn2 = nullptr;
    ImportOutcome m_outcome;
    bool m_running = false;
    bool m_busy = false;
};

} // namespace kd::exchange::catalogue
