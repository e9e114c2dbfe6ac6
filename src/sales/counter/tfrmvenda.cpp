/*
 * Runs the counter's sale window, from clearing the terminal's leftovers to closing or cancelling
 * the sale. The first show calls FormShow, which prepares the work table, the datasets and the
 * labels. After that each function key or button leads to a handler that works through
 * SaleWorkTable or a child window and then calls refreshLines, since the grid and totals are
 * reread from the database and not kept in memory. The session object carries the header in and
 * the outcome of the closing back: vendaConcluida decides whether the window accepts.
 */
#include "sales/counter/tfrmvenda.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"
#include "sales/counter/itementry.h"
#include "sales/counter/itementrywindow.h"
#include "sales/counter/quoteimport.h"
#include "sales/counter/reporterrors.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::sales {

namespace {
// Also the fallback when the data module has no mask for values or quantities.
const QString kSaleMoney = QStringLiteral("###,###,##0.00");
} // namespace

// Builds widgets and datasets but opens none of them; FormShow does that once the terminal has
// been checked. The object names given here are the handles by which the other methods find labels
// and buttons, so renaming one means changing its lookup as well.
Tfrmvenda::Tfrmvenda(const CounterServices &services, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("frmvenda"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));
    frame::Tfrmmodulo &modulo = services.modulo;
    m_session.natoperacao = modulo.natoperacao.isEmpty() ? QStringLiteral("venda")
                                                         : modulo.natoperacao;
    // Trimmed once here, so the work table and both datasets filter on exactly the same terminal
    // text.
    m_session.terminal = modulo.numero_terminal.trimmed();
    m_table = std::make_unique<SaleWorkTable>(modulo.Conexao, m_session.terminal);

    m_qrvenda_produto = std::make_unique<db::Dataset>(
        modulo.Conexao, QStringLiteral("select * from cl00001 where terminal = :terminal "
                                       "order by item"));
    m_qrvenda_produto->setObjectName(QStringLiteral("qrvenda_produto"));
    m_qrvenda_produto->setParam(QStringLiteral("terminal"), m_session.terminal);
    // Uses econexao2, while the lines above and the work table use Conexao.
    m_qrvenda_contasreceber = std::make_unique<db::Dataset>(
        modulo.econexao2, QStringLiteral("select * from cl00002 where terminal = :terminal "
                                         "order by prestacao"));
    m_qrvenda_contasreceber->setObjectName(QStringLiteral("qrvenda_contasreceber"));
    m_qrvenda_contasreceber->setParam(QStringLiteral("terminal"), m_session.terminal);
    m_qrvenda_contasreceber->setTable(QStringLiteral("CL00002"));
    m_qrvenda_contasreceber->setKeyFields(
        {QStringLiteral("TERMINAL"), QStringLiteral("DOCUMENTO")});
    // Every instalment row posted through the form belongs to this terminal.
    m_qrvenda_contasreceber->setBeforePost([this](db::Dataset &ds) {
        ds.field(QStringLiteral("TERMINAL")).setValue(m_session.terminal);
    });
    m_qrcliente = std::make_unique<db::Dataset>(
        modulo.econexao2, QStringLiteral("select * from c000007 where codigo = :codigo"));
    m_qrcliente->setObjectName(QStringLiteral("qrcliente"));

    auto *header = new QGridLayout;
    int row = 0;
    // Adds one header row: a caption, a value label and, if a second name is given, another value
    // beside it. The row counter is captured by reference and moves on with each call.
    const auto pair = [&](const QString &caption, const char *name, const char *name2 = nullptr) {
        header->addWidget(new QLabel(caption, this), row, 0);
        header->addWidget(label(name, this), row, 1);
        if (name2)
            header->addWidget(label(name2, this), row, 2);
        ++row;
    };
    pair(QStringLiteral("Venda:"), "lvenda_codigo", "lvenda_data");
    pair(QStringLiteral("Caixa:"), "lcaixa_codigo", "lvenda_cupom");
    pair(QStringLiteral("Vendedor:"), "lvendedor_codigo", "lvendedor_nome");
    pair(m_session.isSale() ? QStringLiteral("Cliente:") : QStringLiteral("Fornecedor:"),
         "lcliente_codigo", "lcliente_nome");
    pair(QStringLiteral("CPF/CNPJ:"), "lcliente_cpf", "lcliente_limite");
    pair(QStringLiteral("Retirado por:"), "LRETIRADO");
    header->setColumnStretch(2, 1);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setDataset(*m_qrvenda_produto,
                       {{QStringLiteral("ITEM"), 4, QStringLiteral("Item"), true},
                        {QStringLiteral("CODPRODUTO"), 7, QStringLiteral("Código"), true},
                        {QStringLiteral("PRODUTO"), 36, QStringLiteral("Produto"), true},
                        {QStringLiteral("CST"), 4, QStringLiteral("CST"), true},
                        {QStringLiteral("NUMERACAO"), 4, QStringLiteral("Un."), true},
                        {QStringLiteral("SERIAL"), 14, QStringLiteral("Número de Série"), true},
                        {QStringLiteral("QTDE"), 10, QStringLiteral("Quantidade"), true},
                        {QStringLiteral("UNITARIO"), 10, QStringLiteral("Unitário"), true},
                        {QStringLiteral("TOTAL"), 10, QStringLiteral("Total"), true},
                        {QStringLiteral("ALIQUOTA"), 6, QStringLiteral("ICMS"), true}});
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this] { reportErrors([this] { wwDBGrid1DblClick(); }); });

    m_pveiculo = new QWidget(this);
    m_pveiculo->setObjectName(QStringLiteral("pveiculo"));
    auto *vehicle = new QVBoxLayout(m_pveiculo);
    auto *memo = new QPlainTextEdit(m_pveiculo);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    auto *edit1 = new QLineEdit(QStringLiteral("COM ALIENAÇÃO FIDUCIÁRIA PARA "), m_pveiculo);
    edit1->setObjectName(QStringLiteral("Edit1"));
    vehicle->addWidget(memo);
    vehicle->addWidget(edit1);
    // Stays hidden until the item entry reports a vehicle sold, and is hidden again when the last
    // line is removed.
    m_pveiculo->hide();

    auto *totals = new QHBoxLayout;
    // refreshLines uses these three labels without a null check, so they must exist under these
    // names.
    for (const auto &[caption, name] : {std::pair{"Itens:", "ritem"}, std::pair{"Qtde:", "rqtde"},
                                        std::pair{"Total:", "rtotal"}}) {
        totals->addWidget(new QLabel(QString::fromLatin1(caption), this));
        totals->addWidget(label(name, this));
    }

    auto *buttons = new QHBoxLayout;
    struct Key
    {
        const char *name;
        const char *caption;
        const char *menu;
        const char *menuName;
        Qt::Key key;
        // A pointer to the member function, so that the button and the shortcut of one row run the
        // same handler.
        void (Tfrmvenda::*handler)();
    };
    const Key keys[] = {
        {"bincluir", "F2 | Incluir Item", "Incluir Item", "IncluirItem1", Qt::Key_F2,
         &Tfrmvenda::bincluirClick},
        {"BitBtn1", "F3 | Devolução", "Efetuar Troca", "EfetuarTroca1", Qt::Key_F3,
         &Tfrmvenda::BitBtn1Click},
        {"bexcluir", "F4 | Excluir Item", "Excluir Item", "ExcluirItem1", Qt::Key_F4,
         &Tfrmvenda::bexcluirClick},
        {"bfinalizar", "F5 | Concluir", "Finalizar Venda", "FinalizarVenda1", Qt::Key_F5,
         &Tfrmvenda::bfinalizarClick},
        {"borcamento", "F6 | Orçamentos", "Orçamentos", "O1", Qt::Key_F6, &Tfrmvenda::O1Click},
        {"bcancelar", "F9 | Cancelar", "Cancelar Venda", "CancelarVenda1", Qt::Key_F9,
         &Tfrmvenda::bcancelarClick},
    };
    for (const Key &key : keys) {
        auto *button = new QPushButton(QString::fromUtf8(key.caption), this);
        button->setObjectName(QString::fromLatin1(key.name));
        // Without this, Enter in the window could press whichever button has the focus.
        button->setAutoDefault(false);
        // Copied out of the table, because the lambdas run long after the constructor's local
        // array is gone.
        const auto handler = key.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { reportErrors([&] { (this->*handler)(); }); });
        buttons->addWidget(button);
        auto *action = new QAction(QString::fromUtf8(key.menu), this);
        action->setObjectName(QString::fromLatin1(key.menuName));
        action->setShortcut(key.key);
        connect(action, &QAction::triggered, this,
                [this, handler] { reportErrors([&] { (this->*handler)(); }); });
        addAction(action);
        // Remembered for FormShow, which shows it for sales only.
        if (QByteArray(key.name) == "BitBtn1")
            m_devolucao = button;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pveiculo);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    resize(980, 620);
}

