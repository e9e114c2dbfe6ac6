/*
 * Takes one sale or return item from the typed text to a line in the work table. lookUp finds the
 * product, then sets its price, its available stock and, through chooseUnit, the serial or grid
 * cell; confirm checks the quantity and discount, builds the WorkLine and adds it. The item in
 * progress lives in the members between those calls, an empty m_product meaning that there is
 * none, and clear() drops it after success and after most refusals. checkQuantity is a separate
 * step that confirm does not repeat. Supervisor questions and pick lists go through hooks, and a
 * missing authorisation hook counts as a refusal.
 */
#include "sales/counter/itementry.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "sales/counter/salesession.h"

#include <QSqlRecord>

namespace kd::sales {

namespace {

const QString kItemAtencao = QStringLiteral("Atenção");
const QString kItemAtencaoExcl = QStringLiteral("Atenção!");
const QString kItemNotFound = QStringLiteral("Produto não encontrado!");

// Reads the whole result into maps keyed by upper-case column name, so look-ups such as
// "CODPRODUTO" work whatever case the driver reports. No match gives an empty list.
QList<QVariantMap> itemRows(db::Connection &connection, const QString &sql,
                            const QVariantList &params)
{
    QList<QVariantMap> rows;
    QSqlQuery q = db::exec(connection, sql, params);
    // Described once per statement: the driver queries the catalogue at each record() call,
    // most of a scan's time on the products' many decimal columns.
    QStringList names;
    while (q.next()) {
        if (rows.isEmpty()) {
            const QSqlRecord record = connection.describe(q);
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i).toUpper();
        }
        QVariantMap row;
        // Values are read by position, which relies on `names` keeping the column order of the
        // statement.
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), q.value(i));
        rows.append(row);
    }
    return rows;
}

QString fieldText(const QVariantMap &row, const char *column)
{
    return row.value(QString::fromLatin1(column)).toString().trimmed();
}

// Opens the configuration on first use. A missing row, column or value reads as 0, which confirm
// takes as "no discount limit".
double configNumber(const frame::Tfrmmodulo &modulo, const char *column)
{
    db::Dataset &config = *modulo.qrconfig;
    if (!config.isOpen())
        config.open();
    if (config.isEmpty() || !config.hasField(QString::fromLatin1(column)))
        return 0.0;
    return config.field(QString::fromLatin1(column)).value().toDouble();
}

// The longest text that lookUp tries against each column; the code width is also what zerarcodigo
// is given.
constexpr int kCodeWidth = 6;
constexpr int kBarcodeWidth = 15;
constexpr int kSerialWidth = 30;
constexpr int kCellBarcodeWidth = 13;

// Below one hundredth counts as no stock; the tolerance keeps 0.01 itself above it.
constexpr double kNoStock = 0.01 - 1e-9;

} // namespace

// The user's own permission is enough; otherwise a supervisor must log in. The refusal message is
// shown here, so a caller only has to stop on false.
bool unitPriceChangeAllowed(const frame::Tfrmmodulo &modulo,
                            const std::function<bool(const QString &, int)> &autentica)
{
    if (modulo.altera_unitario)
        return true;
    if (autentica && autentica(QStringLiteral("Desconto Item"), 4))
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro!"),
                     QStringLiteral("Acesso não permitido!"));
    return false;
}

// Stock on record less what this sale's table already holds of the product: 5 on record with 3
// typed leaves 2. A product without a stock row counts as 0, so the result can be negative.
double availableStock(const frame::Tfrmmodulo &modulo, const SaleWorkTable &table,
                      const QString &product)
{
    auto &connection = const_cast<frame::Tfrmmodulo &>(modulo).Conexao;
    const QVariant balance = db::scalar(
        connection,
        db::Dialect(connection)
            .firstRows(QStringLiteral("select estoque_atual from c000100 where codproduto = ?"),
                       1),
        {product});
    return balance.toDouble() - table.typedQuantity(product);
}

ItemEntry::ItemEntry(frame::Tfrmmodulo &modulo, SaleSession &session, SaleWorkTable &table,
                     ItemEntryHooks hooks, Mode mode)
    : m_modulo(modulo)
    , m_session(session)
    , m_table(table)
    , m_hooks(std::move(hooks))
    , m_mode(mode)
{
}

