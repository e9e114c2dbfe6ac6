#include "stock/reports/tfrmlista_produto2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "registers/lookups/reportconditions.h"
#include "stock/reports/detailrows.h"
#include "stock/reports/productreports.h"
#include "stock/reports/readingscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cmath>

namespace kd::stock::reports {

using lookups::ReportConditions;
using lookups::ReportHeader;
using lookups::ReportWindow;

namespace {

QString tr8(const char *text)
{
    return QString::fromUtf8(text);
}

lookups::FilterLookup searchIn(const char *className)
{
    return {QString::fromLatin1(className), nullptr, {}, {}};
}

report::RowSet rowsOf(db::Connection &c, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = db::exec(c, sql, values);
    return report::RowSet::fromQuery(query);
}

double number(const report::RowSet &rows, int row, const char *column)
{
    return rows.at(row, QString::fromLatin1(column)).toDouble();
}

// "##0.00": two decimals, a decimal comma, no thousands separator.
QString twoDecimals(double v)
{
    return text::formatFloat(QStringLiteral("##0.00"), v);
}

// The movement kinds 0 to 10 by name; other kinds have none here.
QString movementName(int kind)
{
    static const std::array<const char *, 11> names = {
        "IMPLANTAÇÃO DE SALDO", "COMPRA",          "VENDA",           "DEVOLUÇÃO DE COMPRA",
        "OUTRAS SAÍDAS",        "BAIXA DE SERIAL", "EXCLUSÃO SERIAL", "DEVOLUÇÃO DE VENDA",
        "RETORNO SERIAL",       "VENDA EM O.S",    "ACERTO ESTOQUE",
    };
    return kind >= 0 && kind < int(names.size()) ? tr8(names[size_t(kind)]) : QString();
}

// The products with their balance and the look-up names; %1 more columns, %2 more joins.
const QString kProductSelect = QStringLiteral(
    "SELECT P.CODIGO, P.CODBARRA, P.PRODUTO, P.UNIDADE, P.ESTOQUE, P.PRECOVENDA, "
    "P.DATA_CADASTRO, P.CODGRUPO, P.CODSUBGRUPO, P.CODFORNECEDOR, P.CODMARCA, "
    "P.DATA_ULTIMACOMPRA, P.NOTAFISCAL, P.PRECOCUSTO, P.DATA_ULTIMAVENDA, P.ESTOQUEMINIMO, "
    "P.APLICACAO, P.LOCALICAZAO, P.PESO, P.VALIDADE, P.COMISSAO, P.USA_BALANCA, P.USA_SERIAL, "
    "P.USA_GRADE, P.CODRECEITA, P.FOTO, P.DATA_ULTIMACOMPRA_ANTERIOR, P.NOTAFISCAL_ANTERIOR, "
    "P.CODFORNECEDOR_ANTERIOR, P.PRECOCUSTO_ANTERIOR, P.PRECOVENDA_ANTERIOR, P.CUSTOMEDIO, "
    "P.AUTO_APLICACAO, P.AUTO_COMPLEMENTO, P.DATA_REMARCACAO_CUSTO, P.DATA_REMARCACAO_VENDA, "
    "P.PRECO_PROMOCAO, P.DATA_PROMOCAO, P.FIM_PROMOCAO, P.CODALIQUOTA, P.DATA_INVENTARIO, "
    "P.ESTOQUE_INVENTARIO, P.CUSTO_INVENTARIO, P.ALIQUOTA, P.CST, P.TIPO, P.SITUACAO, "
    "B.ESTOQUE_INICIAL, B.ENTRADAS, B.SAIDAS, B.ESTOQUE_ATUAL, B.ULTIMA_ENTRADA, "
    "B.ULTIMA_SAIDA, B.NOTA_FISCAL, B.CODFILIAL, F.NOME AS FORNECEDOR, M.NOME AS MARCA, "
    "G.GRUPO AS GRUPO, S.SUBGRUPO AS SUBGRUPO, T.SITUACAO AS situacaotributaria%1 "
    "FROM c000025 P "
    "LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
    "LEFT JOIN c000009 F ON F.CODIGO = P.CODFORNECEDOR "
    "LEFT JOIN c000019 M ON M.CODIGO = P.CODMARCA "
    "LEFT JOIN c000017 G ON G.CODIGO = P.CODGRUPO "
    "LEFT JOIN c000018 S ON S.CODIGO = P.CODSUBGRUPO "
    "LEFT JOIN c000083 T ON T.CODIGO = P.CST%2 "
    "WHERE 1 = 1");

const QString kBalance = QStringLiteral("COALESCE(B.ESTOQUE_ATUAL, 0)");

// The sums of one grouped statement by product code (its first column), for merging into
// the product rows: one pass over the movements instead of one statement per product.
QHash<QString, QVariantList> sumsByProduct(db::Connection &c, const QString &sql,
                                           const QVariantList &values)
{
    QHash<QString, QVariantList> sums;
    QSqlQuery q = db::exec(c, sql, values);
    const int width = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int i = 1; i < width; ++i)
            row << q.value(i);
        sums.insert(q.value(0).toString().trimmed(), row);
    }
    return sums;
}

} // namespace

// The filters as read at the start of a run: codes bound as values, never spliced.
struct Tfrmlista_produto2::Filters
{
    std::optional<QString> produto, grupo, subgrupo, fornecedor, marca, cst;
    int estoque = 0;  // TODOS, COM ESTOQUE, ESTOQUE NEGATIVO, SEM ESTOQUE
    int situacao = 0; // Ativo, Inativo, Todos
    QString tipo;     // empty: TODOS
    int ordem = 0;    // PRODUTO, CÓDIGO, CÓDIGO DE BARRAS
    bool custo = true;
    QDate first, last;

    void code(ReportConditions &c, const std::optional<QString> &value,
              const QString &column) const
    {
        if (value)
            c.add(column + QStringLiteral(" = ?"), {*value});
    }
    void stock(ReportConditions &c, const QString &expression) const
    {
        static const char *const tests[] = {nullptr, " > 0", " < 0", " < 1"};
        if (estoque > 0 && estoque < 4)
            c.add(expression + QString::fromLatin1(tests[estoque]));
    }
    // Group, subgroup, supplier, brand, type and situation.
    void register_(ReportConditions &c) const
    {
        code(c, grupo, QStringLiteral("P.CODGRUPO"));
        code(c, subgrupo, QStringLiteral("P.CODSUBGRUPO"));
        code(c, fornecedor, QStringLiteral("P.CODFORNECEDOR"));
        code(c, marca, QStringLiteral("P.CODMARCA"));
        if (!tipo.isEmpty())
            c.add(QStringLiteral("P.TIPO = ?"), {tipo});
        // A product without a state is an active one.
        if (situacao == 0)
            c.add(QStringLiteral("COALESCE(P.SITUACAO, 0) <> 1"));
        else if (situacao == 1)
            c.add(QStringLiteral("P.SITUACAO = 1"));
    }
    // Stock, group, subgroup, supplier, brand, type and situation.
    void standard(ReportConditions &c, const QString &stockExpression = kBalance) const
    {
        stock(c, stockExpression);
        register_(c);
    }
    QString orderBy() const
    {
        static const char *const columns[] = {"P.PRODUTO", "P.CODIGO", "P.CODBARRA"};
        return QStringLiteral(" ORDER BY ")
               + QString::fromLatin1(columns[std::clamp(ordem, 0, 2)]);
    }
    QVariantList period() const { return ReportConditions::periodValues(first, last); }
    // The start of the day after the end date: the end of the period.
    QDateTime periodEnd() const { return QDateTime(last.addDays(1), QTime(0, 0)); }
};

