/*
 * Runs the receivables window: search boxes at the top, a grid of instalments with tabs for
 * receipts and sold items, and actions on the current or marked rows. The constructor only builds
 * and connects the widgets; showEvent starts the first search. filtrar is the centre: it turns the
 * boxes into a ListFilter, has m_list load the rows, and refreshes the grid, the totals and the
 * selection. A new load also drops the marks. The grid model holds no data of its own and reads
 * m_list at paint time, so a load has to be followed by a model reset.
 */
#include "receivables/tfrmcontasreceber.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "receivables/instalmentchanges.h"
#include "receivables/receivableslegend.h"
#include "receivables/tfrmcontasreceber_ficha.h"
#include "receivables/tfrmcontasreceber_pgto2.h"
#include "treasury/cash/currentregister.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
const QString kAttention = QStringLiteral("Atenção");
const QString kNoneSelected = QStringLiteral("Não tem nenhuma conta selecionada!");
const QString kNotAllowed = QStringLiteral("Acesso não permitido!");

QString money(double v)
{
    return text::formatFloat(kMoney, v);
}

// dd/MM/yyyy written digit by digit: QDate::toString reads its format again at every call,
// three times a row on 100,000 rows.
QString dateText(const QDate &d)
{
    // An invalid date gives empty text. Years outside 1 to 9999 do not fit the four digits written
    // below and take the slower toString.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    int y = 0;
    int m = 0;
    int day = 0;
    d.getDate(&y, &m, &day);
    // Each digit is taken by division: for 5 March 2024, day / 10 is 0 and day % 10 is 5, then 0
    // and 3 for the month, and the year gives 2024 / 1000 = 2, 2024 / 100 % 10 = 0, 2024 / 10 % 10
    // = 2 and 2024 % 10 = 4, so the text is 05/03/2024.
    const char16_t text[10] = {
        char16_t(u'0' + day / 10), char16_t(u'0' + day % 10),     u'/',
        char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10),       u'/',
        char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
        char16_t(u'0' + y % 10)};
    // The array has no terminating zero, so the length is passed; QString copies the ten
    // characters before text goes out of scope.
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

