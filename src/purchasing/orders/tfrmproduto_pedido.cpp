/*
 * Shows one purchase order at a time and lets the user browse, edit, print and mail it. The window
 * works on m_order: showDocument copies it to the fields, readHeader copies the fields back, and
 * PurchaseOrderWriter stores it. m_codes holds the codes the arrow buttons walk, with m_pos as the
 * place of the shown one, and is read again after a save, a deletion or a cancelled edit.
 * m_editing switches between two sets of buttons and shortcuts. An edit starts in incluir or
 * alterar and ends in gravar, cancelar or a duplicate number found by fornecedorLeft.
 */
#include "purchasing/orders/tfrmproduto_pedido.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "purchasing/orders/ordergrids.h"
#include "purchasing/orders/ordermail.h"
#include "purchasing/orders/orderreport.h"
#include "purchasing/orders/purchaseorderreads.h"
#include "purchasing/orders/purchaseorderwriter.h"
#include "purchasing/orders/tfrm_email.h"
#include "purchasing/orders/tfrmproduto_pedido_item.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::purchasing::orders {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kErro = QStringLiteral("Erro!");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

// The order of calls matters: ultimo walks m_codes and fills the fields, so the window must be
// built and the codes read before it, and setEditing works on the buttons and fields that
// buildWindow made.
Tfrmproduto_pedido::Tfrmproduto_pedido(OrderServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(className());
    buildWindow();
    PurchaseOrderReads::openSuppliers(m_services.modulo.dataset(QStringLiteral("qrfornecedor")));
    reloadCodes();
    ultimo();
    setEditing(false);
}

Tfrmproduto_pedido::~Tfrmproduto_pedido() = default;

