/*
 * Builds the settings dialog in code and runs its editing session. Most controls are bound to a
 * column of qrconfig or qremitente as they are made; the others are filled by prepare() on the
 * first show and written back by storeUnbound() or the write methods. Gravar and Aplicar both go
 * through commitRow(), which posts the rows in one transaction and only then writes the settings
 * kept outside the database. Cancelling drops the edit buffers and restores the issuer values held
 * by the data module. Imports and repairs started from the pages run at once and do not wait for
 * Gravar.
 */
#include "frame/settings/tfrmconfig.h"

#include "frame/cript.h"
#include "frame/datamodule.h"
#include "frame/settings/ftpsettings.h"
#include "frame/settings/integrationsettings.h"
#include "frame/settings/mailpassword.h"
#include "frame/settings/settingsapply.h"
#include "frame/settings/settingslists.h"
#include "frame/settings/settingsrepairs.h"
#include "frame/settings/tableimports.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/ui/databinding.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::frame {

namespace {

// The search windows are opened from the form registry by these names, so they must match the
// registered ones exactly. openSearch() also compares against kCfopSearch to decide on its
// CFOP-only steps.
const QString kCfopSearch = QStringLiteral("Tfrmxloc_cfop");
const QString kCustomerSearch = QStringLiteral("Tfrmxloc_cliente");
const QString kAccountSearch = QStringLiteral("Tfrmxloc_CONTA");
const QString kCitySearch = QStringLiteral("Tfrmxloc_cidade");
const QString kTitle = QStringLiteral("Varentis");
const QString kNoProductFile = QStringLiteral("ferramenta do cadastro de produtos ausente.");
// Limits the joined text of the whole checklist, not a single item.
constexpr int kChecklistLength = 512;

// Derives the object name from the column: "VENDA_TIPONOTA" gives "evenda_tiponota". Renaming a
// column here therefore renames the control as well.
QString controlName(const QString &column)
{
    return QStringLiteral("e") + column.toLower();
}

// The box takes over the layout and the widgets in it. It has no parent itself until column() or
// row() places it, so a group that is built but never placed would not be freed by the window.
QGroupBox *group(const QString &title, QLayout *layout)
{
    auto *box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

QFormLayout *form()
{
    auto *layout = new QFormLayout;
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return layout;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
// of them. In this window Enter moves to the next field (see eventFilter()), so the automatism is
// switched off for each button made here.
QPushButton *button(const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Stacks the widgets from the top. The stretch at the end takes the spare height, which would
// otherwise be spread between the groups.
QWidget *column(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : widgets)
        layout->addWidget(child);
    layout->addStretch();
    return w;
}

// Each widget gets stretch 1 and so an equal claim on the spare width. The top alignment keeps a
// short column at the top instead of centring it beside a taller one.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : widgets)
        layout->addWidget(child, 1, Qt::AlignTop);
    return w;
}

QTabWidget *subPages(const QList<std::pair<QString, QWidget *>> &pages)
{
    auto *tabs = new QTabWidget;
    for (const auto &[caption, page] : pages)
        tabs->addTab(page, caption);
    return tabs;
}

// Both ends are included: numbers(1, 7) gives "1" to "7". The list is empty when from is greater
// than to.
QStringList numbers(int from, int to)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

// These texts are stored as they are, because the combo boxes that use them are bound by text.
// "(NENHUM)" is thus a stored value too, not just a caption.
QStringList ports()
{
    QStringList items{QStringLiteral("(NENHUM)")};
    for (int n = 1; n <= 9; ++n)
        items << QStringLiteral("COM%1").arg(n);
    return items;
}

} // namespace

// A code field with its search window and the description column it fills.
struct Tfrmconfig::Lookup
{
    // Belongs to the widget tree, not to this struct. eventFilter() compares the watched object
    // with this pointer to find out which search belongs to the field.
    QLineEdit *code = nullptr;
    QString codeColumn;
    QString descColumn;
    QString searchClass;
};

// The datasets of the data module must exist already, because controls are bound to them while the
// pages are built. Values of the unbound controls come later, in prepare(). The FTP path is fixed
// here so that readFtp() and writeFtp() work on the same file.
Tfrmconfig::Tfrmconfig(Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_ftpPath(FtpSettings::defaultPath())
{
    setObjectName(QStringLiteral("frmconfig"));
    setWindowTitle(QStringLiteral("CONFIGURAÇÕES | Painel"));
    // Asks for a title bar without the usual buttons, so the window is meant to be left through
    // Gravar, Cancelar or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window frees itself when it closes; whoever opened it must not keep using the pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    buildPages();
    ui::installFocusColors(this);
    // Has to follow buildPages(), since only line edits that exist by now are found. One created
    // later would miss the handling of F6, Enter and focus in eventFilter(). Combo boxes are not
    // covered, which is why the proxy type installs the filter for itself.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);
}

// The Lookup records are plain structs without a Qt parent, so nothing else frees them. The line
// edits they point to are left to the widget tree.
Tfrmconfig::~Tfrmconfig()
{
    qDeleteAll(m_lookups);
}

void Tfrmconfig::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pgconfig"));
    // The entries of a braced list are evaluated from top to bottom, so the pages are built in tab
    // order. prepare() selects index 0, which makes the first entry the page shown at the start.
    const QList<std::pair<QString, QWidget *>> pages = {
        {QStringLiteral("Geral"), buildGeral()},
        {QStringLiteral("Faturamento"), buildFaturamento()},
        {QStringLiteral("Financeiro"), buildFinanceiro()},
        {QStringLiteral("Movimento"), buildMovimento()},
        {QStringLiteral("Nota Fiscal"), buildNotaFiscal()},
        {QStringLiteral("Emitente"), buildEmitente()},
        {QStringLiteral("Equipamentos"), buildEquipamentos()},
        {QStringLiteral("Plano de Contas"), buildPlanoContas()},
        {QStringLiteral("Estoque"), buildEstoque()},
        {QStringLiteral("Cor/Logo"), buildCorLogo()},
        {QStringLiteral("FTP"), buildFtp()},
        {QStringLiteral("Integrações"), buildIntegracoes()},
        {QStringLiteral("Imposto"), buildImposto()},
        {QStringLiteral("Importar/Exportar"), buildImportarExportar()},
    };
    for (const auto &[caption, page] : pages) {
        auto *scroll = new QScrollArea;
        // Lets the page grow with the window; scroll bars appear when the window is smaller than
        // the page needs.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        m_pages->addTab(scroll, caption);
    }
    layout->addWidget(m_pages);
    layout->addWidget(buildBottomBar());
    resize(1040, 660);
}

// Creates a line edit tied to one column of the settings row. Since the binding carries the value
// in both directions, such a field needs no line in fillFromRow() or storeUnbound(). With upper
// set, typed text is turned into capitals, which would spoil paths and queue names.
QLineEdit *Tfrmconfig::edit(const QString &column, bool upper)
{
    auto *e = new QLineEdit;
    e->setObjectName(controlName(column));
    if (upper)
        ui::makeUpperCase(e);
    ui::bindLineEdit(e, *m_modulo.qrconfig, column);
    return e;
}

// The last two arguments of the binding are the values for ticked and not ticked: the column holds
// 1 or 0.
QWidget *Tfrmconfig::check(const QString &caption, const QString &column)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(controlName(column));
    ui::bindCheckBox(box, *m_modulo.qrconfig, column, 1, 0);
    return box;
}

// The text of the item is what the column stores. Rewording an item here would therefore stop rows
// saved with the old wording from matching it; layoutList() is the variant that stores a position.
QComboBox *Tfrmconfig::textCombo(const QString &column, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(controlName(column));
    combo->addItems(items);
    ui::bindComboBoxText(combo, *m_modulo.qrconfig, column);
    return combo;
}

// Not bound: the box is only remembered under its column. fillFromRow() selects the stored
// position and storeUnbound() writes it back, so the third item is stored as 2. Inserting or
// reordering items changes the meaning of rows already saved; a new item belongs at the end.
QComboBox *Tfrmconfig::layoutList(const QString &column, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(controlName(column));
    combo->addItems(items);
    m_layouts.insert(column, combo);
    return combo;
}

// Builds code field, search button and description as one unit. The description is read-only
// because it is written together with the code by openSearch(). The search starts from the button,
// from F6 in the code field, or by leaving that field empty; all three share the Lookup made here.
QWidget *Tfrmconfig::codeWithSearch(const QString &codeColumn, const QString &descColumn,
                                    const QString &searchClass)
{
    // Allocated on the heap because the click handler keeps the pointer for the life of the
    // window. Adding it to m_lookups makes the field known to eventFilter() and hands it to the
    // destructor for deletion.
    auto *lookup = new Lookup{edit(codeColumn), codeColumn, descColumn, searchClass};
    m_lookups << lookup;
    auto *desc = edit(descColumn);
    desc->setReadOnly(true);
    auto *search = button(QStringLiteral("..."), QStringLiteral("b") + codeColumn.toLower());
    connect(search, &QPushButton::clicked, this, [this, lookup] { openSearch(*lookup); });
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    lookup->code->setFixedWidth(70);
    search->setFixedWidth(28);
    desc->setMinimumWidth(180);
    layout->addWidget(lookup->code);
    layout->addWidget(search);
    layout->addWidget(desc, 1);
    return w;
}

// The code field is read-only, so an account can be set only through the search window. The label
// beside it shows the account's classification and name; it is registered under its column for
// showAccount(), which prepare() calls for each of them.
QWidget *Tfrmconfig::accountPicker(const QString &column)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *code = edit(column);
    code->setReadOnly(true);
    code->setMaximumWidth(80);
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("l") + column.toLower());
    m_accountLabels.insert(column, label);
    auto *search = button(QStringLiteral("..."), QStringLiteral("b") + column.toLower());
    connect(search, &QPushButton::clicked, this, [this, column] {
        if (!m_forms)
            return;
        // Cleared first, since the data module keeps the result of the previous search. Without
        // this, closing the window without a choice would look like choosing the old account
        // again.
        m_modulo.loc_retorno1.clear();
        m_forms->open(kAccountSearch, this);
        if (m_modulo.loc_retorno1.isEmpty())
            return;
        // A field can be written only while the row is in edit. showAccount() then reads the code
        // back from the row, so the label follows what the row holds and not what the search
        // returned.
        if (m_modulo.qrconfig->isEditing())
            m_modulo.qrconfig->field(column).setValue(m_modulo.loc_retorno1);
        showAccount(column);
    });
    layout->addWidget(search);
    layout->addWidget(code);
    layout->addWidget(label, 1);
    return w;
}

