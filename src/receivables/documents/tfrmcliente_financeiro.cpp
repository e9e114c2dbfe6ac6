/*
 * Builds a customer finance dialog of four tabs: instalments due, totals per customer, an ABC
 * ranking of purchases and customers who stopped buying. A tab's controls become a query on
 * m_data, whose RowSet is kept in a member and copied to a grid; totals, search and chart read the
 * member, not the cells. The instalment list also feeds the state actions, which ask for
 * permission and confirmation and then filter again. The interest settings in m_data must be
 * loaded before the legend is built. The filter handlers turn database errors into a message and
 * leave the window open.
 */
#include "receivables/documents/tfrmcliente_financeiro.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "receivables/documents/tfrmlista_cliente_financeiro.h"
#include "receivables/documents/tfrmprocesso.h"
#include "receivables/tfrmcontasreceber_juros.h"
#include "registers/lookups/reportwindow.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace kd::receivables {

// Named, not anonymous: the folder's files are built as one in the CI build.
namespace financialwindow {

const QString kRefused = QStringLiteral("Desculpe! Seu acesso não foi autorizado!");
const QString kMoney = QStringLiteral("###,###,##0.00");

// One column of a grid: the RowSet field it reads, its heading in UTF-8 and how the value is
// shown. A column given without a kind is Text, so {"CODIGO", "Código"} is complete. The pointers
// are not copied, which suits the string literals used here.
struct GridColumn
{
    const char *field;
    const char *title;
    enum Kind { Text, Money, Date, Percent } kind = Text;
};

// Replaces headings and rows. Grid row r always shows RowSet row r; seek and the colouring loops
// rely on that, so sorting the grid by itself would make them pick the wrong rows.
void fillGrid(QTableWidget *grid, const report::RowSet &rows, const QList<GridColumn> &columns)
{
    grid->clear();
    grid->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const GridColumn &c : columns)
        titles << QString::fromUtf8(c.title);
    grid->setHorizontalHeaderLabels(titles);
    grid->setRowCount(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.at(r, QLatin1String(columns[c].field));
            QString shown;
            switch (columns[c].kind) {
            case GridColumn::Money:
            case GridColumn::Percent:
                // A null amount stays blank, which keeps it apart from a real zero.
                shown = v.isNull() ? QString() : text::formatFloat(kMoney, v.toDouble());
                break;
            case GridColumn::Date:
                // A null or unreadable date becomes an invalid QDate, whose text is empty, so the
                // cell is blank.
                shown = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                break;
            case GridColumn::Text:
                shown = v.toString();
                break;
            }
            // setItem hands the item to the grid, which deletes it when the cell is replaced or
            // cleared.
            auto *item = new QTableWidgetItem(shown);
            if (columns[c].kind == GridColumn::Money || columns[c].kind == GridColumn::Percent)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
}

// The grids are for reading: no cell can be edited and a click selects the whole row, as seek does
// from code. The parent owns the grid.
QTableWidget *newGrid(const QString &name, QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QDateEdit *newDate(const QString &name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setDate(QDate::currentDate());
    return d;
}

// A count of days from 0 to 10000 with its unit as a suffix. The value starts at 0, the lower end
// of the range.
QSpinBox *newDays(const QString &name, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, 10000);
    s->setGroupSeparatorShown(true);
    // The plural starts at 2: "0 dia", "1 dia", "2 dias".
    auto suffix = [s](int v) {
        s->setSuffix(v > 1 ? QStringLiteral(" dias") : QStringLiteral(" dia"));
    };
    QObject::connect(s, &QSpinBox::valueChanged, s, suffix);
    // The starting value emits no valueChanged, so the first suffix is set by hand.
    suffix(0);
    return s;
}

QLineEdit *newTotal(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Selects the first row whose column starts with the text (the incremental search).
void seek(QTableWidget *grid, const report::RowSet &rows, const QString &column,
          const QString &typed)
{
    // Emptying the search field keeps the current selection. A text that matches no row keeps it
    // too, since selectRow runs on a match alone.
    if (typed.isEmpty())
        return;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.at(r, column).toString().startsWith(typed, Qt::CaseInsensitive)) {
            grid->selectRow(r);
            return;
        }
    }
}

} // namespace financialwindow

using namespace financialwindow;