Tfrmlista_produto2::Tfrmlista_produto2(frame::Tfrmmodulo &modulo,
                                       lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setWindowTitle(tr8(" Relatório de Produtos"));
    if (QLabel *caption = labelOf(combo_relatorio()))
        caption->setText(tr8("Relatório: "));
    combo_relatorio()->addItems(reportNames());
    m_produto = addFilterList(QStringLiteral("combo_produto"), QStringLiteral("Produto:"),
                              searchIn("Tfrmxloc_produto"));
    m_grupo = addFilterList(QStringLiteral("combo_grupo"), QStringLiteral("Grupo:"),
                            searchIn("Tfrmxloc_grupo"));
    m_subgrupo = addFilterList(QStringLiteral("combo_subgrupo"), QStringLiteral("Subgrupo:"),
                               lookups::subgroupLookup(m_grupo));
    m_fornecedor = addFilterList(QStringLiteral("combo_fornecedor"), QStringLiteral("Fornecedor:"),
                                 searchIn("Tfrmxloc_fornecedor"));
    m_marca = addFilterList(QStringLiteral("combo_marca"), QStringLiteral("Marca:"),
                            searchIn("Tfrmxloc_marca"));
    m_estoque = addList(QStringLiteral("combo_estoque"), QStringLiteral("Estoque:"),
                        {QStringLiteral("TODOS"), QStringLiteral("COM ESTOQUE"),
                         QStringLiteral("ESTOQUE NEGATIVO"), QStringLiteral("SEM ESTOQUE")});
    m_ordem = addList(QStringLiteral("COMBO_ORDEM"), QStringLiteral("Ordem:"),
                      {QStringLiteral("PRODUTO"), tr8("CÓDIGO"), tr8("CÓDIGO DE BARRAS")});
    m_inventario = addList(QStringLiteral("combo_inventario"), tr8("Inventário:"),
                           {tr8("PREÇO DE CUSTO"), tr8("PREÇO DE VENDA")});
    m_inventario->setEnabled(false);
    m_tipo = addList(QStringLiteral("combo_tipo"), QStringLiteral("Tipo:"),
                     {QStringLiteral("TODOS"), QStringLiteral("VENDA"), QStringLiteral("CONSUMO"),
                      tr8("MATÉRIA-PRIMA"), QStringLiteral("IMOBILIZADO")});
    m_cst = addFilterList(QStringLiteral("combo_cst"), QStringLiteral("CST:"),
                          searchIn("Tfrmxloc_cst"));
    m_situacao = addList(
        QStringLiteral("combo_situacao"), tr8("Situação:"),
        {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Todos")});

    m_grem = new QGroupBox(tr8("Período"), this);
    m_grem->setObjectName(QStringLiteral("grem"));
    auto *period = new QHBoxLayout(m_grem);
    m_ltext_remarcado = new QLabel(m_grem);
    m_ltext_remarcado->setObjectName(QStringLiteral("ltext_remarcado"));
    m_ltext_remarcado->hide();
    auto makeDate = [this](const char *name) {
        auto *edit = new QDateEdit(m_grem);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    m_dataini = makeDate("ldataini_remarcado");
    m_datafim = makeDate("ldatafim_remarcado");
    period->addWidget(m_ltext_remarcado);
    period->addWidget(m_dataini);
    period->addWidget(new QLabel(QStringLiteral("a"), m_grem));
    period->addWidget(m_datafim);
    period->addStretch(1);
    addField(m_grem, {});
    m_grem->hide();
    m_grem->setEnabled(false);

    m_pdesconto = new QGroupBox(QStringLiteral("Taxa de Juros"), this);
    m_pdesconto->setObjectName(QStringLiteral("pdesconto"));
    auto *rate = new QHBoxLayout(m_pdesconto);
    m_edesconto = new QDoubleSpinBox(m_pdesconto);
    m_edesconto->setObjectName(QStringLiteral("edesconto"));
    m_edesconto->setDecimals(0);
    m_edesconto->setRange(0, 99);
    m_edesconto->setValue(10);
    auto *ok = new QPushButton(QStringLiteral("Ok"), m_pdesconto);
    ok->setObjectName(QStringLiteral("bdesconto"));
    ok->setAutoDefault(false);
    rate->addWidget(m_edesconto);
    rate->addWidget(new QLabel(QStringLiteral(" % "), m_pdesconto));
    rate->addWidget(ok);
    addField(m_pdesconto, {});
    m_pdesconto->hide();
    connect(ok, &QPushButton::clicked, this, [this] { bdescontoClick(); });

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setMaximumHeight(8);
    m_bar->setTextVisible(false);
    addField(m_bar, {});
    enableExport();
    // Fits a 1366×768 screen with room to spare.
    resize(560, 600);
}

Tfrmlista_produto2::~Tfrmlista_produto2() = default;

QStringList Tfrmlista_produto2::reportNames()
{
    QStringList names;
    for (int i = 0; i < kProductReportCount; ++i)
        names << tr8(productReport(i).name);
    return names;
}

void Tfrmlista_produto2::choose(QComboBox *combo, const QString &item)
{
    combo->addItem(item);
    combo->setCurrentIndex(combo->count() - 1);
}

const report::RowSet *Tfrmlista_produto2::rows(const QString &datasetName) const
{
    const auto it = m_sets.find(datasetName);
    return it == m_sets.end() ? nullptr : &it->second;
}

report::RowSet &Tfrmlista_produto2::set(const QString &name)
{
    return m_sets[name];
}

DetailRows &Tfrmlista_produto2::detail(const QString &name, std::unique_ptr<DetailRows> rows)
{
    auto &slot = m_details[name];
    slot = std::move(rows);
    return *slot;
}

void Tfrmlista_produto2::FormShow()
{
    for (QComboBox *combo : {combo_relatorio(), m_produto, m_grupo, m_subgrupo, m_fornecedor,
                             m_marca, m_estoque, m_inventario})
        combo->setCurrentIndex(0);
    const QDate day = businessDate(modulo());
    m_dataini->setDate(day);
    m_datafim->setDate(day);
}

void Tfrmlista_produto2::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    ReportWindow::showEvent(event);
}

void Tfrmlista_produto2::bdescontoClick()
{
    m_juros = m_edesconto->value() / 100.0;
    m_pdesconto->hide();
    bimprimir()->setFocus();
}

void Tfrmlista_produto2::variantChanged()
{
    if (!m_bar)
        return; // the list is being filled while the window is built
    const unsigned on = productReport(combo_relatorio()->currentIndex()).enables;
    m_inventario->setEnabled(on & eInventario);
    m_cst->setEnabled(on & eCst);
    m_grem->setVisible(on & ePeriodo);
    m_grem->setEnabled(on & ePeriodo);
    m_grupo->setEnabled(on & eGrupo);
    m_fornecedor->setEnabled(on & eFornecedor);
    m_marca->setEnabled(on & eMarca);
    m_produto->setEnabled(on & eProduto);
    m_pdesconto->setVisible(on & eDesconto);
    m_ltext_remarcado->setVisible(on & eResumo);
    if (on & eResumo)
        m_ltext_remarcado->setText(QStringLiteral("Resumo Fiscal:"));
    for (QComboBox *combo : {m_ordem, m_tipo, m_situacao})
        combo->setEnabled(on & eOrdem);
    m_estoque->setEnabled(on & eEstoque);
}

QString Tfrmlista_produto2::periodLine() const
{
    return tr8("PERÍODO: ") + m_dataini->text() + QStringLiteral(" a ") + m_datafim->text();
}

Tfrmlista_produto2::Filters Tfrmlista_produto2::readFilters()
{
    Filters f;
    ReportHeader &h = header();
    auto item = [](QComboBox *combo) { return combo->currentText(); };
    // Taken in this order, so that a later line replaces an earlier one in the same column.
    if (isActive(m_produto)) {
        f.produto = filterCode(m_produto);
        h.setLine(3, QStringLiteral("PRODUTO: ") + item(m_produto));
    }
    if (isActive(m_grupo)) {
        f.grupo = filterCode(m_grupo);
        h.setLine(3, QStringLiteral("GRUPO: ") + item(m_grupo));
    }
    if (isActive(m_subgrupo)) {
        f.subgrupo = filterCode(m_subgrupo);
        h.setLine(4, QStringLiteral("SUBGRUPO: ") + item(m_subgrupo));
    }
    if (isActive(m_fornecedor)) {
        f.fornecedor = filterCode(m_fornecedor);
        h.setLine(5, QStringLiteral("FORNECEDOR: ") + item(m_fornecedor) + QStringLiteral("   "));
    }
    if (isActive(m_marca)) {
        f.marca = filterCode(m_marca);
        h.setLine(6, QStringLiteral("MARCA: ") + item(m_marca) + QStringLiteral("   "));
    }
    if (isActive(m_cst)) {
        f.cst = item(m_cst).left(3);
        h.setLine(6, QStringLiteral("CST: ") + item(m_cst) + QStringLiteral("   "));
    }
    f.estoque = m_estoque->currentIndex();
    f.situacao = m_situacao->currentIndex();
    if (m_tipo->currentIndex() > 0)
        f.tipo = m_tipo->currentText();
    f.ordem = m_ordem->currentIndex();
    f.custo = m_inventario->currentIndex() == 0;
    f.first = m_dataini->date();
    f.last = m_datafim->date();
    return f;
}

ReportWindow::Run Tfrmlista_produto2::gather()
{
    header().clear();
    return prepareRun();
}

ReportWindow::Run Tfrmlista_produto2::prepareRun()
{
    const int position = std::clamp(combo_relatorio()->currentIndex(), 0, kProductReportCount - 1);
    const ProductReportEntry &entry = productReport(position);
    m_sets.clear();
    m_details.clear();
    Run run;
    run.title = tr8(entry.title);
    run.templateName = QString::fromUtf8(entry.file);
    run.userLog = QStringLiteral("Abriu Relatorio Produtos - ")
                  + text::RemoveAcentos(tr8(entry.name));

    db::Connection &c = modulo().Conexao;
    ReadingScope scope(c);
    {
        // The rates of the PIS/COFINS reports, read at every run.
        QSqlQuery q = db::exec(
            c, db::Dialect(c).firstRows(QStringLiteral("SELECT PIS, COFINS FROM c000004 "
                                                       "ORDER BY CODIGO"),
                                        1));
        m_pis = q.next() ? q.value(0).toDouble() : 0;
        m_cofins = q.isValid() ? q.value(1).toDouble() : 0;
    }
    const Filters f = readFilters();
    switch (ProductReport(position)) {
    case EstoqueGrupo:
    case PrecosGrupo:
        nested(run, f, position);
        break;
    case ProdutosMovimentacao:
    case Compras:
        movements(run, f, position);
        break;
    case SugestaoCompras:
        suggestion(run, f);
        break;
    case PosicaoEstoque:
        stockPosition(run, f);
        break;
    case InventarioPeriodo:
        inventoryAtDate(run, f);
        break;
    case ResumoFiscal:
        taxSummary(run, f);
        break;
    case Entradas:
        entries(run, f);
        break;
    case EstoqueGrade:
        grid(run, f);
        break;
    case EstoqueSeriais:
        serials(run, f);
        break;
    case PrecosCustoVendaLucro:
        prices(run, f);
        break;
    case Validade:
        validity(run);
        break;
    case HistoricoCusto:
        costHistory(run, f);
        break;
    case SemPisCofins:
        pisCofins(run, f, false);
        break;
    case ComPisCofins:
        pisCofins(run, f, true);
        break;
    case ControleProducao:
        production(run, f);
        break;
    default:
        products(run, f, position);
        break;
    }
    return run;
}

namespace {

// The computed fields of the product rows, by the report of the run.
void computeProductFields(report::RowSet &rows, int position, bool custo, double descontoAvista)
{
    static const QString cPreco = QStringLiteral("PRECO"), cTotal = QStringLiteral("TOTAL"),
                         cReposicao = QStringLiteral("REPOSICAO"),
                         cNome = QStringLiteral("NOME_ALIQUOTA"), cCst = QStringLiteral("CST"),
                         cAliquota = QStringLiteral("ALIQUOTA"),
                         cEstoque = QStringLiteral("ESTOQUE_ATUAL"),
                         cVenda = QStringLiteral("PRECOVENDA"),
                         cCusto = QStringLiteral("PRECOCUSTO"),
                         cInventario = QStringLiteral("CUSTO_INVENTARIO"),
                         cMinimo = QStringLiteral("ESTOQUEMINIMO");
    for (const char *column :
         {"PRECO", "TOTAL", "REPOSICAO", "NOME_ALIQUOTA", "vendas", "sugestao"})
        rows.addColumn(QString::fromLatin1(column));
    const QString percent = QStringLiteral("%");
    for (int i = 0; i < rows.rowCount(); ++i) {
        rows.setValue(i, cNome,
                      rows.at(i, cCst).toString() + twoDecimals(rows.at(i, cAliquota).toDouble())
                          + percent);
        switch (position) {
        case InventarioAtual:
        case InventarioPeriodo:
        case ProdutosAliquota: {
            const double cost
                = rows.at(i, position == ProdutosAliquota ? cInventario : cCusto).toDouble();
            const double preco = custo ? cost : rows.at(i, cVenda).toDouble();
            rows.setValue(i, cPreco, preco);
            rows.setValue(i, cTotal, text::Arredondar(2, rows.at(i, cEstoque).toDouble() * preco));
            break;
        }
        case PrecosAPrazo: {
            const double venda = rows.at(i, cVenda).toDouble();
            rows.setValue(i, cPreco, text::Arredondar(2, venda - descontoAvista * venda / 100));
            break;
        }
        case EstoqueMinimo:
            rows.setValue(i, cReposicao,
                          text::Arredondar(3, rows.at(i, cMinimo).toDouble()
                                                  - rows.at(i, cEstoque).toDouble()));
            break;
        default:
            break;
        }
    }
}

} // namespace

void Tfrmlista_produto2::products(Run &run, const Filters &f, int position)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    QString order = f.orderBy();
    switch (ProductReport(position)) {
    case EstoqueSintetica:
        f.standard(cond);
        f.code(cond, f.cst, QStringLiteral("P.CST"));
        break;
    case EstoqueFornecedor:
    case PrecosFornecedor:
        f.standard(cond);
        order = QStringLiteral(" ORDER BY P.CODFORNECEDOR, P.PRODUTO");
        break;
    case EstoqueMarca:
    case PrecosMarca:
        f.standard(cond);
        order = QStringLiteral(" ORDER BY P.CODMARCA, P.PRODUTO");
        break;
    case EstoqueMinimo:
        cond.add(QStringLiteral("P.ESTOQUEMINIMO > 0"));
        cond.add(QStringLiteral("P.ESTOQUEMINIMO - ") + kBalance + QStringLiteral(" > 0"));
        f.register_(cond);
        break;
    case ProdutosBalanca:
        cond.add(QStringLiteral("P.USA_BALANCA = 1"));
        f.standard(cond);
        break;
    case ProdutosAliquota:
        f.standard(cond);
        order = QStringLiteral(" ORDER BY P.ALIQUOTA, P.PRODUTO");
        break;
    case Etiquetas: {
        f.code(cond, f.produto, QStringLiteral("P.CODIGO"));
        f.standard(cond);
        const double r = m_juros;
        const double monthly = (10.0 / (10.0 - 10.0 * r) - 1.0) * 100.0;
        header().setLine(2, QStringLiteral("Taxa de Juros ")
                                + text::formatFloat(QStringLiteral("###,###,##0.00"), monthly)
                                + QStringLiteral("% a.m."));
        break;
    }
    case Remarcados:
        cond.addPeriod(QStringLiteral("P.DATA_REMARCACAO_VENDA"), f.first, f.last);
        header().setLine(2, periodLine());
        break;
    default:
        f.standard(cond);
        break;
    }
    double descontoAvista = 0;
    if (position == PrecosAPrazo) {
        QSqlQuery q = db::exec(
            c, db::Dialect(c).firstRows(QStringLiteral("SELECT DESCONTO_AVISTA FROM c000001"), 1));
        descontoAvista = q.next() ? q.value(0).toDouble() : 0;
    }
    report::RowSet &rows = set(QStringLiteral("fsproduto"));
    rows = rowsOf(c, kProductSelect.arg(QString(), QString()) + cond.andClause() + order,
                  cond.values());
    computeProductFields(rows, position, f.custo, descontoAvista);
    run.datasets.append({QStringLiteral("fsproduto"), &rows});
}

void Tfrmlista_produto2::nested(Run &run, const Filters &f, int position)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    f.standard(cond);
    report::RowSet &rows = set(QStringLiteral("fsproduto"));
    rows = rowsOf(c,
                  kProductSelect.arg(QString(), QString()) + cond.andClause()
                      + QStringLiteral(" ORDER BY P.CODSUBGRUPO, P.PRODUTO, P.CODIGO"),
                  cond.values());
    computeProductFields(rows, position, f.custo, 0);
    report::RowSet &grupos = set(QStringLiteral("fsgrupo"));
    grupos = rowsOf(c, QStringLiteral("SELECT CODIGO, GRUPO FROM c000017 ORDER BY CODIGO"), {});
    report::RowSet &subgrupos = set(QStringLiteral("fssubgrupo"));
    subgrupos = rowsOf(c,
                       QStringLiteral("SELECT CODIGO, CODGRUPO, SUBGRUPO, ALTERA_PRECO_ABCFARMA, "
                                      "COMISSAO, DESCONTO FROM c000018 "
                                      "ORDER BY CODGRUPO, SUBGRUPO"),
                       {});
    // Group → its subgroups → their products, each product under its own subgroup.
    DetailRows &sub = detail(QStringLiteral("fssubgrupo"),
                             std::make_unique<DetailRows>(subgrupos, QStringLiteral("CODGRUPO"),
                                                          grupos, QStringLiteral("CODIGO")));
    DetailRows &prod = detail(QStringLiteral("fsproduto"),
                              std::make_unique<DetailRows>(rows, QStringLiteral("CODSUBGRUPO"),
                                                           sub, QStringLiteral("CODIGO")));
    run.datasets.append({QStringLiteral("fsgrupo"), &grupos});
    run.datasets.append({QStringLiteral("fssubgrupo"), &sub});
    run.datasets.append({QStringLiteral("fsproduto"), &prod});
}

