/*
 * Shows the sales of a period in a list with totals, and the chosen sale with its items on a
 * second page. The first showing sets the dates and runs the filter; from then on load() fills
 * qrvenda, and each change of record calls showSelected(), which writes the labels and, on the
 * second page, has the items read again. The last filter loaded is kept in m_last, so that the
 * list can be read again without regard to later edits in the controls. Cancelling, reprinting,
 * reports and contracts start from the selected sale, with reprints and reports first placing the
 * data module's shared qrvenda dataset on it. The window can also cancel without ever being shown,
 * taking the sale from that shared dataset.
 */
#include "sales/list/tfrmnotas_venda.h"

#include "receivables/documents/tfrmcontrato_reserva.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "treasury/cash/cashmenuentries.h"
#include "treasury/cash/currentregister.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::sales {

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");

QString moneyText(double v)
{
    return text::formatFloat(kMoney, v);
}

// Enter in a line edit moves on.
class EnterFilter final : public QObject
{
public:
    // The parent owns the filter; the callers pass the watched control itself, so the two are
    // destroyed together.
    EnterFilter(QObject *parent, std::function<void()> onEnter)
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // The key is consumed. Passed on, it could reach the dialog and press a default
                // button while the user only wants the next field.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

// The datasets are made from m_services and not from the parameter, which has been moved from. The
// scroll callback is set last, because showSelected() writes to labels that buildControls()
// creates.
Tfrmnotas_venda::Tfrmnotas_venda(SalesListServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_qrvenda(std::make_unique<db::Dataset>(m_services.modulo.Conexao))
    , m_qrproduto_mov(std::make_unique<db::Dataset>(m_services.modulo.Conexao))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Notas de Venda / Devolução / Garantia"));
    m_qrvenda->setObjectName(QStringLiteral("qrvenda"));
    m_qrproduto_mov->setObjectName(QStringLiteral("qrproduto_mov"));
    const auto numbers = [](const QVariant &value, const QString &mask) {
        return text::formatFloat(mask, value.toDouble());
    };
    m_qrvenda->setFormatter(numbers);
    m_qrvenda->setDisplayFormat(QStringLiteral("TOTAL"), kMoney);
    m_qrproduto_mov->setFormatter(numbers);
    // The quantity mask comes from the data module; three decimals are used when it has none.
    m_qrproduto_mov->setDisplayFormat(QStringLiteral("QTDE"),
                                      m_services.modulo.mascara_qtde.isEmpty()
                                          ? QStringLiteral("###,###,##0.000")
                                          : m_services.modulo.mascara_qtde);
    for (const char *field : {"UNITARIO", "DESCONTO", "TOTAL"})
        m_qrproduto_mov->setDisplayFormat(QString::fromLatin1(field), kMoney);
    buildControls();
    m_qrvenda->setAfterScroll([this](db::Dataset &) { showSelected(); });
}

Tfrmnotas_venda::~Tfrmnotas_venda() = default;

// Registers one command as an action with a window-wide shortcut, whichever control has the focus.
// The same actions form the right-click menu, in the order in which they are added.
void Tfrmnotas_venda::addAction(const QString &name, const QString &text, const QKeySequence &key,
                                const std::function<void()> &run)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run] { run(); });
    // Qualified because this class's own addAction hides the one of the base class.
    QDialog::addAction(action);
}

