/*
 * Turns a typed text into a quote item in two stages. lookUp finds an active product by trying one
 * kind of key after another, loadProduct then reads its price and stock, and chooseUnit settles
 * the serial or grid cell when the product uses them. The result waits in the members until
 * confirm checks quantity, return and discount, builds the item and empties the members again.
 * Stock rules, price level and several flags are shared with other code through the Tfrmmodulo
 * object, while pickers and authorisations come in as hooks, and a hook that is not set counts as
 * a refusal or as no choice.
 */
#include "quotes/quoteitementry.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"

#include <QSqlQuery>

namespace kd::quotes {

namespace {

// Reads the whole result into maps keyed by column name. A picker answers with an index into this
// list, so its order must stay as it was shown.
QList<QVariantMap> quoteRowsOf(db::Connection &c, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db::exec(c, sql, params);
    QList<QVariantMap> rows;
    while (q.next())
        rows << db::rowMap(q);
    return rows;
}

// Opens the configuration on first use. With no row or no such column the result is an invalid
// QVariant, which converts to 0 or an empty text; confirm then sees no discount limit and no
// "PECAS" setting.
QVariant quoteConfig(const frame::Tfrmmodulo &modulo, const char *column)
{
    db::Dataset &config = *modulo.qrconfig;
    if (!config.isOpen())
        config.open();
    if (config.isEmpty() || !config.hasField(QString::fromLatin1(column)))
        return {};
    return config.field(QString::fromLatin1(column)).value();
}

void notFound()
{
    dialogs::warning(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
}

// The smallest stock that passes without authorisation: 0.01 passes, while 0.005 counts as none.
constexpr double kNoStock = 0.01;

} // namespace

// Only a reference to modulo is kept, so it must outlive this object. The terminal is copied into
// the items that confirm builds.
QuoteItemEntry::QuoteItemEntry(frame::Tfrmmodulo &modulo, QuoteItemHooks hooks, QString terminal)
    : m_modulo(modulo)
    , m_hooks(std::move(hooks))
    , m_terminal(std::move(terminal))
{
}

// Forgets the product and all that was found with it, which makes hasProduct false. The hooks, the
// terminal and the flags set in m_modulo stay as they are.
void QuoteItemEntry::clear()
{
    m_product.clear();
    m_kind = 0;
    m_unitCode.clear();
    m_unitLabel.clear();
    m_foundSerial.clear();
    m_foundCell.clear();
    m_stock = 0;
    m_unitPrice = 0;
    m_supplier.clear();
    m_subgroup.clear();
}

// Each key is tried only while code is still empty, so the first match wins: barcode, product
// code, serial, grid cell barcode, then description. The module's stock rules may ask for
// authorisation on the way. The unit is chosen last, because it depends on the product's USA_GRADE
// and USA_SERIAL.
bool QuoteItemEntry::lookUp(const QString &typed)
{
    // Done before the empty test, so even an empty text drops the former product.
    clear();
    const QString text = typed.trimmed().toUpper();
    if (text.isEmpty())
        return false;
    db::Connection &c = m_modulo.Conexao;
    // Gives the code of a product with SITUACAO 0, or an empty text. If several rows match, the
    // lowest CODIGO is taken. The where part is joined into the SQL, so it must be fixed text; the
    // value is bound.
    auto active = [&](const QString &where, const QVariant &value) {
        return db::scalar(c,
                          db::Dialect(c).firstRows(
                              QStringLiteral("select CODIGO from c000025 where ") + where
                                  + QStringLiteral(" and SITUACAO = 0 order by CODIGO"),
                              1),
                          {value})
            .toString();
    };
    // The barcode goes first, so a number that is one product's barcode and another's code finds
    // the barcode's product. As a code, "12" is looked up as "000012".
    QString code = active(QStringLiteral("CODBARRA = ?"), text);
    if (code.isEmpty())
        code = active(QStringLiteral("CODIGO = ?"), frame::zerarcodigo(text, 6));
    // Serials are compared as typed, without the upper-casing used for the other keys. The serial
    // row's SITUACAO is not tested here but in chooseUnit, which accepts only 1.
    if (code.isEmpty()) {
        QSqlQuery serial = db::exec(
            c,
            db::Dialect(c).firstRows(
                QStringLiteral("select CODIGO, CODPRODUTO from c000022 where SERIAL = ?"), 1),
            {typed.trimmed()});
        if (serial.next()) {
            code = active(QStringLiteral("CODIGO = ?"), serial.value(1));
            // Kept only when the serial's product is active; otherwise the search goes on with the
            // next key.
            if (!code.isEmpty())
                m_foundSerial = serial.value(0).toString();
        }
    }
    if (code.isEmpty()) {
        QSqlQuery cell = db::exec(
            c,
            db::Dialect(c).firstRows(QStringLiteral("select CODIGO, CODPRODUTO, ESTOQUE from "
                                                    "c000021 where CODBARRA = ?"),
                                     1),
            {text});
        if (cell.next()) {
            const QString product = active(QStringLiteral("CODIGO = ?"), cell.value(1));
            if (!product.isEmpty()) {
                // This tests the cell's own stock, while loadProduct later tests the product's
                // total. A refusal ends the lookup here, without trying the description.
                if (!m_modulo.estoque_negativo && cell.value(2).toDouble() <= 0
                    && !stockAuthorised(cell.value(2).toDouble())) {
                    clear();
                    return false;
                }
                code = product;
                m_foundCell = cell.value(0).toString();
            }
        }
    }
    // Only a text beginning with A to Z is searched as part of a description; one beginning with a
    // digit ends at the message below. text is not empty at this point, so at(0) is valid.
    if (code.isEmpty() && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z')) {
        QSqlQuery hits = db::exec(
            c,
            db::Dialect(c).firstRows(QStringLiteral("select CODIGO from c000025 where "
                                                    "SITUACAO = 0 and %1 order by PRODUTO")
                                         .arg(db::Dialect(c).contains("upper(PRODUTO)", "?")),
                                     2),
            {text});
        QStringList codes;
        while (hits.next())
            codes << hits.value(0).toString();
        if (codes.isEmpty()) {
            notFound();
            return false;
        }
        if (codes.size() == 1) {
            code = codes.first();
        } else {
            code = m_hooks.pickProduct ? m_hooks.pickProduct(text) : QString();
            // Set after a cancelled choice too, and then it is empty.
            m_modulo.codigo_produto_loc = code;
            if (code.isEmpty())
                return false;
        }
    }
    if (code.isEmpty()) {
        notFound();
        return false;
    }
    const QString serial = m_foundSerial;
    const QString cell = m_foundCell;
    if (!loadProduct(code))
        return false;
    m_foundSerial = serial;
    m_foundCell = cell;
    return chooseUnit();
}

// Maps a price level to its column, in any letter case: "at3" gives PRECOATACADO3 and "VR2" gives
// PRECOVENDA2. An empty level, or one out of range such as "at6", falls back to PRECOVENDA.
QString QuoteItemEntry::priceColumn(const QString &level) const
{
    const QString l = level.toLower();
    if (l.size() == 3 && l.at(2) >= QLatin1Char('1') && l.at(2) <= QLatin1Char('5')) {
        if (l.startsWith(QLatin1String("at")))
            return QStringLiteral("PRECOATACADO") + l.at(2);
        if (l.startsWith(QLatin1String("vr")))
            return QStringLiteral("PRECOVENDA") + l.at(2);
    }
    return QStringLiteral("PRECOVENDA");
}

// Fills the product, price, stock, supplier and subgroup for a code. The price level has to be
// settled before the price is read, since it decides the column.
bool QuoteItemEntry::loadProduct(const QString &code)
{
    db::Connection &c = m_modulo.Conexao;
    QSqlQuery q = db::exec(c, QStringLiteral("select * from c000025 where CODIGO = ?"), {code});
    if (!q.next()) {
        notFound();
        return false;
    }
    m_product = db::rowMap(q);
    // The level chosen for one product is not carried over to the next.
    m_modulo.tipo_preco.clear();
    // Only a product marked "SIM" asks for a level. For others, or without the hook, tipo_preco
    // stays empty and the price is PRECOVENDA.
    if (m_product.value(QStringLiteral("USA_TB_PC")).toString().trimmed().toUpper()
        == QLatin1String("SIM")) {
        m_modulo.cod_produto = code;
        if (m_hooks.pickPriceLevel)
            m_modulo.tipo_preco = m_hooks.pickPriceLevel(code);
    }
    m_unitPrice = m_product.value(priceColumn(m_modulo.tipo_preco)).toDouble();
    // A product without a c000100 row has stock 0, and so needs the authorisation below unless
    // negative stock is allowed.
    m_stock = db::scalar(c,
                         db::Dialect(c).firstRows(
                             QStringLiteral("select ESTOQUE_ATUAL from c000100 where "
                                            "CODPRODUTO = ?"),
                             1),
                         {code})
                  .toDouble();
    // The product is already in m_product here, so a refusal must clear it or hasProduct would
    // stay true.
    if (!stockAuthorised(m_stock)) {
        clear();
        return false;
    }
    m_supplier = db::scalar(c, QStringLiteral("select NOME from c000009 where CODIGO = ?"),
                            {m_product.value(QStringLiteral("CODFORNECEDOR"))})
                     .toString();
    // A default only: setSubgroup may replace it before confirm copies it into the item.
    m_subgroup = m_product.value(QStringLiteral("CODSUBGRUPO")).toString();
    m_kind = 0;
    return true;
}

// Decides whether a product or cell with this stock may be quoted. Allowed negative stock or at
// least kNoStock passes at once, and an import passes without a question; otherwise the
// authorisation hook decides.
bool QuoteItemEntry::stockAuthorised(double stock)
{
    if (m_modulo.estoque_negativo || stock >= kNoStock)
        return true;
    // Set before the import test and the question, so it remains 1 whatever the answer is.
    m_modulo.autentica_estoque_negativo = 1;
    if (m_modulo.importando_orcamento == 1)
        return true;
    return m_hooks.autentica && m_hooks.autentica(QStringLiteral("Venda Sem Estoque"), 4);
}

// Fixes m_kind, m_unitCode and m_unitLabel, which confirm copies into the item. USA_GRADE is
// tested first, so a product with both flags set gets a grid cell and is never asked for a serial.
bool QuoteItemEntry::chooseUnit()
{
    db::Connection &c = m_modulo.Conexao;
    const QString code = m_product.value(QStringLiteral("CODIGO")).toString();
    if (m_product.value(QStringLiteral("USA_GRADE")).toInt() == 1) {
        // The typed barcode already named the cell, so no picker opens.
        if (!m_foundCell.isEmpty()) {
            QSqlQuery cell = db::exec(
                c, QStringLiteral("select CODIGO, NUMERACAO from c000021 where CODIGO = ?"),
                {m_foundCell});
            if (!cell.next()) {
                dialogs::warning(QStringLiteral("Atenção"),
                                 QStringLiteral("Grade não encontrada!"));
                clear();
                return false;
            }
            m_unitCode = cell.value(0).toString();
            m_unitLabel = cell.value(1).toString();
            m_kind = 2;
            return true;
        }
        // Cells without stock are offered only when negative stock is allowed.
        const QList<QVariantMap> cells = quoteRowsOf(
            c,
            m_modulo.estoque_negativo
                ? QStringLiteral("select * from c000021 where CODPRODUTO = ? order by CODIGO")
                : QStringLiteral("select * from c000021 where CODPRODUTO = ? and ESTOQUE > 0 "
                                 "order by CODIGO"),
            {code});
        if (cells.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("Não foi encontrado nenhum registro de grade para este "
                                          "produto!"));
            clear();
            return false;
        }
        const std::optional<int> chosen = m_hooks.pickCell ? m_hooks.pickCell(cells)
                                                           : std::nullopt;
        if (!chosen)
            return false;
        // chosen is an index into cells, so the hook must return one from 0 to cells.size() - 1.
        m_unitCode = cells.at(*chosen).value(QStringLiteral("CODIGO")).toString();
        m_unitLabel = cells.at(*chosen).value(QStringLiteral("NUMERACAO")).toString();
        m_kind = 2;
        return true;
    }
    if (m_product.value(QStringLiteral("USA_SERIAL")).toInt() == 1) {
        if (!m_foundSerial.isEmpty()) {
            // lookUp found this serial whatever its SITUACAO; one that is not 1 is turned down
            // here.
            QSqlQuery serial = db::exec(
                c,
                QStringLiteral("select CODIGO, SERIAL from c000022 where CODIGO = ? and "
                               "SITUACAO = 1"),
                {m_foundSerial});
            if (!serial.next()) {
                dialogs::warning(QStringLiteral("Atenção"),
                                 QStringLiteral("Serial não encontrado!"));
                clear();
                return false;
            }
            m_unitCode = serial.value(0).toString();
            m_unitLabel = serial.value(1).toString();
            m_kind = 1;
            return true;
        }
        const QList<QVariantMap> serials = quoteRowsOf(
            c,
            QStringLiteral("select * from c000022 where CODPRODUTO = ? and SITUACAO = 1 "
                           "order by CODIGO"),
            {code});
        if (serials.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("Produto utiliza controle de serial mas não tem "
                                            "nenhum serial cadastrado!"));
            clear();
            return false;
        }
        const std::optional<int> chosen = m_hooks.pickSerial ? m_hooks.pickSerial(serials)
                                                             : std::nullopt;
        if (!chosen)
            return false;
        m_unitCode = serials.at(*chosen).value(QStringLiteral("CODIGO")).toString();
        m_unitLabel = serials.at(*chosen).value(QStringLiteral("SERIAL")).toString();
        m_kind = 1;
        return true;
    }
    // An ordinary product keeps kind 0, with empty unit code and label.
    return true;
}