// Builds the widgets and wires them to the methods that do the work. showDocument, setEditing and
// eventFilter find the header fields through m_edits, keyed by column name; readHeader also lists
// its columns by name, so a new field must be added there too or its text never reaches the
// document.
void Tfrmproduto_pedido::buildWindow()
{
    setWindowTitle(QStringLiteral("PRODUTO | Pedido ao Fornecedor"));
    // No border: the title bar is ours, and dragging it moves the window.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(windowTitle(), this);
    m_title->setObjectName(QStringLiteral("ltitulo"));
    m_title->setStyleSheet(QStringLiteral("background: #1f4e79; color: white; font-weight: bold;"
                                          " padding: 4px"));
    m_title->installEventFilter(this);
    layout->addWidget(m_title);
    auto *header = new QGridLayout;
    // Registers the field under its column and sends its events through eventFilter, which is what
    // makes Enter act on it.
    auto edit = [this](const QString &column, const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->installEventFilter(this);
        m_edits.insert(column, e);
        return e;
    };
    // Date boxes share m_edits with the plain fields; dateBox casts them back unchecked, so only
    // columns made here may be passed to it.
    auto date = [this](const QString &column, const char *name, const QString &caption) {
        auto *e = new ui::DateBox(caption, this);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        m_edits.insert(column, e);
        return e;
    };
    header->addWidget(new QLabel(QStringLiteral("Código:"), this), 0, 0);
    QLineEdit *codigo = edit(QStringLiteral("CODIGO"), "ecodigo", 6);
    codigo->setReadOnly(true);
    header->addWidget(codigo, 1, 0);
    header->addWidget(new QLabel(QStringLiteral("Número:"), this), 0, 1);
    header->addWidget(edit(QStringLiteral("NUMERO"), "enumero", 6), 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Data:"), this), 0, 2);
    header->addWidget(date(QStringLiteral("DATA"), "edata", QStringLiteral("Data:")), 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Fornecedor:"), this), 0, 3);
    auto *supplier = new QHBoxLayout;
    supplier->addWidget(edit(QStringLiteral("CODFORNECEDOR"), "efornecedor", 6));
    m_bfornecedor = new QPushButton(QStringLiteral("..."), this);
    m_bfornecedor->setObjectName(QStringLiteral("bfornecedor"));
    m_bfornecedor->setAutoDefault(false);
    connect(m_bfornecedor, &QPushButton::clicked, this, [this] {
        if (m_editing && takeLocatedSupplier())
            m_edits.value(QStringLiteral("CONDPGTO"))->setFocus();
    });
    supplier->addWidget(m_bfornecedor);
    m_fornecedor = new QLabel(this);
    m_fornecedor->setObjectName(QStringLiteral("lfornecedor"));
    m_fornecedor->setMinimumWidth(260);
    supplier->addWidget(m_fornecedor, 1);
    header->addLayout(supplier, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("Previsão de\nEntrega:"), this), 0, 4);
    header->addWidget(
        date(QStringLiteral("PREVISAO"), "eprevisao", QStringLiteral("Previsão de Entrega:")), 1,
        4);
    header->addWidget(new QLabel(QStringLiteral("Condição de Pgto.:"), this), 2, 0, 1, 2);
    header->addWidget(edit(QStringLiteral("CONDPGTO"), "econdpgto", 50), 3, 0, 1, 4);
    auto *statusBox = new QGroupBox(QStringLiteral("Status"), this);
    auto *statusLayout = new QVBoxLayout(statusBox);
    m_status = new QLabel(QStringLiteral("---"), statusBox);
    m_status->setObjectName(QStringLiteral("lstatus"));
    m_status->setAlignment(Qt::AlignCenter);
    statusLayout->addWidget(m_status);
    header->addWidget(statusBox, 2, 4, 2, 1);
    layout->addLayout(header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("paginas"));
    auto *itemsPage = new QWidget(m_pages);
    auto *itemsLayout = new QVBoxLayout(itemsPage);
    m_items = newRowList(itemsPage, QStringLiteral("grid_itens"),
                         {QStringLiteral("Código"), QStringLiteral("Cód.Barras"),
                          QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                          QStringLiteral("Unitário"), QStringLiteral("Total"),
                          QStringLiteral("Recebido"), QStringLiteral("Falta")},
                         2);
    // Keeps m_itemRow on the row the user stands on; alterarItem and excluirItem act on that
    // index. It is -1 when no cell is current.
    connect(m_items, &QTableWidget::currentCellChanged, this,
            [this](int row) { m_itemRow = row; });
    itemsLayout->addWidget(m_items, 1);
    auto *sums = new QHBoxLayout;
    sums->addWidget(new QLabel(QStringLiteral("Itens:"), itemsPage));
    m_itens = new QLabel(itemsPage);
    m_itens->setObjectName(QStringLiteral("litens"));
    sums->addWidget(m_itens);
    sums->addWidget(new QLabel(QStringLiteral("Total:"), itemsPage));
    m_total = new QLabel(itemsPage);
    m_total->setObjectName(QStringLiteral("ltotal"));
    sums->addWidget(m_total);
    sums->addStretch(1);
    itemsLayout->addLayout(sums);
    m_pages->addTab(itemsPage, QStringLiteral("Itens do Pedido"));
    auto *obsPage = new QWidget(m_pages);
    auto *obsLayout = new QVBoxLayout(obsPage);
    // The loop gives fields eobs1 to eobs4 for columns OBS1 to OBS4. The Latin-1 temporary lives
    // until the call ends, long enough for edit to copy the name.
    for (int i = 1; i <= 4; ++i) {
        const QString column = QStringLiteral("OBS%1").arg(i);
        obsLayout->addWidget(
            edit(column, QStringLiteral("eobs%1").arg(i).toLatin1().constData(), 80));
    }
    obsLayout->addStretch(1);
    m_pages->addTab(obsPage, QStringLiteral("Observações/Complemento"));
    layout->addWidget(m_pages, 1);

    // The totals box of F11.
    m_totais = new QGroupBox(QStringLiteral("Totalização do Pedido"), this);
    m_totais->setObjectName(QStringLiteral("gtotalizacao"));
    auto *totLayout = new QHBoxLayout(m_totais);
    auto totLabel = [this, totLayout](const QString &caption, const char *name) {
        totLayout->addWidget(new QLabel(caption, m_totais));
        auto *l = new QLabel(m_totais);
        l->setObjectName(QString::fromLatin1(name));
        totLayout->addWidget(l);
        return l;
    };
    m_totPedido = totLabel(QStringLiteral("Pedido:"), "ltot_pedido");
    m_totRecebido = totLabel(QStringLiteral("Recebido:"), "ltot_recebido");
    m_totFalta = totLabel(QStringLiteral("Falta:"), "ltot_falta");
    auto *fecharTot = new QPushButton(QStringLiteral("Fechar"), m_totais);
    fecharTot->setObjectName(QStringLiteral("bfechar_totais"));
    fecharTot->setAutoDefault(false);
    connect(fecharTot, &QPushButton::clicked, m_totais, &QWidget::hide);
    totLayout->addWidget(fecharTot);
    m_totais->hide();
    layout->addWidget(m_totais);

    // The find panels of F6.
    m_find = new QGroupBox(QStringLiteral("Relação de Registros"), this);
    m_find->setObjectName(QStringLiteral("glocalizar"));
    auto *findLayout = new QVBoxLayout(m_find);
    auto *findBar = new QHBoxLayout;
    m_findKind = new QComboBox(m_find);
    m_findKind->setObjectName(QStringLiteral("combo_localizar"));
    m_findKind->addItems(
        {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Fornecedor")});
    m_findText = new QLineEdit(m_find);
    m_findText->setObjectName(QStringLiteral("elocalizar"));
    // The activated signal comes only from the user's choice, so setting the index in code opens
    // nothing. Choosing the supplier entry writes, for example, "000012-NOME", of which localizar
    // later uses the first six characters.
    connect(m_findKind, &QComboBox::activated, this, [this](int index) {
        QString code, name;
        if (index == 2 && locateSupplier(&code, &name))
            m_findText->setText(code + QStringLiteral("-") + name);
    });
    auto *find = new QPushButton(QStringLiteral("Localizar"), m_find);
    find->setObjectName(QStringLiteral("blocalizar_ok"));
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this,
            [this] { localizar(m_findKind->currentIndex(), m_findText->text()); });
    auto *closeFind = new QPushButton(QStringLiteral("Fechar Localização"), m_find);
    closeFind->setObjectName(QStringLiteral("bfechar_localizar"));
    closeFind->setAutoDefault(false);
    connect(closeFind, &QPushButton::clicked, m_find, &QWidget::hide);
    findBar->addWidget(m_findKind);
    findBar->addWidget(m_findText, 1);
    findBar->addWidget(find);
    findBar->addWidget(closeFind);
    findLayout->addLayout(findBar);
    m_found = newRowList(m_find, QStringLiteral("grid_localizar"),
                         {QStringLiteral("CÓDIGO"), QStringLiteral("NÚMERO"),
                          QStringLiteral("DATA"), QStringLiteral("FORNECEDOR"),
                          QStringLiteral("VALOR TOTAL")},
                         3);
    m_found->installEventFilter(this);
    connect(m_found, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { chooseFound(row); });
    findLayout->addWidget(m_found);
    m_find->hide();
    layout->addWidget(m_find);

    // The button goes into the list of its mode, which setEditing then shows or hides as a whole.
    auto button = [this](QList<QPushButton *> &list, const char *name, const QString &caption,
                         std::function<void()> action) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(action));
        list.append(b);
        return b;
    };
    auto *browse = new QHBoxLayout;
    auto *navigation = new QHBoxLayout;
    for (auto *b :
         {button(m_browseButtons, "bprimeiro", QStringLiteral("|<"), [this] { primeiro(); }),
          button(m_browseButtons, "banterior", QStringLiteral("<"), [this] { anterior(); }),
          button(m_browseButtons, "bproximo", QStringLiteral(">"), [this] { proximo(); }),
          button(m_browseButtons, "bultimo", QStringLiteral(">|"), [this] { ultimo(); })})
        navigation->addWidget(b);
    navigation->addStretch(1);
    // Placed at index 0, the arrows stand above the title label, although they are built after it.
    layout->insertLayout(0, navigation);
    for (auto *b :
         {button(m_browseButtons, "bincluir", QStringLiteral("F2 | Incluir"),
                 [this] { incluir(); }),
          button(m_browseButtons, "balterar", QStringLiteral("F3 | Alterar"),
                 [this] { alterar(); }),
          button(m_browseButtons, "bexcluir", QStringLiteral("Del | Excluir"),
                 [this] { excluir(); }),
          button(m_browseButtons, "bcancelar_pedido", QStringLiteral("F4 | Cancelar"),
                 [this] { cancelarPedido(); }),
          button(m_browseButtons, "blocalizar", QStringLiteral("F6 | Localizar"),
                 [this] {
                     m_find->show();
                     m_findText->setFocus();
                 }),
          button(m_browseButtons, "bimprimir", QStringLiteral("F7 | Imprimir"),
                 [this] { imprimir(); }),
          button(m_browseButtons, "bfechar_pedido", QStringLiteral("F10 | Fechar"),
                 [this] { fecharPedido(); }),
          button(m_browseButtons, "btotalizar",
                 QStringLiteral("F11 | Totalizar (Recebido / Faltas)"), [this] { totalizar(); }),
          button(m_browseButtons, "bemail", QStringLiteral("Enviar E-mail"),
                 [this] { enviarEmail(); }),
          button(m_browseButtons, "bsair", QStringLiteral("Esc | Sair"), [this] { close(); })})
        browse->addWidget(b);
    layout->addLayout(browse);
    auto *editBar = new QHBoxLayout;
    // Braced lists are evaluated left to right, so bgravar is the first entry of m_editButtons.
    // F11, Enter in OBS4 and bfinalizar itself rely on this when they focus m_editButtons.first().
    for (auto *b :
         {button(m_editButtons, "bgravar", QStringLiteral("F2 | Gravar"), [this] { gravar(); }),
          button(m_editButtons, "bcancelar", QStringLiteral("ESC | Cancelar"),
                 [this] { cancelar(); }),
          button(m_editButtons, "bincluir_item", QStringLiteral("F5 | Incluir Item"),
                 [this] { incluirItem(); }),
          button(m_editButtons, "balterar_item", QStringLiteral("F7 | Alterar Item"),
                 [this] { alterarItem(); }),
          button(m_editButtons, "bexcluir_item", QStringLiteral("Del | Excluir Item"),
                 [this] { excluirItem(); }),
          button(m_editButtons, "bfinalizar", QStringLiteral("F11 | Finalizar Itens"),
                 [this] { m_editButtons.first()->setFocus(); })})
        editBar->addWidget(b);
    editBar->addStretch(1);
    layout->addLayout(editBar);

    ui::installFocusColors(this);
    resize(1180, 680);
}