QWidget *Tfrmconfig::buildGeral()
{
    auto *decimals = form();
    decimals->addRow(QStringLiteral("para a Quantidade:"),
                     textCombo(QStringLiteral("CASAS_DECIMAIS_QTDE"), numbers(1, 7)));
    decimals->addRow(QStringLiteral("para o Valor:"),
                     textCombo(QStringLiteral("CASAS_DECIMAIS_VALOR"), numbers(1, 7)));

    auto *ramoLayout = new QVBoxLayout;
    m_ramo = new QButtonGroup(this);
    const QStringList ramos{QStringLiteral("Padrão"), QStringLiteral("Supermercado"),
                            QStringLiteral("Auto Peças"), QStringLiteral("Posto de Combustível"),
                            QStringLiteral("Metalúrciga")};
    for (int i = 0; i < ramos.size(); ++i) {
        auto *radio = new QRadioButton(ramos[i]);
        radio->setObjectName(QStringLiteral("eramo_atividade_%1").arg(i + 1));
        // The button's id is the value stored in RAMO_ATIVIDADE: "Padrão" is 1 and the fifth entry
        // is 5. Ids start at 1, so that storeUnbound() can tell a choice from the -1 a group
        // answers when nothing is checked.
        m_ramo->addButton(radio, i + 1);
        ramoLayout->addWidget(radio);
    }

    auto *produtos = form();
    produtos->addRow(QStringLiteral("Cadastro de Produtos"),
                     textCombo(QStringLiteral("CADASTRO_PRODUTO"),
                               {QStringLiteral("NORMAL"), QStringLiteral("LIGHT"),
                                QStringLiteral("PECAS"), QStringLiteral("FARMA")}));
    produtos->addRow(
        check(QStringLiteral("Permitir Nome Repetido"), QStringLiteral("VERIFICA_NOME_PRODUTO")));
    produtos->addRow(check(QStringLiteral("Permitir Código de Barras repedito"),
                           QStringLiteral("VERIFICA_COD_BARRA")));
    produtos->addRow(
        check(QStringLiteral("Usa Rentabilidade"), QStringLiteral("USA_RENTABILIDADE")));

    auto *inventario = new QVBoxLayout;
    inventario->addWidget(
        check(QStringLiteral("Gerar Automaticamente"), QStringLiteral("INVENTARIO_AUTOMATICO")));
    auto *clientes = new QVBoxLayout;
    clientes->addWidget(check(QStringLiteral("Solicitar CPF no início do Cadastro"),
                              QStringLiteral("CLIENTE_PEDE_CPF")));
    auto *hora = form();
    hora->addRow(QStringLiteral("De"), edit(QStringLiteral("RELATORIO_HORA_MIN")));
    hora->addRow(QStringLiteral("Até"), edit(QStringLiteral("RELATORIO_HORA_MAX")));
    auto *posto = form();
    posto->addRow(QStringLiteral("Local Automação"), edit(QStringLiteral("HOST_POSTO"), true));
    // The automation database's account lives in this user's settings file, never in the
    // shared row; the stored password is never shown: an empty box keeps it.
    m_postoUser = new QLineEdit;
    m_postoUser->setObjectName(QStringLiteral("eusuario_posto"));
    posto->addRow(QStringLiteral("Usuário"), m_postoUser);
    m_postoPassword = new QLineEdit;
    m_postoPassword->setObjectName(QStringLiteral("esenha_posto"));
    m_postoPassword->setEchoMode(QLineEdit::Password);
    posto->addRow(QStringLiteral("Senha"), m_postoPassword);

    auto labelGroup = [this](const QString &column, const QStringList &items) {
        auto *combo = new QComboBox;
        combo->setObjectName(controlName(column));
        combo->addItems(items);
        // Bound by position, unlike textCombo(): of the first group's items, "Nenhum" is 0,
        // "Código" 1 and "Localização" 2. The order of the items is thus part of the stored data.
        ui::bindComboBoxIndex(combo, *m_modulo.qrconfig, column);
        auto *layout = new QVBoxLayout;
        layout->addWidget(combo);
        QGroupBox *box = group(QStringLiteral("Etiqueta de Confecção | 07"), layout);
        box->setEnabled(false);
        return box;
    };

    auto *tools = new QVBoxLayout;
    QPushButton *boletos = button(QStringLiteral("Boletos de Cobrança"),
                                  QStringLiteral("bboletos"));
    QPushButton *transf = button(QStringLiteral("Transferência de Dados"),
                                 QStringLiteral("btransferencia"));
    QPushButton *custo = button(QStringLiteral("Popular Custo Médio"),
                                QStringLiteral("bpopular_custo"));
    QPushButton *chave = button(QStringLiteral("Chave das Senhas dos Caixas"),
                                QStringLiteral("bchave_cript"));
    tools->addWidget(boletos);
    tools->addWidget(transf);
    tools->addWidget(custo);
    tools->addWidget(chave);
    connect(chave, &QPushButton::clicked, this, &Tfrmconfig::definirChaveCript);
    connect(boletos, &QPushButton::clicked, this, [this] {
        if (m_forms)
            m_forms->open(QStringLiteral("Tfrmconfig_cobranca"), this);
    });
    connect(transf, &QPushButton::clicked, this, [this] {
        // No is the default button, so an Enter pressed by habit does not start the transfer. The
        // target window opens only after an explicit Yes and with a form registry set.
        const auto answer = dialogs::message(
            dialogs::Icon::Warning, QStringLiteral("Atenção"),
            QStringLiteral("Esta operação limpa o Banco de Dados e Transfere dados de outros "
                           "sistemas! Deseja continuar?"),
            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No);
        if (answer == dialogs::Button::Yes && m_forms)
            m_forms->open(QStringLiteral("Tfrmtransf_dados"), this);
    });
    connect(custo, &QPushButton::clicked, this, &Tfrmconfig::popularCustoMedio);

    return row(
        {column({group(QStringLiteral("Quantidade de Casas Decimais"), decimals),
                 group(QStringLiteral("Atividade Diferenciada"), ramoLayout),
                 group(QStringLiteral("Produtos"), produtos),
                 group(QStringLiteral("Ferramentas"), tools)}),
         column(
             {group(QStringLiteral("Inventário"), inventario),
              group(QStringLiteral("Clientes"), clientes),
              group(QStringLiteral("Hora Fixa para relatórios (Em teste)"), hora),
              group(QStringLiteral("Posto"), posto),
              labelGroup(QStringLiteral("ETIQUETA_07"),
                         {QStringLiteral("Nenhum"), QStringLiteral("Código"),
                          QStringLiteral("Localização")}),
              labelGroup(QStringLiteral("ETIQUETA_07_1"), {QStringLiteral("Código do Produto"),
                                                           QStringLiteral("Código de Barras")}),
              labelGroup(QStringLiteral("ETIQUETA_07_2"), {QStringLiteral("5,0 cm x 7,5 cm"),
                                                           QStringLiteral("4,0 cm x 5,5 cm")})})});
}

QWidget *Tfrmconfig::buildFaturamento()
{
    // The "Venda:" items follow the stored line of business, read when the window is made.
    m_modulo.qrconfig->close();
    m_modulo.qrconfig->open();
    // The items are chosen once, from the stored value. Picking another activity on the first page
    // does not rebuild this list; the matching items appear when the window is created again.
    const int ramo = m_modulo.qrconfig->field(QStringLiteral("RAMO_ATIVIDADE")).asInt();

    auto *layouts = form();
    layouts->addRow(QStringLiteral("Venda:"),
                    layoutList(QStringLiteral("VENDA_TIPONOTA"), vendaLayoutItems(ramo)));
    layouts->addRow(QStringLiteral("Vias:"), edit(QStringLiteral("VENDA_QTDE_VIAS_NOTA")));
    layouts->addRow(QStringLiteral("O.S."),
                    layoutList(QStringLiteral("OS_TIPONOTA"), osLayoutItems()));
    layouts->addRow(QStringLiteral("Vias:"), edit(QStringLiteral("OS_QTDE_VIAS_NOTA")));
    layouts->addRow(QStringLiteral("Orçamento:"),
                    layoutList(QStringLiteral("ORCAMENTO_TIPONOTA"), orcamentoLayoutItems()));
    layouts->addRow(QStringLiteral("Vias:"), edit(QStringLiteral("ORCAMENTO_QTDE_VIAS_NOTA")));

    auto *printer = form();
    auto *local = new QRadioButton(QStringLiteral("Local"));
    auto *network = new QRadioButton(QStringLiteral("Em Rede - Local:"));
    local->setChecked(true);
    printer->addRow(row({local, network}));
    // Kept as typed: Linux paths, device nodes and CUPS queues tell capitals apart.
    printer->addRow(QStringLiteral("Caminho"), edit(QStringLiteral("VENDA_PORTA_IMPRESSORA")));
    printer->addRow(QStringLiteral("Avanço Papel"), edit(QStringLiteral("BOBINA_SUBIRPAPEL")));
    // 437 is what most dot-matrix printers start in; it has no "ã", "õ" or "Â".
    auto *codePage = textCombo(
        QStringLiteral("VENDA_PAGINA_CODIGO"),
        {QStringLiteral("437"), QStringLiteral("850"), QStringLiteral("860")});
    codePage->setToolTip(QStringLiteral(u"A página de código em que a impressora está: 850 ou 860 "
                                        u"imprimem ã, õ e Â; com 437 saem a, o e A."));
    printer->addRow(QStringLiteral(u"Página de Código (acentos)"), codePage);

    auto *flags = new QVBoxLayout;
    const QList<std::pair<const char *, const char *>> boxes = {
        {"Vender Sem Estoque", "ESTOQUE_NEGATIVO"},
        {"Cadastrar Cheque", "VENDA_CADASTRO_CHEQUE"},
        {"Cadastrar Cartão", "VENDA_CADASTRO_CARTAO"},
        {"Fechar venda no Caixa", "VENDA_FECHAMENTO_CAIXA"},
        {"Imprime Duplicatas", "IMPRIME_DUPLICATA"},
        {"Verificar Limite e Cadastro na Venda", "VENDA_LIMITE_CLIENTE"},
        {"Não permitir alterar o preço unitário", "ALTERAR_UNITARIO"},
        {"Baixar Estoque na Nota Fiscal de Saída", "BAIXAR_ESTOQUE_NOTA_SAIDA"},
        {"Mostra Composição Produto Industria", "IND_MOSTRA_COMPOSICAO"},
        {"Imprimir Venda Simples Automaticamente", "IMPRIMI_ORCAMENTO_AUTO"},
        {"Fixa Forma de Pagamento para Cliente", "FIXA_FORMA_PGTO_CLIENTE"},
        {"Usar caixa padrão do usuário autenticado", "USA_CAIXA_PADRAO_USUARIO"},
    };
    // The captions contain accented letters and need the UTF-8 conversion; the column names are
    // plain ASCII. A misspelt column name is not caught by the compiler, since it is only a string
    // here.
    for (const auto &[caption, name] : boxes)
        flags->addWidget(check(QString::fromUtf8(caption), QString::fromLatin1(name)));

    auto *discount = form();
    discount->addRow(QStringLiteral("Por Produto:"), edit(QStringLiteral("DESCONTO_PRODUTO")));
    discount->addRow(QStringLiteral("Total da Nota:"), edit(QStringLiteral("DESCONTO_TOTALNOTA")));
    auto *service = new QLineEdit;
    service->setObjectName(QStringLiteral("edesconto_servico"));
    service->setEnabled(false);
    discount->addRow(QStringLiteral("Por Serviço:"), service);

    auto *duplicata = new QVBoxLayout;
    duplicata->addWidget(
        textCombo(QStringLiteral("TIPO_DUPLICATA"),
                  {QString(), QStringLiteral("MATRICIAL"), QStringLiteral("LASER")}));
    auto *entrega = form();
    entrega->addRow(
        check(QStringLiteral("Utiliza controle de Entrega"), QStringLiteral("CONTROLA_ENTREGA")));
    entrega->addRow(QStringLiteral("Modelo:"),
                    layoutList(QStringLiteral("ENTREGA_IMPRESSAO"), entregaLayoutItems()));
    entrega->addRow(QStringLiteral("Vias:"), edit(QStringLiteral("ENTREGA_VIAS")));

    return row({column({group(QStringLiteral("Impressão"), layouts),
                        group(QStringLiteral("Impressora Matricial"), printer),
                        group(QStringLiteral("Desconto Máximo Permitido"), discount)}),
                column({group(QStringLiteral("Venda"), flags),
                        group(QStringLiteral("Tipo Duplicata"), duplicata),
                        group(QStringLiteral("Controle de Entrega"), entrega)})});
}