// m_data receives the interest settings before the body runs, because buildLegend already shows
// them. The rest of the body builds the pages, then the buttons with their actions, and connects
// the page change last.
Tfrmcliente_financeiro::Tfrmcliente_financeiro(frame::Tfrmmodulo &modulo,
                                               lookups::ReportServices &services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_data(modulo.Conexao, readInterestSettings(modulo.Conexao))
{
    setObjectName(QStringLiteral("Tfrmcliente_financeiro"));
    setWindowTitle(QStringLiteral("CLIENTES - Resumo Financeiro"));
    auto *layout = new QVBoxLayout(this);
    // The order of the tabs is a contract: 0 detail, 1 summary, 2 ABC, 3 purchases. The
    // page-change handler, alterarJuros and the F9 to F12 actions all use these indexes, so a tab
    // inserted in between means changing them as well.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildOverduePage(), QStringLiteral("F9 | Relação Detalhada"));
    m_pages->addTab(buildSummaryPage(), QStringLiteral("F10 | Resumo por Cliente"));
    m_pages->addTab(buildAbcPage(), QStringLiteral("F11 | Curva ABC"));
    m_pages->addTab(buildInactivePage(), QStringLiteral("F12 | Compras"));
    layout->addWidget(m_pages, 1);
    // One legend serves both pages that have a "Legenda" button. It sits below the tabs and starts
    // hidden; the buttons toggle it, and their lambdas read m_legend at the click, so it may be
    // created after the pages.
    m_legend = buildLegend();
    layout->addWidget(m_legend);
    m_legend->hide();

    auto *bar = new QHBoxLayout;
    // One entry makes both a button and an action, so the two run the same function. The button's
    // caption merely names the key; the shortcut itself belongs to the action.
    struct BarButton
    {
        const char *name, *caption;
        Qt::Key key;
        std::function<void()> run;
    };
    const QList<BarButton> buttons = {
        {"bbloquear", "F3 | Bloquear", Qt::Key_F3,
         [this] { stateAction(CustomerStateAction::Bloquear); }},
        {"bobservacao", "F4 | Colocar Observação", Qt::Key_F4,
         [this] { stateAction(CustomerStateAction::ColocarObservacao); }},
        {"bdesbloquear", "F5 | Desbloquear", Qt::Key_F5,
         [this] { stateAction(CustomerStateAction::Desbloquear); }},
        {"btirarobs", "F6 | Tirar Observação", Qt::Key_F6,
         [this] { stateAction(CustomerStateAction::TirarObservacao); }},
        {"brelatorio", "F8 | Relatórios", Qt::Key_F8, [this] { relatorios(); }},
        {"bfechar", "ESC | Sair", Qt::Key_Escape, [this] { reject(); }},
    };
    for (const BarButton &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        // In a QDialog an auto-default button is pressed by Enter. Without this, finishing a code
        // with Enter could also start one of the actions.
        button->setAutoDefault(false);
        bar->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.run);
        // The pop-up menu holds the same actions, with their keys.
        auto *action = new QAction(QString::fromUtf8(b.caption), this);
        action->setShortcut(b.key);
        connect(action, &QAction::triggered, this, b.run);
        // Adding the action to the window is what makes its shortcut work and puts it in the
        // context menu.
        addAction(action);
    }
    const char *const pages[] = {"Relação Detalhada", "Resumo por Cliente", "Curva ABC",
                                 "Compras"};
    // Parallel to pages: entry i is both the key and the tab index, so F11, at position 2, opens
    // the ABC page.
    const Qt::Key keys[] = {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};
    for (int i = 0; i < 4; ++i) {
        auto *action = new QAction(QString::fromUtf8(pages[i]), this);
        action->setShortcut(keys[i]);
        connect(action, &QAction::triggered, this, [this, i] { m_pages->setCurrentIndex(i); });
        addAction(action);
    }
    // Qt builds the menu from the window's own actions, in the order they were added: first the
    // bar's, then the four pages.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addLayout(bar);
    // Opening the summary page reads dueSummary afresh, without the page's filter, and so replaces
    // a list filtered earlier. The filtered list returns with the "Filtrar" button, which calls
    // filtrarResumo.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        try {
            if (page == 1) {
                m_summary = m_data.dueSummary(today());
                fillGrid(m_gridResumo, m_summary,
                         {{"CODIGO", "Código"},
                          {"NOME", "Nome"},
                          {"TOTAL", "Total sem Juros", GridColumn::Money},
                          {"TOTALGERAL", "Total com Juros", GridColumn::Money}});
            } else if (page == 2) {
                // The rows are dropped together with the grid's, so the ABC page opens empty each
                // time. drawChart reads m_abc too, and until the next filtrarAbc it has no bars to
                // draw.
                m_abc = report::RowSet();
                m_gridAbc->setRowCount(0);
            }
        } catch (const db::Error &error) {
            fail(error.text());
        }
    });
    resize(1000, 640);
}

Tfrmcliente_financeiro::~Tfrmcliente_financeiro() = default;

// A valid m_today takes the place of the clock. Otherwise the date is read at each call, so a
// window left open past midnight works with the new day at the next filter.
QDate Tfrmcliente_financeiro::today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}

// The data is prepared before the base class handles the event. This happens at each show event
// and not just at the first, so showing the window again also empties the detail list.
void Tfrmcliente_financeiro::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void Tfrmcliente_financeiro::FormShow()
{
    try {
        reloadCustomers();
    } catch (const db::Error &error) {
        fail(error.text());
    }
    // Outside the try, so the list is emptied even when the customers could not be read. Until the
    // next filtrar, stateAction then passes on an empty set.
    m_overdue = report::RowSet();
    m_grid->setRowCount(0);
}

// Reopens the module's customer dataset with the full list by name. The dataset is shared: lookUp
// takes the chosen customer from its current row. It is closed before its SQL is replaced.
void Tfrmcliente_financeiro::reloadCustomers()
{
    db::Dataset &clientes = *m_modulo.qrcliente;
    clientes.close();
    clientes.setSql(QStringLiteral("select * from c000007 order by nome "));
    clientes.open();
}

void Tfrmcliente_financeiro::fail(const QString &text)
{
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro!"), text);
}

