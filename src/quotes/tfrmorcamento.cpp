/*
 * Runs the quote register window, which shows one quote at a time and saves it as a whole. The
 * screen is a view of m_draft: loadCurrent() fills the draft from the store, the editing slots
 * change it, the show methods paint it and saveRecord() hands it back to the store. The list
 * dataset supplies only the current code and the editing state, and holds no more than a quote and
 * its neighbours. Look-up windows are opened by class name and answer through shared fields or
 * datasets of the data module, which are read as soon as the look-up returns.
 */
#include "quotes/tfrmorcamento.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "quotes/tfrmos_item.h"
#include "quotes/typedbox.h"
#include "receivables/instalmentplan.h"
#include "sales/counter/tfrm_tb_preco.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace kd::quotes {

namespace {

QString money(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), v);
}

// Quantities and stock with the Brazilian separators: "2.000" would read as two thousand.
QString quantity(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.000"), v);
}

const char kDefaultObs[]
    = "O aparelho não retirado em até 6 (seis) meses será considerado abandonado. Garantia "
      "de 30 dias para o serviço executado. O cliente declara que as informações acima são "
      "verdadeiras e que deixou o aparelho na loja nas condições descritas.";

// Column positions in m_parcelas. They must agree with the header labels and with the cells in
// showInstalments(), because instalmentEdited() decides by them which field a typed cell changes.
enum ParcelColumn { PcPrestacao, PcVencimento, PcValor, PcTipo, PcDocumento };

} // namespace

// A missing registry and an unregistered class end in the same message, so a button may name a
// window that the running program does not have.
void openRegistered(const QuoteServices &services, const QString &className, QWidget *owner)
{
    if (services.forms && services.forms->contains(className)) {
        services.forms->open(className, owner);
        return;
    }
    dialogs::warning(QStringLiteral("Atenção"),
                     QStringLiteral("Esta janela não está disponível: ") + className);
}

