/*
 * Drives the sales report window from one table, kReports, whose entries settle the filters shown,
 * the template and whether several shops are read. gather clears the header and calls prepareRun,
 * which asks for the shops, turns the widgets into choices and header lines, has m_query read the
 * datasets shop by shop and copies the worked-out values into the header. The position in the
 * report list, the position in kReports and the report number given to m_query are one and the
 * same, so a new report needs the same place in all of them.
 */
#include "salesdocs/reports/tfrmlista_venda2.h"

#include "frame/branchswitch.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "registers/companies/tfrmmultiloja_selecao.h"
#include "salesdocs/reports/shopscope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace kd::salesdocs::reports {

using lookups::ReportHeader;
using lookups::ReportWindow;

using lookups::searchLookup;
using lookups::subgroupLookup;

namespace {

// Filters a report shows (step "filters of each report").
enum Shown : unsigned {
    // Each filter has a bit of its own, so a report joins them with | and variantChanged tests
    // them with &. The ABC curve has 1 + 2 + 32 = 35; 35 & 4 is 0, so its payment list is hidden.
    sCliente = 1,
    sCaixa = 2,
    sForma = 4,
    sProduto = 8,
    sGrupo = 16,
    sFornecedorMarca = 32,
    sSituacao = 64,
    sBaixados = 128,
    sOthersKeep = 1u << 31, // shows nothing new: the other filters stay as they were
};

// One entry of the report list. Its texts are plain UTF-8 literals and must be converted with tr8
// or fromUtf8 before Qt shows or compares them.
struct SalesReport
{
    // Shown in the report list and, without accents, written to the user log; the printed heading
    // is title.
    const char *name;
    const char *title;
    const char *templateName;
    // Read once per chosen shop when the window works with several shops; otherwise the current
    // shop is read once.
    bool everyShop;
    bool periodAgain; // LINHA2 rewritten "PERÍODO: start a end"
    unsigned shown;
};

// The 21 entries, in the order of combo_relatorio.
const SalesReport kReports[] = {
    {"RELAÇÃO SINTÉTICA", "RELATÓRIO DE VENDAS", "rel\\f000033.fr3", true, false,
     sCliente | sCaixa | sForma | sFornecedorMarca | sSituacao},
    {"RELAÇÃO ANALÍTICA", "RELAÇÃO DE VENDAS ANALÍTICA", "REL\\F000034.fr3", true, true,
     sCliente | sProduto | sFornecedorMarca | sSituacao},
    {"RESUMO DE VENDAS DE PRODUTOS", "RESUMO DE VENDAS DE PRODUTOS", "rel\\f000099_2.fr3", false,
     false, sCliente | sProduto | sFornecedorMarca | sSituacao | sBaixados},
    {"RELAÇÃO CUPONS-NFE", "RELAÇÃO CUPONS-NFE", "rel\\f000217.fr3", false, false,
     sCliente | sCaixa | sForma | sFornecedorMarca | sSituacao},
    {"RELATORIO DE LUCRATIVIDADE", "RELÁTORIO DE LUCRATIVIDADE - Média", "REL\\F000032b.fr3", true,
     true, sOthersKeep},
    {"RESUMO DE VENDAS POR VENDEDOR", "RESUMO DE VENDAS POR VENDEDOR", "rel\\f000037.fr3", false,
     false, sCliente | sCaixa | sForma | sFornecedorMarca},
    {"RESUMO DE VENDAS / RECEBIMENTO", "RESUMO DE VENDAS/RECEBIMENTO", "rel\\f000099_1.fr3", false,
     false, sFornecedorMarca},
    {"VENDAS / COMISSÃO", "VENDAS/COMISSÃO", "rel\\f000038.fr3", false, false,
     sCliente | sProduto | sGrupo | sFornecedorMarca},
    {"VENDAS / RECEBIMENTO", "VENDAS/RECEBIMENTO", "rel\\f000099.fr3", false, false,
     sCliente | sFornecedorMarca},
    {"CURVA ABC DE PRODUTOS", "CURVA ABC DE PRODUTOS", "rel\\f000039.fr3", false, false,
     sCliente | sCaixa | sFornecedorMarca},
    {"COMISSÃO POR VENDA A VISTA/RECEBIMENTOS", "RELATÓRIO DE COMISSÕES", "REL\\F000120.fr3",
     false, true, sCliente | sCaixa | sForma | sProduto | sGrupo | sFornecedorMarca},
    {"PRODUTOS VENDIDOS EM CONDICIONAL", "PRODUTOS VENDIDOS EM CONDICIONAL", "REL\\F000158.fr3",
     false, true, sOthersKeep},
    {"VENDAS DE PRODUTOS AGRUPADOS POR DIA", "VENDA DE PRODUTOS POR DIA", "rel\\F000183.fr3", true,
     true, sCliente | sProduto | sGrupo | sFornecedorMarca | sSituacao},
    // Named apart from the NF-e import's conference printout, which holds F000197.
    {"ESTATISTICA DE VENDAS", "ESTATISTICA DE VENDAS", "REL\\F000197_1.fr3", false, true,
     sOthersKeep},
    {"ESTATISTICA DE VENDAS POR HORA", "ESTATISTICA DE VENDAS POR HORA", "REL\\F000198.fr3", false,
     true, sOthersKeep},
    {"RELAÇÃO DE NFCE", "RELAÇÃO DE NFCE", "REL\\F000199.fr3", false, true, sOthersKeep},
    {"RELAÇÃO DE ITENS CANCELADOS", "RELAÇÃO DE ITENS CANCELADOS", "rel\\F000212.fr3", false, true,
     sOthersKeep},
    {"RELATÓRIO DE VENDAS POR GRUPOS/LINHAS", "RELATÓRIO DE VENDAS POR GRUPOS/LINHAS",
     "REL\\F000215.fr3", false, true, sOthersKeep},
    {"RELATÓRIO DE FORMAS DE PAGAMENTO", "RELATÓRIO DE FORMAS DE PAGAMENTO", "REL\\F000213.fr3",
     false, true, sOthersKeep},
    {"RELATÓRIO DE VENDAS POR GRUPOS/LINHAS DETALHADO",
     "RELATÓRIO DE VENDAS POR GRUPOS/LINHAS DETALHADO", "REL\\F000214.fr3", false, true,
     sOthersKeep},
    {"PRODUTOS MAIS VENDIDOS", "PRODUTOS MAIS VENDIDOS", "rel\\f000099_2.fr3", false, false,
     sOthersKeep},
};
// Follows the table by itself; variantChanged and prepareRun use it to keep the index within
// bounds.
constexpr int kReportCount = int(sizeof(kReports) / sizeof(kReports[0]));

// Converts a UTF-8 literal so that its accents survive; no translation is looked up.
QString tr8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

Tfrmlista_venda2::Tfrmlista_venda2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                   ShopContext shops, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_shops(std::move(shops))
    , m_query(modulo.Conexao)
{
    setWindowTitle(QStringLiteral("VENDAS | Relatórios"));
    if (QLabel *caption = labelOf(combo_relatorio()))
        caption->setText(QStringLiteral("Relatório: "));
    combo_relatorio()->addItems(reportNames());
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              searchLookup(QStringLiteral("Tfrmxloc_cliente")));
    m_vendedor = addFilterList(QStringLiteral("combo_vendedor"), QStringLiteral("Vendedor:"),
                               searchLookup(QStringLiteral("Tfrmxloc_Funcionario")));
    m_fornecedor = addFilterList(QStringLiteral("combo_fornecedor"), QStringLiteral("Fornecedor:"),
                                 searchLookup(QStringLiteral("Tfrmxloc_fornecedor")));
    m_marca = addFilterList(QStringLiteral("combo_marca"), QStringLiteral("Marca:"),
                            searchLookup(QStringLiteral("Tfrmxloc_marca")));
    m_caixa = new QSpinBox(this);
    m_caixa->setObjectName(QStringLiteral("cod_caixa"));
    // 0 stands for no register filter, and the upper limit keeps the number within the six digits
    // readFilters pads it to.
    m_caixa->setRange(0, 999999);
    m_caixa->setGroupSeparatorShown(true);
    addField(m_caixa, QStringLiteral("Caixa:"));
    m_forma = addList(QStringLiteral("combo_forma"), QStringLiteral("Forma Pgto:"),
                      SalesReportQuery::paymentForms());
    m_produto = addFilterList(QStringLiteral("combo_produto"), QStringLiteral("Produto:"),
                              searchLookup(QStringLiteral("Tfrmxloc_produto")));
    m_grupo = addFilterList(QStringLiteral("combo_grupo"), QStringLiteral("Grupo:"),
                            searchLookup(QStringLiteral("Tfrmxloc_grupo")));
    m_subgrupo = addFilterList(QStringLiteral("combo_subgrupo"), QStringLiteral("Subgrupo:"),
                               subgroupLookup(m_grupo));
    m_situacao = addList(
        QStringLiteral("COMBO_SITUACAO"), tr8("Situação:"),
        {QStringLiteral("TODAS"), QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")});
    // Created after the lists that variantChanged shows and hides, because that method takes a
    // null m_todos to mean that the window is still being built.
    m_todos = new QCheckBox(tr8("Produtos Baixados e Não Baixados"), this);
    m_todos->setObjectName(QStringLiteral("bTodos_Produtos"));
    addField(m_todos, {});
    m_serial = new QCheckBox(QStringLiteral("Produtos Com Serial"), this);
    m_serial->setObjectName(QStringLiteral("rserial"));
    addField(m_serial, {});
    addPeriod();
    enableExport();
    // The subgroup list is offered once a group is chosen.
    connect(m_grupo, &QComboBox::currentIndexChanged, this,
            [this] { showList(m_subgrupo, m_grupo->isVisible() && isActive(m_grupo)); });
    // The seller check of the commission list: told once, the report still runs.
    m_query.setSellerWithoutRate([](const QString &code) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         tr8("O vendedor com o código: ") + code
                             + tr8(" está sem comissão!\nFavor verificar!"));
    });
    // Has to come last, since it sets and shows the widgets created above.
    FormShow();
}

