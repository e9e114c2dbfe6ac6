/*
 * Lists the open pre-sales, re-reads them on a timer and runs the operator's commands on the
 * selected one. PreSaleDesk reads and changes the data, reload() puts the result in the list
 * model, and current() hands each command its own copy of the selected header. Closing goes
 * through items, stock and credit in that order before it opens one of two closing dialogs.
 * Closing and deleting stop the timer while they work; changing the customer and printing let it
 * run and rely on the header they copied at the start.
 */
#include "presale/tfrmprevenda.h"
#include "presale/tfrmprevenda_fechamento_loja.h"
#include "presale/tfrmprevenda_impressao.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/formregistry.h"
#include "presale/tfrmdados_cliente.h"
#include "receivables/customercredit.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kd::presale {

namespace {

Q_LOGGING_CATEGORY(preSaleListLog, "kardomir.presale.list")

constexpr int kPollMs = 8000;

QString listMoney(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

// Gives an empty text when the dataset is missing, closed or without rows, so the form can open
// with no cash register selected.
QString registerText(db::Dataset *registers, const char *field)
{
    if (!registers || !registers->isOpen() || registers->isEmpty())
        return {};
    const QString name = QString::fromLatin1(field);
    if (registers->hasField(name))
        return registers->field(name).asString();
    // c000045 keeps the register's name as DESCRICAO.
    if (name == QLatin1String("NOME") && registers->hasField(QStringLiteral("DESCRICAO")))
        return registers->field(QStringLiteral("DESCRICAO")).asString();
    return {};
}

// The view does not own its model: the form passes the address of its own member, which has to
// live as long as the grid is in use.
QTableView *makeGrid(QWidget *parent, const QString &name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

} // namespace

// Builds the whole window but reads no pre-sales; the list is first filled by start(), when the
// dialog is shown. m_desk takes its connection from m_services, not from the moved parameter, so
// m_services must stay declared before m_desk in the class.
TfrmPrevenda::TfrmPrevenda(sales::ClosingServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_desk(m_services.modulo.Conexao)
{
    setObjectName(QStringLiteral("frmPrevenda"));
    setWindowTitle(QStringLiteral("ATENDIMENTO | Vendas/Orçamentos em Aberto (Pré-Venda)"));
    frame::Tfrmmodulo &modulo = m_services.modulo;

    auto *header = new QHBoxLayout;
    // An empty caption adds just the value label, which is how the register's name sits directly
    // beside its code.
    auto label = [&](const QString &name, const QString &caption) {
        if (!caption.isEmpty())
            header->addWidget(new QLabel(caption, this));
        auto *l = new QLabel(this);
        l->setObjectName(name);
        header->addWidget(l);
        return l;
    };
    m_lnumero = label(QStringLiteral("lnumero"), QStringLiteral("Número:"));
    m_ldata = label(QStringLiteral("lvenda_data"), QStringLiteral("Data:"));
    m_lforma = label(QStringLiteral("lforma"), QStringLiteral("Forma:"));
    m_lretirado = label(QStringLiteral("lretirado"), QStringLiteral("Retirado por:"));
    QLabel *lcodcaixa = label(QStringLiteral("LCODCAIXA"), QStringLiteral("Caixa:"));
    QLabel *lcaixa = label(QStringLiteral("LCAIXA"), QString());
    lcodcaixa->setText(registerText(modulo.qrcaixa_operador, "CODIGO"));
    lcaixa->setText(registerText(modulo.qrcaixa_operador, "NOME"));
    m_lcliente_limite = new QLabel(this);
    m_lcliente_limite->setObjectName(QStringLiteral("lcliente_limite"));
    m_lcliente_limite->hide();
    auto *tefPanel = new QWidget(this); // no card terminal here
    tefPanel->setObjectName(QStringLiteral("pTEF"));
    tefPanel->setEnabled(false);
    tefPanel->hide();

    // The page order is fixed: other methods address the list as index 0 and the items as index 1.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *listPage = new QWidget(m_pages);
    auto *listLayout = new QVBoxLayout(listPage);
    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Localizar Número"), listPage));
    m_localizar = new QLineEdit(listPage);
    m_localizar->setObjectName(QStringLiteral("elocalizar"));
    find->addWidget(m_localizar);
    listLayout->addLayout(find);
    m_grid = makeGrid(listPage, QStringLiteral("grid"), &m_list);
    listLayout->addWidget(m_grid);
    m_pages->addTab(listPage, QStringLiteral("F1 | Relação de Atendimentos"));
    auto *itemsPage = new QWidget(m_pages);
    auto *itemsLayout = new QVBoxLayout(itemsPage);
    m_gridItems = makeGrid(itemsPage, QStringLiteral("grid_produtos"), &m_items);
    itemsLayout->addWidget(m_gridItems);
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("Total da Venda:"), itemsPage));
    m_ltotal = new QLabel(itemsPage);
    m_ltotal->setObjectName(QStringLiteral("ltotal"));
    totalRow->addWidget(m_ltotal);
    itemsLayout->addLayout(totalRow);
    m_pages->addTab(itemsPage, QStringLiteral("F3 | Produtos"));

    // The connections below pick buttons by position, made[0] to made[5], so a row inserted or
    // moved here means renumbering them.
    const struct
    {
        const char *name;
        const char *caption;
    } buttons[] = {{"bfechamento", "F2 | Fechamento"}, {"bexcluir", "Del | Excluir"},
                   {"bvisualizar", "F3 | Visualizar"}, {"btrocar", "F4 | Trocar Cliente"},
                   {"bimprimir", "F7 | Imprimir"},     {"bsair", "ESC | Sair"}};
    auto *buttonRow = new QHBoxLayout;
    QList<QPushButton *> made;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Enter in the number search must run localizar() only; with auto-default on, the dialog
        // would press a button as well.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        made << button;
    }
    made[4]->setEnabled(false); // the F10 command prints
    connect(made[0], &QPushButton::clicked, this, &TfrmPrevenda::fechamento);
    connect(made[1], &QPushButton::clicked, this, &TfrmPrevenda::excluir);
    connect(made[2], &QPushButton::clicked, this, &TfrmPrevenda::mostrarItens);
    connect(made[3], &QPushButton::clicked, this, &TfrmPrevenda::trocarCliente);
    connect(made[5], &QPushButton::clicked, this, &QDialog::reject);