// Fills the caller's box with the widgets of one filter. The lambdas below keep a reference to
// that box, so it must live as long as the window, as the members m_box1 to m_box3 do. The suffix
// keeps object names apart between pages: "ecodigo", "ecodigo2", "ecodigo3".
QGroupBox *Tfrmcliente_financeiro::customerFilter(CustomerFilterBox &box, const QString &suffix,
                                                  bool withCustomer)
{
    auto *group = new QGroupBox(QStringLiteral("Filtro - Clientes"), this);
    auto *layout = new QVBoxLayout(group);
    box.todos = new QRadioButton(QStringLiteral("Todos"), group);
    box.todos->setObjectName(QStringLiteral("rtodos") + suffix);
    box.todos->setChecked(true);
    layout->addWidget(box.todos);
    // Without a customer choice box.selecionar is not assigned and has to be null. The connecting
    // loop below and filterOf both test it before use.
    if (withCustomer) {
        box.selecionar = new QRadioButton(QStringLiteral("Selecionar"), group);
        box.selecionar->setObjectName(QStringLiteral("rselecionar") + suffix);
        layout->addWidget(box.selecionar);
    }
    box.regiao = new QRadioButton(QStringLiteral("Região"), group);
    box.regiao->setObjectName(QStringLiteral("rregiao") + suffix);
    layout->addWidget(box.regiao);
    box.pesquisa = new QGroupBox(QStringLiteral("Pesquisa"), group);
    box.pesquisa->setObjectName(QStringLiteral("pesquisa") + suffix);
    auto *row = new QHBoxLayout(box.pesquisa);
    box.codigo = new QLineEdit(box.pesquisa);
    box.codigo->setObjectName(QStringLiteral("ecodigo") + suffix);
    box.codigo->setMaxLength(6);
    box.codigo->setFixedWidth(70);
    box.localizar = new QPushButton(QStringLiteral("..."), box.pesquisa);
    box.localizar->setObjectName(QStringLiteral("blocalizar") + suffix);
    box.localizar->setAutoDefault(false);
    box.nome = new QLineEdit(box.pesquisa);
    box.nome->setObjectName(QStringLiteral("enome") + suffix);
    box.nome->setReadOnly(true);
    row->addWidget(box.codigo);
    row->addWidget(box.localizar);
    row->addWidget(box.nome, 1);
    layout->addWidget(box.pesquisa);
    box.pesquisa->hide();
    // Changing the option clears code and name, because the same field holds a customer's code or
    // a region's. A code kept from before would be looked up in the other table.
    auto update = [&box] {
        const bool chosen = !box.todos->isChecked();
        box.pesquisa->setVisible(chosen);
        box.pesquisa->setTitle(box.regiao->isChecked() ? QStringLiteral("Selecionar Região")
                                                       : QStringLiteral("Selecionar Cliente"));
        box.codigo->clear();
        box.nome->clear();
    };
    // A change of option toggles two radio buttons, one off and one on. Reacting to the one
    // switched on runs update once.
    for (QRadioButton *r : {box.todos, box.selecionar, box.regiao})
        if (r)
            connect(r, &QRadioButton::toggled, this, [update](bool on) {
                if (on)
                    update();
            });
    // editingFinished comes with Enter or when the field loses focus, so the code is completed and
    // looked up after typing and not at each key.
    connect(box.codigo, &QLineEdit::editingFinished, this, [this, &box] { leaveCode(box); });
    connect(box.localizar, &QPushButton::clicked, this, [this, &box] { lookUp(box); });
    return group;
}

// Completes the typed code to six digits and shows its name, or opens the lookup when no name is
// found. "12" becomes "000012". The field takes at most six characters, so the padding can never
// meet a longer code.
void Tfrmcliente_financeiro::leaveCode(CustomerFilterBox &box)
{
    const QString typed = box.codigo->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString code = typed.rightJustified(6, QLatin1Char('0'));
    box.codigo->setText(code);
    // All zeros stands for no choice: nothing is queried, and the focus moves to the button that
    // opens the lookup.
    if (code == QLatin1String("000000")) {
        box.localizar->setFocus();
        return;
    }
    // The checked option decides the table: C000005 for a region, C000007 for a customer.
    const bool region = box.regiao->isChecked();
    try {
        const QVariant name = db::scalar(
            m_modulo.Conexao,
            region ? QStringLiteral("SELECT REGIAO FROM C000005 WHERE CODIGO = ?")
                   : QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
            {code});
        // An invalid result and a null name are treated alike: both lead to the lookup, where the
        // user can choose.
        if (name.isValid() && !name.isNull())
            box.nome->setText(name.toString());
        else
            lookUp(box);
    } catch (const db::Error &error) {
        fail(error.text());
    }
}

// Opens the lookup form that fits the option and takes over its answer. The forms answer in
// different ways: the region form and "Tfrmloc_cliente" through the current row of a shared
// dataset, the other customer form through loc_retorno1 and loc_retorno2. When openForm answers
// false, code and name stay as they were.
void Tfrmcliente_financeiro::lookUp(CustomerFilterBox &box)
{
    if (box.regiao->isChecked()) {
        db::Dataset &regioes = m_modulo.dataset(QStringLiteral("qrregiao"));
        // The fields are read after three tests: the form was accepted, the dataset is open and it
        // has a row.
        if (m_services.openForm(QStringLiteral("Tfrmloc_regiao"), this) && regioes.isOpen()
            && !regioes.isEmpty()) {
            box.codigo->setText(regioes.field(QStringLiteral("CODIGO")).asString());
            box.nome->setText(regioes.field(QStringLiteral("REGIAO")).asString());
        }
        return;
    }
    // The name of the form decides how its answer is read. A page given another lookup form needs
    // one that answers through the module's two return texts, or a branch of its own here.
    if (box.customerLookup == QLatin1String("Tfrmloc_cliente")) {
        db::Dataset &clientes = *m_modulo.qrcliente;
        if (m_services.openForm(box.customerLookup, this) && clientes.isOpen()
            && !clientes.isEmpty()) {
            box.codigo->setText(clientes.field(QStringLiteral("CODIGO")).asString());
            box.nome->setText(clientes.field(QStringLiteral("NOME")).asString());
        }
        return;
    }
    // Cleared before the form opens, so that a code left by an earlier lookup cannot pass for the
    // present choice.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    if (m_services.openForm(box.customerLookup, this) && !m_modulo.loc_retorno1.isEmpty()) {
        box.codigo->setText(m_modulo.loc_retorno1);
        box.nome->setText(m_modulo.loc_retorno2);
    }
}