void Tfrmlista_produto2::movements(Run &run, const Filters &f, int position)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    QString order = f.orderBy();
    if (position == Compras) {
        // The filters this report offers: product, group and subgroup.
        f.code(cond, f.produto, QStringLiteral("P.CODIGO"));
        f.code(cond, f.grupo, QStringLiteral("P.CODGRUPO"));
        f.code(cond, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
        order = QStringLiteral(" ORDER BY P.PRODUTO");
        header().setLine(2, periodLine());
    } else {
        f.standard(cond);
    }
    report::RowSet &rows = set(QStringLiteral("fsproduto"));
    rows = rowsOf(c, kProductSelect.arg(QString(), QString()) + cond.andClause() + order,
                  cond.values());
    computeProductFields(rows, position, f.custo, 0);

    ReportConditions moveCond;
    moveCond.addPeriod(QStringLiteral("M.DATA"), f.first, f.last);
    if (position == Compras)
        moveCond.add(QStringLiteral("M.MOVIMENTO = 1"));
    report::RowSet &moves = set(QStringLiteral("fsmovimento"));
    moves = rowsOf(c,
                   QStringLiteral("SELECT M.CODIGO, M.CODNOTA, M.CODPRODUTO, M.UNITARIO, M.TOTAL, "
                                  "M.ICMS, M.IPI, M.CFOP, M.DATA, M.NUMERONOTA, M.CODCLIENTE, "
                                  "M.DESCONTO, M.ACRESCIMO, M.MOVIMENTO, M.CODVENDEDOR, "
                                  "M.CODGRADE, M.SERIAL, M.UNIDADE, M.QTDE, M.VALOR_ICMS, "
                                  "M.ICMS_REDUZIDO, M.BASE_CALCULO, M.VALOR_IPI, "
                                  "P.PRODUTO, C.NOME AS CLIENTE FROM c000032 M "
                                  "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                  "LEFT JOIN c000007 C ON C.CODIGO = M.CODCLIENTE ")
                       + moveCond.whereClause()
                       + QStringLiteral(" ORDER BY M.CODPRODUTO, M.DATA, M.CODIGO"),
                   moveCond.values());
    moves.addColumn(QStringLiteral("MOV"));
    for (int i = 0; i < moves.rowCount(); ++i) {
        const QVariant kind = moves.at(i, QStringLiteral("MOVIMENTO"));
        if (!kind.isNull())
            moves.setValue(i, QStringLiteral("MOV"), movementName(kind.toInt()));
    }
    DetailRows &under = detail(QStringLiteral("fsmovimento"),
                               std::make_unique<DetailRows>(moves, QStringLiteral("CODPRODUTO"),
                                                            rows, QStringLiteral("CODIGO")));
    run.datasets.append({QStringLiteral("fsproduto"), &rows});
    run.datasets.append({QStringLiteral("fsmovimento"), &under});
}

void Tfrmlista_produto2::suggestion(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    f.standard(cond);
    // The narrow row when the template prints nothing else: the wide product row with its
    // look-ups would be fetched, sorted and copied for every product of the shop. A template
    // that prints any other product field (or one that cannot be read) gets the wide row.
    static const QSet<QString> narrow{
        QStringLiteral("CODIGO"),        QStringLiteral("PRODUTO"),
        QStringLiteral("UNIDADE"),       QStringLiteral("CODFORNECEDOR"),
        QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("FORNECEDOR"),
        QStringLiteral("VENDAS"),        QStringLiteral("SUGESTAO")};
    const std::optional<QSet<QString>> printed = fieldsPrinted(run.templateName,
                                                               QStringLiteral("fsproduto"));
    const bool wide = !printed || !(*printed - narrow).isEmpty();
    const QString select = wide ? kProductSelect.arg(QString(), QString())
                                : QStringLiteral(
                                    "SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, P.CODFORNECEDOR, "
                                    "B.ESTOQUE_ATUAL, F.NOME AS FORNECEDOR FROM c000025 P "
                                    "LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
                                    "LEFT JOIN c000009 F ON F.CODIGO = P.CODFORNECEDOR "
                                    "WHERE 1 = 1");
    report::RowSet &rows = set(QStringLiteral("fsproduto"));
    rows = rowsOf(
        c, select + cond.andClause() + QStringLiteral(" ORDER BY P.CODFORNECEDOR, P.PRODUTO"),
        cond.values());
    const int cCodigo = rows.fieldIndex(QStringLiteral("CODIGO"));
    const int cEstoque = rows.fieldIndex(QStringLiteral("ESTOQUE_ATUAL"));
    const int cVendas = rows.addColumn(QStringLiteral("vendas"));
    const int cSugestao = rows.addColumn(QStringLiteral("sugestao"));
    // The period's sales of every product in one grouped statement.
    const QHash<QString, QVariantList> sales = sumsByProduct(
        c,
        QStringLiteral("SELECT CODPRODUTO, SUM(QTDE) FROM c000032 WHERE MOVIMENTO = 2 "
                       "AND DATA >= ? AND DATA < ? GROUP BY CODPRODUTO"),
        f.period());
    m_bar->setRange(0, std::max(1, rows.rowCount()));
    m_bar->setValue(0);
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto sold = sales.constFind(rows.at(i, cCodigo).toString().trimmed());
        const double vendas = sold == sales.constEnd() ? 0 : sold->value(0).toDouble();
        rows.setValue(i, cVendas, vendas);
        rows.setValue(i, cSugestao, text::Arredondar(3, vendas - rows.at(i, cEstoque).toDouble()));
        if ((i + 1) % 500 == 0)
            m_bar->setValue(i + 1);
    }
    m_bar->reset();
    header().setLine(3, periodLine());
    header().setLine(
        4, QStringLiteral("REFERENTE AS VENDAS DOS ULTIMOS %1 DIAS").arg(f.first.daysTo(f.last)));
    run.datasets.append({QStringLiteral("fsproduto"), &rows});
}