// Qt would delete the child widgets in the base destructor, after the members have been destroyed,
// so without the explicit delete the grid would outlive its dataset.
Tfrmvenda::~Tfrmvenda()
{
    // The grid goes before the dataset it shows.
    delete m_grid;
}

QLabel *Tfrmvenda::label(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(90);
    return l;
}

// Copies the session's header into the labels by object name; a name without a label is skipped.
void Tfrmvenda::showHeader()
{
    const SaleHeader &h = m_session.header;
    const auto set = [this](const char *name, const QString &value) {
        if (auto *l = findChild<QLabel *>(QString::fromLatin1(name)))
            l->setText(value);
    };
    set("lvenda_codigo", h.vendaCodigo);
    set("lvenda_data", h.vendaData.toString(QStringLiteral("dd/MM/yyyy")));
    set("lcaixa_codigo", h.caixaCodigo);
    set("lvendedor_codigo", h.vendedorCodigo);
    set("lvendedor_nome", h.vendedorNome);
    set("lcliente_codigo", h.clienteCodigo);
    set("lcliente_nome", h.clienteNome);
    set("lcliente_cpf", h.clienteCpf);
    set("lcliente_limite", h.clienteLimite);
    set("LRETIRADO", h.retirado);
    set("lvenda_cupom", h.cupom);
}