// Makes a read-only table cell, selectable but without the editable flag. The caller has to hand
// it to setItem, which takes ownership.
QTableWidgetItem *cell(const QString &text, bool right = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Buttons made here take no focus, so a click leaves the focus on the grid or the box in use, and
// with autoDefault off Enter in a search box does not press one of them.
QPushButton *button(QWidget *owner, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// The list's rows as the grid shows them, written when a cell is painted.
class ReceivablesGridModel final : public QAbstractTableModel
{
public:
    // Keeps a reference, not a copy: the list must outlive painting, and since load() replaces the
    // rows without telling the view, reload() has to follow it.
    ReceivablesGridModel(const ReceivablesList &list, QObject *parent)
        : QAbstractTableModel(parent)
        , m_list(list)
    {
    }

    // The list was read again.
    void reload()
    {
        // Nothing stands between begin and end because m_list has already changed. A reset drops
        // the view's current index, so buildList sets one again afterwards.
        beginResetModel();
        endResetModel();
    }

    // The marks of the list changed.
    void marksChanged()
    {
        // Only column 0 shows the marks, so the signal covers that column from first to last row.
        // With no rows the last index would be invalid, hence the test.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_list.rows().size());
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(kCaptions.size());
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < kCaptions.size())
            return kCaptions[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row past the end is asked for while a failed read has left the list shorter.
        if (!index.isValid() || index.row() >= m_list.rows().size())
            return {};
        const ListedRow &r = m_list.rows()[index.row()];
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return text(r, column);
        case Qt::TextAlignmentRole:
            if (isFigure(column))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::ForegroundRole:
            // The grid uses the legend's own colours, so text in this column matches the dots
            // there. A row whose situacao2 is 0 keeps the view's normal text colour.
            if (column == 1 && r.figures.situacao2 != 0)
                return ReceivablesLegend::stateColor(r.figures.situacao2);
            return {};
        default:
            return {};
        }
    }

private:
    // Columns 8, 9 and 11 to 14 hold amounts or the day count and are aligned right; 10 is the
    // payment date and stays with the text columns.
    static bool isFigure(int column) { return column == 8 || column == 9 || column >= 11; }

    // Gives the text of one cell. The case numbers follow the order of kCaptions, and isFigure,
    // the colour test in data() and the header click in the window rely on the same numbers, so a
    // column inserted here means changing all of them.
    static QString text(const ListedRow &r, int column)
    {
        switch (column) {
        case 0:
            return r.filtro == 1 ? QStringLiteral("X") : QString();
        case 1:
            return shownStateCaption(r.figures.situacao2);
        case 2:
            return r.nomeCliente;
        case 3:
            return dateText(r.row.dataEmissao);
        case 4:
            return r.row.codvenda;
        case 5:
            return r.row.numeroCupom;
        case 6:
            return r.row.documento;
        case 7:
            return dateText(r.row.dataVencimento);
        case 8:
            return money(r.row.valorOriginal);
        case 9:
            return money(r.row.valorPago);
        case 10:
            return dateText(r.row.dataPagamento);
        case 11:
            return money(r.row.valorAtual);
        case 12:
            // No interest value gives an empty cell, while an interest of zero is still written as
            // an amount. The number shown is r.juros, rounded to cents on loading, not the raw
            // figure.
            return r.figures.juros ? money(r.juros) : QString();
        case 13:
            return QString::number(r.figures.dias);
        case 14:
            return money(r.restante);
        default:
            return {};
        }
    }

    static inline const QStringList kCaptions{
        QStringLiteral("S"),           QStringLiteral(" ?"),         QStringLiteral("CLIENTE"),
        QStringLiteral("Data Venda"),  QStringLiteral("Venda/Nº"),   QStringLiteral("C.Fiscal"),
        QStringLiteral("Documento"),   QStringLiteral("Vencimento"), QStringLiteral("Vlr.Orignal"),
        QStringLiteral("Vlr.Pago"),    QStringLiteral("Data Pgto"),  QStringLiteral("Vlr.Atual"),
        QStringLiteral("Juros/Multa"), QStringLiteral("Dias"),       QStringLiteral("Líquido")};

    const ReceivablesList &m_list;
};

// services is moved into m_services in the initializer list, so the body reads the member and not
// the parameter.
Tfrmcontasreceber::Tfrmcontasreceber(frame::Tfrmmodulo &modulo, ReceivablesServices services,
                                     QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
    , m_list(modulo.Conexao)
    , m_desk(modulo)
{
    setObjectName(QStringLiteral("Tfrmcontasreceber"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Módulo de Consulta e Baixa"));
    auto *layout = new QVBoxLayout(this);

    auto *search = new QGridLayout;
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("edit1"));
    // The box takes a code or a name and shows the customer's name once found: room for a
    // full name, not for a code alone.
    m_edit1->setMinimumWidth(m_edit1->fontMetrics().horizontalAdvance(QString(40, u'X')));
    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    // Edit3 holds the customer code that filtrar searches by. It is read-only so that the code can
    // only come from takeCustomer, along with the name in edit1.
    m_edit3->setReadOnly(true);
    m_edit3->setFocusPolicy(Qt::NoFocus);
    m_edit3->setMinimumWidth(m_edit3->fontMetrics().horizontalAdvance(QStringLiteral("00000000"))
                             + 16);
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("edit2"));
    m_edit4 = new QLineEdit(this);
    m_edit4->setObjectName(QStringLiteral("edit4"));
    auto *blocalizar = new QToolButton(this);
    blocalizar->setObjectName(QStringLiteral("blocalizar_cliente"));
    blocalizar->setText(QStringLiteral("..."));
    blocalizar->setToolTip(QStringLiteral("Localizar cliente (Ctrl+L)"));
    blocalizar->setFocusPolicy(Qt::NoFocus);
    auto *customerField = new QHBoxLayout;
    customerField->setContentsMargins(0, 0, 0, 0);
    customerField->addWidget(m_edit1, 1);
    customerField->addWidget(blocalizar);
    search->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    // The name spans the filters' first columns below it, the code sits under "Data Filtro:".
    search->addLayout(customerField, 0, 1, 1, 3);
    search->addWidget(m_edit3, 0, 4);
    search->addWidget(new QLabel(QStringLiteral("Carnê:"), this), 0, 5, Qt::AlignRight);
    search->addWidget(m_edit2, 0, 6);
    search->addWidget(new QLabel(QStringLiteral("Boleto:"), this), 0, 7, Qt::AlignRight);
    search->addWidget(m_edit4, 0, 8, 1, 3);

    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("combo_situacao"));
    // filtrar casts the index of each combo box straight to its enum, so the items here and in the
    // three boxes below must keep the order of SituationFilter, ListOrder, DateField and
    // OperationFilter. Index 1, for example, is read here as Vencidas.
    m_situacao->addItems({QStringLiteral("Abertas"), QStringLiteral("Vencidas"),
                          QStringLiteral("Recebidas"), QStringLiteral("Todas")});
    m_ordena = new QComboBox(this);
    m_ordena->setObjectName(QStringLiteral("combo_ordena"));
    m_ordena->addItems({QStringLiteral("Data Venda"), QStringLiteral("Venda/Nº"),
                        QStringLiteral("Documento"), QStringLiteral("Vencimento"),
                        QStringLiteral("Data Pagto")});
    m_ordena->setCurrentIndex(4);
    m_dataFiltro = new QComboBox(this);
    m_dataFiltro->setObjectName(QStringLiteral("cbb_dataFiltro"));
    m_dataFiltro->addItems({QStringLiteral("Data Venda"), QStringLiteral("Data Vencimento"),
                            QStringLiteral("Data Pagto")});
    // The two dates are part of the search even when untouched, and a NULL date fails both
    // comparisons. With Data Pagto chosen, rows without a payment date therefore drop out of the
    // list. Only a carnê typed without a separator skips the range.
    m_de = new QDateEdit(QDate(2001, 1, 1), this);
    m_de->setObjectName(QStringLiteral("DataFiltroDe"));
    m_ate = new QDateEdit(QDate(2099, 12, 31), this);
    m_ate->setObjectName(QStringLiteral("DataFiltroAte"));
    for (QDateEdit *d : {m_de, m_ate})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_operacao = new QComboBox(this);
    m_operacao->setObjectName(QStringLiteral("cb_operacao"));
    m_operacao->addItems(
        {QStringLiteral("Todas"), QStringLiteral("Venda"), QStringLiteral("Serviço")});
    search->addWidget(new QLabel(QStringLiteral("F10 | Situação:"), this), 1, 0);
    search->addWidget(m_situacao, 1, 1);
    search->addWidget(new QLabel(QStringLiteral("Ordem:"), this), 1, 2);
    search->addWidget(m_ordena, 1, 3);
    search->addWidget(new QLabel(QStringLiteral("Data Filtro:"), this), 1, 4);
    search->addWidget(m_dataFiltro, 1, 5);
    search->addWidget(m_de, 1, 6);
    search->addWidget(m_ate, 1, 7);
    search->addWidget(new QLabel(QStringLiteral("Operação:"), this), 1, 8);
    search->addWidget(m_operacao, 1, 9);
    auto *bfiltrar = button(this, QStringLiteral("bfiltrar"), QStringLiteral("Filtrar"));
    search->addWidget(bfiltrar, 1, 10);
    layout->addLayout(search);

    auto *customer = new QHBoxLayout;
    m_endereco = new QLabel(this);
    m_endereco->setObjectName(QStringLiteral("lendereco"));
    m_cpf = new QLabel(this);
    m_cpf->setObjectName(QStringLiteral("lcpf"));
    m_limite = new QLabel(this);
    m_limite->setObjectName(QStringLiteral("llimite"));
    // Figures and codes keep room for their widest value, so that a longer one shown later
    // is never cut while the window lays itself out again.
    const auto roomFor = [](QLabel *label, const QString &widest) {
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 4);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    roomFor(m_cpf, QStringLiteral("00.000.000/0000-00"));
    roomFor(m_limite, money(9999999.99));
    customer->addWidget(m_endereco, 1);
    customer->addWidget(new QLabel(QStringLiteral("CPF/CNPJ:"), this));
    customer->addWidget(m_cpf);
    customer->addWidget(new QLabel(QStringLiteral("Limite:"), this));
    customer->addWidget(m_limite);
    layout->addLayout(customer);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_gridModel = new ReceivablesGridModel(m_list, m_grid);
    m_grid->setModel(m_gridModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The single selected row is only the current one; rows picked for receiving are the marks
    // kept in m_list and shown as X in column S.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);
    m_tabs->addTab(m_grid, QStringLiteral("F1 | Relação de Contas"));
    auto *receiptsPage = new QWidget(this);
    auto *receiptsLayout = new QVBoxLayout(receiptsPage);
    m_receipts = new QTableWidget(receiptsPage);
    m_receipts->setObjectName(QStringLiteral("grid_recebimentos"));
    m_receipts->setColumnCount(8);
    m_receipts->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Valor - R$"), QStringLiteral("Dinheiro:"),
         QStringLiteral("Cheque AV:"), QStringLiteral("Cheque AP:"), QStringLiteral("Cartão:"),
         QStringLiteral("Boleto/Dep:"), QStringLiteral("Lançado no:")});
    m_receipts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_receiptsCover = new QLabel(receiptsPage);
    m_receiptsCover->setObjectName(QStringLiteral("capa_recebimentos"));
    receiptsLayout->addWidget(m_receiptsCover);
    receiptsLayout->addWidget(m_receipts);
    m_tabs->addTab(receiptsPage, QStringLiteral("F7 | Recebimentos"));
    m_productsPage = new QWidget(this);
    auto *productsLayout = new QVBoxLayout(m_productsPage);
    m_productsCover = new QLabel(m_productsPage);
    m_productsCover->setObjectName(QStringLiteral("capa_produtos"));
    // Both item tables need the same five columns in the same order, since showProducts fills them
    // with one lambda; only the second heading differs.
    const auto itemsGrid = [this](const char *name, const QString &what) {
        auto *g = new QTableWidget(m_productsPage);
        g->setObjectName(QString::fromLatin1(name));
        g->setColumnCount(5);
        g->setHorizontalHeaderLabels({QStringLiteral("Código"), what, QStringLiteral("Qtde"),
                                      QStringLiteral("Unitário"), QStringLiteral("Total")});
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return g;
    };
    m_products = itemsGrid("grid_produtos", QStringLiteral("Produto"));
    m_serviceItems = itemsGrid("grid_servicos", QStringLiteral("Serviço"));
    productsLayout->addWidget(m_productsCover);
    productsLayout->addWidget(m_products, 2);
    productsLayout->addWidget(m_serviceItems, 1);
    m_tabs->addTab(m_productsPage, QStringLiteral("F9 | Produtos"));
    layout->addWidget(m_tabs, 1);

    auto *under = new QHBoxLayout;
    m_retirado = new QLabel(this);
    m_retirado->setObjectName(QStringLiteral("lretirado"));
    m_tipo = new QLabel(this);
    m_tipo->setObjectName(QStringLiteral("ltipo"));
    m_tipo->setMinimumWidth(m_tipo->fontMetrics().horizontalAdvance(QStringLiteral("CARTEIRA"))
                            + 4);
    m_nossonumero = new QLabel(this);
    m_nossonumero->setObjectName(QStringLiteral("lnossonumero"));
    m_nossonumero->setToolTip(
        QStringLiteral("Clique aqui para alterar/incluir o Nosso Número..."));
    m_nossonumero->setCursor(Qt::PointingHandCursor);
    m_nossonumero->setMinimumWidth(120);
    m_nossonumero->setAutoFillBackground(true);
    m_nossonumero->installEventFilter(this);
    under->addWidget(new QLabel(QStringLiteral("Retirado Por:"), this));
    under->addWidget(m_retirado);
    under->addWidget(new QLabel(QStringLiteral("Tipo:"), this));
    under->addWidget(m_tipo);
    under->addWidget(new QLabel(QStringLiteral("Nosso Número:"), this));
    under->addWidget(m_nossonumero);
    under->addStretch();
    auto totalLabel = [this, under, roomFor](const QString &name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        roomFor(l, money(9999999.99));
        under->addWidget(new QLabel(caption, this));
        under->addWidget(l);
        return l;
    };
    m_original = totalLabel(QStringLiteral("roriginal"), QStringLiteral("Original:"));
    m_pago = totalLabel(QStringLiteral("rpago"), QStringLiteral("Pago:"));
    m_subtotal = totalLabel(QStringLiteral("rsubtotal"), QStringLiteral("Subtotal:"));
    m_juros = totalLabel(QStringLiteral("rjuros"), QStringLiteral("Juros:"));
    m_total = totalLabel(QStringLiteral("rtotal"), QStringLiteral("Total:"));
    layout->addLayout(under);

    auto *selection = new QHBoxLayout;
    m_rselecao = new QLabel(this);
    m_rselecao->setObjectName(QStringLiteral("rselecao"));
    selection->addWidget(new QLabel(QStringLiteral("Total das Prestações Selecionadas:"), this));
    selection->addWidget(m_rselecao);
    selection->addStretch();
    m_legend = new ReceivablesLegend(modulo, m_services.autentica, this);
    m_legend->hide();
    auto *blegenda = button(this, QStringLiteral("blegenda"), QStringLiteral("Legenda"));
    selection->addWidget(blegenda);
    layout->addLayout(selection);
    layout->addWidget(m_legend);

    auto *buttons = new QHBoxLayout;
    auto *breceber = button(this, QStringLiteral("breceber"), QStringLiteral("F2 | Receber"));
    auto *bliquidar = button(this, QStringLiteral("bliquidar"), QStringLiteral("F3 | Liquidar"));
    auto *bincluir = button(this, QStringLiteral("bincluir"), QStringLiteral("F4 | Incluir"));
    auto *include = new QMenu(bincluir);
    include->addAction(QStringLiteral("Única Parcela"), this, [this] { incluir(); });
    include->addAction(QStringLiteral("Várias Parcelas"), this,
                       [this] { openByName(QStringLiteral("Tfrmcontasreceber_ficha_varios")); });
    bincluir->setMenu(include);
    auto *balterar = button(this, QStringLiteral("balterar"), QStringLiteral("F5 | Alterar"));
    auto *bexcluir = button(this, QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"));
    auto *bextornar = button(this, QStringLiteral("bextornar"), QStringLiteral("F6 | Extornar"));
    auto *bextrato = button(this, QStringLiteral("bextrato"), QStringLiteral("F8 | Extrato"));
    auto *brelatorios = button(this, QStringLiteral("brelatorios"), QStringLiteral("Relatórios"));
    auto *brenegociar = button(this, QStringLiteral("brenegociar"),
                               QStringLiteral("F11 | Renegociar"));
    // The slips of the bank-slip model: each entry names its mode in "layout_fis" for the
    // run that the slip windows register.
    auto *bboletos = button(this, QStringLiteral("bboletos"), QStringLiteral("Boletos"));
    auto *bremessa = button(this, QStringLiteral("bremessa"), QStringLiteral("Remessa"));
    // The mode is left as a property on this window, which is passed along when the other window
    // is opened, so it has to be set before openByName. Modes 1 and 2 are the remittance for the
    // selected rows and for the whole list, 3 and 4 the slips for the same two.
    auto slipRun = [this](int mode) {
        setProperty("layout_fis", mode);
        openByName(QStringLiteral("Tfrmcontasreceber_boletomodelo"));
    };
    auto *slips = new QMenu(bboletos);
    slips->addAction(QStringLiteral("Boleto da(s) parcela(s) selecionada(s)"), this,
                     [slipRun] { slipRun(3); });
    slips->addAction(QStringLiteral("Boleto de toda a listagem"), this, [slipRun] { slipRun(4); });
    slips->addAction(QStringLiteral("Configuração Cobrança"), this,
                     [this] { openByName(QStringLiteral("Tfrmconfig_cobranca")); });
    bboletos->setMenu(slips);
    auto *remittances = new QMenu(bremessa);
    remittances->addAction(QStringLiteral("Remessa da(s) parcela(s) selecionada(s)"), this,
                           [slipRun] { slipRun(1); });
    remittances->addAction(QStringLiteral("Remessa de toda a listagem"), this,
                           [slipRun] { slipRun(2); });
    bremessa->setMenu(remittances);
    m_sair = button(this, QStringLiteral("bsair"), QStringLiteral("ESC | Sair"));
    for (QPushButton *b : {breceber, bliquidar, bincluir, balterar, bexcluir, bextornar, bextrato,
                           brelatorios, brenegociar, bboletos, bremessa, m_sair})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcontasreceber::filtrar);
    connect(breceber, &QPushButton::clicked, this, &Tfrmcontasreceber::receber);
    connect(bliquidar, &QPushButton::clicked, this, &Tfrmcontasreceber::liquidar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcontasreceber::excluir);
    connect(bextornar, &QPushButton::clicked, this, &Tfrmcontasreceber::extornar);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcontasreceber::alterar);
    connect(bextrato, &QPushButton::clicked, this,
            [this] { openByName(QStringLiteral("Tfrmcontasreceber_impressao")); });
    connect(brelatorios, &QPushButton::clicked, this,
            [this] { openByName(QStringLiteral("Tfrmlista_receber2")); });
    connect(brenegociar, &QPushButton::clicked, this,
            [this] { openByName(QStringLiteral("Tfrmcontasreceber_renegociar")); });
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(blegenda, &QPushButton::clicked, m_legend, &QWidget::show);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 1)
            m_legend->show();
    });
    connect(m_legend, &ReceivablesLegend::settingsChanged, this,
            [this](const InterestSettings &s) {
                // Interest is worked out while loading, so new settings need a full search; they
                // are stored first because filtrar passes m_settings to load().
                m_settings = s;
                filtrar();
            });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { toggleCurrent(); });
    // This connection must come after setModel, which gives the view a new selection model.
    // buildList raises m_fillingGrid while it resets the grid, so receipts are read once and not
    // for each index change. Items are read only while their tab is in front.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_fillingGrid)
            return;
        showReceipts();
        if (m_tabs->currentWidget() == m_productsPage)
            showProducts();
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_tabs->currentWidget() == m_productsPage)
            showProducts();
    });
    connect(blocalizar, &QToolButton::clicked, this, &Tfrmcontasreceber::lookUpCustomer);
    m_edit1->installEventFilter(this);
    connect(m_edit1, &QLineEdit::returnPressed, this, &Tfrmcontasreceber::customerEntered);
    for (QLineEdit *code : {m_edit2, m_edit4}) {
        code->installEventFilter(this);
        connect(code, &QLineEdit::returnPressed, this, &Tfrmcontasreceber::filtrar);
    }
    // activated comes only from a choice by the user, so setCurrentIndex in code starts no search;
    // the F10 key therefore calls filtrar itself.
    for (QComboBox *combo : {m_situacao, m_ordena, m_dataFiltro, m_operacao})
        connect(combo, &QComboBox::activated, this, &Tfrmcontasreceber::filtrar);
    ui::installFocusColors(this);
}