Tfrmlista_venda2::~Tfrmlista_venda2() = default;

QStringList Tfrmlista_venda2::reportNames()
{
    QStringList names;
    for (const SalesReport &r : kReports)
        names << tr8(r.name);
    return names;
}

// Appends the item and selects it without looking for an equal one, so choosing the same text
// twice leaves two entries.
void Tfrmlista_venda2::choose(QComboBox *combo, const QString &item)
{
    combo->addItem(item);
    combo->setCurrentIndex(combo->count() - 1);
}

const report::RowSet *Tfrmlista_venda2::rows(const QString &datasetName) const
{
    return m_query.rows(datasetName);
}

void Tfrmlista_venda2::FormShow()
{
    for (QComboBox *combo :
         {m_cliente, m_vendedor, m_fornecedor, m_marca, m_forma, m_produto, m_grupo, m_subgrupo})
        combo->setCurrentIndex(0);
    // Entry 1 is ATIVAS, so a fresh window reports active sales only.
    m_situacao->setCurrentIndex(1);
    m_caixa->setValue(0);
    combo_relatorio()->setCurrentIndex(0);
    // At first the customer, register, payment, supplier, brand and situation filters.
    for (QComboBox *combo : {m_cliente, m_forma, m_fornecedor, m_marca, m_situacao})
        showList(combo, true);
    for (QComboBox *combo : {m_produto, m_grupo, m_subgrupo})
        showList(combo, false);
    m_caixa->setVisible(true);
    m_todos->setVisible(false);
    // Called directly because setCurrentIndex sends no signal when the report list already stands
    // at 0.
    variantChanged();
    proposeBusinessDate();
}