// m_store and m_reads are built from m_services, so the class has to declare m_services before
// them: members are initialised in the order of declaration, not in the order written here.
TfrmOrcamento::TfrmOrcamento(QuoteServices services, ui::RegisterServices &registers,
                             QWidget *owner)
    : ui::RegisterWindow(registers, services.modulo.dataset(QStringLiteral("qrorcamento")),
                         QStringLiteral("Orcamento"), owner)
    , m_services(std::move(services))
    , m_store(m_services.modulo.Conexao,
              [m = &m_services.modulo](const QString &c) { return m->codifica(c); })
    , m_reads(m_services.modulo.Conexao)
{
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("Orçamentos"));
    auto *layout = new QVBoxLayout(pficha());

    auto *header = new QGridLayout;
    layout->addLayout(header);
    // A field takes two grid columns, its caption at `col` and its box at `col` + 1, so neighbours
    // on a row stand at least two columns apart. label() places a value alone, and its caption, if
    // there is one, is added separately.
    auto field = [&](const char *name, const QString &caption, int row, int col,
                     bool readOnly = false) {
        auto *e = new QLineEdit(pficha());
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        header->addWidget(new QLabel(caption, pficha()), row, col);
        header->addWidget(e, row, col + 1);
        return e;
    };
    auto label = [&](const char *name, int row, int col, int columns = 1) {
        auto *l = new QLabel(pficha());
        l->setObjectName(QString::fromLatin1(name));
        header->addWidget(l, row, col, 1, columns);
        return l;
    };
    m_codigo = field("ecodigo", QStringLiteral("Número:"), 0, 0, true);
    m_data = new ui::DateBox(QStringLiteral("Data:"), pficha());
    m_data->setObjectName(QStringLiteral("edata"));
    header->addWidget(new QLabel(QStringLiteral("Data:"), pficha()), 0, 2);
    header->addWidget(m_data, 0, 3);
    m_codnf = field("ecodnf", QStringLiteral("Número Nota Fiscal"), 0, 4, true);
    m_codvenda = field("ecodvenda", QStringLiteral("Número da Venda"), 0, 6, true);
    m_cliente = field("ecliente", QStringLiteral("Cliente:"), 1, 0);
    // The name takes the free column beside it: a whole name, not its first letters.
    m_nomeCliente = label("lcliente", 1, 2, 2);
    m_vendedor = field("evendedor", QStringLiteral("Vendedor:"), 1, 4);
    m_nomeVendedor = label("lvendedor", 1, 6);
    const std::pair<const char *, const char *> details[] = {
        {"APELIDO", "Fantasia:"}, {"ENDERECO", "Endereço:"},  {"CIDADE", "Cidade:"},
        {"BAIRRO", "Bairro:"},    {"TELEFONE1", "Telefone:"}, {"CPF", "CPF/CNPJ:"}};
    // Each detail uses two of six columns, so col / 6 gives the row and col % 6 the place in it:
    // BAIRRO, the fourth, has col 6 and starts row 3 at column 0. showCustomer() fills these
    // labels by index, so a change of order here must be made there too.
    int col = 0;
    for (const auto &[column, caption] : details) {
        header->addWidget(new QLabel(QString::fromUtf8(caption), pficha()), 2 + col / 6, col % 6);
        QLabel *value = label(QByteArray("l").append(column).toLower().constData(), 2 + col / 6,
                              col % 6 + 1);
        m_customerLabels << qMakePair(QString::fromLatin1(column), value);
        col += 2;
    }
    header->addWidget(new QLabel(QStringLiteral("Estoque:"), pficha()), 4, 0);
    m_estoque = label("lestoque", 4, 1);
    header->addWidget(new QLabel(QStringLiteral("Situação:"), pficha()), 4, 2);
    m_status = new QComboBox(pficha());
    m_status->setObjectName(QStringLiteral("cstatus"));
    // The index in this list is the stored status, 0 for ABERTA up to 2 for FECHADA. Reordering
    // the texts would change the meaning of saved quotes.
    m_status->addItems(
        {QStringLiteral("ABERTA"), QStringLiteral("ATIVA"), QStringLiteral("FECHADA")});
    header->addWidget(m_status, 4, 3);

    m_itens = new QTableWidget(0, 9, pficha());
    m_itens->setObjectName(QStringLiteral("wwDBGrid1"));
    m_itens->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("PRODUTO"), QStringLiteral("CST"),
         QStringLiteral("Num."), QStringLiteral("Serial"), QStringLiteral("Qtde"),
         QStringLiteral("Preço"), QStringLiteral("Total"), QStringLiteral("Aliq")});
    m_itens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_itens->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_itens, 2);

    auto *itemBar = new QHBoxLayout;
    auto itemButton = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, pficha());
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        itemBar->addWidget(b);
        return b;
    };
    connect(itemButton("AdvGlowButton1", QStringLiteral("Incluir Item")), &QPushButton::clicked,
            this, &TfrmOrcamento::incluirItem);
    connect(itemButton("bitbtn2", QStringLiteral("Del | Excluir Item")), &QPushButton::clicked,
            this, &TfrmOrcamento::excluirItem);
    connect(itemButton("bitbtn1", QStringLiteral("F5 | Finalizar a Edição")),
            &QPushButton::clicked, this, &TfrmOrcamento::finalizarEdicao);
    layout->addLayout(itemBar);

    m_pages = new QTabWidget(pficha());
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *pagamento = new QWidget(m_pages);
    auto *pl = new QVBoxLayout(pagamento);
    m_condicao = new QComboBox(pagamento);
    m_condicao->setObjectName(QStringLiteral("combocondpgto"));
    m_condicao->setEditable(true);
    m_condicao->setInsertPolicy(QComboBox::NoInsert);
    pl->addWidget(m_condicao);
    m_parcelas = new QTableWidget(0, 5, pagamento);
    m_parcelas->setObjectName(QStringLiteral("wwDBGrid2"));
    m_parcelas->setHorizontalHeaderLabels({QStringLiteral("Parcela"), QStringLiteral("Vencimento"),
                                           QStringLiteral("Valor"), QStringLiteral("Tipo"),
                                           QStringLiteral("Documento")});
    m_parcelas->installEventFilter(this);
    pl->addWidget(m_parcelas);
    m_pages->addTab(pagamento, QStringLiteral("F4 | Condições de Pagamento "));
    auto *observacoes = new QWidget(m_pages);
    auto *ol = new QVBoxLayout(observacoes);
    for (int i = 0; i < 4; ++i) {
        m_obs[i] = new QLineEdit(observacoes);
        m_obs[i]->setObjectName(QStringLiteral("OBS%1").arg(i + 1));
        m_obs[i]->setMaxLength(80);
        ol->addWidget(m_obs[i]);
    }
    m_customobs = new QPlainTextEdit(QString::fromUtf8(kDefaultObs), observacoes);
    m_customobs->setObjectName(QStringLiteral("customobs"));
    ol->addWidget(m_customobs);
    m_pages->addTab(observacoes, QStringLiteral("F9 | Observações"));
    m_chklst = new QListWidget(m_pages);
    m_chklst->setObjectName(QStringLiteral("chklst"));
    m_chklst->setViewMode(QListView::IconMode);
    m_chklst->setGridSize(QSize(160, 24));
    m_pages->addTab(m_chklst, QStringLiteral("Check List"));
    auto *fotos = new QWidget(m_pages);
    fotos->setObjectName(QStringLiteral("tsfotos"));
    m_pages->addTab(fotos, QStringLiteral("Fotos"));
    // The photos page is built by the subsystem that registered it, over this window.
    if (m_services.forms && m_services.forms->contains(QStringLiteral("TfrmOrcamento_fotos")))
        m_services.forms->create(QStringLiteral("TfrmOrcamento_fotos"), this);
    layout->addWidget(m_pages, 1);

    auto *totals = new QHBoxLayout;
    auto total = [&](const char *name, const QString &caption, bool readOnly = false) {
        if (!caption.isEmpty())
            totals->addWidget(new QLabel(caption, pficha()));
        auto *e = new QLineEdit(pficha());
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        totals->addWidget(e);
        return e;
    };
    // Discount and increase have two boxes each: the one whose name ends in 1 takes a percentage,
    // the other an amount of money. The subtotal and the total are read-only because they come
    // from the draft.
    m_subtotal = total("rsubtotal", QStringLiteral("Subtotal:"), true);
    m_desconto1 = total("rdesconto1", QStringLiteral("Desconto:"));
    m_desconto = total("rdesconto", {});
    m_acrescimo1 = total("racrescimo1", QStringLiteral("Acréscimo:"));
    m_acrescimo = total("racrescimo", {});
    m_total = total("rtotal", QStringLiteral("Total:"), true);
    layout->addLayout(totals);

    // The register's bar, as this window names it.
    button(QStringLiteral("bexcluir"))->setText(QStringLiteral("Excluir"));
    button(QStringLiteral("brelatorios"))->setText(QStringLiteral("F7 | Imprimir"));
    QWidget *bar = findChild<QWidget *>(QStringLiteral("pbotoes"));
    // A click opens the billing options, the arrow the menu of the registers.
    auto *funcoes = new QToolButton(bar);
    funcoes->setText(QStringLiteral("Funções"));
    funcoes->setObjectName(QStringLiteral("AdvGlowButton2"));
    funcoes->setPopupMode(QToolButton::MenuButtonPopup);
    m_tabelas = new QMenu(funcoes);
    m_tabelas->setObjectName(QStringLiteral("poptabelas"));
    funcoes->setMenu(m_tabelas);
    connect(funcoes, &QToolButton::clicked, this, &TfrmOrcamento::funcoes);
    auto *email = new QPushButton(QStringLiteral("F11 | Email"), bar);
    email->setObjectName(QStringLiteral("btEmail"));
    email->setAutoDefault(false);
    bar->layout()->addWidget(funcoes);
    bar->layout()->addWidget(email);
    // Makes a slot that opens the given form. The registry is asked at the click, so a form
    // registered after this window was built is found too. Only the address of the name is
    // captured, so it must be a string literal, as in the calls below.
    auto registered = [this](const char *form) {
        return [this, form] { openRegistered(m_services, QString::fromLatin1(form), this); };
    };
    connect(email, &QPushButton::clicked, this, registered("TfrmOrcamento_email"));
    const std::pair<const char *, const char *> tabelas[] = {
        {"Clientes", "Tfrmcliente"},
        {"Fornecedores", "Tfrmfornecedor"},
        {"Imprimir Check-In", "TfrmOrcamento_checkin"},
        {"Imprimir Check-Out", "TfrmOrcamento_checkout"},
        {"Imprimir Termo de Garantia", "TfrmOrcamento_termo"}};
    for (const auto &[caption, form] : tabelas)
        connect(m_tabelas->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                registered(form));
    // Which product window opens depends on the CADASTRO_PRODUTO setting, read at each click
    // without regard to case or surrounding blanks. With a value outside these four the click does
    // nothing.
    connect(m_tabelas->addAction(QStringLiteral("Produtos")), &QAction::triggered, this, [this] {
        const QString kind = config("CADASTRO_PRODUTO").toString().trimmed().toUpper();
        const QString form = kind == QLatin1String("NORMAL")  ? QStringLiteral("Tfrmproduto")
                             : kind == QLatin1String("LIGHT") ? QStringLiteral("Tfrmproduto_ligth")
                             : kind == QLatin1String("FARMA") ? QStringLiteral("Tfrmproduto_farma")
                             : kind == QLatin1String("PECAS") ? QStringLiteral("Tfrmproduto_auto")
                                                              : QString();
        if (!form.isEmpty())
            openRegistered(m_services, form, this);
    });
    connect(m_tabelas->addAction(QStringLiteral("Históricos")), &QAction::triggered, this,
            &TfrmOrcamento::historico);
    connect(
        m_tabelas->addAction(QStringLiteral("Configuração")), &QAction::triggered, this, [this] {
            // A program that supplied no log-in check counts as a refusal, not as free access.
            if (m_services.autentica && m_services.autentica(QStringLiteral("Configurações"), 4))
                openRegistered(m_services, QStringLiteral("Tfrmconfig"), this);
            else
                dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        });
    connect(m_tabelas->addAction(QStringLiteral("Abrir PDV")), &QAction::triggered, this,
            &TfrmOrcamento::orcamentoPdv);

    // The action is added to the window as well as to the menu, so its shortcut works while the
    // menu is closed. F5 and F11 occur in both the browse and the edit set; modeChanged() enables
    // one set at a time, since Qt runs neither of two enabled actions that share a shortcut.
    auto extra = [this](QMenu *menu, QList<QAction *> &list, const char *name,
                        const QString &caption, const QKeySequence &key,
                        std::function<void()> slot) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, std::move(slot));
        menu->addAction(action);
        QWidget::addAction(action);
        list << action;
    };
    extra(browseMenu(), m_browseExtras, "OramentoPDV1", QStringLiteral("Orçamento PDV"),
          Qt::Key_F8, [this] { orcamentoPdv(); });
    extra(browseMenu(), m_browseExtras, "Finalizar1", QStringLiteral("Finalizar"), Qt::Key_F5,
          registered("TfrmOrcamento_faturar"));
    extra(browseMenu(), m_browseExtras, "EnviarEmail1", QStringLiteral("Enviar Email"),
          Qt::Key_F11, registered("TfrmOrcamento_email"));
    extra(editMenu(), m_editExtras, "FinalizarEdio1", QStringLiteral("Finalizar Edição"),
          Qt::Key_F5, [this] { finalizarEdicao(); });
    extra(editMenu(), m_editExtras, "ExcluirProduto1", QStringLiteral("Excluir Produto"),
          Qt::Key_Delete, [this] { excluirItem(); });
    extra(editMenu(), m_editExtras, "CondiesPagamento1", QStringLiteral("Condições Pagamento"),
          Qt::Key_F4, [this] {
              m_pages->setCurrentIndex(0);
              m_parcelas->setFocus();
          });
    extra(editMenu(), m_editExtras, "Observaes1", QStringLiteral("Observações"), Qt::Key_F9,
          [this] {
              m_pages->setCurrentIndex(1);
              m_obs[0]->setFocus();
          });
    extra(editMenu(), m_editExtras, "RefazerCondPagto1", QStringLiteral("Refazer Cond. Pagto"),
          QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_condicao->setFocus(); });
    extra(editMenu(), m_editExtras, "HistricodeCompras1", QStringLiteral("Histórico de Compras"),
          Qt::Key_F11, [this] { m_pages->setCurrentIndex(2); });
    extra(editMenu(), m_editExtras, "Pendencias1", QStringLiteral("Pendencias"), Qt::Key_F12,
          [] {});

    // These three operations need steps of their own around the register's: a billing check before
    // changing or deleting, a question and a reload when cancelling. The button and the menu
    // action are both redirected, so neither way goes past them.
    intercept(QStringLiteral("balterar"), QStringLiteral("Alterar1"),
              &TfrmOrcamento::alterarOrcamento);
    intercept(QStringLiteral("bexcluir"), QStringLiteral("Excluir1"),
              &TfrmOrcamento::excluirOrcamento);
    intercept(QStringLiteral("bcancelar"), QStringLiteral("Cancelar1"),
              &TfrmOrcamento::cancelarOrcamento);

    m_cliente->installEventFilter(this);
    m_vendedor->installEventFilter(this);
    connect(m_vendedor, &QLineEdit::editingFinished, this, &TfrmOrcamento::sellerLeft);
    setEnterTarget(m_vendedor, m_itens);
    setEnterTarget(m_obs[3], button(QStringLiteral("bgravar")));
    m_condicao->installEventFilter(this);
    // A refused box keeps what was typed, to be mended; the quote keeps its figures.
    ui::makeNumberBox(m_desconto1, QStringLiteral("Desconto:"), text::NumberRule::percentage());
    ui::makeNumberBox(m_desconto, QStringLiteral("Desconto:"), text::NumberRule::amount());
    ui::makeNumberBox(m_acrescimo1, QStringLiteral("Acréscimo:"), text::NumberRule::percentage());
    ui::makeNumberBox(m_acrescimo, QStringLiteral("Acréscimo:"), text::NumberRule::amount());
    // editingFinished also fires when the box merely loses the focus. Text that gives no number
    // leaves the draft as it was, and validate() stops a later save. A percentage above zero sends
    // the focus to the increase, past the money box, which showTotals() has just filled from the
    // draft.
    connect(m_desconto1, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> percent = typedNumber(m_desconto1);
        if (!percent)
            return;
        setDiscountPercent(m_draft, *percent);
        showTotals();
        if (*percent > 0)
            m_acrescimo1->setFocus();
    });
    // An amount typed by hand takes the place of the percentage, so the percentage box goes to 0;
    // otherwise it would show a rate that the amount no longer follows. Setting the text by code
    // does not fire editingFinished, so the percentage slot does not run in turn.
    connect(m_desconto, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> amount = typedNumber(m_desconto);
        if (!amount)
            return;
        setDiscountMoney(m_draft, *amount);
        m_desconto1->setText(QStringLiteral("0"));
        showTotals();
    });
    connect(m_acrescimo1, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> percent = typedNumber(m_acrescimo1);
        if (!percent)
            return;
        setIncreasePercent(m_draft, *percent);
        showTotals();
        if (*percent > 0)
            m_acrescimo->setFocus();
    });
    // The counterpart of the discount's money box: the typed amount goes into the draft and the
    // percentage beside it is reset to 0.
    connect(m_acrescimo, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> amount = typedNumber(m_acrescimo);
        if (!amount)
            return;
        setIncreaseMoney(m_draft, *amount);
        m_acrescimo1->setText(QStringLiteral("0"));
        showTotals();
    });
    setEnterTarget(m_desconto, m_acrescimo1);
    // The payment tab is brought to the front before the focus goes to the combo box that lies on
    // it.
    connect(m_acrescimo, &QLineEdit::returnPressed, this, [this] {
        m_pages->setCurrentIndex(0);
        m_condicao->setFocus();
    });
    connect(m_parcelas, &QTableWidget::cellChanged, this, &TfrmOrcamento::instalmentEdited);
    // The row comes as -1 when no cell is current, and the grid can briefly have a different
    // length from the draft, so the row is checked against the draft. Without an item the stock
    // shows as zero. Each change of the current cell costs one query.
    connect(m_itens, &QTableWidget::currentCellChanged, this, [this](int row) {
        const double stock = row >= 0 && row < m_draft.items.size()
                                 ? m_reads.stock(m_draft.items.at(row).codproduto)
                                 : 0.0;
        m_estoque->setText(quantity(stock));
    });
    connect(m_itens, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (row < 0 || row >= m_draft.items.size())
            return;
        const double cost = m_reads.cost(m_draft.items.at(row).codproduto);
        dialogs::warning(QStringLiteral("Aviso"),
                         QStringLiteral("Preço de Custo.: ") + money(cost));
    });

    // The entries come from the configuration, and a quote stores its marks by position alone.
    // Reordering the setting therefore moves the ticks of old quotes to other texts.
    for (const QString &item : checkListItems(config("ORCAMENTO_CHKLST").toString())) {
        auto *entry = new QListWidgetItem(item, m_chklst);
        entry->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        entry->setCheckState(Qt::Unchecked);
    }
    resize(1000, 680);
}