QWidget *Tfrmconfig::buildFinanceiro()
{
    auto *alerts = new QVBoxLayout;
    alerts->addWidget(
        check(QStringLiteral("Contas a Pagar Vencidas"), QStringLiteral("AVISO_CONTAS_PAGAR")));
    alerts->addWidget(
        check(QStringLiteral("Cheques de Clientes Vencidos"), QStringLiteral("AVISO_CHEQUE")));

    auto *receber = form();
    receber->addRow(QStringLiteral("Taxa de Juros:"),
                    edit(QStringLiteral("CONTASRECEBER_TAXAJUROS")));
    receber->addRow(QStringLiteral("Multa Atrazo:"), edit(QStringLiteral("CONTASRECEBER_MULTA")));
    receber->addRow(QStringLiteral("Carência:"), edit(QStringLiteral("CONTASRECEBER_CARENCIA")));
    receber->addRow(check(QStringLiteral("Permitir Desconto"),
                          QStringLiteral("CONTASRECEBER_DESCONTO_PERMITIR")));
    receber->addRow(QStringLiteral("Desconto Máximo:"),
                    edit(QStringLiteral("CONTASRECEBER_DESCONTO_PERCENT")));
    receber->addRow(QStringLiteral("Prestação Vencida:"),
                    edit(QStringLiteral("CONTASRECEBER_BLOQUEIO")));

    auto *other = form();
    // Starts empty because the payment forms come from the database. prepare() fills it from
    // qrformapgto before it opens the settings row again.
    m_boletoForma = textCombo(QStringLiteral("BOLETO_FORMAPGTO"), {});
    other->addRow(QStringLiteral("Boleto - Forma de Pgto."), m_boletoForma);
    other->addRow(QStringLiteral("Extrato - Impressão"),
                  layoutList(QStringLiteral("EXTRATO_TIPONOTA"), extratoLayoutItems()));
    other->addRow(QStringLiteral("Recibo - Impressão"),
                  layoutList(QStringLiteral("RECIBO_TIPONOTA"), reciboLayoutItems()));

    auto *pdv = form();
    pdv->addRow(QStringLiteral("Desc. à Vista:"), edit(QStringLiteral("DESCONTO_AVISTA")));
    auto *tipoVenda = new QComboBox;
    tipoVenda->setObjectName(QStringLiteral("etipo_venda"));
    tipoVenda->addItems({QStringLiteral("NORMAL"), QStringLiteral("PRE-VENDA")});
    pdv->addRow(QStringLiteral("Tipo de\r\nVenda:"), tipoVenda);

    QPushButton *fix = button(QStringLiteral("Corrigir contas a receber"),
                              QStringLiteral("bcorrigir_receber"));
    connect(fix, &QPushButton::clicked, this, &Tfrmconfig::corrigirContasReceber);

    return row({column({group(QStringLiteral("Alertas ao Entrar no Sistema"), alerts),
                        group(QStringLiteral("Contas a Receber"), receber), fix}),
                column({group(QStringLiteral("Impressão"), other),
                        group(QStringLiteral("Módulo PDV "), pdv)})});
}

// The checklist is edited in the list widget alone. Adding and removing touch neither row nor
// database; storeUnbound() joins the items into ORCAMENTO_CHKLST when the window is saved.
QWidget *Tfrmconfig::buildMovimento()
{
    auto *layout = new QGridLayout;
    m_itemName = new QLineEdit;
    m_itemName->setObjectName(QStringLiteral("enome_item"));
    QPushButton *add = button(QStringLiteral("+"), QStringLiteral("badicionar_item"));
    m_checklist = new QListWidget;
    m_checklist->setObjectName(QStringLiteral("lbchecklist"));
    QPushButton *remove = button(QStringLiteral("Remover Selecionado"),
                                 QStringLiteral("bremover_item"));
    layout->addWidget(new QLabel(QStringLiteral("Nome do Item")), 0, 0);
    layout->addWidget(m_itemName, 1, 0);
    layout->addWidget(add, 1, 1);
    layout->addWidget(m_checklist, 2, 0, 1, 2);
    layout->addWidget(remove, 3, 0, 1, 2);
    connect(add, &QPushButton::clicked, this, &Tfrmconfig::adicionarItemChecklist);
    connect(remove, &QPushButton::clicked, this, &Tfrmconfig::removerItemChecklist);

    return subPages({{QStringLiteral("Orçamento"),
                      column({group(QStringLiteral("Itens da CheckList"), layout)})}});
}

QWidget *Tfrmconfig::buildNotaFiscal()
{
    auto *print = form();
    m_nfFonte = new QComboBox;
    m_nfFonte->setObjectName(QStringLiteral("enf_fonte"));
    m_nfFonte->addItems(nfFonteItems());
    print->addRow(QStringLiteral("Tipo:"), m_nfFonte);
    print->addRow(QStringLiteral("Itens por Página:"), edit(QStringLiteral("NF_ITENS_PAGINA")));
    print->addRow(QStringLiteral("Linha do \"Transporte de Página\":"),
                  edit(QStringLiteral("NF_LINHA_TRANSPORTE")));
    print->addRow(QStringLiteral("Qtde. de Linhas para outra próxima página:"),
                  edit(QStringLiteral("NF_SALTO_PAGINA")));
    // A device path or queue name is kept as typed: "/dev/usb/lp0" is not "/DEV/USB/LP0".
    print->addRow(QStringLiteral("Impressora:"), edit(QStringLiteral("NF_IMPRESSORA")));
    print->addRow(QStringLiteral("Linha do Subtotal:"), edit(QStringLiteral("NF_LINHA_SUBTOTAL")));
    print->addRow(check(QStringLiteral("Lançar prestações no contas a receber"),
                        QStringLiteral("NF_GERAR_RECEBER")));
    print->addRow(
        check(QStringLiteral("Gerar duplicata mercantil"), QStringLiteral("NF_GERAR_DUPLICATA")));
    QPushButton *standard = button(QStringLiteral("Padrão"), QStringLiteral("bpadrao_nf"));
    connect(standard, &QPushButton::clicked, this, [this] {
        // The standard values 16, 19 and 41 go into the row's fields, from which the bound edits
        // take them. They count as unsaved input like anything typed: Gravar or Aplicar stores
        // them and Cancelar drops them.
        db::Dataset &config = *m_modulo.qrconfig;
        if (!config.isEditing())
            return;
        config.field(QStringLiteral("NF_ITENS_PAGINA")).setValue(16);
        config.field(QStringLiteral("NF_LINHA_TRANSPORTE")).setValue(19);
        config.field(QStringLiteral("NF_SALTO_PAGINA")).setValue(41);
    });
    print->addRow(standard);
    auto *ecf = form();
    ecf->addRow(QStringLiteral("Número de Controle"), edit(QStringLiteral("NR_CONTROLE_ECF")));

    auto *cfop = form();
    // Each entry gives caption, code column and description column. The description columns are
    // spelled out because their names do not follow from the code columns: IND_CFOP_VENDA_DENTRO
    // goes with CFOP_VENDA_DENTRO_DESC, without the prefix.
    const QList<std::tuple<const char *, const char *, const char *>> cfops = {
        {"CFOP Venda Dentro Estado:", "IND_CFOP_VENDA_DENTRO", "CFOP_VENDA_DENTRO_DESC"},
        {"CFOP Venda Fora Estado:", "IND_CFOP_VENDA_FORA", "CFOP_VENDA_FORA_DESC"},
        {"CFOP Devolução Dentro Estado:", "IND_CFOP_DEVOLUCAO_DENTRO",
         "CFOP_DEVOLUCAO_DENTRO_DESC"},
        {"CFOP Devolução Fora Estado:", "IND_CFOP_DEVOLUCAO_FORA", "CFOP_DEVOLUCAO_FORA_DESC"},
        {"CFOP Serviço Dentro Estado:", "IND_CFOP_SERVICO_DENTRO", "CFOP_SERVICO_DENTRO_DESC"},
        {"CFOP Serviço Fora Estado:", "IND_CFOP_SERVICO_FORA", "CFOP_SERVICO_FORA_DESC"},
    };
    for (const auto &[caption, code, desc] : cfops) {
        cfop->addRow(
            QString::fromUtf8(caption),
            codeWithSearch(QString::fromLatin1(code), QString::fromLatin1(desc), kCfopSearch));
    }
    QWidget *nota = row({column({group(QStringLiteral("Impressão"), print),
                                 group(QStringLiteral("Mapa Resumo - ECF"), ecf)}),
                         column({group(QStringLiteral("Configuração CFOP"), cfop)})});

    // Here the four column names do follow from the suffix: "PERDA" gives IND_CLIE_PERDA and
    // IND_CFOP_PERDA, each with its _DESC partner. The suffix must therefore be spelled exactly as
    // in the table.
    auto pair = [this](const QString &title, const QString &suffix) {
        auto *layout = form();
        layout->addRow(
            QStringLiteral("Cliente:"),
            codeWithSearch(QStringLiteral("IND_CLIE_") + suffix,
                           QStringLiteral("IND_CLIE_") + suffix + QStringLiteral("_DESC"),
                           kCustomerSearch));
        layout->addRow(
            QStringLiteral("CFOP:"),
            codeWithSearch(QStringLiteral("IND_CFOP_") + suffix,
                           QStringLiteral("IND_CFOP_") + suffix + QStringLiteral("_DESC"),
                           kCfopSearch));
        return group(title, layout);
    };
    QWidget *industria = column(
        {pair(QStringLiteral("Nota de Entrada"), QStringLiteral("ENTRADA")),
         pair(QStringLiteral("Nota de Saída"), QStringLiteral("SAIDA")),
         pair(QStringLiteral("Perda"), QStringLiteral("PERDA"))});

    auto *tipo = new QVBoxLayout;
    m_nfTipo = new QButtonGroup(this);
    const QStringList tipos{QStringLiteral("NFFC (Nota Fiscal de Formulário Contínuo)."),
                            QStringLiteral("NFM (Nota Fiscal Manual)."),
                            QStringLiteral("NFS (Nota Fiscal Simples - s/emissão de NF).")};
    for (int i = 0; i < tipos.size(); ++i) {
        auto *radio = new QRadioButton(tipos[i]);
        radio->setObjectName(QStringLiteral("enf_tipo_%1").arg(i + 1));
        // As with the activity group, ids count from 1 and are the stored value: 1 to 3 in
        // NF_TIPO.
        m_nfTipo->addButton(radio, i + 1);
        tipo->addWidget(radio);
    }
    auto *natureza = form();
    natureza->addRow(QStringLiteral("Natureza Venda:"),
                     edit(QStringLiteral("TEXTO_PADRAO_VENDA"), true));
    natureza->addRow(QStringLiteral("Natureza Devolução:"),
                     edit(QStringLiteral("TEXTO_PADRAO_DEVOLUCAO"), true));
    natureza->addRow(QStringLiteral("Natureza Garantia:"),
                     edit(QStringLiteral("TEXTO_PADRAO_GARANTIA"), true));
    QWidget *extras = column(
        {group(QStringLiteral("Tipo de Nota Fiscal"), tipo),
         group(QStringLiteral("Texto Padrao para Natureza da Operção da NFe"), natureza)});

    return subPages({{QStringLiteral("Nota Fiscal"), nota},
                     {QStringLiteral("Industrialização"), industria},
                     {QStringLiteral("Config.Extras NF"), extras}});
}

