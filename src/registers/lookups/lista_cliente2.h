#pragma once

// The customer list "CLIENTE | Relatórios": relation, grouped by city or by region,
// registration card, labels and the two birthday variants.

#include "registers/lookups/reportwindow.h"

#include <QDate>
#include <QHash>

namespace kd::lookups {

class Tfrmlista_cliente2 : public ReportWindow
{
    Q_OBJECT

public:
    enum Variant {
        Relacao,
        PorCidade,
        PorRegiao,
        FichaCadastral,
        Etiquetas,
        AniversariantesRelacao,
        AniversariantesEtiquetas,
    };

    Tfrmlista_cliente2(frame::Tfrmmodulo &modulo, ReportServices &services,
                       QWidget *owner = nullptr);
    ~Tfrmlista_cliente2() override;

    // The show: variant "RELAÇÃO", every filter "TODOS", situation "CADASTRO APROVADO",
    // order "NOME", day "TODOS", month the current one.
    void FormShow();
    // The date whose month the show selects; by default today.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    QComboBox *combo_cliente() const { return m_combo_cliente; }
    QComboBox *combo_vendedor() const { return m_combo_vendedor; }
    QComboBox *combo_regiao() const { return m_combo_regiao; }
    QComboBox *combo_situacao() const { return m_combo_situacao; }
    QComboBox *combo_ordem() const { return m_combo_ordem; }
    QComboBox *combo_dia() const { return m_combo_dia; }
    QComboBox *combo_mes() const { return m_combo_mes; }
    // The report component and the report datasets the templates read.
    report::Report &fxcliente() { return report(); }
    db::Dataset &qrcliente() const { return *m_qrcliente; }
    db::Dataset &qrcidade() const { return *m_qrcidade; }
    db::Dataset &qrregiao() const { return *m_qrregiao; }

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;
    void variantChanged() override;

private:
    struct Selection
    {
        QString where;
        QVariantMap params;
    };
    Selection selection(bool birthdays);
    void openCustomers(const Selection &selection, const QString &order);
    void openCounts(db::Dataset &dataset, const QString &column, const Selection &selection);
    void loadNames();
    void calcCustomer(db::Dataset &ds);

    QComboBox *m_combo_cliente = nullptr;
    QComboBox *m_combo_vendedor = nullptr;
    QComboBox *m_combo_regiao = nullptr;
    QComboBox *m_combo_situacao = nullptr;
    QComboBox *m_combo_ordem = nullptr;
    QComboBox *m_combo_dia = nullptr;
    QComboBox *m_combo_mes = nullptr;
    std::unique_ptr<db::Dataset> m_qrcliente;
    std::unique_ptr<db::Dataset> m_qrcidade;
    std::unique_ptr<db::Dataset> m_qrregiao;
    std::unique_ptr<report::DatasetSource> m_fxcliente, m_fxcliente2, m_fxregiao;
    QHash<QString, QString> m_regionNames;
    QHash<QString, QString> m_sellerNames;
    std::function<QDate()> m_today;
};

} // namespace kd::lookups
