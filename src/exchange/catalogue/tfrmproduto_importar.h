#pragma once

#include "exchange/catalogue/catalogueimport.h"
#include "exchange/catalogue/runcontrols.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QLineEdit;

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
    ~Tfrmproduto_importar() override;

    void BitBtn1Click(); // "Processar"
    void BitBtn2Click(); // "Fechar", or "Cancelar" while a run is going
    bool running() const { return m_run->running(); }
    const ImportOutcome &lastOutcome() const { return m_outcome; }

protected:
    void reject() override; // no key closes the window

private:
    ImportServices m_services;
    QHash<ImportBox, QCheckBox *> m_boxes;
    QLineEdit *m_epasta = nullptr;
    QLineEdit *m_edestino = nullptr;
    ImportOutcome m_outcome;
    std::unique_ptr<RunControls> m_run;
    bool m_busy = false;
};

} // namespace kd::exchange::catalogue