// Like edit(), but bound to the issuer row, and created disabled. Adding the control to
// m_issuerFields is what lets setIssuerEditing() switch it on and off. The "emit_" prefix keeps
// its object name apart from those of the settings columns.
QLineEdit *Tfrmconfig::issuerEdit(const QString &column, bool upper)
{
    auto *e = new QLineEdit;
    e->setObjectName(QStringLiteral("emit_") + column.toLower());
    if (upper)
        ui::makeUpperCase(e);
    ui::bindLineEdit(e, *m_modulo.qremitente, column);
    e->setEnabled(false);
    m_issuerFields << e;
    return e;
}

QWidget *Tfrmconfig::buildEmitente()
{
    auto *issuer = form();
    // Must stay the first issuer control created. alterarEmitente() puts the focus on entry 1 of
    // m_issuerFields, which is NOME only as long as CODIGO holds entry 0.
    auto *code = issuerEdit(QStringLiteral("CODIGO"));
    code->setReadOnly(true);
    issuer->addRow(QStringLiteral("Código:"), code);
    issuer->addRow(QStringLiteral("Razão Social:"), issuerEdit(QStringLiteral("NOME")));
    issuer->addRow(QStringLiteral("N.Fantasia:"), issuerEdit(QStringLiteral("FANTASIA")));
    issuer->addRow(QStringLiteral("Endereço:"), issuerEdit(QStringLiteral("ENDERECO")));
    issuer->addRow(QStringLiteral("Bairro:"), issuerEdit(QStringLiteral("BAIRRO")));
    issuer->addRow(QStringLiteral("Fone:"), issuerEdit(QStringLiteral("TELEFONE")));
    m_issuerCidade = issuerEdit(QStringLiteral("CIDADE"));
    QPushButton *city = button(QStringLiteral("..."), QStringLiteral("bcidade"));
    connect(city, &QPushButton::clicked, this, &Tfrmconfig::openCitySearch);
    // The search button joins the list of fields, so that a city can be looked up only while the
    // issuer is being edited. openCitySearch() would not write its result otherwise.
    m_issuerFields << city;
    city->setEnabled(false);
    issuer->addRow(QStringLiteral("Cidade:"), row({m_issuerCidade, city}));
    issuer->addRow(QStringLiteral("Cód.Municipio:"),
                   issuerEdit(QStringLiteral("COD_MUNICIPIO_IBGE"), false));
    issuer->addRow(QStringLiteral("IBGE:"), issuerEdit(QStringLiteral("IBGE")));
    auto *uf = new QComboBox;
    uf->setObjectName(QStringLiteral("emit_uf"));
    uf->addItems(
        {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
         QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
         QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
         QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
         QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
         QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
         QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO"), QStringLiteral("EX")});
    ui::bindComboBoxText(uf, *m_modulo.qremitente, QStringLiteral("UF"));
    uf->setEnabled(false);
    m_issuerFields << uf;
    issuer->addRow(QStringLiteral("UF:"), uf);
    issuer->addRow(QStringLiteral("CEP:"), issuerEdit(QStringLiteral("CEP")));
    issuer->addRow(QStringLiteral("CNPJ:"), issuerEdit(QStringLiteral("CNPJ")));
    issuer->addRow(QStringLiteral("IE:"), issuerEdit(QStringLiteral("IE")));
    issuer->addRow(QStringLiteral("IM:"), issuerEdit(QStringLiteral("INSC_MUNICIPAL"), false));
    issuer->addRow(QStringLiteral("Email:"), issuerEdit(QStringLiteral("EMAIL")));
    issuer->addRow(QStringLiteral("Home-Page:"), issuerEdit(QStringLiteral("HOMEPAGE")));
    issuer->addRow(QStringLiteral("Responsável:"), issuerEdit(QStringLiteral("RESPONSAVEL")));
    issuer->addRow(QStringLiteral("Celular:"), issuerEdit(QStringLiteral("CELULAR")));
    issuer->addRow(QStringLiteral("Email Financeiro:"),
                   issuerEdit(QStringLiteral("EMAIL_FINANCEIRO")));

    m_issuerAlterar = button(QStringLiteral("Alterar"), QStringLiteral("balterar_emitente"));
    m_issuerCancelar = button(QStringLiteral("Cancelar"), QStringLiteral("bcancelar_emitente"));
    m_issuerCancelar->setEnabled(false);
    QPushButton *logoIn = button(QStringLiteral("Incluir"), QStringLiteral("bincluir_logo"));
    QPushButton *logoOut = button(QStringLiteral("Excluir"), QStringLiteral("bexcluir_logo"));
    // One button serves both steps and its caption is the state: "Alterar" starts editing,
    // anything else stores. setIssuerEditing() sets the caption, so a change of the wording has to
    // be made in both places.
    connect(m_issuerAlterar, &QPushButton::clicked, this, [this] {
        if (m_issuerAlterar->text() == QLatin1String("Alterar"))
            alterarEmitente();
        else
            gravarEmitente();
    });
    connect(m_issuerCancelar, &QPushButton::clicked, this, &Tfrmconfig::cancelarEmitente);
    connect(logoIn, &QPushButton::clicked, this, &Tfrmconfig::loadLogo);
    connect(logoOut, &QPushButton::clicked, this, [this] {
        db::Dataset &issuerRow = *m_modulo.qremitente;
        if (!issuerRow.isEditing())
            issuerRow.edit();
        issuerRow.field(QStringLiteral("LOGO")).clear();
        // Without this mark commitRow() would not post the issuer row, and the removal would stay
        // in the edit buffer.
        m_issuerStaged = true;
    });

    auto *mail = form();
    mail->addRow(QStringLiteral("SMPT:"), edit(QStringLiteral("HOST_EMAIL"), true));
    mail->addRow(QStringLiteral("Porta:"), edit(QStringLiteral("PORTA_EMAIL"), true));
    mail->addRow(QStringLiteral("Login:"), edit(QStringLiteral("USER_EMAIL"), true));
    // Kept out of the binding on purpose: a bound field would put the password into the shared
    // row. fillFromRow() fills it and commitRow() stores it after the commit.
    m_mailPassword = new QLineEdit;
    m_mailPassword->setObjectName(QStringLiteral("esenha_email"));
    m_mailPassword->setEchoMode(QLineEdit::Password);
    mail->addRow(QStringLiteral("Senha:"), m_mailPassword);
    mail->addRow(
        QStringLiteral("SSL:"),
        textCombo(QStringLiteral("SSL_EMAIL"), {QStringLiteral("SIM"), QStringLiteral("NÃO")}));

    return row({column({group(QStringLiteral("Emitente"), issuer),
                        row({m_issuerAlterar, m_issuerCancelar, logoIn, logoOut})}),
                column({group(QStringLiteral("Configurações de E-Mail"), mail)})});
}

QWidget *Tfrmconfig::buildEquipamentos()
{
    // One list serves both scales, the back-office one and the checkout one. The chosen text
    // itself is stored.
    const QStringList scales{QStringLiteral("(NENHUM)"), QStringLiteral("FILIZOLA"),
                             QStringLiteral("TOLEDO"), QStringLiteral("URANO")};
    auto *back = form();
    back->addRow(QStringLiteral("Modelo:"), textCombo(QStringLiteral("BALANCA_MODELO"), scales));
    back->addRow(QStringLiteral("Pasta de arquivos de Exportação: (Formato: c:\\xxx\\xxx\\)"),
                 edit(QStringLiteral("BALANCA_CAMINHO")));
    back->addRow(QStringLiteral("Programa da Balança - Caminho"),
                 edit(QStringLiteral("BALANCA_PROGRAMA")));
    auto *checkout = form();
    checkout->addRow(QStringLiteral("Modelo:"),
                     textCombo(QStringLiteral("BALANCAPDV_MODELO"), scales));
    checkout->addRow(QStringLiteral("Porta:"),
                     textCombo(QStringLiteral("BALANCAPDV_PORTA"), ports()));
    auto *cheque = form();
    cheque->addRow(QStringLiteral("Modelo:"),
                   textCombo(QStringLiteral("IMPRESSORACHEQUE_MODELO"),
                             {QStringLiteral("(NENHUM)"), QStringLiteral("BEMATECH")}));
    cheque->addRow(QStringLiteral("Porta:"),
                   textCombo(QStringLiteral("IMPRESSORACHEQUE_PORTA"), ports()));
    auto *barras = form();
    barras->addRow(
        QStringLiteral("Modelo:"),
        textCombo(QStringLiteral("IMPRESSORABARRAS_MODELO"),
                  {QStringLiteral("(NENHUM)"), QStringLiteral("ARGOX"), QStringLiteral("ZEBRA")}));
    return column({group(QStringLiteral("Balança Retaguarda (Açougue/Horti-fruti...)"), back),
                   group(QStringLiteral("Balança Check-Out"), checkout),
                   group(QStringLiteral("Impressora de Cheque"), cheque),
                   group(QStringLiteral("Impressora de Código de Barras"), barras)});
}

QWidget *Tfrmconfig::buildPlanoContas()
{
    auto page = [this](const QList<std::pair<const char *, const char *>> &accounts) {
        QList<QWidget *> groups;
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        for (const auto &[title, name] : accounts) {
            auto *inner = new QVBoxLayout;
            // accountPicker() keeps one label per column in m_accountLabels. A column listed twice
            // would replace the first label there, and that one would no longer be filled.
            inner->addWidget(accountPicker(QString::fromLatin1(name)));
            layout->addWidget(group(QString::fromUtf8(title), inner));
        }
        layout->addStretch();
        return w;
    };
    return subPages(
        {{QStringLiteral("Vendas"), page({{"VENDA À VISTA", "PLANO_VENDA_AV"},
                                          {"DUPLICATAS", "PLANO_DUPLICATA_NFE"},
                                          {"VENDAS À PRAZO", "PLANO_VENDA_AP"}})},
         {QStringLiteral("Ordem de Serviço"),
          page({{"O.S. À VISTA", "PLANO_OS_AV"}, {"O.S. À PRAZO", "PLANO_OS_AP"}})},
         {QStringLiteral("Entradas"),
          page({{"ENTRADAS DIVERSAS", "PLANO_OUTRAS_ENTRADAS"},
                {"RECEBIMENTO DE CREDIÁRIO", "PLANO_RECEBTO_CREDIARIO"}})},
         {QStringLiteral("Saídas"), page({{"SAÍDAS DIVERSAS", "PLANO_OUTRAS_SAIDAS"}})}});
}

QWidget *Tfrmconfig::buildEstoque()
{
    QPushButton *codes = button(QStringLiteral("Corrigir CODPRODUTO"),
                                QStringLiteral("bcorrigir_codproduto"));
    QPushButton *zero = button(QStringLiteral("Zerar Estoque..."),
                               QStringLiteral("bzerar_estoque"));
    // Neither repair waits for Gravar: each commits its own work, and Cancelar does not take it
    // back.
    connect(codes, &QPushButton::clicked, this, &Tfrmconfig::corrigirCodProduto);
    connect(zero, &QPushButton::clicked, this, &Tfrmconfig::zerarEstoque);
    return column({codes, zero});
}

QWidget *Tfrmconfig::buildCorLogo()
{
    QPushButton *logoIn = button(QStringLiteral("| Incluir"), QStringLiteral("bincluir_logo2"));
    QPushButton *logoOut = button(QStringLiteral("| Excluir"), QStringLiteral("bexcluir_logo2"));
    connect(logoIn, &QPushButton::clicked, this, &Tfrmconfig::loadLogo);
    connect(logoOut, &QPushButton::clicked, this, [this] {
        if (m_modulo.qrconfig->isEditing())
            m_modulo.qrconfig->field(QStringLiteral("LOGO_COMERCIO")).clear();
    });
    return column({row({logoIn, logoOut}), check(QStringLiteral("Visualiza Mensagem p/ o Cliente"),
                                                 QStringLiteral("VISUALIZA_MENSAGEM"))});
}

QWidget *Tfrmconfig::buildFtp()
{
    // Creates a field and files it under its settings key. readFtp() and writeFtp() look the
    // fields up by the same keys, capitals included, and use the result without a null check. A
    // key they name must therefore be added here first: "Port" and "PORT" would be two different
    // entries.
    auto add = [this](QFormLayout *layout, const QString &caption, const QString &key) {
        auto *e = new QLineEdit;
        e->setObjectName(QStringLiteral("eftp_") + key.toLower());
        m_ftp.insert(key, e);
        layout->addRow(caption, e);
        return e;
    };
    auto *server = form();
    add(server, QStringLiteral("FTP:"), QStringLiteral("FTP"));
    add(server, QStringLiteral("Usuário:"), QStringLiteral("USUARIO"));
    // The stars are a fixed text and not a value that was read. The box is disabled, and neither
    // readFtp() nor writeFtp() touches it.
    auto *shown = new QLineEdit(QStringLiteral("**********"));
    shown->setObjectName(QStringLiteral("eftp_senha"));
    shown->setEnabled(false);
    server->addRow(QStringLiteral("Senha:"), shown);
    add(server, QStringLiteral("Porta:"), QStringLiteral("Port"));
    add(server, QStringLiteral("Passivo :"), QStringLiteral("PASSIVO"));
    add(server, QStringLiteral("Atualização :"), QStringLiteral("SALVARS"));
    add(server, QStringLiteral("Pasta:"), QStringLiteral("SALVAR"));
    add(server, QStringLiteral("Farmacia :"), QStringLiteral("SALVARF"));
    auto *message = new QLineEdit;
    message->setObjectName(QStringLiteral("eftp_mensagem"));
    server->addRow(QStringLiteral("Mensagem:"), message);

    auto *proxy = form();
    add(proxy, QStringLiteral("Host:"), QStringLiteral("ProxyHost"));
    add(proxy, QStringLiteral("Password:"), QStringLiteral("ProxyPassword"))
        ->setEchoMode(QLineEdit::Password);
    add(proxy, QStringLiteral("UserName:"), QStringLiteral("ProxyUserName"));
    add(proxy, QStringLiteral("Port:"), QStringLiteral("ProxyPort"));
    m_proxyTipo = new QComboBox;
    m_proxyTipo->setObjectName(QStringLiteral("eftp_proxytipo"));
    // The stored values are the updater's own names; the clerk reads what each one means.
    const QStringList proxyCaptions{QStringLiteral("Nenhum (conexão direta)"),
                                    QStringLiteral("Proxy HTTP com FTP"),
                                    QStringLiteral("OPEN servidor"),
                                    QStringLiteral("SITE servidor"),
                                    QStringLiteral("Transparente"),
                                    QStringLiteral("USER usuário@servidor"),
                                    QStringLiteral("USER com SITE")};
    const QStringList proxyValues = ftpProxyTypes();
    // Captions and stored values are paired by position, so the captions must keep the order of
    // ftpProxyTypes(). If that list grows, value() falls back to the stored name itself, and the
    // new type can still be chosen. The stored name travels as item data and comes back through
    // currentData().
    for (qsizetype i = 0; i < proxyValues.size(); ++i)
        m_proxyTipo->addItem(proxyCaptions.value(i, proxyValues.at(i)), proxyValues.at(i));
    // The constructor installs the filter on line edits only. This box needs it too, because
    // losing the focus here is what triggers aplicar().
    m_proxyTipo->installEventFilter(this);
    proxy->addRow(QStringLiteral("Tipo de proxy:"), m_proxyTipo);
    return row({column({group(QStringLiteral("Servidor"), server)}),
                column({group(QStringLiteral("Proxy"), proxy)})});
}

QWidget *Tfrmconfig::buildImposto()
{
    QPushButton *ncm = button(QStringLiteral("Importar NCM"), QStringLiteral("bimportar_ncm"));
    QPushButton *cest = button(QStringLiteral("Importar CEST"), QStringLiteral("bimportar_cest"));
    QPushButton *cfop = button(QStringLiteral("Importar CFOP"), QStringLiteral("bimportar_cfop"));
    // Each import commits by itself as soon as it is done, independently of Gravar and Cancelar.
    connect(ncm, &QPushButton::clicked, this, &Tfrmconfig::importarNcm);
    connect(cest, &QPushButton::clicked, this, &Tfrmconfig::importarCest);
    connect(cfop, &QPushButton::clicked, this, &Tfrmconfig::importarCfop);
    return column({ncm, cest, cfop});
}

QWidget *Tfrmconfig::buildImportarExportar()
{
    QPushButton *out = button(QStringLiteral("Exportar Cadastro"),
                              QStringLiteral("bexportar_cadastro"));
    QPushButton *in = button(QStringLiteral("Importar Cadastro"),
                             QStringLiteral("bimportar_cadastro"));
    connect(out, &QPushButton::clicked, this, &Tfrmconfig::exportarCadastro);
    connect(in, &QPushButton::clicked, this, &Tfrmconfig::importarCadastro);
    return column({out, in});
}

QWidget *Tfrmconfig::buildBottomBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("pnbotoes"));
    auto *layout = new QHBoxLayout(bar);
    layout->addStretch();
    m_gravar = button(QStringLiteral("F3 | Gravar"), QStringLiteral("bgravar"));
    QPushButton *aplicarButton = button(QStringLiteral("F4 | Aplicar"),
                                        QStringLiteral("baplicar"));
    QPushButton *cancelarButton = button(QStringLiteral("ESC | Cancelar"),
                                         QStringLiteral("bcancelar"));
    layout->addWidget(m_gravar);
    layout->addWidget(aplicarButton);
    layout->addWidget(cancelarButton);
    connect(m_gravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(aplicarButton, &QPushButton::clicked, this, [this] { aplicar(); });
    connect(cancelarButton, &QPushButton::clicked, this, &Tfrmconfig::cancelar);

    // The pop-up menu repeats the bar with the same keys.
    auto *menuGravar = new QAction(QStringLiteral("F3 | Gravar"), this);
    menuGravar->setShortcut(Qt::Key_F3);
    auto *menuAplicar = new QAction(QStringLiteral("F4 | Aplicar"), this);
    menuAplicar->setShortcut(Qt::Key_F4);
    // Has no shortcut of its own: QDialog already answers Escape by calling reject(), which leads
    // to cancelar().
    auto *menuCancelar = new QAction(QStringLiteral("ESC | Cancelar"), this);
    connect(menuGravar, &QAction::triggered, this, [this] { gravar(); });
    connect(menuAplicar, &QAction::triggered, this, [this] { aplicar(); });
    connect(menuCancelar, &QAction::triggered, this, &Tfrmconfig::cancelar);
    // Adding the actions to the window does two things: F3 and F4 work while the focus is in a
    // field, and the context menu policy set next shows these same actions as the pop-up menu.
    addActions({menuGravar, menuAplicar, menuCancelar});
    setContextMenuPolicy(Qt::ActionsContextMenu);
    return bar;
}

// Loading is put off until the window is shown, and it is done before the base class handles the
// event, so the controls are already filled when they appear.
void Tfrmconfig::showEvent(QShowEvent *event)
{
    prepare();
    QDialog::showEvent(event);
}

// Runs once, although show events can come again. The order matters: the payment forms must be in
// their box before the settings row is opened, the unbound controls need the open row, and the
// account labels and the fuel station's host are read from it at the end. After it the settings
// row is in edit and the window is ready for input.
void Tfrmconfig::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    db::Dataset &formas = m_modulo.dataset(QStringLiteral("qrformapgto"));
    formas.close();
    formas.open();
    QStringList names;
    for (int r = 0; r < formas.recordCount(); ++r)
        names << formas.rowValue(r, formas.fieldIndex(QStringLiteral("FORMAPGTO"))).toString();
    {
        // Adding items to an empty combo box selects the first one and emits a change. This box is
        // bound to BOLETO_FORMAPGTO, so the signal is held back to keep that automatic choice from
        // being taken for input.
        const QSignalBlocker block(m_boletoForma);
        m_boletoForma->addItems(names);
    }
    db::Dataset &config = *m_modulo.qrconfig;
    config.close();
    config.open();
    config.first();
    db::Dataset &issuer = *m_modulo.qremitente;
    issuer.close();
    issuer.open();
    issuer.first();
    // A copy of the eight issuer values in the data module, taken before anything can change them.
    // cancelar() puts them back by index, so the order here and there must agree; commitRow()
    // builds the same list again.
    m_issuerGlobals = {m_modulo.emitente_nome,     m_modulo.emitente_fantasia,
                       m_modulo.emitente_endereco, m_modulo.emitente_cidade,
                       m_modulo.emitente_cep,      m_modulo.emitente_telefone,
                       m_modulo.emitente_cnpj,     m_modulo.emitente_ie};
    fillFromRow();
    m_pages->setCurrentIndex(0);
    readFtp();
    readIntegracoes();
    // From here on the row stays in edit while the window is open. Handlers that write a field
    // still check isEditing() first, and aplicar() brings the row back to edit after each save.
    config.edit();
    // The row's own texts reach the bound controls again now that it is editable.
    for (auto it = m_accountLabels.constBegin(); it != m_accountLabels.constEnd(); ++it)
        showAccount(it.key());
    readFuelStationAccount();
}