TfrmOrcamento::~TfrmOrcamento() = default;

// Opens the shared configuration dataset when needed. Without a row or without the column the
// result is an invalid QVariant, which toInt() turns into 0 and toString() into empty text, so the
// callers' tests for 1 treat a missing setting as one that is not set.
QVariant TfrmOrcamento::config(const char *column) const
{
    db::Dataset &c = *m_services.modulo.qrconfig;
    if (!c.isOpen())
        c.open();
    if (c.isEmpty() || !c.hasField(QString::fromLatin1(column)))
        return {};
    return c.field(QString::fromLatin1(column)).value();
}

// Points a button and the menu actions of one name at a slot of this window. The disconnect has no
// receiver, so it drops every connection of that signal, whoever made it; further connections must
// be made afterwards. The register's own work then happens only if the slot calls it, as
// alterarOrcamento() does with alterar().
void TfrmOrcamento::intercept(const QString &buttonName, const QString &actionName,
                              void (TfrmOrcamento::*slot)())
{
    if (QPushButton *b = button(buttonName)) {
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        connect(b, &QPushButton::clicked, this, slot);
    }
    for (QAction *a : findChildren<QAction *>(actionName)) {
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, slot);
    }
}

void TfrmOrcamento::showEvent(QShowEvent *event)
{
    QString terminal = m_services.modulo.numero_terminal.trimmed();
    if (terminal.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi configurado o número do terminal! Orçamento será "
                                      "finalizado!"));
        // The closing is queued, because the dialog is still in the middle of being shown. This
        // path calls the QDialog versions of reject() and showEvent(), so the register's part of
        // showing and closing is skipped for a window that will not be used.
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        QDialog::showEvent(event);
        return;
    }
    // The flag is the reverse of the setting: ALTERAR_UNITARIO at 1 gives false, and any other
    // value, a missing one included, gives true.
    m_services.modulo.altera_unitario = config("ALTERAR_UNITARIO").toInt() != 1;
    m_services.modulo.flag_pecas_aplicacao = false;
    m_services.modulo.imprimir_orcamento_auto = config("IMPRIMI_ORCAMENTO_AUTO").toInt() == 1 ? 1
                                                                                              : 0;
    m_itemOrcamento = 1;
    // Emptied first, because the window can be shown more than once and the names would otherwise
    // be listed twice.
    m_condicao->clear();
    m_condicao->addItems(receivables::conditionNames(m_services.modulo.Conexao));
    // With the condition fixed by the customer, the clerk can neither choose another one nor edit
    // the instalments; customerChosen() and finalizarEdicao() then build them from the customer's
    // condition.
    const bool fixed = config("FIXA_FORMA_PGTO_CLIENTE").toInt() == 1;
    m_condicao->setEnabled(!fixed);
    m_parcelas->setEnabled(!fixed);
    RegisterWindow::showEvent(event);
}

