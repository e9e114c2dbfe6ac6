#pragma once

// "CLIENTES - SERVIÇOS PERIÓDICOS | Relatórios": every recorded maintenance, of all customers
// or of one, with the date the next one is due. The template reads fsservicos_periodicos,
// fxemitente and fxrelatorio.

#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::serviceorders {

class Tfrmlista_servicos_periodicos : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_servicos_periodicos(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                  QWidget *owner = nullptr);
    ~Tfrmlista_servicos_periodicos() override;

    QComboBox *combo_cliente() const { return m_cliente; }
    db::Dataset &qrservicos_periodicos() const { return *m_rows; }

    static QString title() { return QStringLiteral("SERVIÇOS PERIODICOS"); }

protected:
    Run prepareRun() override;

private:
    QComboBox *m_cliente = nullptr;
    std::unique_ptr<db::Dataset> m_rows;
    std::unique_ptr<report::DatasetSource> m_source;
};

} // namespace kd::serviceorders