// Brings the values of the open settings row into the controls that are not bound to it. It is the
// counterpart of storeUnbound(): a new unbound control needs a line in both.
void Tfrmconfig::fillFromRow()
{
    db::Dataset &config = *m_modulo.qrconfig;
    for (auto it = m_layouts.constBegin(); it != m_layouts.constEnd(); ++it) {
        const db::Field f = config.field(it.key());
        // A null column selects nothing. storeUnbound() skips a box without a selection, so a
        // setting that was never made stays null instead of turning into 0, which would be the
        // first item.
        it.value()->setCurrentIndex(f.isNull() ? -1 : f.asInt());
    }
    const int nfTipo = config.field(QStringLiteral("NF_TIPO")).asInt();
    m_nfFonte->setCurrentIndex(nfTipo >= 0 && nfTipo < m_nfFonte->count() ? nfTipo : -1);
    // addItems() appends, so the list is emptied first; otherwise a second fill would show the
    // items twice.
    m_checklist->clear();
    m_checklist->addItems(
        splitChecklist(config.field(QStringLiteral("ORCAMENTO_CHKLST")).asString()));
    const int ramo = config.field(QStringLiteral("RAMO_ATIVIDADE")).asInt();
    // button() answers null for an id no radio has, for example 0 from an unset column. Then no
    // radio is checked, and storeUnbound() leaves the column alone.
    if (QAbstractButton *b = m_ramo->button(ramo))
        b->setChecked(true);
    if (QAbstractButton *b = m_nfTipo->button(nfTipo))
        b->setChecked(true);
    // The box is filled through mailPassword(), which is given whatever the shared row still
    // holds. The next save empties that column, see storeUnbound().
    m_mailPassword->setText(mailPassword(config.field(QStringLiteral("SENHA_EMAIL")).asString()));
}

