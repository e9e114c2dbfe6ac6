/*
 * Lists what the members of one agreement owe up to a base date, and starts the closing and two
 * printed reports from there. chooseAgreement finds the agreement, takeAgreement keeps its code
 * and sets the base date, and load runs the queries into row sets held by the window. The grids
 * and extrato read those row sets, so moving between members or sales costs no query; resumo runs
 * a query of its own. fechamento hands a copy of the open instalments to the payment form, which
 * has load run again once the settlement is committed. While m_code is empty, no closing or report
 * starts.
 */
#include "receivables/tfrmconvenio_receber.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "receivables/formparts.h"
#include "receivables/tfrmxloc_convenio.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/cash/currentregister.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

// The number of columns comes from the captions, and fillGrid later fills by position, so the
// captions here and the column names given there must keep the same order.
QTableWidget *listGrid(QWidget *parent, const QString &name, const QStringList &captions)
{
    auto *grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

// The type the database returned picks the format: a double gets two decimals, quantities
// included, a date loses its time of day, and anything else is shown as trimmed text. A null date
// ends as an empty cell, since an invalid QDate formats to an empty string.
QString cellText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return text::formatFloat(QStringLiteral("###,###,##0.00"), v.toDouble());
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString().trimmed();
}

// The rows of the set that pass the test, in the grid, by the columns given.
void fillGrid(QTableWidget *grid, const report::RowSet &rows, const QStringList &columns,
              const std::function<bool(int row)> &keep = {})
{
    // The old rows go first, which also drops the grid's current cell; a caller that wants to keep
    // the position has to read it before calling.
    grid->setRowCount(0);
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (keep && !keep(r))
            continue;
        // The target row is counted apart from the source row because rejected rows leave no gap:
        // if keep refuses row 1 of rows 0, 1 and 2, source row 2 lands in grid row 1.
        const int at = grid->rowCount();
        grid->insertRow(at);
        for (int c = 0; c < columns.size(); ++c)
            grid->setItem(at, c, new QTableWidgetItem(cellText(rows.at(r, columns[c]))));
    }
}

void readInto(report::RowSet &rows, QSqlQuery &query)
{
    rows = report::RowSet::fromQuery(query);
}

// An item of the members' sales: the stock movement with the product name (service-order
// sales, code 9, are left out).
const char *const kItemColumns
    = "M.CODCLIENTE, C.NOME, C.CODCONVENIO, M.CODNOTA, M.DATA, M.CODPRODUTO, P.PRODUTO, "
      "M.QTDE, M.UNITARIO, M.UNIDADE, M.DESCONTO, M.ACRESCIMO, M.TOTAL";

} // namespace