// Builds both pages, the buttons, the shortcuts and the connections, and applies the user's rights
// at the end. Object names matter beyond styling: the rights are registered under them.
void Tfrmnotas_venda::buildControls()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Notas de Vendas"), this);
    title->setObjectName(QStringLiteral("ptitulo"));
    root->addWidget(title);

    auto *filters = new QHBoxLayout;
    m_ecliente = new QLineEdit(this);
    m_ecliente->setObjectName(QStringLiteral("ecliente"));
    auto *bcliente = new QPushButton(QStringLiteral("..."), this);
    bcliente->setObjectName(QStringLiteral("bcliente"));
    m_dateEdit1 = new QDateEdit(this);
    m_dateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_dateEdit2 = new QDateEdit(this);
    m_dateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_dateEdit1, m_dateEdit2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    // "000000" stands for no particular number; salesCondition leaves the condition out for it.
    m_enumero = new QLineEdit(QStringLiteral("000000"), this);
    m_enumero->setObjectName(QStringLiteral("ENUMERO"));
    m_comboSituacao = new QComboBox(this);
    m_comboSituacao->setObjectName(QStringLiteral("combo_situacao"));
    // The order has to follow SaleState, because filterFromControls() casts the index to that enum
    // and abrir() does the reverse.
    m_comboSituacao->addItems(
        {QStringLiteral("TODAS"), QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")});
    m_bfiltro = new QPushButton(QStringLiteral("Filtrar"), this);
    m_bfiltro->setObjectName(QStringLiteral("BFILTRO"));
    filters->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    filters->addWidget(m_ecliente, 3);
    filters->addWidget(bcliente);
    filters->addWidget(new QLabel(QStringLiteral("Periodo:"), this));
    filters->addWidget(m_dateEdit1);
    filters->addWidget(new QLabel(QStringLiteral("a"), this));
    filters->addWidget(m_dateEdit2);
    filters->addWidget(new QLabel(QStringLiteral("Número:"), this));
    filters->addWidget(m_enumero);
    filters->addWidget(new QLabel(QStringLiteral("Situação:"), this));
    filters->addWidget(m_comboSituacao);
    filters->addWidget(m_bfiltro);
    root->addLayout(filters);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_pages, 1);

    // The list page.
    auto *listPage = new QWidget(m_pages);
    listPage->setObjectName(QStringLiteral("TabSheet1"));
    auto *listLayout = new QVBoxLayout(listPage);
    m_grid = new ui::DataGrid(listPage);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    // NOME and NOME_1 are the customer's and the seller's name as salesListSql returns them;
    // renaming a column there leaves the grid without it.
    m_grid->setDataset(*m_qrvenda,
                       {{QStringLiteral("SITUACAO"), 4, QStringLiteral("SIT")},
                        {QStringLiteral("SIT_NFE"), 4, QStringLiteral("NFE")},
                        {QStringLiteral("NUMERO_CUPOM_FISCAL"), 10, QStringLiteral("CUPOM/SAT")},
                        {QStringLiteral("CODNFSAIDA"), 8, QStringLiteral("NFSAIDA")},
                        {QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO")},
                        {QStringLiteral("DATA"), 16, QStringLiteral("DATA")},
                        {QStringLiteral("NOME"), 30, QStringLiteral("CLIENTE")},
                        {QStringLiteral("TOTAL"), 12, QStringLiteral("TOTAL")},
                        {QStringLiteral("NOME_1"), 20, QStringLiteral("VENDEDOR")},
                        {QStringLiteral("CODCAIXA"), 6, QStringLiteral("CAIXA")}});
    listLayout->addWidget(m_grid, 1);
    auto *below = new QGridLayout;
    m_localizar = new QLineEdit(listPage);
    m_localizar->setObjectName(QStringLiteral("elocalizar"));
    m_lqtde = new QLabel(QStringLiteral("0"), listPage);
    m_lqtde->setObjectName(QStringLiteral("lqtde"));
    m_ltotal = new QLabel(moneyText(0.0), listPage);
    m_ltotal->setObjectName(QStringLiteral("ltotal"));
    m_lretirado = new QLabel(listPage);
    m_lretirado->setObjectName(QStringLiteral("lretirado"));
    below->addWidget(new QLabel(QStringLiteral("Localizar número:"), listPage), 0, 0);
    below->addWidget(m_localizar, 0, 1);
    below->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:"), listPage), 0, 2);
    below->addWidget(m_lqtde, 0, 3);
    below->addWidget(new QLabel(QStringLiteral("Valor Total das Vendas:"), listPage), 0, 4);
    below->addWidget(m_ltotal, 0, 5);
    below->addWidget(new QLabel(QStringLiteral("Retirado por:"), listPage), 1, 0);
    below->addWidget(m_lretirado, 1, 1, 1, 5);
    listLayout->addLayout(below);
    auto *panel = new QGroupBox(listPage);
    auto *panelLayout = new QHBoxLayout(panel);
    const std::pair<const char *, const char *> meios[] = {
        {"MEIO_DINHEIRO", "Dinheiro"},  {"MEIO_CHEQUEAV", "Cheque"},
        {"MEIO_CHEQUEAP", "Ch.Prazo"},  {"MEIO_CARTAOCRED", "Cartão"},
        {"MEIO_CARTAODEB", "C.Débito"}, {"MEIO_CREDIARIO", "Crediário"},
        {"MEIO_CONVENIO", "Convênio"},  {"MEIO_FINANCEIRA", "Financ."}};
    for (const auto &[column, caption] : meios) {
        auto *value = new QLabel(moneyText(0.0), panel);
        value->setObjectName(QString::fromLatin1(column).toLower());
        panelLayout->addWidget(new QLabel(QString::fromUtf8(caption), panel));
        panelLayout->addWidget(value);
        // Each payment label is kept with its column name, so that showSelected() fills them all
        // in one loop. A new payment column needs only an entry in the table above.
        m_panel.append({QString::fromLatin1(column), value});
    }
    listLayout->addWidget(panel);
    m_pages->addTab(listPage, QStringLiteral("F2 | Relação de Notas"));

    // The view page.
    auto *viewPage = new QWidget(m_pages);
    viewPage->setObjectName(QStringLiteral("TabSheet2"));
    auto *viewLayout = new QVBoxLayout(viewPage);
    auto *form = new QGridLayout;
    const std::pair<const char *, const char *> fields[] = {
        {"CODIGO", "Número"},           {"CODCAIXA", "Caixa"},
        {"NUMERO_CUPOM_FISCAL", "NFe"}, {"DATA", "Data"},
        {"CODCLIENTE", "Cliente"},      {"NOME", ""},
        {"CODVENDEDOR", "Vendedor"},    {"NOME_1", ""},
        {"MEIO_DINHEIRO", "Dinheiro"},  {"MEIO_CHEQUEAV", "Cheque"},
        {"MEIO_CHEQUEAP", "Ch.Prazo"},  {"MEIO_CARTAOCRED", "Cartão"},
        {"MEIO_CARTAODEB", "C.Débito"}, {"MEIO_CREDIARIO", "Crediário"},
        {"MEIO_CONVENIO", "Convênio"},  {"SUBTOTAL", "Subtotal"},
        {"DESCONTO", "Desconto"},       {"ACRESCIMO", "Acréscimo"},
        {"TOTAL", "Total da Nota"}};
    // Four caption and value pairs go in each row: field 5, NOME, lands in row 1 with its caption
    // in column 2 and its value in column 3. It follows CODCLIENTE directly, so the name stands
    // beside the code.
    int n = 0;
    for (const auto &[column, caption] : fields) {
        auto *value = new QLabel(viewPage);
        // The prefix "v" keeps these names apart from the list page's labels, where the same
        // payment columns also appear.
        value->setObjectName(QStringLiteral("v") + QString::fromLatin1(column).toLower());
        form->addWidget(new QLabel(QString::fromUtf8(caption), viewPage), n / 4, (n % 4) * 2);
        form->addWidget(value, n / 4, (n % 4) * 2 + 1);
        m_view.append({QString::fromLatin1(column), value});
        ++n;
    }
    viewLayout->addLayout(form);
    m_items = new ui::DataGrid(viewPage);
    m_items->setObjectName(QStringLiteral("wwDBGrid2"));
    // The items grid shares the window's second dataset, which stays closed until the view page is
    // first shown.
    m_items->setDataset(*m_qrproduto_mov,
                        {{QStringLiteral("CODNOTA"), 8, QStringLiteral("CODNOTA")},
                         {QStringLiteral("CODPRODUTO"), 8, QStringLiteral("CODPRODUTO")},
                         {QStringLiteral("PRODUTO"), 60, QStringLiteral("PRODUTO")},
                         {QStringLiteral("UD"), 4, QStringLiteral("UD")},
                         {QStringLiteral("QTDE"), 10, QStringLiteral("QTDE")},
                         {QStringLiteral("UNITARIO"), 10, QStringLiteral("UNITARIO")},
                         {QStringLiteral("DESCONTO"), 10, QStringLiteral("DESCONTO")},
                         {QStringLiteral("TOTAL"), 10, QStringLiteral("TOTAL")},
                         {QStringLiteral("NCM"), 10, QStringLiteral("NCM")}});
    viewLayout->addWidget(m_items, 1);
    auto *viewBottom = new QHBoxLayout;
    m_lqtdeCupom = new QLabel(QStringLiteral("0"), viewPage);
    m_lqtdeCupom->setObjectName(QStringLiteral("lqtde_cupom"));
    auto *reimprimir = new QPushButton(QStringLiteral("Re-imprimir"), viewPage);
    reimprimir->setObjectName(QStringLiteral("AdvGlowButton1"));
    viewBottom->addWidget(new QLabel(QStringLiteral("Registros:"), viewPage));
    viewBottom->addWidget(m_lqtdeCupom);
    viewBottom->addStretch(1);
    viewBottom->addWidget(reimprimir);
    viewLayout->addLayout(viewBottom);
    m_pages->addTab(viewPage, QStringLiteral("F3 | Visualização"));

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, QDialog could choose one of these buttons as its default, and Enter in
        // another field might start a cancellation.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *bcancelar = button("bcancelar", "F4 | Cancela Venda");
    QPushButton *brelatorio = button("brelatorio", "F7 | Relatórios");
    QPushButton *imprimir = button("AdvGlowButton2", "F11 | Imprimir");
    QPushButton *bcontrato = button("bcontrato", "Contrato");
    buttons->addStretch(1);
    QPushButton *bfechar = button("bfechar", "ESC | Sair");
    root->addLayout(buttons);

    connect(m_bfiltro, &QPushButton::clicked, this, [this] { BFILTROClick(); });
    connect(bcliente, &QPushButton::clicked, this, [this] { eclienteButtonClick(); });
    connect(bcancelar, &QPushButton::clicked, this, [this] { bcancelarClick(); });
    connect(brelatorio, &QPushButton::clicked, this, [this] { brelatorioClick(); });
    connect(imprimir, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    connect(reimprimir, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(bcontrato, &QPushButton::clicked, this, [this] { bcontratoClick(); });
    // Escape needs no action of its own, since QDialog already rejects on that key.
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // A click on the tab and the F3 key both end here, so the items are read whichever way the
    // page is reached.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            showViewPage();
    });
    // Searches by the beginning of the code while the user types, so "0001" finds a code starting
    // with those digits. An empty text is skipped and leaves the selection where it is.
    connect(m_localizar, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty() && m_qrvenda->isOpen())
            m_qrvenda->locate(QStringLiteral("CODIGO"), text, db::LocateOption::PartialKey);
    });
    connect(m_enumero, &QLineEdit::editingFinished, this,
            [this] { m_enumero->setText(zeroFilledCode(m_enumero->text())); });
    m_ecliente->installEventFilter(new EnterFilter(m_ecliente, [this] { eclienteEnter(); }));
    // Enter never reaches the line edit, because the filter consumes it, so the number is
    // zero-filled here before the focus moves on.
    m_enumero->installEventFilter(new EnterFilter(m_enumero, [this] {
        m_enumero->setText(zeroFilledCode(m_enumero->text()));
        m_comboSituacao->setFocus();
    }));
    m_comboSituacao->installEventFilter(
        new EnterFilter(m_comboSituacao, [this] { m_bfiltro->setFocus(); }));
    // setText() does not emit textEdited, so this does not call itself. The comparison avoids
    // needless rewriting, which would send the cursor to the end of the text.
    connect(m_ecliente, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper())
            m_ecliente->setText(t.toUpper());
    });
    ui::installFocusColors(this);

    addAction(QStringLiteral("Relaodenotas1"), QStringLiteral("Relação de notas"),
              QKeySequence(Qt::Key_F2), [this] { showListPage(); });
    addAction(QStringLiteral("Visualizar1"), QStringLiteral("Visualizar"),
              QKeySequence(Qt::Key_F3), [this] { showViewPage(); });
    addAction(QStringLiteral("CancelarVenda1"), QStringLiteral("Cancelar Venda"),
              QKeySequence(Qt::Key_F4), [this] { bcancelarClick(); });
    addAction(QStringLiteral("Cliente1"), QStringLiteral("Cliente"), QKeySequence(Qt::Key_F6),
              [this] { m_ecliente->setFocus(); });
    addAction(QStringLiteral("Relatrios1"), QStringLiteral("Relatórios"), QKeySequence(Qt::Key_F7),
              [this] { brelatorioClick(); });
    addAction(QStringLiteral("Filtro1"), QStringLiteral("Filtro"), QKeySequence(Qt::Key_F8),
              [this] { m_dateEdit1->setFocus(); });
    addAction(QStringLiteral("E1"), QStringLiteral("Especial"),
              QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { E1Click(); });
    addAction(QStringLiteral("Fiscal1"), QStringLiteral("Fiscal"),
              QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BFILTROClick(); });
    addAction(QStringLiteral("NoFiscal1"), QStringLiteral("Não Fiscal"),
              QKeySequence(Qt::CTRL | Qt::Key_N), [this] { BFILTROClick(); });
    addAction(QStringLiteral("T1"), QStringLiteral("Todos"), QKeySequence(Qt::CTRL | Qt::Key_T),
              [this] { T1Click(); });
    cash::addCashAmountEntries(this, m_services.forms, m_services.autenticaCaixa);
    // Makes Qt build the context menu from the window's actions, including any that the cash
    // entries add.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // The rights of the window's controls.
    if (m_services.registerControl) {
        const std::pair<QPushButton *, const char *> guarded[] = {
            {bcancelar, "F4 | Cancela Venda"},
            {brelatorio, "F7 | Relatórios"},
            {imprimir, "F11 | Imprimir"},
            {reimprimir, "Re-imprimir"},
            {m_bfiltro, "Filtrar"}};
        // The answer for each button is taken once, while the window is built, so a change of
        // rights shows only in a new window. Without the callback the buttons stay enabled.
        for (const auto &[b, caption] : guarded)
            b->setEnabled(m_services.registerControl(rightsGroup(), b->objectName(),
                                                     QString::fromUtf8(caption)));
    }
    resize(1000, 620);
}