// Reads the controls into a filter without touching the database. Days and period are both copied,
// and byDays tells which of them was chosen. The sort order is not set here; filtrar adds it.
FinancialFilter Tfrmcliente_financeiro::filterOf(const CustomerFilterBox &box, QSpinBox *days,
                                                 QRadioButton *byDays, QDateEdit *from,
                                                 QDateEdit *to) const
{
    FinancialFilter f;
    // An option chosen without a code sets nothing, so the filter keeps the default customers of
    // FinancialFilter. The first test guards against a box built without "Selecionar".
    if (box.selecionar && box.selecionar->isChecked() && !box.codigo->text().isEmpty()) {
        f.customers = FinancialFilter::Customers::Selecionar;
        f.code = box.codigo->text();
    } else if (box.regiao->isChecked() && !box.codigo->text().isEmpty()) {
        f.customers = FinancialFilter::Customers::Regiao;
        f.code = box.codigo->text();
    }
    f.byDays = byDays->isChecked();
    f.days = days->value();
    f.from = from->date();
    f.to = to->date();
    return f;
}

QWidget *Tfrmcliente_financeiro::buildOverduePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QHBoxLayout;
    // With this form lookUp takes the answer from loc_retorno1 and loc_retorno2, and the current
    // row of the shared customer dataset is not read.
    m_box1.customerLookup = QStringLiteral("Tfrmxloc_cliente");
    filters->addWidget(customerFilter(m_box1, {}, true));

    auto *period = new QGroupBox(QStringLiteral("Filtro - Contas a Receber"), page);
    auto *grid = new QGridLayout(period);
    m_porDias = new QRadioButton(QStringLiteral("Por dias"), period);
    m_porDias->setObjectName(QStringLiteral("rpordias"));
    m_porDias->setChecked(true);
    m_rdias = newDays(QStringLiteral("RDIAS"), period);
    m_porPeriodo = new QRadioButton(QStringLiteral("Por período"), period);
    m_porPeriodo->setObjectName(QStringLiteral("rporperiodo"));
    m_date1 = newDate(QStringLiteral("DateEdit1"), period);
    m_date2 = newDate(QStringLiteral("DateEdit2"), period);
    grid->addWidget(m_porDias, 0, 0);
    grid->addWidget(m_rdias, 0, 1, 1, 3);
    grid->addWidget(m_porPeriodo, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Inicial"), period), 2, 0);
    grid->addWidget(m_date1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Final"), period), 2, 2);
    grid->addWidget(m_date2, 2, 3);
    filters->addWidget(period);

    auto *order = new QGroupBox(QStringLiteral("Ordem"), page);
    auto *orderLayout = new QVBoxLayout(order);
    // This button alone is kept as a member: when it is not checked, the order is by customer,
    // which is also how the page starts.
    m_ordemData = new QRadioButton(QStringLiteral("Data"), order);
    m_ordemData->setObjectName(QStringLiteral("rordemdata"));
    auto *byCustomer = new QRadioButton(QStringLiteral("Cliente"), order);
    byCustomer->setObjectName(QStringLiteral("rordemcliente"));
    byCustomer->setChecked(true);
    orderLayout->addWidget(m_ordemData);
    orderLayout->addWidget(byCustomer);
    filters->addWidget(order);
    auto *filtrarButton = new QPushButton(QStringLiteral("Filtrar"), page);
    filtrarButton->setObjectName(QStringLiteral("bfiltrar"));
    filtrarButton->setAutoDefault(false);
    filters->addWidget(filtrarButton);
    layout->addLayout(filters);
    connect(filtrarButton, &QPushButton::clicked, this, &Tfrmcliente_financeiro::filtrar);

    m_grid = newGrid(QStringLiteral("grid"), page);
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Localizar Cliente:"), page));
    m_localizar = new QLineEdit(page);
    m_localizar->setObjectName(QStringLiteral("elocalizar"));
    bottom->addWidget(m_localizar);
    // textEdited reports the user's typing and not changes made by code. The search runs over
    // m_overdue, whose rows stand in the same order as the grid's.
    connect(m_localizar, &QLineEdit::textEdited, this, [this](const QString &typed) {
        seek(m_grid, m_overdue, QStringLiteral("NOME"), typed);
    });
    auto *legend = new QPushButton(QStringLiteral("Legenda"), page);
    legend->setObjectName(QStringLiteral("blegenda"));
    legend->setAutoDefault(false);
    connect(legend, &QPushButton::clicked, this,
            [this] { m_legend->setVisible(!m_legend->isVisible()); });
    bottom->addWidget(legend);
    bottom->addStretch(1);
    auto *totalizarButton = new QPushButton(QStringLiteral("Totalizar:"), page);
    totalizarButton->setObjectName(QStringLiteral("btotalizar"));
    totalizarButton->setAutoDefault(false);
    connect(totalizarButton, &QPushButton::clicked, this, [this] { totalizar(); });
    bottom->addWidget(totalizarButton);
    m_rvalor = newTotal(QStringLiteral("rvalor"), page);
    m_rjuro = newTotal(QStringLiteral("rjuro"), page);
    m_rtotal = newTotal(QStringLiteral("rtotal"), page);
    bottom->addWidget(m_rvalor);
    bottom->addWidget(m_rjuro);
    bottom->addWidget(m_rtotal);
    layout->addLayout(bottom);
    return page;
}

QWidget *Tfrmcliente_financeiro::buildSummaryPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QHBoxLayout;
    // With this form lookUp reads the chosen customer from the current row of qrcliente, unlike on
    // the first page.
    m_box2.customerLookup = QStringLiteral("Tfrmloc_cliente");
    filters->addWidget(customerFilter(m_box2, QStringLiteral("2"), true));
    auto *period = new QGroupBox(QStringLiteral("Filtro - Contas a Receber"), page);
    auto *grid = new QGridLayout(period);
    m_porDias2 = new QRadioButton(QStringLiteral("Por dias"), period);
    m_porDias2->setObjectName(QStringLiteral("rpordias2"));
    m_porDias2->setChecked(true);
    m_rdias2 = newDays(QStringLiteral("RDIAS2"), period);
    // No member is needed for this button: filterOf asks whether "Por dias" is checked and takes
    // the period otherwise.
    auto *porPeriodo = new QRadioButton(QStringLiteral("Por período"), period);
    porPeriodo->setObjectName(QStringLiteral("rporperiodo2"));
    m_date3 = newDate(QStringLiteral("DateEdit3"), period);
    m_date4 = newDate(QStringLiteral("DateEdit4"), period);
    grid->addWidget(m_porDias2, 0, 0);
    grid->addWidget(m_rdias2, 0, 1, 1, 3);
    grid->addWidget(porPeriodo, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Inicial"), period), 2, 0);
    grid->addWidget(m_date3, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Final"), period), 2, 2);
    grid->addWidget(m_date4, 2, 3);
    filters->addWidget(period);
    auto *filtrarButton = new QPushButton(QStringLiteral("Filtrar"), page);
    filtrarButton->setObjectName(QStringLiteral("bfiltrar2"));
    filtrarButton->setAutoDefault(false);
    connect(filtrarButton, &QPushButton::clicked, this, &Tfrmcliente_financeiro::filtrarResumo);
    filters->addWidget(filtrarButton);
    auto *legend = new QPushButton(QStringLiteral("Legenda / Informações"), page);
    legend->setObjectName(QStringLiteral("blegenda2"));
    legend->setAutoDefault(false);
    connect(legend, &QPushButton::clicked, this,
            [this] { m_legend->setVisible(!m_legend->isVisible()); });
    filters->addWidget(legend);
    layout->addLayout(filters);

    // The tab handler below counts on this order: 0 is the list, 1 to 3 are empty pages, 4 is the
    // general summary and 5 the chart. Removing an empty page would shift the last two.
    m_summaryTabs = new QTabWidget(page);
    m_summaryTabs->setObjectName(QStringLiteral("PageControl2"));
    m_gridResumo = newGrid(QStringLiteral("gridResumo"), page);
    m_summaryTabs->addTab(m_gridResumo, QStringLiteral("Conta Corrente"));
    for (const char *empty : {"Controle de Cheques", "Financeira", "Cartão de Crédito"})
        m_summaryTabs->addTab(new QWidget(page), QString::fromUtf8(empty));
    m_gridGeral = newGrid(QStringLiteral("gridGeral"), page);
    m_summaryTabs->addTab(m_gridGeral, QStringLiteral("Resumo"));
    m_chart = new QChartView(page);
    m_chart->setObjectName(QStringLiteral("grafico"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_summaryTabs->addTab(m_chart, QStringLiteral("Gráficos"));
    // The last two tabs are filled when they are opened: the general summary by a new query, the
    // chart from the rows already in m_abc.
    connect(m_summaryTabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 4)
            mostrarResumoGeral();
        else if (tab == 5)
            drawChart();
    });
    layout->addWidget(m_summaryTabs, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Localizar Cliente:"), page));
    m_localizar2 = new QLineEdit(page);
    m_localizar2->setObjectName(QStringLiteral("elocalizar2"));
    connect(m_localizar2, &QLineEdit::textEdited, this, [this](const QString &typed) {
        seek(m_gridResumo, m_summary, QStringLiteral("NOME"), typed);
    });
    bottom->addWidget(m_localizar2);
    bottom->addStretch(1);
    auto *totalizarButton = new QPushButton(QStringLiteral("Totalizar:"), page);
    totalizarButton->setObjectName(QStringLiteral("btotalizar2"));
    totalizarButton->setAutoDefault(false);
    connect(totalizarButton, &QPushButton::clicked, this,
            &Tfrmcliente_financeiro::totalizarResumo);
    bottom->addWidget(totalizarButton);
    m_rTotalResumo = newTotal(QStringLiteral("rTotalResumo"), page);
    bottom->addWidget(m_rTotalResumo);
    layout->addLayout(bottom);
    return page;
}

QWidget *Tfrmcliente_financeiro::buildAbcPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QHBoxLayout;
    // This filter offers all customers or one region. As it has no "Selecionar", lookUp is reached
    // here with the region option checked, and m_box3 needs no customerLookup.
    filters->addWidget(customerFilter(m_box3, QStringLiteral("3"), false));
    auto *period = new QGroupBox(QStringLiteral("Compras (Período)"), page);
    auto *row = new QHBoxLayout(period);
    m_date5 = newDate(QStringLiteral("DateEdit5"), period);
    m_date6 = newDate(QStringLiteral("DateEdit6"), period);
    row->addWidget(new QLabel(QStringLiteral("Inicial"), period));
    row->addWidget(m_date5);
    row->addWidget(new QLabel(QStringLiteral("Final"), period));
    row->addWidget(m_date6);
    filters->addWidget(period);
    auto *filtrarButton = new QPushButton(QStringLiteral("Filtrar"), page);
    filtrarButton->setObjectName(QStringLiteral("bfiltrar3"));
    filtrarButton->setAutoDefault(false);
    connect(filtrarButton, &QPushButton::clicked, this, &Tfrmcliente_financeiro::filtrarAbc);
    filters->addWidget(filtrarButton);
    filters->addStretch(1);
    layout->addLayout(filters);
    m_gridAbc = newGrid(QStringLiteral("gridAbc"), page);
    layout->addWidget(m_gridAbc, 1);
    // These labels only explain the classes to the user. The class of a row arrives ready in the
    // ABC column of m_data.abc, so changing a limit in the text changes no result.
    for (const char *text :
         {"Classe A : Clientes que possuem alto lucro dentro do período selecionado (70% ou mais "
          "do lucro obtido).",
          "Classe B : Clientes que possuem um lucro intermediário dentro do período selecionado "
          "(maior que 20% e menor que 70% do lucro obtido).",
          "Classe C : Clientes que possuem um baixo lucro dentro do período selecionado (menor "
          "que 20% do lucro obtido)."})
        layout->addWidget(new QLabel(QString::fromUtf8(text), page));
    return page;
}

QWidget *Tfrmcliente_financeiro::buildInactivePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(
        new QLabel(QStringLiteral("Visualizar clientes que não compram a mais de:"), page));
    // The search starts at 30 days. The unit stands in a label of its own, so this is a plain spin
    // box and not one from newDays; selection() can then use its text as it is.
    m_rdias4 = new QSpinBox(page);
    m_rdias4->setObjectName(QStringLiteral("RDIAS4"));
    m_rdias4->setRange(0, 10000);
    m_rdias4->setValue(30);
    row->addWidget(m_rdias4);
    row->addWidget(new QLabel(QStringLiteral("dias."), page));
    auto *filtrarButton = new QPushButton(QStringLiteral("Filtrar"), page);
    filtrarButton->setObjectName(QStringLiteral("bfiltrar4"));
    filtrarButton->setAutoDefault(false);
    connect(filtrarButton, &QPushButton::clicked, this, &Tfrmcliente_financeiro::filtrarInativos);
    row->addWidget(filtrarButton);
    row->addStretch(1);
    layout->addLayout(row);
    m_gridInativo = newGrid(QStringLiteral("gridInativo"), page);
    layout->addWidget(m_gridInativo, 1);
    return page;
}

// Lays out three rows: the rates in columns 0 and 1, the customer states in column 2 and the
// buttons in column 3. The loop's row counter serves the states alone.
QFrame *Tfrmcliente_financeiro::buildLegend()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Legenda"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QGridLayout(frame);
    m_ltaxa = new QLabel(frame);
    m_ltaxa->setObjectName(QStringLiteral("ltaxa"));
    m_lmulta = new QLabel(frame);
    m_lmulta->setObjectName(QStringLiteral("lmulta"));
    m_lcarencia = new QLabel(frame);
    m_lcarencia->setObjectName(QStringLiteral("lcarencia"));
    layout->addWidget(new QLabel(QStringLiteral("Taxa de Juros Diária:"), frame), 0, 0);
    layout->addWidget(m_ltaxa, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Multa por Atraso:"), frame), 1, 0);
    layout->addWidget(m_lmulta, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Carência:"), frame), 2, 0);
    layout->addWidget(m_lcarencia, 2, 1);
    int row = 0;
    for (const char *state : {"Cadastro Aprovado", "Cadastro em Observação", "Cadastro Bloqueado"})
        layout->addWidget(new QLabel(QString::fromUtf8(state), frame), row++, 2);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), frame);
    fechar->setObjectName(QStringLiteral("bfecharlegenda"));
    fechar->setAutoDefault(false);
    // Hides the frame without destroying it, so the "Legenda" buttons can show it again.
    connect(fechar, &QPushButton::clicked, frame, &QWidget::hide);
    auto *juros = new QPushButton(QStringLiteral("Alterar/Juros"), frame);
    juros->setObjectName(QStringLiteral("balterarjuros"));
    juros->setAutoDefault(false);
    connect(juros, &QPushButton::clicked, this, &Tfrmcliente_financeiro::alterarJuros);
    layout->addWidget(fechar, 0, 3);
    layout->addWidget(juros, 1, 3);
    showLegendSettings();
    return frame;
}

