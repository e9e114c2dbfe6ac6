/*
 * Builds the filter window of the product reports and turns its state into a report run. The
 * position in the report list selects an entry of the report table, and that entry's enables bits
 * tell variantChanged which filters to open. prepareRun reads the filters into choices and header
 * lines, lets m_query read the data, adds the query's own lines and values to the header and
 * returns title, template and datasets. List, table and ProductReport enum must keep the same
 * order, since one index serves all three.
 */
#include "stock/reports/tfrmlista_produto2.h"

#include "frame/datamodule.h"
#include "platform/text/text.h"
#include "stock/reports/productreports.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace kd::stock::reports {

using lookups::ReportHeader;
using lookups::ReportWindow;

namespace {

QString tr8(const char *text)
{
    return QString::fromUtf8(text);
}

// Fills in just the search window's class name and leaves the other members empty.
lookups::FilterLookup searchIn(const char *className)
{
    return {QString::fromLatin1(className), nullptr, {}, {}};
}

} // namespace

Tfrmlista_produto2::Tfrmlista_produto2(frame::Tfrmmodulo &modulo,
                                       lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_query(modulo.Conexao, modulo.econexao2)
{
    setWindowTitle(tr8(" Relatório de Produtos"));
    if (QLabel *caption = labelOf(combo_relatorio()))
        caption->setText(tr8("Relatório: "));
    // Filling the list can already call variantChanged while the filters below are still null; its
    // m_bar test catches that.
    combo_relatorio()->addItems(reportNames());
    m_produto = addFilterList(QStringLiteral("combo_produto"), QStringLiteral("Produto:"),
                              searchIn("Tfrmxloc_produto"));
    m_grupo = addFilterList(QStringLiteral("combo_grupo"), QStringLiteral("Grupo:"),
                            searchIn("Tfrmxloc_grupo"));
    // The look-up is given the group list, so m_grupo has to be created before this line.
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
    // Set by hand, because variantChanged does nothing until m_bar exists.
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
    // The period starts hidden and disabled, and opens when a report with the ePeriodo bit is
    // chosen.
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

    // Created after the controls that variantChanged touches, because a non-null m_bar is its sign
    // that they all exist. A control it uses must not be created below this line.
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setMaximumHeight(8);
    m_bar->setTextVisible(false);
    addField(m_bar, {});
    m_query.setProgress([this](int done, int total) {
        // Qt shows a busy animation for a range of 0 to 0, so a total of 0 is raised to 1.
        m_bar->setRange(0, std::max(1, total));
        m_bar->setValue(done);
    });
    enableExport();
    // Fits a 1366×768 screen with room to spare.
    resize(560, 600);
}

Tfrmlista_produto2::~Tfrmlista_produto2() = default;

// Lists the names in table order, which is what makes a list position a valid index for
// productReport.
QStringList Tfrmlista_produto2::reportNames()
{
    QStringList names;
    for (int i = 0; i < kProductReportCount; ++i)
        names << tr8(productReport(i).name);
    return names;
}

// Appends without looking for a duplicate, so the new entry is the last one and count - 1 selects
// it.
void Tfrmlista_produto2::choose(QComboBox *combo, const QString &item)
{
    combo->addItem(item);
    combo->setCurrentIndex(combo->count() - 1);
}

const report::RowSet *Tfrmlista_produto2::rows(const QString &datasetName) const
{
    return m_query.rows(datasetName);
}

// Order, type, CST and situation are not among the lists reset here and keep what they show.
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
    // A show event comes each time the window reappears; the flag keeps later ones from resetting
    // the user's filters.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    ReportWindow::showEvent(event);
}

// A typed 10 is stored as 0.1 in m_juros, which readFilters passes on. The panel then stays hidden
// until variantChanged shows it again.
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
    // A bit mask: a filter is open when its bit is set, and order, type and situation share
    // eOrdem. The subgroup list has no bit here and is left as it is.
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
    // The label sits inside m_grem, so it is seen only if the entry has ePeriodo as well.
    m_ltext_remarcado->setVisible(on & eResumo);
    if (on & eResumo)
        m_ltext_remarcado->setText(QStringLiteral("Resumo Fiscal:"));
    for (QComboBox *combo : {m_ordem, m_tipo, m_situacao})
        combo->setEnabled(on & eOrdem);
    m_estoque->setEnabled(on & eEstoque);
}

ProductReportChoices Tfrmlista_produto2::readFilters()
{
    ProductReportChoices f;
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
        // The code is the first three characters: an entry "060 TEXT" gives "060".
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
    f.juros = m_juros;
    return f;
}

// prepareRun only sets header lines; without the clearing, the line of a filter that is no longer
// active would remain from the run before.
ReportWindow::Run Tfrmlista_produto2::gather()
{
    header().clear();
    return prepareRun();
}

ReportWindow::Run Tfrmlista_produto2::prepareRun()
{
    // currentIndex is -1 when nothing is selected; the clamp turns that into the first report.
    const int position = std::clamp(combo_relatorio()->currentIndex(), 0, kProductReportCount - 1);
    const ProductReportEntry &entry = productReport(position);
    Run run;
    run.title = tr8(entry.title);
    run.templateName = QString::fromUtf8(entry.file);
    run.userLog = QStringLiteral("Abriu Relatorio Produtos - ")
                  + text::RemoveAcentos(tr8(entry.name));
    ProductReportChoices choices = readFilters();
    // This report alone is told which fsproduto fields its template prints; for the others,
    // printed keeps its default.
    if (position == SugestaoCompras)
        choices.printed = fieldsPrinted(run.templateName, QStringLiteral("fsproduto"));
    m_query.read(ProductReport(position), choices);
    m_bar->reset();
    // These come after readFilters, so a query line with the same number replaces the filter's
    // line.
    for (auto it = m_query.lines().cbegin(); it != m_query.lines().cend(); ++it)
        header().setLine(it.key(), it.value());
    for (auto it = m_query.values().cbegin(); it != m_query.values().cend(); ++it)
        header().setValue(it.key(), it.value());
    run.datasets = m_query.datasets();
    return run;
}

} // namespace kd::stock::reports
