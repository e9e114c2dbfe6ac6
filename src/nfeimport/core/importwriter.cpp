/*
 * Saves an imported NF-e as a purchase note and carries its items into the catalogue. The save
 * works on a copy of the document: it checks the copy, gives its items their product codes, and
 * passes the note to the purchase writer with an added part that runs the catalogue step. That
 * step repeats the duplicate test, adds the model row when asked, then goes through the stored
 * items, writing movement details, products, price records and supplier prices. The order matters,
 * because a new product's row must exist before later statements update or read it. The caller's
 * document takes the result after the purchase writer returns without throwing.
 */
#include "nfeimport/core/importwriter.h"
#include "catalogue/product/productrepository.h"

#include "frame/schema/catalogue.h"
#include "nfeimport/core/importrules.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QHash>
#include <QSqlQuery>

namespace kd::nfeimport {

namespace {

// Attachment key set by resolveProducts on the item that drew a new product code and read back
// through registersProduct. A second item with the same barcode shares the code but not the mark,
// so the product is registered once.
const QString kNewProduct = QStringLiteral("nfeimport.newProduct");

// "12" becomes "000012". A code that is not a whole number comes back trimmed, and an empty one
// fails the conversion and stays empty, which resolveProducts relies on to skip the lookup.
QString zeroFilledCode(const QString &code)
{
    bool ok = false;
    const qlonglong n = code.trimmed().toLongLong(&ok);
    return ok ? frame::zerarcodigo(QString::number(n), 6) : code.trimmed();
}

} // namespace

// The connection is kept by reference, so it must outlive the writer.
ImportWriter::ImportWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

bool ImportWriter::model55Missing(db::Connection &connection)
{
    // SINTEGRA is compared as text, and a count yields a row even on an empty table, so 0 here
    // means no model 55.
    return db::scalar(connection,
                      QStringLiteral("select count(*) from C000082 where SINTEGRA = '55'"))
               .toInt()
           == 0;
}

void ImportWriter::insertModel55(db::Connection &connection)
{
    // The code after the highest one; the first model of an empty table takes 1.
    QSqlQuery last = db::exec(connection,
                              QStringLiteral("select CODIGO from C000082 order by CODIGO desc"));
    // The stored code is text: "07" reads as 7, and the new row gets 8, written as "08".
    const int next = last.next() ? last.value(0).toString().toInt() + 1 : 1;
    // Releases the cursor before the insert runs on the same connection.
    last.finish();
    db::exec(connection,
             QStringLiteral("insert into C000082 (CODIGO, MODELO, SIGLA, SINTEGRA, "
                            "TIPO_REGISTRO) values (?, ?, ?, ?, ?)"),
             {frame::zerarcodigo(QString::number(next), 2),
              QStringLiteral("Nota Fiscal Eletronica"), QStringLiteral("NFE"),
              QStringLiteral("55"), QStringLiteral("50")});
}

namespace {

// A text longer than its column is refused with the column named, before the database
// refuses the whole save without saying which.
void checkLengths(std::string_view table, const purchasing::ColumnRow &row)
{
    // A table the schema does not describe is passed without a check.
    const schema::Table *t = schema::findTable(table);
    if (!t)
        return;
    for (const schema::Column &c : t->columns) {
        // Columns of other types, and text columns without a declared length, have no limit to
        // compare with.
        if (c.type != schema::ColumnType::Text || c.length <= 0)
            continue;
        // The schema name is a pointer with a size, so the size is passed along and not left to a
        // terminating zero.
        const QString column = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
        const QVariant v = row.value(column);
        // Numbers, dates and missing values are not measured, just those held as text.
        if (v.typeId() != QMetaType::QString)
            continue;
        // The size counts UTF-16 units. In a column of 60, a text of 60 passes and one of 61 is
        // refused.
        const qsizetype size = v.toString().size();
        if (size > c.length)
            throw ImportRefused(QStringLiteral("O campo %1 tem %2 caracteres; o banco de dados "
                                               "aceita até %3.")
                                    .arg(column)
                                    .arg(size)
                                    .arg(c.length),
                                QStringLiteral("Erro"));
    }
}

} // namespace

// Throws at the first failed check. It also fills in the header's account, so it must be given the
// working copy and not the caller's document.
void ImportWriter::checkDocument(ImportDocument &doc)
{
    purchasing::ColumnRow &h = doc.note.header;
    checkLengths("C000087", h);
    for (const purchasing::PurchaseItem &item : std::as_const(doc.note.items))
        checkLengths("C000088", item);
    // The account matters just for a note with payables; one already in OBS5 is kept, and
    // otherwise the shop's default from C000001 is used.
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
        // The header is a reference into the document, so the account goes on to the purchase
        // writer with the note.
        h.set(QStringLiteral("OBS5"), account);
    }
    // These tests come before resolveProducts, so they see the barcode and price the document
    // holds, not the catalogue's price.
    for (const purchasing::PurchaseItem &item : std::as_const(doc.note.items)) {
        if (item.text(QStringLiteral("CODBARRA")).trimmed().isEmpty())
            throw ImportRefused(QStringLiteral("Atenção!\r\nExiste Produto que precisa ser "
                                               "localizado para referenciamento ao cadastro, "
                                               "VERIFIQUE."),
                                QStringLiteral("Importação de XML"), ImportRefused::Icon::Warning);
        // Written as a negated "greater than" so that zero, negative and not-a-number prices are
        // all refused.
        if (!(item.number(QStringLiteral("PRECOVENDA")) > 0))
            throw ImportRefused(
                QStringLiteral("Atenção!\r\nProduto Sem Preço de Venda, VERIFIQUE."),
                QStringLiteral("Importação de XML"), ImportRefused::Icon::Warning);
    }
}