void TfrmOrcamento::openDataset()
{
    openList(QString());
}

// Falls back to the first quote when `shown` is empty or no longer stored. With no quotes at all,
// quoteCode() gives an empty code, the list stays empty and loadCurrent() shows a blank draft.
void TfrmOrcamento::openList(const QString &shown)
{
    // A long history is never read whole: the quote shown (the first one, or the one just
    // saved) and its neighbours, so that the window opens at once and moving stays cheap.
    if (shown.isEmpty() || !openAround(shown))
        openAround(m_reads.quoteCode(QuoteReads::Move::First));
    loadCurrent();
}

// Tells whether `code` is now the current row; if not, the list stands on the first row it has.
// m_filling keeps currentRecordChanged() from loading a quote at each step of closing, opening and
// moving, so the caller calls loadCurrent() once when the list has settled.
bool TfrmOrcamento::openAround(const QString &code)
{
    db::Dataset &quotes = dataset();
    m_filling = true;
    quotes.close();
    QuoteReads::aimAround(quotes, code);
    quotes.open();
    const bool found = !code.isEmpty() && quotes.locate(QStringLiteral("CODIGO"), code);
    if (!found)
        quotes.first();
    m_filling = false;
    return found;
}

void TfrmOrcamento::primeiro()
{
    // Moving reopens the dataset, which would drop the record being edited, so the four moves do
    // nothing in edit mode.
    if (isEditing())
        return;
    openAround(m_reads.quoteCode(QuoteReads::Move::First));
    loadCurrent();
}

void TfrmOrcamento::anterior()
{
    if (isEditing())
        return;
    // The target comes from the database, not from a step in the list, since the list ends one
    // quote away. At the first quote there is no smaller code, the answer is empty and the window
    // stays where it is.
    const QString code = m_reads.quoteCode(QuoteReads::Move::Previous, currentCode());
    if (code.isEmpty())
        return;
    openAround(code);
    loadCurrent();
}

void TfrmOrcamento::proximo()
{
    if (isEditing())
        return;
    const QString code = m_reads.quoteCode(QuoteReads::Move::Next, currentCode());
    if (code.isEmpty())
        return;
    openAround(code);
    loadCurrent();
}

void TfrmOrcamento::ultimo()
{
    if (isEditing())
        return;
    openAround(m_reads.quoteCode(QuoteReads::Move::Last));
    loadCurrent();
}

// An empty dataset can still have a record under way: when the very first quote is being included,
// no row is stored yet, but the code is already in the field. Hence emptiness counts only while
// the dataset is not in edit.
QString TfrmOrcamento::currentCode() const
{
    const db::Dataset &quotes = dataset();
    if (!quotes.isOpen() || (quotes.isEmpty() && !quotes.isEditing()))
        return {};
    return quotes.field(QStringLiteral("CODIGO")).asString();
}

// Replaces the whole draft, unsaved changes included. Outside a cancellation or a finished save,
// call it only when nothing is being edited.
void TfrmOrcamento::loadCurrent()
{
    m_draft = m_store.load(currentCode());
    showDraft();
}

void TfrmOrcamento::currentRecordChanged()
{
    // During an edit the draft holds changes that a reload would throw away, and during
    // openAround() the current row is only passing.
    if (!isEditing() && !m_filling)
        loadCurrent();
}

void TfrmOrcamento::showDraft()
{
    m_codigo->setText(m_draft.codigo);
    m_data->setDate(m_draft.data);
    m_cliente->setText(m_draft.codcliente);
    m_vendedor->setText(m_draft.codvendedor);
    m_nomeVendedor->setText(m_reads.sellerName(m_draft.codvendedor));
    showCustomer(m_draft.codcliente);
    m_codnf->setText(m_draft.codnf);
    m_codvenda->setText(m_draft.codvenda);
    // A stored status outside 0 to 2 is shown as the nearest valid one: 7 appears as FECHADA. A
    // later save stores what the box shows.
    m_status->setCurrentIndex(qBound(0, m_draft.status, 2));
    m_condicao->setCurrentText(m_draft.condpagtocliente);
    for (int i = 0; i < 4; ++i)
        m_obs[i]->setText(m_draft.obs[i]);
    // The ticks follow the draft only while browsing. The other two cases take care of themselves:
    // alterarOrcamento() paints before it enters edit mode, and newRecord() clears the ticks on
    // its own. A stored 101 ticks the first and third entries; entries beyond the end of the text
    // stay unticked.
    if (!isEditing()) {
        for (int i = 0; i < m_chklst->count(); ++i)
            m_chklst->item(i)->setCheckState(i < m_draft.chklst.size()
                                                     && m_draft.chklst.at(i) == QLatin1Char('1')
                                                 ? Qt::Checked
                                                 : Qt::Unchecked);
    }
    showItems();
    showInstalments();
    showTotals();
    // Emitted last, when the parts painted above already match the draft.
    emit draftShown();
}

