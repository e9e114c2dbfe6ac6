/*
 * Gathers the data a delivery note prints and sends it to the printer or the preview.
 * saleDeliveryNote builds the whole context of one sale; fillLaterDeliverySales and
 * fillNoteSettings add their parts to a context the caller has begun. DeliveryPrinter takes it
 * from there: a text layout becomes a document written to a print sink, while the laser layout
 * becomes datasets handed to showTemplate, which also accepts templates and datasets from other
 * callers.
 */
#include "salesdocs/delivery/deliveryprint.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "registers/lookups/reportwindow.h"

#include <QSqlQuery>

namespace kd::salesdocs {

namespace {

// A null column gives an empty string and padding blanks go, so the isEmpty tests below treat
// null, blank and empty alike.
QString noteText(const QVariant &value)
{
    return value.toString().trimmed();
}

} // namespace

DeliveryNoteCustomer readNoteCustomer(db::Connection &connection, const QString &codigo)
{
    DeliveryNoteCustomer c;
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, "
                       "COMPLEMENTO, TELEFONE1, CELULAR, TELEFONE2, CPF, RG "
                       "from c000007 where CODIGO = ?"),
        {codigo});
    if (!q.next())
        return c;
    // The pointers stand in the order of the select list and are filled by position. A new column
    // has to be added in both places and in the loop's count of 13.
    QString *fields[] = {&c.codigo,    &c.nome, &c.endereco,    &c.bairro,    &c.cidade,
                         &c.uf,        &c.cep,  &c.complemento, &c.telefone1, &c.celular,
                         &c.telefone2, &c.cpf,  &c.rg};
    for (int i = 0; i < 13; ++i)
        *fields[i] = noteText(q.value(i));
    return c;
}

void fillNoteSettings(frame::Tfrmmodulo &modulo, DeliveryNoteContext &note)
{
    // Filled by position, so the values must follow the member order of DeliveryNoteIssuer: trade
    // name, telephone, address, city, postal code.
    note.emitente = {modulo.emitente_fantasia, modulo.emitente_telefone, modulo.emitente_endereco,
                     modulo.emitente_cidade, modulo.emitente_cep};
    // An empty mask in the data module leaves the context's default of "0.000" in place.
    if (!modulo.mascara_qtde.isEmpty())
        note.mascaraQtde = modulo.mascara_qtde;
    QSqlQuery q = db::exec(modulo.Conexao,
                           QStringLiteral("select BOBINA_SUBIRPAPEL from c000001"));
    note.bobinaSubirPapel = q.next() ? q.value(0).toInt() : 0;
}

// Each list drops its repeats on its own, so positions do not match across them. Sales 000010 and
// 000012, both of register 001 but with sellers A and B, give "000010/000012", "001" and "A/B".
void fillLaterDeliverySales(db::Connection &connection, DeliveryNoteContext &note,
                            const QStringList &saleCodes)
{
    QStringList codes, caixas, vendedores;
    for (const QString &code : saleCodes) {
        if (code.isEmpty() || codes.contains(code))
            continue;
        QSqlQuery q = db::exec(connection,
                               QStringLiteral("select v.CODCAIXA, f.NOME from c000048 v "
                                              "left join c000008 f on f.CODIGO = v.CODVENDEDOR "
                                              "where v.CODIGO = ?"),
                               {code});
        if (!q.next())
            continue;
        // A code is kept only once its sale has been found, so an unknown one never reaches the
        // printed title.
        codes << code;
        for (auto [list, value] : {std::pair{&caixas, noteText(q.value(0))},
                                   std::pair{&vendedores, noteText(q.value(1))}}) {
            if (!value.isEmpty() && !list->contains(value))
                *list << value;
        }
    }
    if (codes.isEmpty())
        return;
    note.saleCode = codes.join(QLatin1Char('/'));
    note.caixa = caixas.join(QLatin1Char('/'));
    note.vendedor = vendedores.join(QLatin1Char('/'));
}