// Also withdraws the stock authorisation, so one approval covers a single item. m_vehicleSold is
// left alone because confirm sets it just before calling this and it is read afterwards.
void ItemEntry::clear()
{
    m_product.clear();
    m_kind = 0;
    m_unitCode.clear();
    m_unitLabel.clear();
    m_foundSerial.clear();
    m_foundCell.clear();
    m_available = 0.0;
    m_unitPrice = 0.0;
    m_stockAuthorised = false;
}

// Changes only the copy in memory, from which confirm fills the line; the product record is
// untouched.
void ItemEntry::setSubgroup(const QString &code)
{
    if (!m_product.isEmpty())
        m_product.insert(QStringLiteral("CODSUBGRUPO"), code);
}

// Finds only products with situacao 0. On failure m_product keeps what it held, so callers must
// test the result.
bool ItemEntry::loadProduct(const QString &code)
{
    const QList<QVariantMap> rows = itemRows(
        m_modulo.Conexao,
        QStringLiteral("select * from c000025 where situacao = 0 and codigo = ?"), {code});
    if (rows.isEmpty())
        return false;
    m_product = rows.first();
    return true;
}

// Tries barcode, product code, serial, cell barcode and finally name, stopping at the first match.
// False means there is no item to sell: the text was empty, nothing matched, or an authorisation
// or choice was refused.
bool ItemEntry::lookUp(const QString &typed)
{
    clear();
    const QString value = typed.trimmed();
    if (value.isEmpty())
        return false;
    db::Connection &c = m_modulo.Conexao;
    const bool sale = m_mode == Mode::Sale;

    // A text longer than a column cannot match it (and would not bind).
    QList<QVariantMap> rows;
    if (value.size() <= kBarcodeWidth)
        rows = itemRows(
            c, QStringLiteral("select * from c000025 where situacao = 0 and codbarra = ?"),
            {value});
    // A barcode match wins over a product code spelled the same way, since the code is tried only
    // when no barcode matched.
    if (!rows.isEmpty())
        m_product = rows.first();
    else if (value.size() <= kCodeWidth)
        loadProduct(frame::zerarcodigo(value, kCodeWidth));

    if (m_product.isEmpty() && value.size() <= kSerialWidth) {
        rows = itemRows(
            c, QStringLiteral("select codigo, codproduto from c000022 where serial = ?"), {value});
        // The serial's own code is kept only if its product loads; otherwise the search goes on.
        // Its state is not checked here but in chooseUnit.
        if (!rows.isEmpty() && loadProduct(fieldText(rows.first(), "CODPRODUTO")))
            m_foundSerial = fieldText(rows.first(), "CODIGO");
    }
    if (m_product.isEmpty() && value.size() <= kCellBarcodeWidth) {
        // The whole cell: the unit chosen below is this row, not read again.
        rows = itemRows(c, QStringLiteral("select * from c000021 where codbarra = ?"), {value});
        if (!rows.isEmpty()) {
            const QVariantMap cell = rows.first();
            // A return goes back into its cell whatever the cell holds.
            if (sale && cell.value(QStringLiteral("ESTOQUE")).toDouble() <= 0
                && !m_modulo.estoque_negativo) {
                // The flag is raised before anyone is asked. While a quotation is being imported
                // no question follows and the item goes on.
                m_modulo.autentica_estoque_negativo = 1;
                if (m_modulo.importando_orcamento != 1) {
                    if (!m_hooks.autentica
                        || !m_hooks.autentica(QStringLiteral("Venda Sem Estoque"), 4)) {
                        clear();
                        return false;
                    }
                    // Remembered so that stockAuthorised does not ask a second time for the same
                    // item.
                    m_stockAuthorised = true;
                }
            }
            if (loadProduct(fieldText(cell, "CODPRODUTO")))
                m_foundCell = cell;
        }
    }
    if (m_product.isEmpty()) {
        // Only text starting with A to Z is searched as a name. Anything else, such as a mistyped
        // barcode, ends as not found instead of matching digits inside product names.
        const QChar first = value.at(0).toUpper();
        if (first < QLatin1Char('A') || first > QLatin1Char('Z')) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"), kItemNotFound);
            return false;
        }
        rows = itemRows(c,
                        QStringLiteral("select * from c000025 where situacao = 0 and "
                                       "position(? in upper(produto)) > 0 order by produto"),
                        {value.toUpper()});
        if (rows.isEmpty()) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"), kItemNotFound);
            return false;
        }
        // The first match by name is the default. With several matches the picker may replace it;
        // an empty answer, or a code that does not load, keeps the default.
        m_product = rows.first();
        if (rows.size() > 1 && m_hooks.pickProduct) {
            const QString chosen = m_hooks.pickProduct(value);
            m_modulo.codigo_produto_loc = chosen;
            if (!chosen.isEmpty() && !loadProduct(chosen))
                m_product = rows.first();
        }
    }

    const QString code = fieldText(m_product, "CODIGO");
    // A price level holds for the product it was chosen for only.
    m_modulo.tipo_preco.clear();
    if (sale && fieldText(m_product, "USA_TB_PC").toUpper() == QLatin1String("SIM")
        && m_hooks.pickPriceLevel) {
        m_modulo.cod_produto = code;
        m_modulo.tipo_preco = m_hooks.pickPriceLevel(code);
    }
    // A return passes an empty level and so gets the plain PRECOVENDA price, whatever level is in
    // use for sales.
    m_unitPrice = m_product.value(priceColumn(sale ? m_modulo.tipo_preco : QString())).toDouble();

    // Must come before stockAuthorised, which judges this figure. It is the stock of the product
    // as a whole, even when a single grid cell was scanned.
    m_available = availableStock(m_modulo, m_table, code);
    if (sale && !stockAuthorised())
        return false;
    return chooseUnit();
}