void Tfrmvenda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance when restored after being minimised.
    // Running FormShow again would call openSale and throw away the lines typed so far.
    if (m_shown)
        return;
    m_shown = true;
    // Stays false when FormShow refuses and also when it ends in an error, so both cases close the
    // window.
    bool opened = false;
    reportErrors([&] { opened = FormShow(); });
    // Queued, because a rejection during the show itself would come before the dialog's event loop
    // is running to take it.
    if (!opened)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Answers false when the sale cannot be opened, and showEvent then closes the window. Flags and
// quote data of an earlier sale are reset first, because the data module and the session outlive
// this window.
bool Tfrmvenda::FormShow()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    db::Dataset &config = *modulo.qrconfig;
    if (!config.isOpen())
        config.open();
    // True unless a configuration row exists with ALTERAR_UNITARIO equal to 1; a missing row or a
    // null value therefore gives true.
    modulo.altera_unitario = config.isEmpty()
                             || config.field(QStringLiteral("ALTERAR_UNITARIO")).value().toInt()
                                    != 1;
    modulo.flag_pecas_aplicacao = false;
    // A quote import of an earlier sale does not carry over.
    m_session.orcamentoImportado = false;
    modulo.importando_orcamento = 0;
    modulo.cod_orcamento.clear();
    // Must come before openSale, whose reads and deletes select rows by the terminal number.
    if (m_session.terminal.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi configurado o número do terminal! Esta venda será "
                                      "finalizada!"));
        return false;
    }
    // Runs before the datasets are opened, so neither shows rows left by an abandoned sale.
    m_table->openSale();
    m_qrcliente->close();
    // The customer is read again for the code now in the header; the new parameter counts from the
    // open that follows.
    m_qrcliente->setParam(QStringLiteral("codigo"), m_session.header.clienteCodigo);
    m_qrcliente->open();
    m_qrvenda_contasreceber->close();
    m_qrvenda_contasreceber->open();
    // Hiding the button does not switch off the F3 action, which is why BitBtn1Click tests isSale
    // again.
    m_devolucao->setVisible(m_session.isSale());
    const QString money = modulo.mascara_valor.isEmpty() ? kSaleMoney : modulo.mascara_valor;
    const QString quantity = modulo.mascara_qtde.isEmpty() ? kSaleMoney : modulo.mascara_qtde;
    m_qrvenda_produto->setFormatter([](const QVariant &value, const QString &mask) {
        return text::formatFloat(mask, value.toDouble());
    });
    m_qrvenda_produto->setDisplayFormat(QStringLiteral("QTDE"), quantity);
    for (const char *field : {"UNITARIO", "TOTAL", "ALIQUOTA"})
        m_qrvenda_produto->setDisplayFormat(QString::fromLatin1(field), money);
    showHeader();
    refreshLines();
    if (auto *b = findChild<QPushButton *>(QStringLiteral("bincluir")))
        b->setFocus();
    return true;
}