QString Tfrmproduto_pedido::status() const
{
    return m_status->text();
}

void Tfrmproduto_pedido::reloadCodes()
{
    m_codes = PurchaseOrderReads(m_services.modulo.Conexao).codes();
}

void Tfrmproduto_pedido::showOrder(const QString &codigo)
{
    try {
        // m_pos is set only after the load succeeds, so after a failure the arrows go on from the
        // last order that loaded. A code not in m_codes gives -1, and then anterior and proximo do
        // nothing.
        m_order = PurchaseOrder::load(m_services.modulo.Conexao, codigo);
        m_pos = int(m_codes.indexOf(codigo));
    } catch (const kd::Error &) {
        // Errors while loading are left alone: the form shows no order.
        m_order = PurchaseOrder();
        // Cleared so that the empty document is not taken for an order being entered.
        m_order.isNew = false;
    }
    showDocument();
}

// An empty list still calls showOrder, with an empty code, so that the fields are redrawn instead
// of keeping the order shown before.
void Tfrmproduto_pedido::primeiro()
{
    if (!m_codes.isEmpty())
        showOrder(m_codes.first());
    else
        showOrder(QString());
}

void Tfrmproduto_pedido::ultimo()
{
    if (!m_codes.isEmpty())
        showOrder(m_codes.last());
    else
        showOrder(QString());
}

void Tfrmproduto_pedido::anterior()
{
    if (m_pos > 0)
        showOrder(m_codes.at(m_pos - 1));
}