// Lets the item through when negative stock is allowed, stock exists or approval was already
// given. With 0.01 available it passes, with 0.005 it asks. A refusal clears the item, so the
// look-up has to start again.
bool ItemEntry::stockAuthorised()
{
    if (m_modulo.estoque_negativo || m_available >= kNoStock || m_stockAuthorised)
        return true;
    m_modulo.autentica_estoque_negativo = 1;
    if (m_modulo.importando_orcamento == 1)
        return true;
    if (m_hooks.autentica && m_hooks.autentica(QStringLiteral("Venda Sem Estoque"), 4)) {
        m_stockAuthorised = true;
        return true;
    }
    clear();
    return false;
}

// "at3" gives PRECOATACADO3 and "VR2" gives PRECOVENDA2. Anything else, including an empty level
// or "vr6", falls back to PRECOVENDA.
QString ItemEntry::priceColumn(const QString &level) const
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

// Sets m_kind, which confirm relies on: 0 for a plain product, 1 for a serial, 2 for a grid cell.
// The grid is tested first, so a product with both flags is handled by its cells. Each refusal
// clears the item.
bool ItemEntry::chooseUnit()
{
    db::Connection &c = m_modulo.Conexao;
    const QString code = fieldText(m_product, "CODIGO");
    const bool sale = m_mode == Mode::Sale;
    m_kind = 0;
    if (m_product.value(QStringLiteral("USA_GRADE")).toInt() == 1) {
        QVariantMap cell;
        // A cell found by its barcode is already the choice, so no list is shown.
        if (!m_foundCell.isEmpty()) {
            cell = m_foundCell;
        } else {
            const QList<QVariantMap> rows = itemRows(
                c,
                m_modulo.estoque_negativo
                    ? QStringLiteral("select * from c000021 where codproduto = ? order by codigo")
                    : QStringLiteral("select * from c000021 where codproduto = ? and estoque > 0 "
                                     "order by codigo"),
                {code});
            if (rows.isEmpty()) {
                dialogs::error(QStringLiteral("Erro"),
                               QStringLiteral("Não foi encontrado nenhum registro de grade para "
                                              "este produto!"));
                clear();
                return false;
            }
            // Without a hook the choice stays empty and counts as cancelled. The index refers to
            // `rows`, so it is checked against that list before use.
            const std::optional<int> chosen = m_hooks.pickCell ? m_hooks.pickCell(rows)
                                                               : std::optional<int>();
            m_session.gradeEscolhida = chosen.has_value();
            if (!chosen || *chosen < 0 || *chosen >= rows.size()) {
                clear();
                return false;
            }
            cell = rows.at(*chosen);
        }
        m_kind = 2;
        m_unitCode = fieldText(cell, "CODIGO");
        m_unitLabel = fieldText(cell, "NUMERACAO");
        return true;
    }
    if (m_product.value(QStringLiteral("USA_SERIAL")).toInt() == 1) {
        // A sale takes an available serial, a return one that was sold.
        const int state = sale ? 1 : 2;
        QVariantMap serial;
        if (!m_foundSerial.isEmpty()) {
            // The serial was found by its text alone, so its state is checked now: one already
            // sold is refused in a sale, and one still available is refused in a return.
            const QList<QVariantMap> rows = itemRows(
                c, QStringLiteral("select * from c000022 where codigo = ? and situacao = ?"),
                {m_foundSerial, state});
            if (rows.isEmpty()) {
                dialogs::warning(kItemAtencao, QStringLiteral("Serial não encontrado!"));
                clear();
                return false;
            }
            serial = rows.first();
        } else {
            const QList<QVariantMap> rows = itemRows(
                c,
                QStringLiteral("select * from c000022 where codproduto = ? and situacao = ? "
                               "order by codigo"),
                {code, state});
            if (rows.isEmpty()) {
                dialogs::warning(kItemAtencao,
                                 QStringLiteral("Produto utiliza controle de serial mas "
                                                "não tem nenhum serial cadastrado!"));
                clear();
                return false;
            }
            const std::optional<int> chosen = m_hooks.pickSerial ? m_hooks.pickSerial(rows)
                                                                 : std::optional<int>();
            // The serial list uses the same session flag as the grid list: it tells whether
            // something was picked, not which kind.
            m_session.gradeEscolhida = chosen.has_value();
            if (!chosen || *chosen < 0 || *chosen >= rows.size()) {
                clear();
                return false;
            }
            serial = rows.at(*chosen);
        }
        m_kind = 1;
        m_unitCode = fieldText(serial, "CODIGO");
        m_unitLabel = fieldText(serial, "SERIAL");
        return true;
    }
    return true;
}

