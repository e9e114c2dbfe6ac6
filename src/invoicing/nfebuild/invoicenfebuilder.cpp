/*
 * Builds the NF-e document of one stored invoice and writes its XML. Gerar_NFe() reads the invoice
 * row and hands it to a fresh Build, which loads the branch, customer and carrier and fills the
 * document section by section. The order matters: the issuer reuses the municipality set by the
 * identification, the items read the destination and recipient flags, and the totals add up what
 * the items left in the document and in the running sums. The XML is written last, so a
 * NFeBuildError from a section stops the build before that.
 */
#include "invoicing/nfebuild/invoicenfebuilder.h"

#include "invoicing/nfebuild/fiscalrounding.h"
#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/services/tfisnfe.h"
#include "platform/db/query.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <optional>
#include <string_view>

namespace kd::invoicing {

namespace {

using namespace kd::nfe;
using document::DateTime;
using document::TICMS;
using nfebuild::abnt;
using nfebuild::conv4;
using nfebuild::even2;
using text::Decimal4;

using Row = QVariantMap;

// The column names of a query's rows. Asking the driver for a row's record looks the
// columns up in the catalogue each time, so the names are taken once per statement.
QStringList columnNames(const QSqlQuery &q)
{
    QStringList names;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    return names;
}

// Takes the names from the caller, so a loop over many rows looks them up once; the overload below
// suits a single row.
Row rowOfQuery(const QSqlQuery &q, const QStringList &names)
{
    Row row;
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], q.value(i));
    return row;
}

Row rowOfQuery(const QSqlQuery &q)
{
    return rowOfQuery(q, columnNames(q));
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A missing column, a null and a blank text all come back as an empty text, and numberOf()
// likewise gives 0. A misspelt column name therefore raises no error here.
QString textOf(const Row &row, const char *column)
{
    return row.value(QLatin1String(column)).toString().trimmed();
}

double numberOf(const Row &row, const char *column)
{
    return row.value(QLatin1String(column)).toDouble();
}

// Strips punctuation from documents and codes: "12.345-678" becomes "12345678". Only 0 to 9 pass,
// not the digits of other scripts.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// The caption a user knows a column by, where the build may stop on it.
QString captionOf(const QString &column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("SERIE_NF"), QStringLiteral("Série da nota")},
        {QStringLiteral("NUMERO"), QStringLiteral("Número da nota")},
        {QStringLiteral("CEP"), QStringLiteral("CEP")},
        {QStringLiteral("COD_MUNICIPIO_IBGE"), QStringLiteral("Cód.Municipio (IBGE)")},
        {QStringLiteral("CRT"), QStringLiteral("CRT da empresa")},
        {QStringLiteral("COMB_COD_ANP"), QStringLiteral("Código ANP do produto")},
    };
    // A column without a caption is shown to the user under its own name.
    return captions.value(column, column);
}

// A text that has to be a whole number: the build stops naming the field otherwise.
int integerOf(const QString &text, const QString &column)
{
    bool ok = false;
    // An empty text fails too, and so does a number beyond the range of int, so a required field
    // can't slip through as 0.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw NFeBuildError(QStringLiteral("O campo \"%1\" não contém um número válido: \"%2\"!")
                                .arg(captionOf(column), text));
    return value;
}