// Shows the settings m_data holds and does not read the database. After a change, setSettings has
// to come first, as in alterarJuros, or the old rates would be shown again.
void Tfrmcliente_financeiro::showLegendSettings()
{
    const InterestSettings &s = m_data.settings();
    m_ltaxa->setText(text::formatFloat(kMoney, s.taxaJuros) + QLatin1Char('%'));
    m_lmulta->setText(text::formatFloat(kMoney, s.multa) + QLatin1Char('%'));
    m_lcarencia->setText(QString::number(s.carencia) + QStringLiteral(" dia(s)"));
}

// Lets an authorised user change the rates, then brings m_data, the legend and the open list up to
// date in that order, because filtering calculates with the settings in m_data.
void Tfrmcliente_financeiro::alterarJuros()
{
    if (!m_services.authorise(QStringLiteral("Alterar Juros"), 4)) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"), kRefused);
        return;
    }
    {
        // The block ends the settings window's life before its values are read back. The result of
        // exec is not consulted, so the settings are read again even when the user changed
        // nothing.
        Tfrmcontasreceber_juros settings(m_modulo, this);
        settings.exec();
    }
    try {
        // When reading fails, m_data keeps the former settings, and neither the legend nor a list
        // is refreshed.
        m_data.setSettings(readInterestSettings(m_modulo.Conexao));
    } catch (const db::Error &error) {
        fail(error.text());
        return;
    }
    showLegendSettings();
    // The visible page is filtered again if it is one of the two that show interest. A page in the
    // background keeps its rows until it is filtered or, for the summary, opened.
    if (m_pages->currentIndex() == 0)
        filtrar();
    else if (m_pages->currentIndex() == 1)
        filtrarResumo();
}