    const struct
    {
        const char *name;
        const char *text;
        QKeySequence key;
        std::function<void()> run;
    } menu[] = {
        {"Fechamento1", "Fechamento", Qt::Key_F2, [this] { fechamento(); }},
        {"Excluir1", "Excluir", Qt::Key_Delete, [this] { excluir(); }},
        {"Relacao1", "Relação de atendimentos", Qt::Key_F1,
         [this] { m_pages->setCurrentIndex(0); }},
        {"Visualizar1", "Visualizar", Qt::Key_F3, [this] { mostrarItens(); }},
        {"TrocarCliente1", "Trocar Cliente", Qt::Key_F4, [this] { trocarCliente(); }},
        {"Imprimir1", "Imprimir", Qt::Key_F10, [this] { imprimir(); }},
        {"AbrirGaveta1", "Abrir Gaveta", Qt::Key_F9, [] {}},
    };
    for (const auto &entry : menu) {
        auto *action = new QAction(QString::fromUtf8(entry.text), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setShortcut(entry.key);
        connect(action, &QAction::triggered, this, entry.run);
        // There is no menu bar or toolbar, so adding the action to the dialog itself is what makes
        // its shortcut work.
        addAction(action);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttonRow);

    connect(m_grid, &QTableView::doubleClicked, this, [this] { fechamento(); });
    connect(m_localizar, &QLineEdit::returnPressed, this,
            [this] { localizar(m_localizar->text()); });
    // A click on the items tab takes the same path as F3, so the items are read on arrival.
    // Returning to page 0 reads nothing.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            mostrarItens();
    });
    // The filter sees key presses before the grid does, ahead of the view's own search by typed
    // letters.
    m_grid->installEventFilter(this);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kPollMs);
    // The timer is only wired here; start() sets it going once the terminal number has been
    // checked and the first read is done.
    connect(m_timer, &QTimer::timeout, this, &TfrmPrevenda::poll);
}

TfrmPrevenda::~TfrmPrevenda() = default;

void TfrmPrevenda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A failed start closes the dialog from the event loop, because rejecting it here would act
    // while it is still being shown.
    if (!m_started && !start())
        QTimer::singleShot(0, this, &QDialog::reject);
}