// Copies the unbound controls into the edit buffer of the settings row, opening the edit if
// needed. Nothing reaches the database here; commitRow() calls this before it posts. Controls
// without a choice are passed over, so their columns keep the stored value.
void Tfrmconfig::storeUnbound(bool withChecklist)
{
    db::Dataset &config = *m_modulo.qrconfig;
    if (!config.isEditing())
        config.edit();
    // checkedId() is -1 while no radio is checked, and the ids start at 1. The test therefore lets
    // real choices through and nothing else.
    if (m_ramo->checkedId() > 0)
        config.field(QStringLiteral("RAMO_ATIVIDADE")).setValue(m_ramo->checkedId());
    if (m_nfTipo->checkedId() > 0)
        config.field(QStringLiteral("NF_TIPO")).setValue(m_nfTipo->checkedId());
    for (auto it = m_layouts.constBegin(); it != m_layouts.constEnd(); ++it) {
        if (it.value()->currentIndex() >= 0)
            config.field(it.key()).setValue(it.value()->currentIndex());
    }
    if (withChecklist) {
        QStringList items;
        for (int i = 0; i < m_checklist->count(); ++i)
            items << m_checklist->item(i)->text();
        config.field(QStringLiteral("ORCAMENTO_CHKLST")).setValue(joinChecklist(items));
    }
    // The account password is kept for this user alone, never in the shared row.
    if (!config.field(QStringLiteral("SENHA_EMAIL")).asString().isEmpty())
        config.field(QStringLiteral("SENHA_EMAIL")).setValue(QString());
}

// Saves everything the window holds and answers whether the rows were committed. First the unbound
// controls go into the buffer, then both rows are posted in one transaction, and after the commit
// come the data module's values and the settings kept outside the database. A failure before the
// commit returns false with those later steps not run.
bool Tfrmconfig::commitRow()
{
    try {
        storeUnbound(true);
        db::Transaction transaction(m_modulo.Conexao);
        if (m_modulo.qrconfig->isEditing())
            m_modulo.qrconfig->post();
        // The issuer row is posted only when its changes were confirmed, by its own Gravar button
        // or by a logo change. A row that is merely open for editing stays in its buffer.
        if (m_issuerStaged && m_modulo.qremitente->isEditing())
            m_modulo.qremitente->post();
        transaction.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        // The failure may have come after the settings row was posted, which ends its edit. It is
        // put back into edit so that the user can correct the entry and save again.
        if (!m_modulo.qrconfig->isEditing())
            m_modulo.qrconfig->edit();
        return false;
    }
    m_issuerStaged = false;
    // After Aplicar the window stays open, and a later Cancelar must go back to what has just been
    // committed and not to the values from when the window was opened. The copy is therefore taken
    // anew.
    m_issuerGlobals = {m_modulo.emitente_nome,     m_modulo.emitente_fantasia,
                       m_modulo.emitente_endereco, m_modulo.emitente_cidade,
                       m_modulo.emitente_cep,      m_modulo.emitente_telefone,
                       m_modulo.emitente_cnpj,     m_modulo.emitente_ie};
    writeFuelStationAccount();
    // Only what is committed reaches the data module and the other windows.
    refreshSettingsGlobals(m_modulo);
    // The rows are committed at this point. What the following writers answer is not looked at, so
    // the method returns true even when one of them reports a failure.
    storeMailPassword(m_mailPassword->text());
    writeFtp();
    writeIntegracoes();
    return true;
}

// Saves and keeps the window open. Posting ended the edit of the settings row, so it is started
// again; without that, the handlers that check isEditing() would ignore further input.
bool Tfrmconfig::aplicar()
{
    if (!commitRow())
        return false;
    m_modulo.qrconfig->edit();
    return true;
}

// Saves and closes. When the commit fails the window stays open with the row in edit, and the
// entries are not lost.
bool Tfrmconfig::gravar()
{
    if (!commitRow())
        return false;
    accept();
    return true;
}

// Leaves without saving: it cancels both edit buffers, puts the issuer values back and closes.
// Work already committed through Aplicar, an import or a repair is not undone.
void Tfrmconfig::cancelar()
{
    if (m_modulo.qrconfig->isEditing())
        m_modulo.qrconfig->cancel();
    if (m_modulo.qremitente->isEditing())
        m_modulo.qremitente->cancel();
    // gravarEmitente() refreshes the data module's issuer values before anything is committed. If
    // such a change is still staged, the eight saved values go back in the order in which they
    // were taken. The size test covers a cancel before prepare() has filled the list.
    if (m_issuerStaged && m_issuerGlobals.size() == 8) {
        m_modulo.emitente_nome = m_issuerGlobals[0];
        m_modulo.emitente_fantasia = m_issuerGlobals[1];
        m_modulo.emitente_endereco = m_issuerGlobals[2];
        m_modulo.emitente_cidade = m_issuerGlobals[3];
        m_modulo.emitente_cep = m_issuerGlobals[4];
        m_modulo.emitente_telefone = m_issuerGlobals[5];
        m_modulo.emitente_cnpj = m_issuerGlobals[6];
        m_modulo.emitente_ie = m_issuerGlobals[7];
    }
    m_issuerStaged = false;
    // The base version is named explicitly. A plain reject() would reach the override below, which
    // calls cancelar() again, without end.
    QDialog::reject();
}

// Escape reaches a dialog through reject(). Sending it to cancelar() makes sure the datasets do
// not stay in edit after the window is gone.
void Tfrmconfig::reject()
{
    cancelar();
}

// Switches the issuer page between reading and editing. The caption set here is also what the
// button's click handler tests, so fields and button always change together through this method.
void Tfrmconfig::setIssuerEditing(bool editing)
{
    for (QWidget *w : m_issuerFields)
        w->setEnabled(editing);
    m_issuerAlterar->setText(editing ? QStringLiteral("Gravar") : QStringLiteral("Alterar"));
    m_issuerCancelar->setEnabled(editing);
}

void Tfrmconfig::alterarEmitente()
{
    db::Dataset &issuer = *m_modulo.qremitente;
    if (!issuer.isOpen())
        issuer.open();
    if (!issuer.isEditing()) {
        // With no issuer stored yet there is no row to edit, so a new one is started. The later
        // post then inserts it.
        if (issuer.isEmpty())
            issuer.append();
        else
            issuer.edit();
    }
    setIssuerEditing(true);
    // Entry 0 is the read-only code, so typing starts at entry 1, the name.
    if (m_issuerFields.size() > 1)
        m_issuerFields[1]->setFocus();
}

void Tfrmconfig::gravarEmitente()
{
    // Kept in the edit buffer: the window's Gravar or Aplicar commits it with the row.
    m_issuerStaged = m_modulo.qremitente->isEditing();
    refreshIssuerGlobals(m_modulo);
    setIssuerEditing(false);
}

// Drops the whole edit buffer of the issuer row, which includes a logo that was loaded or removed
// since the last save. With the mark cleared, commitRow() has nothing of the issuer to post.
void Tfrmconfig::cancelarEmitente()
{
    if (m_modulo.qremitente->isEditing())
        m_modulo.qremitente->cancel();
    m_issuerStaged = false;
    setIssuerEditing(false);
}