// The child widgets are deleted by the base class destructor, after this class's members are gone.
// Taking the filter off first keeps their last events, such as a loss of focus, from being sent to
// this object.
Tfrmcontasreceber::~Tfrmcontasreceber()
{
    for (QLineEdit *code : {m_edit2, m_edit4, m_edit1})
        code->removeEventFilter(this);
    m_grid->removeEventFilter(this);
    m_nossonumero->removeEventFilter(this);
}

QDate Tfrmcontasreceber::today() const
{
    return m_services.today ? m_services.today() : QDate::currentDate();
}

void Tfrmcontasreceber::log(const QString &text, int kind)
{
    if (m_services.logUC)
        m_services.logUC(text, kind);
}

void Tfrmcontasreceber::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again; the settings and the first search
    // are wanted once.
    if (m_started)
        return;
    m_started = true;
    if (m_modulo.numero_terminal.trimmed().isEmpty()) {
        dialogs::error(kAttention, QStringLiteral("Não foi configurado o número do terminal! "
                                                  "Esta venda será finalizada!"));
        // The close is put off to the event loop with a zero timer, so that it does not happen in
        // the middle of the show.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    m_settings = readInterestSettings(m_modulo.Conexao);
    m_legend->setSettings(m_settings);
    m_edit1->setFocus();
    filtrar();
}