bool TfrmPrevenda::start()
{
    // Set before the checks, so a later show event repeats neither the terminal message nor the
    // first load, even if this start fails.
    m_started = true;
    if (m_services.modulo.numero_terminal.trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi configurado o número do terminal! Esta venda "
                                      "será finalizada!"));
        return false;
    }
    reload(QString());
    m_timer->start();
    m_grid->setFocus();
    return true;
}

// Re-reads the list and selects the pre-sale whose code is `keep`. When that row is not found the
// first one is selected, so after a closing or a deletion the operator lands on the top of the
// list. With an empty list current() finds nothing and the header labels go blank.
void TfrmPrevenda::reload(const QString &keep)
{
    m_list.setRows(m_desk.poll());
    int row = PreSaleDesk::rowOf(m_list.rows(), keep);
    if (row < 0 && !m_list.rows().isEmpty())
        row = 0;
    if (row >= 0)
        m_grid->setCurrentIndex(m_list.index(row, 0));
    currentChanged();
}

// Runs on each timer tick and holds the operator's place by passing the selected code to reload().
// It catches the database error itself and logs it, because a dialog raised on every tick would
// interrupt the work.
void TfrmPrevenda::poll()
{
    // Taken before reload() replaces the rows; after that the old index could point at another
    // pre-sale.
    const std::optional<PreSaleHeader> now = current();
    try {
        reload(now ? now->codigo : QString());
    } catch (const db::Error &e) {
        // The next tick tries again; a fault that stays is kept in the log.
        qCWarning(preSaleListLog).noquote() << "pré-vendas não relidas:" << e.text();
    }
}

// Returns a copy, so a command can keep using the header after a poll has replaced the rows.
std::optional<PreSaleHeader> TfrmPrevenda::current() const
{
    const QModelIndex index = m_grid->currentIndex();
    const int row = index.isValid() ? index.row() : -1;
    // The row is checked against the present list as well, since an index may outlast the rows it
    // was made for.
    if (row < 0 || row >= m_list.rows().size())
        return std::nullopt;
    return m_list.rows().at(row);
}

