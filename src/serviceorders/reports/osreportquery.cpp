#include "serviceorders/reports/osreportquery.h"

#include "frame/schema/catalogue.h"

#include <QDateTime>

namespace kd::serviceorders {

namespace {

QString codeOf(const QString &text)
{
    return text.left(6);
}

bool allKinds(const QString &atendimento)
{
    return atendimento.isEmpty() || atendimento == QLatin1String("TODOS");
}

struct NameLookup
{
    const char *alias;
    const char *column;
    const char *join;
};

// The names the orders' list looks up, each with its join.
constexpr NameLookup kLookups[] = {
    {"veiculo", "v.NOME", "left join c000054 v on v.CODIGO = os.CODVEICULO"},
    {"terceiro", "t.NOME", "left join c000009 t on t.CODIGO = os.CODTERCEIRO"},
    {"cliente", "c.NOME", "left join c000007 c on c.CODIGO = os.CODCLIENTE"},
    {"atendente", "a.NOME", "left join c000008 a on a.CODIGO = os.CODATENDENTE"},
    {"detectado_tecnico", "d.NOME", "left join c000008 d on d.CODIGO = os.DETECTADO_CODTECNICO"},
    {"setor", "s.SETOR", "left join c000052 s on s.CODIGO = os.CODSETOR"},
};

// The derived table of the orders: every column and name, or those read and needed. A field
// that is neither a column the program knows nor a name (a shop's own column) takes them all.
QString ordersTable(const std::optional<QSet<QString>> &fields, QSet<QString> needed)
{
    QString select = QStringLiteral("os.*");
    QString joins;
    const kd::schema::Table *table = kd::schema::findTable("C000051");
    bool all = !fields || !table;
    if (!all) {
        for (const QString &field : *fields)
            needed.insert(field.toUpper());
        QStringList columns;
        for (const kd::schema::Column &c : table->columns) {
            const QString name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
            if (needed.remove(name))
                columns.append(QStringLiteral("os.") + name);
        }
        select = columns.join(QStringLiteral(", "));
    }
    for (const NameLookup &l : kLookups) {
        const QString alias = QString::fromLatin1(l.alias);
        if (!all && !needed.remove(alias.toUpper()))
            continue;
        select += QStringLiteral(", ") + QLatin1String(l.column) + QStringLiteral(" as ") + alias;
        joins += QLatin1Char(' ') + QLatin1String(l.join);
    }
    if (!all && !needed.isEmpty())
        return ordersTable(std::nullopt, {});
    return QStringLiteral("select * from (select ") + select + QStringLiteral(" from c000051 os")
           + joins + QStringLiteral(") where");
}

} // namespace

OsReportQuery osReportQuery(OsReportKind kind, const OsReportFilters &f,
                            const std::optional<QSet<QString>> &fields)
{
    const bool services = kind == OsReportKind::ServicosPorTecnico;
    const QString p = services ? QStringLiteral("os.") : QString();
    OsReportQuery q;
    QString where;
    if (!f.cliente.isEmpty()) {
        where += QStringLiteral(" and ") + p + QStringLiteral("codcliente = :cliente");
        q.values.insert(QStringLiteral("cliente"), codeOf(f.cliente));
        q.lines.insert(3, QStringLiteral("CLIENTE: ") + f.cliente);
    }
    if (!f.tecnico.isEmpty()) {
        // The order reports follow the diagnosis; the services report who did each service.
        where += services ? QStringLiteral(" and tec.codigo = :tecnico")
                          : QStringLiteral(" and DETECTADO_CODTECNICO = :tecnico");
        q.values.insert(QStringLiteral("tecnico"), codeOf(f.tecnico));
        q.lines.insert(4, QStringLiteral("TÉCNICO: ") + f.tecnico);
    }
    QString line5;
    if (!f.veiculo.isEmpty()) {
        where += QStringLiteral(" and ") + p + QStringLiteral("codveiculo = :veiculo");
        q.values.insert(QStringLiteral("veiculo"), codeOf(f.veiculo));
        line5 = QStringLiteral("VEÍCULO ") + f.veiculo + QStringLiteral("   ");
    }
    if (!f.todosTipos) {
        where += QStringLiteral(" and ") + p
                 + QStringLiteral("tipo like cast(:tipo as varchar(120))");
        q.values.insert(QStringLiteral("tipo"), QLatin1Char('%') + f.tipo + QLatin1Char('%'));
        line5 += QStringLiteral("TIPO: ") + f.tipo;
    }
    if (!allKinds(f.atendimento)) {
        where += QStringLiteral(" and ") + p
                 + QStringLiteral("atendimento like cast(:atendimento as varchar(120))");
        q.values.insert(QStringLiteral("atendimento"),
                        QLatin1Char('%') + f.atendimento + QLatin1Char('%'));
        line5 += QStringLiteral("Atendimento: ") + f.atendimento;
    }
    if (!line5.isEmpty())
        q.lines.insert(5, line5);
    if (f.situacao >= 1 && f.situacao <= 4) {
        // "ABERTA" takes both open states.
        where += QStringLiteral(" and ") + p
                 + QStringLiteral("situacao like cast(:situacao as varchar(120))");
        q.values.insert(QStringLiteral("situacao"),
                        QLatin1Char('%') + f.situacaoText + QLatin1Char('%'));
    } else if (f.situacao == 5 || f.situacao == 6) {
        where += QStringLiteral(" and ") + p + QStringLiteral("situacao = :situacao and ") + p
                 + (f.situacao == 5 ? QStringLiteral("TOTAL = 0") : QStringLiteral("TOTAL <> 0"));
        q.values.insert(QStringLiteral("situacao"), QStringLiteral("FECHADA"));
    }
    if (f.situacao >= 1 && f.situacao <= 6)
        q.lines.insert(6, QStringLiteral("SITUAÇÃO: ") + f.situacaoText);
    if (!f.setor.isEmpty()) {
        where += QStringLiteral(" and ") + p + QStringLiteral("codsetor = :setor");
        q.values.insert(QStringLiteral("setor"), codeOf(f.setor));
        q.lines.insert(7, QStringLiteral("SETOR: ") + f.setor);
    }
    const QString start = f.inicio.toString(QStringLiteral("dd/MM/yyyy"));
    const QString end = f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    q.values.insert(QStringLiteral("datai"), f.inicio.startOfDay());
    // The whole last day: orders and services of any hour of it.
    q.values.insert(QStringLiteral("dataf"), f.fim.endOfDay());

    if (services) {
        q.lines.insert(2, QStringLiteral("PERÍODO: ") + start + QStringLiteral(" A ") + end);
        q.sql = QStringLiteral(
                    "select serv.CODSERVICO, serv.CODTECNICO, serv.DATA, serv.VALOR, "
                    "serv.COMPLEMENTO, serv.SERVICO, serv.CODOS, serv.CODCLIENTE, os.SITUACAO, "
                    "nserv.CODIGO, nserv.SERVICO as SERVICO_1, nserv.VALOR as VALOR_1, "
                    "nserv.CODGRUPO, nserv.COMISSAO, cli.NOME, tec.NOME as TECNICO, "
                    "tec.COMISSAO as COMISSAO_1 from c000053 serv, c000051 os, c000011 nserv, "
                    "c000007 cli, c000008 tec where serv.codos = os.codigo and "
                    "serv.codservico = nserv.codigo and serv.codcliente = cli.codigo and "
                    "serv.codtecnico = tec.codigo and serv.data >= :datai and serv.data <= "
                    ":dataf")
                + where + QStringLiteral(" order by serv.codtecnico, serv.data");
        return q;
    }
    QString dateCondition;
    QString order;
    if (f.fechamento) {
        dateCondition = QStringLiteral(" conclusao_data >= :datai and conclusao_data <= :dataf ");
        order = QStringLiteral("conclusao_data,codigo");
        q.lines.insert(2, QStringLiteral("PERÍODO DE FECHAMENTO: ") + start + QStringLiteral(" A ")
                              + end);
    } else {
        dateCondition = QStringLiteral(" data >= :datai and data <= :dataf ");
        order = QStringLiteral("data, codigo");
        q.lines.insert(2, QStringLiteral("PERÍODO DE ABERTURA: ") + start + QStringLiteral(" A ")
                              + end);
    }
    if (kind == OsReportKind::PorTecnico)
        order = QStringLiteral("DETECTADO_CODTECNICO, ") + order;
    // What the filters and the order read besides the template's fields.
    QSet<QString> needed{QStringLiteral("CODIGO"), QStringLiteral("DETECTADO_CODTECNICO"),
                         f.fechamento ? QStringLiteral("CONCLUSAO_DATA") : QStringLiteral("DATA")};
    const auto filtered = [&](bool active, std::initializer_list<const char *> columns) {
        for (const char *c : columns) {
            if (active)
                needed.insert(QString::fromLatin1(c));
        }
    };
    filtered(!f.cliente.isEmpty(), {"CODCLIENTE"});
    filtered(!f.veiculo.isEmpty(), {"CODVEICULO"});
    filtered(!f.todosTipos, {"TIPO"});
    filtered(!allKinds(f.atendimento), {"ATENDIMENTO"});
    filtered(f.situacao >= 1 && f.situacao <= 6, {"SITUACAO", "TOTAL"});
    filtered(!f.setor.isEmpty(), {"CODSETOR"});
    q.sql = ordersTable(fields, needed) + dateCondition + where + QStringLiteral(" order by ")
            + order;
    return q;
}

} // namespace kd::serviceorders