// Puts the bytes of the chosen file into the issuer's LOGO field as they are, without decoding
// them as a picture. An abandoned dialog or a file that cannot be opened leaves the row untouched.
// Like other issuer changes, the logo waits for Gravar or Aplicar.
void Tfrmconfig::loadLogo()
{
    const QString path = dialogs::openFile(QString(), {}, QStringLiteral("Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    db::Dataset &issuer = *m_modulo.qremitente;
    if (!issuer.isEditing())
        issuer.edit();
    issuer.field(QStringLiteral("LOGO")).setValue(file.readAll());
    m_issuerStaged = true;
}

// Runs the search that belongs to a code field and stores the chosen code and description in the
// settings row. The exchange with the search window goes through shared variables of the data
// module: the results are cleared, the window is opened, and loc_retorno1 is tested afterwards. If
// it is still empty, nothing was chosen and the row stays as it is.
void Tfrmconfig::openSearch(const Lookup &lookup)
{
    if (!m_forms || !m_forms->contains(lookup.searchClass))
        return;
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    // Only the CFOP search is given a condition; for the other classes loc_sql is left as it was.
    if (lookup.searchClass == kCfopSearch)
        m_modulo.loc_sql = QStringLiteral(" is not null ");
    m_forms->open(lookup.searchClass, this);
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    db::Dataset &config = *m_modulo.qrconfig;
    if (!config.isEditing())
        return;
    // Writing to the row is enough, since the two line edits are bound to these columns.
    config.field(lookup.codeColumn).setValue(m_modulo.loc_retorno1);
    config.field(lookup.descColumn).setValue(m_modulo.loc_retorno2);
    if (lookup.searchClass == kCfopSearch) {
        db::Dataset &cfop = m_modulo.dataset(QStringLiteral("qrCFOP"));
        if (!cfop.isOpen())
            cfop.open();
        // Moves qrCFOP to the chosen code, opening the dataset first if it is closed, so that its
        // current row agrees with the field.
        cfop.locate(QStringLiteral("CFOP"), m_modulo.loc_retorno1);
    }
}

void Tfrmconfig::openCitySearch()
{
    if (!m_forms || !m_forms->contains(kCitySearch))
        return;
    // Emptied so that a condition left by another search, such as the one openSearch() sets for
    // CFOP, does not carry over to the cities.
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    m_forms->open(kCitySearch, this);
    db::Dataset &issuer = *m_modulo.qremitente;
    // loc_retorno1 only tells whether a city was chosen; the values used are results 2, 3, 5 and
    // 6. City, state and both municipality codes are written together, so they cannot end up
    // describing different places.
    if (!m_modulo.loc_retorno1.isEmpty() && issuer.isEditing()) {
        issuer.field(QStringLiteral("CIDADE")).setValue(m_modulo.loc_retorno2);
        issuer.field(QStringLiteral("UF")).setValue(m_modulo.loc_retorno3);
        issuer.field(QStringLiteral("IBGE")).setValue(m_modulo.loc_retorno5);
        issuer.field(QStringLiteral("COD_MUNICIPIO_IBGE")).setValue(m_modulo.loc_retorno6);
    }
    // The focus returns to the city field whether or not something was chosen.
    m_issuerCidade->setFocus();
}

// Shows the account behind a code, for example "1.01 - VENDAS" for classification 1.01 and account
// VENDAS. An empty code or one that is not found clears the label, so the text of an earlier
// account does not remain. A column without a label is ignored.
void Tfrmconfig::showAccount(const QString &column)
{
    QLabel *label = m_accountLabels.value(column);
    if (!label)
        return;
    const QString code = m_modulo.qrconfig->field(column).asString();
    QString text;
    if (!code.isEmpty()) {
        try {
            QSqlQuery q = db::exec(m_modulo.Conexao,
                                   QStringLiteral("select CLASSIFICACAO, CONTA from c000035"
                                                  " where CODIGO = ?"),
                                   {code});
            if (q.next())
                text = q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
        } catch (const db::Error &) {
            // No chart of accounts here: the code alone is shown.
        }
    }
    label->setText(text);
}

QWidget *Tfrmconfig::buildIntegracoes()
{
    auto *layout = form();
    m_portalHost = new QLineEdit;
    m_portalHost->setObjectName(QStringLiteral("eportal_nfse"));
    // Shown while the box is empty. It is only a hint: the box's text stays empty, and that is
    // what writeIntegracoes() hands on.
    m_portalHost->setPlaceholderText(IntegrationSettings::defaultPortalHost());
    layout->addRow(QStringLiteral("Portal da NFS-e (endereço):"), m_portalHost);
    // Adds a folder field with its button for choosing. The button's name is made from the field's
    // by replacing the first letter: "epasta_grades" gives "bpasta_grades". An abandoned folder
    // dialog answers an empty text, which must not wipe out the folder already entered.
    const auto folder = [this, layout](const QString &caption, const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        auto *pick = new QPushButton(QStringLiteral("..."));
        pick->setObjectName(QStringLiteral("b") + QString::fromLatin1(name).mid(1));
        pick->setAutoDefault(false);
        pick->setMaximumWidth(40);
        connect(pick, &QPushButton::clicked, this, [e] {
            const QString chosen = dialogs::chooseFolder(QStringLiteral("Pasta"), e->text());
            if (!chosen.isEmpty())
                e->setText(chosen);
        });
        layout->addRow(caption, row({e, pick}));
        return e;
    };
    m_tarvelmoFolder = folder(QStringLiteral("Transferência - pasta das tabelas:"),
                              "epasta_tarvelmo");
    m_gradesFolder = folder(QStringLiteral("Transferência - pasta das grades:"), "epasta_grades");
    return column({group(QStringLiteral("Endereços e pastas desta estação"), layout)});
}

// These settings belong to the workstation and are read from its registry store, not from the
// settings row that the other stations share.
void Tfrmconfig::readIntegracoes()
{
    const IntegrationSettings s = IntegrationSettings::load(os::Registry());
    m_portalHost->setText(s.nfsePortalHost);
    m_tarvelmoFolder->setText(s.tarvelmoFolder);
    m_gradesFolder->setText(s.gradesFolder);
}

bool Tfrmconfig::writeIntegracoes()
{
    // Saves a new object rather than changing the loaded one. A setting added to the structure
    // must therefore be copied here as well, or a save would write it with its default value.
    IntegrationSettings s;
    s.nfsePortalHost = m_portalHost->text();
    s.tarvelmoFolder = m_tarvelmoFolder->text();
    s.gradesFolder = m_gradesFolder->text();
    os::Registry registry;
    if (s.save(registry))
        return true;
    dialogs::error(QStringLiteral("Erro"),
                   QStringLiteral("Não foi possível gravar as configurações de integração."));
    return false;
}

// Shows the user name but never the password; the placeholder only tells that one is stored. It
// needs the open settings row, because it also notes the host for the comparison in
// writeFuelStationAccount().
void Tfrmconfig::readFuelStationAccount()
{
    const DatabaseAccounts accounts = DatabaseAccounts::fromRegistry();
    m_postoUser->setText(accounts.postoUser);
    m_postoPassword->clear();
    m_postoPassword->setPlaceholderText(accounts.postoPassword.isEmpty()
                                            ? QString()
                                            : QStringLiteral("(gravada; digite para trocar)"));
    m_postoHost = m_modulo.qrconfig->field(QStringLiteral("HOST_POSTO")).asString();
}

// Stores the fuel station account if something about it has changed. An empty password box means
// "keep the stored one", so a password can be replaced here but not removed. The user name is
// trimmed; the password is taken exactly as typed, because a space may be part of it.
void Tfrmconfig::writeFuelStationAccount()
{
    DatabaseAccounts accounts = DatabaseAccounts::fromRegistry();
    const QString user = m_postoUser->text().trimmed();
    const QString password = m_postoPassword->text().isEmpty() ? accounts.postoPassword
                                                               : m_postoPassword->text();
    const QString host = m_modulo.qrconfig->field(QStringLiteral("HOST_POSTO")).asString();
    // With nothing changed it stops before the connection is closed further down, so an ordinary
    // save does not disturb it. The host counts as well: if only HOST_POSTO differs, the old
    // account is saved again and the connection is closed, because it still points to the old
    // host.
    if (user == accounts.postoUser && password == accounts.postoPassword && host == m_postoHost)
        return;
    if (!DatabaseAccounts::saveFuelStation(user, password)) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível gravar o usuário e a senha da automação "
                                      "do posto no arquivo de configurações deste usuário."));
        // m_postoHost and the typed password stay as they are, so the next save sees the
        // difference and tries again.
        return;
    }
    m_modulo.setFuelStationAccount(user, password);
    // The next fuel window connects with what was set.
    m_modulo.Conexao_Posto.close();
    // Remembering the host and emptying the password box makes the next save find no difference
    // and leave the connection alone.
    m_postoHost = host;
    m_postoPassword->clear();
    m_postoPassword->setPlaceholderText(
        password.isEmpty() ? QString() : QStringLiteral("(gravada; digite para trocar)"));
}

// Fills the FTP page from the settings file. Each key in the table must have been registered by
// buildFtp(), since the field found is used unchecked.
void Tfrmconfig::readFtp()
{
    const FtpSettings s = FtpSettings::load(m_ftpPath);
    const std::pair<const char *, QString> values[] = {
        {"FTP", s.ftp},
        {"USUARIO", s.usuario},
        {"Port", s.port},
        {"PASSIVO", s.passivo},
        {"SALVARS", s.salvars},
        {"SALVAR", s.salvar},
        {"SALVARF", s.salvarf},
        {"ProxyHost", s.proxyHost},
        {"ProxyPassword", s.proxyPassword},
        {"ProxyUserName", s.proxyUserName},
        {"ProxyPort", s.proxyPort},
    };
    for (const auto &[key, value] : values)
        m_ftp.value(QString::fromLatin1(key))->setText(value);
    // findData() answers -1 for a type that is not in the list; max() turns that into 0, the first
    // item. The box therefore always has a selection for writeFtp() to read.
    m_proxyTipo->setCurrentIndex(std::max(0, m_proxyTipo->findData(s.proxyTipo)));
}

// The reverse of readFtp(), with the same keys. It also saves a new object, so a field added to
// the page has to be listed in both methods. Answers whether the file was written.
bool Tfrmconfig::writeFtp()
{
    FtpSettings s;
    auto text = [this](const char *key) { return m_ftp.value(QString::fromLatin1(key))->text(); };
    s.ftp = text("FTP");
    s.usuario = text("USUARIO");
    s.port = text("Port");
    s.passivo = text("PASSIVO");
    s.salvars = text("SALVARS");
    s.salvar = text("SALVAR");
    s.salvarf = text("SALVARF");
    s.proxyHost = text("ProxyHost");
    s.proxyPassword = text("ProxyPassword");
    s.proxyUserName = text("ProxyUserName");
    s.proxyPort = text("ProxyPort");
    s.proxyTipo = m_proxyTipo->currentData().toString();
    return s.save(m_ftpPath);
}

