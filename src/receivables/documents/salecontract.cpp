/*
 * Collects what a sale contract needs and flattens it into a single report row. readContractSource
 * loads the sale, customer, company, goods and open instalments, and readContractSettings loads
 * fixed texts from an INI file. contractRecord then merges both with the typed values, and
 * contractTemplate picks the report layout from the customer's data. The last two query nothing
 * and work only on what was read. Customer and company travel as maps with upper-case column
 * names, so lookups must use upper-case keys.
 */
#include "receivables/documents/salecontract.h"

#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "platform/text/extenso.h"
#include "platform/text/inifile.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::receivables::documents {

namespace {

// Paired by position with kResponsavelFields: entry 2, ESTADO_CIVIL, is printed as est_civil. An
// entry added, removed or moved in one list needs the same change in the other, or values land
// under the wrong names.
const QStringList kResponsavelKeys{QStringLiteral("NOME"),         QStringLiteral("NACIONALIDADE"),
                                   QStringLiteral("ESTADO_CIVIL"), QStringLiteral("PROFISSAO"),
                                   QStringLiteral("RG"),           QStringLiteral("CPF"),
                                   QStringLiteral("ENDERECO"),     QStringLiteral("BAIRRO"),
                                   QStringLiteral("CIDADE"),       QStringLiteral("UF"),
                                   QStringLiteral("CEP")};
// The record's names of those keys.
const QStringList kResponsavelFields{QStringLiteral("nome"),      QStringLiteral("nacionalidade"),
                                     QStringLiteral("est_civil"), QStringLiteral("profissao"),
                                     QStringLiteral("rg"),        QStringLiteral("cpf"),
                                     QStringLiteral("endereco"),  QStringLiteral("bairro"),
                                     QStringLiteral("cidade"),    QStringLiteral("uf"),
                                     QStringLiteral("cep")};
// The customer's representatives: record names and c000007 column suffixes.
const QStringList kCustomerRepFields{QStringLiteral("nome"),         QStringLiteral("cpf"),
                                     QStringLiteral("rg"),           QStringLiteral("endereco"),
                                     QStringLiteral("bairro"),       QStringLiteral("cidade"),
                                     QStringLiteral("uf"),           QStringLiteral("cep"),
                                     QStringLiteral("estado_civil"), QStringLiteral("profissao")};

// The query must already stand on a row. Column names are upper-cased so that lookups do not
// depend on the driver's letter case, and a null column becomes an empty string. Values are
// trimmed, which lets callers test for blanks with isEmpty().
QHash<QString, QString> recordOf(QSqlQuery &q)
{
    QHash<QString, QString> out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i).toUpper(), q.value(i).toString().trimmed());
    return out;
}

} // namespace

// Ignores case and surrounding spaces, so " sp " gives "São Paulo". An unknown or empty code gives
// an empty string, not the code itself.
QString stateName(const QString &uf)
{
    static const QHash<QString, QString> names{{"SP", "São Paulo"},
                                               {"MG", "Minas Gerais"},
                                               {"RJ", "Rio de Janeiro"},
                                               {"RS", "Rio Grande do Sul"},
                                               {"SC", "Santa Catarina"},
                                               {"PR", "Paraná"},
                                               {"ES", "Espírito Santo"},
                                               {"DF", "Distrito Federal"},
                                               {"MT", "Mato Grosso"},
                                               {"MS", "Mato Grosso do Sul"},
                                               {"GO", "Goiás"},
                                               {"TO", "Tocantins"},
                                               {"BA", "Bahia"},
                                               {"SE", "Sergipe"},
                                               {"AL", "Alagoas"},
                                               {"PB", "Paraíba"},
                                               {"PE", "Pernambuco"},
                                               {"MA", "Maranhão"},
                                               {"RN", "Rio Grande do Norte"},
                                               {"CE", "Ceará"},
                                               {"PI", "Piauí"},
                                               {"PA", "Pará"},
                                               {"AM", "Amazonas"},
                                               {"AP", "Amapá"},
                                               {"AC", "Acre"},
                                               {"RR", "Roraima"},
                                               {"RO", "Rondonia"},
                                               {"EX", "Exterior"}};
    return names.value(uf.trimmed().toUpper());
}

// 15 March 2024 gives ", sexta-feira, 15 de março de 2024". The leading comma is part of the
// result, and the day is not zero-padded. An invalid date gives an empty string without the comma.
QString contractDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    // A fixed locale keeps the names in Portuguese whatever the workstation's language.
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral(", ") + pt.dayName(date.dayOfWeek(), QLocale::LongFormat)
           + QStringLiteral(", ") + QString::number(date.day()) + QStringLiteral(" de ")
           + pt.monthName(date.month(), QLocale::LongFormat) + QStringLiteral(" de ")
           + QString::number(date.year());
}

