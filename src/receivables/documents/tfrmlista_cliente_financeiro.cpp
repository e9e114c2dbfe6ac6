/*
 * Prepares the printed reports that belong to the customers' financial summary. The chosen entry
 * of the report list picks a template and one of three data sources: a fresh query of the overdue
 * instalments, or a copy of the summary or of the inactive customers that the summary window
 * holds. The selection is taken from that window at each run, so it must outlive this one. The row
 * sets belong to this window, and the run carries plain pointers to them.
 */
#include "receivables/documents/tfrmlista_cliente_financeiro.h"

#include "frame/datamodule.h"
#include "receivables/documents/tfrmcliente_financeiro.h"

#include <QComboBox>
#include <QLocale>

namespace kd::receivables {

// Named, not anonymous: the folder's files are built as one in the CI build.
namespace financialreports {

// One entry of the report list: the caption shown and the template it prints with. Both are UTF-8
// and are read with fromUtf8.
struct FinancialReport
{
    const char *name;
    const char *templateName;
};

// The position in this table is the position in the report list, and prepareRun() decides by it: 0
// and 1 are the lists, 2 to 4 the letters, 5 the summary, 6 the inactive customers. A change of
// order or length has to be carried over there.
const FinancialReport kFinancialReports[] = {
    {"RELAÇÃO SINTÉTICA", "rel\\F000056.fr3"},
    {"RELAÇÃO AGRUPADA POR CLIENTE", "rel\\F000057.fr3"},
    {"CARTA DE COBRANÇA - 1a. Cobrança", "rel\\F000053.fr3"},
    {"CARTA DE COBRANÇA - 2a. Cobrança", "rel\\f000054.fr3"},
    {"CARTA DE COBRANÇA - Registro SPC/SERASA", "rel\\f000055.fr3"},
    {"RESUMO POR CLIENTE", "rel\\f000060.fr3"},
    {"COMPRAS", "rel\\f000151.fr3"},
};

} // namespace financialreports

using namespace financialreports;

Tfrmlista_cliente_financeiro::Tfrmlista_cliente_financeiro(frame::Tfrmmodulo &modulo,
                                                           lookups::ReportServices &services,
                                                           const Tfrmcliente_financeiro &summary,
                                                           QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_summary(summary)
    , m_rows(std::make_unique<report::RowSet>())
    , m_resumo(std::make_unique<report::RowSet>())
    , m_inativo(std::make_unique<report::RowSet>())
{
    setObjectName(QStringLiteral("Tfrmlista_cliente_financeiro"));
    setWindowTitle(QStringLiteral("CLIENTES - FINANCEIRO | Relatórios"));
    for (const FinancialReport &r : kFinancialReports)
        combo_relatorio()->addItem(QString::fromUtf8(r.name));
}

Tfrmlista_cliente_financeiro::~Tfrmlista_cliente_financeiro() = default;

// The locale is fixed, so the names do not follow the language of the system. The day has no
// leading zero: 5 March 2026 gives ", quinta-feira, 5 de março de 2026".
QString Tfrmlista_cliente_financeiro::longDate(const QDate &day)
{
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral(", ") + pt.dayName(day.dayOfWeek(), QLocale::LongFormat)
           + QStringLiteral(", ") + QString::number(day.day()) + QStringLiteral(" de ")
           + pt.monthName(day.month(), QLocale::LongFormat) + QStringLiteral(" de ")
           + QString::number(day.year());
}

lookups::ReportWindow::Run Tfrmlista_cliente_financeiro::prepareRun()
{
    // With nothing chosen the index is -1, which becomes 0, the first report.
    const int variant = qBound(0, combo_relatorio()->currentIndex(), 6);
    const FinancialSelection s = m_summary.selection();
    Run run;
    run.templateName = QString::fromUtf8(kFinancialReports[variant].templateName);
    if (variant == 5) {
        *m_resumo = *s.summary;
        run.datasets.append({QStringLiteral("fsresumo"), m_resumo.get()});
        return run;
    }
    if (variant == 6) {
        run.title = QStringLiteral("CLIENTES QUE NÃO COMPRAM A MAIS DE ") + s.inactiveDaysText
                    + QStringLiteral(" DIA(S)");
        *m_inativo = *s.inactive;
        run.datasets.append({QStringLiteral("fscliente_inativo"), m_inativo.get()});
        return run;
    }
    // The overdue reports carry the date as their title. It is the same s.today that the query
    // below counts from, so the printed date and the overdue days agree.
    run.title = longDate(s.today);
    if (variant < 2) {
        if (s.filter.byDays)
            header().setLine(2, QStringLiteral("DIAS DE ATRAZO: ") + s.daysText
                                    + QStringLiteral(" DIA(S)"));
        else
            header().setLine(2, QStringLiteral("PERÍODO DE VENCIMENTO: ")
                                    + s.filter.from.toString(QStringLiteral("dd/MM/yyyy"))
                                    + QStringLiteral(" A ")
                                    + s.filter.to.toString(QStringLiteral("dd/MM/yyyy")));
        header().setLine(3, s.customerLine);
    }
    CustomerFinancial data(modulo().Conexao, s.settings);
    *m_rows = data.overdue(s.filter, s.today, true);
    run.datasets.append({QStringLiteral("fscontas_receber"), m_rows.get()});
    return run;
}

} // namespace kd::receivables