void TfrmOrcamento::showCustomer(const QString &code)
{
    const std::optional<QuoteCustomer> c = m_reads.customer(code);
    m_nomeCliente->setText(c ? c->nome : QString());
    // In the order of the labels.
    const QStringList details = c ? QStringList{c->apelido, c->endereco,  c->cidade,
                                                c->bairro,  c->telefone1, c->cpf}
                                  : QStringList();
    // value(i) gives empty text past the end of the list, so an unknown customer, whose list is
    // empty, clears each label instead of leaving the previous customer's details.
    for (int i = 0; i < m_customerLabels.size(); ++i)
        m_customerLabels.at(i).second->setText(details.value(i));
}

void TfrmOrcamento::showItems()
{
    // Rows are painted in the order of m_draft.items, and other slots use the grid's row as the
    // index into that list, so the grid must not be sorted on its own.
    m_itens->setRowCount(int(m_draft.items.size()));
    for (int r = 0; r < m_draft.items.size(); ++r) {
        const QuoteItem &i = m_draft.items.at(r);
        const QString cells[] = {i.codproduto,      i.produto,      i.cst,
                                 i.numeracao,       i.serial,       quantity(i.qtde),
                                 money(i.unitario), money(i.total), QString::number(i.aliquota)};
        for (int c = 0; c < 9; ++c)
            m_itens->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The first row is chosen only when none is current, so repainting after an edit leaves the
    // clerk on the same row.
    if (!m_draft.items.isEmpty() && m_itens->currentRow() < 0)
        m_itens->setCurrentCell(0, 0);
}

void TfrmOrcamento::showInstalments()
{
    // Filling a cell emits cellChanged just as typing does. Without this flag instalmentEdited()
    // would read the formatted texts back into the draft while the grid is still half filled.
    m_showingInstalments = true;
    m_parcelas->setRowCount(int(m_draft.instalments.size()));
    for (int r = 0; r < m_draft.instalments.size(); ++r) {
        const QuoteInstalment &p = m_draft.instalments.at(r);
        const QString cells[] = {QString::number(p.prestacao),
                                 p.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                 money(p.valor), p.tipo, p.documento};
        for (int c = 0; c < 5; ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            // The instalment's number is its place in the plan and is not typed over; the other
            // columns stay editable.
            if (c == PcPrestacao)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            m_parcelas->setItem(r, c, cell);
        }
    }
    m_showingInstalments = false;
}

// Paints the figures as the draft holds them and sums nothing itself. The percentage boxes are
// left alone, since the draft's amounts do not tell which percentage was typed.
void TfrmOrcamento::showTotals()
{
    m_subtotal->setText(money(m_draft.subtotal));
    m_desconto->setText(money(m_draft.desconto));
    m_acrescimo->setText(money(m_draft.acrescimo));
    m_total->setText(money(m_draft.total));
}

// Copies into the draft the parts of the header that are not followed while the clerk types. It
// has to run before the draft is checked for saving, and before instalments are made from the
// draft's date.
void TfrmOrcamento::readHeaderFields()
{
    QDate date;
    try {
        date = m_data->date();
    } catch (const text::DateError &) {
        // Refused by its caption before a save; the instalments count from today meanwhile.
    }
    m_draft.data = date.isValid() ? date : m_services.today();
    // Codes are stored as the registers keep them, zero-filled.
    const auto code = [](const QLineEdit *field) {
        // A typed 12 becomes 000012. An empty box stays empty: filled with zeros it would turn
        // into 000000 and look like a code.
        const QString typed = field->text().trimmed();
        return typed.isEmpty() ? typed : frame::zerarcodigo(typed, 6);
    };
    m_draft.codcliente = code(m_cliente);
    m_draft.codvendedor = code(m_vendedor);
    m_draft.status = m_status->currentIndex();
    m_draft.condpagtocliente = m_condicao->currentText().trimmed();
    for (int i = 0; i < 4; ++i)
        m_draft.obs[i] = m_obs[i]->text();
    // One character for each entry in the order of the list: with three entries and the middle one
    // ticked the text is 010. showDraft() reads it back by the same positions.
    QString marks;
    for (int i = 0; i < m_chklst->count(); ++i)
        marks += m_chklst->item(i)->checkState() == Qt::Checked ? QLatin1Char('1')
                                                                : QLatin1Char('0');
    m_draft.chklst = marks;
}

void TfrmOrcamento::newRecord()
{
    m_draft = QuoteDraft{};
    // The new record already has its code in the dataset, so the draft takes it from there.
    // saveRecord() later inserts the header under this same code.
    m_draft.codigo = dataset().field(QStringLiteral("CODIGO")).asString();
    m_draft.geraNf = 0;
    for (int i = 0; i < m_chklst->count(); ++i)
        m_chklst->item(i)->setCheckState(Qt::Unchecked);
    showDraft();
}

void TfrmOrcamento::inclusionStarted()
{
    m_data->setFocus();
    m_data->setDate(m_services.today());
    // The draft gets the date as well as the box, because the box is otherwise read only by
    // readHeaderFields().
    m_draft.data = m_services.today();
}

void TfrmOrcamento::modeChanged(Mode mode)
{
    // One of the two action sets is always disabled, which the shortcuts they share depend on. The
    // functions and e-mail buttons are hidden during an edit, since they work on the quote as
    // stored.
    const bool editing = mode == Mode::Edit;
    for (QAction *a : std::as_const(m_browseExtras))
        a->setEnabled(!editing);
    for (QAction *a : std::as_const(m_editExtras))
        a->setEnabled(editing);
    if (auto *b = findChild<QToolButton *>(QStringLiteral("AdvGlowButton2")))
        b->setVisible(!editing);
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btEmail")))
        b->setVisible(!editing);
}

// The quote is loaded again before editing, because another workstation may have changed or billed
// it since it was shown. This check spares the clerk useless work; the one that counts is repeated
// under lock when the quote is saved. The fresh draft is painted before alterar(), while the check
// list still follows it.
void TfrmOrcamento::alterarOrcamento()
{
    if (isEditing())
        return;
    m_draft = m_store.load(currentCode());
    if (auto refusal = QuoteStore::billedRefusal(m_draft, QuoteStore::Action::Change)) {
        dialogs::message(refusal->icon, refusal->title, refusal->text);
        return;
    }
    showDraft();
    alterar();
    m_data->setFocus();
}

void TfrmOrcamento::excluirOrcamento()
{
    if (isEditing())
        return;
    // The header is enough here, since the billing check looks at nothing else. The deletion
    // itself is done in removeRecord(), where the store checks again under lock.
    const QuoteDraft header = m_store.header(currentCode());
    if (auto refusal = QuoteStore::billedRefusal(header, QuoteStore::Action::Delete)) {
        dialogs::message(refusal->icon, refusal->title, refusal->text);
        return;
    }
    excluir();
}

bool TfrmOrcamento::removeRecord()
{
    try {
        // A refusal at this point means that the quote was billed after excluirOrcamento() had
        // looked at it. Nothing was deleted, and the quote stays on screen.
        if (auto refusal = m_store.remove(currentCode())) {
            dialogs::message(refusal->icon, refusal->title, refusal->text);
            return false;
        }
        openList(QString());
    } catch (const db::Error &error) {
        undoShown(error.text(), true);
        return false;
    }
    return true;
}

void TfrmOrcamento::cancelarOrcamento()
{
    if (!isEditing())
        return;
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Cancelar as alterações?"),
                         dialogs::Button::Yes | dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    m_pages->setCurrentIndex(0);
    // The typed changes live in m_draft, not in the dataset, so cancelling the dataset alone would
    // leave them on screen. The reload brings back the stored quote.
    cancelar();
    loadCurrent();
}

// Nothing is left to do here: both callers of cancelar() in this class call loadCurrent() right
// after it.
void TfrmOrcamento::afterCancelled(bool, const QString &) {}

// Escape and the title bar's close button arrive here. During an edit they only offer to cancel
// the changes, and the window stays open whatever the answer; a second attempt, in browse mode,
// closes it.
void TfrmOrcamento::reject()
{
    if (isEditing()) {
        cancelarOrcamento();
        return;
    }
    RegisterWindow::reject();
}

void TfrmOrcamento::customerEntered()
{
    if (!isEditing())
        return;
    // The typed code is filled to six digits, so 45 becomes 000045. An empty box and a typed zero
    // both give 000000, which stands for no code and opens the search instead.
    const QString code = frame::zerarcodigo(m_cliente->text().trimmed(), 6);
    m_cliente->setText(code);
    if (code == QLatin1String("000000")) {
        customerSearch();
        return;
    }
    const std::optional<QuoteCustomer> c = m_reads.customer(code);
    if (!c) {
        dialogs::warning(QStringLiteral("Aviso"), QStringLiteral("Cliente não cadastrado!"));
        // An unknown code is removed from the draft too; otherwise the earlier customer would stay
        // in the quote behind an empty box.
        m_draft.codcliente.clear();
        m_cliente->clear();
        showCustomer(QString());
        m_cliente->setFocus();
        return;
    }
    m_draft.codcliente = code;
    customerChosen(c->codvendedor, c->condpgto.trimmed(), false);
}

// Clears the answer fields before each look-up, so a caller that finds loc_retorno1 empty
// afterwards knows that nothing was chosen.
void TfrmOrcamento::openLookUp(const QString &className)
{
    // Answers of an earlier look-up never pass for this one's.
    frame::Tfrmmodulo &m = m_services.modulo;
    m.loc_retorno1.clear();
    m.loc_retorno2.clear();
    m.loc_retorno9.clear();
    openRegistered(m_services, className, this);
}

void TfrmOrcamento::customerSearch()
{
    if (!isEditing())
        return;
    frame::Tfrmmodulo &m = m_services.modulo;
    openLookUp(QStringLiteral("Tfrmxloc_cliente"));
    // Closed without a choice: the box gets back the customer the draft still has, in place of
    // whatever was half typed.
    if (m.loc_retorno1.isEmpty()) {
        m_cliente->setText(m_draft.codcliente);
        m_cliente->setFocus();
        return;
    }
    m_draft.codcliente = m.loc_retorno1;
    m_cliente->setText(m.loc_retorno1);
    // Copied before going on, because customerChosen() can lead to the seller search, and
    // openLookUp() clears loc_retorno9 there.
    const QString seller = m.loc_retorno9;
    const QString condition = customerCondition().trimmed();
    customerChosen(seller, condition, true);
}

// Finishes the choice of a customer whose code is already in m_draft. The seller passes through
// sellerLeft() as if typed, so one who is no longer active leads to the seller search. `searched`
// tells a customer picked in the search from one whose code was typed, and this decides whether a
// missing condition cancels the edit and whether instalments are made.
void TfrmOrcamento::customerChosen(const QString &seller, const QString &condition, bool searched)
{
    showCustomer(m_draft.codcliente);
    m_vendedor->setText(seller);
    sellerLeft();
    // sellerLeft() may have shown messages or a search window, so the editing state is tested
    // again before the quote is changed further.
    if (!isEditing())
        return;
    const bool fixed = config("FIXA_FORMA_PGTO_CLIENTE").toInt() == 1;
    if (searched && fixed && condition.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("As configurações do Sistema exigem\rque as condições de "
                                      "pagamento seja fixada, no entanto\reste cliente não "
                                      "possui nenhuma forma de pagamento definida.\rA operação "
                                      "será cancelada.!!"));
        // Cancels the whole edit, not just the choice of customer: the reload also drops items
        // already added.
        cancelar();
        loadCurrent();
        return;
    }
    m_condicao->setCurrentText(condition);
    // A searched customer's condition makes the instalments only where the condition is
    // fixed by the customer; a typed one always does.
    if (!searched || fixed)
        rebuildInstalments(condition);
    m_itens->setFocus();
}