void Tfrmlista_produto2::stockPosition(Run &run, const Filters &f)
{
    // On the second connection: what the main connection has not committed stays out.
    db::Connection &c = modulo().econexao2;
    ReadingScope scope(c);
    header().setLine(2, periodLine());
    ReportConditions cond;
    // Registered on or before the end date; one without a date is not listed.
    cond.add(QStringLiteral("P.DATA_CADASTRO < ?"), {f.periodEnd()});
    f.register_(cond);
    report::RowSet &rows = set(QStringLiteral("fsposicao"));
    rows = rowsOf(c,
                  // A product without a balance row is listed with an opening stock of 0.
                  QStringLiteral("SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, "
                                 "COALESCE(B.ESTOQUE_INICIAL, 0) AS ESTOQUE_INICIAL "
                                 "FROM c000025 P LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
                                 "WHERE 1 = 1")
                      + cond.andClause() + QStringLiteral(" ORDER BY P.PRODUTO, P.CODIGO"),
                  cond.values());
    // Both sums in one grouped pass over the movements up to the end of the period; a sum
    // over no movement stays empty, not 0.
    const QVariantList period = f.period();
    const QHash<QString, QVariantList> sums = sumsByProduct(
        c,
        QStringLiteral("SELECT CODPRODUTO, SUM(CASE WHEN DATA < ? THEN MOVIMENTO_ESTOQUE END), "
                       "SUM(CASE WHEN DATA >= ? THEN MOVIMENTO_ESTOQUE END) FROM c000032 "
                       "WHERE DATA < ? GROUP BY CODPRODUTO"),
        {period.value(0), period.value(0), period.value(1)});
    rows.addColumn(QStringLiteral("SALDO_ANTERIOR"));
    rows.addColumn(QStringLiteral("MOVIMENTO"));
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto it = sums.constFind(rows.at(i, QStringLiteral("CODIGO")).toString().trimmed());
        if (it == sums.constEnd())
            continue;
        rows.setValue(i, QStringLiteral("SALDO_ANTERIOR"), it->value(0));
        rows.setValue(i, QStringLiteral("MOVIMENTO"), it->value(1));
    }
    run.datasets.append({QStringLiteral("fsposicao"), &rows});
}

