#pragma once

#include "fiscalfiles/sintegra/screens/bookselection.h"
#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::fiscalfiles::sintegra::screens {

// "NOTA DE ENTRADA | Relatórios": the documents of this workstation's fiscal book, entry
// documents (SINTEGRA_ENTRADA) or exit documents (SINTEGRA_SAIDA), as a list by partner, by
// CFOP or a summary by date. The list takes the rows of the generation window's grid as it
// stands (its filter and order); the other two every row of the table.
class Tfrmlista_entrada_sintegra : public lookups::ReportWindow
{
    Q_OBJECT

public:
    enum class Mode { Entrada, Saida };
    enum Variant { Fornecedor, PorCfop, Resumo };

    // `first` and `last` as the period's fields show them; `grid` the statement of the grid
    // of the mode (qrentrada_check or qrsaida_check).
    Tfrmlista_entrada_sintegra(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                               Mode mode, QString first, QString last, BookSelection grid,
                               QString terminal, QWidget *owner = nullptr);
    ~Tfrmlista_entrada_sintegra() override;

    Mode mode() const { return m_mode; }
    db::Dataset &qrnota() const { return *m_qrnota; }

protected:
    Run prepareRun() override;

private:
    void calcNota(db::Dataset &ds);

    Mode m_mode;
    QString m_first;
    QString m_last;
    BookSelection m_grid;
    QString m_terminal;
    std::unique_ptr<db::Dataset> m_qrnota;
    std::unique_ptr<db::Dataset> m_qrnota_item;
    std::unique_ptr<report::DatasetSource> m_fsnota;
    std::unique_ptr<report::DatasetSource> m_fsnota_item;
};

} // namespace kd::fiscalfiles::sintegra::screens