// Accepts a typed code only if it belongs to an active seller. The early return covers a mere
// change of focus: an old quote whose seller has since become inactive can be edited without
// objection, because showDraft() names any seller and the code still equals the draft's.
void TfrmOrcamento::sellerLeft()
{
    if (!isEditing())
        return;
    const QString code = frame::zerarcodigo(m_vendedor->text().trimmed(), 6);
    if (code == m_draft.codvendedor && !m_nomeVendedor->text().isEmpty())
        return;
    const QString name = m_reads.activeSellerName(code);
    // An empty box, filled to 000000, opens the search without complaint. An unknown or inactive
    // seller is reported first, and then the search opens as well.
    if (code == QLatin1String("000000") || name.isEmpty()) {
        if (code != QLatin1String("000000"))
            dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        sellerSearch();
        return;
    }
    m_vendedor->setText(code);
    m_nomeVendedor->setText(name);
    m_draft.codvendedor = code;
}

void TfrmOrcamento::sellerSearch()
{
    if (!isEditing())
        return;
    // The search lists the shared employee list, which another window may have left closed
    // or on other employees; the seller is the row it leaves current.
    db::Dataset &sellers = m_services.modulo.dataset(QStringLiteral("qrfunci"));
    try {
        QuoteReads::openActiveSellers(sellers);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    openLookUp(QStringLiteral("Tfrmloc_funci"));
    const bool chosen = sellers.isOpen() && !sellers.isEmpty();
    const QString code = chosen ? sellers.field(QStringLiteral("CODIGO")).asString() : QString();
    m_draft.codvendedor = code;
    m_vendedor->setText(code);
    // Nothing chosen keeps no stale name of an earlier search beside the seller.
    m_nomeVendedor->setText(chosen ? sellers.field(QStringLiteral("NOME")).asString() : QString());
}

// Makes the instalments anew from the named condition. An empty name, a failed read, an unknown
// condition and one without rows each leave the present instalments as they are; of these only the
// empty name passes without a message.
void TfrmOrcamento::rebuildInstalments(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    std::optional<receivables::Condition> condition;
    try {
        condition = receivables::readCondition(m_services.modulo.Conexao, name);
    } catch (const db::Error &error) {
        // The instalments stay as they were: the clerk must know they are not the condition's.
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        return;
    }
    if (!condition) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Condição de Pagamento não encontrada!"));
        m_condicao->setFocus();
        return;
    }
    if (condition->rows.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu "
                                        "cadastro não foi feito corretamente!"));
        m_condicao->setFocus();
        return;
    }
    // The date may have been typed a moment ago and not yet be in the draft, and the instalments
    // are built from the draft's date and total. Read it afterwards and they would follow the old
    // date.
    readHeaderFields();
    m_draft.instalments = instalmentsFrom(*condition, m_draft.data, m_draft.total);
    showInstalments();
    m_pages->setCurrentIndex(0);
    m_parcelas->setFocus();
    m_parcelas->setCurrentCell(0, PcValor);
}

void TfrmOrcamento::conditionLeft()
{
    if (isEditing())
        rebuildInstalments(m_condicao->currentText());
}