void Tfrmlista_produto2::inventoryAtDate(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    f.register_(cond);
    report::RowSet &rows = set(QStringLiteral("fsproduto"));
    rows = rowsOf(c, kProductSelect.arg(QString(), QString()) + cond.andClause() + f.orderBy(),
                  cond.values());
    // The stock at the end of the end date: what came after it taken back out.
    const QHash<QString, QVariantList> after = sumsByProduct(
        c,
        QStringLiteral("SELECT CODPRODUTO, SUM(MOVIMENTO_ESTOQUE) FROM c000032 "
                       "WHERE DATA >= ? GROUP BY CODPRODUTO"),
        {f.periodEnd()});
    for (int i = 0; i < rows.rowCount(); ++i) {
        const double later = after.value(rows.at(i, QStringLiteral("CODIGO")).toString().trimmed())
                                 .value(0)
                                 .toDouble();
        rows.setValue(i, QStringLiteral("ESTOQUE_ATUAL"),
                      text::Arredondar(3, number(rows, i, "ESTOQUE_ATUAL") - later));
    }
    // The stock filter reads that stock, not the current balance.
    if (f.estoque > 0) {
        const int column = rows.fieldIndex(QStringLiteral("ESTOQUE_ATUAL"));
        const int kind = f.estoque;
        rows.setFilter([column, kind](const QVariantList &values) {
            const double stock = values.value(column).toDouble();
            return kind == 1 ? stock > 0 : kind == 2 ? stock < 0 : stock < 1;
        });
    }
    computeProductFields(rows, InventarioPeriodo, f.custo, 0);
    run.datasets.append({QStringLiteral("fsproduto"), &rows});
}