double ImportWriter::salePriceOf(db::Connection &connection, const QString &code)
{
    // An empty code answers 0 without a query. Other codes are zero-filled first, so "12" finds
    // the product stored as "000012".
    if (code.trimmed().isEmpty())
        return 0;
    return db::scalar(connection,
                      db::Dialect(connection)
                          .firstRows(QStringLiteral("select PRECOVENDA from C000025 where "
                                                    "CODIGO = ?"),
                                     1),
                      {zeroFilledCode(code)})
        .toDouble();
}

// Each item's product: found by its code or its barcode, else a new product's code (one per
// barcode, so two items of one new product make one product).
void ImportWriter::resolveProducts(ImportDocument &doc)
{
    // Both lookups are prepared once, outside the loop, and run again with a new key for the items
    // that follow.
    QSqlQuery byCode = db::prepare(
        m_connection, db::Dialect(m_connection)
                          .firstRows(QStringLiteral("select CODIGO, PRECOVENDA from C000025 "
                                                    "where CODIGO = ?"),
                                     1));
    QSqlQuery byBarcode = db::prepare(
        m_connection, db::Dialect(m_connection)
                          .firstRows(QStringLiteral("select CODIGO, PRECOVENDA from "
                                                    "C000025 where CODBARRA = ?"),
                                     1));
    // New codes drawn during this call, by barcode.
    QHash<QString, QString> created;
    for (purchasing::PurchaseItem &item : doc.note.items) {
        // A mark left from an earlier save would make a product that now exists look new, so it is
        // cleared before the lookup.
        item.attachments.remove(kNewProduct);
        const QString code = item.text(QStringLiteral("CODPRODUTO")).trimmed();
        const QString barcode = item.text(QStringLiteral("CODBARRA")).trimmed();
        bool found = false;
        // The code is tried before the barcode, so when the two point at different products the
        // code wins.
        for (QSqlQuery *q : {&byCode, &byBarcode}) {
            const QString key = q == &byCode ? zeroFilledCode(code) : barcode;
            if (key.isEmpty())
                continue;
            db::bindAndExec(*q, {key});
            if (q->next()) {
                found = true;
                // Stores the catalogue's own form of the code, which also replaces the item's code
                // when the match came by barcode.
                item.set(QStringLiteral("CODPRODUTO"), q->value(0).toString());
                takeFromCatalogue(item, q->value(1).toDouble());
            }
            // Finished before leaving the loop, so the prepared query holds no open cursor when
            // the next item uses it.
            q->finish();
            if (found)
                break;
        }
        if (found)
            continue;
        // An unknown barcode gives an empty text. With two unmatched items of one barcode, the
        // first draws a code and is marked; the second finds that code here and gets no mark.
        QString fresh = created.value(barcode);
        if (fresh.isEmpty()) {
            fresh = m_codes(QStringLiteral("000025"));
            created.insert(barcode, fresh);
            item.attachments.insert(kNewProduct, true);
        }
        // A code that no longer stands in the catalogue gets the new product's too.
        item.set(QStringLiteral("CODPRODUTO"), fresh);
    }
}