// accept, reject and the Escape key all end in QDialog::done, so the shared customer query is put
// back here whichever way the window closes. takeCustomer narrows it to one customer; this sets
// the full list again and leaves it closed.
void Tfrmcontasreceber::done(int result)
{
    // Each action of the window commits or rolls back its own unit before it returns; a unit
    // still open here is the caller's, and stays the caller's to end.
    if (m_modulo.qrcliente) {
        m_modulo.qrcliente->close();
        m_modulo.qrcliente->setSql(QStringLiteral("select * from c000007 ORDER BY NOME"));
    }
    QDialog::done(result);
}

// Writes name and code together, so that edit1 and Edit3 speak of the same customer, and opens the
// shared query on that single record, from which filtrar takes address, CPF and limit. It does not
// search; callers outside filtrar do that next.
void Tfrmcontasreceber::takeCustomer(const QString &code, const QString &name)
{
    m_edit1->setText(name);
    m_edit3->setText(code);
    if (m_modulo.qrcliente) {
        db::Dataset &c = *m_modulo.qrcliente;
        c.close();
        c.setSql(QStringLiteral("select * from c000007 where codigo = :codigo"));
        c.setParam(QStringLiteral("codigo"), code);
        c.open();
    }
}

// Turns what was typed into one customer. Empty text or * means all customers. Otherwise the text
// is tried as a code, then as the start of a name; one match is taken, none gives an error, and
// several open the look-up window.
void Tfrmcontasreceber::customerEntered()
{
    const QString typed = m_edit1->text().trimmed();
    if (typed.isEmpty() || typed == QLatin1String("*")) {
        m_edit3->clear();
        filtrar();
        return;
    }
    // Longer than a code, it can only be the start of a name: read as a code it would not
    // fit the column and the search would fail.
    const QString code = frame::zerarcodigo(typed, 6);
    QList<std::pair<QString, QString>> customers;
    try {
        // A short name passes this test too. When no customer has it as code, the list stays empty
        // and the name search below gets its turn.
        if (typed.size() <= 6 && code != QLatin1String("000000")) {
            const QVariant name = db::scalar(
                m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
                {code});
            if (!name.isNull())
                customers << std::pair{code, name.toString()};
        }
        if (customers.isEmpty()) {
            // The text is put in upper case with % after it, so mar becomes MAR% and finds Maria
            // and Marcos alike.
            QSqlQuery found = db::exec(m_modulo.Conexao,
                                       QStringLiteral("SELECT CODIGO, NOME FROM C000007 WHERE "
                                                      "UPPER(NOME) LIKE ? ORDER BY NOME"),
                                       {typed.toUpper() + QStringLiteral("%")});
            // Two matches are enough to know the name is not unique, so reading stops there.
            while (found.next() && customers.size() < 2)
                customers << std::pair{found.value(0).toString(), found.value(1).toString()};
        }
    } catch (const kd::Error &e) {
        dialogs::error(kAttention, e.text());
        return;
    }
    if (customers.isEmpty()) {
        dialogs::error(QStringLiteral("Atenção!"), QStringLiteral("Cliente não encontrado!"));
        return;
    }
    if (customers.size() == 1) {
        takeCustomer(customers[0].first, customers[0].second);
        filtrar();
        return;
    }
    lookUpCustomer();
}