// Opens the item window and supplies, as hooks, the questions that need other windows: price
// level, grid cell, serial number and product search. Posted items go straight into m_draft
// through a callback, which may run more than once before the window closes. The grid and the
// totals are painted after it returns.
void TfrmOrcamento::incluirItem()
{
    if (!isEditing())
        return;
    QuoteItemHooks hooks;
    hooks.autentica = m_services.autentica;
    db::Connection *connection = &m_services.modulo.Conexao;
    hooks.pickPriceLevel = [this, connection](const QString &product) {
        return sales::Tfrm_tb_preco::tipo_preco(*connection, product, this);
    };
    hooks.pickCell = [this](const QList<QVariantMap> &rows) -> std::optional<int> {
        Tfrmorcamento_grade picker(rows, this);
        picker.exec();
        return picker.chosen();
    };
    hooks.pickSerial = [this](const QList<QVariantMap> &rows) -> std::optional<int> {
        TfrmOrcamento_serial picker(rows, this);
        picker.exec();
        return picker.chosen();
    };
    hooks.pickProduct = [this](const QString &text) {
        frame::Tfrmmodulo &m = m_services.modulo;
        // Emptied first, because this field is also the hook's answer: an empty text tells the
        // item window that no product was picked.
        m.loc_retorno1.clear();
        const bool pecas = config("CADASTRO_PRODUTO").toString().trimmed().toUpper()
                           == QLatin1String("PECAS");
        // Both searches start from what was typed: the auto-parts one reads it from its
        // owner, the general one from its search text.
        setProperty("produto_loc", text);
        const QString search = pecas ? QStringLiteral("Tfrmloc_venda_produto_auto")
                                     : QStringLiteral("Tfrmxloc_produto");
        if (!pecas && m_services.forms && m_services.forms->contains(search)) {
            // The search is created here, not just opened, so that the typed text can be put into
            // its box before it runs. The QPointer turns null by itself if the window is destroyed
            // on closing, and deleting null does nothing, so the window is not freed twice.
            QPointer<QDialog> form = m_services.forms->create(search, this);
            if (auto *loc = form->findChild<QLineEdit *>(QStringLiteral("loc")))
                loc->setText(text);
            // When a runner is set it takes the place of exec(), so the window can be driven
            // without a modal loop; m_itemRunner does the same for the item window below.
            if (m_searchRunner)
                m_searchRunner(*form);
            else
                form->exec();
            delete form.data(); // unless it freed itself on closing
        } else {
            openRegistered(m_services, search, this);
        }
        // The property is taken away again, so that a later search does not start from this text.
        setProperty("produto_loc", QVariant());
        return m.loc_retorno1;
    };
    TfrmOS_item form(
        m_services.modulo, std::move(hooks), m_services.modulo.numero_terminal,
        [this](QuoteItem item) {
            // The item window asks for the current number through the callback that follows, so
            // raising it at each posting gives the next item the next number: from 1 to 2 after
            // the first.
            ++m_itemOrcamento;
            postItem(m_draft, std::move(item));
        },
        [this] { return m_itemOrcamento; }, this);
    if (m_itemRunner)
        m_itemRunner(form);
    else
        form.exec();
    recount(m_draft);
    showItems();
    showTotals();
}

void TfrmOrcamento::excluirItem()
{
    if (!isEditing())
        return;
    // The grid's row is the item's index in the draft. It is -1 when no row is current, and the
    // range check catches that.
    const int row = m_itens->currentRow();
    if (row < 0 || row >= m_draft.items.size())
        return;
    if (auto refusal = removalRefusal(m_draft.items.at(row))) {
        dialogs::warning(QStringLiteral("Atenção"), *refusal);
        return;
    }
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Confirma a exclusão do registro?"),
                         dialogs::Button::Yes | dialogs::Button::No)
        == dialogs::Button::Yes) {
        removeItem(m_draft, row);
        showItems();
        showTotals();
    }
    // The flag belongs to the data module and is shared, so it is taken back once a parts quote
    // has no items left. The test also runs after the clerk answered no, where it changes nothing
    // as long as items remain.
    if (config("CADASTRO_PRODUTO").toString().trimmed().toUpper() == QLatin1String("PECAS")
        && m_draft.items.isEmpty())
        m_services.modulo.flag_pecas_aplicacao = false;
}

// Leads on from the items to the payment and does not save. Under a fixed condition the
// instalments are made again, because the total may have changed since the customer was chosen.
// The focus goes to the save button last, as rebuildInstalments() moves it to the instalment grid.
void TfrmOrcamento::finalizarEdicao()
{
    if (!isEditing())
        return;
    if (config("FIXA_FORMA_PGTO_CLIENTE").toInt() == 1) {
        const QString condition = customerCondition();
        m_condicao->setCurrentText(condition);
        rebuildInstalments(condition);
        button(QStringLiteral("bgravar"))->setFocus();
        return;
    }
    m_condicao->setFocus();
}

QStringList TfrmOrcamento::paymentForms() const
{
    return receivables::paymentFormNames(m_services.modulo.Conexao);
}

// Read from the customer's own row, not from the condition box, which may hold another name.
QString TfrmOrcamento::customerCondition() const
{
    const std::optional<QuoteCustomer> c = m_reads.customer(m_draft.codcliente);
    return c ? c->condpgto : QString();
}

// Takes a typed cell into the draft at once. A refused value or due date leaves the draft as it
// was, while a refused payment form empties the draft's form, so the instalment cannot keep the
// old one unseen.
void TfrmOrcamento::instalmentEdited(int row, int column)
{
    if (m_showingInstalments || row < 0 || row >= m_draft.instalments.size())
        return;
    QuoteInstalment &p = m_draft.instalments[row];
    const QString typedText = m_parcelas->item(row, column)->text();
    // A refused cell is shown again as the quote holds it: nothing of it is saved.
    const auto refuse = [this](const kd::Error &e) {
        dialogs::warning(QStringLiteral("Atenção!"), e.text());
        // The repaint is queued because this slot runs inside the table's own signal:
        // showInstalments() replaces the very cell that the table is still busy with.
        QMetaObject::invokeMethod(
            this, [this] { showInstalments(); }, Qt::QueuedConnection);
    };
    switch (column) {
    case PcValor:
        try {
            p.valor = text::readMoney(typedText, QStringLiteral("Valor")).toDouble();
        } catch (const kd::Error &e) {
            refuse(e);
            return;
        }
        break;
    case PcVencimento:
        try {
            const QDate d = text::readDate(typedText, QStringLiteral("Vencimento"));
            // A null date is no error to the reader, but an instalment needs a due date, so it is
            // refused like an unreadable one.
            if (d.isNull())
                throw text::DateError(QStringLiteral("Vencimento"), typedText);
            p.vencimento = d;
        } catch (const kd::Error &e) {
            refuse(e);
            return;
        }
        break;
    case PcDocumento:
        p.documento = typedText;
        break;
    case PcTipo:
        if (!isPaymentForm(typedText, paymentForms())) {
            dialogs::warning(QStringLiteral("Atenção!"),
                             QStringLiteral("Forma de Pagamento Inválida!"));
            m_pages->setCurrentIndex(0);
            p.tipo.clear();
            return;
        }
        p.tipo = typedText;
        break;
    default:
        break;
    }
}