void Tfrmcliente_financeiro::filtrar()
{
    // The filter is kept as a member because selection() describes the list with it. Controls
    // changed afterwards do not alter it until the next run.
    m_lastFilter = filterOf(m_box1, m_rdias, m_porDias, m_date1, m_date2);
    m_lastFilter.orderByDate = m_ordemData->isChecked();
    try {
        m_overdue = m_data.overdue(m_lastFilter, today());
    } catch (const db::Error &) {
        // On failure the list is emptied and the method goes on, so the grid and the totals below
        // match the empty set. The other filter handlers return at this point and keep their old
        // rows.
        m_overdue = report::RowSet();
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro!"),
                         QStringLiteral("Processamento interrompido!"));
    }
    fillGrid(m_grid, m_overdue,
             {{"CODCLIENTE", "Código"},
              {"NOME", "Cliente"},
              {"CODIGO", "Prestação"},
              {"DATA_VENCIMENTO", "Vencimento", GridColumn::Date},
              {"DIAS", "Dias"},
              {"VALOR_ATUAL", "Valor", GridColumn::Money},
              {"JUROS", "Juros", GridColumn::Money},
              {"RESTANTE", "Total", GridColumn::Money},
              {"TIPO", "Tipo"}});
    // The state of each row's customer in the first column's colour.
    for (int r = 0; r < m_overdue.rowCount(); ++r) {
        // The state is read from the RowSet, as it is no column of the grid. State 3 is shown in
        // red and 2 in dark blue; other values keep the normal colour.
        const int state = m_overdue.at(r, QStringLiteral("CLIENTE_SITUACAO")).toInt();
        if (state == 2 || state == 3)
            m_grid->item(r, 0)->setForeground(state == 3 ? QColor(Qt::red) : QColor(0, 0, 160));
    }
    totalizar();
}

