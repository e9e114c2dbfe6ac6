#include "nfeimport/screens/gridimportwriter.h"

#include "frame/codehelpers.h"
#include "nfeimport/core/importrules.h"
#include "nfeimport/core/importwriter.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QHash>
#include <QSqlQuery>

namespace kd::nfeimport {

namespace {

const QString kRegister = QStringLiteral("nfeimport.grid.register");

QVariant emissionMoment(const QDate &d)
{
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
}

QString storedProductCode(const QString &code)
{
    bool ok = false;
    const qlonglong n = code.trimmed().toLongLong(&ok);
    return ok ? frame::zerarcodigo(QString::number(n), 6) : code.trimmed();
}

} // namespace

GridImportWriter::GridImportWriter(db::Connection &connection, CodeSource codes, Clock clock)
    : m_connection(connection)
    , m_codes(std::move(codes))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void GridImportWriter::check(ImportDocument &doc)
{
    purchasing::ColumnRow &h = doc.note.header;
    if (!doc.note.payables.isEmpty() && h.text(QStringLiteral("OBS5")).trimmed().isEmpty()) {
        const QString account
            = db::scalar(
                  m_connection,
                  db::Dialect(m_connection)
                      .firstRows(QStringLiteral("select PLANO_DUPLICATA_NFE from C000001"), 1))
                  .toString()
                  .trimmed();
        if (account.isEmpty())
            throw ImportRefused(QStringLiteral("Número da Conta Não Informada, Verifique!"),
                                QStringLiteral("Atenção"), ImportRefused::Icon::Warning);
        h.set(QStringLiteral("OBS5"), account);
    }
    for (const purchasing::PurchaseItem &item : std::as_const(doc.note.items)) {
        if (item.text(QStringLiteral("CODBARRA")).trimmed().isEmpty())
            throw ImportRefused(QStringLiteral("Atenção!\r\nExiste Produto que precisa ser "
                                               "localizado para referenciamento ao cadastro, "
                                               "VERIFIQUE."),
                                QStringLiteral("Importação de XML"), ImportRefused::Icon::Warning);
        if (!(item.number(QStringLiteral("PRECOVENDA")) > 0))
            throw ImportRefused(
                QStringLiteral("Atenção!\r\nProduto Sem Preço de Venda, VERIFIQUE."),
                QStringLiteral("Importação de XML"), ImportRefused::Icon::Warning);
    }
}

// Each item's product: by its code, else by its barcode, else a product to register (one
// per barcode, so two items of one new product make one product). The grid's cost, price
// and margin stay the item's: they are what the product gets.
void GridImportWriter::resolveProducts(ImportDocument &doc)
{
    QSqlQuery byCode = db::prepare(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select CODIGO from C000025 where CODIGO = ?"), 1));
    QSqlQuery byBarcode = db::prepare(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select CODIGO from C000025 where CODBARRA = ?"), 1));
    QHash<QString, QString> created;
    for (purchasing::PurchaseItem &item : doc.note.items) {
        item.attachments.remove(kRegister);
        const QString code = storedProductCode(item.text(QStringLiteral("CODPRODUTO")));
        const QString barcode = item.text(QStringLiteral("CODBARRA")).trimmed();
        QString found;
        for (QSqlQuery *q : {&byCode, &byBarcode}) {
            const QString key = q == &byCode ? code : barcode;
            if (key.isEmpty())
                continue;
            db::bindAndExec(*q, {key});
            if (q->next())
                found = q->value(0).toString();
            q->finish();
            if (!found.isEmpty())
                break;
        }
        if (found.isEmpty()) {
            found = created.value(barcode);
            if (found.isEmpty()) {
                found = m_codes(QStringLiteral("000025"));
                created.insert(barcode, found);
                item.attachments.insert(kRegister, true);
            }
        }
        item.set(QStringLiteral("CODPRODUTO"), found);
    }
}

void GridImportWriter::save(ImportDocument &doc, bool createModel55)
{
    if (ImportReader::imported(m_connection, doc.key, doc.numero(), doc.supplier(),
                               doc.note.codigo()))
        throw ImportRefused(ImportReader::alreadyImported(), QStringLiteral("Atenção"));
    ImportDocument work = doc;
    check(work);
    resolveProducts(work);

    purchasing::PurchaseNoteWriter writer(m_connection, m_codes);
    if (m_hook)
        writer.setStepHook(m_hook);
    writer.addPart(
        {[this, &work, createModel55](db::Transaction &, const purchasing::PurchaseNote &note) {
             writeCatalogue(work, note, createModel55);
         },
         {},
         {}});
    try {
        writer.save(work.note);
    } catch (const purchasing::NoteRefused &refused) {
        if (refused.text() == purchasing::PurchaseNoteWriter::duplicateMessage()
            || refused.text() == ImportReader::alreadyImported())
            throw ImportRefused(ImportReader::alreadyImported(), QStringLiteral("Atenção"));
        throw ImportRefused(refused.text(), refused.title());
    }
    doc = work;
}

void GridImportWriter::writeCatalogue(const ImportDocument &doc,
                                      const purchasing::PurchaseNote &note, bool createModel55)
{
    // The duplicate test again, after a no-op update of every supplier of the issuer's CNPJ.
    const QString digits = text::somenteNumero(doc.issuerCnpj);
    if (!digits.isEmpty())
        db::exec(m_connection,
                 QStringLiteral("update C000009 set CODIGO = CODIGO where CNPJ = ? or ")
                     + cnpjDigitsCondition(),
                 {formatCnpj(digits), digits});
    if (ImportReader::imported(m_connection, doc.key, note.numero(), note.fornecedor(),
                               note.codigo()))
        throw purchasing::NoteRefused(ImportReader::alreadyImported());

    if (createModel55 && ImportWriter::model55Missing(m_connection))
        ImportWriter::insertModel55(m_connection);

    const QString supplier = note.fornecedor();
    const QDateTime now = m_clock();
    QSqlQuery movement = db::prepare(
        m_connection,
        QStringLiteral("update C000032 set DATA = ?, CONTROLE = ?, SERIAL = ?, ICMS = ?, "
                       "VALOR_ICMS = ?, VALOR_IPI = ?, ICMS_REDUZIDO = ?, BASE_CALCULO = ?, "
                       "IPI = ?, DESCONTO = ?, ACRESCIMO = 0, CODBARRA = ? where CODIGO = ?"));
    // PISCOFINS is the one-letter flag the sales read ("S"/"N"): none is "N".
    QSqlQuery newProduct = db::prepare(
        m_connection,
        QStringLiteral(
            "insert into C000025 (CODIGO, IND_CFOP_VENDA_DENTRO, CODORIGINAL, CODBARRA, "
            "PRODUTO, CODFORNECEDOR, UNIDADE, CLASSIFICACAO_FISCAL, TIPO, USA_BALANCA, "
            "USA_SERIAL, USA_GRADE, SITUACAO, FLAG_SIS, MARGEM_AGREGADA, CST, "
            "SITUACAO_TRIBUTARIA, CSOSN, IPI, QTDE_EMBALAGEM, ESTOQUE, DATA_CADASTRO, ORIGEM, "
            "IAT, IPPT, INCIDENCIA_PISCOFINS, PISCOFINS, SEM_GTIN, INVERTE_PRECO_QTD, "
            "PRECOCUSTO, PRECOVENDA, PMARGEM1) values (?, '5102', ?, ?, ?, ?, ?, ?, "
            "'00 - Mercadoria para Revenda', 2, 0, 0, 0, 'S', 0, ?, ?, ?, ?, 1, 0, ?, 0, 'T', "
            "'T', 'NENHUMA', 'N', 0, 0, ?, ?, ?)"));
    QSqlQuery supplierCode = db::prepare(
        m_connection,
        QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) "
                       "values (?, ?, ?, 0)"));
    QSqlQuery prices = db::prepare(
        m_connection, QStringLiteral("update C000025 set PRECOCUSTO = ?, PRECOVENDA = ?, "
                                     "PMARGEM1 = ? where CODIGO = ?"));
    PreviousPrices previous(m_connection);
    QSqlQuery history = db::prepare(
        m_connection, QStringLiteral("insert into C000142 (CODIGO, COD_PRODUTO, DATA, "
                                     "PRECO_CUSTO, PRECO_VENDA, PORCENTAGEM) values "
                                     "(?, ?, ?, ?, ?, ?)"));

    for (const purchasing::PurchaseItem &item : note.items) {
        const QString codproduto = item.text(QStringLiteral("CODPRODUTO"));
        const double cost = text::Arredondar(3, item.number(QStringLiteral("PRECOCUSTO")));
        const double price = text::Arredondar(3, item.number(QStringLiteral("PRECOVENDA")));
        const double margin = item.number(QStringLiteral("PMARGEM"));

        db::bindAndExec(movement, {emissionMoment(doc.emission), note.codigo(), codproduto,
                                   item.number(QStringLiteral("ICMS_ALIQUOTA")),
                                   item.number(QStringLiteral("ICMS_VALOR")),
                                   item.number(QStringLiteral("IPI_VALOR")),
                                   item.number(QStringLiteral("ICMS_VALORRETIDO")),
                                   item.number(QStringLiteral("ICMS_BASE")),
                                   item.number(QStringLiteral("IPI_ALIQUOTA")),
                                   item.number(QStringLiteral("DESCONTO")),
                                   item.text(QStringLiteral("CODBARRA")), item.codlancamento()});

        if (item.attachments.value(kRegister).toBool()) {
            const QString cst = item.text(QStringLiteral("CST"));
            const auto [situacao, csosn] = taxSituation(cst);
            const QString cProd = item.attachments.value(kSupplierCode).toString();
            db::bindAndExec(newProduct,
                            {codproduto, cProd, item.text(QStringLiteral("CODBARRA")),
                             item.text(QStringLiteral("PRODUTO")), supplier,
                             item.text(QStringLiteral("UN_FRACAO")).left(2),
                             item.text(QStringLiteral("CLASSIFICACAO_FISCAL")), cst, situacao,
                             csosn, item.number(QStringLiteral("IPI_ALIQUOTA")),
                             now.date().startOfDay(), cost, price, margin});
            if (!cProd.isEmpty())
                db::bindAndExec(supplierCode, {supplier, codproduto, cProd});
        } else {
            // What the product had before the note (the item's own step may have kept its
            // cost already), so that deleting the note can give it back.
            previous.keep(codproduto, item.codigo());
            db::bindAndExec(prices, {cost, price, margin, codproduto});
        }

        const QString code = QString::number(m_codes(QStringLiteral("000142")).toLongLong());
        db::bindAndExec(history, {code, codproduto, now.date(), cost, price, margin});
    }
}

void generateFromEmission(ImportDocument &doc, int count)
{
    const double total = doc.total();
    if (!(total > 0))
        throw ImportRefused(QStringLiteral("Esta nota fiscal não possue valor!"),
                            QStringLiteral("Erro"));
    // Appended after the rows already there: a row's due month and number follow its place.
    if (count > 0) {
        const QList<text::Money> parts = text::Money::split(text::Money(total), count);
        for (int k = 0; k < count; ++k) {
            const int r = int(doc.note.payables.size());
            payables::Payable p;
            p.emission = doc.emission;
            p.due = doc.emission.addMonths(r);
            p.account = doc.note.header.text(QStringLiteral("OBS5"));
            p.supplier = doc.supplier();
            p.value = parts.at(k).toDouble();
            p.document = doc.numero() + QLatin1Char('/')
                         + frame::zerarcodigo(QString::number(r + 1), 2);
            p.invoice = doc.numero();
            p.invoiceLink = doc.numero();
            p.history = QStringLiteral("Duplicata a Pagar");
            p.kind = QStringLiteral("DUPLICATA");
            p.state = payables::Aberta;
            p.register_ = QStringLiteral("000099");
            doc.note.payables.append(p);
        }
    }
    doc.note.header.set(QStringLiteral("OBS8"), QString::number(count));
    doc.note.pending = true;
}

} // namespace kd::nfeimport