// Refuses only 0. A negative quantity passes, because confirm treats it as a return.
bool QuoteItemEntry::quantityValid(double quantity)
{
    if (quantity == 0) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar uma quantidade válida!"));
        return false;
    }
    return true;
}

// Compares with the product's total stock, for a grid cell too: with 3 in stock, 3 passes and 4 is
// refused. A service, allowed negative stock or a running import skips the test.
bool QuoteItemEntry::checkQuantity(double quantity) const
{
    // Services ("OS") hold no stock.
    const bool service = m_product.value(QStringLiteral("UNIDADE")).toString().trimmed().toUpper()
                         == QLatin1String("OS");
    if (service || m_modulo.estoque_negativo || m_modulo.importando_orcamento == 1)
        return true;
    if (m_stock < quantity) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Este produto não possue esta quantidade em estoque!"));
        return false;
    }
    return true;
}

// The discount is for the whole line, not per unit: 3 at 10.00 less 5.00 gives 25.00. A negative
// quantity gives a negative total, so -2 at 10.00 without discount is -20.00.
double QuoteItemEntry::lineTotal(double quantity, double unitPrice, double discountAmount)
{
    return (text::Money(unitPrice) * quantity - text::Money(discountAmount)).toDouble();
}

// Checks run in order: product, quantity, return, discount. A refusal returns nothing and keeps
// the product loaded, so the values can be corrected and confirmed again. discountPercent serves
// only the limit check; the item's money comes from discountAmount.
std::optional<QuoteItem> QuoteItemEntry::confirm(double quantity, double unitPrice,
                                                 double discountPercent, double discountAmount,
                                                 int number)
{
    // Set before the checks, so a refused confirmation sets it too.
    m_modulo.usou_produto = true;
    if (!hasProduct()) {
        dialogs::warning(QStringLiteral("Atenção!"), QStringLiteral("Favor informar o produto!"));
        return std::nullopt;
    }
    if (!quantityValid(quantity))
        return std::nullopt;
    // A negative quantity is a returned item: it lowers the total only with the return
    // authorisation, as at the counter.
    if (quantity < 0
        && !(m_hooks.autentica
             && m_hooks.autentica(QStringLiteral("Devolução"), m_modulo.nivel_autorizacao))) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"),
                         QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return std::nullopt;
    }
    // A limit of 0, or none configured, means no limit. The 1e-9 absorbs floating-point error:
    // with a limit of 10, a percent computed as 10.0000000001 passes, while 10.5 needs
    // authorisation.
    const double limit = quoteConfig(m_modulo, "DESCONTO_PRODUTO").toDouble();
    if (discountPercent > 0 && limit > 0 && discountPercent > limit + 1e-9
        && !(m_hooks.autentica && m_hooks.autentica(QStringLiteral("Desconto Item"), 4))) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return std::nullopt;
    }
    QuoteItem item;
    auto text = [this](const char *column) {
        return m_product.value(QString::fromLatin1(column)).toString();
    };
    item.codproduto = text("CODIGO");
    item.codbarra = text("CODBARRA");
    item.produto = text("PRODUTO");
    item.numeracao = text("UNIDADE");
    item.aliquota = m_product.value(QStringLiteral("ALIQUOTA")).toDouble();
    item.cst = text("CST");
    item.terminal = m_terminal;
    item.qtde = quantity;
    item.unitario = unitPrice;
    item.desconto = text::roundToCents(discountAmount);
    item.total = lineTotal(quantity, unitPrice, discountAmount);
    item.codsubgrupo = m_subgroup;
    item.item = itemNumber(number);
    // Whatever is not "S", an empty value included, is stored as "N".
    item.piscofins = text("PISCOFINS").trimmed().toUpper() == QLatin1String("S")
                         ? QStringLiteral("S")
                         : QStringLiteral("N");
    // An operation not yet chosen is a sale, as the counter sale takes it.
    const QString operation = m_modulo.natoperacao.trimmed().toLower();
    // The first of three steps that set tipo, each overriding the one before: 4 for an operation
    // other than "venda", then the unit kind 1 or 2, then 7 for a return.
    item.tipo = !operation.isEmpty() && operation != QLatin1String("venda") ? 4 : 0;
    if (m_kind == 1 || m_kind == 2) {
        item.serial = m_unitLabel;
        item.codgrade = m_unitCode;
        item.tipo = m_kind;
    }
    // Comes last so that a returned serial or grid cell gets 7 as well; its serial and codgrade
    // stay filled.
    if (quantity < 0)
        item.tipo = 7;
    // The flag is only ever raised here; an item that does not match leaves it as it was.
    if (quoteConfig(m_modulo, "CADASTRO_PRODUTO").toString().trimmed().toUpper()
            == QLatin1String("PECAS")
        && text("CODRECEITA").trimmed().toUpper() == QLatin1String("SIM"))
        m_modulo.flag_pecas_aplicacao = true;
    // Must follow the last use of text, which reads m_product. After it a second confirm stops at
    // the missing product instead of adding the same item twice.
    clear();
    return item;
}

} // namespace kd::quotes