// Gives the fields their keyboard behaviour: F6 searches, Enter moves on, and leaving certain
// fields starts an action. Returning true uses up a key so that neither the field nor the dialog
// sees it; focus events are passed on, because the control has to finish handling them itself.
bool Tfrmconfig::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F6) {
            // F6 does something only in a code field that has a search. Elsewhere the loop ends
            // without a match and the key goes on to the control.
            for (const Lookup *lookup : m_lookups) {
                if (watched == lookup->code) {
                    openSearch(*lookup);
                    return true;
                }
            }
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In the item field Enter adds the item and stays there, so several can be typed in a
            // row. In the other watched fields it acts like Tab.
            if (watched == m_itemName) {
                adicionarItemChecklist();
                return true;
            }
            focusNextChild();
            return true;
        }
    }
    // Focus is also lost when the window is being hidden. The visibility test keeps that from
    // opening a search or saving once more.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        if (watched == m_proxyTipo) {
            // Leaving the last field of the FTP page applies it and offers to save.
            aplicar();
            m_gravar->setFocus();
        } else if (watched == m_issuerCidade && m_issuerCidade->isEnabled()
                   && m_issuerCidade->text().isEmpty()) {
            // An enabled field means that the issuer is being edited. Outside of editing the city
            // may be empty without a search popping up.
            openCitySearch();
        } else {
            // A code field left empty opens its search by itself; one with any text is accepted as
            // typed. At most one Lookup can match the field, so the loop stops there.
            for (const Lookup *lookup : m_lookups) {
                if (watched == lookup->code && lookup->code->text().isEmpty()) {
                    openSearch(*lookup);
                    break;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmconfig::adicionarItemChecklist()
{
    const QString item = m_itemName->text();
    QStringList items;
    for (int i = 0; i < m_checklist->count(); ++i)
        items << m_checklist->item(i)->text();
    // The candidate is joined with the existing items before it is measured, so whatever
    // joinChecklist() puts between them counts too. A joined text of exactly 512 characters is
    // accepted; at 513 the program beeps and the text stays in the box to be shortened. An empty
    // entry is ignored without a sound.
    items << item;
    // The column holds 512 characters: an item that does not fit is not taken.
    if (!item.isEmpty() && joinChecklist(items).size() <= kChecklistLength) {
        m_checklist->addItem(item);
        m_itemName->clear();
    } else if (!item.isEmpty()) {
        QApplication::beep();
    }
    m_itemName->setFocus();
}

void Tfrmconfig::removerItemChecklist()
{
    // Deleting a list item also takes it out of its list widget. With nothing selected the pointer
    // is null, and delete then does nothing.
    delete m_checklist->currentItem();
}

// Answers an empty path when the dialog is abandoned. Each caller has to deal with that: the table
// imports leave it to readTextLines(), which refuses an empty path, and the product file methods
// test it themselves.
QString Tfrmconfig::chooseFile(bool save)
{
    const QString title = QStringLiteral("Selecione o Arquivo");
    const QString filter = QStringLiteral("Todos os Arquivos (*.*)");
    return save ? dialogs::saveFile(title, {}, filter) : dialogs::openFile(title, {}, filter);
}

void Tfrmconfig::toolFailed(const QString &text)
{
    dialogs::ExibirDialogo(QStringLiteral("Erro: ") + text, QStringLiteral("Erro"),
                           dialogs::tdtErro);
}

void Tfrmconfig::importarNcm()
{
    try {
        // The file is chosen before importNcm() starts, because arguments are evaluated before the
        // call. No transaction is therefore open while the dialog waits for the user. An abandoned
        // dialog ends in the error message "nenhum arquivo selecionado", with the tables
        // unchanged.
        TableImports(m_modulo.Conexao).importNcm(chooseFile(false));
    } catch (const ImportError &error) {
        toolFailed(error.text());
        return;
    }
    dialogs::ExibirDialogo(QStringLiteral("Processo concluído com sucesso!"), kTitle,
                           dialogs::tdtInfo);
}

void Tfrmconfig::importarCest()
{
    try {
        TableImports(m_modulo.Conexao).importCest(chooseFile(false));
    } catch (const ImportError &error) {
        // One catch is enough, since the import turns database errors into ImportError before they
        // get here.
        toolFailed(error.text());
        return;
    }
    dialogs::ExibirDialogo(QStringLiteral("Processo concluído com sucesso!"), kTitle,
                           dialogs::tdtInfo);
}

void Tfrmconfig::importarCfop()
{
    try {
        TableImports(m_modulo.Conexao).importCfop(chooseFile(false));
    } catch (const ImportError &error) {
        dialogs::message(dialogs::Icon::None, kTitle, QStringLiteral("Erro: ") + error.text());
        return;
    }
    dialogs::ExibirDialogo(QStringLiteral("Processo concluído com sucesso!"), kTitle,
                           dialogs::tdtInfo);
}

void Tfrmconfig::exportarCadastro()
{
    // The tools are handed in from outside and may be missing. Calling an empty std::function
    // would throw std::bad_function_call, which the handler for kd::Error below is not made for,
    // so both are tested before any work starts.
    if (!m_productFile.exportLines || !m_productFile.writeFile) {
        toolFailed(kNoProductFile);
        return;
    }
    try {
        // The lines are collected before a file is asked for, so a failure while reading the
        // products shows up before the user has chosen a target. Abandoning the dialog then ends
        // without a message and writes nothing.
        const QStringList lines = m_productFile.exportLines();
        const QString chosen = chooseFile(true);
        if (chosen.isEmpty())
            return;
        m_productFile.writeFile(chosen, lines);
    } catch (const kd::Error &error) {
        toolFailed(error.text());
        return;
    }
    dialogs::ExibirDialogo(QStringLiteral("Processo concluído."), kTitle, dialogs::tdtInfo);
}

void Tfrmconfig::importarCadastro()
{
    const QString path = chooseFile(false);
    // An abandoned dialog and a path that does not lead to a file get the same message. isFile()
    // is also false for a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        dialogs::ExibirDialogo(QStringLiteral("Arquivo não encontrada."), kTitle,
                               dialogs::tdtInfo);
        return;
    }
    if (!m_productFile.importFile) {
        toolFailed(kNoProductFile);
        return;
    }
    int failed = 0;
    try {
        // The number answered is that of the failures the import counted and went past; it is only
        // reported at the end. An exception, in contrast, ends the whole run.
        failed = m_productFile.importFile(path);
    } catch (const kd::Error &error) {
        toolFailed(error.text());
        return;
    }
    dialogs::ExibirDialogo(QStringLiteral("Processo concluído. Com %1 Erros.").arg(failed), kTitle,
                           dialogs::tdtInfo);
}

void Tfrmconfig::corrigirCodProduto()
{
    try {
        // This repair is given an empty code source. One that writes records with codes of their
        // own needs codifica instead, as zerarEstoque() passes it.
        SettingsRepairs(m_modulo.Conexao, {}).corrigirCodProduto();
        m_modulo.qrproduto->close();
        // The product dataset still holds the codes from before the repair, so it is read again.
        // Setting the whole table as its query also drops any narrower selection it had.
        m_modulo.qrproduto->setSql(QStringLiteral("select * from C000025"));
        m_modulo.qrproduto->open();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// Two barriers stand before the repair. Without an authorizer the request is refused just as with
// a negative answer, so a window set up incompletely cannot empty the stock. Then comes a question
// with No as its default. The adjusting movements need record codes, which codifica supplies.
void Tfrmconfig::zerarEstoque()
{
    if (!m_authorizer || !m_authorizer(QStringLiteral("Zerar estoque"), 4)) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro!"),
                         QStringLiteral("Acesso não permitido!"));
        return;
    }
    const auto answer = dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                                         QStringLiteral("Tem certeza que deseja zerar o estoque?"),
                                         dialogs::Button::Yes | dialogs::Button::No,
                                         dialogs::Button::No);
    if (answer != dialogs::Button::Yes)
        return;
    try {
        SettingsRepairs(m_modulo.Conexao, [this](const QString &c) {
            return m_modulo.codifica(c);
        }).zerarEstoque();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    dialogs::information(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído!"));
}

void Tfrmconfig::definirChaveCript()
{
    const QString title = QStringLiteral("Chave das Senhas dos Caixas");
    QString key;
    QString again;
    // The second question is asked only if the first was answered, and abandoning either one
    // leaves everything as it was. The key is typed hidden, so the repetition is the only way to
    // notice a typing error before stored passwords are encrypted with it.
    if (!dialogs::inputText(title, QStringLiteral("Nova chave (ao menos 8 caracteres):"), &key,
                            dialogs::Echo::Password)
        || !dialogs::inputText(title, QStringLiteral("Confirme a nova chave:"), &again,
                               dialogs::Echo::Password))
        return;
    if (key != again) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("As duas chaves digitadas não conferem. Nada foi mudado."));
        return;
    }
    int changed = 0;
    try {
        // The path is resolved without regard to capitals, since the file may be spelled
        // differently on a system that tells them apart. The answer is the number of stored
        // passwords encrypted again, which the closing message reports.
        changed = changeCriptKey(m_modulo.Conexao,
                                 os::resolveNoCase(os::programPath(QStringLiteral("ini/com.ini"))),
                                 key);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Atenção"), error.text());
        return;
    }
    dialogs::information(
        QStringLiteral("Atenção"),
        QStringLiteral("Chave gravada nesta estação; %1 senha(s) guardada(s) foram cifradas de "
                       "novo com ela. Grave a mesma chave no arquivo ini/com.ini de cada estação "
                       "(seção [Cript], Chave=) e nos caixas (PDV) antes da próxima carga.")
            .arg(changed));
}

void Tfrmconfig::popularCustoMedio()
{
    try {
        // The new cost-history rows take their codes from codifica, handed over as a function so
        // that the repair does not depend on the data module itself.
        SettingsRepairs(m_modulo.Conexao, [this](const QString &c) {
            return m_modulo.codifica(c);
        }).popularCustoMedio();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    dialogs::message(dialogs::Icon::None, kTitle, QStringLiteral("Operação concluida"));
}

void Tfrmconfig::corrigirContasReceber()
{
    try {
        // Renumbers existing receivables, for example to "sale/01" and "sale/02", so no code
        // source is passed. It starts at once, without a question.
        SettingsRepairs(m_modulo.Conexao, {}).corrigirContasReceber();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    dialogs::message(dialogs::Icon::None, kTitle, QStringLiteral("Pronto!"));
}

// Registers a factory, not a window: each opening creates a new Tfrmconfig. The registry and the
// data module are captured by reference and must outlive the registration; the authorizer and the
// product file tools are copied into it.
void registerForms(ui::FormRegistry &forms, Tfrmmodulo &modulo, Tfrmconfig::Authorizer autentica,
                   ProductFileTools productFile)
{
    forms.add(QStringLiteral("Tfrmconfig"),
              [&forms, &modulo, autentica, productFile](QWidget *owner) -> QDialog * {
                  auto *window = new Tfrmconfig(modulo, owner);
                  // These are set after the constructor has built the pages. The click handlers
                  // therefore test them when they run, and page building must not use them.
                  window->setFormRegistry(&forms);
                  window->setAuthorizer(autentica);
                  window->setProductFileTools(productFile);
                  return window;
              });
}

} // namespace kd::frame