void Tfrmlista_produto2::taxSummary(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    const QVariantList period = f.period();
    report::RowSet &notas = set(QStringLiteral("fscredito_icms"));
    notas = rowsOf(
        c,
        QStringLiteral("SELECT N.CODIGO, N.CODEMPRESA, N.CODFORNECEDOR, N.NUMERO, "
                       "N.TOTAL_NOTA, N.BASE_ICMS, N.VALOR_ICMS, N.CREDITO_ICMS, N.PIS, "
                       "N.COFINS, N.DATA_LANCAMENTO, N.DATA_EMISSAO, I.SUBTOTAL, "
                       "F.NOME AS fornecedor, F.CNPJ AS cnpj, "
                       "%1 AS \"sum\", "
                       "%1 AS \"column\" FROM c000087 N "
                       "LEFT JOIN (SELECT CODNOTA, SUM(TOTAL) AS SUBTOTAL FROM c000088 "
                       "WHERE COALESCE(PIS, 0) + COALESCE(COFINS, 0) > 0 "
                       "GROUP BY CODNOTA) I ON I.CODNOTA = N.CODIGO "
                       "LEFT JOIN c000009 F ON F.CODIGO = N.CODFORNECEDOR "
                       "WHERE N.DATA_LANCAMENTO >= ? AND N.DATA_LANCAMENTO < ? "
                       "ORDER BY N.DATA_LANCAMENTO, N.CODIGO")
            .arg(db::Dialect(c).cast("NULL", db::Dialect::Type::Text, 1)),
        period);

    // The day records' taxable bases by rate. Rates are stored as floats: each is rounded to
    // two decimals before it is matched, so 16.9999999 counts at 17.
    static const double kRates[] = {7, 12, 17, 25, 27};
    double sums[5] = {0, 0, 0, 0, 0};
    {
        QSqlQuery q = db::exec(c,
                               QStringLiteral("SELECT BASE01, ALIQUOTA01, BASE02, ALIQUOTA02, "
                                              "BASE03, ALIQUOTA03, BASE04, ALIQUOTA04, BASE05, "
                                              "ALIQUOTA05 FROM SINTEGRA_REG60 "
                                              "WHERE DATA_EMISSAO >= ? AND DATA_EMISSAO < ? "
                                              "ORDER BY DATA_EMISSAO, NRO_SERIE_EQP"),
                               period);
        m_bar->setValue(0);
        while (q.next()) {
            for (int slot = 0; slot < 5; ++slot) {
                const double rate = text::Arredondar(2, q.value(slot * 2 + 1).toDouble());
                for (int r = 0; r < 5; ++r) {
                    if (rate == kRates[r])
                        sums[r] += q.value(slot * 2).toDouble();
                }
            }
        }
    }
    report::RowSet &icms = set(QStringLiteral("fsicms"));
    icms = report::RowSet(
        {QStringLiteral("aliquota"), QStringLiteral("total"), QStringLiteral("imposto")});
    double imposto = 0;
    for (int r = 0; r < 5; ++r) {
        const double total = text::Arredondar(2, sums[r]);
        if (total > 0) {
            const double tax = text::Arredondar(2, total * kRates[r] / 100);
            icms.appendRow({kRates[r], total, tax});
            imposto += tax;
        }
    }
    m_bar->reset();

    report::RowSet &vendas = set(QStringLiteral("FSimposto_vendas"));
    vendas = rowsOf(
        c,
        QStringLiteral("SELECT SUM(TOTAL) AS TOTAL, SUM(CREDITO_ICMS) AS CREDITO_ICMS, "
                       "SUM(PIS) AS PIS, SUM(COFINS) AS COFINS FROM c000032 "
                       "WHERE MOVIMENTO = 2 AND DATA >= ? AND DATA < ?"),
        period);
    QSqlQuery compras = db::exec(c,
                                 QStringLiteral("SELECT SUM(CREDITO_ICMS), SUM(PIS), SUM(COFINS) "
                                                "FROM c000087 WHERE DATA_LANCAMENTO >= ? "
                                                "AND DATA_LANCAMENTO < ?"),
                                 period);
    compras.next();
    ReportHeader &h = header();
    h.setValue(QStringLiteral("VALOR1"), text::Arredondar(2, compras.value(0).toDouble()));
    h.setValue(QStringLiteral("VALOR2"), text::Arredondar(2, compras.value(1).toDouble()));
    h.setValue(QStringLiteral("VALOR3"), text::Arredondar(2, compras.value(2).toDouble()));
    h.setValue(QStringLiteral("VALOR4"), text::Arredondar(2, imposto));
    h.setValue(QStringLiteral("VALOR5"),
               text::Arredondar(2, vendas.at(0, QStringLiteral("PIS")).toDouble()));
    h.setValue(QStringLiteral("VALOR6"),
               text::Arredondar(2, vendas.at(0, QStringLiteral("COFINS")).toDouble()));
    h.setLine(2, periodLine());
    run.datasets.append({QStringLiteral("fscredito_icms"), &notas});
    run.datasets.append({QStringLiteral("fsicms"), &icms});
    run.datasets.append({QStringLiteral("FSimposto_vendas"), &vendas});
}

