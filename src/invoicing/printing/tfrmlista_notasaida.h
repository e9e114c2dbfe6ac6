#pragma once

// "EMISSÃO DE NOTAS FISCAIS | Relatórios": the outgoing invoices of a period, or their items,
// narrowed by situation, movement, CFOP and (the invoice list only) customer. Every filter
// reaches the query as a bound value. It writes nothing: the header lines are in memory.

#include "platform/report/rowset.h"
#include "registers/lookups/notelistwindow.h"

namespace kd::invoicing::printing {

class Tfrmlista_notasaida : public lookups::NoteListWindow
{
    Q_OBJECT

public:
    Tfrmlista_notasaida(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                        QWidget *owner = nullptr);
    ~Tfrmlista_notasaida() override;

    static QString className() { return QStringLiteral("Tfrmlista_notasaida"); }

    QComboBox *combo_situacao() const { return m_combo_situacao; }
    QComboBox *combo_movimento() const { return m_combo_movimento; }
    QComboBox *combo_cliente() const { return m_combo_cliente; }
    const report::RowSet &notas() const { return m_nota; }
    const report::RowSet &itens() const { return m_notaItem; }

protected:
    Run prepareRun() override;

private:
    report::RowSet m_nota;
    report::RowSet m_notaItem;
    QComboBox *m_combo_situacao = nullptr;
    QComboBox *m_combo_movimento = nullptr;
    QComboBox *m_combo_cliente = nullptr;
};

} // namespace kd::invoicing::printing
