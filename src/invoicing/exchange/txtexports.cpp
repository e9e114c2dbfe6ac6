/*
 * Reads carriers, products or one stored invoice from the database and hands them record by record
 * to a file writer, then tells the user how it went. The carrier and product exports differ only
 * in their SQL: each public function picks a query, and a shared routine starts the writer, adds
 * rows until one is refused, and finishes the file. The invoice export gathers its related rows
 * first, then drives its writer in a fixed order: header, items, totals, billing, closing text.
 * Rows travel as maps keyed by column name, and small builder functions turn them into the
 * writers' records.
 */
#include "invoicing/exchange/txtexports.h"

#include "invoicing/exchange/rowreader.h"

#include "invoicing/exchange/carrierstxt.h"
#include "invoicing/exchange/invoicetxt.h"
#include "invoicing/exchange/productstxt.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/linefile.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <functional>

namespace kd::invoicing {

namespace {

using detail::columnsOf;
using detail::d;
using detail::recordOf;
using detail::s;

const QString kTxtCaption = QStringLiteral("NFe");
// Shown when a carrier or product writer refuses a record; the export then ends without its
// finishing call.
const QString kLimit = QStringLiteral("Limite de registros do arquivo excedido!");

// An empty map stands for "no such row". Lookups in it give empty or zero values, so callers that
// need the row must test for it, as exportInvoice does with the invoice itself.
QVariantMap firstRow(db::Connection &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = db::exec(db, sql, params);
    return query.next() ? recordOf(query, columnsOf(query, true)) : QVariantMap();
}

// The visitor returns false to stop the reading early, which is how a refused record ends an
// export. The column names are worked out once before the loop and reused for each row.
void eachRow(db::Connection &db, const QString &sql, const QVariantList &params,
             const std::function<bool(const QVariantMap &)> &visit)
{
    QSqlQuery query = db::exec(db, sql, params);
    const QStringList columns = columnsOf(query, true);
    while (query.next())
        if (!visit(recordOf(query, columns)))
            return;
}

// A column that is missing, null or not a number gives 0, so a test such as FAT_TIPO == 0 also
// holds for a null.
int n(const QVariantMap &row, const char *column)
{
    return row.value(QLatin1String(column)).toInt();
}

// A date column may arrive as a plain date or as a date with time; both end as the bare day. A
// null gives an invalid QDate.
QDate day(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

// An absolute name wins over the folder, so a full path typed by the user is kept. Otherwise
// "NF12.txt" with folder "/tmp/nfe" becomes "/tmp/nfe/NF12.txt", and an empty folder means the
// current directory.
QString in(const QString &folder, const QString &name)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    return QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(name);
}

void tell(const QString &text, dialogs::TfrmDialogTipo kind)
{
    dialogs::ExibirDialogo(text, kTxtCaption, kind);
}

// How a file was finished: its success, or its failure with why the file could not be
// written (a folder gone, a disk full), so that the clerk can mend it.
bool finished(const std::function<bool()> &finish, const QString &kind)
{
    QString reason;
    bool done = false;
    // Only LineFileError becomes a message; another exception leaves this function before any
    // dialog is shown.
    try {
        done = finish();
    } catch (const text::LineFileError &e) {
        reason = e.text();
    }
    // finish() can also fail by returning false without throwing. The reason is then empty and the
    // message keeps to its first line.
    if (done)
        tell(QStringLiteral("Arquivo de %1 criado com sucesso!").arg(kind), dialogs::tdtInfo);
    else
        tell(QStringLiteral("Houve falha na criação do arquivo de %1!").arg(kind)
                 + (reason.isEmpty() ? QString() : QLatin1Char('\r') + reason),
             dialogs::tdtErro);
    return done;
}

// --- carriers ------------------------------------------------------------------------------

bool addCarrier(CarriersTxt &file, const QVariantMap &c)
{
    // TIPO 2 marks the document as a CNPJ; any other value, a missing one included, marks it as a
    // CPF. Both kinds are read from the CPF column.
    return file.AdicionaTransportadoraTXT(
        n(c, "TIPO") == 2 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), s(c, "CPF"),
        s(c, "NOME"), s(c, "RG"), s(c, "ENDERECO") + QLatin1Char(' ') + s(c, "BAIRRO"),
        s(c, "CIDADE"), s(c, "UF"));
}

// Shared by the one-carrier and all-carriers exports. The SQL must return the columns addCarrier
// reads, which is why both callers select whole rows.
TxtExportResult exportCarriers(db::Connection &db, const QString &sql, const QVariantList &params,
                               const QString &folder)
{
    TxtExportResult result;
    // Set before anything can fail, so that a result with done still false also carries the
    // intended path.
    result.path = in(folder, QStringLiteral("TRANSPORTADOR.txt"));
    CarriersTxt file;
    file.IniciaTransportadoraTXT(result.path);
    bool full = false;
    // The flag has to live outside the visitor, because eachRow does not report whether it stopped
    // early. A query without rows leaves it false, and the file is then finished with no carrier
    // added.
    eachRow(db, sql, params, [&](const QVariantMap &c) {
        full = !addCarrier(file, c);
        return !full;
    });
    if (full) {
        tell(kLimit, dialogs::tdtErro);
        return result;
    }
    result.done = finished([&file] { return file.FinalizaTransportadoraTXT(); },
                           QStringLiteral("TRANSPORTADOR"));
    return result;
}

// --- products ------------------------------------------------------------------------------

ProductTxtRecord productRecord(const QVariantMap &p)
{
    ProductTxtRecord r;
    r.code = s(p, "CODIGO");
    r.description = s(p, "PRODUTO");
    r.barcode = s(p, "CODBARRA");
    r.unit = s(p, "UNIDADE");
    r.price = d(p, "PRECOVENDA");
    r.taxSituation = s(p, "CST");
    // n2 and n3 are the same for every product; they do not come from the row.
    r.n2 = 0;
    r.n3 = 1;
    r.rate = d(p, "ALIQUOTA");
    return r;
}

// Follows the same steps as exportCarriers: start, add until a record is refused, then finish. A
// refusal returns with done false, and the finishing call is skipped.
TxtExportResult exportProducts(db::Connection &db, const QString &sql, const QVariantList &params,
                               const QString &folder)
{
    TxtExportResult result;
    result.path = in(folder, QStringLiteral("PRODUTO.txt"));
    ProductsTxt file;
    file.IniciaProdutoTXT(result.path);
    bool full = false;
    eachRow(db, sql, params, [&](const QVariantMap &p) {
        full = !file.AdicionaProdutoTXT(productRecord(p));
        return !full;
    });
    if (full) {
        tell(kLimit, dialogs::tdtErro);
        return result;
    }
    result.done = finished([&file] { return file.FinalizaProdutoTXT(); },
                           QStringLiteral("PRODUTO"));
    return result;
}

// Holds the columns productRecord reads. The text ends in a blank because the callers append their
// "where" directly to it.
const QString kProductColumns = QStringLiteral(
    "select CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, CST, ALIQUOTA "
    "from c000025 ");

// --- invoice -------------------------------------------------------------------------------

InvoiceTxtHeader invoiceHeader(const QVariantMap &nota, const QVariantMap &filial,
                               const QVariantMap &cliente, const QString &natureza)
{
    InvoiceTxtHeader h;
    h.invoiceCount = 1;
    h.issuerState = s(filial, "UF");
    h.nature = natureza;
    // The test is the same one that makes exportInvoice write the billing records: FAT_TIPO 0
    // gives indicator 1 and the billing part, any other value gives 0 and none. Change both
    // together.
    h.paymentIndicator = n(nota, "FAT_TIPO") == 0 ? 1 : 0;
    h.model = QStringLiteral("55");
    h.series = QStringLiteral("001");
    // Pads on the left to eight digits, so "1234" becomes "00001234". A longer number is not cut.
    h.number = s(nota, "NUMERO").rightJustified(8, QLatin1Char('0'));
    h.issueDate = day(nota, "DATA");
    h.exitDate = day(nota, "DATA_SAIDA");
    // "S" gives 1; every other movement gives 0.
    h.operationType = s(nota, "MOVIMENTO") == QLatin1String("S") ? 1 : 0;
    // exportInvoice has already refused a branch whose code is empty. A code that is not numeric
    // would become 0 here.
    h.eventCityCode = s(filial, "COD_MUNICIPIO_IBGE").toInt();
    h.purpose = 1;
    h.issuerName = s(filial, "FILIAL");
    h.issuerStateRegistration = s(filial, "IE");
    h.issuerCnpj = s(filial, "CNPJ");
    // The list is positional: street, number, complement, district, city code, city, state, postal
    // code, telephone. The recipient's list below keeps the same order.
    h.issuerAddress = {s(filial, "ENDERECO"),
                       s(filial, "NUMERO"),
                       s(filial, "COMPLEMENTO"),
                       s(filial, "BAIRRO"),
                       s(filial, "COD_MUNICIPIO_IBGE"),
                       s(filial, "CIDADE"),
                       s(filial, "UF"),
                       s(filial, "CEP"),
                       s(filial, "TELEFONE")};
    h.recipientName = s(cliente, "NOME");
    h.recipientStateRegistration = s(cliente, "RG");
    // Type 2 fills the CNPJ and types 1 and 3 fill the CPF, each from the one CPF column. For any
    // other type both fields stay at their defaults.
    const int tipo = n(cliente, "TIPO");
    if (tipo == 2)
        h.recipientCnpj = s(cliente, "CPF");
    else if (tipo == 1 || tipo == 3)
        h.recipientCpf = s(cliente, "CPF");
    // The "-" holds the place of the house number, which is not read from the client row. Dropping
    // it would shift each later entry by one position.
    h.recipientAddress = {s(cliente, "ENDERECO"),
                          QStringLiteral("-"),
                          s(cliente, "COMPLEMENTO"),
                          s(cliente, "BAIRRO"),
                          s(cliente, "COD_MUNICIPIO_IBGE"),
                          s(cliente, "CIDADE"),
                          s(cliente, "UF"),
                          s(cliente, "CEP"),
                          s(cliente, "TELEFONE1")};
    return h;
}

InvoiceTxtItem invoiceItem(const QVariantMap &i)
{
    InvoiceTxtItem t;
    t.item = n(i, "ITEM");
    t.productCode = s(i, "CODPRODUTO");
    // Pads to thirteen digits, so the eight-digit "12345670" becomes "0000012345670". An item with
    // no barcode gets thirteen zeros.
    t.barcode = s(i, "P_CODBARRA").rightJustified(13, QLatin1Char('0'));
    t.description = s(i, "P_PRODUTO");
    t.ncm = s(i, "CLASSIFICACAO_FISCAL");
    t.cfop = s(i, "CFOP");
    t.unit = s(i, "P_UNIDADE");
    t.quantity = d(i, "QTDE");
    t.unitPrice = d(i, "UNITARIO");
    t.total = d(i, "TOTAL");
    t.discount = d(i, "DESCONTO");
    // "060rep" is our mark of a 060 item whose ST was passed on; the file knows only 060.
    t.icmsSituation = s(i, "CST") == QLatin1String("060rep") ? QStringLiteral("060") : s(i, "CST");
    t.origin = 0;
    t.mode = 1;
    t.icmsBase = d(i, "BASE_CALCULO");
    t.icmsRate = d(i, "ICMS");
    t.icmsValue = d(i, "VALOR_ICMS");
    t.baseReduction = d(i, "ICMS_REDUZIDO");
    t.stMode = 0;
    t.stMargin = d(i, "MARGEM_AGREGADA");
    t.stBase = d(i, "BASE_SUB");
    // The item's own ICMS rate serves as the ST rate, but only when there is an ST base: BASE_SUB
    // 140 with ICMS 18 gives 18, and BASE_SUB 0 gives 0.
    t.stRate = t.stBase > 0 ? t.icmsRate : 0;
    t.stValue = d(i, "ICMS_SUB");
    t.ipiSituation = QStringLiteral("02");
    t.ipiValue = d(i, "VALOR_IPI");
    // No IPI base is read from the row. The ICMS base stands in for it when the item has an IPI
    // value, and it is 0 otherwise.
    t.ipiBase = t.ipiValue > 0 ? t.icmsBase : 0;
    t.ipiRate = d(i, "IPI");
    t.pisRate = d(i, "PIS_ALIQUOTA");
    t.pisBase = d(i, "PIS_BASE");
    t.pisValue = d(i, "PIS_VALOR");
    t.cofinsRate = d(i, "COFINS_ALIQUOTA");
    t.cofinsValue = d(i, "COFINS_VALOR");
    t.cofinsBase = d(i, "COFINS_BASE");
    return t;
}

InvoiceTxtTotals invoiceTotals(const QVariantMap &nota, const QVariantMap &cliente,
                               const QVariantMap &carrier)
{
    InvoiceTxtTotals t;
    // FRETE_CONTA 2 becomes 1, and every other value becomes 0.
    t.freightMode = n(nota, "FRETE_CONTA") == 2 ? 1 : 0;
    // A carrier registered under the name DESTINATARIO stands for the recipient, so the name and
    // state registration come from the client row. The address, city and state further down are
    // still the carrier row's.
    const bool recipient = s(carrier, "NOME") == QLatin1String("DESTINATARIO");
    t.carrierName = recipient ? s(cliente, "NOME") : s(carrier, "NOME");
    t.carrierStateRegistration = recipient ? s(cliente, "RG") : s(carrier, "RG");
    t.icmsBase = d(nota, "BASE_CALCULO");
    t.icmsValue = d(nota, "VALOR_ICMS");
    t.stBase = d(nota, "BASE_SUB");
    t.stValue = d(nota, "ICMS_SUB");
    t.products = d(nota, "VALOR_PRODUTOS");
    t.freight = d(nota, "FRETE");
    t.insurance = d(nota, "SEGURO");
    t.discount = d(nota, "DESCONTO");
    t.ipi = d(nota, "VALOR_TOTAL_IPI");
    t.pis = d(nota, "PIS");
    t.cofins = d(nota, "COFINS");
    t.otherExpenses = d(nota, "OUTRAS_DESPESAS");
    t.invoiceTotal = d(nota, "TOTAL_NOTA");
    t.carrierAddress = s(carrier, "ENDERECO");
    t.carrierState = s(carrier, "UF");
    t.carrierCity = s(carrier, "CIDADE");
    const int tipo = n(carrier, "TIPO");
    const QString document = s(carrier, "CPF");
    // The first two branches need both a matching type and a document. A carrier row without a
    // document, as a DESTINATARIO entry may be, takes the client's.
    if (tipo == 2 && !document.isEmpty())
        t.carrierCnpj = document;
    else if (tipo == 1 && !document.isEmpty())
        t.carrierCpf = document;
    else
        t.carrierCnpj = s(cliente, "CPF");
    t.plate = s(nota, "PLACA");
    t.plateState = s(nota, "PLACA_UF");
    t.volumeQuantity = d(nota, "VOL_QTDE");
    t.species = s(nota, "VOL_ESPECIE");
    t.brand = s(nota, "VOL_MARCA");
    t.numbering = s(nota, "VOL_NUMERO");
    t.netWeight = d(nota, "PESO_LIQUIDO");
    t.grossWeight = d(nota, "PESO_BRUTO");
    return t;
}

} // namespace