void ImportWriter::takeFromCatalogue(purchasing::PurchaseItem &item, double salePrice)
{
    // The price edit also recalculates the margin: with a cost of 10 and a catalogue price of 15,
    // the margin becomes 50. A catalogue price of 0 leaves the item's own price and margin.
    if (salePrice > 0)
        editPrice(item, salePrice); // a known product keeps its catalogue price
}

bool ImportWriter::registersProduct(const purchasing::PurchaseItem &item)
{
    // An item without the mark reads as false.
    return item.attachments.value(kNewProduct).toBool();
}

void ImportWriter::save(ImportDocument &doc, bool createModel55)
{
    // An early test that spares the work on a note already stored; writeCatalogue repeats it
    // inside the transaction.
    if (ImportReader::imported(m_connection, doc.key, doc.numero(), doc.supplier(),
                               doc.note.codigo()))
        throw ImportRefused(ImportReader::alreadyImported(), QStringLiteral("Atenção"));
    // Codes, prices and the account are set on this copy, so an exception leaves the caller's
    // document as it was.
    ImportDocument work = doc;
    checkDocument(work);
    resolveProducts(work);

    purchasing::PurchaseNoteWriter writer(m_connection, m_codes);
    if (m_hook)
        writer.setStepHook(m_hook);
    // The part holds the working copy by reference and runs during writer.save below, while that
    // copy is still in scope.
    writer.addPart(
        {[this, &work, createModel55](db::Transaction &, const purchasing::PurchaseNote &note) {
             writeCatalogue(work, note, createModel55);
         },
         {},
         {}});
    try {
        writer.save(work.note);
    } catch (const purchasing::NoteRefused &refused) {
        // Both duplicate messages, the purchase writer's and the import's, end as one refusal for
        // the screen. Other refusals keep their text and title, and other exceptions pass through
        // unchanged.
        if (refused.text() == purchasing::PurchaseNoteWriter::duplicateMessage()
            || refused.text() == ImportReader::alreadyImported())
            throw ImportRefused(ImportReader::alreadyImported(), QStringLiteral("Atenção"));
        throw ImportRefused(refused.text(), refused.title());
    }
    // Reached after a successful save, so the caller now sees the product codes and prices that
    // were stored.
    doc = work;
}