void Tfrmproduto_pedido::proximo()
{
    // The test for -1 is needed on its own: the next index would be 0, and the first order would
    // appear.
    if (m_pos >= 0 && m_pos + 1 < m_codes.size())
        showOrder(m_codes.at(m_pos + 1));
}

QString Tfrmproduto_pedido::supplierName(const QString &codigo) const
{
    return PurchaseOrderReads(m_services.modulo.Conexao).supplierName(codigo);
}

void Tfrmproduto_pedido::showDocument()
{
    const ColumnRow &h = m_order.header;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        const QVariant v = h.value(it.key());
        // Dates go through DateBox::setDate, since the value can be a stored timestamp, whose
        // plain text would carry a time as well.
        if (auto *box = qobject_cast<ui::DateBox *>(it.value())) {
            box->setDate(v.toDate());
        } else {
            it.value()->setText(v.toString());
        }
    }
    m_fornecedor->setText(m_order.fornecedor().isEmpty() ? QString()
                                                         : supplierName(m_order.fornecedor()));
    // Without an order the state is taken as 0 rather than asked of an empty document. A state
    // with no colour of its own is shown in black.
    const int s = m_order.codigo().isEmpty() ? 0 : m_order.situacao();
    m_status->setText(stateText(s));
    static const QHash<int, QString> colours = {{Aberto, QStringLiteral("teal")},
                                                {Recebido, QStringLiteral("blue")},
                                                {Cancelado, QStringLiteral("red")}};
    m_status->setStyleSheet(QStringLiteral("color: %1; font-weight: bold")
                                .arg(colours.value(s, QStringLiteral("black"))));
    showItems();
}

void Tfrmproduto_pedido::showItems()
{
    m_items->setRowCount(int(m_order.items.size()));
    for (int r = 0; r < m_order.items.size(); ++r) {
        const OrderItem &item = m_order.items.at(r);
        const QStringList cells = {item.codigo(),
                                   item.text(QStringLiteral("CODBARRA")),
                                   item.text(QStringLiteral("PRODUTO")),
                                   shownNumber(item.qtde()),
                                   shownNumber(item.unitario()),
                                   shownNumber(item.total()),
                                   shownNumber(item.recebido()),
                                   shownNumber(item.falta())};
        setRowTexts(m_items, r, cells);
    }
    // Count and total come from the header, not from the rows above, so a change to the items must
    // be followed by recount before this runs.
    m_itens->setText(QString::number(m_order.header.value(QStringLiteral("ITENS")).toInt()));
    m_total->setText(shownNumber(m_order.header.number(QStringLiteral("TOTAL_NOTA"))));
    // Removing rows can leave the index past the end: index 2 with two items left becomes 1, and
    // with none left -1, which alterarItem and excluirItem refuse.
    if (m_itemRow >= m_order.items.size())
        m_itemRow = int(m_order.items.size()) - 1;
}

void Tfrmproduto_pedido::setEditing(bool editing)
{
    m_editing = editing;
    // CODIGO stays read-only in both modes, since it is the key that the items and grid rows refer
    // to.
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        it.value()->setReadOnly(!editing || it.key() == QLatin1String("CODIGO"));
    m_bfornecedor->setEnabled(editing);
    for (QPushButton *b : m_browseButtons)
        b->setVisible(!editing);
    for (QPushButton *b : m_editButtons)
        b->setVisible(editing);
    if (!editing)
        m_pages->setCurrentIndex(0);
}

// Copies the fields into the document as they stand; completing codes and warning about dates is
// left to numeroLeft, fornecedorLeft and dateLeft. CODIGO is not copied, as it cannot be typed.
void Tfrmproduto_pedido::readHeader()
{
    ColumnRow &h = m_order.header;
    for (const QString &column :
         {QStringLiteral("NUMERO"), QStringLiteral("CODFORNECEDOR"), QStringLiteral("CONDPGTO"),
          QStringLiteral("OBS1"), QStringLiteral("OBS2"), QStringLiteral("OBS3"),
          QStringLiteral("OBS4")})
        h.set(column, m_edits.value(column)->text());
    // A date that does not read keeps the one held; leaving it or saving refuses it.
    for (const QString &column : {QStringLiteral("DATA"), QStringLiteral("PREVISAO")}) {
        try {
            h.set(column, dateBox(column)->date());
        } catch (const text::DateError &) {
        }
    }
}

void Tfrmproduto_pedido::incluir()
{
    // The code is drawn from the counter now, not at saving, because items refer to it through
    // CODNOTA from the moment they are added.
    m_order = PurchaseOrder::fresh(m_services.modulo.codifica(QStringLiteral("000037")));
    // With no checked supplier, the first item or the save is forced through fornecedorLeft and
    // its search for a duplicate number.
    m_checkedSupplier.clear();
    showDocument();
    setEditing(true);
    m_edits.value(QStringLiteral("NUMERO"))->setFocus();
}