TxtExportResult exportSelectedCarrier(db::Connection &db, const QString &codigo,
                                      const QString &folder)
{
    return exportCarriers(db, QStringLiteral("select * from c000010 where CODIGO = ?"), {codigo},
                          folder);
}

TxtExportResult exportAllCarriers(db::Connection &db, const QString &folder)
{
    // Null and empty documents are both left out. Ordering by code keeps the records in the same
    // sequence from one run to the next.
    return exportCarriers(db,
                          QStringLiteral("select * from c000010 where CPF is not null and "
                                         "CPF <> '' order by CODIGO"),
                          {}, folder);
}

TxtExportResult exportProduct(db::Connection &db, const QString &codigo, const QString &folder)
{
    return exportProducts(db, kProductColumns + QStringLiteral("where CODIGO = ?"), {codigo},
                          folder);
}

TxtExportResult exportActiveProducts(db::Connection &db, const QString &folder)
{
    return exportProducts(db,
                          kProductColumns
                              + QStringLiteral("where SITUACAO = 0 and CST is not "
                                               "null order by CODIGO"),
                          {}, folder);
}

TxtExportResult exportInvoice(db::Connection &db, const QString &codigo, const QString &folder)
{
    TxtExportResult result;
    const QVariantMap nota = firstRow(db, QStringLiteral("select * from c000061 where CODIGO = ?"),
                                      {codigo});
    // An unknown code ends silently, with done false and an empty path. The same empty result
    // comes back when the user declines the question below.
    if (nota.isEmpty())
        return result;
    if (!dialogs::ExibirDialogo(QStringLiteral("Confirma a exportação da Nota Fiscal?"),
                                kTxtCaption, dialogs::tdtPergunta))
        return result;
    const QVariantMap filial = firstRow(
        db, QStringLiteral("select * from c000004 where CODIGO = ?"), {s(nota, "CODFILIAL")});
    // Checked before the file name is asked, since the header needs this code. A branch row that
    // was not found fails here too, because its lookup is empty.
    if (s(filial, "COD_MUNICIPIO_IBGE").isEmpty()) {
        tell(QStringLiteral("Código do município (IBGE) da filial não informado!"),
             dialogs::tdtErro);
        return result;
    }
    const QVariantMap cliente = firstRow(
        db, QStringLiteral("select * from c000007 where CODIGO = ?"), {s(nota, "CODCLIENTE")});
    const QString name = dialogs::inputBox(
        QStringLiteral("NFe"), QStringLiteral("Nome do Arquivo"),
        QStringLiteral("NF") + s(nota, "NUMERO") + QStringLiteral(".txt"));
    // The name typed may be a full path; in() then ignores the folder.
    result.path = in(folder, name);

    // A CFOP that is not in the table leaves the operation's nature empty; it does not stop the
    // export.
    const QString natureza = firstRow(
                                 db, QStringLiteral("select NATUREZA from c000030 where CFOP = ?"),
                                 {s(nota, "CFOP")})
                                 .value(QStringLiteral("NATUREZA"))
                                 .toString()
                                 .trimmed();
    const QVariantMap carrier = firstRow(db,
                                         QStringLiteral("select * from c000010 where CODIGO = ?"),
                                         {s(nota, "CODTRANSPORTADOR")});

    InvoiceTxt file;
    // The step that failed, and why the file could not be written when that was the cause.
    const auto fail = [&](const QString &step) {
        tell(QStringLiteral("Houve falha na exportação da Nota Fiscal (%1)!").arg(step)
                 + (file.lastError().isEmpty() ? QString() : QLatin1Char('\r') + file.lastError()),
             dialogs::tdtErro);
        return result;
    };
    // From here each writer step reports success as a bool, and the first refusal returns through
    // fail(), which names the step. The path is already in the result, and done is still false.
    file.IniciaNotaFiscalTXT(result.path);
    if (!file.AdicionaCabecalhoTXT(invoiceHeader(nota, filial, cliente, natureza)))
        return fail(QStringLiteral("cabeçalho"));
    bool itemsWritten = true;
    // The left join keeps items whose product is no longer registered; their P_ columns are then
    // null. The ITEM order fixes the sequence in the file, with CODIGO settling equal numbers.
    eachRow(db,
            QStringLiteral("select i.*, p.PRODUTO as P_PRODUTO, p.CODBARRA as P_CODBARRA, "
                           "p.UNIDADE as P_UNIDADE from c000062 i left join c000025 p on "
                           "p.CODIGO = i.CODPRODUTO where i.CODNOTA = ? order by i.ITEM, "
                           "i.CODIGO"),
            {codigo}, [&](const QVariantMap &item) {
                itemsWritten = file.AdicionaItemTXT(invoiceItem(item));
                return itemsWritten;
            });
    if (!itemsWritten)
        return fail(QStringLiteral("itens"));
    if (!file.AdicionaTotaisTXT(invoiceTotals(nota, cliente, carrier)))
        return fail(QStringLiteral("totais"));
    // The billing record and its instalments are written only for FAT_TIPO 0, and the billing
    // record goes before them.
    if (n(nota, "FAT_TIPO") == 0) {
        const double total = d(nota, "TOTAL_NOTA");
        // Padded to nine digits here, where the header uses eight: "1234" becomes "000001234".
        if (!file.AdicionaFaturaTXT(s(nota, "NUMERO").rightJustified(9, QLatin1Char('0')), total,
                                    0, total))
            return fail(QStringLiteral("fatura"));
        // Starts true, so an invoice without stored instalments passes this step.
        bool duplicates = true;
        eachRow(db,
                QStringLiteral("select DOCUMENTO, VENCIMENTO, VALOR from c000117 where "
                               "COD_NOTA = ? order by NUMERO, CODIGO"),
                {codigo}, [&](const QVariantMap &dup) {
                    duplicates = file.AdicionaDuplicataTXT(
                        s(dup, "DOCUMENTO"), day(dup, "VENCIMENTO"), d(dup, "VALOR"));
                    return duplicates;
                });
        if (!duplicates)
            return fail(QStringLiteral("duplicatas"));
    }
    // The texts that hold something, each trimmed, joined by single blanks: empty texts
    // would leave blanks at the ends, which the NF-e's additional information refuses.
    QStringList inf;
    for (const char *column : {"INF1", "INF2", "INF3", "INF4", "INF5"})
        if (const QString t = s(nota, column); !t.isEmpty())
            inf << t;
    // The second trim is for the cut: if INF1 has 254 characters, the joining blank is the 255th
    // and would be left at the end.
    const QString additional = inf.join(QLatin1Char(' ')).left(255).trimmed();
    if (!file.FinalizaNotaFiscalTXT(additional))
        return fail(QStringLiteral("finalização"));
    // Set only once the closing step has succeeded, so done true means each step before it was
    // accepted.
    result.done = true;
    tell(QStringLiteral("Arquivo de Nota Fiscal criado com sucesso!"), dialogs::tdtInfo);
    return result;
}

} // namespace kd::invoicing