// Returns quietly when no registry is set or the customer look-up is not registered. The chosen
// code and name come back through the fields loc_retorno1 and loc_retorno2 of the shared module.
void Tfrmcontasreceber::lookUpCustomer()
{
    if (!m_services.forms || !m_services.forms->contains(QStringLiteral("Tfrmxloc_cliente")))
        return;
    // The look-up's own search starts from the typed beginning of the name.
    m_modulo.loc_sql.clear();
    // An old answer left here would be taken for a new choice if the user closes the look-up
    // without picking.
    m_modulo.loc_retorno1.clear();
    m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    takeCustomer(m_modulo.loc_retorno1, m_modulo.loc_retorno2);
    filtrar();
}

// Reads the products and services behind the current instalment. The tables are emptied first, so
// with no current row they stay blank under the message on the cover label.
void Tfrmcontasreceber::showProducts()
{
    m_products->setRowCount(0);
    m_serviceItems->setRowCount(0);
    const int index = currentIndex();
    if (index < 0) {
        m_productsCover->setText(kNoneSelected);
        return;
    }
    const ListedRow &r = m_list.rows()[index];
    // A service order's instalments carry its code with an "s" after it.
    QString order = r.row.codvenda;
    // With the code 000123s, the product query uses 000123s as it stands, while the service query
    // looks for order 000123.
    if (order.endsWith(QLatin1Char('s')))
        order.chop(1);
    // Both queries must return code, description, quantity, unit price and total in this order,
    // because the columns are read by position.
    const auto fill = [](QTableWidget *grid, QSqlQuery &q) {
        int n = 0;
        while (q.next()) {
            grid->setRowCount(n + 1);
            grid->setItem(n, 0, cell(q.value(0).toString()));
            grid->setItem(n, 1, cell(q.value(1).toString()));
            grid->setItem(
                n, 2,
                cell(text::formatFloat(QStringLiteral("###,##0.000"), q.value(2).toDouble()),
                     true));
            grid->setItem(n, 3, cell(money(q.value(3).toDouble()), true));
            grid->setItem(n, 4, cell(money(q.value(4).toDouble()), true));
            ++n;
        }
    };
    try {
        QSqlQuery products = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT MOV.CODPRODUTO, PRO.PRODUTO, MOV.QTDE, MOV.UNITARIO, MOV.TOTAL "
                           "FROM C000032 MOV, C000025 PRO WHERE MOV.CODPRODUTO = PRO.CODIGO AND "
                           "MOV.CODNOTA = ? AND MOV.MOVIMENTO IN (0, 2, 7, 9) AND "
                           "MOV.CODCLIENTE = ? ORDER BY MOV.CODIGO"),
            {r.row.codvenda, r.row.codcliente});
        fill(m_products, products);
        QSqlQuery services = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT CODSERVICO, SERVICO, QTDE, UNITARIO, TOTAL FROM C000053 "
                           "WHERE CODOS = ? AND CODCLIENTE = ?"),
            {order, r.row.codcliente});
        fill(m_serviceItems, services);
        m_productsCover->clear();
    } catch (const kd::Error &) {
        // The product table may already be filled when the service query fails, so both are
        // emptied and the message does not stand above half the data.
        m_products->setRowCount(0);
        m_serviceItems->setRowCount(0);
        m_productsCover->setText(QStringLiteral("Houve erro no filtro! Verifique os Dados!"));
    }
}