// Only the first showing prepares the list; hiding the window and showing it again keeps the
// filter and the selection.
void Tfrmnotas_venda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened)
        abrir();
}

// Chooses the first period and runs the filter. The day is the general cash's date, or else the
// current register's business date.
void Tfrmnotas_venda::abrir()
{
    // Set before anything that can fail, so an error below does not make the next showing start
    // over. bcancelarClick() also reads it to tell a shown window from one that was never shown.
    m_opened = true;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    QDate day;
    try {
        const cash::RegisterRow general = cash::readRegister(modulo.Conexao, cash::kGeneralCash);
        day = general.found ? general.date : cash::CurrentRegister(modulo).businessDate();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    // Reached with an invalid day when the read failed or the register has no date; the list then
    // opens on today.
    if (!day.isValid())
        day = QDate::currentDate();
    m_dateEdit1->setDate(day);
    m_dateEdit2->setDate(day);
    m_ecliente->clear();
    m_comboSituacao->setCurrentIndex(int(SaleState::Active));
    // Both dates are the same day here, so the first list covers that single day and, with the
    // state set above, only active sales.
    BFILTROClick();
}

// The customer's text is passed whole; salesCondition takes the code from its first six
// characters.
SalesFilter Tfrmnotas_venda::filterFromControls() const
{
    SalesFilter f;
    f.from = m_dateEdit1->date();
    f.to = m_dateEdit2->date();
    f.number = zeroFilledCode(m_enumero->text());
    f.customer = m_ecliente->text();
    // A combo box without a selection has index -1, which the bound turns into 0, all sales.
    f.state = SaleState(qBound(0, m_comboSituacao->currentIndex(), 2));
    return f;
}

void Tfrmnotas_venda::showTotals(const SalesTotals &totals)
{
    m_totals = totals;
    m_lqtde->setText(text::formatFloat(QStringLiteral("###,###,##0"), totals.count));
    m_ltotal->setText(moneyText(totals.total));
}

// The Filtrar button: reads the controls, shows the totals, then loads the list.
void Tfrmnotas_venda::BFILTROClick()
{
    const SalesFilter f = filterFromControls();
    // Writes back the number actually used: "123" shows as "000123", and an emptied field shows
    // "000000" again.
    m_enumero->setText(f.number.isEmpty() ? QStringLiteral("000000") : f.number);
    try {
        // The totals go first. If their query fails, the list and m_last stay as they were.
        showTotals(salesTotals(m_services.modulo.Conexao, salesCondition(f)));
        load(f);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

// Reads the list again with the last filter loaded, whatever the controls now hold. The totals are
// not computed again here.
void Tfrmnotas_venda::T1Click()
{
    try {
        load(m_last);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

// Replaces the statement and rows of the list. Errors go to the caller, which shows them; the
// filter is remembered even when the opening fails.
void Tfrmnotas_venda::load(const SalesFilter &filter)
{
    const SalesCondition c = salesCondition(filter);
    // The filter may be m_last itself, as T1Click() and bcancelarClick() pass it; the assignment
    // to itself changes nothing.
    m_last = filter;
    m_qrvenda->close();
    // Filters differ in their parameters. After one with a customer, a value for :cliente would
    // otherwise remain for a statement that no longer contains it.
    m_qrvenda->clearParams();
    m_qrvenda->setSql(salesListSql(c));
    for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
        m_qrvenda->setParam(it.key(), it.value());
    m_qrvenda->open();
    // Called directly so that the labels are also cleared when the result is empty and there is no
    // record to move to.
    showSelected();
}

void Tfrmnotas_venda::E1Click()
{
    // The same whole days as the filter.
    SalesCondition c = salesCondition(filterFromControls());
    // The extra condition goes into the totals only: the list keeps its rows, and m_last is not
    // changed.
    c.where += QStringLiteral(" and s.numero_cupom_fiscal like '9%'");
    try {
        showTotals(salesTotals(m_services.modulo.Conexao, c));
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

void Tfrmnotas_venda::bcontratoClick()
{
    const QString codigo = selectedSale();
    if (codigo.isEmpty())
        return;
    try {
        // Hands over this window's own preview and log-in callbacks, so a replacement set for the
        // sales list also applies to the contract.
        receivables::documents::ContractServices services;
        services.preview = m_services.showReport;
        services.autentica = m_services.autentica;
        receivables::documents::TfrmContrato_reserva contract(m_services.modulo, codigo, services,
                                                              this);
        // The dialog is a local object, so runDialog has to return only when it is finished with
        // it.
        if (m_services.runDialog)
            m_services.runDialog(contract);
        else
            contract.exec();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// Gives the code under the list's cursor. An empty text means that the list is closed or has no
// rows, and callers take it as nothing selected.
QString Tfrmnotas_venda::selectedSale() const
{
    if (!m_qrvenda->isOpen() || m_qrvenda->isEmpty())
        return {};
    return m_qrvenda->field(QStringLiteral("CODIGO")).asString();
}

// Moves the list to a sale and answers whether it is there. A sale outside the loaded filter is
// not found, as only the loaded rows are searched.
bool Tfrmnotas_venda::selectSale(const QString &codigo)
{
    return m_qrvenda->isOpen() && m_qrvenda->locate(QStringLiteral("CODIGO"), codigo);
}

// Writes the current record into the labels of both pages. It runs after each scroll and after
// each load, including one without rows.
void Tfrmnotas_venda::showSelected()
{
    const bool any = m_qrvenda->isOpen() && !m_qrvenda->isEmpty();
    // Without a record, or for a column the result lacks, the value is an invalid variant: amounts
    // then show as zero and texts as empty.
    auto value = [&](const QString &column) {
        return any && m_qrvenda->hasField(column) ? m_qrvenda->field(column).value() : QVariant();
    };
    m_lretirado->setText(value(QStringLiteral("RETIRADO")).toString());
    for (const auto &[column, label] : std::as_const(m_panel))
        label->setText(moneyText(value(column).toDouble()));
    for (const auto &[column, label] : std::as_const(m_view)) {
        const QVariant v = value(column);
        if (column.startsWith(QLatin1String("MEIO_")) || column == QLatin1String("SUBTOTAL")
            || column == QLatin1String("DESCONTO") || column == QLatin1String("ACRESCIMO")
            || column == QLatin1String("TOTAL"))
            label->setText(moneyText(v.toDouble()));
        else if (column == QLatin1String("DATA"))
            label->setText(v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        else
            label->setText(v.toString());
    }
    // The items are read only while the view page is in front, so scrolling through the list does
    // not run a query for each sale passed.
    if (m_pages && m_pages->currentIndex() == 1)
        showViewPage();
}

void Tfrmnotas_venda::showListPage()
{
    m_pages->setCurrentIndex(0);
}

void Tfrmnotas_venda::showViewPage()
{
    // Switching the page is enough, because the signal calls this method again with the index at
    // 1. Going on after it would read the items twice.
    if (m_pages->currentIndex() != 1) {
        m_pages->setCurrentIndex(1); // comes back here through currentChanged
        return;
    }
    try {
        m_qrproduto_mov->close();
        // The left join keeps an item whose product row is gone; its description, unit and NCM are
        // then empty.
        m_qrproduto_mov->setSql(QStringLiteral(
            "select m.codnota, m.codproduto, p.produto, p.unidade as ud, m.qtde, m.unitario, "
            "m.desconto, m.total, p.classificacao_fiscal as ncm from c000032 m "
            "left join c000025 p on p.codigo = m.codproduto where m.codnota = :codnota "
            "order by m.cupom_item, m.codigo"));
        m_qrproduto_mov->setParam(QStringLiteral("codnota"), selectedSale());
        m_qrproduto_mov->open();
        m_lqtdeCupom->setText(QString::number(m_qrproduto_mov->recordCount()));
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

// Places the data module's qrvenda on one sale, for code that reads that shared dataset. It is a
// different object from this window's m_qrvenda. Errors are left to the caller.
void Tfrmnotas_venda::positionSharedSale(const QString &codigo)
{
    db::Dataset &shared = m_services.modulo.dataset(QStringLiteral("qrvenda"));
    shared.close();
    shared.clearParams();
    shared.setSql(QStringLiteral("select * from c000048 where codigo = :codigo"));
    shared.setParam(QStringLiteral("codigo"), codigo);
    shared.open();
}

// Cancels the selected sale or, in a window never shown, the one in the shared dataset. Admission,
// questions and error messages of the cancellation belong to SaleCancellation.
void Tfrmnotas_venda::bcancelarClick()
{
    QString codigo;
    const bool fromShared = !m_opened;
    if (fromShared) {
        // A window never shown: the invoice cancellation stood the shared sale dataset on it.
        db::Dataset &shared = m_services.modulo.dataset(QStringLiteral("qrvenda"));
        if (shared.isOpen() && !shared.isEmpty())
            codigo = shared.field(QStringLiteral("CODIGO")).asString();
    } else {
        codigo = selectedSale();
    }
    if (codigo.isEmpty()) {
        // SaleCancellation is not created on this path, so its clearing of the flag does not
        // happen. Left set, the flag would admit the next cancellation without a log-in.
        m_services.modulo.cancelou_venda_nf = false;
        return;
    }
    SaleCancellation cancellation(m_services.cancellation());
    const std::optional<CancelledSale> done = cancellation.cancel(codigo, this);
    // A window never shown has loaded no list, so there is nothing to refresh after a cancellation
    // from the shared dataset.
    if (!done || fromShared)
        return;
    // The list and its totals show at once what the database now holds.
    try {
        // Uses m_last and not the controls, so dates edited but not yet filtered do not change the
        // list. Under the state ATIVAS the cancelled sale now drops out of both the rows and the
        // sum.
        showTotals(salesTotals(m_services.modulo.Conexao, salesCondition(m_last)));
        load(m_last);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

void Tfrmnotas_venda::brelatorioClick()
{
    const QString codigo = selectedSale();
    try {
        // Without a selected sale the report window still opens, and the shared dataset stays as
        // it was.
        if (!codigo.isEmpty())
            positionSharedSale(codigo);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmlista_venda2"), this);
}

void Tfrmnotas_venda::AdvGlowButton2Click()
{
    reprint(selectedSale());
}

void Tfrmnotas_venda::AdvGlowButton1Click()
{
    // The sale shown on the view page is the one selected in the list.
    reprint(selectedSale());
}

// Checks the sale's customer and opens the reprint window. Both print buttons come here; an empty
// code does nothing.
void Tfrmnotas_venda::reprint(const QString &codigo)
{
    if (codigo.isEmpty())
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        // Has to come first, because the customer below is read from the shared dataset and not
        // from the list.
        positionSharedSale(codigo);
        const QString customer = modulo.dataset(QStringLiteral("qrvenda"))
                                     .field(QStringLiteral("CODCLIENTE"))
                                     .asString()
                                     .trimmed();
        // An empty customer and "S/CLIE" skip the lookup. For other codes the customer row must
        // exist, or the reprint stops with a message.
        if (!customer.isEmpty() && customer != QLatin1String("S/CLIE")
            && !db::scalar(modulo.Conexao,
                           QStringLiteral("select codigo from c000007 where codigo = ?"),
                           {customer})
                    .isValid()) {
            dialogs::error(QStringLiteral("Atenção"),
                           QStringLiteral("Houve erro na procura do cliente! Impossível "
                                          "prosseguir!"));
            return;
        }
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    // Set before the form is opened with this window as its owner, so that the form can read the
    // code from the owner's property.
    setProperty("codigo_venda", codigo);
    if (m_services.forms)
        m_services.forms->open(reprintForm(), this);
}

// Completes a typed code with the customer's name and moves on to the number. An empty field does
// nothing and leaves the focus where it is.
void Tfrmnotas_venda::eclienteEnter()
{
    const QString typed = m_ecliente->text().trimmed();
    if (typed.isEmpty())
        return;
    // Only the first six characters count, so Enter on an already completed "000123 MARIA" looks
    // up 000123 again and not the whole text.
    const QString code = frame::zerarcodigo(typed.left(6), 6);
    QVariant name;
    try {
        name = db::scalar(m_services.modulo.Conexao,
                          QStringLiteral("select nome from c000007 where codigo = ?"), {code});
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    if (name.isValid()) {
        // Code first, then a space and the name: salesCondition relies on the code filling the
        // first six characters.
        m_ecliente->setText(code + u' ' + name.toString());
        m_enumero->setFocus();
        return;
    }
    // An unknown code leads straight to the look-up window after the message.
    dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado!"));
    chooseCustomer();
}

void Tfrmnotas_venda::eclienteButtonClick()
{
    chooseCustomer();
}

// Opens the customer look-up and takes its answer from the data module's shared fields.
void Tfrmnotas_venda::chooseCustomer()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Cleared first, because these fields are shared: a value left by an earlier look-up would
    // otherwise pass for a choice when the user closes the window without choosing.
    modulo.loc_retorno1.clear();
    modulo.loc_sql.clear();
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
    // A blank code means that nothing was chosen, and the customer field keeps its text. The
    // fields are read as soon as open() returns, so the look-up has to be finished by then.
    if (modulo.loc_retorno1.trimmed().isEmpty())
        return;
    m_ecliente->setText(modulo.loc_retorno1 + u' ' + modulo.loc_retorno2);
    m_enumero->setFocus();
}

} // namespace kd::sales
