/*
 * Turns the first NF-e of an XML file into an unsaved purchase note with its items and payables.
 * The path runs load, check, supplier, duplicate test, header, items, carrier, payables; each step
 * fills the same ImportDocument, and later steps read what earlier ones put in its header. A
 * refusal or a cancel leaves by exception, so the half-built document is dropped. The supplier is
 * the exception: a new one is committed to C000009 in a transaction of its own before the rest is
 * built. The two functions at the end rework a document already read: one replaces its payables,
 * the other reprices its items.
 */
#include "nfeimport/core/importdocument.h"
#include "nfeimport/core/importrules.h"

#include "frame/codehelpers.h"
#include "frame/schema/catalogue.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/services/ssl/tdfessl.h"
#include "nfe/services/tfisnfe.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"
#include "treasury/payables/payables.h"

#include <QSqlQuery>

#include <algorithm>

namespace kd::nfeimport {

namespace {

using nfe::document::DateTime;
using nfe::document::Decimal4;

// QString::fromStdString decodes the bytes as UTF-8, so accented names come through whole.
QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// Leaves exact decimal arithmetic for binary floating point. Sums that must match to the cent are
// compared before this conversion, as check() does with the duplicates.
double num(const Decimal4 &d)
{
    return d.toDouble();
}

// Drops the time of day. A null input gives an invalid QDate, not today's date, so a caller that
// needs a fallback has to supply it.
QDate dateOf(const DateTime &d)
{
    return d.isNull() ? QDate() : QDate(d.year(), d.month(), d.day());
}

// A descriptive text (name, address, city) cut to its column: the layout allows more than
// the tables hold, and a longer text must not fail the save.
QString cut(std::string_view table, std::string_view column, const QString &value)
{
    // A table or column the catalogue does not list, a column that is not text, or one with no
    // length leaves the value whole.
    if (const schema::Table *t = schema::findTable(table)) {
        for (const schema::Column &c : t->columns) {
            if (c.name == column && c.type == schema::ColumnType::Text && c.length > 0)
                return value.left(c.length);
        }
    }
    return value;
}

// For messages to the user: two decimals, halves rounded away from zero, and a decimal comma, so
// 2.345 shows as 2,35.
QString money(const Decimal4 &d)
{
    return QString::fromStdString(d.picture("0.00", text::Rounding::HalfAwayFromZero, ','));
}

} // namespace

// Matches a CNPJ column stored with or without punctuation. The single placeholder must be bound
// to bare digits, since the column side has its dots, slashes, hyphens and spaces removed. Callers
// join it with "or" to a plain comparison, so their first value is the formatted number and their
// second the digits.
QString cnpjDigitsCondition()
{
    return QStringLiteral(
        "replace(replace(replace(replace(CNPJ, '.', ''), '/', ''), '-', ''), ' ', '') "
        "= ?");
}

namespace {

// Tells a real barcode from a filler text: an NF-e item without one carries the words SEM GTIN in
// cEAN, which hold no digit.
bool hasDigit(const QString &text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// What a catalogue match gives an item.
struct Match
{
    // While this is false the texts are empty and the numbers keep the defaults below, so callers
    // test it before they use the rest.
    bool found = false;
    QString codigo, produto, codbarra;
    double precovenda = 0;
    // Stock units in one purchased unit. It starts at 1 so that a missing packing leaves
    // quantities as they are.
    double fracao = 1;
};

// The look-ups of the matching, prepared once per file.
class Matcher
{
public:
    // The three statements are prepared here and only bound again for each item, so a long note
    // does not prepare the same SQL over and over. The supplier is fixed for the object's life.
    Matcher(db::Connection &connection, const QString &supplier)
        : m_supplier(supplier)
        , m_bySupplierCode(
              db::prepare(connection, QStringLiteral("select CODPRODUTO from FORNECEDOR_CODIGO "
                                                     "where CODFORNECEDOR = ? and CODIGO = ?")))
        , m_byCode(db::prepare(connection, productSql(connection, QStringLiteral("CODIGO"))))
        , m_byBarcode(db::prepare(connection, productSql(connection, QStringLiteral("CODBARRA"))))
    {
    }
    ~Matcher()
    {
        m_bySupplierCode.finish();
        m_byCode.finish();
        m_byBarcode.finish();
    }

    // Supplier's code, then the GTIN as written, then the supplier's code as barcode.
    Match match(const QString &cProd, const QString &cEAN)
    {
        // A row in FORNECEDOR_CODIGO settles the match. If the product it names is not in C000025,
        // the result is "not found" and the barcodes are not tried.
        db::bindAndExec(m_bySupplierCode, {m_supplier, cProd});
        if (m_bySupplierCode.next()) {
            // Copied out before finish(), which gives up the result set the value is read from.
            const QString product = m_bySupplierCode.value(0).toString();
            m_bySupplierCode.finish();
            return product_(m_byCode, product);
        }
        m_bySupplierCode.finish();
        // The two barcode searches exclude each other: a cEAN with a digit is the one key tried,
        // even if it finds nothing, and cProd is tried when cEAN has no digit.
        if (hasDigit(cEAN))
            return product_(m_byBarcode, cEAN);
        return product_(m_byBarcode, cProd);
    }

private:
    // The column name is spliced into the text because SQL placeholders stand for values, not
    // names; the callers pass literals. The column order here is the order product_ reads by
    // index. With one row asked for and no ordering, products that share a barcode are not told
    // apart.
    static QString productSql(const db::Connection &connection, const QString &column)
    {
        return db::Dialect(connection)
            .firstRows(QStringLiteral("select CODIGO, PRODUTO, CODBARRA, PRECOVENDA, "
                                      "QTDE_EMBALAGEM from C000025 where %1 = ?")
                           .arg(column),
                       1);
    }
    // Shared by both product look-ups, since their statements return the same columns. The
    // statement is finished on a hit and on a miss, ready for the next item.
    static Match product_(QSqlQuery &q, const QString &key)
    {
        Match m;
        db::bindAndExec(q, {key});
        if (q.next()) {
            m.found = true;
            m.codigo = q.value(0).toString();
            m.produto = q.value(1).toString();
            m.codbarra = q.value(2).toString();
            m.precovenda = q.value(3).toDouble();
            const double f = q.value(4).toDouble();
            // A null, zero or negative packing counts as 1, because costPerSaleUnit multiplies the
            // quantity by it and then divides by the result.
            m.fracao = f > 0 ? f : 1;
        }
        q.finish();
        return m;
    }

    QString m_supplier;
    QSqlQuery m_bySupplierCode, m_byCode, m_byBarcode;
};

} // namespace

// The source of codes is kept and asked with a table's number whenever a new supplier, note or
// item needs its code.
ImportReader::ImportReader(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Answers whether the note is already in C000087, first by access key and then by number and
// supplier. The second test finds a note stored without its key. The series plays no part in it.
// exceptCodeGiven leaves out one stored note, so that a note is not taken for its own duplicate.
bool ImportReader::imported(db::Connection &connection, const QString &key, const QString &numero,
                            const QString &supplier, const QString &exceptCodeGiven)
{
    // No code to leave out compares with an empty code, never with NULL (which the MariaDB
    // driver makes of a null text, and which no code differs from).
    const QString exceptCode = exceptCodeGiven.isNull() ? QStringLiteral("") : exceptCodeGiven;
    // An empty key is not looked up, since it would match stored notes whose key is empty too.
    if (!key.isEmpty()
        && db::scalar(
               connection,
               QStringLiteral("select count(*) from C000087 where CHAVE = ? and CODIGO <> ?"),
               {key, exceptCode})
                   .toInt()
               > 0)
        return true;
    // numero is compared as text, so it must be padded as read() pads it before storing: 001234
    // and 1234 would be two different notes.
    return db::scalar(connection,
                      QStringLiteral("select count(*) from C000087 where NUMERO = ? and "
                                     "CODFORNECEDOR = ? and CODIGO <> ?"),
                      {numero, supplier, exceptCode})
               .toInt()
           > 0;
}

// Returns normally when the note may be imported and throws otherwise: ImportRefused for a note
// that cannot be accepted, ImportCancelled when the user answers no. It writes nothing to the
// database, and read() calls it before a supplier can be registered.
void ImportReader::check(nfe::services::TFisNFe &fis, const std::string &text,
                         const nfe::document::TNFe &nfe, const QString &key)
{
    const auto refuse = [](const QString &reason) {
        throw ImportRefused(reason, QStringLiteral("Erro"));
    };
    // A "no" stops the import as the user's stop does; with no one to ask, the question is
    // the refusal.
    const auto askOrRefuse = [this](const QString &question) {
        if (!m_ask)
            throw ImportRefused(question, QStringLiteral("Atenção"), ImportRefused::Icon::Warning);
        if (!m_ask(question))
            throw ImportCancelled();
    };

    // What makes the note false is refused before anything is asked.
    const std::string digits = key.toStdString();
    // Tests for ASCII digits and the exact length. The substr(0, 43) and the digits[43] below rely
    // on this result.
    const bool keyShaped = digits.size() == 44
                           && std::all_of(digits.begin(), digits.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
    const nfe::xml::DigitoChave dv = keyShaped
                                         ? nfe::xml::CalcularDigitoChave(digits.substr(0, 43))
                                         : nfe::xml::DigitoChave{};
    // The order of the tests matters: digits[43] is read only once the shape is known to be right.
    // Subtracting '0' turns the last character into its value, so '7' becomes 7 and is compared
    // with the digit computed from the first 43.
    if (!keyShaped || !dv.ok || dv.digito != digits[43] - '0')
        refuse(QStringLiteral("Chave de acesso %1 inválida: o dígito verificador não confere.")
                   .arg(key));

    const auto &prot = nfe.procNFe;
    // One filled field is enough to count as a protocol. A protocol that is only partly filled
    // therefore has to pass the tests below, and does not fall to the milder question for a note
    // without one.
    const bool hasProtocol = prot.cStat != 0 || !prot.chNFe.empty() || !prot.nProt.empty();
    if (hasProtocol) {
        const QString motivo = qs(prot.xMotivo);
        // The denial statuses come first to give their own message; the general test below would
        // refuse them as well.
        if (prot.cStat == 110 || prot.cStat == 301 || prot.cStat == 302 || prot.cStat == 303)
            refuse(QStringLiteral("Uso denegado da NF-e (cStat %1 - %2): a nota não pode ser "
                                  "importada.")
                       .arg(prot.cStat)
                       .arg(motivo));
        // Whatever is neither 100 nor 150 is refused, including the 0 left when a protocol has a
        // key or a number but no status.
        if (prot.cStat != 100 && prot.cStat != 150)
            refuse(QStringLiteral("NF-e não autorizada (cStat %1 - %2): a nota não pode ser "
                                  "importada.")
                       .arg(prot.cStat)
                       .arg(motivo));
        // Ties the protocol to this note. Without it, an authorization issued for another note
        // would pass on its status alone.
        if (qs(prot.chNFe) != key)
            refuse(QStringLiteral("A chave do protocolo de autorização (%1) não é a chave da "
                                  "nota (%2).")
                       .arg(qs(prot.chNFe), key));
    }
    const bool signed_ = !nfe.signature.SignatureValue.empty();
    if (signed_) {
        // Chosen before the verification below, on the same object that performs it.
        fis.Configuracoes().Geral().setSSLXmlSignLib(nfe::ssl::xsLibXml2);
        QString reason;
        // The signature covers the text as it was signed, so the NFe group is cut from the
        // original XML and not written again from the parsed note, where a changed byte could
        // break the digest.
        const std::string nfeText = nfe::xml::ExtrairGrupoXML(
            text, "NFe", "http://www.portalfiscal.inf.br/nfe");
        // Starts as false, so an NFe group that cannot be extracted and an error thrown by the
        // verifier both end in the refusal below. The error's text then becomes the reason shown.
        bool valid = false;
        try {
            valid = !nfeText.empty()
                    && fis.VerificarAssinaturaXML(QByteArray::fromStdString(nfeText), reason,
                                                  QStringLiteral("infNFe"));
        } catch (const kd::Error &e) {
            reason = e.text();
        }
        if (!valid)
            refuse(QStringLiteral("Assinatura digital da nota inválida: %1").arg(reason));
    }

    // From here on the note is doubtful, not false: each condition is put to the user in turn, and
    // the first "no" ends the import.
    if (!hasProtocol)
        askOrRefuse(QStringLiteral("Nota sem protocolo de autorização. Importar mesmo assim?"));
    if (!signed_)
        askOrRefuse(QStringLiteral("Nota sem assinatura digital. Importar mesmo assim?"));
    // Looks the number up among the companies in C000004, stored either way. A party without
    // digits in its document, such as a foreign one, is no company and costs no query; an empty
    // value could otherwise match a company row with a blank CNPJ.
    const auto isCompany = [this](const std::string &cnpj) {
        const QString digits = text::somenteNumero(qs(cnpj));
        return !digits.isEmpty()
               && db::scalar(m_connection,
                             QStringLiteral("select count(*) from C000004 where CNPJ = ? or ")
                                 + cnpjDigitsCondition(),
                             {formatCnpj(digits), digits})
                          .toInt()
                      > 0;
    };
    if (!isCompany(nfe.Dest.CNPJCPF))
        askOrRefuse(
            QStringLiteral("O destinatário da nota (%1 - %2) não é uma empresa deste "
                           "banco de dados. Importar mesmo assim?")
                .arg(partyDocument(nfe.Dest.CNPJCPF, nfe.Dest.idEstrangeiro), qs(nfe.Dest.xNome)));
    // The issuer is expected to be someone else, as the document becomes a purchase from that
    // party.
    if (isCompany(nfe.Emit.CNPJCPF))
        askOrRefuse(QStringLiteral("O emitente da nota (%1 - %2) é esta empresa. Importar mesmo "
                                   "assim?")
                        .arg(formatCpfCnpj(qs(nfe.Emit.CNPJCPF)), qs(nfe.Emit.xNome)));
    if (!nfe.Cobr.Dup.Empty()) {
        Decimal4 sum;
        for (const auto &dup : nfe.Cobr.Dup)
            sum = sum + dup.vDup;
        // Compared as Decimal4, not as doubles, so that 33.33 + 33.33 + 33.34 equals 100.00
        // exactly and no question comes from binary rounding. A note without duplicates skips the
        // comparison.
        if (sum != nfe.Total.ICMSTot.vNF)
            askOrRefuse(QStringLiteral("As duplicatas somam R$ %1 e o total da nota é R$ %2. "
                                       "Importar mesmo assim?")
                            .arg(money(sum), money(nfe.Total.ICMSTot.vNF)));
    }
}

// Returns the code of the supplier with the issuer's number, inserting the row if there is none.
// The search runs up to three times in a pass: before anything is written, under the lock, and
// after an update conflict.
QString ImportReader::findOrRegisterSupplier(ImportDocument &doc, const nfe::document::TNFe &nfe)
{
    // Stored formatted or as bare digits: either is the same supplier.
    const QString digits = text::somenteNumero(qs(nfe.Emit.CNPJCPF));
    // formatCnpj returns anything but 14 digits unchanged, so an issuer with a CPF is searched for
    // and stored as bare digits.
    const QString formatted = formatCnpj(digits);
    // If several rows carry the same number the lowest code wins, so repeated imports settle on
    // the same supplier.
    const auto stored = [&]() -> QString {
        QSqlQuery q = db::exec(
            m_connection,
            db::Dialect(m_connection)
                .firstRows(QStringLiteral("select CODIGO from C000009 where CNPJ = ? "
                                          "or ")
                               + cnpjDigitsCondition() + QStringLiteral(" order by CODIGO"),
                           1),
            {formatted, digits});
        return q.next() ? q.value(0).toString() : QString();
    };
    // The usual case ends here, with no code drawn and no row locked.
    if (const QString found = stored(); !found.isEmpty())
        return found;
    const auto &e = nfe.Emit;
    const auto &a = e.EnderEmit;
    // Drawn once, outside the loop and its transaction, so that a retry inserts with the same
    // code. It goes unused if another workstation's row turns up.
    const QString code = m_codes(QStringLiteral("000009"));
    // Two workstations registering one new supplier at once: the supplier counter's row is
    // held until the row is committed, and the one that waited finds it.
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction tx(m_connection);
            // Sets sequencia to its own value. The number does not change; the write is there for
            // the row lock, and it must come before the search below, which would otherwise run
            // unprotected.
            db::exec(m_connection,
                     QStringLiteral("update C000000 set sequencia = sequencia where codigo = ?"),
                     {QStringLiteral("000009")});
            // The second look, now under the lock: a workstation that waited above finds the row
            // the other one committed and must not insert a second.
            if (const QString found = stored(); !found.isEmpty())
                return found;
            db::exec(
                m_connection,
                QStringLiteral("insert into C000009 (CODIGO, NOME, FANTASIA, ENDERECO, "
                               "BAIRRO, CIDADE, UF, CEP, COD_MUNICIPIO_IBGE, TELEFONE1, "
                               "CNPJ, IE, DATA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {code, cut("C000009", "NOME", qs(e.xNome)),
                 cut("C000009", "FANTASIA", qs(e.xFant)), cut("C000009", "ENDERECO", qs(a.xLgr)),
                 cut("C000009", "BAIRRO", qs(a.xBairro)), cut("C000009", "CIDADE", qs(a.xMun)),
                 qs(a.UF), cepText(a.CEP), QString::number(a.cMun), qs(a.fone), formatted,
                 qs(e.IE), QDate::currentDate().startOfDay()});
            // Runs between the insert and the commit, while the new row is still inside the open
            // transaction.
            if (m_supplierHook)
                m_supplierHook();
            tx.commit();
            break;
        } catch (const db::Error &error) {
            // A snapshot that began before the other's commit: read again in a new one.
            if (!error.isUpdateConflict() || attempt >= 3)
                throw;
            // The transaction has gone out of scope by now, so this read is made outside it. If
            // the row is still not there the loop starts over; the third conflict is thrown to the
            // caller.
            if (const QString found = stored(); !found.isEmpty())
                return found;
        }
    }
    // Reached only after this call's own insert was committed. The paths that found an existing
    // row have returned before, so neither the flag nor the log reports them.
    doc.supplierRegistered = true;
    if (m_supplierLog)
        m_supplierLog(code, qs(e.xNome));
    return code;
}

// Builds the whole document from one file. Apart from a new supplier it inserts no rows: the note,
// its items and its payables come back in memory for the caller to save.
ImportDocument ImportReader::read(const QString &path, const ImportOptions &options,
                                  const Progress &progress)
{
    // Owns the loaded notes. The nfe reference taken further down points into it, so it has to
    // live until the document is complete.
    nfe::services::TFisNFe fis;
    nfe::notes::TNotasFiscais &notas = fis.NotasFiscais();
    notas.Clear();
    try {
        if (!notas.LoadFromFile(path))
            throw ImportRefused(QStringLiteral("XML inválido! Verifique. ")
                                    + QStringLiteral("Nenhuma NF-e no arquivo."),
                                QStringLiteral("Erro"));
    } catch (const ImportRefused &) {
        // Stands before the other handlers so that the refusal thrown just above passes unchanged,
        // without a second "XML inválido!" put in front of it.
        throw;
    } catch (const kd::Error &e) {
        throw ImportRefused(QStringLiteral("XML inválido! Verifique. ") + e.text(),
                            QStringLiteral("Erro"));
    } catch (const std::exception &e) {
        throw ImportRefused(QStringLiteral("XML inválido! Verifique. ")
                                + QString::fromUtf8(e.what()),
                            QStringLiteral("Erro"));
    }
    // A file may hold several notes, but the first is the one imported. The index is valid because
    // a file without notes has been refused above.
    const nfe::document::TNFe &nfe = notas.Items(0).NFe();

    ImportDocument doc;
    const QString id = qs(nfe.infNFe.ID);
    // The Id attribute is "NFe" followed by the 44 digits of the key. An Id without the prefix is
    // taken from its start; a wrong length is left for check() to refuse.
    doc.key = id.startsWith(QLatin1String("NFe")) ? id.mid(3, 44) : id.left(44);
    check(fis, notas.Items(0).XMLOriginal(), nfe, doc.key);
    doc.emission = dateOf(nfe.Ide.dEmi);
    // The exit date is optional in the layout, so the emission date stands in for it.
    doc.exit = nfe.Ide.dSaiEnt.isNull() ? doc.emission : dateOf(nfe.Ide.dSaiEnt);
    doc.issuer = qs(nfe.Emit.xNome);
    doc.issuerCnpj = formatCnpj(qs(nfe.Emit.CNPJCPF));
    doc.recipient = qs(nfe.Dest.xNome);
    doc.recipientCnpj = partyDocument(nfe.Dest.CNPJCPF, nfe.Dest.idEstrangeiro);
    doc.tipoNota = nfe.Ide.tpNF == nfe::codes::TnfeTipoNFe::tnSaida ? QStringLiteral("S")
                                                                    : QStringLiteral("E");
    // Anything but payment at sight counts as "P", an absent indicator included. This choice goes
    // on to OPERACAO and INTEGRACAO in the header.
    doc.tipoVenda = nfe.Ide.indPag == nfe::codes::TnfeIndicadorPagamento::ipVista
                        ? QStringLiteral("V")
                        : QStringLiteral("P");
    // Padded to the six digits that NUMERO is stored and searched with: 1234 becomes 001234.
    const QString numero = frame::zerarcodigo(QString::number(nfe.Ide.nNF), 6);
    // Comes before the duplicate test, which searches by supplier code. The supplier's row is
    // already committed at this point, so it remains even if a later step refuses or cancels the
    // import.
    const QString supplier = findOrRegisterSupplier(doc, nfe);
    if (imported(m_connection, doc.key, numero, supplier))
        throw ImportRefused(alreadyImported(), QStringLiteral("Atenção"));

    const QDate today = QDate::currentDate();
    // The note's code is drawn after the duplicate test, so that a note refused there uses none
    // up.
    doc.note = purchasing::PurchaseNote::fresh(m_codes(QStringLiteral("000087")), today);
    // A reference into doc.note. Replacing doc.note as a whole after this line would discard what
    // has been set through it.
    purchasing::ColumnRow &h = doc.note.header;
    h.set(QStringLiteral("NUMERO"), numero);
    h.set(QStringLiteral("CHAVE"), doc.key);
    h.set(QStringLiteral("DATA_EMISSAO"), doc.emission);
    h.set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"));
    h.set(QStringLiteral("CODFORNECEDOR"), supplier);
    h.set(QStringLiteral("MODELO"), QString::number(nfe.Ide.modelo));
    h.set(QStringLiteral("SERIE"), QString::number(nfe.Ide.serie));
    h.set(QStringLiteral("ESPECIE"), QStringLiteral("NFE"));
    h.set(QStringLiteral("OPERACAO"), doc.tipoVenda);
    h.set(QStringLiteral("INTEGRACAO"), doc.tipoVenda == QLatin1String("P") ? 1 : 0);
    h.set(QStringLiteral("NOTA_FISCAL"), QString());
    h.set(QStringLiteral("CODREMETENTE"), QString());
    h.set(QStringLiteral("VALOR_MERCADORIAS"), 0);

    const auto &t = nfe.Total.ICMSTot;
    // Writes one value from the document to a pair of columns, so that the two start out equal.
    const auto both = [&h](const char *conf, const char *column, double v) {
        h.set(QString::fromLatin1(conf), v);
        h.set(QString::fromLatin1(column), v);
    };
    both("CONF_TOTALNOTA", "TOTAL_NOTA", num(t.vNF));
    both("CONF_TOTALPRODUTOS", "TOTAL_PRODUTOS", num(t.vProd));
    both("CONF_BASEICMS", "BASE_ICMS", num(t.vBC));
    both("CONF_VALORICMS", "VALOR_ICMS", num(t.vICMS));
    both("CONF_BASESUB", "BASE_SUB", num(t.vBCST));
    both("CONF_VALORSUB", "VALOR_SUB", num(t.vST));
    both("CONF_FRETE", "FRETE", num(t.vFrete));
    both("CONF_SEGURO", "SEGURO", num(t.vSeg));
    both("CONF_OUTRAS", "OUTRAS", num(t.vOutro));
    h.set(QStringLiteral("ICMS_OUTRAS"), num(t.vOutro));
    both("CONF_IPI", "IPI", num(t.vIPI));
    both("CONF_DESCONTO", "DESCONTO", num(t.vDesc));
    h.set(QStringLiteral("CONF_ICMSRETIDO"), 0);
    h.set(QStringLiteral("ITEM_ESPECIAL_TOTAL"), 0);
    h.set(QStringLiteral("ICMS_ISENTO"), num(t.vII));
    h.set(QStringLiteral("CREDITO_ICMS"), 0);
    h.set(QStringLiteral("PIS"), num(t.vPIS));
    h.set(QStringLiteral("COFINS"), num(t.vCOFINS));

    // Has to follow the header fields above, because the items take the supplier, the number and
    // the note's code from doc. It also sets CFOP and ITENS in this same header.
    readItems(doc, nfe, options, progress);

    // The carrier as the document gives it; it is kept in the header.
    const auto &tr = nfe.Transp;
    h.set(QStringLiteral("TRANSP_NOME"), cut("C000087", "TRANSP_NOME", qs(tr.Transporta.xNome)));
    h.set(QStringLiteral("TRANSP_IE"), qs(tr.Transporta.IE));
    h.set(QStringLiteral("TRANSP_CNPJ"), qs(tr.Transporta.CNPJCPF));
    h.set(QStringLiteral("TRANSP_ENDERECO"),
          cut("C000087", "TRANSP_ENDERECO", qs(tr.Transporta.xEnder)));
    h.set(QStringLiteral("TRANSP_CIDADE"),
          cut("C000087", "TRANSP_CIDADE", qs(tr.Transporta.xMun)));
    h.set(QStringLiteral("TRANSP_UF"), qs(tr.Transporta.UF));
    h.set(QStringLiteral("TRANSP_NUMERO"), QString());
    h.set(QStringLiteral("TRANSP_PLACA"), qs(tr.veicTransp.placa));
    h.set(QStringLiteral("TRANSP_PLACAUF"), qs(tr.veicTransp.UF));
    h.set(QStringLiteral("TRANSP_FRETE"),
          tr.modFrete == nfe::codes::TnfeModalidadeFrete::mfContaEmitente
              ? QStringLiteral("1 - EMITENTE")
              : QStringLiteral("2 - DESTINATÁRIO"));
    // Zeros for a document without volumes. If there are any, the values of the first one replace
    // them below.
    h.set(QStringLiteral("TRANSP_QTDE"), 0);
    h.set(QStringLiteral("TRANSP_PESOBRUTO"), 0);
    h.set(QStringLiteral("TRANSP_PESOLIQUIDO"), 0);
    if (!tr.Vol.Empty()) {
        // The header has room for a single volume, so those after the first are not carried over.
        const auto &v = *tr.Vol.begin();
        h.set(QStringLiteral("TRANSP_ESPECIE"), cut("C000087", "TRANSP_ESPECIE", qs(v.esp)));
        h.set(QStringLiteral("TRANSP_MARCA"), cut("C000087", "TRANSP_MARCA", qs(v.marca)));
        h.set(QStringLiteral("TRANSP_QTDE"), double(v.qVol));
        h.set(QStringLiteral("TRANSP_PESOLIQUIDO"), num(v.pesoL));
        h.set(QStringLiteral("TRANSP_PESOBRUTO"), num(v.pesoB));
    }
    // Appended after readItems has run, so these two markers follow the batch lines in the log.
    doc.productLog << QStringLiteral("VOLUME----------------------------------")
                   << QStringLiteral("REBOQUE----------------------------------");

    // The duplicates' payables.
    if (!nfe.Cobr.Dup.Empty()) {
        // generatePayables later takes OBS5 as the account of its instalments and overwrites OBS8
        // with its own count.
        h.set(QStringLiteral("OBS5"), QStringLiteral("000025"));
        h.set(QStringLiteral("OBS6"), QStringLiteral("Duplicata a Pagar"));
        h.set(QStringLiteral("OBS8"), QString::number(nfe.Cobr.Dup.Count()));
        // Read once before the loop, as the same account serves all the duplicates.
        const QString account = db::scalar(
                                    m_connection,
                                    db::Dialect(m_connection)
                                        .firstRows(QStringLiteral("select PLANO_PAGTO_FORN from "
                                                                  "C000001"),
                                                   1))
                                    .toString();
        for (const auto &dup : nfe.Cobr.Dup) {
            payables::Payable p;
            p.emission = today;
            // A duplicate without a due date gets an invalid date here, not a made-up one.
            p.due = dateOf(dup.dVenc);
            p.account = account;
            p.supplier = supplier;
            p.value = num(dup.vDup);
            p.document = qs(dup.nDup);
            p.invoice = numero;
            p.invoiceLink = numero;
            p.history = QStringLiteral("Duplicata a Pagar");
            p.kind = QStringLiteral("DUPLICATA");
            p.state = payables::Aberta;
            p.register_ = QStringLiteral("000099");
            doc.note.payables.append(p);
        }
    }
    doc.note.pending = true;
    return doc;
}

// Adds one purchase item for each det of the note, in document order. An item goes through
// matching, the choice of barcode, the tax columns, and last the cost and price, which are
// computed from columns set before them.
void ImportReader::readItems(ImportDocument &doc, const nfe::document::TNFe &nfe,
                             const ImportOptions &options, const Progress &progress)
{
    purchasing::ColumnRow &h = doc.note.header;
    const QString supplier = doc.supplier();
    const QString numero = doc.numero();
    const QDate today = QDate::currentDate();
    Matcher matcher(m_connection, supplier);
    const int count = int(nfe.Det.Count());
    int done = 0;
    for (const auto &det : nfe.Det) {
        const auto &p = det.Prod;
        const auto &icms = det.Imposto.ICMS;
        const QString cProd = qs(p.cProd);
        const QString cEAN = qs(p.cEAN);
        // Drawn before the match because a generated barcode is built from it. The same code fills
        // both CODIGO and CODLANCAMENTO.
        const QString code = m_codes(QStringLiteral("000032"));

        const Match m = matcher.match(cProd, cEAN);
        QString barcode = m.codbarra;
        // True when barcode holds a value that must stand: the catalogue's own, or one made in the
        // next step. It keeps cEAN from replacing that value further down.
        bool fromMatch = m.found && !barcode.isEmpty();
        if (!m.found && !hasDigit(cEAN)) {
            // No product and no usable cEAN, as with SEM GTIN: the item still needs a barcode, so
            // it takes the supplier's code or a generated one, as the option says.
            barcode = options.useSupplierCode ? cProd : generatedBarcode(code);
            fromMatch = true;
        }
        QString codbarra;
        // A product whose own code is a valid GTIN is identified by that code ahead of its
        // CODBARRA.
        if (m.found && isGtin(m.codigo))
            codbarra = m.codigo;
        else if (fromMatch)
            codbarra = barcode;
        else if (isGtin(cProd))
            codbarra = cProd;
        // Has the last word when barcode was not settled above. An unmatched item with
        // 7891234567895 in cEAN takes that number, or cProd under useSupplierCode, even where
        // cProd was a valid GTIN.
        if (!cEAN.isEmpty() && !fromMatch)
            codbarra = options.useSupplierCode ? cProd : cEAN;

        purchasing::PurchaseItem it;
        // The supplier's code and the EAN are kept as they came, since CODBARRA and CODPRODUTO may
        // end up holding something else.
        it.attachments.insert(kSupplierCode, cProd);
        it.attachments.insert(kEan, cEAN);
        it.set(QStringLiteral("CODIGO"), code);
        it.set(QStringLiteral("CODLANCAMENTO"), code);
        it.set(QStringLiteral("ITEM"), frame::zerarcodigo(QString::number(p.nItem), 3));
        it.set(QStringLiteral("CODNOTA"), doc.note.codigo());
        // Left empty for an unmatched item, which then shows the document's own description as
        // PRODUTO.
        it.set(QStringLiteral("CODPRODUTO"), m.found ? m.codigo : QString());
        it.set(QStringLiteral("CODBARRA"), codbarra);
        it.set(QStringLiteral("PRODUTO"),
               cut("C000088", "PRODUTO", m.found ? m.produto : qs(p.xProd)));
        // Unit, quantity and value from the commercial pair alone: the box the supplier sold,
        // its count and its price; the product's packing turns boxes into stock units.
        it.set(QStringLiteral("UN_COMPRA"), qs(p.uCom));
        it.set(QStringLiteral("UN_FRACAO"), qs(p.uCom).left(2));
        it.set(QStringLiteral("FRACAO"), m.found ? m.fracao : 1.0);
        const QString cst = cstText(icms.orig, icms.CST, icms.CSOSN);
        it.set(QStringLiteral("CST"), cst);
        const QString cfop = entryCfop(qs(p.CFOP));
        it.set(QStringLiteral("CFOP"), cfop);
        // The header takes the CFOP of the first item that has one; later items with a different
        // code do not change it.
        if (h.text(QStringLiteral("CFOP")).isEmpty())
            h.set(QStringLiteral("CFOP"), cfop);
        const double qtde = num(p.qCom);
        // Net of the discount but without freight, insurance, other charges, IPI or substitution;
        // costPerSaleUnit adds those later.
        const double total = num(p.vProd) - num(p.vDesc);
        it.set(QStringLiteral("QTDE"), qtde);
        it.set(QStringLiteral("SUBTOTAL"), num(p.vProd));
        it.set(QStringLiteral("DESCONTO"), num(p.vDesc));
        it.set(QStringLiteral("TOTAL"), total);
        // Net price of one purchased unit: 100.00 less a discount of 10.00 over 4 units gives
        // 22.50, whatever vUnCom says. With a quantity of zero the document's unit price is used,
        // to avoid the division.
        it.set(QStringLiteral("UNITARIO"), qtde != 0 ? total / qtde : num(Decimal4(p.vUnCom)));
        it.set(QStringLiteral("DESCONTO_P"), 0);
        it.set(QStringLiteral("FRETE"), num(p.vFrete));
        it.set(QStringLiteral("OUTRAS"), num(p.vOutro));
        it.set(QStringLiteral("SEGURO"), num(p.vSeg));
        it.set(QStringLiteral("ICMS_BASE"), num(icms.vBC));
        it.set(QStringLiteral("ICMS_ALIQUOTA"), num(icms.pICMS));
        it.set(QStringLiteral("ICMS_VALOR"), num(icms.vICMS));
        it.set(QStringLiteral("ICMS_RETIDO"), QStringLiteral("N"));
        // This column receives the rate left after the base reduction, not the percentage of the
        // reduction.
        it.set(QStringLiteral("ICMS_REDUCAO"),
               effectiveIcmsRate(num(icms.pICMS), num(icms.pRedBC)));
        it.set(QStringLiteral("ICMS_VALORRETIDO"), 0);
        it.set(QStringLiteral("ICMS_ISENTO"), 0);
        it.set(QStringLiteral("ICMS_NAOTRIBUTADO"), 0);
        it.set(QStringLiteral("SUB_MARGEM"), num(icms.pMVAST));
        it.set(QStringLiteral("SUB_BASE"), num(icms.vBCST));
        it.set(QStringLiteral("SUB_VALOR"), num(icms.vICMSST));
        it.set(QStringLiteral("IPI_TIPO"), QStringLiteral("0"));
        it.set(QStringLiteral("IPI_ALIQUOTA"), num(det.Imposto.IPI.pIPI));
        it.set(QStringLiteral("IPI_BASE"), num(det.Imposto.IPI.vBC));
        it.set(QStringLiteral("IPI_VALOR"), num(det.Imposto.IPI.vIPI));
        it.set(QStringLiteral("DATA"), today);
        it.set(QStringLiteral("TIPO"), 0);
        it.set(QStringLiteral("NOTAFISCAL"), numero);
        it.set(QStringLiteral("CLASSIFICACAO_FISCAL"), qs(p.NCM));
        it.set(QStringLiteral("CODFORNECEDOR"), supplier);
        it.set(QStringLiteral("ITEM_ESPECIAL_VALOR"), 0);
        it.set(QStringLiteral("ALTERA_ITEM"), 0);
        it.set(QStringLiteral("CREDITO_ICMS"), 0);
        it.set(QStringLiteral("PIS_BASE"), num(det.Imposto.PIS.vBC));
        it.set(QStringLiteral("PIS"), num(det.Imposto.PIS.vPIS));
        it.set(QStringLiteral("COFINS_BASE"), num(det.Imposto.COFINS.vBC));
        it.set(QStringLiteral("COFINS"), num(det.Imposto.COFINS.vCOFINS));
        // An item has columns for one batch, so only the first entry is taken. Items without med
        // skip the block and get no batch columns.
        if (!p.med.Empty()) {
            // Layout 4.00 keeps a medicine's batches in rastro; older ones in med.
            const auto &med = *p.med.begin();
            const bool inRastro = med.nLote.empty() && !p.rastro.Empty();
            const std::string lote = inRastro ? p.rastro.begin()->nLote : med.nLote;
            const Decimal4 qLote = inRastro ? p.rastro.begin()->qLote : med.qLote;
            const DateTime dFab = inRastro ? p.rastro.begin()->dFab : med.dFab;
            const DateTime dVal = inRastro ? p.rastro.begin()->dVal : med.dVal;
            it.set(QStringLiteral("LOTE_FABRICACAO"), qs(lote));
            it.set(QStringLiteral("LOTE_VALIDADE"), dateOf(dVal));
            // Four log entries for each medicine, in a fixed order: batch, quantity with three
            // decimals, vPMC with two, and date of manufacture. A missing date becomes an empty
            // entry, which keeps the count at four.
            doc.productLog << qs(lote) << QString::number(num(qLote), 'f', 3)
                           << QString::number(num(med.vPMC), 'f', 2)
                           << dateOf(dFab).toString(QStringLiteral("dd/MM/yyyy"));
        }
        // Reads FRACAO, QTDE, TOTAL, the charges, IPI_VALOR and SUB_VALOR back from the item, so
        // it must stay below the lines that set them.
        const double cost = costPerSaleUnit(it);
        // A matched product keeps its catalogue price, and the margin follows from it. Without a
        // positive price the item is offered at cost, which makes the margin 0.
        const double price = m.found && m.precovenda > 0 ? m.precovenda : cost;
        it.set(QStringLiteral("PRECOCUSTO"), cost);
        it.set(QStringLiteral("PRECOVENDA"), price);
        it.set(QStringLiteral("PMARGEM"), marginFromPrice(price, cost));
        doc.note.items.append(it);

        ++done;
        // Called once the item is in the note, with done running from 1 to count. A false answer
        // throws, and the document built so far goes with it.
        if (progress
            && !progress(done, count,
                         QStringLiteral("[ ") + it.text(QStringLiteral("ITEM"))
                             + QStringLiteral(" ] ") + cEAN + QStringLiteral(" | ") + qs(p.xProd)))
            throw ImportCancelled();
    }
    h.set(QStringLiteral("ITENS"), count);
}

// Replaces the document's payables with count equal steps of one month from the emission date. A
// count of 0 leaves the note with no payables at all.
void generatePayables(ImportDocument &doc, int count)
{
    const double total = doc.total();
    // Written as a negation so that a total that is not a number is refused along with zero and
    // negative ones.
    if (!(total > 0))
        throw ImportRefused(QStringLiteral("Esta nota fiscal não possue valor!"),
                            QStringLiteral("Erro"));
    QList<payables::Payable> fresh;
    if (count > 0) {
        // Only the value of each instalment is used from this result; due dates and document
        // numbers are worked out in the loop.
        const QList<payables::Instalment> parts = payables::generateInstalments(
            doc.emission, doc.numero(), QStringLiteral("Duplicata a Pagar"), total, count);
        int k = 0;
        for (const payables::Instalment &i : parts) {
            ++k;
            payables::Payable p;
            p.emission = doc.emission;
            // Counted from the emission date, not from the previous instalment. QDate cuts to the
            // month's last day, so a note of 31 January falls due on the last day of February and
            // then on 31 March again.
            p.due = doc.emission.addMonths(k);
            p.account = doc.note.header.text(QStringLiteral("OBS5"));
            p.supplier = doc.supplier();
            p.value = i.value;
            // Note number and instalment, as in 001234/01 for the first one.
            p.document = doc.numero() + QLatin1Char('/')
                         + frame::zerarcodigo(QString::number(k), 2);
            p.invoice = doc.numero();
            p.invoiceLink = doc.numero();
            p.history = QStringLiteral("Duplicata a Pagar");
            p.kind = QStringLiteral("DUPLICATA");
            p.state = payables::Aberta;
            p.register_ = QStringLiteral("000099");
            fresh.append(p);
        }
    }
    // Swapped in after the whole list is built, so an exception on the way leaves the old payables
    // in place.
    doc.note.payables = fresh;
    doc.note.header.set(QStringLiteral("OBS8"), QString::number(count));
    doc.note.pending = true;
}

// Sets the same margin on all items and recomputes their prices from cost, which overwrites prices
// edited one by one before.
void applyGeneralMargin(ImportDocument &doc, double margin)
{
    for (purchasing::PurchaseItem &item : doc.note.items)
        editMargin(item, margin);
}

} // namespace kd::nfeimport