// Edits the own number of the current instalment. It is stored in the database first and then in
// the in-memory row, without a new search, so the marks and the current row stay as they are.
void Tfrmcontasreceber::alterarNossoNumero()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    // Asked once in the window's life.
    if (!m_nossonumeroLiberado) {
        // A refusal, or no autentica callback, ends here without a message, and the flag stays
        // false so that the next click asks again.
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Alterar Boleto"), 3))
            return;
        m_nossonumeroLiberado = true;
    }
    const ListedRow &r = m_list.rows()[index];
    QString value = r.row.nossonumero;
    if (!dialogs::inputText(QStringLiteral("Alterar Boleto"),
                            QStringLiteral("Informe o \"Nosso Número\":"), &value))
        return;
    value = value.trimmed().left(30);
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        InstalmentChanges(m_modulo.Conexao)
            .setNossoNumero({r.row.codigo, r.row.codcliente, r.row.codvenda}, value);
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return;
    }
    // Reached only after the commit, so the grid does not show a number that was not stored.
    m_list.setNossoNumero(index, value);
    showReceipts();
}

// The first box that applies decides the search: a chosen customer, then carnê, then boleto, else
// every customer. Carnê and boleto count only while edit1 is empty, and a * in it is enough to
// rule them out. A name typed without Enter has no code in Edit3, so unless one remains from
// before, the name is replaced by * and all customers are listed.
void Tfrmcontasreceber::filtrar()
{
    ListFilter f;
    if (m_edit1->text().trimmed() != QLatin1String("*") && !m_edit1->text().trimmed().isEmpty()
        && !m_edit3->text().isEmpty())
        f.customer = m_edit3->text();
    else if (m_edit1->text().trimmed().isEmpty() && !m_edit2->text().trimmed().isEmpty())
        f.carne = m_edit2->text().trimmed();
    else if (m_edit1->text().trimmed().isEmpty() && !m_edit4->text().trimmed().isEmpty())
        f.boleto = m_edit4->text().trimmed();
    else {
        m_edit1->setText(QStringLiteral("*"));
        m_edit3->clear();
    }
    // Only the text in the box is corrected, 000123;01 to 000123/01; f.carne keeps the typed form,
    // since load() makes the same change itself.
    if (!f.carne.isEmpty() && f.carne != carneCode(f.carne))
        m_edit2->setText(carneCode(f.carne));
    f.situation = SituationFilter(m_situacao->currentIndex());
    f.order = ListOrder(m_ordena->currentIndex());
    f.dateField = DateField(m_dataFiltro->currentIndex());
    f.from = m_de->date();
    f.to = m_ate->date();
    f.operation = OperationFilter(m_operacao->currentIndex());
    try {
        m_list.load(f, m_settings, today());
        if (m_list.rows().isEmpty() && !f.customer.isEmpty() && m_modulo.config_des_cli == 1) {
            // A blocked customer with nothing owed is released.
            db::Transaction unitOfWork(m_modulo.Conexao);
            const bool changed
                = InstalmentChanges(m_modulo.Conexao).releaseBlockedCustomer(f.customer);
            unitOfWork.commit();
            // Logged after the commit, so a release that was rolled back leaves no entry.
            if (changed)
                log(QStringLiteral("Liberou Cliente: ") + f.customer, 2);
        }
    } catch (const kd::Error &e) {
        dialogs::error(kAttention, e.text());
        return;
    }
    if (m_list.isCarneOrBoleto()) {
        if (m_list.rows().isEmpty()) {
            dialogs::warning(kAttention, QStringLiteral("Boleto não encontrado!"));
            m_edit2->setFocus();
        } else {
            // The owner of the first row becomes the chosen customer. The next search then goes by
            // that customer and not by the number, unless edit1 is cleared, as happens when the
            // carnê or boleto box gets the focus.
            const ListedRow &first = m_list.rows().first();
            takeCustomer(first.row.codcliente, first.nomeCliente);
        }
    }
    // An empty Edit3 means no single customer is chosen; the shared query may still be open on an
    // earlier one, whose address must not be shown.
    if (m_modulo.qrcliente && m_modulo.qrcliente->isOpen() && !m_modulo.qrcliente->isEmpty()
        && !m_edit3->text().isEmpty()) {
        db::Dataset &c = *m_modulo.qrcliente;
        m_endereco->setText(c.field(QStringLiteral("ENDERECO")).asString() + QLatin1Char(' ')
                            + c.field(QStringLiteral("BAIRRO")).asString() + QStringLiteral(" - ")
                            + c.field(QStringLiteral("CIDADE")).asString() + QLatin1Char('/')
                            + c.field(QStringLiteral("UF")).asString());
        m_cpf->setText(c.field(QStringLiteral("CPF")).asString());
        m_limite->setText(money(c.field(QStringLiteral("LIMITE")).asDouble()));
    } else {
        m_endereco->clear();
        m_cpf->clear();
        m_limite->clear();
    }
    buildList();
    showTotals();
    showSelection();
    m_tabs->setCurrentIndex(0);
    // With the grid focused, Space and Enter act on the rows at once and Escape goes back to the
    // search.
    if (!m_list.rows().isEmpty())
        m_grid->setFocus();
}

// Resets the model and makes the first row current. The flag silences the current-row signal
// meanwhile; showReceipts is then called once by hand, and for an empty list it clears what the
// previous row left.
void Tfrmcontasreceber::buildList()
{
    m_fillingGrid = true;
    m_gridModel->reload();
    if (!m_list.rows().isEmpty())
        m_grid->setCurrentIndex(m_gridModel->index(0, 0));
    m_fillingGrid = false;
    showReceipts();
}

void Tfrmcontasreceber::showTotals()
{
    const ListTotals &t = m_list.totals();
    m_original->setText(money(t.original));
    m_pago->setText(money(t.pago));
    m_subtotal->setText(money(t.subtotal));
    m_juros->setText(money(t.juros));
    m_total->setText(money(t.total));
}

void Tfrmcontasreceber::showSelection()
{
    m_rselecao->setText(QStringLiteral("R$ ") + money(m_list.rselecao()));
    // The sum is hidden at zero, which can happen with rows marked: toggle() adds only open ones,
    // so a marked received row shows its X but no sum.
    m_rselecao->setVisible(m_list.rselecao() != 0);
    m_gridModel->marksChanged();
}