// k counts rows from one, so k - 1 is the current instalment and k, used as a grid row, the one
// after it. With three instalments and Enter on the first, k is 1: instalment 0 is entered and the
// cursor goes to row 1. On the last row k equals n; the cursor returns to the top and k becomes 1,
// so Enter then counts for the first instalment. A single instalment has no later one to adjust,
// so the method ends there.
void TfrmOrcamento::instalmentKey(int key)
{
    const int n = int(m_draft.instalments.size());
    int k = m_parcelas->currentRow() + 1;
    if (n == 0)
        return;
    if (k == n) {
        dialogs::warning(QStringLiteral("Atenção!"), kLastRowText);
        m_parcelas->setCurrentCell(0, PcValor);
        k = 1;
        if (n == 1)
            return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QuoteInstalment &p = m_draft.instalments.at(k - 1);
    // The payment form is checked before the amount is entered, so no amounts are spread from an
    // instalment without a valid form.
    if (!isPaymentForm(p.tipo, paymentForms()) || p.tipo.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("Forma de Pagamento Inválida!"));
        m_pages->setCurrentIndex(0);
        return;
    }
    switch (enterInstalment(m_draft, k - 1, p.valor)) {
    case GridEnter::TooLarge:
        dialogs::warning(QStringLiteral("Atenção!"), tooLargeText());
        break;
    // The later instalments may have changed, so the grid is painted again before the cursor moves
    // down.
    case GridEnter::Spread:
        showInstalments();
        m_parcelas->setCurrentCell(k, PcValor);
        break;
    case GridEnter::NothingAfter:
        break;
    }
}

bool TfrmOrcamento::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parcelas && event->type() == QEvent::KeyPress) {
        m_lastKeyRow = m_parcelas->currentRow() + 1;
        const int key = static_cast<QKeyEvent *>(event)->key();
        instalmentKey(key);
        // Enter is consumed, so that neither the table nor the dialog acts on it a second time.
        // Other keys go on to the table, which needs them for moving and typing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    // The event is not consumed: the combo box still has to see that it lost the focus.
    if (watched == m_condicao && event->type() == QEvent::FocusOut)
        conditionLeft();
    if ((watched == m_cliente || watched == m_vendedor) && event->type() == QEvent::KeyPress
        && isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // F6 opens the search that belongs to the field, the customer's or the seller's, and is
        // consumed so that no other action takes it.
        if (key == Qt::Key_F6) {
            if (watched == m_cliente)
                customerSearch();
            else
                sellerSearch();
            return true;
        }
        if (watched == m_cliente && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            customerEntered();
            return true;
        }
    }
    // Leaving the customer field with a code not yet taken takes it, as Enter does; an
    // emptied field is left to the check on saving.
    if (watched == m_cliente && event->type() == QEvent::FocusOut && isEditing()
        && !m_cliente->text().trimmed().isEmpty()) {
        const QString code = frame::zerarcodigo(m_cliente->text().trimmed(), 6);
        // The customer is already in the draft, so only the spelling is put right, such as 45 to
        // 000045. Running customerEntered() here would set the seller again and rebuild the
        // instalments for nothing.
        if (code == m_draft.codcliente)
            m_cliente->setText(code);
        else
            QTimer::singleShot(0, this, [this] {
                // Runs from the event loop, because customerEntered() can show a message or move
                // the focus, which must not happen in the middle of a focus change. By then the
                // edit may have been cancelled, or the clerk may be back in the field, so both are
                // tested again.
                if (isEditing() && !m_cliente->hasFocus())
                    customerEntered();
            });
    }
    return RegisterWindow::eventFilter(watched, event);
}

bool TfrmOrcamento::validate()
{
    // A box left holding what is no number never reached the quote: refused here by its
    // caption.
    if (!ui::checkNumberBoxes(this))
        return false;
    // Comes before the check, so that saveCheck() judges the same header that saveRecord() will
    // write, not the one from before the last typing.
    readHeaderFields();
    if (auto refusal = saveCheck(m_draft)) {
        dialogs::message(refusal->icon, refusal->title, refusal->text);
        return false;
    }
    return true;
}

bool TfrmOrcamento::saveRecord()
{
    // Read before anything else, because cancel() further down ends the insert state, and the
    // store must know whether to insert or update the header.
    const bool inserting = dataset().state() == db::DatasetState::Insert;
    try {
        if (auto refusal = m_store.save(m_draft, inserting)) {
            dialogs::message(refusal->icon, refusal->title, refusal->text);
            return false;
        }
    } catch (const db::Error &error) {
        // The draft and the edit mode stay as they are after a failure, so the clerk can try again
        // without typing the quote anew.
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        return false;
    }
    // Copied because m_draft is loaded anew while the list is reopened.
    const QString code = m_draft.codigo;
    // The store has already written the quote, so the dataset's own pending record is dropped, not
    // posted; posting it would write the header a second time. The list is then opened around the
    // saved code, which shows the quote as it is stored.
    dataset().cancel();
    openList(code);
    m_pages->setCurrentIndex(0);
    return true;
}

void TfrmOrcamento::afterSaved(bool)
{
    loadCurrent();
    // With the automatic setting on, the clerk is not asked.
    if (m_services.modulo.imprimir_orcamento_auto == 1)
        return;
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Deseja imprimir este orçamento?"))
        == dialogs::Button::Yes) {
        // The customer dataset is not open before a first customer search.
        try {
            db::Dataset &customers = *m_services.modulo.qrcliente;
            if (!customers.isOpen())
                customers.open();
            // The customer dataset is moved to this quote's customer before the print window
            // opens. A failure in opening or searching it is reported here and does not touch the
            // quote, which is already saved.
            customers.locate(QStringLiteral("CODIGO"), m_draft.codcliente);
            openRegistered(m_services, QStringLiteral("Tfrmorcamento_impressao"), this);
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        }
    }
}

void TfrmOrcamento::locate()
{
    frame::Tfrmmodulo &m = m_services.modulo;
    // The search answers through this shared field, so it is emptied first; otherwise closing the
    // search without a choice would jump to the quote found last time.
    m.cod_orcamento.clear();
    openRegistered(m_services, QStringLiteral("TfrmOrcamento_localizar"), this);
    if (!m.cod_orcamento.isEmpty() && openAround(m.cod_orcamento))
        loadCurrent();
}

void TfrmOrcamento::reports()
{
    openRegistered(m_services, QStringLiteral("Tfrmorcamento_impressao"), this);
}

void TfrmOrcamento::funcoes()
{
    if (isEditing())
        return;
    // The header is read again from the database, because the fiscal note may have been issued
    // elsewhere since the quote was shown.
    if (!m_store.header(currentCode()).codnf.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção!"), QStringLiteral("Nota Fiscal já emitida!"));
        return;
    }
    openRegistered(m_services, QStringLiteral("TfrmOpFaturar"), this);
}

void TfrmOrcamento::orcamentoPdv()
{
    openRegistered(m_services, QStringLiteral("TfrmOrcamento_Abrir"), this);
}

void TfrmOrcamento::historico()
{
    // TfrmHistorico takes its customer from these two fields when it is shown, so they must be set
    // before it is opened. They come from the screen, so the history follows the customer visible
    // there, even in the middle of an edit.
    m_services.modulo.cod_cli_orc = m_cliente->text().trimmed();
    m_services.modulo.orc_cliente = m_nomeCliente->text();
    openRegistered(m_services, QStringLiteral("TfrmHistorico"), this);
}

} // namespace kd::quotes