// Puts the defaults back the first time the window is shown, so choices set between construction
// and that moment are lost. Later shows, as after hiding the window, keep what the user chose.
void Tfrmlista_venda2::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    ReportWindow::showEvent(event);
}

void Tfrmlista_venda2::variantChanged()
{
    if (!m_todos)
        return; // the list is being filled while the window is built
    const int index = combo_relatorio()->currentIndex();
    // Hidden before the early return, so this is the one change made for a report marked
    // sOthersKeep. The hidden list keeps its choice, and readFilters still passes its index on.
    showList(m_situacao, false);
    if (index < 0 || index >= kReportCount || (kReports[index].shown & sOthersKeep))
        return;
    const unsigned shown = kReports[index].shown;
    // The register field is a spin box, not a list, so its caption is found by object name and
    // switched separately.
    auto caixaLabel = findChild<QLabel *>(QStringLiteral("lcod_caixa"));
    showList(m_cliente, shown & sCliente);
    m_caixa->setVisible(shown & sCaixa);
    if (caixaLabel)
        caixaLabel->setVisible(shown & sCaixa);
    showList(m_forma, shown & sForma);
    showList(m_produto, shown & sProduto);
    showList(m_grupo, shown & sGrupo);
    // Needs both a report that filters by group and a group already chosen, the same rule the
    // group list's signal applies.
    showList(m_subgrupo, (shown & sGrupo) && isActive(m_grupo));
    showList(m_fornecedor, shown & sFornecedorMarca);
    showList(m_marca, shown & sFornecedorMarca);
    showList(m_situacao, shown & sSituacao);
    m_todos->setVisible(shown & sBaixados);
}