// Fills the labels under the grid and the receipts tab for the current row. It runs one query at
// each change of row.
void Tfrmcontasreceber::showReceipts()
{
    const int index = currentIndex();
    m_receipts->setRowCount(0);
    if (index < 0) {
        m_receiptsCover->setText(kNoneSelected);
        m_tipo->clear();
        m_retirado->clear();
        m_nossonumero->clear();
        // A default QPalette drops the colours set for the previous row, so the panel takes its
        // parent's again.
        m_nossonumero->setPalette(QPalette());
        return;
    }
    const ListedRow &r = m_list.rows()[index];
    m_tipo->setText(r.row.tipo);
    m_retirado->setText(r.retiradoPor);
    m_nossonumero->setText(r.row.nossonumero);
    // A row with an own number shows its bank-slip panel in the focus colour.
    QPalette panel;
    panel.setColor(QPalette::Window,
                   r.row.nossonumero.isEmpty() ? panel.color(QPalette::Button) : ui::focusColor());
    m_nossonumero->setPalette(panel);
    try {
        QSqlQuery q = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT DATA, VALOR_PAGO, DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, "
                           "BOLETO, CAIXA_BANCO FROM C000050 WHERE CODCONTA = ? AND "
                           "CODCLIENTE = ? ORDER BY DATA"),
            {receiptAccountCode(r.row.codigo), r.row.codcliente});
        int n = 0;
        while (q.next()) {
            m_receipts->setRowCount(n + 1);
            m_receipts->setItem(n, 0, cell(dateText(q.value(0).toDate())));
            // Result columns 1 to 6 are the amounts, VALOR_PAGO to BOLETO, and land in the table
            // columns of the same number; a NULL amount becomes 0.
            for (int c = 1; c <= 6; ++c)
                m_receipts->setItem(n, c, cell(money(q.value(c).toDouble()), true));
            // Only 2 is shown as Banco; any other value, NULL included, reads as Caixa.
            m_receipts->setItem(
                n, 7,
                cell(q.value(7).toInt() == 2 ? QStringLiteral("Banco") : QStringLiteral("Caixa")));
            ++n;
        }
        m_receiptsCover->setText(
            n == 0 ? QStringLiteral("Esta conta não possue nenhum recebimento!") : QString());
    } catch (const kd::Error &e) {
        // The error goes on the label and not in a dialog, so moving through the rows is not held
        // up by a message each time.
        m_receiptsCover->setText(e.text());
    }
}

// Gives the row index shared by grid and m_list, or -1 when there is none. The upper bound matters
// when a failed load has left the list shorter than the view believes; callers must test for a
// negative result before indexing.
int Tfrmcontasreceber::currentIndex() const
{
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_list.rows().size() ? row : -1;
}

void Tfrmcontasreceber::toggleCurrent()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    m_list.toggle(index);
    showSelection();
}

void Tfrmcontasreceber::receber()
{
    const int index = currentIndex();
    if (index < 0) {
        dialogs::warning(kAttention, kNoneSelected);
        return;
    }
    // With no marks, the current row is marked so that it is received. The sum alone is not enough
    // as a test: a marked row that is not open adds nothing to it, and toggling could then take
    // its mark away.
    if (m_list.rselecao() == 0 && m_list.marked().isEmpty())
        toggleCurrent();
    if (m_list.rows()[index].row.situacao == Recebida) {
        dialogs::error(kAttention, ReceiptDesk::alreadyReceivedText());
        return;
    }
    if (!cash::CurrentRegister(m_modulo).isOpen()) {
        dialogs::error(kAttention, QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return;
    }
    QList<ReceiptLine> lines;
    for (int i : m_list.marked())
        lines << m_list.rows()[i].receiptLine();
    Tfrmcontasreceber_pgto2 window(m_modulo, lines, m_services.forms, this);
    // m_receiptWindow points at a local object, so it is cleared as soon as exec returns.
    m_receiptWindow = &window;
    window.exec();
    m_receiptWindow = nullptr;
    filtrar();
}

void Tfrmcontasreceber::liquidar()
{
    if (m_list.rows().isEmpty()) {
        dialogs::warning(kAttention, kNoneSelected);
        return;
    }
    // markAll adds up every row whatever its state, unlike toggle(). Since rows are now marked,
    // receber leaves the marks alone, and its own checks look at the current row.
    m_list.markAll();
    for (const ListedRow &r : m_list.rows())
        log(QStringLiteral("Liquidou Conta Nr: ") + r.row.codvenda
                + QStringLiteral(" do Cliente: ") + m_edit1->text(),
            3);
    showSelection();
    receber();
}

void Tfrmcontasreceber::extornar()
{
    const int index = currentIndex();
    if (index < 0) {
        dialogs::warning(kAttention, kNoneSelected);
        return;
    }
    // A copy, because r is still needed after the dialogs below, which run their own event loops.
    const ListedRow r = m_list.rows()[index];
    try {
        // The count comes before the log-in, so nobody is asked for one when there is nothing to
        // reverse.
        if (m_desk.receiptsToReverse(r.key()) == 0) {
            dialogs::warning(kAttention,
                             QStringLiteral("Esta conta não possue recebimentos nesta data!"));
            return;
        }
        if (!m_services.autentica
            || !m_services.autentica(QStringLiteral("Estornar Recebimento"), 3)) {
            dialogs::error(kAttention, kNotAllowed);
            return;
        }
        m_desk.reverse(r.key(), r.row.documento, r.nomeCliente);
    } catch (const kd::Error &e) {
        dialogs::error(kAttention, e.text());
        return;
    }
    log(QStringLiteral("Estornou Conta Nr: ") + r.row.documento + QStringLiteral(" Cliente: ")
            + r.nomeCliente.left(40),
        3);
    dialogs::warning(kAttention, QStringLiteral("Estorno efetuado com sucesso!"));
    filtrar();
}

void Tfrmcontasreceber::excluir()
{
    if (m_list.rows().isEmpty()) {
        dialogs::warning(kAttention, kNoneSelected);
        return;
    }
    // Deleting needs a level 4 log-in and, where the acesso callback is set, an answer for 04.07
    // other than LIMITADO or NAO. The log-in is asked first.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Excluir Prestação"), 4)
        || (m_services.acesso
            && QStringList{QStringLiteral("LIMITADO"), QStringLiteral("NAO")}.contains(
                m_services.acesso(QStringLiteral("04.07"))))) {
        dialogs::error(kAttention, kNotAllowed);
        return;
    }
    // Marked rows win; the current row is used only when none is marked.
    QList<int> rows = m_list.marked();
    if (rows.isEmpty() && currentIndex() >= 0)
        rows << currentIndex();
    QList<InstalmentKey> keys;
    for (int i : rows)
        keys << m_list.rows()[i].key();
    try {
        m_desk.remove(keys, m_modulo.codigo_usuario, m_edit1->text());
    } catch (const kd::Error &e) {
        dialogs::error(kAttention, e.text());
        return;
    }
    // These indexes still fit because m_list is not loaded again until filtrar, so the log has to
    // be written before it.
    for (int i : rows)
        log(QStringLiteral("Excluiu Conta Nr: ") + m_list.rows()[i].row.documento
                + QStringLiteral(" Cliente: ") + m_list.rows()[i].nomeCliente.left(40),
            3);
    filtrar();
}