void Tfrmproduto_pedido::alterar()
{
    if (m_order.numero().isEmpty()) {
        dialogs::warning(kAtencao, QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    // The order's own supplier counts as checked, so an edit that leaves it alone needs no lookup.
    m_checkedSupplier = m_order.fornecedor();
    setEditing(true);
    m_edits.value(QStringLiteral("NUMERO"))->setFocus();
}

void Tfrmproduto_pedido::refuse(const kd::Error &error, const QString &title)
{
    dialogs::error(title, error.text());
}

void Tfrmproduto_pedido::excluir()
{
    if (m_order.codigo().isEmpty()) {
        dialogs::warning(kAtencao, QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    // No is the default button, so Enter alone does not delete.
    if (dialogs::question(kAtencao, QStringLiteral("Confirma a exclusão deste pedido?"),
                          dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    // A missing access callback refuses, the same as a denied one.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Excluir Pedido"), 4)) {
        dialogs::error(kErro, QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        PurchaseOrderWriter(m_services.modulo.Conexao, m_services.userLog).remove(m_order);
    } catch (const kd::Error &error) {
        refuse(error, kErro);
        return;
    }
    // The list is read again first, so that ultimo does not land on the code just removed.
    reloadCodes();
    ultimo();
}

int Tfrmproduto_pedido::storedState()
{
    // Read from the database rather than from m_order, which may have been loaded before another
    // workstation changed the state.
    return PurchaseOrderReads(m_services.modulo.Conexao).state(m_order.codigo());
}

void Tfrmproduto_pedido::cancelarPedido()
{
    changeState(QStringLiteral("Cancelar Pedido"), Cancelado,
                QStringLiteral("Este pedido está cancelado! Deseja ativá-lo?"));
}

void Tfrmproduto_pedido::fecharPedido()
{
    changeState(QStringLiteral("Fechar Pedido"), Recebido,
                QStringLiteral("Este pedido está fechado! Deseja ativá-lo?"));
}

// Serves both F4 and F10, with target Cancelado or Recebido. For target Cancelado, an open order
// is cancelled, a cancelled one goes back to open if the user agrees, and a received one is
// refused with a message. The order is loaded again at the end in each of these cases, so that the
// screen shows the stored state.
void Tfrmproduto_pedido::changeState(const QString &funcao, int target, const QString &reopen)
{
    if (m_order.codigo().isEmpty())
        return;
    if (!m_services.autentica || !m_services.autentica(funcao, 4)) {
        dialogs::error(kErro, QStringLiteral("Acesso não permitido!"));
        return;
    }
    PurchaseOrderWriter writer(m_services.modulo.Conexao, m_services.userLog);
    // Each change is conditional on the state read here: an open order is never both
    // received and cancelled by two workstations.
    const int state = storedState();
    // Starts true so that a declined question or a refused state does not also bring up the
    // message about another terminal.
    bool changed = true;
    if (state == Aberto) {
        changed = writer.changeState(m_order.codigo(), Aberto, target);
    } else if (state == target) {
        if (dialogs::question(QStringLiteral("Atenção!"), reopen) == dialogs::Button::Yes)
            changed = writer.changeState(m_order.codigo(), target, Aberto);
    } else {
        dialogs::error(kErro, QStringLiteral("Este pedido não está aberto!"));
    }
    if (!changed)
        dialogs::error(kErro, QStringLiteral("Este pedido foi alterado em outro terminal!"));
    showOrder(m_order.codigo());
}

void Tfrmproduto_pedido::totalizar()
{
    if (m_order.codigo().isEmpty())
        return;
    // The sums use the document in memory, not a new query. The missing quantity is added up as
    // each item reports it, instead of being taken as ordered less received over the whole order.
    double pedido = 0, recebido = 0, falta = 0;
    for (const OrderItem &item : m_order.items) {
        pedido += item.qtde();
        recebido += item.recebido();
        falta += item.falta();
    }
    m_totPedido->setText(shownNumber(pedido));
    m_totRecebido->setText(shownNumber(recebido));
    m_totFalta->setText(shownNumber(falta));
    m_totais->show();
}

// The kind is the index of the combo box: 1 is a date, 2 a supplier, and anything else is treated
// as a number. The matches replace the earlier list and the first one becomes current, so that
// Enter in the list can take it directly.
void Tfrmproduto_pedido::localizar(int kind, const QString &typed)
{
    const PurchaseOrderReads reads(m_services.modulo.Conexao);
    QList<FoundOrder> orders;
    if (kind == 1) {
        // Read as the order's own date boxes read it, "15032027" included.
        QDate d;
        try {
            d = ui::readTypedDate(typed, QStringLiteral("Data"));
        } catch (const text::DateError &error) {
            dialogs::warning(kAtencao, error.text());
            return;
        }
        // A text can read without an error and still give no date, hence the second test.
        if (!d.isValid()) {
            dialogs::warning(kAtencao, QStringLiteral("Data Inválida"));
            return;
        }
        orders = reads.ofDay(d);
    } else if (kind == 2) {
        orders = reads.ofSupplier(typed.left(6));
    } else {
        // The number goes through the same zerarcodigo call as in numeroLeft, so that it is
        // searched in the form the order holds.
        orders = reads.numbered(frame::zerarcodigo(typed.trimmed(), 6).toUpper());
    }
    m_found->setRowCount(0);
    for (const FoundOrder &o : orders) {
        const int r = m_found->rowCount();
        m_found->insertRow(r);
        const QStringList cells = {o.codigo, o.numero, o.data.toString(kDateFormat),
                                   o.fornecedor + QStringLiteral(" - ")
                                       + reads.supplierName(o.fornecedor),
                                   shownNumber(o.total)};
        setRowTexts(m_found, r, cells);
    }
    m_find->show();
    if (m_found->rowCount() > 0)
        m_found->setCurrentCell(0, 0);
}

void Tfrmproduto_pedido::chooseFound(int row)
{
    if (row < 0 || row >= m_found->rowCount())
        return;
    const QString codigo = m_found->item(row, 0)->text();
    // Shown only if the code is in m_codes, where the arrows need it to go on from there; the
    // panel closes either way.
    if (m_codes.contains(codigo))
        showOrder(codigo);
    m_find->hide();
}

void Tfrmproduto_pedido::imprimir()
{
    if (m_order.codigo().isEmpty())
        return;
    OrderReport report(m_services.modulo, m_services.programFolder);
    if (!report.prepare(m_order, OrderReport::printTemplate())) {
        dialogs::error(QStringLiteral("Erro"), report.errorString());
        return;
    }
    // A preview callback takes the place of the on-screen preview, just as runDialog takes the
    // place of exec for the dialogs opened here.
    if (m_services.preview)
        m_services.preview(report.report());
    else
        report.report().showPreview(this);
}

void Tfrmproduto_pedido::enviarEmail()
{
    QDir().mkpath(QDir(m_services.programFolder).filePath(QStringLiteral("PDF")));
    if (m_order.fornecedor().isEmpty())
        return;
    const QString pdf = orderPdfPath(m_services.programFolder, m_order.numero(),
                                     supplierName(m_order.fornecedor()));
    {
        // The PDF is written before the account and the supplier's address are looked at, so it
        // remains on disk even when one of those checks ends the method. The block ends the report
        // object before the mail window opens.
        OrderReport report(m_services.modulo, m_services.programFolder);
        if (!report.prepare(m_order, OrderReport::pdfTemplate()) || !report.exportPdf(pdf)) {
            dialogs::error(QStringLiteral("Erro"), report.errorString());
            return;
        }
    }
    const OrderMailAccount account = OrderMailAccount::fromConfiguration(
        m_services.modulo.Conexao);
    if (account.host.isEmpty() || !account.port()) {
        dialogs::error(QStringLiteral("Erro"), OrderMail::unconfigured());
        return;
    }
    const QString email
        = PurchaseOrderReads(m_services.modulo.Conexao).supplierEmail(m_order.fornecedor());
    if (email.isEmpty()) {
        dialogs::warning(kAtencao, QStringLiteral("Fornecedor sem e-mail cadastrado!"));
        return;
    }
    OrderMailRequest request;
    request.to = email;
    request.assunto = QStringLiteral("Pedido de Compra");
    request.attachment = pdf;
    db::Dataset &filial = *m_services.modulo.qrFilial;
    // The branch dataset belongs to the data module and may already be open. Without a row in it,
    // the sender fields are left as the request made them.
    if (!filial.isOpen())
        filial.open();
    if (!filial.isEmpty()) {
        request.senderAddress = filial.field(QStringLiteral("EMAIL")).asString();
        request.senderName = filial.field(QStringLiteral("FILIAL")).asString();
    }
    Tfrm_email window(m_services, request, this);
    if (m_services.runDialog)
        m_services.runDialog(window);
    else
        window.exec();
}

// The completed number goes to the field and the header together. The method refuses nothing, so
// Enter in the number field moves on whatever was typed.
bool Tfrmproduto_pedido::numeroLeft()
{
    QLineEdit *e = m_edits.value(QStringLiteral("NUMERO"));
    e->setText(frame::zerarcodigo(e->text().trimmed(), 6));
    m_order.header.set(QStringLiteral("NUMERO"), e->text());
    return true;
}

void Tfrmproduto_pedido::dateEntered()
{
    // Only a new order gets today's date; a stored one with an empty date is left as it is.
    if (m_editing && m_order.isNew)
        m_edits.value(QStringLiteral("DATA"))->setText(m_services.today().toString(kDateFormat));
}

ui::DateBox *Tfrmproduto_pedido::dateBox(const QString &column) const
{
    return static_cast<ui::DateBox *>(m_edits.value(column));
}

// Writes the date into the header when it reads; otherwise warns, takes the focus back and returns
// false, which stops both the move to the next field and gravar.
bool Tfrmproduto_pedido::dateLeft(const QString &column)
{
    QDate d;
    try {
        d = dateBox(column)->date();
    } catch (const text::DateError &error) {
        dialogs::warning(kAtencao, error.text());
        dateBox(column)->setFocus();
        return false;
    }
    m_order.header.set(column, d);
    return true;
}

// False means that code and name must not be used: the locate form is not registered, the dataset
// has no row, or the row has no code.
bool Tfrmproduto_pedido::locateSupplier(QString *code, QString *name)
{
    // The locate window leaves the data module's supplier dataset on the chosen row.
    db::Dataset &fornecedores = m_services.modulo.dataset(QStringLiteral("qrfornecedor"));
    if (!m_services.forms || !m_services.forms->contains(QStringLiteral("TfrmLoc_fornecedor")))
        return false;
    m_services.forms->open(QStringLiteral("TfrmLoc_fornecedor"), this);
    if (!fornecedores.isOpen() || fornecedores.isEmpty())
        return false;
    *code = fornecedores.field(QStringLiteral("CODIGO")).asString();
    *name = fornecedores.field(QStringLiteral("NOME")).asString();
    return !code->isEmpty();
}

// Does not set m_checkedSupplier, so a different supplier picked with the button still passes
// through fornecedorLeft before an item is added or the order is saved.
bool Tfrmproduto_pedido::takeLocatedSupplier()
{
    QString code, name;
    if (!locateSupplier(&code, &name))
        return false;
    m_order.header.set(QStringLiteral("CODFORNECEDOR"), code);
    m_edits.value(QStringLiteral("CODFORNECEDOR"))->setText(code);
    m_fornecedor->setText(name);
    return true;
}

// Completes the supplier code and decides whether the edit may go on. Six zeros count as no code
// and send the focus to the search button; an unknown code opens the search, and the edit goes on
// only if a supplier is taken there; a new order whose number this supplier already has is
// dropped. True means that the code was accepted and recorded in m_checkedSupplier.
bool Tfrmproduto_pedido::fornecedorLeft()
{
    QLineEdit *e = m_edits.value(QStringLiteral("CODFORNECEDOR"));
    const QString code = frame::zerarcodigo(e->text().trimmed(), 6);
    e->setText(code);
    if (code == QLatin1String("000000")) {
        m_bfornecedor->setFocus();
        return false;
    }
    const QString name = supplierName(code);
    if (!PurchaseOrderReads(m_services.modulo.Conexao).supplierExists(code)) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Erro"),
                         QStringLiteral("Registro não encontrado!!"));
        if (!takeLocatedSupplier())
            return false;
    } else {
        m_order.header.set(QStringLiteral("CODFORNECEDOR"), code);
        m_fornecedor->setText(name);
    }
    // Brings the number on screen into m_order, since the duplicate query compares NUMERO and
    // CODFORNECEDOR from there.
    readHeader();
    if (m_order.isNew
        && PurchaseOrderWriter::duplicateExists(m_services.modulo.Conexao, m_order)) {
        const bool show = dialogs::question(
                              kAtencao, QStringLiteral("Já existe um número de pedido deste mesmo "
                                                       "fornecedor lançado no sistema! Deseja "
                                                       "visualiza-la?"))
                          == dialogs::Button::Yes;
        // Whether or not the user looks at the existing order, the one being entered is discarded.
        // If this stays empty, by the user's answer or because the search finds nothing, the last
        // order is shown.
        QString existing;
        if (show) {
            existing = PurchaseOrderReads(m_services.modulo.Conexao)
                           .sameNumber(m_order.numero(), m_order.fornecedor(), m_order.codigo());
        } else {
            dialogs::information(kAtencao, QStringLiteral("Este pedido será cancelada!"));
        }
        setEditing(false);
        reloadCodes();
        if (!existing.isEmpty())
            showOrder(existing);
        else
            ultimo();
        return false;
    }
    m_checkedSupplier = m_order.fornecedor();
    m_edits.value(QStringLiteral("CONDPGTO"))->setFocus();
    return true;
}

bool Tfrmproduto_pedido::supplierChecked()
{
    // A code typed and left by a click instead of Enter is checked before it is used.
    const QString typed = frame::zerarcodigo(
        m_edits.value(QStringLiteral("CODFORNECEDOR"))->text().trimmed(), 6);
    // Both sides are in completed form, so a code typed short still compares equal. The empty test
    // makes a new order go through the check at least once.
    if (!m_checkedSupplier.isEmpty() && typed == m_checkedSupplier)
        return true;
    return fornecedorLeft();
}

void Tfrmproduto_pedido::selectItem(int row)
{
    if (row >= 0 && row < m_items->rowCount())
        m_items->setCurrentCell(row, 0);
    // Set even for a row outside the table; alterarItem and excluirItem test the range themselves.
    m_itemRow = row;
}

void Tfrmproduto_pedido::runItem(OrderItem item, bool include)
{
    // Runs first so that the item window gets the header as now typed, not as last stored. The
    // list is drawn again afterwards, whichever way that window ended.
    readHeader();
    Tfrmproduto_pedido_item window(m_services, m_order, std::move(item), include, this);
    if (m_services.runDialog)
        m_services.runDialog(window);
    else
        window.exec();
    showItems();
}

void Tfrmproduto_pedido::incluirItem()
{
    // The suggestion list is the supplier's: it must be known first.
    if (!m_editing || !supplierChecked())
        return;
    OrderItem item;
    // The code is drawn before the window opens, so an abandoned item uses one up. The item is not
    // yet in m_order.items at this point; the true passed to runItem tells the window so.
    item.set(QStringLiteral("CODIGO"), m_services.modulo.codifica(QStringLiteral("000038")));
    item.set(QStringLiteral("CODNOTA"), m_order.codigo());
    item.set(QStringLiteral("QTDE"), 0.0);
    item.set(QStringLiteral("UNITARIO"), 0.0);
    item.set(QStringLiteral("TOTAL"), 0.0);
    item.set(QStringLiteral("RECEBIDO"), 0.0);
    runItem(item, true);
}

void Tfrmproduto_pedido::alterarItem()
{
    if (!m_editing || m_itemRow < 0 || m_itemRow >= m_order.items.size())
        return;
    runItem(m_order.items.at(m_itemRow), false);
}

void Tfrmproduto_pedido::excluirItem()
{
    if (!m_editing || m_itemRow < 0 || m_itemRow >= m_order.items.size())
        return;
    if (!m_services.autentica
        || !m_services.autentica(QStringLiteral("Excluir Item do Pedido"), 4)) {
        dialogs::error(kErro, QStringLiteral("Acesso não permitido!"));
        return;
    }
    // Only the document in memory changes: the row leaves the database when gravar rewrites the
    // items, and cancelar brings it back by loading the order again. recount comes first because
    // showItems takes count and total from the header.
    m_order.items.removeAt(m_itemRow);
    m_order.recount();
    showItems();
}

// Repeats the checks that Enter runs on leaving the number, supplier and date fields, since F2 can
// be pressed from elsewhere. A failed check returns false with nothing saved; the window stays in
// editing, except after a duplicate number, which ends the edit in fornecedorLeft.
bool Tfrmproduto_pedido::gravar()
{
    if (!m_editing)
        return false;
    numeroLeft();
    if (!supplierChecked())
        return false;
    for (const QString &column : {QStringLiteral("DATA"), QStringLiteral("PREVISAO")})
        if (!dateLeft(column))
            return false;
    readHeader();
    if (m_order.items.isEmpty()) {
        dialogs::warning(kAtencao, PurchaseOrderWriter::emptyMessage());
        m_items->setFocus();
        return false;
    }
    try {
        PurchaseOrderWriter(m_services.modulo.Conexao, m_services.userLog).save(m_order);
    } catch (const OrderRefused &refused) {
        // OrderRefused brings its own title, while other errors are shown under the common one. In
        // both cases editing goes on with the document as typed.
        dialogs::error(refused.title(), refused.text());
        return false;
    } catch (const kd::Error &error) {
        refuse(error, kErro);
        return false;
    }
    setEditing(false);
    reloadCodes();
    // Loaded again from the database, so that the screen shows the amounts as stored, rounded to
    // two decimals.
    showOrder(m_order.codigo());
    return true;
}

void Tfrmproduto_pedido::cancelar()
{
    if (!m_editing)
        return;
    // The document is dropped; its codes are not given back (a cancelled order leaves gaps).
    const QString shown = m_order.isNew ? QString() : m_order.codigo();
    // A changed order is loaded again as stored; a new one, or one deleted meanwhile by another
    // workstation, gives way to the last order.
    setEditing(false);
    reloadCodes();
    if (!shown.isEmpty() && m_codes.contains(shown))
        showOrder(shown);
    else
        ultimo();
}

// The same key means different things in the two modes: F2 saves or includes, Delete removes an
// item or the whole order. Handled keys return at once; Escape in particular must not reach
// QDialog, which would reject the window in the middle of an edit.
void Tfrmproduto_pedido::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Shift+E mails the order only when no line edit has the focus; otherwise a capital E typed in
    // the find box could start the mail.
    if (key == Qt::Key_E && event->modifiers() & Qt::ShiftModifier && !m_editing
        && !qobject_cast<QLineEdit *>(focusWidget())) {
        enviarEmail();
        return;
    }
    if (m_editing) {
        switch (key) {
        case Qt::Key_F2:
            gravar();
            return;
        case Qt::Key_Escape:
            cancelar();
            return;
        case Qt::Key_F5:
            incluirItem();
            return;
        case Qt::Key_F7:
            alterarItem();
            return;
        case Qt::Key_Delete:
            excluirItem();
            return;
        case Qt::Key_F11:
            m_editButtons.first()->setFocus();
            return;
        default:
            break;
        }
    } else {
        switch (key) {
        case Qt::Key_F2:
            incluir();
            return;
        case Qt::Key_F3:
            alterar();
            return;
        case Qt::Key_Delete:
            excluir();
            return;
        case Qt::Key_F4:
            cancelarPedido();
            return;
        case Qt::Key_F6:
            m_find->show();
            m_findText->setFocus();
            return;
        case Qt::Key_F7:
            imprimir();
            return;
        case Qt::Key_F10:
            fecharPedido();
            return;
        case Qt::Key_F11:
            totalizar();
            return;
        case Qt::Key_Escape:
            // The first Escape closes the find panel, the next one the window.
            if (m_find->isVisible())
                m_find->hide();
            else
                close();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void Tfrmproduto_pedido::closeEvent(QCloseEvent *event)
{
    // Closing during an edit drops it as Escape would, without asking.
    if (m_editing)
        cancelar();
    QDialog::closeEvent(event);
}

bool Tfrmproduto_pedido::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The offset between pointer and window corner is kept for the whole drag. With the
            // window at (100, 50) and a press at (130, 60) it is (30, 10); a pointer at (230, 160)
            // then moves the window to (200, 150).
            m_dragFrom = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
    }
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (watched == m_found && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter and Escape are taken here, before the dialog sees them. During an edit, Escape in
        // the list therefore closes only the panel and does not reach cancelar.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseFound(m_found->currentRow());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_find->hide();
            return true;
        }
    }
    if (!edit || !m_editing)
        return QDialog::eventFilter(watched, event);
    const QString column = m_edits.key(edit);
    // Entering either date box fills an empty DATA with today on a new order; PREVISAO itself is
    // left for the user.
    if (event->type() == QEvent::FocusIn
        && (column == QLatin1String("DATA") || column == QLatin1String("PREVISAO"))
        && m_edits.value(QStringLiteral("DATA"))->text().isEmpty())
        dateEntered();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return QDialog::eventFilter(watched, event);
        bool moveOn = true;
        if (column == QLatin1String("NUMERO"))
            moveOn = numeroLeft();
        else if (column == QLatin1String("DATA") || column == QLatin1String("PREVISAO"))
            moveOn = dateLeft(column);
        else if (column == QLatin1String("CODFORNECEDOR")) {
            // The result is not needed: fornecedorLeft places the focus itself or, after a
            // duplicate, ends the edit, so focusNextChild must not follow.
            fornecedorLeft();
            return true;
        } else if (column == QLatin1String("CONDPGTO")) {
            m_items->setFocus();
            return true;
        } else if (column == QLatin1String("OBS4")) {
            m_editButtons.first()->setFocus();
            return true;
        }
        // A refused date keeps the focus in its box. Enter is consumed in either case and does not
        // go on to the dialog.
        if (moveOn)
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::purchasing::orders