void ImportWriter::writeCatalogue(const ImportDocument &doc, const purchasing::PurchaseNote &note,
                                  bool createModel55)
{
    // The duplicate test again, after a no-op update of every supplier of the issuer's CNPJ:
    // two workstations that each registered the supplier while reading meet there too.
    const QString digits = text::somenteNumero(doc.issuerCnpj);
    // Must stay ahead of the duplicate test: the update locks the supplier's rows until the
    // transaction ends, so the test follows the wait. The CNPJ is given both masked and as bare
    // digits; without digits there is nothing to match.
    if (!digits.isEmpty())
        db::exec(m_connection,
                 QStringLiteral("update C000009 set CODIGO = CODIGO where CNPJ = ? or ")
                     + cnpjDigitsCondition(),
                 {formatCnpj(digits), digits});
    // Thrown as NoteRefused because it leaves through the purchase writer; save turns it into
    // ImportRefused.
    if (ImportReader::imported(m_connection, doc.key, note.numero(), note.fornecedor(),
                               note.codigo()))
        throw purchasing::NoteRefused(ImportReader::alreadyImported());

    // Looked up again here, since another workstation may have added the model after the question
    // was answered.
    if (createModel55 && model55Missing(m_connection))
        insertModel55(m_connection);
    writeItems(doc, note);
}