// The folder is joined to the file name as it stands, so it must end with a separator. When the
// file can't be loaded, default settings are returned and no error is raised.
ContractSettings readContractSettings(const QString &programFolder)
{
    ContractSettings s;
    text::IniFile ini;
    if (!ini.load(os::resolveNoCase(programFolder + QStringLiteral("dll/contrato.ini"))))
        return s;
    s.produto = ini.value(QStringLiteral("PRODUTO"), QStringLiteral("NOME"));
    s.nome1 = ini.value(QStringLiteral("TESTEMUNHA"), QStringLiteral("NOME1"));
    s.cpf1 = ini.value(QStringLiteral("TESTEMUNHA"), QStringLiteral("CPF1"));
    s.nome2 = ini.value(QStringLiteral("TESTEMUNHA"), QStringLiteral("NOME2"));
    s.cpf2 = ini.value(QStringLiteral("TESTEMUNHA"), QStringLiteral("CPF2"));
    // Sections are numbered from 1 and the array from 0: RESPONSAVEL_1 fills responsavel[0].
    for (int r = 0; r < 2; ++r)
        for (const QString &key : kResponsavelKeys)
            s.responsavel[r].insert(key,
                                    ini.value(QStringLiteral("RESPONSAVEL_%1").arg(r + 1), key));
    return s;
}

// A missing sale returns at once with found left as the default and nothing else read. A missing
// customer or company row is not an error; its map stays empty and its fields print blank.
ContractSource readContractSource(db::Connection &connection, const QString &saleCode)
{
    ContractSource s;
    QSqlQuery sale = db::exec(connection,
                              QStringLiteral("SELECT TOTAL, DATA, CODCLIENTE FROM C000048 "
                                             "WHERE CODIGO = ?"),
                              {saleCode});
    if (!sale.next())
        return s;
    s.found = true;
    s.total = text::roundToCents(sale.value(0).toDouble());
    s.data = sale.value(1).toDate();
    QSqlQuery customer = db::exec(connection,
                                  QStringLiteral("SELECT * FROM C000007 WHERE CODIGO = ?"),
                                  {sale.value(2).toString()});
    if (customer.next())
        s.cliente = recordOf(customer);
    QSqlQuery company = db::exec(connection, QStringLiteral("SELECT * FROM C999999"));
    if (company.next())
        s.empresa = recordOf(company);
    // Movements are matched by sale code and also by the sale's date, so s.data must be read
    // before this. The inner join drops movements whose product no longer exists. Each movement
    // gives one name, so a product sold on two lines appears twice.
    QSqlQuery goods = db::exec(
        connection,
        QStringLiteral("SELECT P.PRODUTO FROM C000032 M JOIN C000025 P ON P.CODIGO = "
                       "M.CODPRODUTO WHERE M.CODNOTA = ? AND CAST(M.DATA AS DATE) = ? "
                       "ORDER BY M.CODIGO"),
        {saleCode, s.data});
    while (goods.next())
        s.produtos << goods.value(0).toString().trimmed();
    // The order matters beyond looks: contractRecord picks an instalment by its position. CODIGO
    // settles the order between equal due dates.
    QSqlQuery open = db::exec(connection,
                              QStringLiteral("SELECT DATA_VENCIMENTO, VALOR_ATUAL FROM C000049 "
                                             "WHERE CODVENDA = ? AND SITUACAO = 1 "
                                             "ORDER BY DATA_VENCIMENTO, CODIGO"),
                              {saleCode});
    // Amounts are kept as stored; contractRecord rounds them when it formats them.
    while (open.next())
        s.prestacoes << ContractInstalment{open.value(0).toDate(), open.value(1).toDouble()};
    return s;
}