ReportWindow::Run Tfrmlista_venda2::gather()
{
    header().clear();
    return prepareRun();
}

// Gives the shops to read. Without multiloja there is a single entry that prepareRun does not look
// at; with it, the user's selection, which may be empty when confirmed with no shop.
QStringList Tfrmlista_venda2::shopsOfRun()
{
    if (!m_shops.multiloja)
        return {QString()};
    frame::BranchSwitch branches(modulo(), m_shops.folder.isEmpty() ? frame::branchFolder()
                                                                    : m_shops.folder);
    companies::Tfrmmultiloja_selecao selection(branches, m_shops.names, m_shops.cnpjs,
                                               m_shops.current, this);
    db::Dataset none(modulo().Conexao);
    selection.AddQuery(none, frame::tdtler);
    // A runner, when set, drives the dialog in place of the modal exec(), and its outcome is then
    // taken from result().
    const int result = m_shopRunner ? (m_shopRunner(selection), selection.result())
                                    : selection.exec();
    if (result != QDialog::Accepted) {
        // Closed without "F2 | Gravar": the current shop alone.
        return {m_shops.cnpjs.value(m_shops.current)};
    }
    const QStringList chosen = selection.multiloja_cnpjs_sel();
    // Reached only after a confirmed selection, so closing the dialog leaves the stored one as it
    // was.
    if (m_shops.storeSelection)
        m_shops.storeSelection(chosen);
    return chosen;
}

SalesReportChoices Tfrmlista_venda2::readFilters()
{
    SalesReportChoices f;
    // The list index is passed on as the code itself: TODAS 0, ATIVAS 1, CANCELADAS 2. Reordering
    // the list would change which sales are read.
    f.situacao = m_situacao->currentIndex();
    f.first = DateEdit1()->date();
    f.last = DateEdit2()->date();
    f.baixados = m_todos->isChecked();
    f.serial = m_serial->isChecked();
    ReportHeader &h = header();
    // Taken in this order, so that later texts replace earlier ones in the same line.
    if (isActive(m_produto)) {
        f.produto = filterCode(m_produto);
        h.setLine(5, h.line(5) + QStringLiteral("PRODUTO: ") + m_produto->currentText());
    }
    if (isActive(m_cliente)) {
        f.cliente = filterCode(m_cliente);
        h.setLine(3, QStringLiteral("CLIENTE: ") + m_cliente->currentText());
    }
    if (isActive(m_vendedor)) {
        f.vendedor = filterCode(m_vendedor);
        h.setLine(4, QStringLiteral("VENDEDOR: ") + m_vendedor->currentText());
    }
    if (isActive(m_fornecedor)) {
        f.fornecedor = filterCode(m_fornecedor);
        h.setLine(4, QStringLiteral("FORNECEDOR: ") + m_fornecedor->currentText());
    }
    if (isActive(m_marca)) {
        f.marca = filterCode(m_marca);
        h.setLine(4, QStringLiteral("MARCA: ") + m_marca->currentText());
    }
    if (m_caixa->value() != 0) {
        // The code is compared as six-digit text, so 12 becomes 000012. The header line uses the
        // field's own text instead, which may carry group separators.
        f.caixa = QString::number(m_caixa->value()).rightJustified(6, QLatin1Char('0'));
        h.setLine(5, QStringLiteral("CAIXA ") + m_caixa->text() + QStringLiteral("   "));
    }
    const int form = m_forma->currentIndex();
    // Entry 0 is TODAS and sets no filter; nor does an entry past the known forms, such as one
    // appended by choose().
    if (form > 0 && form < SalesReportQuery::paymentForms().size()) {
        f.form = form;
        // Asks whether the list would show with the window open, so the answer does not depend on
        // the window itself being on screen.
        f.formShown = m_forma->isVisibleTo(this);
        h.setLine(6, QStringLiteral("FORMA DE PAGAMENTO: ") + m_forma->currentText());
    }
    if (isActive(m_grupo)) {
        f.grupo = filterCode(m_grupo);
        h.setLine(7, QStringLiteral("GRUPO: ") + m_grupo->currentText());
    }
    h.setLine(2, tr8("PERÍODO: ") + periodStart() + QStringLiteral(" A ") + periodEnd());
    return f;
}