// The values of the closing window go in first and the stored sale then replaces them where it has
// something to say. Without a row, the code, date and customer of the sale context remain.
DeliveryNoteContext saleDeliveryNote(frame::Tfrmmodulo &modulo, const DeliveryContext &sale,
                                     const QList<DeliveryLine> &lines, int copies)
{
    DeliveryNoteContext note;
    note.avulsa = false;
    note.saleCode = sale.saleCode;
    note.saleDate = sale.saleDate.toString(QStringLiteral("dd/MM/yyyy"));
    note.customerCode = sale.customer;
    QSqlQuery q = db::exec(
        modulo.Conexao,
        QStringLiteral("select v.DATA, v.CODCAIXA, v.CODCLIENTE, c.NOME, f.NOME "
                       "from c000048 v "
                       "left join c000007 c on c.CODIGO = v.CODCLIENTE "
                       "left join c000008 f on f.CODIGO = v.CODVENDEDOR "
                       "where v.CODIGO = ?"),
        {sale.saleCode});
    if (q.next()) {
        if (!q.value(0).isNull())
            note.saleDate = q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        note.caixa = noteText(q.value(1));
        if (!noteText(q.value(2)).isEmpty())
            note.customerCode = noteText(q.value(2));
        note.customerName = noteText(q.value(3));
        note.vendedor = noteText(q.value(4));
    }
    // Needs the final customerCode, so it comes after the sale row is read. Its name also fills
    // the title when the join found none, as when CODCLIENTE is blank and the code came from the
    // sale context.
    note.cliente = readNoteCustomer(modulo.Conexao, note.customerCode);
    if (note.customerName.isEmpty())
        note.customerName = note.cliente.nome;
    note.lines = lines;
    note.copies = copies;
    fillNoteSettings(modulo, note);
    return note;
}

DeliveryPrinter::DeliveryPrinter(frame::Tfrmmodulo &modulo)
    : m_modulo(modulo)
{
}

void DeliveryPrinter::printNote(const DeliveryNoteContext &note, int layout)
{
    // The laser layout never reaches the sale printer. The datasets go out as pointers into data,
    // which lives until showTemplate has returned.
    if (layout == NoteLaser) {
        DeliveryNoteReport data(note);
        lookups::ReportHeader header;
        data.fillHeader(header);
        showTemplate(QStringLiteral("rel\\F000048_2.fr3"), header,
                     {{QStringLiteral("fs_entrega"), &data.items()},
                      {QStringLiteral("fscliente"), &data.cliente()}});
        return;
    }
    const textprint::TextDocument document = textNote(note, layout);
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("select VENDA_PORTA_IMPRESSORA from c000001"));
    // Without a settings row the path is empty, and it is still passed on: choosing or refusing a
    // sink for it is left to the factory or to sinkForPath.
    const QString path = q.next() ? q.value(0).toString().trimmed() : QString();
    std::unique_ptr<textprint::PrintSink> sink;
    if (m_sinkFactory) {
        sink = m_sinkFactory(path);
    } else {
        QString error;
        sink = textprint::sinkForPath(path, &error);
        if (!sink)
            throw textprint::PrintError(path, error);
    }
    textprint::printDocument(std::move(sink), document);
}

// Runs in a fixed order: find the template, load it, attach the datasets, prepare, show. A failure
// at any of the first steps throws before anything is displayed.
void DeliveryPrinter::showTemplate(const QString &templateName, lookups::ReportHeader &header,
                                   const Datasets &datasets)
{
    const QString folder = m_programFolder.isEmpty() ? os::sDiretorioAplicacao() : m_programFolder;
    const QString path = report::findTemplate(folder, templateName);
    if (path.isEmpty())
        throw kd::Error(report::missingTemplateMessage(templateName));
    report::Report report;
    if (!report.load(path))
        throw kd::Error(report.errorString());
    // The issuer dataset belongs to the data module, so it is opened only when closed and is left
    // open afterwards.
    db::Dataset &issuer = *m_modulo.qremitente;
    if (!issuer.isOpen()) {
        issuer.open();
        issuer.first();
    }
    // The report is given pointers to this source, the header rows and the caller's datasets. All
    // must stay alive until the preview ends.
    report::DatasetSource issuerRows(issuer);
    report.setDataset(QStringLiteral("fxemitente"), &issuerRows);
    report.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    for (const auto &[name, source] : datasets)
        report.setDataset(name, source);
    if (!report.prepare())
        throw kd::Error(report.errorString());
    // The report is a local object, so a runner must finish with it before returning and may not
    // keep the reference.
    if (m_previewRunner)
        m_previewRunner(report);
    else
        report.showPreview();
}

} // namespace kd::salesdocs