// Reopens the lines and puts the cursor back on its former row. If it stood on row 5 of 5 and that
// line was removed, the bound moves it to row 4. A dataset that was not open yet starts at row 1.
void Tfrmvenda::refreshLines()
{
    const int row = m_qrvenda_produto->isOpen() ? m_qrvenda_produto->recNo() : 1;
    m_qrvenda_produto->close();
    m_qrvenda_produto->open();
    // An empty dataset is left alone, since the upper bound would be 0 and lie below the lower
    // one.
    if (!m_qrvenda_produto->isEmpty())
        m_qrvenda_produto->setRecNo(qBound(1, row, m_qrvenda_produto->recordCount()));
    const WorkTotals totals = m_table->totals();
    findChild<QLabel *>(QStringLiteral("ritem"))
        ->setText(text::formatFloat(QStringLiteral("###,###,##0"), totals.items));
    findChild<QLabel *>(QStringLiteral("rqtde"))
        ->setText(text::formatFloat(kSaleMoney, totals.quantity));
    findChild<QLabel *>(QStringLiteral("rtotal"))
        ->setText(text::formatFloat(kSaleMoney, totals.total));
}

// Empty text means that there is no line under the cursor; callers test for it before they act.
QString Tfrmvenda::currentItem() const
{
    if (!m_qrvenda_produto->isOpen() || m_qrvenda_produto->isEmpty())
        return {};
    return m_qrvenda_produto->field(QStringLiteral("ITEM")).value().toString();
}

// Without a configuration row the answer is false. Blanks around the value are ignored, but upper
// and lower case count.
bool Tfrmvenda::isAutoParts() const
{
    db::Dataset &config = *m_services.modulo.qrconfig;
    return !config.isEmpty()
           && config.field(QStringLiteral("CADASTRO_PRODUTO")).value().toString().trimmed()
                  == QLatin1String("PECAS");
}

void Tfrmvenda::bincluirClick()
{
    // Once the flag is set the sale takes no further items until its last line is removed or a new
    // sale opens.
    if (isAutoParts() && m_services.modulo.flag_pecas_aplicacao) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Venda de veículo não pode conter outros produtos!"));
        return;
    }
    Tfrmvenda_item_2 window(m_services, m_session, *m_table, this);
    // Refreshes the grid behind the entry window after each line written, while that window is
    // still open.
    connect(&window, &ItemEntryWindow::lineWritten, this, &Tfrmvenda::refreshLines);
    connect(&window, &ItemEntryWindow::vehicleSold, this, [this](const QString &aplicacao) {
        m_pveiculo->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(aplicacao);
        m_pveiculo->show();
    });
    window.exec();
    refreshLines();
}

void Tfrmvenda::BitBtn1Click()
{
    if (!m_session.isSale())
        return;
    Tfrmvenda_devolucao window(m_services, m_session, *m_table, this);
    // The authorisation belongs to the window's entry object, so the window is built first and
    // simply not shown when it is refused.
    if (!window.entry().authoriseReturn())
        return;
    window.exec();
    refreshLines();
    if (auto *b = findChild<QPushButton *>(QStringLiteral("bincluir")))
        b->setFocus();
}

// Exchange lines are turned away before the question is asked, so the user is not made to confirm
// something that removeLine would refuse anyway. The question defaults to No.
void Tfrmvenda::bexcluirClick()
{
    const QString item = currentItem();
    if (item.isEmpty())
        return;
    const int kind = m_qrvenda_produto->field(QStringLiteral("TIPO")).value().toInt();
    if (kind == SerialExchangeIn || kind == SerialExchangeOut) {
        dialogs::warning(QStringLiteral("Atenção"), SaleWorkTable::serialExchangeText());
        return;
    }
    if (kind == GridExchangeIn || kind == GridExchangeOut) {
        dialogs::warning(QStringLiteral("Atenção"), SaleWorkTable::gridExchangeText());
        return;
    }
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Confirma a exclusão do registro?"),
                          dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    m_table->removeLine(item);
    refreshLines();
    // With the last line gone a vehicle no longer blocks other products, so the flag and the
    // vehicle panel are reset together.
    if (m_qrvenda_produto->isEmpty()) {
        m_services.modulo.flag_pecas_aplicacao = false;
        m_pveiculo->hide();
    }
}