void Tfrmlista_produto2::entries(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    cond.add(QStringLiteral("M.MOVIMENTO IN (0, 1, 7, 8, 10, 13, 16)"));
    cond.add(QStringLiteral("M.MOVIMENTO_ESTOQUE > 0"));
    cond.addPeriod(QStringLiteral("M.DATA"), f.first, f.last);
    f.code(cond, f.produto, QStringLiteral("M.CODPRODUTO"));
    f.code(cond, f.grupo, QStringLiteral("P.CODGRUPO"));
    f.code(cond, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
    report::RowSet &rows = set(QStringLiteral("fx_entrada"));
    rows = rowsOf(c,
                  QStringLiteral("SELECT M.DATA AS data, M.NUMERONOTA AS numeronota, "
                                 "M.CODPRODUTO AS codproduto, P.PRODUTO AS produto, "
                                 "M.UNIDADE AS unidade, M.QTDE AS qtde, M.TOTAL AS total "
                                 "FROM c000032 M LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO ")
                      + cond.whereClause() + QStringLiteral(" ORDER BY M.DATA, M.CODIGO"),
                  cond.values());
    run.datasets.append({QStringLiteral("fx_entrada"), &rows});
}

void Tfrmlista_produto2::grid(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    cond.add(QStringLiteral("P.USA_GRADE = 1"));
    f.standard(cond);
    f.code(cond, f.cst, QStringLiteral("P.CST"));
    report::RowSet &rows = set(QStringLiteral("fsproduto_grade"));
    rows = rowsOf(c,
                  QStringLiteral("SELECT P.*, G.CODIGO AS CODIGO_1, G.CODPRODUTO, G.NUMERACAO, "
                                 "G.CODBARRA AS CODBARRA_1, G.ESTOQUE AS ESTOQUE_1, "
                                 "G.COR AS COR_1 FROM c000025 P "
                                 "JOIN c000021 G ON G.CODPRODUTO = P.CODIGO "
                                 "LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO WHERE 1 = 1")
                      + cond.andClause() + f.orderBy() + QStringLiteral(", G.NUMERACAO"),
                  cond.values());
    // Every group with its subgroups and their size lists, for a template that heads the
    // grid by the sizes of a subgroup.
    report::RowSet &grupos = set(QStringLiteral("fsgrupo"));
    grupos = rowsOf(c,
                    QStringLiteral("SELECT G.CODIGO, G.GRUPO, S.CODIGO AS CODIGO_1, S.CODGRUPO, "
                                   "S.SUBGRUPO, Z.CODIGO AS CODIGO_2, Z.CODSUBGRUPO, "
                                   "Z.NUMERACAO, Z.ORDEM FROM c000017 G "
                                   "JOIN c000018 S ON S.CODGRUPO = G.CODIGO "
                                   "JOIN c000020 Z ON Z.CODSUBGRUPO = S.CODIGO "
                                   "ORDER BY G.CODIGO, S.SUBGRUPO, Z.ORDEM, Z.CODIGO"),
                    {});
    run.datasets.append({QStringLiteral("fsproduto_grade"), &rows});
    run.datasets.append({QStringLiteral("fsgrupo"), &grupos});
}

void Tfrmlista_produto2::serials(Run &run, const Filters &f)
{
    products(run, f, EstoqueSeriais);
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    if (f.estoque == 1)
        cond.add(QStringLiteral("S.SITUACAO = 1")); // available
    else if (f.estoque == 2 || f.estoque == 3)
        cond.add(QStringLiteral("S.SITUACAO = 2")); // sold
    report::RowSet &rows = set(QStringLiteral("fsproduto_serial"));
    rows = rowsOf(c,
                  QStringLiteral("SELECT S.*, F.NOME AS fornecedor FROM c000022 S "
                                 "LEFT JOIN c000009 F ON F.CODIGO = S.CODFORNECEDOR ")
                      + cond.whereClause() + QStringLiteral(" ORDER BY S.CODPRODUTO, S.SERIAL"),
                  cond.values());
    // Each product's serials under it.
    DetailRows &under = detail(QStringLiteral("fsproduto_serial"),
                               std::make_unique<DetailRows>(rows, QStringLiteral("CODPRODUTO"),
                                                            set(QStringLiteral("fsproduto")),
                                                            QStringLiteral("CODIGO")));
    run.datasets.append({QStringLiteral("fsproduto_serial"), &under});
}

void Tfrmlista_produto2::prices(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    f.register_(cond);
    report::RowSet all = rowsOf(c,
                                QStringLiteral("SELECT P.CODIGO, P.CODBARRA, P.PRODUTO, "
                                               "P.PRECOVENDA, P.PRECOCUSTO, P.UNIDADE "
                                               "FROM c000025 P WHERE 1 = 1")
                                    + cond.andClause() + f.orderBy(),
                                cond.values());
    report::RowSet &rows = set(QStringLiteral("fs_produto_preco"));
    rows = report::RowSet({QStringLiteral("CODIGO"), QStringLiteral("CODBARRA"),
                           QStringLiteral("PRODUTO"), QStringLiteral("PRECOVENDA"),
                           QStringLiteral("precocusto"), QStringLiteral("UNIDADE"),
                           QStringLiteral("LUCRO")});
    for (int i = 0; i < all.rowCount(); ++i) {
        // A code that reads as zero (an empty or placeholder product) is left out.
        if (all.at(i, QStringLiteral("CODIGO")).toString().trimmed().toLongLong() == 0)
            continue;
        const double venda = number(all, i, "PRECOVENDA");
        const double custo = number(all, i, "PRECOCUSTO");
        rows.appendRow({all.at(i, QStringLiteral("CODIGO")), all.at(i, QStringLiteral("CODBARRA")),
                        all.at(i, QStringLiteral("PRODUTO")), venda, custo,
                        all.at(i, QStringLiteral("UNIDADE")), text::Arredondar(2, venda - custo)});
    }
    header().setLine(3, periodLine());
    run.datasets.append({QStringLiteral("fs_produto_preco"), &rows});
}

void Tfrmlista_produto2::validity(Run &run)
{
    db::Connection &c = modulo().Conexao;
    report::RowSet all = rowsOf(c,
                                QStringLiteral("SELECT P.CODIGO, P.PRODUTO, P.VALIDADE, M.DATA "
                                               "FROM c000032 M JOIN c000025 P "
                                               "ON P.CODIGO = M.CODPRODUTO "
                                               "WHERE M.MOVIMENTO_ESTOQUE > 0 "
                                               "AND P.VALIDADE IS NOT NULL "
                                               "ORDER BY M.DATA, M.CODIGO"),
                                {});
    report::RowSet &rows = set(QStringLiteral("fsvalidade"));
    rows = report::RowSet({QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"),
                           QStringLiteral("VALIDADE"), QStringLiteral("DATA_ENTRADA"),
                           QStringLiteral("DATA_VALIDADE")});
    for (int i = 0; i < all.rowCount(); ++i) {
        bool ok = false;
        const int days = all.at(i, QStringLiteral("VALIDADE")).toString().trimmed().toInt(&ok);
        if (!ok || days <= 0)
            continue;
        const QDateTime entrada = all.at(i, QStringLiteral("DATA")).toDateTime();
        rows.appendRow({all.at(i, QStringLiteral("CODIGO")), all.at(i, QStringLiteral("PRODUTO")),
                        days, entrada, entrada.addDays(days)});
    }
    run.datasets.append({QStringLiteral("fsvalidade"), &rows});
}

void Tfrmlista_produto2::costHistory(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    ReportConditions cond;
    f.code(cond, f.produto, QStringLiteral("H.COD_PRODUTO"));
    f.code(cond, f.grupo, QStringLiteral("P.CODGRUPO"));
    f.code(cond, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
    report::RowSet &rows = set(QStringLiteral("fs_custo"));
    rows = rowsOf(c,
                  QStringLiteral("SELECT P.PRODUTO, H.CODIGO, H.COD_PRODUTO, H.PRECO_CUSTO, "
                                 "H.PRECO_VENDA, H.PORCENTAGEM, H.DATA FROM c000142 H "
                                 "JOIN c000025 P ON P.CODIGO = H.COD_PRODUTO ")
                      + cond.whereClause() + f.orderBy() + QStringLiteral(", H.DATA, H.CODIGO"),
                  cond.values());
    run.datasets.append({QStringLiteral("fs_custo"), &rows});
}

void Tfrmlista_produto2::pisCofins(Run &run, const Filters &f, bool with)
{
    db::Connection &c = modulo().Conexao;
    const QVariantList period = f.period();
    const double pis = m_pis;
    const double cofins = m_cofins;
    auto addTaxes = [pis, cofins](report::RowSet &rows, const std::function<double(int)> &base) {
        rows.addColumn(QStringLiteral("pis"));
        rows.addColumn(QStringLiteral("cofins"));
        for (int i = 0; i < rows.rowCount(); ++i) {
            rows.setValue(i, QStringLiteral("pis"), text::Arredondar(2, base(i) * pis / 100));
            rows.setValue(i, QStringLiteral("cofins"),
                          text::Arredondar(2, base(i) * cofins / 100));
        }
    };
    header().setLine(3, periodLine());
    if (with) {
        ReportConditions cond;
        f.code(cond, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
        f.code(cond, f.cst, QStringLiteral("P.CST"));
        const QString select = QStringLiteral(
            "SELECT SUM(M.QTDE) AS QTDE, M.MOVIMENTO, M.CODPRODUTO, M.UNITARIO, P.CODIGO, "
            "P.PRODUTO, P.CODSUBGRUPO, P.PRECOCUSTO, P.PISCOFINS, P.CST, P.ALIQUOTA, "
            "S.SUBGRUPO AS subgrupo%1 FROM c000032 M JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
            "LEFT JOIN c000018 S ON S.CODIGO = P.CODSUBGRUPO "
            "WHERE M.MOVIMENTO = %2 AND M.DATA >= ? AND M.DATA < ? AND P.PISCOFINS = 'S'%3 "
            "GROUP BY M.MOVIMENTO, M.CODPRODUTO, M.UNITARIO, P.CODIGO, P.PRODUTO, "
            "P.CODSUBGRUPO, P.PRECOCUSTO, P.PISCOFINS, P.CST, P.ALIQUOTA, S.SUBGRUPO "
            "ORDER BY M.MOVIMENTO, P.CODSUBGRUPO, P.PRODUTO, M.UNITARIO");
        report::RowSet &entrada = set(QStringLiteral("fspis_entrada"));
        entrada = rowsOf(c, select.arg(QString(), QStringLiteral("1"), cond.andClause()),
                         period + cond.values());
        addTaxes(entrada, [&entrada](int i) {
            return number(entrada, i, "UNITARIO") * number(entrada, i, "QTDE");
        });
        report::RowSet &saida = set(QStringLiteral("fspis_saida"));
        saida = rowsOf(c,
                       select.arg(QStringLiteral(", SUM(M.TOTAL - COALESCE(M.DESCONTO, 0)) AS "
                                                 "TOTAL, SUM(M.DESCONTO) AS DESCONTO"),
                                  QStringLiteral("2"), cond.andClause()),
                       period + cond.values());
        addTaxes(saida, [&saida](int i) { return number(saida, i, "TOTAL"); });
        run.datasets.append({QStringLiteral("fspis_entrada"), &entrada});
        run.datasets.append({QStringLiteral("fspis_saida"), &saida});
        return;
    }
    const QString select = QStringLiteral(
        "SELECT SUM(M.QTDE * P.PRECOCUSTO) AS TOTAL, M.MOVIMENTO, CAST(M.DATA AS DATE) AS DATA "
        "FROM c000032 M JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
        "WHERE M.MOVIMENTO = %1 AND M.DATA >= ? AND M.DATA < ? AND P.PISCOFINS = 'N' "
        "GROUP BY M.MOVIMENTO, CAST(M.DATA AS DATE) ORDER BY M.MOVIMENTO, 3");
    report::RowSet &entrada = set(QStringLiteral("fspis_entrada_resumo"));
    entrada = rowsOf(c, select.arg(1), period);
    addTaxes(entrada, [&entrada](int i) { return number(entrada, i, "TOTAL"); });
    report::RowSet &saida = set(QStringLiteral("fspis_saida_resumo"));
    saida = rowsOf(c, select.arg(2), period);
    addTaxes(saida, [&saida](int i) { return number(saida, i, "TOTAL"); });
    run.datasets.append({QStringLiteral("fspis_entrada_resumo"), &entrada});
    run.datasets.append({QStringLiteral("fspis_saida_resumo"), &saida});
}

void Tfrmlista_produto2::production(Run &run, const Filters &f)
{
    db::Connection &c = modulo().Conexao;
    // One row per purchase item and one per invoice item of the period, by product and date.
    const QVariantList period = f.period();
    ReportConditions purchase;
    f.code(purchase, f.produto, QStringLiteral("I.CODPRODUTO"));
    ReportConditions sale;
    f.code(sale, f.produto, QStringLiteral("I.CODPRODUTO"));
    const QString sql = QStringLiteral(
        "SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, P.CLASSIFICACAO_FISCAL, "
        "I.CODNOTA, I.CODPRODUTO, I.QTDE, I.UNITARIO, I.TOTAL, I.IPI_VALOR AS IPI, "
        "N.CODIGO AS CODIGO_1, N.NUMERO, N.DATA_EMISSAO, N.DATA_LANCAMENTO, "
        "%3 AS CODIGO_2, %3 AS NUMERO_1, %4 AS DATA, %3 AS CODNOTA_1, %5 AS CODPRODUTO_1, "
        "%6 AS QTDE_1, %6 AS UNITARIO_1, %6 AS TOTAL_1, %6 AS IPI_1, "
        "N.DATA_LANCAMENTO AS ORDEM "
        "FROM c000088 I JOIN c000087 N ON N.CODIGO = I.CODNOTA "
        "JOIN c000025 P ON P.CODIGO = I.CODPRODUTO "
        "WHERE N.DATA_LANCAMENTO >= ? AND N.DATA_LANCAMENTO < ?%1 "
        "UNION ALL "
        "SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, P.CLASSIFICACAO_FISCAL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "N.CODIGO, N.NUMERO, N.DATA, I.CODNOTA, I.CODPRODUTO, I.QTDE, I.UNITARIO, I.TOTAL, "
        "I.VALOR_IPI, N.DATA FROM c000062 I JOIN c000061 N ON N.CODIGO = I.CODNOTA "
        "JOIN c000025 P ON P.CODIGO = I.CODPRODUTO "
        "WHERE N.DATA >= ? AND N.DATA < ?%2 "
        "ORDER BY 1, 24");
    report::RowSet &rows = set(QStringLiteral("fsproducao"));
    const db::Dialect d(c);
    using Type = db::Dialect::Type;
    rows = rowsOf(c,
                  sql.arg(purchase.andClause(), sale.andClause(), d.cast("NULL", Type::Text, 15),
                          d.cast("NULL", Type::Timestamp), d.cast("NULL", Type::Text, 6),
                          d.cast("NULL", Type::Double)),
                  period + purchase.values() + period + sale.values());
    for (const char *column : {"saldo", "ESPECIE", "QUANTIDADE", "TIPO", "SERIE"})
        rows.addColumn(QString::fromLatin1(column));
    run.datasets.append({QStringLiteral("fsproducao"), &rows});
}

} // namespace kd::stock::reports
