#pragma once

// "O.S. | Relatórios": the summary list of orders, the same grouped by the diagnosis
// technician, and the services grouped by the technician who did them, over period, customer,
// technician, vehicle, type, state, sector and kind of call. The templates read fsos,
// fsos_servico, fxemitente and fxrelatorio.

#include "registers/lookups/reportwindow.h"
#include "serviceorders/reports/osreportquery.h"

#include <functional>
#include <memory>

class QDateEdit;

namespace kd::serviceorders {

class Tfrmlista_os : public lookups::ReportWindow
{
    Q_OBJECT

public:
    // Shows a locate window (vehicle, sector); its result, Accepted when a row was chosen.
    using LocateRunner = std::function<int(QDialog &form)>;

    Tfrmlista_os(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                 QWidget *owner = nullptr);
    ~Tfrmlista_os() override;

    QComboBox *combo_cliente() const { return m_cliente; }
    QComboBox *combo_tecnico() const { return m_tecnico; }
    QComboBox *combo_veiculo() const { return m_veiculo; }
    QComboBox *combo_tipo() const { return m_tipo; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QComboBox *combo_setor() const { return m_setor; }
    QComboBox *combo_periodo() const { return m_periodo; }
    QComboBox *combo_atendimento() const { return m_atendimento; }
    QDateEdit *edata1() const { return m_data1; }
    QDateEdit *edata2() const { return m_data2; }
    db::Dataset &qros() const { return *m_qros; }
    db::Dataset &qros_servico() const { return *m_qros_servico; }

    // The choices as the statements take them.
    OsReportFilters filters() const;
    void FormShow();
    void setLocateRunner(LocateRunner runner) { m_locate = std::move(runner); }
    // "SELECIONAR" of the vehicle or sector box.
    void selecionarVeiculo();
    void selecionarSetor();

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    void located(QComboBox *combo, QDialog &form, const QString &datasetName,
                 const QString &nameField);

    QComboBox *m_cliente = nullptr;
    QComboBox *m_tecnico = nullptr;
    QComboBox *m_veiculo = nullptr;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_situacao = nullptr;
    QComboBox *m_setor = nullptr;
    QComboBox *m_periodo = nullptr;
    QComboBox *m_atendimento = nullptr;
    QDateEdit *m_data1 = nullptr;
    QDateEdit *m_data2 = nullptr;
    LocateRunner m_locate;
    std::unique_ptr<db::Dataset> m_qros;
    std::unique_ptr<db::Dataset> m_qros_servico;
    std::unique_ptr<report::DatasetSource> m_fsos;
    std::unique_ptr<report::DatasetSource> m_fsos_servico;
};

} // namespace kd::serviceorders