// The line is checked before the permission, so an empty grid asks for no authorisation. The input
// starts with the present price; zero is accepted, while a negative or unreadable value changes
// nothing.
void Tfrmvenda::wwDBGrid1DblClick()
{
    const QString item = currentItem();
    if (item.isEmpty() || !unitPriceChangeAllowed(m_services.modulo, m_services.autentica))
        return;
    const double current = m_qrvenda_produto->field(QStringLiteral("UNITARIO")).value().toDouble();
    QString answer = text::formatFloat(kSaleMoney, current);
    // Cancel changes nothing.
    if (!dialogs::inputText(QStringLiteral("Alterar Valor"),
                            QStringLiteral("Digite o novo valor: "), &answer))
        return;
    const std::optional<double> price = text::parseFloat(answer);
    if (!price || *price < 0) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        return;
    }
    m_table->changeUnitPrice(item, *price);
    refreshLines();
}

// Opens a closing window by its registered name. If there is no registry, the name is unknown or
// nothing is created, it returns quietly; vendaConcluida then stays false and the sale remains
// open.
void Tfrmvenda::openClosing(const QString &className, double credito)
{
    if (!m_services.forms || !m_services.forms->contains(className))
        return;
    // Owned here although it has a parent, so each closing window is deleted on return and does
    // not pile up under the sale window.
    std::unique_ptr<QDialog> closing(m_services.forms->create(className, this));
    if (!closing)
        return;
    // Both properties are set before exec, which returns only once the closing window is done.
    closing->setProperty("Tag", 100);
    closing->setProperty("rcredito", credito);
    closing->exec();
}

// Chooses the closing window by the total and lets the session say afterwards whether the sale was
// concluded.
void Tfrmvenda::bfinalizarClick()
{
    // Cleared before every attempt, so that a closing abandoned now is not taken for concluded
    // because of an earlier value.
    m_session.flagFechamento = false;
    m_session.vendaConcluida = false;
    const WorkTotals totals = m_table->totals();
    // With no line there is no sale and no exchange: nothing is written.
    if (totals.items == 0) {
        dialogs::warning(QStringLiteral("Atenção"), nothingToCloseText());
        return;
    }
    const double total = totals.total;
    // The 0.005 margin, half a cent, treats the remains of floating-point sums as zero. In a sale,
    // a total of -20.00 opens the special closing with a credit of 20.00 and a total of 0.00 opens
    // it with no credit, while 35.50 opens the ordinary one. Outside a sale, a total that is not
    // above the margin opens nothing.
    if (m_session.isSale() && total <= 0.005)
        openClosing(specialClosingForm(), -total);
    else if (total > 0.005)
        openClosing(closingForm(), 0);
    else
        return;
    // A closing that was not concluded keeps the window open, and the lines are read again in case
    // they changed meanwhile.
    if (m_session.vendaConcluida)
        accept();
    else
        refreshLines();
}

void Tfrmvenda::O1Click()
{
    if (!m_session.isSale())
        return;
    QuoteImport import(m_services, m_session, *m_table);
    import.run(this);
    // Refreshed whatever the import did, so the grid shows the rows now in the work table.
    refreshLines();
}

// The work table is cancelled before the window closes. A database error other than a lost
// connection is thrown on and skips reject, so the window stays open.
void Tfrmvenda::bcancelarClick()
{
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Confirma a cancelamento desta venda?"))
        != dialogs::Button::Yes)
        return;
    // The work table ends its own unit; whatever else is open on the local connection belongs
    // to whoever opened it.
    try {
        m_table->cancelSale();
    } catch (const db::Error &error) {
        if (!error.isConnectionLost())
            throw;
        // The server is away: the window closes all the same, and the terminal's lines go when
        // its next sale opens.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    reject();
}

} // namespace kd::sales