void Tfrmcontasreceber::incluir()
{
    Tfrmcontasreceber_ficha window(m_modulo, m_services.autentica, this);
    window.exec();
}

void Tfrmcontasreceber::alterar()
{
    const int index = currentIndex();
    if (index < 0) {
        dialogs::warning(kAttention, kNoneSelected);
        return;
    }
    const ListedRow r = m_list.rows()[index];
    if (r.row.situacao != Aberta) {
        dialogs::warning(kAttention,
                         QStringLiteral("Esta conta não está em aberto! Impossível alterar."));
        return;
    }
    if (r.row.valorPago != 0) {
        dialogs::warning(kAttention, ReceiptDesk::hasPaymentsText());
        return;
    }
    // The level comes from the module's nivel_autorizacao, not from a fixed number as in reversing
    // and deleting. It is asked only once the row has passed the open and unpaid tests.
    if (!m_services.autentica
        || !m_services.autentica(QStringLiteral("Alterar Prestação"),
                                 m_modulo.nivel_autorizacao)) {
        dialogs::error(kAttention, kNotAllowed);
        return;
    }
    Tfrmcontasreceber_alterar window(m_modulo, r.key(), this);
    if (window.exec() == QDialog::Accepted)
        log(QStringLiteral("Alterou Conta Nr: ") + r.row.documento
                + QStringLiteral(" do Cliente: ") + r.nomeCliente,
            2);
    filtrar();
}

// filtrar moves the focus to the grid when there are rows, which turns the button's caption to
// Voltar; the caption and the focus are therefore set after it. A text left in the carnê or boleto
// box is searched again, otherwise every customer is listed.
void Tfrmcontasreceber::startOver()
{
    m_edit1->clear();
    m_edit3->clear();
    filtrar();
    m_sair->setText(QStringLiteral("ESC | Sair"));
    m_edit1->setFocus();
}

// An unregistered name does nothing. After the call the list is read again, since the other window
// may have changed rows, and the marks are lost.
void Tfrmcontasreceber::openByName(const QString &className)
{
    if (m_services.forms && m_services.forms->contains(className)) {
        m_services.forms->open(className, this);
        filtrar();
    }
}

void Tfrmcontasreceber::keyPressEvent(QKeyEvent *event)
{
    // "Pesquisa Boleto", "Pesquisa Carnê" and "Ordem".
    if (event->modifiers() == Qt::AltModifier) {
        QWidget *target = event->key() == Qt::Key_B   ? static_cast<QWidget *>(m_edit4)
                          : event->key() == Qt::Key_C ? static_cast<QWidget *>(m_edit2)
                          : event->key() == Qt::Key_O ? static_cast<QWidget *>(m_ordena)
                                                      : nullptr;
        if (target) {
            target->setFocus();
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_F2:
        receber();
        return;
    case Qt::Key_F3:
        liquidar();
        return;
    case Qt::Key_F4:
        incluir();
        return;
    case Qt::Key_F5:
        alterar();
        return;
    case Qt::Key_F6:
        extornar();
        return;
    case Qt::Key_F8:
        openByName(QStringLiteral("Tfrmcontasreceber_impressao"));
        return;
    case Qt::Key_F11:
        openByName(QStringLiteral("Tfrmcontasreceber_renegociar"));
        return;
    case Qt::Key_F12:
        if (m_list.rselecao() == 0)
            toggleCurrent();
        openByName(QStringLiteral("Tfrmcontasreceber_tipoboleto"));
        return;
    case Qt::Key_F1:
        m_tabs->setCurrentIndex(0);
        return;
    case Qt::Key_F7:
        m_tabs->setCurrentIndex(1);
        return;
    case Qt::Key_F9:
        m_tabs->setCurrentWidget(m_productsPage);
        return;
    case Qt::Key_F10:
        // Goes to the next state and wraps round: from Todas, index 3, (3 + 1) % 4 gives 0,
        // Abertas.
        m_situacao->setCurrentIndex((m_situacao->currentIndex() + 1) % m_situacao->count());
        filtrar();
        return;
    case Qt::Key_Delete:
        excluir();
        return;
    case Qt::Key_Escape:
        // Escape in the grid goes back to the search; otherwise it is left to QDialog, which
        // closes the window.
        if (m_grid->hasFocus()) {
            startOver();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// Handles keys, clicks and focus changes of the child widgets before they see them. Returning true
// ends the event there, so Space does not also act on the grid's selection and Enter does not
// travel on to the dialog.
bool Tfrmcontasreceber::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn)
            m_sair->setText(QStringLiteral("ESC | Voltar"));
        else if (event->type() == QEvent::FocusOut)
            m_sair->setText(QStringLiteral("ESC | Sair"));
        else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space) {
                toggleCurrent();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                receber();
                return true;
            }
        }
    } else if (watched == m_edit1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_L && key->modifiers() == Qt::ControlModifier) {
            lookUpCustomer();
            return true;
        }
    } else if (watched == m_nossonumero && event->type() == QEvent::MouseButtonRelease) {
        alterarNossoNumero();
        return true;
    } else if ((watched == m_edit2 || watched == m_edit4) && event->type() == QEvent::FocusIn) {
        // Searching by carnê or boleto is for every customer.
        m_edit1->clear();
        // With edit1 empty, filtrar goes on to the carnê and boleto boxes; a finished search
        // leaves a name or * there, which would rule them out.
        m_edit3->clear();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::receivables