ReportWindow::Run Tfrmlista_venda2::prepareRun()
{
    // With nothing chosen the index is -1, which becomes 0, the first report.
    const int index = std::clamp(combo_relatorio()->currentIndex(), 0, kReportCount - 1);
    const SalesReport &entry = kReports[index];
    const QStringList shops = shopsOfRun();
    SalesReportChoices f = readFilters();
    ReportHeader &h = header();
    const QString situacaoLine = tr8("  SITUAÇÃO: ") + m_situacao->currentText();

    Run run;
    run.title = tr8(entry.title);
    run.templateName = QString::fromUtf8(entry.templateName);
    run.userLog = QStringLiteral("Abriu Relatorio Vendas - ")
                  + text::RemoveAcentos(tr8(entry.name));
    switch (Entry(index)) {
    case Sintetica:
        // Appended, not set, so a product or register already named stays: register 12 gives
        // "CAIXA 12" followed by "SITUAÇÃO: ATIVAS" on one line.
        h.setLine(5, h.line(5) + situacaoLine);
        // A chosen payment form switches the synthetic report to a template of its own.
        if (f.form != 0)
            run.templateName = QStringLiteral("rel\\F000033_2.fr3");
        break;
    case Analitica:
        // A year of items is read with the columns the template prints.
        f.salePrinted = fieldsPrinted(run.templateName, QStringLiteral("fsvenda"));
        f.itemPrinted = fieldsPrinted(run.templateName, QStringLiteral("fsvenda_produto2"));
        break;
    case CuponsNfe:
        h.setLine(5, h.line(5) + situacaoLine);
        break;
    case ProdutosPorDia:
        h.setLine(5, h.line(5) + situacaoLine);
        if (f.grupo)
            h.setLine(7, QStringLiteral("SUBGRUPO: ") + m_grupo->currentText());
        break;
    default:
        break;
    }

    // The reports over every shop read each chosen one in turn, the others the current one;
    // with several shops but the selection confirmed with none, nothing is read.
    const auto eachShop = [&](const std::function<void()> &read) {
        // The read then runs once, on the shop the connections already stand on, and no guard is
        // needed.
        if (!entry.everyShop || !m_shops.multiloja) {
            read();
            return;
        }
        if (shops.isEmpty())
            return;
        frame::BranchSwitch branches(modulo(), m_shops.folder.isEmpty() ? frame::branchFolder()
                                                                        : m_shops.folder);
        // Declared after branches, which it refers to, so it is destroyed first and can still
        // switch back when a read throws.
        CurrentShopGuard guard(branches);
        for (const QString &cnpj : shops) {
            guard.switchTo(cnpj);
            read();
        }
        guard.restore();
    };
    m_query.read(Entry(index), f, eachShop);
    // These values exist only once the read is done, and must be in the header before byHour is
    // given its rows.
    for (auto it = m_query.values().cbegin(); it != m_query.values().cend(); ++it)
        h.setValue(it.key(), it.value());
    const QString period = tr8("PERÍODO: ") + periodStart() + QStringLiteral(" a ") + periodEnd();
    if (index == EstatisticaHora) {
        // Title and period are set before the call because byHour takes the header rows as they
        // stand at that moment.
        h.setLine(1, run.title);
        h.setLine(2, period);
        m_query.byHour(h.rows());
    }
    // Collected after byHour, and as pointers: the rows stay in m_query, which must live until the
    // run is printed.
    run.datasets = m_query.datasets();
    if (entry.periodAgain || index == EstatisticaHora)
        h.setLine(2, period);
    return run;
}

} // namespace kd::salesdocs::reports
