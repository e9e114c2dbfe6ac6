/*
 * Turns the filters of the service-order reports into one statement with named values and heading
 * lines, then runs it. osReportQuery builds without touching the database and leaves in names the
 * lookups the statement does not join. openOsReport runs the result, gathers the distinct codes in
 * its rows, reads their names in batches and shows them as calculated fields. The services report
 * joins its names in SQL instead, so its names list stays empty and openOsReport returns right
 * after opening.
 */
#include "serviceorders/reports/osreportquery.h"

#include "frame/schema/catalogue.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QDateTime>
#include <QSqlQuery>

#include <vector>

namespace kd::serviceorders {

namespace {

// A filter holds a code followed by its description, and the code is the first six characters:
// "000012 OFICINA" gives "000012". Shorter text comes back whole.
QString codeOf(const QString &text)
{
    return text.left(6);
}

bool allKinds(const QString &atendimento)
{
    return atendimento.isEmpty() || atendimento == QLatin1String("TODOS");
}

// One name shown beside a code: the calculated field, the order column holding the code, and the
// table and column where the name is found by CODIGO.
struct NameLookup
{
    const char *field;
    const char *codeColumn;
    const char *table;
    const char *nameColumn;
};

// The names the orders' list shows, each beside its code.
constexpr NameLookup kLookups[] = {
    {"VEICULO", "CODVEICULO", "c000054", "NOME"},
    {"TERCEIRO", "CODTERCEIRO", "c000009", "NOME"},
    {"CLIENTE", "CODCLIENTE", "c000007", "NOME"},
    {"ATENDENTE", "CODATENDENTE", "c000008", "NOME"},
    {"DETECTADO_TECNICO", "DETECTADO_CODTECNICO", "c000008", "NOME"},
    {"SETOR", "CODSETOR", "c000052", "SETOR"},
};

OsNameLookup lookupOf(const NameLookup &l)
{
    return {QString::fromLatin1(l.field), QString::fromLatin1(l.codeColumn),
            QString::fromLatin1(l.table), QString::fromLatin1(l.nameColumn)};
}

// The orders' statement up to its conditions: every column and name, or those read and needed.
// A field that is neither a column the program knows nor a name (a shop's own column) takes
// them all. The names read go to `names`.
QString ordersTable(const std::optional<QSet<QString>> &fields, QSet<QString> needed,
                    QList<OsNameLookup> &names)
{
    // The function may call itself below, and the names gathered by the first pass must not stay
    // in the list.
    names.clear();
    const kd::schema::Table *table = kd::schema::findTable("C000051");
    // With no field list, or no catalogue entry to check it against, nothing can be narrowed:
    // every column and every name is taken.
    if (!fields || !table) {
        for (const NameLookup &l : kLookups)
            names.append(lookupOf(l));
        // Ends in a bare "where", so the caller must add a condition without "and" straight after
        // it.
        return QStringLiteral("select os.* from c000051 os where");
    }
    // Names are compared in upper case from here on, so a template's "cliente" meets "CLIENTE".
    for (const QString &field : *fields)
        needed.insert(field.toUpper());
    QSet<QString> columnNames;
    for (const kd::schema::Column &c : table->columns)
        columnNames.insert(QString::fromLatin1(c.name.data(), qsizetype(c.name.size())));
    // A column of the table is read as the column, as it always was.
    for (const NameLookup &l : kLookups) {
        const QString field = QString::fromLatin1(l.field);
        // remove both tests for the name and takes it out. The code column goes in its place,
        // since the name is looked up from it later: a wanted CLIENTE becomes CODCLIENTE. A name
        // left in would count as unknown further down.
        if (columnNames.contains(field) || !needed.remove(field))
            continue;
        names.append(lookupOf(l));
        needed.insert(QString::fromLatin1(l.codeColumn));
    }
    QStringList columns;
    // Going through the catalogue gives the columns in table order, and taking each one out of
    // needed leaves behind what the table does not know.
    for (const kd::schema::Column &c : table->columns) {
        const QString name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
        if (needed.remove(name))
            columns.append(QStringLiteral("os.") + name);
    }
    // Something unknown is left, so all columns are read. The call without a field list ends at
    // the early return above, so it goes one level deep.
    if (!needed.isEmpty())
        return ordersTable(std::nullopt, {}, names);
    return QStringLiteral("select ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(" from c000051 os where");
}

// Codes as the engine compares them: trailing blanks do not count, nor case on MariaDB.
QString codeKey(const QVariant &code, bool foldCase)
{
    // Text is read in place to spare a conversion for each row; other types are turned into text.
    QString key = code.typeId() == QMetaType::QString
                      ? *static_cast<const QString *>(code.constData())
                      : code.toString();
    // "7" and "7  " both give "7", while blanks in front are kept.
    qsizetype end = key.size();
    while (end > 0 && key.at(end - 1) == QLatin1Char(' '))
        --end;
    if (end < key.size())
        key.truncate(end);
    return foldCase ? key.toUpper() : key;
}

// One register's names of the codes the orders hold.
struct Register
{
    QString table, nameColumn;
    QHash<QString, QVariant> names; // by codeKey; null until read, and if nobody has it
    QVariantList codes;             // as the orders hold them, one each
};

} // namespace

// Conditions gather in where, each starting with " and ", because the period comes before them in
// both kinds of statement. Filter values travel as named parameters, not inside the SQL. The
// heading lines are keyed by position: 2 period, 3 client, 4 technician, 5 vehicle and types, 6
// state, 7 sector; an unused filter leaves its number out.
OsReportQuery osReportQuery(const db::Dialect &dialect, OsReportKind kind,
                            const OsReportFilters &f, const std::optional<QSet<QString>> &fields)
{
    const bool services = kind == OsReportKind::ServicosPorTecnico;
    // The services statement joins tables that share column names, such as CODCLIENTE in serv and
    // os, so its conditions must say which one they mean. The other reports read one table.
    const QString p = services ? QStringLiteral("os.") : QString();
    // A pattern longer than its column.
    const auto pattern = [&](const QString &parameter) { return dialect.text(parameter, 120); };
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
        where += QStringLiteral(" and ") + p + QStringLiteral("tipo like ")
                 + pattern(QStringLiteral(":tipo"));
        // Matches the text anywhere in the column. An empty tipo gives "%%", which takes any value
        // that is not null.
        q.values.insert(QStringLiteral("tipo"), QLatin1Char('%') + f.tipo + QLatin1Char('%'));
        line5 += QStringLiteral("TIPO: ") + f.tipo;
    }
    if (!allKinds(f.atendimento)) {
        where += QStringLiteral(" and ") + p + QStringLiteral("atendimento like ")
                 + pattern(QStringLiteral(":atendimento"));
        q.values.insert(QStringLiteral("atendimento"),
                        QLatin1Char('%') + f.atendimento + QLatin1Char('%'));
        line5 += QStringLiteral("Atendimento: ") + f.atendimento;
    }
    if (!line5.isEmpty())
        q.lines.insert(5, line5);
    // States 1 to 4 look for their text within SITUACAO. States 5 and 6 are both "FECHADA", told
    // apart by a TOTAL of zero or not. Any other number filters nothing and adds no heading line.
    if (f.situacao >= 1 && f.situacao <= 4) {
        // "ABERTA" takes both open states.
        where += QStringLiteral(" and ") + p + QStringLiteral("situacao like ")
                 + pattern(QStringLiteral(":situacao"));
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
    // Both ends belong to the period: 01/03 to 31/03 runs from the first moment of the first day
    // to the last millisecond of the last.
    q.values.insert(QStringLiteral("datai"), f.inicio.startOfDay());
    // The whole last day: orders and services of any hour of it.
    q.values.insert(QStringLiteral("dataf"), f.fim.endOfDay());

    if (services) {
        q.lines.insert(2, QStringLiteral("PERÍODO: ") + start + QStringLiteral(" A ") + end);
        // These are inner joins, so a service whose order, catalogue entry, client or technician
        // is missing drops out. The aliases ending in _1 keep the catalogue's name and value apart
        // from those stored with the service. The list of template fields is not consulted here.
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
    // The date column, the order and the heading change together, so the period printed is the one
    // the rows were chosen by.
    if (f.fechamento) {
        // The blanks at both ends are needed: the text is joined directly between "where" and the
        // first " and ".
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
    // Brings the orders of one technician together, with the date order kept inside each group.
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
    // TOTAL comes along with SITUACAO because states 5 and 6 test it.
    filtered(f.situacao >= 1 && f.situacao <= 6, {"SITUACAO", "TOTAL"});
    filtered(!f.setor.isEmpty(), {"CODSETOR"});
    // ordersTable also fills q.names. A client filter by opening date gives "... from c000051 os
    // where data >= :datai and data <= :dataf  and codcliente = :cliente order by data, codigo".
    q.sql = ordersTable(fields, needed, q.names) + dateCondition + where
            + QStringLiteral(" order by ") + order;
    return q;
}

std::unique_ptr<db::Dataset> openOsReport(db::Connection &connection, const OsReportQuery &query)
{
    auto rows = std::make_unique<db::Dataset>(connection);
    rows->setSql(query.sql);
    for (auto it = query.values.constBegin(); it != query.values.constEnd(); ++it)
        rows->setParam(it.key(), it.value());
    // The calculated fields are declared before the dataset opens, so they are part of its rows;
    // their values come later, since the codes are not known until the rows are read.
    for (const OsNameLookup &n : query.names)
        rows->addCalculatedField(n.field);
    rows->open();
    // With no names to find, or no rows to show them in, no further statement is run.
    if (query.names.isEmpty() || rows->isEmpty())
        return rows;

    // Which register each name reads (the attendant and the technician share one), and where
    // its code and its name stand in the rows.
    struct Shown
    {
        // Positions within the rows and the register list. An index for the register stays good
        // while the vector grows, where a pointer would not.
        int code, name, reg;
    };
    // Shared because the callback set further down reads these names after this function has
    // returned.
    auto registers = std::make_shared<std::vector<Register>>();
    QVector<Shown> shown;
    for (const OsNameLookup &n : query.names) {
        // Looks for a register with the same table and name column, and adds one at the index
        // reached when there is none. With all six lookups, the attendant and the technician both
        // land on c000008, which makes five registers.
        int reg = 0;
        while (reg < int(registers->size())
               && ((*registers)[size_t(reg)].table != n.table
                   || (*registers)[size_t(reg)].nameColumn != n.nameColumn))
            ++reg;
        if (reg == int(registers->size()))
            registers->push_back(Register{n.table, n.nameColumn, {}, {}});
        shown.append({rows->fieldIndex(n.codeColumn), rows->fieldIndex(n.field), reg});
    }
    const bool foldCase = connection.isMySql();
    for (int r = 0; r < rows->recordCount(); ++r) {
        for (const Shown &s : std::as_const(shown)) {
            const QVariant code = rows->rowValue(r, s.code);
            if (code.isNull())
                continue;
            Register &reg = (*registers)[size_t(s.reg)];
            QString key = codeKey(code, foldCase);
            if (reg.names.contains(key))
                continue;
            // The null value marks the code as seen, so it is asked for once however many orders
            // hold it, and it stays as the answer when no row is found. The key is moved away and
            // must not be used after this.
            reg.names.insert(std::move(key), QVariant());
            // The value is kept as the order holds it, with its own type and case, for binding to
            // the query.
            reg.codes.append(code);
        }
    }
    // A few hundred codes a statement, far below the engines' limits on a list.
    constexpr qsizetype kCodesPerRead = 500;
    for (Register &reg : *registers) {
        // 1,200 codes make three reads, of 500, 500 and 200: mid stops at the end of the list. A
        // register without codes is not queried.
        for (qsizetype from = 0; from < reg.codes.size(); from += kCodesPerRead) {
            const QVariantList codes = reg.codes.mid(from, kCodesPerRead);
            QStringList marks(codes.size(), QStringLiteral("?"));
            // The text takes in the fixed table and column names and one question mark per code;
            // the codes themselves are bound.
            QSqlQuery read = db::exec(
                connection,
                QStringLiteral("select CODIGO, %1 from %2 where CODIGO in (%3)")
                    .arg(reg.nameColumn, reg.table, marks.join(QLatin1Char(','))),
                codes);
            while (read.next()) {
                // The code read back gets the same treatment as when it was gathered, or padding
                // and case could keep it from its entry. A row matching no gathered key is passed
                // over.
                const auto it = reg.names.find(codeKey(read.value(0), foldCase));
                if (it != reg.names.end())
                    *it = read.value(1);
            }
        }
        reg.codes.clear();
    }
    // Runs for one row at a time and works from memory, with no query. It holds copies of shown
    // and foldCase and a share in the registers. A null code, or one nobody has, leaves the name
    // field unset.
    rows->setOnCalcFields([registers, shown, foldCase](db::Dataset &d) {
        for (const Shown &s : shown) {
            const QVariant code = d.field(s.code).value();
            if (code.isNull())
                continue;
            const QHash<QString, QVariant> &names = (*registers)[size_t(s.reg)].names;
            const auto it = names.constFind(codeKey(code, foldCase));
            if (it != names.constEnd() && !it->isNull())
                d.field(s.name).setValue(*it);
        }
    });
    // The rows were read before the callback existed, so their calculated fields have to be worked
    // out again now.
    rows->recalculate();
    return rows;
}

} // namespace kd::serviceorders