// Builds names and values side by side and returns them as a one-row set. Company, customer, sale
// value and instalments come from the source, the two company representatives from the settings,
// and the product texts, witnesses and fiscal number from the typed values. Witness names held in
// the settings are not read here, so a caller who wants them must put them in the typed values.
report::RowSet contractRecord(const ContractSource &source, const ContractSettings &settings,
                              const ContractTyped &typed)
{
    const QString mask = QStringLiteral("###,###,##0.00");
    QStringList names;
    QVariantList values;
    // Adds to both lists at once, which keeps each value under its own column.
    auto put = [&](const QString &name, const QString &value) {
        names << name;
        values << value;
    };
    const auto &e = source.empresa;
    put(QStringLiteral("Empresa_Nome"), e.value(QStringLiteral("NOME")));
    put(QStringLiteral("Empresa_Cidade"), e.value(QStringLiteral("CIDADE")));
    put(QStringLiteral("Empresa_Endereco"), e.value(QStringLiteral("ENDERECO")));
    put(QStringLiteral("Empresa_Bairro"), e.value(QStringLiteral("BAIRRO")));
    put(QStringLiteral("Empresa_CEP"), e.value(QStringLiteral("CEP")));
    put(QStringLiteral("Empresa_CNPJ"), e.value(QStringLiteral("CNPJ")));
    put(QStringLiteral("Empresa_IE"), e.value(QStringLiteral("IE")));
    put(QStringLiteral("EMPRESA_UF"), stateName(e.value(QStringLiteral("UF"))));
    // Writes resp1_nome to resp1_cep, then the same for resp2_. An entry missing from the map
    // still gets its column, with an empty value, so the record's shape does not depend on the
    // settings.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < kResponsavelKeys.size(); ++k)
            put(QStringLiteral("resp%1_").arg(r + 1) + kResponsavelFields.at(k),
                settings.responsavel[r].value(kResponsavelKeys.at(k)));
    const auto &c = source.cliente;
    put(QStringLiteral("cliente_nome"), c.value(QStringLiteral("NOME")));
    put(QStringLiteral("cliente_est_civil"), c.value(QStringLiteral("ESTADOCIVIL")));
    put(QStringLiteral("cliente_profissao"), c.value(QStringLiteral("PROFISSAO")));
    put(QStringLiteral("cliente_endereco"), c.value(QStringLiteral("ENDERECO")));
    put(QStringLiteral("cliente_bairro"), c.value(QStringLiteral("BAIRRO")));
    put(QStringLiteral("cliente_cep"), c.value(QStringLiteral("CEP")));
    put(QStringLiteral("cliente_cidade"), c.value(QStringLiteral("CIDADE")));
    put(QStringLiteral("cliente_rg"), c.value(QStringLiteral("RG")));
    put(QStringLiteral("cliente_cpf"), c.value(QStringLiteral("CPF")));
    put(QStringLiteral("cliente_estado"), stateName(c.value(QStringLiteral("UF"))));
    // The column name comes from the record name: r1_estado_civil reads RESP1_ESTADO_CIVIL. The
    // customer's own marital status above has a different spelling, ESTADOCIVIL.
    for (int r = 1; r <= 2; ++r)
        for (const QString &field : kCustomerRepFields)
            put(QStringLiteral("r%1_").arg(r) + field,
                c.value(QStringLiteral("RESP%1_").arg(r) + field.toUpper()));
    put(QStringLiteral("produto_descricao"), typed.produtoDescricao);
    put(QStringLiteral("produto_itens"), typed.produtoItens);
    put(QStringLiteral("produto_valor"), text::formatFloat(mask, source.total));
    put(QStringLiteral("produto_valor_extenso"), text::extenso(source.total));
    // The second open instalment stands for them all (the first may be a different one).
    const int count = int(source.prestacoes.size());
    put(QStringLiteral("prestacao_qtde"), QString::number(count));
    if (count > 0) {
        // With open instalments of 50.00, 120.00 and 120.00 the quantity is 3 and the value
        // 120.00. A single instalment has no second, so index 0 is used.
        const ContractInstalment &p = source.prestacoes.at(count > 1 ? 1 : 0);
        // The figure and the amount in words are rounded alike, so the two cannot disagree on the
        // cents.
        put(QStringLiteral("prestacao_valor"),
            text::formatFloat(mask, text::roundToCents(p.valorAtual)));
        put(QStringLiteral("prestacao_valor_extenso"),
            text::extenso(text::roundToCents(p.valorAtual)));
        // Only the day of the month, in two digits: a due date of 5 April gives "05".
        put(QStringLiteral("prestacao_dia"), p.vencimento.toString(QStringLiteral("dd")));
    } else {
        // All three columns are still written when nothing is open, so the record has the same
        // columns in both cases: the value shows zero, the words and the day are blank.
        put(QStringLiteral("prestacao_valor"), text::formatFloat(mask, 0));
        put(QStringLiteral("prestacao_valor_extenso"), QString());
        put(QStringLiteral("prestacao_dia"), QString());
    }
    // The " - CPF: " label is written even when the witness's name and number are blank.
    put(QStringLiteral("testemunha1"),
        typed.test1Nome + QStringLiteral(" - CPF: ") + typed.test1Cpf);
    put(QStringLiteral("testemunha2"),
        typed.test2Nome + QStringLiteral(" - CPF: ") + typed.test2Cpf);
    put(QStringLiteral("data"), contractDate(source.data));
    const QString number = typed.numeroFiscal.trimmed();
    // The text starts with a space so that it can follow other words directly. Without a number
    // the whole phrase is dropped, not just the number.
    put(QStringLiteral("doc_fiscal"),
        number.isEmpty() ? QString()
                         : (typed.cupom ? QStringLiteral(" conforme Cupom Fiscal nº ")
                                        : QStringLiteral(" conforme Nota Fiscal nº "))
                               + number);
    report::RowSet record(names);
    record.appendRow(values);
    return record;
}

// TIPO 1 selects the plain layout. For other customers the second representative's name decides
// between j1 and j2; because recordOf trims, a name made only of spaces counts as absent. A sale
// whose customer was not found has an empty map, so TIPO reads as 0 and the result is j1.
QString contractTemplate(const ContractSource &source)
{
    if (source.cliente.value(QStringLiteral("TIPO")).toInt() == 1)
        return QStringLiteral("rel\\contrato_reserva.fr3");
    return source.cliente.value(QStringLiteral("RESP2_NOME")).isEmpty()
               ? QStringLiteral("rel\\contrato_reserva_j1.fr3")
               : QStringLiteral("rel\\contrato_reserva_j2.fr3");
}

} // namespace kd::receivables::documents