// The tolerance absorbs binary rounding: a stock of 1 less 0.9 typed gives 0.09999999999999998,
// and a quantity of 0.1 must still pass. Returns and imported quotations are not limited by stock.
bool ItemEntry::checkQuantity(double quantity) const
{
    if (m_mode == Mode::Return || m_modulo.estoque_negativo || m_modulo.importando_orcamento == 1
        || quantity <= m_available + 1e-9)
        return true;
    dialogs::warning(kItemAtencao,
                     QStringLiteral("Este produto não possue esta quantidade em estoque!"));
    return false;
}

// Asks for the level configured in nivel_autorizacao, unlike the fixed level 4 of the other
// questions. A refusal keeps the item, so confirm can be tried again.
bool ItemEntry::authoriseReturn()
{
    if (m_hooks.autentica
        && m_hooks.autentica(QStringLiteral("Devolução"), m_modulo.nivel_autorizacao))
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"),
                     QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    return false;
}

// The discount belongs to the line, not to each unit, and rounding happens once at the end: 3 at
// 10.00 with 1.50 off is 28.50.
double ItemEntry::lineTotal(double quantity, double unitPrice, double discountAmount)
{
    return kd::text::Arredondar(2, quantity * unitPrice - discountAmount);
}

// All refusals come before the line is built, so they leave the table unchanged and the item still
// loaded. Once addLine has succeeded the item is cleared for the next look-up.
bool ItemEntry::confirm(double quantity, double unitPrice, double discountPercent,
                        double discountAmount)
{
    m_modulo.usou_produto = true;
    m_vehicleSold.clear();
    if (m_product.isEmpty()) {
        dialogs::warning(kItemAtencaoExcl, QStringLiteral("Favor informar o produto!"));
        return false;
    }
    // A serial is one physical unit, so the typed quantity is ignored. This comes before the zero
    // test, so a serial with 0 typed is accepted as 1.
    if (m_kind == 1)
        quantity = 1;
    if (quantity == 0) {
        dialogs::warning(kItemAtencao, QStringLiteral("Favor informar uma quantidade válida!"));
        return false;
    }
    const bool sale = m_mode == Mode::Sale;
    if (sale) {
        const double limit = configNumber(m_modulo, "DESCONTO_PRODUTO");
        // A limit of 0 switches the check off. With a limit of 10, a discount of 10 percent passes
        // and 12 needs a supervisor.
        if (discountPercent > 0 && limit > 0 && discountPercent > limit + 1e-9
            && !(m_hooks.autentica && m_hooks.autentica(QStringLiteral("Desconto Item"), 4))) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro!"),
                             QStringLiteral("Acesso não permitido!"));
            return false;
        }
        // A negative quantity gives goods back: the same authorisation as a return.
        if (quantity < 0 && !authoriseReturn())
            return false;
    }

    WorkLine line;
    line.codproduto = fieldText(m_product, "CODIGO");
    line.produto = fieldText(m_product, "PRODUTO");
    line.numeracao = fieldText(m_product, "UNIDADE");
    line.aliquota = m_product.value(QStringLiteral("ALIQUOTA")).toDouble();
    line.cst = fieldText(m_product, "CST");
    line.unitario = unitPrice;
    line.desconto = discountAmount;
    if (m_kind != 0) {
        // Despite its name this field holds the label of either kind of unit, the serial text or
        // the cell's NUMERACAO, and codgrade holds that unit's code. A plain product leaves both
        // unset.
        line.serial = m_unitLabel;
        line.codgrade = m_unitCode;
    }
    if (sale) {
        line.codbarras = fieldText(m_product, "CODBARRA");
        line.codsubgrupo = fieldText(m_product, "CODSUBGRUPO");
        // Anything other than exactly "S", including an empty value, is stored as "N".
        line.piscofins = fieldText(m_product, "PISCOFINS") == QLatin1String("S")
                             ? QStringLiteral("S")
                             : QStringLiteral("N");
        line.qtde = quantity;
        line.total = lineTotal(quantity, unitPrice, discountAmount);
        line.tipo = m_kind == 1          ? SerialSale
                    : m_kind == 2        ? GridSale
                    : m_session.isSale() ? Plain
                                         : SupplierPlain;
        // Overrides the type chosen above, so goods given back within a sale are marked as such
        // even when they come from a grid.
        if (quantity < 0)
            line.tipo = NegativeQuantity;
    } else {
        // A return is typed with positive figures and stored negated: 2 at 10.00 with 1.00 off
        // gives a quantity of -2 and a total of -19.00.
        line.qtde = -quantity;
        line.total = -lineTotal(quantity, unitPrice, discountAmount);
        line.tipo = Returned;
    }

    SerialBuyer buyer;
    buyer.clientName = m_session.header.clienteNome;
    buyer.clientCode = m_session.header.clienteCodigo;
    buyer.saleDate = m_session.header.vendaData;
    buyer.saleCode = m_session.header.vendaCodigo;
    buyer.price = unitPrice;
    try {
        // Can fail when the chosen unit is no longer available to this sale. The item is then
        // dropped, because its stored unit cannot be used again and a new look-up is needed.
        m_table.addLine(line, buyer);
    } catch (const ReservationLost &lost) {
        dialogs::warning(kItemAtencao, lost.text());
        clear();
        return false;
    }
    db::Dataset &config = *m_modulo.qrconfig;
    // Runs only once the line is in the table, and before clear(), since it still reads m_product.
    if (sale && !config.isEmpty()
        && config.field(QStringLiteral("CADASTRO_PRODUTO")).value().toString().trimmed()
               == QLatin1String("PECAS")
        && fieldText(m_product, "CODRECEITA").toUpper() == QLatin1String("SIM")) {
        m_modulo.flag_pecas_aplicacao = true;
        m_vehicleSold = m_product.value(QStringLiteral("APLICACAO")).toString();
        // A single blank keeps "sold, but with no application text" apart from the empty value
        // that means no such product was sold.
        if (m_vehicleSold.isEmpty())
            m_vehicleSold = QStringLiteral(" ");
    }
    clear();
    return true;
}

} // namespace kd::sales