void TfrmPrevenda::currentChanged()
{
    const std::optional<PreSaleHeader> h = current();
    m_lnumero->setText(h ? h->codigo : QString());
    m_ldata->setText(h ? h->data.date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_lforma->setText(h ? paymentLabel(*h) : QString());
    m_lretirado->setText(h ? h->retirado : QString());
}

bool TfrmPrevenda::eventFilter(QObject *watched, QEvent *event)
{
    // A character typed in the list shows the items.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Arrow and function keys carry no text, and Enter carries a control character, so those
        // go on to the grid. Typing "5" opens the items page and is consumed here.
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            m_pages->setCurrentIndex(1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A number that is not found leaves the selection and the labels as they were.
void TfrmPrevenda::localizar(const QString &typed)
{
    const int row = PreSaleDesk::findByNumber(m_list.rows(), typed);
    if (row >= 0) {
        m_grid->setCurrentIndex(m_list.index(row, 0));
        currentChanged();
    }
}

void TfrmPrevenda::mostrarItens()
{
    m_pages->setCurrentIndex(1);
    const std::optional<PreSaleHeader> h = current();
    m_items.setRows(h ? m_desk.items(*h) : QVector<PreSaleItem>());
    if (m_items.rows().isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("Não Há Informação Para Visualizar!"));
        return;
    }
    currentChanged();
    // Items exist only when a header was found, so `h` is set by this point. The figure is the
    // total stored in the header, not a sum of the lines shown.
    m_ltotal->setText(listMoney(h->total));
}

// With no authentication callback installed the answer is a refusal.
bool TfrmPrevenda::authorised(const QString &funcao)
{
    return m_services.autentica && m_services.autentica(funcao, 4);
}

// Decides whether the closing may go on for this customer. Two separate questions can come up, one
// for the customer's situation and one for the credit limit, and each needs a Yes and then an
// authorisation. A customer with situation 3, a limit set and a balance of 0.00 therefore brings
// both when the situation check is switched on. `saldo` is filled before either question, so the
// caller has it even on a refusal.
bool TfrmPrevenda::creditCheck(const PreSaleCustomer &customer, text::Money *saldo)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const receivables::CustomerCredit credit = receivables::readCustomerCredit(modulo.Conexao,
                                                                               customer.codigo);
    *saldo = text::Money(credit.available());
    m_lcliente_limite->setText(listMoney(saldo->toDouble()));
    const bool limiteCliente = db::scalar(
                                   modulo.Conexao,
                                   QStringLiteral("select VENDA_LIMITE_CLIENTE from c000001"))
                                   .toInt()
                               == 1;
    // Returns false so that each failing check can put the focus back on the closing button and
    // leave in one statement.
    auto refuse = [this] {
        findChild<QPushButton *>(QStringLiteral("bfechamento"))->setFocus();
        return false;
    };
    // Answering No ends quietly; the error message appears only when Yes was chosen and the
    // authorisation then failed.
    auto ask = [&](dialogs::Icon icon, const QString &text) {
        if (dialogs::message(icon, QStringLiteral("Atenção"), text,
                             dialogs::Button::Yes | dialogs::Button::No)
            != dialogs::Button::Yes)
            return false;
        if (authorised(QStringLiteral("Liberar venda")))
            return true;
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return false;
    };
    // The setting governs the situation question alone; the limit question further down is asked
    // whatever its value.
    if (limiteCliente) {
        // Only situations 3, 2 and 5 have a question. Any other value leaves the pointer null and
        // the check passes.
        const char *question = customer.situacao == 3
                                   ? "Cliente com crédito bloqueado!, Deseja continuar?"
                               : customer.situacao == 2
                                   ? "Cliente com crédito em Observação!, Deseja continuar?"
                               : customer.situacao == 5
                                   ? "Cliente com nome no SPC!, Deseja continuar?"
                                   : nullptr;
        if (question && !ask(dialogs::Icon::Critical, QString::fromUtf8(question)))
            return refuse();
    }
    // A limit of 0 means this check does not apply. With a limit set, a balance of exactly 0.00
    // already needs authorisation, while 0.01 passes.
    if (customer.limite != 0.0 && *saldo <= text::Money()
        && !ask(dialogs::Icon::Warning,
                QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ ")
                    + listMoney(saldo->toDouble())
                    + QStringLiteral("  <--- \rÉ necessário autorização para prosseguir! \r"
                                     "Deseja continuar?")))
        return refuse();
    return true;
}

// Closes the selected pre-sale. Each check returns before the context is stored or a dialog opens,
// so a closing stopped by missing items, stock or credit leaves m_context as it was.
void TfrmPrevenda::fechamento()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    m_timer->stop();
    // The dialogs below run their own event loops, in which the timer would otherwise fire and
    // reload the list. The guard starts it again on every way out, the early returns and
    // exceptions included.
    const auto restart = qScopeGuard([this] { m_timer->start(); });
    const std::optional<PreSaleHeader> h = current();
    // The items are read again here instead of being taken from the items page, which may hold
    // those of another pre-sale or none.
    QVector<PreSaleItem> items = h ? m_desk.items(*h) : QVector<PreSaleItem>();
    m_items.setRows(items);
    if (items.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("Não Há Informação Para Fechamento!"));
        return;
    }
    const bool testStock = db::scalar(modulo.Conexao,
                                      QStringLiteral("select ESTOQUE_NEGATIVO from c000001"))
                               .toInt()
                           == 0;
    // Stock is tested only when ESTOQUE_NEGATIVO is 0. A shortfall text stops the closing with no
    // way to authorise past it, unlike the credit check.
    if (testStock) {
        const QString shortfall = m_desk.stockShortfall(items);
        if (!shortfall.isEmpty()) {
            dialogs::error(QStringLiteral("Estoque"), shortfall);
            return;
        }
    }
    PreSaleContext context;
    context.header = *h;
    context.items = items;
    context.customer = readCustomer(modulo.Conexao, h->codcliente);
    context.dataTexto = h->data.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (!creditCheck(context.customer, &context.saldoLimite))
        return;
    m_context = context;

    // The value "1" selects the shop's closing window; any other value, an empty one included,
    // selects the general one. A runner, when set, receives the window in place of exec(), so it
    // decides how the dialog is driven.
    if (modulo.pdv_loja == QLatin1String("1")) {
        Tfrmprevenda_fechamento_loja closing(m_services, m_context, this);
        if (m_shopRunner)
            m_shopRunner(closing);
        else
            closing.exec();
    } else {
        Tfrmprevenda_fechamento closing(m_services, m_context, this);
        if (m_runner)
            m_runner(closing);
        else
            closing.exec();
    }
    // Drops the customer data kept for printing, so the next print reads it from c000007 again.
    m_print.reset();
    // Runs however the dialog ended, since this method does not look at its result; the selection
    // returns to the first row.
    reload(QString());
    m_grid->setFocus();
}