// Adds up m_overdue and shows value, interest and total. Answers false when the pass did not
// complete, with the three fields emptied.
bool Tfrmcliente_financeiro::totalizar()
{
    FinancialTotals totals;
    bool complete = false;
    // The grid lets go of its rows while they are added up.
    m_grid->setUpdatesEnabled(false);
    {
        // The pass is told the number of rows beforehand. The inner block destroys it before the
        // grid is allowed to repaint.
        ProgressPass pass(m_overdue.rowCount(), this);
        complete = CustomerFinancial::totalize(m_overdue, totals, &pass);
    }
    m_grid->setUpdatesEnabled(true);
    if (!complete) {
        // Cleared, because a sum over part of the rows would look like a finished total.
        for (QLineEdit *e : {m_rvalor, m_rjuro, m_rtotal})
            e->clear();
        return false;
    }
    m_rvalor->setText(text::formatFloat(kMoney, totals.valor));
    m_rjuro->setText(text::formatFloat(kMoney, totals.juros));
    m_rtotal->setText(text::formatFloat(kMoney, totals.total));
    return true;
}

// Applies one action, such as blocking, to the listed customers. The steps are permission,
// confirmation, change, then a fresh list; a refusal or any answer but "Yes" ends it with nothing
// changed.
void Tfrmcliente_financeiro::stateAction(CustomerStateAction action)
{
    const CustomerStateActionText t = customerStateActionText(action);
    if (!m_services.authorise(t.permission, 4)) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"), kRefused);
        return;
    }
    // "No" is the default button, so pressing Enter without reading changes nothing.
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), t.question,
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    try {
        // The whole of m_overdue is passed, not the row selected in the grid: what the last
        // filtrar listed is what the action works on. The callback writes the texts it is given to
        // the user log.
        m_data.applyState(action, m_overdue,
                          [this](const QString &text) { m_services.writeUserLog(text, 3); });
        reloadCustomers();
    } catch (const db::Error &error) {
        fail(error.text());
        return;
    }
    // The colours in the list depend on the state just changed, so it is read again before the
    // closing message. The filter is taken from the controls as they now stand.
    filtrar();
    dialogs::message(dialogs::Icon::Information, QStringLiteral("Atenção"),
                     QStringLiteral("Processamento concluído"));
}

// The reports window is modal and lives on the stack, so this window and its lists outlast it.
void Tfrmcliente_financeiro::relatorios()
{
    Tfrmlista_cliente_financeiro reports(m_modulo, m_services, *this, this);
    reports.exec();
}

// Reads two sets: m_general, by the period alone, for the total, and m_summary, by the full
// filter, for the list. An error in either query returns before the grid is filled, so the rows
// shown stay.
void Tfrmcliente_financeiro::filtrarResumo()
{
    try {
        m_general = m_data.generalSummary(m_date3->date(), m_date4->date());
        FinancialFilter f = filterOf(m_box2, m_rdias2, m_porDias2, m_date3, m_date4);
        m_summary = m_data.summary(f, today());
    } catch (const db::Error &error) {
        fail(error.text());
        return;
    }
    // Has the state as its first column, which the list filled on opening the page does not.
    // fillGrid sets the columns anew each time, so the two layouts can share the grid.
    fillGrid(m_gridResumo, m_summary,
             {{"SITUACAO", "?"},
              {"CODIGO", "Código"},
              {"NOME", "Nome"},
              {"TOTAL", "Total sem Juros", GridColumn::Money},
              {"TOTALGERAL", "Total com Juros", GridColumn::Money}});
    totalizarResumo();
}

// Sums the TOTAL column of m_general and not of the list in the grid. Before that set has been
// read it has no rows, and the sum is zero.
void Tfrmcliente_financeiro::totalizarResumo()
{
    double sum = 0;
    for (int r = 0; r < m_general.rowCount(); ++r)
        sum += m_general.at(r, QStringLiteral("TOTAL")).toDouble();
    // Adding doubles leaves tiny remainders, as 0.1 + 0.2 does, so the sum is rounded to two
    // places before it is shown.
    m_rTotalResumo->setText(text::formatFloat(kMoney, text::Arredondar(2, sum)));
}