// Builds the widgets and connects them but runs no query; the grids stay empty until
// chooseAgreement has set m_code.
Tfrmconvenio_receber::Tfrmconvenio_receber(frame::Tfrmmodulo &modulo, AgreementServices services,
                                           QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("Tfrmconvenio_receber"));
    setWindowTitle(QStringLiteral("CONTAS RECEBER | Convênio"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    m_locconvenio = new QLineEdit(this);
    m_locconvenio->setObjectName(QStringLiteral("locconvenio"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setReadOnly(true);
    m_edit2->setMaximumWidth(90);
    m_edata = new QDateEdit(this);
    m_edata->setObjectName(QStringLiteral("edata"));
    m_edata->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edata->setDate(m_services.today ? m_services.today() : QDate::currentDate());
    header->addWidget(new QLabel(QStringLiteral("CONVÊNIO:"), this));
    header->addWidget(m_locconvenio, 1);
    header->addWidget(new QLabel(QStringLiteral("CÓDIGO:"), this));
    header->addWidget(m_edit2);
    header->addWidget(new QLabel(QStringLiteral("DATA BASE:"), this));
    header->addWidget(m_edata);
    layout->addLayout(header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *summaryPage = new QWidget(m_pages);
    auto *summaryLayout = new QVBoxLayout(summaryPage);
    m_grid = listGrid(
        summaryPage, QStringLiteral("grid"),
        {QStringLiteral("CODIGO"), QStringLiteral("CLIENTE CONVENIADO"), QStringLiteral("TOTAL")});
    m_footer = new QLabel(summaryPage);
    m_footer->setObjectName(QStringLiteral("lrodape"));
    summaryLayout->addWidget(m_grid, 2);
    summaryLayout->addWidget(m_footer);
    summaryLayout->addWidget(new QLabel(QStringLiteral("VENDAS/PRESTAÇÕES"), summaryPage));
    m_sales = listGrid(summaryPage, QStringLiteral("gvendas"),
                       {QStringLiteral("VENDA/Nº"), QStringLiteral("DATA COMPRA"),
                        QStringLiteral("DATA VENCIMENTO"), QStringLiteral("VALOR - R$")});
    summaryLayout->addWidget(m_sales, 1);
    // Shared by three grids. The order matches itemColumns in showMember and, after CLIENTE and
    // DATA, the column list load uses for gprodutos3; a caption moved here has to move in both.
    const QStringList itemCaptions{QStringLiteral("CÓDIGO"),     QStringLiteral("PRODUTO"),
                                   QStringLiteral("QTDE."),      QStringLiteral("UNITÁRIO-R$"),
                                   QStringLiteral("UND."),       QStringLiteral("DESC.-R$"),
                                   QStringLiteral("ACRESC.-R$"), QStringLiteral("TOTAL-R$")};
    m_saleItems = listGrid(summaryPage, QStringLiteral("gitens_venda"), itemCaptions);
    summaryLayout->addWidget(m_saleItems, 1);
    summaryLayout->addWidget(new QLabel(QStringLiteral("PRODUTOS - TODOS"), summaryPage));
    m_memberItems = listGrid(summaryPage, QStringLiteral("gprodutos"), itemCaptions);
    summaryLayout->addWidget(m_memberItems, 1);
    m_pages->addTab(summaryPage, QStringLiteral(" RESUMO POR CLIENTE "));
    m_itemsGrid = listGrid(m_pages, QStringLiteral("gprodutos3"),
                           QStringList{QStringLiteral("CLIENTE"), QStringLiteral("DATA")}
                               + itemCaptions);
    m_pages->addTab(m_itemsGrid, QStringLiteral("RELAÇÃO DE PRODUTOS"));
    layout->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    keyButton(this, buttons, QStringLiteral("bfechamento"), QStringLiteral("F2 | Fechamento"),
              QKeySequence(Qt::Key_F2), [this] { fechamento(); });
    keyButton(this, buttons, QStringLiteral("bextrato"), QStringLiteral("F3 | Extrato"),
              QKeySequence(Qt::Key_F3), [this] { extrato(); });
    keyButton(this, buttons, QStringLiteral("bresumo"), QStringLiteral("F4 | Resumo"),
              QKeySequence(Qt::Key_F4), [this] { resumo(); });
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bsair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(sair);
    layout->addLayout(buttons);

    connect(m_locconvenio, &QLineEdit::returnPressed, this, [this] { chooseAgreement(); });
    // Without a chosen agreement there is nothing to reload. A date set by code does not emit
    // editingFinished, which is why takeAgreement calls load itself.
    connect(m_edata, &QDateEdit::editingFinished, this, [this] {
        if (!m_code.isEmpty())
            load();
    });
    // Both grids lead to showMember: a new member changes the sales and both goods lists, a new
    // sale changes the goods of that sale.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showMember(); });
    connect(m_sales, &QTableWidget::currentCellChanged, this, [this] { showMember(); });
}

QDate Tfrmconvenio_receber::baseDate() const
{
    return m_edata->date();
}

// Matches the typed text, in upper case, against the start of the upper-case name, so "coop" finds
// "Cooperativa". An empty field becomes the pattern "%" and matches every agreement that has a
// name. No match warns, one match is taken directly, and more open the look-up with the typed
// text.
bool Tfrmconvenio_receber::chooseAgreement()
{
    const QString typed = m_locconvenio->text().trimmed();
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("SELECT CODIGO, NOME, DIA_FECHAMENTO, CNPJ FROM C000071 "
                                          "WHERE UPPER(NOME) LIKE ? ORDER BY NOME"),
                           {typed.toUpper() + QLatin1Char('%')});
    QList<QStringList> found;
    // Two rows are enough to tell none, one and several apart; the look-up does the full listing
    // itself.
    while (q.next() && found.size() < 2)
        found << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString()};
    if (found.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Convênio não encontrado!"));
        return false;
    }
    if (found.size() == 1) {
        // A direct hit leaves its data in the same shared fields the look-up path reads.
        // loc_retorno4 matters later: fechamento takes the agreement's CNPJ from it.
        m_modulo.loc_retorno2 = found[0][1];
        m_modulo.loc_retorno3 = found[0][2];
        m_modulo.loc_retorno4 = found[0][3];
        takeAgreement(found[0][0], found[0][1], found[0][2]);
        return true;
    }
    // An empty loc_retorno1 after exec is the sign that nothing was chosen. Without this clearing,
    // the code left by an earlier look-up would be taken as the answer.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    m_modulo.loc_retorno3.clear();
    m_modulo.loc_sql = typed;
    Tfrmxloc_convenio look(m_modulo, this);
    look.exec();
    if (m_modulo.loc_retorno1.isEmpty())
        return false;
    takeAgreement(m_modulo.loc_retorno1, m_modulo.loc_retorno2, m_modulo.loc_retorno3);
    m_grid->setFocus();
    return true;
}

// m_code and the base date must both be in place before load, which reads them. A closing day that
// is blank or no number reaches agreementBaseDate as 0, because toInt answers 0 for it.
void Tfrmconvenio_receber::takeAgreement(const QString &code, const QString &name,
                                         const QString &closingDay)
{
    m_code = code;
    m_name = name;
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    m_edata->setDate(agreementBaseDate(closingDay.trimmed().toInt(), today));
    m_locconvenio->setText(name);
    m_edit2->setText(code);
    load();
}

// Replaces every row set first and touches the grids afterwards. The order matters because a
// change of the current cell in the members' grid runs showMember, which reads m_summary,
// m_receber and m_goods and must find them from the same load.
void Tfrmconvenio_receber::load()
{
    db::Connection &c = m_modulo.Conexao;
    const QDate base = baseDate();
    // The limit is the midnight after the base date, compared with "<", so that the whole base day
    // counts even when DATA_EMISSAO carries a time. For base date 10/05 the limit is 11/05 00:00:
    // an instalment issued on 10/05 at 18:30 is in, one issued on 11/05 at 00:00 is out.
    const QVariant until = base.addDays(1).startOfDay();
    // The inner join leaves out members without an open instalment in the range, so each row is a
    // member who owes something, with the sum of the current values.
    QSqlQuery summary = db::exec(
        c,
        QStringLiteral("SELECT C.CODIGO, C.NOME, C.CODCONVENIO, SUM(R.VALOR_ATUAL) AS TOTAL "
                       "FROM C000007 C JOIN C000049 R ON R.CODCLIENTE = C.CODIGO "
                       "WHERE C.CODCONVENIO = ? AND R.SITUACAO = 1 AND R.TIPO = 'CONVENIO' "
                       "AND R.DATA_EMISSAO < ? GROUP BY C.CODIGO, C.NOME, C.CODCONVENIO "
                       "ORDER BY C.NOME"),
        {m_code, until});
    readInto(m_summary, summary);
    QSqlQuery receber = db::exec(
        c,
        QStringLiteral("SELECT R.CODIGO, R.CODCLIENTE, R.CODVENDA, R.DOCUMENTO, R.DATA_EMISSAO, "
                       "R.DATA_VENCIMENTO, R.VALOR_ATUAL FROM C000049 R "
                       "JOIN C000007 C ON C.CODIGO = R.CODCLIENTE WHERE C.CODCONVENIO = ? "
                       "AND R.SITUACAO = 1 AND R.TIPO = 'CONVENIO' ORDER BY R.DATA_VENCIMENTO"),
        {m_code});
    readInto(m_receber, receber);
    // Each sale's items once, however many of its instalments are open.
    QSqlQuery items = db::exec(
        c,
        QStringLiteral("SELECT ") + QLatin1String(kItemColumns)
            + QStringLiteral(", 1 AS SITUACAO, (SELECT MIN(R.DOCUMENTO) FROM C000049 R "
                             "WHERE R.CODVENDA = M.CODNOTA AND R.CODCLIENTE = M.CODCLIENTE "
                             "AND R.SITUACAO = 1) AS DOCUMENTO "
                             "FROM C000032 M JOIN C000007 C ON C.CODIGO = M.CODCLIENTE "
                             "LEFT JOIN C000025 P ON P.CODIGO = M.CODPRODUTO "
                             "WHERE C.CODCONVENIO = ? AND M.MOVIMENTO <> 9 AND EXISTS "
                             "(SELECT 1 FROM C000049 R WHERE R.CODVENDA = M.CODNOTA "
                             "AND R.CODCLIENTE = M.CODCLIENTE AND R.SITUACAO = 1) "
                             "ORDER BY M.CODCLIENTE, M.DATA, M.CODIGO"),
        {m_code});
    readInto(m_items, items);
    // Unlike the items above, these are not tied to an open instalment. showMember filters them in
    // memory twice, once for the selected sale and once for the whole member.
    QSqlQuery goods = db::exec(
        c,
        QStringLiteral("SELECT ") + QLatin1String(kItemColumns)
            + QStringLiteral(" FROM C000032 M JOIN C000007 C ON C.CODIGO = M.CODCLIENTE "
                             "LEFT JOIN C000025 P ON P.CODIGO = M.CODPRODUTO "
                             "WHERE C.CODCONVENIO = ? AND M.MOVIMENTO <> 9 "
                             "ORDER BY M.DATA, M.CODIGO"),
        {m_code});
    readInto(m_goods, goods);
    // These are the instalments a closing settles. They come from their own call, apart from the
    // summed rows of the grid, and fechamento checks both before it goes on.
    m_lines = openAgreementReceivables(c, m_code, base);

    fillGrid(m_grid, m_summary,
             {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("TOTAL")});
    double total = 0;
    for (int r = 0; r < m_summary.rowCount(); ++r)
        total += m_summary.at(r, QStringLiteral("TOTAL")).toDouble();
    m_footer->setText(QString::number(m_summary.rowCount()) + QStringLiteral(" cliente(s)   ")
                      + text::formatFloat(QStringLiteral("###,###,##0.00"), total));
    fillGrid(m_itemsGrid, m_items,
             {QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("CODPRODUTO"),
              QStringLiteral("PRODUTO"), QStringLiteral("QTDE"), QStringLiteral("UNITARIO"),
              QStringLiteral("UNIDADE"), QStringLiteral("DESCONTO"), QStringLiteral("ACRESCIMO"),
              QStringLiteral("TOTAL")});
    // Selecting the first member already runs showMember when the current cell changes. The call
    // below is still needed for an empty summary, where no cell can be selected and the detail
    // grids have to be emptied.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    showMember();
}

// Rebuilds the three detail grids from the row sets in memory. The member is read from m_summary
// at the grid's current row, which works because load fills that grid without a filter, row for
// row. With no current row the member is empty and all three grids end up empty.
void Tfrmconvenio_receber::showMember()
{
    const int row = m_grid->currentRow();
    const QString member = row >= 0 && row < m_summary.rowCount()
                               ? m_summary.at(row, QStringLiteral("CODIGO")).toString()
                               : QString();
    const QStringList itemColumns{QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"),
                                  QStringLiteral("QTDE"),       QStringLiteral("UNITARIO"),
                                  QStringLiteral("UNIDADE"),    QStringLiteral("DESCONTO"),
                                  QStringLiteral("ACRESCIMO"),  QStringLiteral("TOTAL")};
    // Runs parallel to the rows of gvendas: the filter below appends the CODVENDA of each row it
    // keeps, so sales[i] belongs to grid row i. The grid shows the instalment's CODIGO instead, so
    // the sale cannot be read back from its cells.
    QStringList sales;
    // The test for an empty member keeps rows with a blank CODCLIENTE from matching when nobody is
    // selected.
    const auto ofMember = [&](const report::RowSet &rows, int r) {
        return !member.isEmpty() && rows.at(r, QStringLiteral("CODCLIENTE")).toString() == member;
    };
    // Refilling gvendas and setting its current cell would emit currentCellChanged, which is
    // connected to this very method; blocking its signals stops the method from calling itself.
    QSignalBlocker block(m_sales);
    // Read before fillGrid, which clears the current cell along with the rows.
    const int saleRow = m_sales->currentRow();
    fillGrid(m_sales, m_receber,
             {QStringLiteral("CODIGO"), QStringLiteral("DATA_EMISSAO"),
              QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("VALOR_ATUAL")},
             [&](int r) {
                 if (!ofMember(m_receber, r))
                     return false;
                 sales << m_receber.at(r, QStringLiteral("CODVENDA")).toString();
                 return true;
             });
    // The position is kept by row number, not by sale. With row 2 remembered, a list of three
    // sales selects row 2 again, while a list of two leaves no current row and the goods shown
    // fall back to the first sale.
    if (saleRow >= 0 && saleRow < m_sales->rowCount())
        m_sales->setCurrentCell(saleRow, 0);
    // value answers an empty string when the index is outside the list, so a member without sales
    // gives an empty sale, and the filter below then keeps no goods.
    const QString sale = m_sales->currentRow() >= 0 ? sales.value(m_sales->currentRow())
                                                    : sales.value(0);
    fillGrid(m_saleItems, m_goods, itemColumns, [&](int r) {
        return ofMember(m_goods, r) && !sale.isEmpty()
               && m_goods.at(r, QStringLiteral("CODNOTA")).toString() == sale;
    });
    fillGrid(m_memberItems, m_goods, itemColumns, [&](int r) { return ofMember(m_goods, r); });
}

// The checks run in a fixed order, and each one ends the closing: an agreement is chosen, the
// cashier is authorised, the cash register is open, and there is something to settle. Only then is
// the payment form created.
void Tfrmconvenio_receber::fechamento()
{
    if (m_code.isEmpty())
        return;
    // A missing autentica_caixa counts as a refusal, so a frame that does not supply it cannot
    // close an agreement.
    if (!m_services.autentica_caixa
        || !m_services.autentica_caixa(this, QStringLiteral("Recebimento"), 0)) {
        dialogs::error(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
        return;
    }
    if (!cash::CurrentRegister(m_modulo).isOpen()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return;
    }
    double total = 0;
    for (int r = 0; r < m_summary.rowCount(); ++r)
        total += m_summary.at(r, QStringLiteral("TOTAL")).toDouble();
    // The sum of doubles is compared as Money rather than raw. Both tests are needed because the
    // total comes from m_summary and the instalments from m_lines, which are read separately.
    if (text::Money(total) <= text::Money() || m_lines.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Não Há Contas de Convênio na Faixa de Data Base "
                                        "Vencidas! Favor verificar..."));
        return;
    }
    // The form works on its own copy of the lines. That is what allows the reload below to replace
    // m_lines while the form is still open.
    AgreementPayment payment;
    payment.agreementName = m_name;
    payment.agreementCnpj = m_modulo.loc_retorno4;
    payment.lines = m_lines;
    Tfrmconvenio_pgto pgto(m_modulo, m_services, payment, this);
    pgto.setAfterSettled([this] { load(); });
    // Has to come before exec, which blocks until the form is closed.
    if (m_paymentHook)
        m_paymentHook(pgto);
    pgto.exec();
}

// Common path of both reports: finds the template, registers the issuer, the header lines and the
// caller's row sets, then loads, prepares and shows. The row sets are passed as pointers and must
// outlive the call, so the callers pass members of the window. False means that the template was
// not found or that loading or preparing failed, each after an error message.
bool Tfrmconvenio_receber::preview(const QString &templateName, const QString &title,
                                   const QList<QPair<QString, report::RowSource *>> &datasets)
{
    const QString path = report::findTemplate(m_services.programFolder, templateName);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), report::missingTemplateMessage(templateName));
        return false;
    }
    lookups::ReportHeader header;
    report::Report printout;
    db::Dataset &issuer = *m_modulo.qremitente;
    // The issuer's dataset belongs to the shared module. It is opened only when still closed and
    // is left open afterwards; if it was open already, its position is not touched.
    if (!issuer.isOpen()) {
        issuer.open();
        issuer.first();
    }
    report::DatasetSource issuerRows(issuer);
    printout.setDataset(QStringLiteral("fxemitente"), &issuerRows);
    header.setLine(1, title);
    header.setLine(2, QStringLiteral("Data Base do Fechamento: ")
                          + baseDate().toString(QStringLiteral("dd/MM/yyyy")));
    header.setLine(3, m_name);
    printout.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    for (const auto &[name, rows] : datasets)
        printout.setDataset(name, rows);
    // prepare runs only after a successful load, and errorString gives the reason for whichever of
    // the two failed.
    if (!printout.load(path) || !printout.prepare()) {
        dialogs::error(QStringLiteral("Erro"), printout.errorString());
        return false;
    }
    if (m_services.preview)
        m_services.preview(printout);
    else
        printout.showPreview(this);
    return true;
}

