/*
 * Builds the pharmacy product window on top of BoundProductRegister, with its own header, stock
 * fields, sales and purchase charts and lot list. The constructor creates the lot data set, runs
 * buildWindow and then adds the supplier-codes button to the finished button bar. Charts and lots
 * start empty and are read when their page is refreshed. Several boxes reuse columns named for
 * other purposes, so the binding and not the caption tells where a value is kept. The CFOP and
 * product searches return their choice through loc_retorno1 of the module, which has to be cleared
 * before each search.
 */
#include "catalogue/variants/tfrmproduto_farma.h"

#include "catalogue/product/productedit.h"
#include "catalogue/product/productreads.h"
#include "catalogue/variants/movementmonths.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

namespace kd::catalogue {

namespace {

// The position in the list is not the code: 08 is followed by 10, so "10 - Outros Insumos" is at
// index 9 and "99 - Outras" at index 10.
const char *const kFarmaTipos[] = {"00 - Mercadoria para Revenda",
                                   "01 - Materia-Prima",
                                   "02 - Embalagem",
                                   "03 - Produto em Processo",
                                   "04 - Produto Acabado",
                                   "05 - Subproduto",
                                   "06 - Produto Intermediario",
                                   "07 - Material de Uso e Consumo",
                                   "08 - Ativo Imobilizado",
                                   "10 - Outros Insumos",
                                   "99 - Outras"};
const char *const kFarmaClasses[] = {"CORRELATO", "LIBERADO", "MONITORADO", "NÃO MONITORADO",
                                     "OUTROS"};

// Decodes as UTF-8 because of accented entries such as "NÃO MONITORADO"; the array length is
// deduced.
template<std::size_t N>
QStringList farmaItems(const char *const (&items)[N])
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Gives back an empty chart; fillChart adds bars and axes. The view takes ownership of the chart
// and the parent that of the view. The legend is hidden because each chart has a single set of
// bars, explained by its title.
QChartView *farmaChart(QWidget *parent, const char *name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setMinimumHeight(180);
    return view;
}

// The bars of one chart, each labelled with its month and marked with its value.
void fillChart(QWidget *widget, const QStringList &labels, const std::array<double, 12> &values,
               const QColor &colour)
{
    // The cast is not checked: the widget must be one made by farmaChart.
    auto *view = static_cast<QChartView *>(widget);
    QChart *chart = view->chart();
    // The chart is reused at each refresh, so the old bars go first; otherwise those of the
    // previous product would stay beside the new ones.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    auto *bars = new QBarSet(QString());
    bars->setColor(colour);
    double top = 0.0;
    for (double value : values) {
        *bars << value;
        top = std::max(top, value);
    }
    auto *series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto *months = new QBarCategoryAxis;
    months->append(labels);
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    auto *amounts = new QValueAxis;
    // The axis ends 15 % above the highest bar, which leaves room for its label: a top of 200
    // gives about 230. When no value is above 0 the range is 0 to 1, so that it is never empty.
    amounts->setRange(0, top > 0 ? top * 1.15 : 1);
    chart->addAxis(amounts, Qt::AlignLeft);
    // An axis can be attached only once both it and the series have been added to the chart, hence
    // the order of these calls.
    series->attachAxis(amounts);
}

} // namespace

// The lot data set belongs to this window and uses the module's connection. It must exist before
// buildWindow, since buildLotPage binds the grid to it, and buildWindow must come before the
// lookup of bincluir below.
Tfrmproduto_farma::Tfrmproduto_farma(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                     ui::FormRegistry *forms, QWidget *owner)
    : BoundProductRegister(modulo, services, forms, owner, QStringLiteral("Produto_farma"))
    , m_qrlote(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmproduto_farma"));
    setWindowTitle(QStringLiteral("PRODUTO FARMA | Ficha de Cadastro"));
    m_qrlote->setObjectName(QStringLiteral("qrlote"));
    buildWindow();
    auto *codes = new QPushButton(QStringLiteral("Cód. Fornecedor"), this);
    codes->setObjectName(QStringLiteral("bfornecedor_codigo"));
    codes->setAutoDefault(false);
    connect(codes, &QPushButton::clicked, this, &Tfrmproduto_farma::fornecedorCodigo);
    // The button bar is reached through the parent of the bincluir button. If that button is
    // missing, or the bar has no box layout, the new button is not put into a row.
    if (QWidget *bar = button(QStringLiteral("bincluir"))
                           ? button(QStringLiteral("bincluir"))->parentWidget()
                           : nullptr) {
        // Inserted before the last item of the row: with 6 items it goes in at index 5 and the
        // former last one moves to index 6.
        if (auto *row = qobject_cast<QBoxLayout *>(bar->layout()))
            row->insertWidget(row->count() - 1, codes);
    }
}

Tfrmproduto_farma::~Tfrmproduto_farma() = default;

// --- building ----------------------------------------------------------------------------

void Tfrmproduto_farma::buildHeader(QGridLayout *grid)
{
    QWidget *area = pficha();
    // The type can be picked from the list but not typed, so no text outside it can be entered.
    buildCommonHeader(grid, farmaItems(kFarmaTipos))->setEditable(false);
    const auto put = [grid, area](int row, int column, const QString &caption, QWidget *box,
                                  int span = 1) {
        grid->addWidget(new QLabel(caption, area), row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    m_eapresentacao = boundEdit(area, "eapresentacao", QStringLiteral("FARMACIA_APRESENTACAO"));
    put(3, 0, QStringLiteral("Apresentação:"), m_eapresentacao);
    // The active ingredient is kept in AUTO_APLICACAO, the column the auto-parts register uses for
    // the application of the part.
    m_eprincipio = boundEdit(area, "eprincipio_ativo", QStringLiteral("AUTO_APLICACAO"), true);
    m_eprincipio->setMaxLength(60);
    put(3, 2, QStringLiteral("Princípio Ativo:"), m_eprincipio, 3);
    // The section of the pharmacy is the product's subgroup and the laboratory its brand; both use
    // the same columns and search windows as the auto-parts register.
    addPicker(grid, 4, 0, QStringLiteral("Seção:"), QStringLiteral("CODSUBGRUPO"),
              QStringLiteral("qrsubgrupo"), QStringLiteral("SUBGRUPO"),
              QStringLiteral("Tfrmloc_subgrupo"), QStringLiteral("Subgrupo não cadastrado!"));
    addPicker(grid, 4, 3, QStringLiteral("Laboratório:"), QStringLiteral("CODMARCA"),
              QStringLiteral("qrmarca"), QStringLiteral("NOME"), QStringLiteral("Tfrmloc_marca"),
              QStringLiteral("Marca não cadastrada!"));
    addPicker(grid, 5, 0, QStringLiteral("Fornecedor:"), QStringLiteral("CODFORNECEDOR"),
              QStringLiteral("qrfornecedor"), QStringLiteral("NOME"),
              QStringLiteral("TfrmLoc_fornecedor"), QStringLiteral("Fornecedor não cadastrado!"));
    requireNameOnEnter({m_eproduto, m_eapresentacao, m_eprincipio});
    // Leaving the active ingredient or the presentation checks the name as well.
    for (QLineEdit *box : {m_eapresentacao, m_eprincipio}) {
        // sairDescricao can open a dialog, which takes the focus from the box and can make it
        // signal again. m_leaving is held for the whole check so that the second signal is ignored
        // instead of asking twice.
        connect(box, &QLineEdit::editingFinished, this, [this] {
            if (isEditing() && !m_leaving) {
                m_leaving = true;
                sairDescricao();
                m_leaving = false;
            }
        });
    }
}

void Tfrmproduto_farma::buildStockFields(QGridLayout *grid)
{
    QWidget *page = m_pageView2->widget(0);
    int row = 0;
    const auto put = [&](const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(box, row++, 1);
    };
    m_ecst = boundEdit(page, "ecst", QStringLiteral("CST"));
    put(QStringLiteral("CST:"), m_ecst);
    m_ealiquota = boundEdit(page, "ealiquota", QStringLiteral("ALIQUOTA"));
    put(QStringLiteral("ICMS:"), m_ealiquota);
    m_ecfop = boundEdit(page, "ecfop", QStringLiteral("IND_CFOP"));
    // The same guard as in the header: sairCfop may open a search window, and the loss of focus
    // must not start a second one.
    connect(m_ecfop, &QLineEdit::editingFinished, this, [this] {
        if (!m_leaving) {
            m_leaving = true;
            sairCfop();
            m_leaving = false;
        }
    });
    put(QStringLiteral("CFOP:"), m_ecfop);
    // The classification is kept in AUTO_COMPLEMENTO, which is the complement of the part in the
    // auto-parts register.
    auto *classe = boundList(page, "eclassificacao", QStringLiteral("AUTO_COMPLEMENTO"),
                             farmaItems(kFarmaClasses));
    put(QStringLiteral("Classificação:"), classe);
    // Enter goes from the ICMS rate straight to the classification, passing over the CFOP box
    // between them.
    setEnterTarget(m_ealiquota, classe);
    put(QStringLiteral("CF / NCM:"),
        boundEdit(page, "eclassificacao_fiscal", QStringLiteral("CLASSIFICACAO_FISCAL")));
    put(QStringLiteral("Validade:"),
        boundDate(page, "elote_validade", QStringLiteral("LOTE_VALIDADE"),
                  QStringLiteral("Validade:")));
    put(QStringLiteral("Controlado?"),
        boundList(page, "econtrolado", QStringLiteral("FARMACIA_CONTROLADO"),
                  {QStringLiteral("S"), QStringLiteral("N")}));
    put(QStringLiteral("Registro no\nMinistério da Saúde:"),
        boundEdit(page, "eregistro_ms", QStringLiteral("FARMACIA_REGISTRO_MEDICAMENTO"), true));
    auto *pmc = boundEdit(page, "epmc", QStringLiteral("FARMACIA_PMC"));
    put(QStringLiteral("Preço Máximo\nao Consumidor:"), pmc);
    // Stored in CODRECEITA as "SIM" or "NÃO", with the accent. The vehicle box of the auto-parts
    // register writes "NAO" to the same column, so code that reads it can meet both spellings.
    put(QStringLiteral("Genérico?"), boundList(page, "egenerico", QStringLiteral("CODRECEITA"),
                                               {QStringLiteral("SIM"), QStringLiteral("NÃO")}));
    put(QStringLiteral("Comissão:"), boundEdit(page, "ecomissao", QStringLiteral("COMISSAO")));
    // Bound to PRECO_PROMOCAO here, whereas the box with the same caption in the auto-parts
    // register is bound to QTDE_EMBALAGEM.
    put(QStringLiteral("Fração:"), boundEdit(page, "efracao", QStringLiteral("PRECO_PROMOCAO")));
    put(QStringLiteral("Estoque Mínimo:"),
        boundEdit(page, "eestoqueminimo", QStringLiteral("ESTOQUEMINIMO")));
    auto *embalagem = boundEdit(page, "eqtde_embalagem", QStringLiteral("FARMACIA_APRESENTACAO"));
    put(QStringLiteral("Quantidade Por\nEmbalagem (COMPRA):"), embalagem);
    if (QPushButton *save = button(QStringLiteral("bgravar"))) {
        setEnterTarget(pmc, save);
        setEnterTarget(embalagem, save);
    }
}

void Tfrmproduto_farma::addPages()
{
    // addTab makes the tab widget the owner of each page. The movement and lot pages are also kept
    // as members, by which refreshPage tells them apart.
    m_pageView1->addTab(buildMovementPage(), QStringLiteral("Movimento"));
    m_pageView1->addTab(buildPhotoPage(), QStringLiteral("Foto"));
    m_pageView1->addTab(buildNotesPage(), QStringLiteral("Observações"));
    m_pageView1->addTab(buildLotPage(), QStringLiteral("Lote"));
}

QWidget *Tfrmproduto_farma::buildMovementPage()
{
    m_movementPage = new QWidget;
    auto *layout = new QVBoxLayout(m_movementPage);
    m_salesChart = farmaChart(m_movementPage, "grafico_vendas", QStringLiteral("V E N D A S"));
    m_purchaseChart = farmaChart(m_movementPage, "grafico_compras",
                                 QStringLiteral("C O M P R A S"));
    layout->addWidget(m_salesChart, 1);
    layout->addWidget(m_purchaseChart, 1);
    return m_movementPage;
}

QWidget *Tfrmproduto_farma::buildLotPage()
{
    m_lotPage = new QWidget;
    auto *layout = new QHBoxLayout(m_lotPage);
    layout->addWidget(boundCheck(m_lotPage, "cusa_lote", QStringLiteral("Utilizar Lote"),
                                 QStringLiteral("USA_LOTE"), 1, 0),
                      0, Qt::AlignTop);
    auto *lots = new QTableView(m_lotPage);
    lots->setObjectName(QStringLiteral("grid_lote"));
    // Only the binding is made here; the rows come with loadLots. CODIGO is read by that query but
    // not shown.
    ui::bindTableView(lots, *m_qrlote,
                      {{QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO")},
                       {QStringLiteral("LOTE"), QStringLiteral("LOTE")},
                       {QStringLiteral("ESTOQUE"), QStringLiteral("ESTOQUE")}});
    layout->addWidget(lots, 1);
    return m_lotPage;
}

// --- pages -------------------------------------------------------------------------------

void Tfrmproduto_farma::refreshPage(QWidget *page)
{
    // Each page reads its own data, so the movement queries do not run when the lots are
    // refreshed.
    if (page == m_movementPage)
        showMovement();
    else if (page == m_lotPage)
        loadLots();
}

void Tfrmproduto_farma::showMovement()
{
    // One date serves both reads. Asking for it twice could, around midnight at the end of a
    // month, give the two charts different months.
    const QDate today = QDate::currentDate();
    // The flag chooses the movement: true reads the sales, false the purchases.
    const MovementMonths sales = movementMonths(m_modulo.Conexao, code(), true, today);
    const MovementMonths purchases = movementMonths(m_modulo.Conexao, code(), false, today);
    m_monthLabels = sales.labels;
    m_salesBars = QList<double>(sales.quantities.begin(), sales.quantities.end());
    m_purchaseBars = QList<double>(purchases.quantities.begin(), purchases.quantities.end());
    fillChart(m_salesChart, sales.labels, sales.quantities, Qt::red);
    fillChart(m_purchaseChart, purchases.labels, purchases.quantities, Qt::blue);
}

// The product's lots (the list the shared lot dataset would hold for it).
void Tfrmproduto_farma::loadLots()
{
    // Closed and cleared before the new text is set, so nothing of the previous product's query
    // remains when it is opened again.
    m_qrlote->close();
    m_qrlote->clearParams();
    m_qrlote->setSql(QStringLiteral("select CODIGO, CODPRODUTO, LOTE, ESTOQUE from C000131"
                                    " where CODPRODUTO = :p order by LOTE"));
    m_qrlote->setParam(QStringLiteral("p"), code());
    m_qrlote->open();
}

void Tfrmproduto_farma::fornecedorCodigo()
{
    // The window is opened through the form registry, which may be absent, and its rows hang on
    // the product code, so without either of them the click does nothing.
    if (!m_forms || code().isEmpty())
        return;
    openSupplierCodes(*m_forms, this, code(),
                      dataset().field(QStringLiteral("PRODUTO")).asString());
}

// --- rules -------------------------------------------------------------------------------

bool Tfrmproduto_farma::sairReferencia()
{
    // An empty reference is filled in even outside editing. Unlike the auto-parts register, the
    // barcode is checked for existing products as well as new ones, and no configuration flag
    // turns this off.
    fillEmptyReference();
    if (!isEditing())
        return true;
    const QString typed = m_combocodbarra->currentText().trimmed();
    QString other;
    try {
        other = otherWithBarcode(typed);
    } catch (const db::Error &error) {
        // Unread, the barcode may be another product's: it is not taken until it is read.
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_combocodbarra->setFocus();
        return false;
    }
    // With no other product on this barcode the focus goes on to the name. A repeated one is
    // refused outright, with no offer to open the other product.
    if (other.isEmpty()) {
        m_eproduto->setFocus();
        return true;
    }
    dialogs::warning(QStringLiteral("Atenção"),
                     QStringLiteral("Já existe um produto cadastro com este código de barra! "
                                    "Verifique"));
    m_combocodbarra->setFocus();
    return false;
}

bool Tfrmproduto_farma::sairDescricao()
{
    // Only a new record is checked, so an existing product can keep a name that another one
    // shares.
    if (dataset().state() != db::DatasetState::Insert)
        return true;
    // The typed text has to reach the field before it is read. A blank name is not searched for.
    dataset().flushEdits();
    const QString name = dataset().field(QStringLiteral("PRODUTO")).asString();
    if (name.trimmed().isEmpty())
        return true;
    std::optional<ProductFound> other;
    try {
        other = sameName(name);
    } catch (const db::Error &error) {
        // A repeated name is allowed once the user agrees: the name stays, the user told.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return true;
    }
    // The name stands when no other product has it or the user accepts the repetition. Otherwise
    // the whole insert is cancelled, without moving to the product found, and false is returned.
    if (!other || askDuplicateName(*other))
        return true;
    cancelar();
    return false;
}

void Tfrmproduto_farma::sairCfop()
{
    // Needs a record being edited, to receive the choice, and a form registry to open the search.
    if (!isEditing() || !m_forms)
        return;
    // Flushed first so that a code just typed counts. With 5102 in the box the method ends at the
    // next test; the search is offered only when the field is blank.
    dataset().flushEdits();
    if (!dataset().field(QStringLiteral("IND_CFOP")).asString().trimmed().isEmpty())
        return;
    // The search window is reached through shared fields of the module: loc_sql is set for it and
    // loc_retorno1 is read after it. Without the clearing, a search closed with no choice would
    // leave the result of an earlier one to be stored as the CFOP.
    m_modulo.loc_sql = QStringLiteral(" is not null ");
    m_modulo.loc_retorno1.clear();
    m_forms->open(QStringLiteral("Tfrmxloc_cfop"), this);
    if (!m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("IND_CFOP")).setValue(m_modulo.loc_retorno1);
}

void Tfrmproduto_farma::locate()
{
    // Cleared for the same reason as in sairCfop: a leftover code would move the register to a
    // product that was not chosen. When it is still empty after the search, the current record
    // stays.
    m_modulo.loc_retorno1.clear();
    open(QStringLiteral("Tfrmxloc_produto"));
    if (!m_modulo.loc_retorno1.isEmpty())
        posicionar(m_modulo.loc_retorno1);
}

} // namespace kd::catalogue