// Queries again at each visit to the tab, with the dates of this page as they stand. It shares
// m_general with filtrarResumo, so the next press of "Totalizar:" adds up the rows read here.
void Tfrmcliente_financeiro::mostrarResumoGeral()
{
    try {
        m_general = m_data.generalSummary(m_date3->date(), m_date4->date());
    } catch (const db::Error &error) {
        fail(error.text());
        return;
    }
    fillGrid(m_gridGeral, m_general,
             {{"CODIGO", "Código"},
              {"NOME", "NOME"},
              {"SITUACAO", "SITUACAO"},
              {"CREDIARIO", "Crédiario", GridColumn::Money},
              {"CHEQUE", "Cheque", GridColumn::Money},
              {"FINANCEIRA", "Financeira", GridColumn::Money},
              {"TOTAL", "Total", GridColumn::Money}});
}

// Anything other than "A" or "B", an empty class included, takes the third colour.
QColor Tfrmcliente_financeiro::abcColor(const QString &abc)
{
    if (abc == QLatin1String("A"))
        return QColor(255, 64, 64);
    if (abc == QLatin1String("B"))
        return QColor(49, 190, 206);
    return QColor(200, 171, 11);
}

void Tfrmcliente_financeiro::filtrarAbc()
{
    const QString region = m_box3.regiao->isChecked() ? m_box3.codigo->text() : QString();
    try {
        m_abc = m_data.abc(region, m_date5->date(), m_date6->date());
    } catch (const db::Error &error) {
        fail(error.text());
        return;
    }
    fillGrid(m_gridAbc, m_abc,
             {{"VALOR2", "?"},
              {"CODIGO", "CÓDIGO"},
              {"CAMPO1", "CLIENTE"},
              {"VALOR1", "TOTAL DAS COMPRAS", GridColumn::Money},
              {"PERCENTUAL", "PERCENTUAL", GridColumn::Percent},
              {"ABC", "ABC"}});
    // Colours every cell of the row. fillGrid has just created an item for each cell, so item(r,
    // c) is not null here.
    for (int r = 0; r < m_abc.rowCount(); ++r) {
        const QColor colour = abcColor(m_abc.at(r, QStringLiteral("ABC")).toString());
        for (int c = 0; c < m_gridAbc->columnCount(); ++c)
            m_gridAbc->item(r, c)->setBackground(colour);
    }
    // The chart is on the summary page but shows these rows, so it is rebuilt at once and does not
    // wait for its tab to be opened.
    drawChart();
}

void Tfrmcliente_financeiro::drawChart()
{
    // The ABC page's purchases, largest first (at most twenty bars stay readable).
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("V E N D A S"));
    auto *set = new QBarSet(QStringLiteral("Compras"));
    QStringList names;
    // Takes the rows in the order m_abc holds them: 35 rows give bars for the first 20. Names are
    // cut to 14 characters to fit under the bars.
    for (int r = 0; r < m_abc.rowCount() && r < 20; ++r) {
        *set << m_abc.at(r, QStringLiteral("VALOR1")).toDouble();
        names << m_abc.at(r, QStringLiteral("CAMPO1")).toString().left(14);
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(names);
    // An axis has to belong to the chart before a series can be attached to it, and the series was
    // added above for the same reason. The same order holds for the value axis.
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->legend()->hide();
    m_chartNames = names;
    // setChart takes ownership of the new chart and gives the previous one back to the caller. It
    // is deleted after the exchange, so the view never points to a destroyed chart; without the
    // delete each redraw would leak one.
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

// Lists the customers by the days typed, counted against today(). On an error the former list
// stays. A customer with no date of last purchase shows a blank cell.
void Tfrmcliente_financeiro::filtrarInativos()
{
    try {
        m_inactive = m_data.inactive(m_rdias4->value(), today());
    } catch (const db::Error &error) {
        fail(error.text());
        return;
    }
    fillGrid(m_gridInativo, m_inactive,
             {{"SITUACAO", "?"},
              {"CODIGO", "Código"},
              {"NOME", "Nome"},
              {"DATA_ULTIMACOMPRA", "Última Compra", GridColumn::Date}});
}

// Gathers what a report needs about the lists as they were last filtered, so it agrees with the
// rows on the first page and not with controls touched since.
FinancialSelection Tfrmcliente_financeiro::selection() const
{
    FinancialSelection s;
    s.filter = m_lastFilter;
    s.settings = m_data.settings();
    s.today = today();
    s.daysText = text::formatFloat(QStringLiteral("###,##0"), m_lastFilter.days);
    // A customer gives "CLIENTE 000012 " followed by the name, a region the same with "REGIÃO ".
    // With neither, the line is left as FinancialSelection sets it.
    if (m_lastFilter.customers == FinancialFilter::Customers::Selecionar)
        s.customerLine = QStringLiteral("CLIENTE ") + m_lastFilter.code + QLatin1Char(' ')
                         + m_box1.nome->text();
    else if (m_lastFilter.customers == FinancialFilter::Customers::Regiao)
        s.customerLine = QStringLiteral("REGIÃO ") + m_lastFilter.code + QLatin1Char(' ')
                         + m_box1.nome->text();
    s.inactiveDaysText = m_rdias4->text();
    // Pointers to this window's own sets, not copies. The selection must not outlive the window,
    // and a later filter changes what they show.
    s.summary = &m_summary;
    s.inactive = &m_inactive;
    return s;
}

} // namespace kd::receivables