void ImportWriter::writeItems(const ImportDocument &doc, const purchasing::PurchaseNote &note)
{
    const QString supplier = note.fornecedor();
    // Read once, so the rows of one save carry the same date even across midnight.
    const QDate today = QDate::currentDate();
    MovementDetails movement(m_connection);
    catalogue::ProductRepository products(m_connection);
    QSqlQuery supplierCodes = db::prepare(
        m_connection,
        QStringLiteral("select count(*) from FORNECEDOR_CODIGO where CODFORNECEDOR = ? and "
                       "CODIGO = ?"));
    QSqlQuery addSupplierCode = db::prepare(
        m_connection,
        QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) "
                       "values (?, ?, ?, ?)"));
    PreviousPrices previous(m_connection);
    QSqlQuery priceRecord = db::prepare(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(
                QStringLiteral("select CODIGO from C000026 where CODPRODUTO = ? order by CODIGO"),
                1));
    QSqlQuery pisCofins = db::prepare(
        m_connection, QStringLiteral("select PISCOFINS from C000025 where CODIGO = ?"));
    QHash<QString, QSqlQuery> priceWrites;
    QSqlQuery supplierPrice = db::prepare(
        m_connection,
        QStringLiteral("update FORNECEDOR_CODIGO set PRECO = ? where CODFORNECEDOR = ? and "
                       "(CODPRODUTO = ? or CODIGO = ?)"));

    for (const purchasing::PurchaseItem &item : note.items) {
        const QString codproduto = item.text(QStringLiteral("CODPRODUTO"));
        const QString cProd = item.attachments.value(kSupplierCode).toString();
        // A fraction of 0 or less counts as 1, which keeps the divisions and products below valid.
        const double fracao = item.number(QStringLiteral("FRACAO")) > 0
                                  ? item.number(QStringLiteral("FRACAO"))
                                  : 1.0;
        const double qtde = item.number(QStringLiteral("QTDE"));
        const double unitario = text::Arredondar(2, item.number(QStringLiteral("UNITARIO")));

        movement.record(doc, note, item, item.codigo());

        // Runs before updateFromNote and the PISCOFINS query, which both look for the product's
        // row.
        if (registersProduct(item)) {
            const QString cst = item.text(QStringLiteral("CST"));
            const auto [situacao, csosn] = taxSituation(cst);
            products.importFromNote({codproduto, cProd, item.text(QStringLiteral("CODBARRA")),
                                     item.text(QStringLiteral("PRODUTO")), supplier,
                                     item.text(QStringLiteral("UN_FRACAO")).left(2),
                                     item.text(QStringLiteral("CLASSIFICACAO_FISCAL")), cst,
                                     situacao, csosn, item.number(QStringLiteral("IPI_ALIQUOTA")),
                                     today.startOfDay()});
        }

        // Recorded for a matched product as for a new one, so the next note finds it by code.
        db::bindAndExec(supplierCodes, {supplier, cProd});
        // The test is by supplier and supplier's code, not by product: a row already there keeps
        // its CODPRODUTO, and just its price changes at the end of the loop.
        const bool hasCode = supplierCodes.next() && supplierCodes.value(0).toInt() > 0;
        supplierCodes.finish();
        if (!hasCode && !cProd.isEmpty())
            db::bindAndExec(addSupplierCode, {supplier, codproduto, cProd, unitario});

        const double cost = item.number(QStringLiteral("PRECOCUSTO"));
        const double price = item.number(QStringLiteral("PRECOVENDA"));
        const double margin = item.number(QStringLiteral("PMARGEM"));
        // Must come before updateFromNote, or the new cost and price would be kept as the previous
        // ones.
        if (!registersProduct(item)) {
            // What the product had before the note (the item's own step may have kept its
            // cost already), so that deleting the note can give it back.
            previous.keep(codproduto, item.codigo());
        }
        // The quantity goes in as sale units: 5 boxes with a fraction of 12 give 60.
        products.updateFromNote(codproduto,
                                {text::Arredondar(3, cost), text::Arredondar(3, qtde * fracao),
                                 text::Arredondar(3, price), margin, text::Arredondar(2, fracao),
                                 note.numero(), supplier, today.startOfDay(),
                                 item.text(QStringLiteral("CLASSIFICACAO_FISCAL"))});

        // The price-formation record: the first one edited in place, else a new one.
        db::bindAndExec(priceRecord, {codproduto});
        QString record = priceRecord.next() ? priceRecord.value(0).toString() : QString();
        priceRecord.finish();
        const bool insert = record.isEmpty();
        if (insert)
            record = m_codes(QStringLiteral("000026"));
        // Spreads an item's total over its sale units: freight of 60 on 10 boxes of 12 gives 60 /
        // 10 / 12 = 0.50. A quantity of 0 gives 0 instead of a division by zero.
        const double perUnit = qtde != 0 ? 1.0 / qtde / fracao : 0.0;
        const double reducao = item.number(QStringLiteral("ICMS_REDUCAO"));
        // PRECOATACADO1 is the price of a whole purchase unit: 2.50 with a fraction of 12 gives
        // 30. CP_PICMS takes ICMS_REDUCAO when it is above 0, else the plain rate.
        QVariantMap values{
            {QStringLiteral("CODPRODUTO"), codproduto},
            {QStringLiteral("DATA_ALTERACAO"), today.startOfDay()},
            {QStringLiteral("VCUSTO_COMPRA"), cost},
            {QStringLiteral("PRECOVAREJO1"), price},
            {QStringLiteral("PMARGEM1"), margin},
            {QStringLiteral("PRECOATACADO1"), price * fracao},
            {QStringLiteral("CP_PIPI"), item.number(QStringLiteral("IPI_ALIQUOTA"))},
            {QStringLiteral("CP_VIPI"), item.number(QStringLiteral("IPI_VALOR"))},
            {QStringLiteral("CP_VFRETE"), item.number(QStringLiteral("FRETE")) * perUnit},
            {QStringLiteral("CP_VSEGURO"), item.number(QStringLiteral("SEGURO")) * perUnit},
            {QStringLiteral("CP_VOUTROS"), item.number(QStringLiteral("OUTRAS")) * perUnit},
            {QStringLiteral("CP_PICMS"),
             reducao > 0 ? reducao : item.number(QStringLiteral("ICMS_ALIQUOTA"))},
            {QStringLiteral("VD_PICMS"), 0.0},
        };
        db::bindAndExec(pisCofins, {codproduto});
        const bool withPisCofins = pisCofins.next()
                                   && pisCofins.value(0).toString() == QLatin1String("S");
        pisCofins.finish();
        // Without "S" these four columns stay out of the statement, so an existing record keeps
        // what it has in them.
        if (withPisCofins) {
            values.insert(QStringLiteral("CP_PPIS"), item.number(QStringLiteral("PIS")));
            values.insert(QStringLiteral("CP_PCOFINS"), item.number(QStringLiteral("COFINS")));
            values.insert(QStringLiteral("VD_PPIS"), m_branchRates.pis);
            values.insert(QStringLiteral("VD_PCOFINS"), m_branchRates.cofins);
        }
        // The map returns its keys sorted, so the same set of columns yields the same SQL text,
        // which the statement cache below uses as its key.
        QStringList columns = values.keys();
        QVariantList params;
        for (const QString &c : std::as_const(columns))
            params << values.value(c);
        QString sql;
        if (insert) {
            // CODIGO is put first in both lists so that names and values stay paired.
            columns.prepend(QStringLiteral("CODIGO"));
            params.prepend(record);
            sql = QStringLiteral("insert into C000026 (%1) values (%2)")
                      .arg(columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?"))
                               .join(QStringLiteral(", ")));
        } else {
            // The record code goes last, to match the placeholder of the where clause.
            params << record;
            // The join puts " = ?, " between the names and the pattern supplies the last " = ?":
            // columns A and B give "A = ?, B = ?".
            sql = QStringLiteral("update C000026 set %1 = ? where CODIGO = ?")
                      .arg(columns.join(QStringLiteral(" = ?, ")));
        }
        // Four shapes at most: prepared once each.
        auto it = priceWrites.find(sql);
        if (it == priceWrites.end())
            it = priceWrites.insert(sql, db::prepare(m_connection, sql));
        db::bindAndExec(*it, params);

        // Matches on the product or on the supplier's code, so a product this supplier sells under
        // several codes gets the new price on each of those rows.
        db::bindAndExec(supplierPrice, {unitario, supplier, codproduto, cProd});
    }
}

