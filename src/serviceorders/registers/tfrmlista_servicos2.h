#pragma once

// The service lists ("SERVIÇOS | Relatórios"): every service, or the services under each
// group with the group's count, of all groups or of one chosen, by name or by code. The
// templates read FSSERVICO, FSGRUPO, fxemitente and fxrelatorio.

#include "registers/lookups/reportwindow.h"

#include <memory>

namespace kd::serviceorders {

class Tfrmlista_servicos2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    enum Variant { Relacao = 0, RelacaoPorGrupo = 1 };

    Tfrmlista_servicos2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                        QWidget *owner = nullptr);
    ~Tfrmlista_servicos2() override;

    QComboBox *combo_grupo() const { return m_combo_grupo; }
    QComboBox *combo_ordem() const { return m_combo_ordem; }
    db::Dataset &qrservico() const { return *m_servicos; }
    db::Dataset &qrgrupo() const { return *m_grupos; }

    // The show: the first item of each list.
    void FormShow();

    static QString groupedTitle() { return QStringLiteral("RELAÇÃO DE SERVIÇOS POR GRUPO"); }
    static QString plainTitle() { return QStringLiteral("RELAÇÃO DE SERVIÇOS"); }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    QComboBox *m_combo_grupo = nullptr;
    QComboBox *m_combo_ordem = nullptr;
    std::unique_ptr<db::Dataset> m_servicos;
    std::unique_ptr<db::Dataset> m_grupos;
    std::unique_ptr<report::DatasetSource> m_fsservico;
    std::unique_ptr<report::DatasetSource> m_fsgrupo;
};

} // namespace kd::serviceorders