// Prints the row sets of the last load without querying again, so the statement shows the same
// data as the window.
bool Tfrmconvenio_receber::extrato()
{
    if (m_code.isEmpty())
        return false;
    return preview(QStringLiteral("rel\\f000087.fr3"),
                   QStringLiteral("CONVÊNIO - Extrato de Débito"),
                   {{QStringLiteral("fscliente"), &m_summary},
                    {QStringLiteral("fscontasreceber"), &m_receber},
                    {QStringLiteral("fsproduto"), &m_items}});
}

bool Tfrmconvenio_receber::resumo()
{
    // The agreement code comes from the selected member's row, or from m_code when no row is
    // selected. Without either there is nothing to print.
    const int row = m_grid->currentRow();
    const QString agreement = row >= 0 && row < m_summary.rowCount()
                                  ? m_summary.at(row, QStringLiteral("CODCONVENIO")).toString()
                                  : m_code;
    if (agreement.isEmpty())
        return false;
    // Adds up the instalments that share document, sale, issue date and member: two of 50.00 that
    // agree in all four print as one line of 100.00. The date limit is again the midnight after
    // the base date.
    QSqlQuery q = db::exec(
        m_modulo.Conexao,
        QStringLiteral("SELECT R.DOCUMENTO, R.CODVENDA, R.DATA_EMISSAO, R.CODCLIENTE, C.NOME, "
                       "SUM(R.VALOR_ATUAL) AS TOTAL FROM C000049 R "
                       "JOIN C000007 C ON C.CODIGO = R.CODCLIENTE WHERE C.CODCONVENIO = ? "
                       "AND R.SITUACAO = 1 AND R.DATA_EMISSAO < ? "
                       "GROUP BY R.DOCUMENTO, R.CODVENDA, R.DATA_EMISSAO, R.CODCLIENTE, C.NOME "
                       "ORDER BY C.NOME, R.DATA_EMISSAO"),
        {agreement, baseDate().addDays(1).startOfDay()});
    // Kept in a member rather than a local because debts() gives access to these rows after the
    // report has been shown.
    readInto(m_debts, q);
    return preview(QStringLiteral("rel\\f000136.fr3"),
                   QStringLiteral("CONVÊNIO - Resumo dos Débitos"),
                   {{QStringLiteral("fsconvenio"), &m_debts}});
}

} // namespace kd::receivables