// Deletes the selected pre-sale once the operator is authorised; that authorisation is the only
// confirmation asked for here.
void TfrmPrevenda::excluir()
{
    const std::optional<PreSaleHeader> h = current();
    if (!h)
        return;
    // Keeps a tick from reloading the list while the authorisation or an error message is on
    // screen.
    m_timer->stop();
    const auto restart = qScopeGuard([this] { m_timer->start(); });
    if (!authorised(QStringLiteral("Excluir PRE-VENDA"))) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        m_desk.remove(*h);
    } catch (const db::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
    // Outside the try block on purpose of order: the list is read again after a failed removal
    // too, and shows what the database really holds.
    reload(QString());
}

void TfrmPrevenda::trocarCliente()
{
    // The pre-sale current now, whatever a poll does while the look-up is open.
    const std::optional<PreSaleHeader> h = current();
    if (!h)
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const QString text = QStringLiteral("CLIENTE ATUAL : ") + h->cliente
                         + QStringLiteral("\r      Deseja Realmente Fazer a Troca Desse "
                                          "Cliente?");
    if (dialogs::message(dialogs::Icon::Question, QStringLiteral("Pré-Venda"), text,
                         dialogs::Button::Yes | dialogs::Button::No)
        == dialogs::Button::Yes) {
        // The look-up window answers through this shared field. Clearing it first keeps the result
        // of an earlier look-up from being taken as the choice when this one is cancelled or the
        // form is not registered.
        modulo.loc_retorno1.clear();
        if (m_services.forms && m_services.forms->contains(QStringLiteral("Tfrmxloc_cliente")))
            m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
        const QString chosen = modulo.loc_retorno1.trimmed();
        if (!chosen.isEmpty()) {
            try {
                m_desk.changeCustomer(*h, chosen);
            } catch (const db::Error &failure) {
                dialogs::error(QStringLiteral("Erro"), failure.text());
            }
            // Runs after a failed change as well, and passes the code so that the same pre-sale
            // stays selected.
            reload(h->codigo);
        }
    }
    m_grid->setFocus();
}

void TfrmPrevenda::imprimir()
{
    const std::optional<PreSaleHeader> h = current();
    if (!m_print && h) {
        QSqlQuery q = db::exec(m_services.modulo.Conexao,
                               QStringLiteral("select CODIGO, NOME, ENDERECO, COMPLEMENTO, "
                                              "BAIRRO, CIDADE, UF, CPF, RG from c000007 "
                                              "where CODIGO = ?"),
                               {h->codcliente});
        if (q.next()) {
            PrintCustomer c;
            // These pointers pair with the select's columns by position, for example column 7,
            // CPF, with c.cpf. A change to either list has to be made in both, and in the loop's
            // count of 9.
            QString *fields[] = {&c.codigo, &c.nome, &c.endereco, &c.complemento, &c.bairro,
                                 &c.cidade, &c.uf,   &c.cpf,      &c.rg};
            for (int i = 0; i < 9; ++i)
                *fields[i] = q.value(i).toString();
            m_print = c;
        }
    }
    if (!m_print) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("Não Há Informação Para Imprimir!"));
        return;
    }
    Tfrmdados_cliente data(*m_print, m_services.forms, this);
    const PreSaleHeader header = *h;
    // The header is captured by value because the timer keeps running while the data window is
    // open; a poll may replace the rows or move the selection, and the print must still be of the
    // pre-sale chosen at the start.
    data.setPrinter([this, header](const PrintCustomer &record, QWidget *owner) {
        Tfrmprevenda_impressao window(m_services, header, record, owner);
        if (m_printRunner)
            m_printRunner(window);
        else
            window.exec();
    });
    data.exec();
    m_print = data.record();
}

} // namespace kd::presale