MovementDetails::MovementDetails(db::Connection &connection)
    : m_ledger(connection, {})
{
}

void MovementDetails::record(const ImportDocument &doc, const purchasing::PurchaseNote &note,
                             const purchasing::PurchaseItem &item, const QString &serial)
{
    stock::MovementRow details;
    // Without a valid emission date the field keeps its default.
    if (doc.emission.isValid())
        details.data = doc.emission.startOfDay();
    details.controle = note.codigo();
    details.serial = serial;
    details.icms = item.number(QStringLiteral("ICMS_ALIQUOTA"));
    details.valorIcms = item.number(QStringLiteral("ICMS_VALOR"));
    details.valorIpi = item.number(QStringLiteral("IPI_VALOR"));
    details.icmsReduzido = item.number(QStringLiteral("ICMS_VALORRETIDO"));
    details.baseCalculo = item.number(QStringLiteral("ICMS_BASE"));
    details.ipi = item.number(QStringLiteral("IPI_ALIQUOTA"));
    details.desconto = item.number(QStringLiteral("DESCONTO"));
    details.codbarra = item.text(QStringLiteral("CODBARRA"));
    // The movement is found by the item's codlancamento, so the item must come from the stored
    // note, after the purchase writer has made the movement.
    m_ledger.completeImportedEntry(item.codlancamento(), details);
}

PreviousPrices::PreviousPrices(db::Connection &connection)
    : m_read(db::prepare(
        connection, QStringLiteral("select PRECOCUSTO, PRECOVENDA from C000025 where CODIGO = ?")))
    , m_write(db::prepare(connection, QStringLiteral("update C000088 set PRECOCUSTO_ANTERIOR = "
                                                     "coalesce(PRECOCUSTO_ANTERIOR, ?), "
                                                     "PRECOVENDA_ANTERIOR = "
                                                     "coalesce(PRECOVENDA_ANTERIOR, ?) where "
                                                     "CODIGO = ?")))
{
}

void PreviousPrices::keep(const QString &product, const QString &item)
{
    db::bindAndExec(m_read, {product});
    // A product that is not in the catalogue leaves the item's row untouched.
    if (m_read.next())
        db::bindAndExec(m_write, {m_read.value(0), m_read.value(1), item});
    m_read.finish();
}

} // namespace kd::nfeimport