// An invalid or null date gives an empty DateTime instead of a made-up day.
DateTime documentDate(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    const QDate d = when.date();
    const QTime t = when.time();
    return DateTime::fromDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// On an unknown code the target keeps its former value. Callers that must not keep a stale one set
// it to the empty code first, as the CSOSN and CST steps do.
template<typename Enum, typename Convert>
bool fromCode(Enum &target, Convert convert, std::string_view code)
{
    bool ok = false;
    const Enum value = convert(ok, code);
    if (ok)
        target = value;
    return ok;
}

bool isOneOf(int value, std::initializer_list<int> values)
{
    for (const int v : values)
        if (v == value)
            return true;
    return false;
}

// What the writer puts of an ICMS group into the totals: its own base and value, and its ST
// base and value, as the layout's group for the code carries them.
struct WrittenIcms
{
    bool own = false;
    bool st = false;
};

WrittenIcms writtenIcms(const TICMS &icms, codes::TnfeCRT crt)
{
    using codes::TnfeCSOSNIcms;
    using codes::TnfeCSTIcms;
    // A Simples Nacional issuer is judged by CSOSN and any other by CST, since only one of the two
    // codes is meaningful for a regime. CSOSN 102 adds nothing to the totals, 202 adds its ST part
    // and 900 adds both parts.
    if (crt == codes::TnfeCRT::crtSimplesNacional) {
        switch (icms.CSOSN) {
        case TnfeCSOSNIcms::csosn201:
        case TnfeCSOSNIcms::csosn202:
        case TnfeCSOSNIcms::csosn203:
            return {false, true};
        case TnfeCSOSNIcms::csosn900:
            return {true, true};
        default:
            return {};
        }
    }
    switch (icms.CST) {
    case TnfeCSTIcms::cst00:
    case TnfeCSTIcms::cst20:
    case TnfeCSTIcms::cst51:
        return {true, false};
    case TnfeCSTIcms::cst10:
    case TnfeCSTIcms::cst70:
    case TnfeCSTIcms::cst90:
    case TnfeCSTIcms::cstPart10:
    case TnfeCSTIcms::cstPart90:
        return {true, true};
    case TnfeCSTIcms::cst30:
        return {false, true};
    // Codes not listed, such as CST 40 or 60, add neither base nor value to the header, even if
    // the item's fields hold numbers.
    default:
        return {};
    }
}

Decimal4 asWritten(Decimal4 value)
{
    return value.rounded(2);
}

// Holds the state of a single build: the rows read, the running sums and a pointer to the document
// being filled. The sums start at zero and are never reset, so an object serves one run() only.
class Build
{
public:
    Build(db::Connection &connection, services::TFisNFe &fisNFe, const QDateTime &now,
          const QString &cnpjAuth, const QString &workingBranch)
        : m_connection(connection)
        , m_fisNFe(fisNFe)
        , m_now(now)
        , m_cnpjAuth(cnpjAuth)
        , m_workingBranch(workingBranch)
    {
    }

    QString run(const Row &nota);

private:
    // Gives the first row, or an empty Row when there is none; callers test isEmpty() or let the
    // readers fall back to an empty text and 0.
    Row one(const QString &sql, const QVariantList &params) const
    {
        QSqlQuery q = db::exec(m_connection, sql, params);
        return q.next() ? rowOfQuery(q) : Row();
    }
    QList<Row> all(const QString &sql, const QVariantList &params) const
    {
        QSqlQuery q = db::exec(m_connection, sql, params);
        QList<Row> rows;
        const QStringList names = columnNames(q);
        while (q.next())
            rows << rowOfQuery(q, names);
        return rows;
    }

    void identification();
    void issuer();
    void recipient();
    void items();
    void generalItem(const Row &item, int number, int count);
    void vehicleItem(const Row &item);
    void icmsSimples(TICMS &icms, const Row &item, Decimal4 itemBase);
    void icmsNormal(TICMS &icms, const Row &item, Decimal4 itemBase);
    void approximateTax(document::TDetCollectionItem &det, const Row &item);
    void difal(document::TDetCollectionItem &det);
    void remainders();
    void totals();
    void payments();
    void billing();
    void transport();
    void additionalInformation();

    // The ICMS base of an item, with the discount taken off: 100.00 + 3.23 freight + 3.33 other
    // expenses - 5.00 discount = 101.56. The freight and other expenses must be in the product
    // before the call, so fillValues() comes first.
    Decimal4 itemBase(const document::TProd &prod) const
    {
        return abnt((prod.vProd + prod.vFrete + prod.vOutro - prod.vDesc).toDouble(), 2);
    }

    db::Connection &m_connection;
    services::TFisNFe &m_fisNFe;
    QDateTime m_now;
    QString m_cnpjAuth;
    QString m_workingBranch;

    // Points into the note list of m_fisNFe and isn't owned here; clearing that list makes it
    // dangle.
    document::TNFe *m_nfe = nullptr;
    Row m_nota, m_branch, m_customer, m_carrier;
    QString m_codigo;
    // The tax regime of the working branch, which chooses how the items' ICMS is filled. The
    // issuer's own CRT goes into the document separately.
    int m_workingCrt = 0;
    QString m_workingCrtText;
    Row m_partilha;
    // A flag of its own, because an empty m_partilha can also mean that the table was read and has
    // no row for the state.
    bool m_partilhaRead = false;
    // Prepared at the first item that needs it and reused for the rest of the build.
    std::optional<QSqlQuery> m_ibpt;

    // What has been handed out to the items so far. remainders() compares the first three with the
    // invoice header, and totals() takes over the approximate tax.
    Decimal4 m_sumFrete, m_sumSeg, m_sumOutro, m_sumTotTrib;
    // These stay at zero unless difal() finds an item that falls under it; m_share keeps the
    // percentage last used.
    Decimal4 m_sumFcpDest, m_sumIcmsDest, m_sumIcmsRemet, m_share;
};

QString Build::run(const Row &nota)
{
    m_nota = nota;
    m_codigo = textOf(nota, "CODIGO");
    m_branch = one(QStringLiteral("select * from c000004 where CODIGO = ?"),
                   {textOf(nota, "CODFILIAL")});
    m_customer = one(QStringLiteral("select * from c000007 where CODIGO = ?"),
                     {textOf(nota, "CODCLIENTE")});
    // Without a carrier code m_carrier stays empty, and transport() then leaves the carrier's data
    // out.
    const QString carrier = textOf(nota, "CODTRANSPORTADOR");
    if (!carrier.isEmpty())
        m_carrier = one(QStringLiteral("select * from c000010 where CODIGO = ?"), {carrier});

    // With no working branch set, the invoice's own branch stands in for it.
    const Row working = m_workingBranch.isEmpty()
                            ? m_branch
                            : one(QStringLiteral("select * from c000004 where CODIGO = ?"),
                                  {m_workingBranch});
    m_workingCrtText = textOf(working, "CRT");
    // An unknown branch gives an empty row and so an empty CRT, which stops the build here, before
    // the note list is touched.
    m_workingCrt = integerOf(m_workingCrtText, QStringLiteral("CRT"));

    auto &notas = m_fisNFe.NotasFiscais();
    // The list is emptied first so that it holds this one note and nothing from an earlier build.
    notas.Clear();
    notes::NotaFiscal &nota0 = notas.Add();
    m_nfe = &nota0.NFe();

    // Issuer, recipient and items read what this step stores in Ide, so it has to stay first.
    identification();
    issuer();
    recipient();
    // An optional field left empty authorises nobody: no autXML at all.
    const QString authorised = digitsOf(m_cnpjAuth);
    if (!authorised.isEmpty())
        m_nfe->autXML.Add().CNPJCPF = utf8(authorised);
    items();
    totals();
    payments();
    billing();
    transport();
    additionalInformation();

    // Reached only when the sections have passed their checks; the file name is read after the
    // writing.
    nota0.GravarXML();
    return nota0.NomeArq();
}

void Build::identification()
{
    auto &ide = m_nfe->Ide;
    m_nfe->infNFe.ID = utf8(textOf(m_nota, "NUMERO"));
    ide.natOp = utf8(textOf(m_nota, "NATUREZA"));
    ide.nNF = integerOf(textOf(m_nota, "NUMERO"), QStringLiteral("NUMERO"));
    // The code is derived from the number and not drawn at random, so building the same invoice
    // again gives the same cNF.
    ide.cNF = nfebuild::codigoNumerico(static_cast<std::uint32_t>(ide.nNF));
    ide.modelo = 55;
    ide.serie = integerOf(textOf(m_nota, "SERIE_NF"), QStringLiteral("SERIE_NF"));
    ide.dEmi = documentDate(m_nota.value(QStringLiteral("DATA")).toDateTime());
    const QDateTime saida = m_nota.value(QStringLiteral("DATA_SAIDA")).toDateTime();
    // The exit keeps its stored date but takes the time of day from the build's clock. Without an
    // exit date both fields stay unset.
    if (saida.isValid()) {
        const QDateTime when(saida.date(), m_now.time());
        ide.dSaiEnt = documentDate(when);
        ide.hSaiEnt = documentDate(when);
    }
    // INDPRES is a position in this table and not the code itself: position 5 gives "5" but
    // position 6 gives "9". Values outside 0 to 6 leave the field at its default.
    static const char *const presenca[] = {"0", "1", "2", "3", "4", "5", "9"};
    const int indPres = m_nota.value(QStringLiteral("INDPRES")).toInt();
    if (indPres >= 0 && indPres < 7)
        fromCode(ide.indPres, codes::StrToPresencaComprador, presenca[indPres]);
    const int finalidade = m_nota.value(QStringLiteral("TIPO_FINALIDADE")).toInt();
    // The stored position counts from 0 and the layout's codes from 1, so 0 becomes "1" and 3
    // becomes "4", a return. generalItem() tests the stored 3 for the same case.
    if (finalidade >= 0 && finalidade <= 3)
        fromCode(ide.finNFe, codes::StrToFinalidadeNFe, std::to_string(finalidade + 1));
    ide.tpNF = textOf(m_nota, "MOVIMENTO") == QLatin1String("S") ? codes::TnfeTipoNFe::tnSaida
                                                                 : codes::TnfeTipoNFe::tnEntrada;
    ide.indPag = m_nota.value(QStringLiteral("FAT_TIPO")).toInt() == 1
                     ? codes::TnfeIndicadorPagamento::ipVista
                     : codes::TnfeIndicadorPagamento::ipPrazo;
    ide.verProc = "8.0";
    const QString municipio = textOf(m_branch, "COD_MUNICIPIO_IBGE");
    // An IBGE municipality code begins with the two digits of its state: 3550308 gives state 35.
    ide.cUF = integerOf(municipio.left(2), QStringLiteral("COD_MUNICIPIO_IBGE"));
    ide.cMunFG = integerOf(municipio, QStringLiteral("COD_MUNICIPIO_IBGE"));
    // The states are compared as stored text. The result also decides whether difal() applies and
    // whether the vehicle's plate is written.
    ide.idDest = textOf(m_branch, "UF") != textOf(m_customer, "UF")
                     ? codes::TnfeDestinoOperacao::doInterestadual
                     : codes::TnfeDestinoOperacao::doInterna;
    const QString rg = textOf(m_customer, "RG");
    // RG holds the customer's state registration here: empty or "ISENTO" means the customer isn't
    // a contributor.
    const bool contributor = !rg.isEmpty() && rg != QLatin1String("ISENTO");
    // A customer counts as a reseller or other non-final buyer only with a TIPO other than 1 and a
    // registration number; missing either one makes it a final consumer.
    ide.indFinal = m_customer.value(QStringLiteral("TIPO")).toInt() != 1 && contributor
                       ? codes::TnfeConsumidorFinal::cfNao
                       : codes::TnfeConsumidorFinal::cfConsumidorFinal;

    // A reference is found by the invoice's key, or by its number where the row carries no key.
    // Only the row with the lowest CODIGO is used.
    const Row reference = one(
        QStringLiteral("select CHAVE from NFE_COMPLEMENTAR where CODNOTA = ? or (CODNOTA is "
                       "null and NUMNOTA = ?) order by CODIGO"),
        {m_codigo, textOf(m_nota, "NUMERO")});
    if (!reference.isEmpty())
        ide.NFref.Add().refNFe = utf8(textOf(reference, "CHAVE"));
}

void Build::issuer()
{
    auto &issuer = m_nfe->Emit;
    issuer.CNPJCPF = utf8(digitsOf(textOf(m_branch, "CNPJ")));
    const QString ie = textOf(m_branch, "IE");
    // The authority takes "ISENTO" as written; a made-up number would be a false registration.
    if (ie.isEmpty())
        throw NFeBuildError(QStringLiteral("Inscrição Estadual do emitente não informada!"));
    // "Isento" in any letter case is written in capitals; anything else is reduced to its digits.
    issuer.IE = utf8(ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0
                         ? QStringLiteral("ISENTO")
                         : digitsOf(ie));
    issuer.IM = utf8(digitsOf(textOf(m_branch, "INSC_MUNICIPAL")));
    issuer.CNAE = utf8(digitsOf(textOf(m_branch, "CNAE")));
    const QString crt = textOf(m_branch, "CRT");
    // A CRT outside 1 to 3 isn't converted, so the issuer's field keeps its default, and totals()
    // then judges the items by CST unless that default is Simples Nacional.
    if (crt == QLatin1String("1") || crt == QLatin1String("2") || crt == QLatin1String("3"))
        fromCode(issuer.CRT, codes::StrToCRT, utf8(crt));
    issuer.xNome = utf8(textOf(m_branch, "FILIAL"));
    issuer.xFant = issuer.xNome;
    auto &end = issuer.EnderEmit;
    end.fone = utf8(textOf(m_branch, "TELEFONE"));
    // A branch without a CEP stops the build here, because the digits of an empty text are no
    // number. The customer's CEP is held to the same rule.
    end.CEP = integerOf(digitsOf(textOf(m_branch, "CEP")), QStringLiteral("CEP"));
    end.xLgr = utf8(textOf(m_branch, "ENDERECO"));
    end.nro = utf8(textOf(m_branch, "NUMERO"));
    end.xCpl = utf8(textOf(m_branch, "COMPLEMENTO"));
    end.xBairro = utf8(textOf(m_branch, "BAIRRO"));
    // Reuses the municipality that identification() has already checked, so that step must have
    // run.
    end.cMun = m_nfe->Ide.cMunFG;
    end.xMun = utf8(textOf(m_branch, "CIDADE"));
    end.UF = utf8(textOf(m_branch, "UF"));
    end.cPais = 1058;
    end.xPais = "BRASIL";
}

void Build::recipient()
{
    auto &dest = m_nfe->Dest;
    dest.xNome = utf8(textOf(m_customer, "NOME"));
    dest.CNPJCPF = utf8(digitsOf(textOf(m_customer, "CPF")));
    auto &end = dest.EnderDest;
    end.CEP = integerOf(digitsOf(textOf(m_customer, "CEP")), QStringLiteral("CEP"));
    end.xLgr = utf8(textOf(m_customer, "ENDERECO"));
    end.nro = utf8(textOf(m_customer, "NUMERO"));
    end.xCpl = utf8(textOf(m_customer, "COMPLEMENTO"));
    end.xBairro = utf8(textOf(m_customer, "BAIRRO"));
    end.cMun = integerOf(textOf(m_customer, "COD_MUNICIPIO_IBGE"),
                         QStringLiteral("COD_MUNICIPIO_IBGE"));
    end.xMun = utf8(textOf(m_customer, "CIDADE"));
    end.UF = utf8(textOf(m_customer, "UF"));
    end.fone = utf8(digitsOf(textOf(m_customer, "TELEFONE1")));
    end.cPais = 1058;
    end.xPais = "BRASIL";

    const int tipo = m_customer.value(QStringLiteral("TIPO")).toInt();
    const QString rg = textOf(m_customer, "RG");
    // TIPO 1 never has a registration written, whatever RG holds. For TIPO 2 RG decides: empty is
    // a non-contributor, "ISENTO" is exempt, and anything else is a contributor whose digits
    // become the IE. Other types keep the default. difal() depends on this result.
    if (tipo == 1) {
        dest.indIEDest = codes::TnfeindIEDest::inNaoContribuinte;
    } else if (tipo == 2) {
        if (rg.isEmpty())
            dest.indIEDest = codes::TnfeindIEDest::inNaoContribuinte;
        else if (rg == QLatin1String("ISENTO"))
            dest.indIEDest = codes::TnfeindIEDest::inIsento;
        else {
            dest.indIEDest = codes::TnfeindIEDest::inContribuinte;
            dest.IE = utf8(digitsOf(rg));
        }
    }
    dest.ISUF.clear();
    dest.Email = utf8(textOf(m_customer, "EMAIL"));
}

void Build::items()
{
    // The join leaves out an item whose product no longer exists. The product's columns get a P_
    // prefix where they could clash with the item's, since a Row keeps one value per name. The
    // order decides which item is the first and so receives the remainders.
    const QList<Row> rows = all(
        QStringLiteral(
            "select i.*, p.PRODUTO as P_PRODUTO, p.CODBARRA as P_CODBARRA, p.UNIDADE as P_UN, "
            "p.CLASSIFICACAO_FISCAL as P_NCM, p.CEST as P_CEST, p.COMB_COD_ANP as P_ANP, "
            "p.COMB_DESC_ANP as P_DESCANP, p.CODRECEITA as P_CODRECEITA, "
            "p.VEIC_ESPECIE, p.VEIC_TIPO, p.VEIC_COD_MARCA, p.VEIC_ANO_FABRICACAO, "
            "p.VEIC_ANO_MODELO, p.VEIC_COR, p.VEIC_TIPO_COMBUSTIVEL, p.VEIC_SERIE, "
            "p.VEIC_RENAVAM, p.VEIC_CHASSI, p.VEIC_NUMERO_MOTOR "
            "from c000062 i join c000025 p on p.CODIGO = i.CODPRODUTO "
            "where i.CODNOTA = ? order by i.ITEM, i.CODIGO"),
        {m_codigo});
    const QString cadastro = one(QStringLiteral("select CADASTRO_PRODUTO from c000001"), {})
                                 .value(QStringLiteral("CADASTRO_PRODUTO"))
                                 .toString()
                                 .trimmed();
    // The vehicle path needs both the PECAS setting and a first product marked "SIM"; otherwise
    // the items take the general path and are numbered from 1 in query order.
    if (cadastro == QLatin1String("PECAS") && !rows.isEmpty()
        && textOf(rows.first(), "P_CODRECEITA") == QLatin1String("SIM")) {
        // A vehicle goes alone: the other items would silently be left out of the note.
        if (rows.size() > 1)
            throw NFeBuildError(QStringLiteral("Nota com veículo deve ter um único item!"));
        vehicleItem(rows.first());
    } else {
        for (int i = 0; i < rows.size(); ++i)
            generalItem(rows[i], i + 1, int(rows.size()));
    }
    // Runs after the last item, because the running sums are complete only then.
    remainders();
}

// The values both item paths share: product texts, quantities, discount and the shares of
// freight, insurance and other expenses.
void fillValues(document::TProd &prod, const Row &item, const Row &nota, int count,
                Decimal4 &sumFrete, Decimal4 &sumSeg, Decimal4 &sumOutro)
{
    prod.cProd = utf8(textOf(item, "CODPRODUTO"));
    prod.CFOP = utf8(textOf(item, "CFOP"));
    prod.uCom = utf8(textOf(item, "P_UN"));
    prod.uTrib = prod.uCom;
    // Quantity and value go to four decimals, but the unit price below stays a double and keeps
    // any further decimals.
    prod.qCom = conv4(numberOf(item, "QTDE"));
    prod.qTrib = prod.qCom;
    prod.vUnCom = numberOf(item, "UNITARIO");
    prod.vUnTrib = prod.vUnCom;
    prod.vProd = conv4(numberOf(item, "SUBTOTAL"));
    prod.vDesc = abnt(numberOf(item, "DESCONTO"), 2);
    // Freight and insurance are shared by the item's part of the invoice total, while other
    // expenses are split evenly by the number of items. With freight 10.00, a total of 310.00 and
    // three items of 100.00, each item gets 3.23; the sum of 9.69 leaves 0.31 for remainders().
    const double totalNota = numberOf(nota, "TOTAL_NOTA");
    // An invoice of total 0 has no shares to give.
    const double share = totalNota != 0 ? prod.vProd.toDouble() / totalNota : 0.0;
    // Shares at two decimals, as the layout writes them, so the remainder on item 1 makes
    // the written items add up to the header.
    prod.vFrete = abnt(numberOf(nota, "FRETE") * share, 2);
    prod.vSeg = abnt(numberOf(nota, "SEGURO") * share, 2);
    prod.vOutro = abnt(numberOf(nota, "OUTRAS_DESPESAS") / count, 2);
    // The rounded shares are summed, not the exact ones, so remainders() sees precisely what the
    // items were given.
    sumFrete += prod.vFrete;
    sumSeg += prod.vSeg;
    sumOutro += prod.vOutro;
    prod.IndTot = codes::TnfeIndicadorTotal::itSomaTotalNFe;
}

void Build::generalItem(const Row &item, int number, int count)
{
    auto &det = m_nfe->Det.Add();
    auto &prod = det.Prod;
    prod.nItem = number;
    const QString barcode = textOf(item, "P_CODBARRA");
    // A barcode shorter than 13 characters isn't written; the text "SEM GTIN" declares that the
    // product has none.
    prod.cEAN = barcode.size() > 12 ? utf8(barcode) : std::string("SEM GTIN");
    prod.cEANTrib = prod.cEAN;
    prod.NCM = utf8(digitsOf(textOf(item, "P_NCM")));
    prod.xProd = utf8(textOf(item, "P_PRODUTO") + QLatin1Char(' ') + textOf(item, "COMPLEMENTO"));
    const QString cest = textOf(item, "P_CEST");
    if (!cest.isEmpty())
        prod.CEST = utf8(cest);
    // Fills the values that the IPI group, the returned share and the ICMS base below are computed
    // from.
    fillValues(prod, item, m_nota, count, m_sumFrete, m_sumSeg, m_sumOutro);
    det.infAdProd.clear();

    const QString anp = textOf(item, "P_ANP");
    if (!anp.isEmpty()) {
        prod.comb.cProdANP = integerOf(anp, QStringLiteral("COMB_COD_ANP"));
        prod.comb.descANP = utf8(textOf(item, "P_DESCANP"));
        prod.comb.UFcons = utf8(textOf(m_branch, "UF"));
    }

    const QVariant ipiCst = item.value(QStringLiteral("IPI_CST"));
    // A null IPI_CST counts as position 0 and gives code "50". Like INDPRES it is a position in
    // the table, where 6 stands for "99"; other values leave the whole IPI group at its defaults.
    const int ipiPosition = ipiCst.isNull() ? 0 : ipiCst.toInt();
    static const char *const ipiCodes[] = {"50", "51", "52", "53", "54", "55", "99"};
    if (ipiPosition >= 0 && ipiPosition < 7) {
        auto &ipi = det.Imposto.IPI;
        fromCode(ipi.CST, codes::StrToCstIpi, ipiCodes[ipiPosition]);
        ipi.cEnq = utf8(textOf(item, "IPI_CENQ"));
        ipi.vBC = prod.vProd;
        ipi.pIPI = conv4(numberOf(item, "IPI"));
        ipi.vIPI = conv4(numberOf(item, "VALOR_IPI"));
    }

    if (m_nota.value(QStringLiteral("TIPO_FINALIDADE")).toInt() == 3) {
        const double devQtd = numberOf(item, "IPI_DEV_QTD");
        // Without the returned quantity there is no share to return.
        if (devQtd != 0) {
            // The percentage of the original quantity that comes back: 2 returned out of 8 gives
            // 25.
            det.pDevol = conv4(prod.qTrib.toDouble() * 100.0 / devQtd);
            if (textOf(m_branch, "CONTRIBUINTE_IPI") == QLatin1String("N"))
                det.vIPIDevol = abnt(numberOf(item, "IPI_DEV_VLR"), 2);
        }
    }

    const Decimal4 base = itemBase(prod);
    // The regime picks the ICMS routine; with a CRT other than 1, 2 or 3 the group stays unfilled.
    if (m_workingCrt == 1)
        icmsSimples(det.Imposto.ICMS, item, base);
    else if (m_workingCrt == 2 || m_workingCrt == 3)
        icmsNormal(det.Imposto.ICMS, item, base);

    approximateTax(det, item);
    // Comes after the ICMS and IPI steps because it reads the origin and the IPI value they store.
    difal(det);
}

void setOrigin(TICMS &icms, const Row &item)
{
    // A missing ORIGEM reads as 0 and is converted like a stored 0; values outside 0 to 8 leave
    // the origin unchanged.
    const int origem = item.value(QStringLiteral("ORIGEM")).toInt();
    if (origem >= 0 && origem <= 8)
        fromCode(icms.orig, codes::StrToOrigemMercadoria, std::to_string(origem));
}

void Build::icmsSimples(TICMS &icms, const Row &item, Decimal4 itemBase)
{
    using codes::TnfeCSOSNIcms;
    setOrigin(icms, item);
    // Emptied first, so that an unknown code falls to the default branch below instead of being
    // treated as an earlier one.
    icms.CSOSN = TnfeCSOSNIcms::csosnVazio;
    fromCode(icms.CSOSN, codes::StrToCSOSNIcms, utf8(textOf(item, "CSOSN").left(3)));
    const double rate = numberOf(item, "ICMS");
    const double valor = numberOf(item, "VALOR_ICMS");
    auto credit = [&] {
        icms.pCredSN = conv4(rate);
        icms.vCredICMSSN = conv4(rate * valor / 100.0);
    };
    auto st = [&] {
        icms.modBCST = codes::TnfeDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
        icms.pMVAST = conv4(numberOf(item, "MARGEM_AGREGADA"));
        icms.pRedBCST = Decimal4();
        icms.vBCST = conv4(numberOf(item, "BASE_SUB"));
        icms.pICMSST = Decimal4();
        icms.vICMSST = conv4(numberOf(item, "ICMS_SUB"));
    };
    // The switch fills fields by group, while writtenIcms() decides later which of them count in
    // the totals. A field filled here for CSOSN 102, for example, doesn't reach the header.
    switch (icms.CSOSN) {
    case TnfeCSOSNIcms::csosn101:
        credit();
        break;
    case TnfeCSOSNIcms::csosn102:
    case TnfeCSOSNIcms::csosn103:
    case TnfeCSOSNIcms::csosn201:
    case TnfeCSOSNIcms::csosn300:
    case TnfeCSOSNIcms::csosn400:
        st();
        credit();
        break;
    case TnfeCSOSNIcms::csosn202:
    case TnfeCSOSNIcms::csosn203:
        st();
        break;
    // For CSOSN 500 the ST was withheld earlier in the chain, so the amounts go to the "Ret"
    // fields and not to the ST charged on this note.
    case TnfeCSOSNIcms::csosn500:
        icms.vBCSTRet = conv4(numberOf(item, "BASE_SUB"));
        icms.vICMSSTRet = conv4(numberOf(item, "ICMS_SUB"));
        break;
    case TnfeCSOSNIcms::csosn900:
        icms.modBC = codes::TnfeDeterminacaoBaseIcms::dbiMargemValorAgregado;
        icms.vBC = itemBase;
        icms.pRedBC = conv4(numberOf(item, "ICMS_REDUZIDO"));
        icms.pICMS = conv4(rate);
        icms.vICMS = abnt(valor, 2);
        st();
        credit();
        break;
    default:
        break;
    }
}

void Build::icmsNormal(TICMS &icms, const Row &item, Decimal4 itemBase)
{
    const QString cst = textOf(item, "CST");
    icms.CST = codes::TnfeCSTIcms::cstVazio;
    // The first character of the stored CST is skipped because the origin comes from its own
    // column: "010" gives "10", and "060rep" gives "60rep", which is why the whole rest is passed
    // on.
    fromCode(icms.CST, codes::StrToCSTIcms, utf8(cst.mid(1)));
    setOrigin(icms, item);
    icms.modBC = codes::TnfeDeterminacaoBaseIcms::dbiPrecoTabelado;
    icms.pICMS = conv4(numberOf(item, "ICMS"));
    icms.vICMS = abnt(numberOf(item, "VALOR_ICMS"), 2);
    icms.vBC = itemBase;
    bool ok = false;
    // Two characters are enough for the test below. An empty or non-numeric code leaves ok false
    // and skips the ST fields.
    const int code = cst.mid(1, 2).toInt(&ok);
    if (cst == QLatin1String("060rep") || (ok && isOneOf(code, {10, 30, 60, 70}))) {
        icms.vBCST = conv4(numberOf(item, "BASE_SUB"));
        icms.pICMSST = Decimal4();
        icms.vICMSST = conv4(numberOf(item, "ICMS_SUB"));
        icms.vBCSTRet = Decimal4();
        icms.vICMSSTRet = Decimal4();
        icms.vBCSTDest = Decimal4();
        icms.vICMSSTDest = Decimal4();
    }
}

void Build::vehicleItem(const Row &item)
{
    auto &det = m_nfe->Det.Add();
    auto &prod = det.Prod;
    prod.nItem = 1;
    prod.NCM = utf8(digitsOf(textOf(item, "CLASSIFICACAO_FISCAL")));
    prod.xProd = utf8(textOf(item, "VEIC_ESPECIE").left(3) + QLatin1Char('/')
                      + textOf(item, "VEIC_TIPO"));
    // Called with a count of 1, so the vehicle carries the full other expenses. It comes before
    // itemBase(), which needs these values.
    fillValues(prod, item, m_nota, 1, m_sumFrete, m_sumSeg, m_sumOutro);
    prod.cEAN.clear();
    prod.cEANTrib.clear();
    // The vehicle's details have no group of their own here and travel as one text, with ";"
    // between its parts.
    det.infAdProd = utf8(
        textOf(item, "VEIC_COD_MARCA") + QStringLiteral("/") + textOf(item, "P_PRODUTO")
        + QStringLiteral(";Ano: ") + textOf(item, "VEIC_ANO_FABRICACAO") + QStringLiteral(" Mod: ")
        + textOf(item, "VEIC_ANO_MODELO") + QStringLiteral(";Cor: ") + textOf(item, "VEIC_COR")
        + QStringLiteral(";Combustivel: ") + textOf(item, "VEIC_TIPO_COMBUSTIVEL")
        + QStringLiteral(";Placa: ") + textOf(item, "VEIC_SERIE") + QStringLiteral(";Renavam: ")
        + textOf(item, "VEIC_RENAVAM") + QStringLiteral(";Chassi: ") + textOf(item, "VEIC_CHASSI")
        + QStringLiteral(";Categoria: ") + textOf(item, "VEIC_NUMERO_MOTOR"));
    if (!textOf(item, "CFOP").isEmpty()) {
        prod.comb.cProdANP = item.value(QStringLiteral("COMB_COD_ANP")).toInt();
        prod.comb.descANP = utf8(textOf(item, "COMB_DESC_ANP"));
        prod.comb.UFcons = utf8(textOf(m_customer, "UF"));
    }

    auto &icms = det.Imposto.ICMS;
    const Decimal4 base = itemBase(prod);
    if (m_workingCrt == 1) {
        using codes::TnfeCSOSNIcms;
        setOrigin(icms, item);
        icms.CSOSN = TnfeCSOSNIcms::csosnVazio;
        fromCode(icms.CSOSN, codes::StrToCSOSNIcms, utf8(textOf(item, "CSOSN").left(3)));
        auto st = [&] {
            icms.modBCST = codes::TnfeDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
            icms.pMVAST = conv4(numberOf(item, "MARGEM_AGREGADA"));
            icms.vBCST = conv4(numberOf(item, "BASE_SUB"));
            icms.vICMSST = conv4(numberOf(item, "ICMS_SUB"));
        };
        switch (icms.CSOSN) {
        case TnfeCSOSNIcms::csosn201:
        case TnfeCSOSNIcms::csosn202:
            st();
            break;
        case TnfeCSOSNIcms::csosn500:
            icms.vBCSTRet = conv4(numberOf(item, "BASE_SUB"));
            icms.vICMSSTRet = conv4(numberOf(item, "ICMS_SUB"));
            break;
        case TnfeCSOSNIcms::csosn900:
            icms.modBC = codes::TnfeDeterminacaoBaseIcms::dbiMargemValorAgregado;
            icms.vBC = conv4(numberOf(item, "BASE_CALCULO"));
            icms.pRedBC = conv4(numberOf(item, "ICMS_REDUZIDO"));
            icms.pICMS = conv4(numberOf(item, "ICMS"));
            icms.vICMS = conv4(numberOf(item, "VALOR_ICMS"));
            st();
            break;
        default:
            break;
        }
    } else if (m_workingCrt == 2 || m_workingCrt == 3) {
        const QString cst = textOf(item, "CST");
        // Unlike the general path, a CST that isn't numeric stops the build here.
        const int code = integerOf(cst.mid(1, 3), QStringLiteral("CST"));
        icms.CST = codes::TnfeCSTIcms::cstVazio;
        // The number loses its leading zero and gets it back: "000" is read as 0 and looked up as
        // "00".
        fromCode(icms.CST, codes::StrToCSTIcms,
                 utf8(QString::number(code).rightJustified(2, '0')));
        setOrigin(icms, item);
        icms.modBC = codes::TnfeDeterminacaoBaseIcms::dbiPrecoTabelado;
        icms.pICMS = conv4(numberOf(item, "ICMS"));
        icms.vICMS = abnt(numberOf(item, "VALOR_ICMS"), 2);
        icms.vBC = base;
        det.Imposto.IPI.CST = codes::TnfeCstIpi::ipi00;
        det.Imposto.IPI.clEnq.clear();
        det.Imposto.IPI.cEnq = "999";
        if (m_workingCrt == 3 && isOneOf(code, {10, 30, 60, 70})) {
            icms.vBCST = conv4(numberOf(item, "BASE_SUB"));
            icms.pICMSST = Decimal4();
            icms.vICMSST = conv4(numberOf(item, "ICMS_SUB"));
            icms.vBCSTRet = icms.vICMSSTRet = icms.vBCSTDest = icms.vICMSSTDest = Decimal4();
        }
    }
    approximateTax(det, item);
}

void Build::approximateTax(document::TDetCollectionItem &det, const Row &item)
{
    // One statement for every item's look-up, read by position.
    if (!m_ibpt)
        m_ibpt = db::prepare(
            m_connection,
            QStringLiteral("select ALIQNAC, ALIQIMP from IBPT_ALIQUOTAS where NCM = ?"));
    db::bindAndExec(*m_ibpt, {item.value(QStringLiteral("CLASSIFICACAO_FISCAL")).toString()});
    // An NCM without a row in the table adds no approximate tax; the item itself goes on as usual.
    if (!m_ibpt->next())
        return;
    const double nacional = m_ibpt->value(0).toDouble();
    const double importado = m_ibpt->value(1).toDouble();
    // Releases the result but keeps the statement prepared for the next item.
    m_ibpt->finish();
    const int origem = item.value(QStringLiteral("ORIGEM")).toInt();
    // The origin chooses between the national and the imported rate. With a TOTAL of 200.00 and a
    // rate of 13.45 the tax is 26.90.
    const double rate = isOneOf(origem, {0, 3, 4, 5, 8}) ? nacional : importado;
    det.Imposto.vTotTrib = abnt(numberOf(item, "TOTAL") * rate / 100.0, 2);
    // Adds the rounded value, so the total matches the figures on the items.
    m_sumTotTrib += det.Imposto.vTotTrib;
}

void Build::difal(document::TDetCollectionItem &det)
{
    // The three conditions must hold together: another state, a final consumer and a recipient who
    // isn't a contributor. Otherwise the item gets no such group and the sums stay as they are.
    if (m_nfe->Ide.idDest != codes::TnfeDestinoOperacao::doInterestadual
        || m_nfe->Ide.indFinal != codes::TnfeConsumidorFinal::cfConsumidorFinal
        || m_nfe->Dest.indIEDest != codes::TnfeindIEDest::inNaoContribuinte)
        return;
    if (!m_partilhaRead) {
        m_partilha = one(QStringLiteral("select * from ICM_PARTILHA where UF = ?"),
                         {textOf(m_customer, "UF")});
        // Set even when no row was found, so the query runs once per build; the rates then read as
        // 0.
        m_partilhaRead = true;
    }
    const int year = m_now.date().year();
    const double share = year == 2017 ? 60 : year == 2018 ? 80 : 100;
    using codes::TnfeOrigemMercadoria;
    const auto orig = det.Imposto.ICMS.orig;
    const bool imported = orig == TnfeOrigemMercadoria::oeEstrangeiraImportacaoDireta
                          || orig == TnfeOrigemMercadoria::oeEstrangeiraAdquiridaBrasil
                          || orig == TnfeOrigemMercadoria::oeEstrangeiraImportacaoDiretaSemSimilar
                          || orig == TnfeOrigemMercadoria::oeEstrangeiraAdquiridaBrasilSemSimilar;
    const double inter = imported ? numberOf(m_partilha, "ALIQIMPORTADO")
                                  : numberOf(m_partilha, "ALIQ");
    const double internal = numberOf(m_partilha, "ALIQST");
    const double fcp = numberOf(m_partilha, "FCP");
    const auto &prod = det.Prod;
    const Decimal4 base = conv4(prod.qTrib.toDouble() * prod.vUnTrib) + prod.vFrete + prod.vSeg
                          + prod.vOutro + det.Imposto.IPI.vIPI - prod.vDesc;
    // The difference between the two rates applied to the base: 1000.00 with 18 internal and 12
    // interstate gives 60.00. With a share of 80 the destination gets 48.00 and the sender 12.00;
    // with 100 the sender gets nothing.
    const double difference = base.toDouble() * (internal - inter) / 100.0;
    const Decimal4 fcpValue = conv4(base.toDouble() * fcp / 100.0);
    const Decimal4 destination = conv4(difference * share / 100.0);
    const Decimal4 sender = conv4(difference * (100.0 - share) / 100.0);

    auto &g = det.Imposto.ICMSUFDest;
    g.vBCUFDest = base;
    g.pFCPUFDest = conv4(fcp);
    g.pICMSUFDest = conv4(internal);
    g.pICMSInter = conv4(inter);
    g.pICMSInterPart = conv4(share);
    g.vFCPUFDest = fcpValue;
    g.vICMSUFDest = destination;
    const QString uf = textOf(m_branch, "UF");
    const bool noSenderShare = uf == QLatin1String("SP") || uf == QLatin1String("MG");
    // For a branch in SP or MG the sender's part is written as zero; totals() repeats the same
    // test for the header.
    g.vICMSUFRemet = noSenderShare ? Decimal4() : sender;

    // The item keeps four decimals, but the sums take values already rounded to two, like those in
    // the header.
    m_sumFcpDest += even2(fcpValue);
    m_sumIcmsDest += even2(destination);
    m_sumIcmsRemet += even2(sender);
    m_share = conv4(share);
}

// Puts what rounding left over on the first item, so the items add up to the invoice header. Other
// expenses of 10.00 over three items give 3.33 each and 9.99 in all; item 1 becomes 3.34. The
// difference can be negative and then lowers the first item's share.
void Build::remainders()
{
    if (m_nfe->Det.Count() == 0)
        return;
    auto &first = m_nfe->Det[0];
    auto &prod = first.Prod;
    const Decimal4 frete = conv4(numberOf(m_nota, "FRETE"));
    const Decimal4 seguro = conv4(numberOf(m_nota, "SEGURO"));
    const Decimal4 outras = conv4(numberOf(m_nota, "OUTRAS_DESPESAS"));
    if (frete != m_sumFrete) {
        prod.vFrete += frete - m_sumFrete;
        // Freight and other expenses are part of itemBase(), so the base is computed again after
        // either changes. Insurance isn't part of it and leaves the base alone.
        first.Imposto.ICMS.vBC = itemBase(prod);
    }
    if (seguro != m_sumSeg)
        prod.vSeg += seguro - m_sumSeg;
    if (outras != m_sumOutro) {
        prod.vOutro += outras - m_sumOutro;
        first.Imposto.ICMS.vBC = itemBase(prod);
    }
}

void Build::totals()
{
    auto &t = m_nfe->Total.ICMSTot;
    // Starts from an empty group. Fields that the loop doesn't fill, such as vII and vICMSDeson,
    // therefore count as zero in the sum for vNF.
    t = document::TICMSTot();
    const codes::TnfeCRT crt = m_nfe->Emit.CRT;
    for (std::size_t i = 0; i < m_nfe->Det.Count(); ++i) {
        const auto &det = m_nfe->Det[i];
        const auto &icms = det.Imposto.ICMS;
        // Asks which ICMS parts the item's code puts into the XML, so the header doesn't include
        // amounts that no item shows.
        const WrittenIcms written = writtenIcms(icms, crt);
        if (written.own) {
            t.vBC += asWritten(icms.vBC);
            t.vICMS += asWritten(icms.vICMS);
        }
        if (written.st) {
            t.vBCST += asWritten(icms.vBCST);
            t.vST += asWritten(icms.vICMSST);
        }
        if (det.Prod.IndTot == codes::TnfeIndicadorTotal::itSomaTotalNFe)
            t.vProd += asWritten(det.Prod.vProd);
        t.vFrete += asWritten(det.Prod.vFrete);
        t.vSeg += asWritten(det.Prod.vSeg);
        t.vOutro += asWritten(det.Prod.vOutro);
        t.vDesc += asWritten(det.Prod.vDesc);
        t.vIPI += asWritten(det.Imposto.IPI.vIPI);
        t.vIPIDevol += asWritten(det.vIPIDevol);
    }
    // Built from header fields already summed at two decimals, so it needs no rounding of its own.
    t.vNF = t.vProd - t.vDesc - t.vICMSDeson + t.vST + t.vFCPST + t.vFrete + t.vSeg + t.vOutro
            + t.vII + t.vIPI + t.vIPIDevol;
    if (m_nfe->Ide.idDest == codes::TnfeDestinoOperacao::doInterestadual
        && m_nfe->Ide.indFinal == codes::TnfeConsumidorFinal::cfConsumidorFinal) {
        t.vFCPUFDest = m_sumFcpDest;
        t.vICMSUFDest = m_sumIcmsDest;
        const QString uf = textOf(m_branch, "UF");
        t.vICMSUFRemet = uf == QLatin1String("SP") || uf == QLatin1String("MG") ? Decimal4()
                                                                                : m_sumIcmsRemet;
    }
    // With no approximate tax found the field is left at its empty value.
    if (m_sumTotTrib > Decimal4())
        t.vTotTrib = m_sumTotTrib;

    // The authority rejects a note whose header differs from its items.
    const Decimal4 totalNota = conv4(numberOf(m_nota, "TOTAL_NOTA"));
    const Decimal4 gap = totalNota > t.vNF ? totalNota - t.vNF : t.vNF - totalNota;
    // A hundred units are 0.01, so a difference of one cent passes and a larger one stops the
    // build: 100.00 against 99.99 is accepted, against 99.98 it isn't.
    if (gap > Decimal4::fromUnits(100))
        throw NFeBuildError(QStringLiteral("O total da nota (R$ %1) difere do total dos itens "
                                           "(R$ %2)!")
                                .arg(nfebuild::brazilian(totalNota), nfebuild::brazilian(t.vNF)));
}

void Build::payments()
{
    const Row row = one(QStringLiteral("select * from c000061_1 where CODNOTA = ?"), {m_codigo});
    auto add = [this](const char *tPag, Decimal4 valor) {
        auto &p = m_nfe->pag.Add();
        fromCode(p.tPag, codes::StrToFormaPagamento, tPag);
        p.vPag = valor;
        p.tpIntegra = codes::TtpIntegra::tiPagNaoIntegrado;
    };
    // Without a payment record the note states code "90", no payment, with a value of zero.
    if (row.isEmpty()) {
        add("90", Decimal4());
        return;
    }
    // Each column with a positive amount becomes a payment of its own. Two of the columns share
    // code "99" and give two entries when both are filled.
    static const std::pair<const char *, const char *> forms[] = {
        {"FORMA_DINHEIRO", "01"},   {"FORMA_CHEQUE", "02"},    {"FORMA_CARTAO_CRED", "03"},
        {"FORMA_CARTAO_DEB", "04"}, {"FORMA_CREDIARIO", "05"}, {"FORMA_CONVENIO", "99"},
        {"FORMA_OUTROS", "99"},     {"FORMA_BOLETO", "15"}};
    for (const auto &[column, code] : forms) {
        const double valor = numberOf(row, column);
        if (valor > 0)
            add(code, conv4(valor));
    }
    // The change is stated apart from the payments, which keep the amounts as handed over.
    const double troco = numberOf(row, "TROCO");
    if (troco > 0)
        m_nfe->pag.vTroco = conv4(troco);
}

void Build::billing()
{
    auto &fat = m_nfe->Cobr.Fat;
    fat.nFat = utf8(textOf(m_nota, "NUMERO"));
    fat.vOrig = even2(conv4(numberOf(m_nota, "TOTAL_NOTA")));
    fat.vLiq = fat.vOrig;
    fat.vDesc = Decimal4();
    // Every instalment of the invoice, each with its due date and value: the schema takes no
    // bare duplicate.
    const QList<Row> instalments = all(
        QStringLiteral("select VENCIMENTO, VALOR from c000117 where COD_NOTA = ? order by "
                       "NUMERO"),
        {m_codigo});
    // Instalments are renumbered from "001" in the order of the stored NUMERO, so gaps in the
    // stored numbers don't reach the document.
    int number = 0;
    for (const Row &row : instalments) {
        auto &dup = m_nfe->Cobr.Dup.Add();
        dup.nDup = utf8(QString::number(++number).rightJustified(3, QLatin1Char('0')));
        dup.dVenc = documentDate(row.value(QStringLiteral("VENCIMENTO")).toDateTime());
        dup.vDup = even2(conv4(numberOf(row, "VALOR")));
    }
}

void Build::transport()
{
    auto &transp = m_nfe->Transp;
    static const char *const modes[] = {"0", "1", "2"};
    const int conta = m_nota.value(QStringLiteral("FRETE_CONTA")).toInt();
    // The code 9 lies outside the table and is taken separately below; any other value leaves the
    // mode at its default.
    if (conta >= 0 && conta <= 2)
        fromCode(transp.modFrete, codes::StrToModalidadeFrete, modes[conta]);
    else if (conta == 9)
        fromCode(transp.modFrete, codes::StrToModalidadeFrete, "9");
    const bool semFrete = conta == 9;
    auto &t = transp.Transporta;
    if (!m_carrier.isEmpty()) {
        // With no freight the carrier's document number is left out; the address is filled here
        // but cleared again further down.
        if (!semFrete)
            t.CNPJCPF = utf8(digitsOf(textOf(m_carrier, "CPF")));
        t.xNome = utf8(textOf(m_carrier, "NOME"));
        t.IE = utf8(textOf(m_carrier, "RG"));
        t.xEnder = utf8(textOf(m_carrier, "ENDERECO") + QStringLiteral(", ")
                        + textOf(m_carrier, "NUMERO"));
        t.xMun = utf8(textOf(m_carrier, "CIDADE"));
        t.UF = utf8(textOf(m_carrier, "UF"));
    }
    transp.retTransp = document::TretTransp();
    // The plate and its state are written only when the operation isn't interstate.
    if (m_nfe->Ide.idDest != codes::TnfeDestinoOperacao::doInterestadual) {
        transp.veicTransp.placa = utf8(textOf(m_nota, "PLACA"));
        transp.veicTransp.UF = utf8(textOf(m_nota, "PLACA_UF"));
    }
    // Comes after the carrier and vehicle steps because it removes what they may have written. The
    // carrier's name, registration, city and state remain.
    if (semFrete) {
        t.xEnder.clear();
        transp.veicTransp.placa.clear();
        transp.veicTransp.UF.clear();
        transp.veicTransp.RNTC.clear();
    }
    auto &vol = transp.Vol.Add();
    // A fractional count is cut, not rounded: 2.9 volumes become 2.
    vol.qVol = static_cast<int>(std::trunc(numberOf(m_nota, "VOL_QTDE")));
    vol.esp = utf8(textOf(m_nota, "VOL_ESPECIE"));
    vol.marca = utf8(textOf(m_nota, "VOL_MARCA"));
    vol.nVol = utf8(textOf(m_nota, "VOL_NUMERO"));
    // Rounded to four decimals and then to three, with an exact half going to the even digit both
    // times.
    vol.pesoL = conv4(numberOf(m_nota, "PESO_LIQUIDO")).rounded(3, text::Rounding::HalfEven);
    vol.pesoB = conv4(numberOf(m_nota, "PESO_BRUTO")).rounded(3, text::Rounding::HalfEven);
}

void Build::additionalInformation()
{
    QString text;
    // Each of the five fields ends with ";", empty ones included, so their positions in the text
    // stay fixed.
    for (const char *column : {"INF1", "INF2", "INF3", "INF4", "INF5"})
        text += textOf(m_nota, column) + QLatin1Char(';');
    // The share texts use figures gathered by difal(), so this step has to come after the items.
    if (m_workingCrtText == QLatin1String("3")) {
        using nfebuild::brazilian;
        const Decimal4 rest = Decimal4(100) - m_share;
        text += QStringLiteral(";** EC 87/2015 DIFAL ")
                + QStringLiteral("valor GNRE UF destinatário ") + brazilian(m_share, 2, false)
                + QStringLiteral("% R$ ") + brazilian(m_sumIcmsDest) + QStringLiteral(", ")
                + QStringLiteral("valor GNRE UF remetente ") + brazilian(rest, 2, false)
                + QStringLiteral("% R$ ") + brazilian(m_sumIcmsRemet) + QStringLiteral(", ")
                + QStringLiteral("valor FCP R$ ") + brazilian(m_sumFcpDest)
                + QStringLiteral(" **");
    }
    m_nfe->InfAdic.infCpl = utf8(text);
}

} // namespace

// An empty clock is replaced by the system time; passing one lets the caller fix the moment of the
// build.
InvoiceNFeBuilder::InvoiceNFeBuilder(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                                     Clock clock)
    : m_connection(connection)
    , m_fisNFe(fisNFe)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// Returns the name of the written file, or an empty text when the invoice doesn't exist; the note
// list is then left as it was.
QString InvoiceNFeBuilder::Gerar_NFe(const QString &codigo)
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select * from c000061 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return {};
    const Row nota = rowOfQuery(q);
    // A new object for each call starts the sums at zero, and the clock is read once, so the times
    // in one note agree.
    Build build(m_connection, m_fisNFe, m_clock(), m_cnpjAuth, m_workingBranch);
    try {
        return build.run(nota);
    } catch (...) {
        // A half-built note would be signed and sent by the next step.
        m_fisNFe.NotasFiscais().Clear();
        // The caller still gets the original error after the list has been emptied.
        throw;
    }
}

} // namespace kd::invoicing
