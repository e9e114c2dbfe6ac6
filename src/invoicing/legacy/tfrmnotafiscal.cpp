/*
 * Runs the legacy invoice window over one draft in memory, m_draft. The constructor loads or
 * creates the draft, build() makes and connects the widgets, and prepare() fills them. Leaving a
 * main field checks it and writes it to the draft, and the render methods show the draft again.
 * The remaining widgets are taken by readFields(), which therefore runs before the item editor,
 * the coupon import and the save. Gravar() passes the form to the save service, Cancelar() drops
 * the draft and gives its codes back; both set m_closing, which keeps the field checks quiet on
 * the way out.
 */
#include "invoicing/legacy/tfrmnotafiscal.h"

#include "frame/datamodule.h"
#include "invoicing/entry/entrywidgets.h"
#include "invoicing/entry/nfeentry.h"
#include "invoicing/legacy/legacyinvoicereads.h"
#include "invoicing/legacy/tfrmnotafiscal_item2.h"
#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "receivables/instalmentplan.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kd::invoicing {

namespace {

const QString kNfAtencao = QStringLiteral("Atenção");
const QString kNfErro = QStringLiteral("Erro");
const QString kNfAviso = QStringLiteral("Aviso");

// Pads on the left and also cuts to the width: at width 6, "42" becomes "000042" and "1234567"
// becomes "123456". An empty text becomes all zeros, which the callers read as "nothing given".
QString zeroFilled(const QString &text, int width)
{
    return text.trimmed().rightJustified(width, QLatin1Char('0'), true);
}

// A fixed number of decimals with a comma and no thousands separator, whatever the system's
// locale: 1234.5 with three decimals gives "1234,500".
QString nfDecimal(double v, int decimals)
{
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Auto-default is switched off because a QDialog would otherwise let Enter press such a button,
// while this form uses Enter to move between fields.
QPushButton *nfButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *nfLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Edits of the bottom panel and the transport and services pages, each on its column.
struct BoundEdit
{
    // Also the object name of the edit, which is how moneyEdit() finds the box of a column.
    const char *column;
    int decimals; // -1: text
};

// Matched by index with kTotalCaptions, so both tables have to grow together and in the same
// order. ITENS, with no decimals, is shown as an integer by renderTotals().
const BoundEdit kTotals[] = {{"VALOR_PRODUTOS", 2},
                             {"DESCONTO", 2},
                             {"TOTAL_NOTA", 2},
                             {"BASE_CALCULO", 2},
                             {"VALOR_ICMS", 2},
                             {"BASE_SUB", 2},
                             {"ICMS_SUB", 2},
                             {"FRETE", 2},
                             {"SEGURO", 2},
                             {"OUTRAS_DESPESAS", 2},
                             {"VALOR_TOTAL_IPI", 2},
                             {"VALOR_TOTAL_IPI_DEV", 2},
                             {"PIS", 2},
                             {"COFINS", 2},
                             {"ITENS", 0}};
const char *const kTotalCaptions[] = {
    "Total dos Produtos:", "Desconto:",     "Total da Nota:", "Base C. ICMS", "Valor ICMS",
    "Base C. Subst.",      "Valor Subst.",  "Frete",          "Seguro",       "Outras Desp.",
    "Valor IPI",           "Devolução IPI", "PIS:",           "COFINS:",      "Qtde. Itens"};
// The four amounts the user may type; the other boxes of the panel show computed values and are
// read-only. totalsLeft() lists the same four, so a column added here has to be added there too.
bool typedTotal(const QString &column)
{
    return column == QLatin1String("DESCONTO") || column == QLatin1String("FRETE")
           || column == QLatin1String("SEGURO") || column == QLatin1String("OUTRAS_DESPESAS");
}

// The order matters to build(): entries 0 to 8 go on the transport page, entries 9 to 11 (OBS1 to
// OBS3) on the texts page. Captions are matched by index, and an empty one gets no label.
const BoundEdit kTransport[] = {{"FRETE_CONTA", -1}, {"PLACA", -1},       {"PLACA_UF", -1},
                                {"VOL_QTDE", 2},     {"VOL_ESPECIE", -1}, {"VOL_MARCA", -1},
                                {"VOL_NUMERO", -1},  {"PESO_BRUTO", 3},   {"PESO_LIQUIDO", 3},
                                {"OBS1", -1},        {"OBS2", -1},        {"OBS3", -1}};
const char *const kTransportCaptions[] = {"FRETE POR CONTA:",
                                          "PLACA/UF:",
                                          "",
                                          "QUANTIDADE:",
                                          "ESPÉCIE:",
                                          "MARCA:",
                                          "NÚMERO:",
                                          "PESO BRUTO:",
                                          "PESO LÍQUIDO:",
                                          "Observações no corpo da Nota",
                                          "",
                                          ""};

} // namespace

// build() has to come before prepare(), which writes into the widgets. A new draft takes its codes
// from the counters through codifica() as soon as the window is made, and this is why Cancelar()
// has codes to give back.
Tfrmnotafiscal::Tfrmnotafiscal(LegacyInvoiceServices services, const QString &codigo, int opcao,
                               QWidget *owner)
    : QDialog(owner)
    , vopcao_nfs(opcao)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmnotafiscal"));
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (!codigo.isEmpty())
        m_draft = LegacyInvoiceDraft::load(modulo.Conexao, codigo);
    // A code that loads no header is treated like no code: the window opens on a new invoice.
    if (codigo.isEmpty() || m_draft.header.isEmpty())
        m_draft = LegacyInvoiceDraft::fresh(
            [&modulo](const QString &c) { return modulo.codifica(c); });
    build();
    prepare();
}

// Serves the text columns as well as the amounts. A name without a box gives null, and the callers
// use the result directly, so a column in the tables needs its edit created in build().
QLineEdit *Tfrmnotafiscal::moneyEdit(const char *column) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(column));
}

// Index 1 ("Prazo") unchecks the box; "Vista" and "Bonificação" both check it.
void Tfrmnotafiscal::showAVista()
{
    const QSignalBlocker quiet(m_check_avista);
    m_check_avista->setChecked(m_rtipo->currentIndex() != 1);
}

// Creates the widgets page by page and connects them at the end; the values come later from
// prepare(). The object names set here are used by moneyEdit(), by routeEnter() and by the save
// when it focuses the field of a failed check, so renaming one breaks those look-ups.
void Tfrmnotafiscal::build()
{
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída"));
    // Asks for a title bar without a close button, so that the window is left by its buttons and
    // keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(1340, 720); // fits 1366 x 768 with the task bar
    auto *root = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    root->addLayout(head);
    const auto cap = [this](const char *text) {
        return new QLabel(QString::fromUtf8(text), this);
    };

    head->addWidget(cap("Empresa:"), 0, 0);
    m_efilial = namedEdit(this, "efilial");
    head->addWidget(m_efilial, 0, 1);
    m_lfilial = nfLabel("lfilial", this);
    head->addWidget(m_lfilial, 0, 2, 1, 2);
    m_edit3 = namedEdit(this, "Edit3", true);
    head->addWidget(m_edit3, 0, 4);
    head->addWidget(cap("Cliente:"), 1, 0);
    m_ecliente = namedEdit(this, "ecliente");
    // Marks a box that handles Enter itself: its returnPressed handler checks the code and decides
    // where the focus goes.
    m_ecliente->setProperty(kOwnEnter, true);
    head->addWidget(m_ecliente, 1, 1);
    m_lcliente = nfLabel("lcliente", this);
    head->addWidget(m_lcliente, 1, 2);
    m_edit4 = namedEdit(this, "Edit4", true);
    head->addWidget(m_edit4, 1, 4);
    head->addWidget(cap("CPF/CNPJ:"), 2, 0);
    m_lcpf = nfLabel("lcpf", this);
    head->addWidget(m_lcpf, 2, 1);
    head->addWidget(cap("RG/IE:"), 2, 2);
    m_lrg = nfLabel("lrg", this);
    head->addWidget(m_lrg, 2, 3);
    head->addWidget(cap("Endereço:"), 3, 0);
    m_lendereco = nfLabel("lendereco", this);
    head->addWidget(m_lendereco, 3, 1, 1, 3);

    head->addWidget(cap("Tipo:"), 0, 5);
    m_cbmovimento = new QComboBox(this);
    m_cbmovimento->setObjectName(QStringLiteral("COMBOMOVIMENTO"));
    m_cbmovimento->addItems({QStringLiteral("S"), QStringLiteral("E")});
    m_cbmovimento->setToolTip(QStringLiteral("S - Saída, E - Entrada"));
    head->addWidget(m_cbmovimento, 0, 6);
    head->addWidget(cap("CFOP:"), 1, 5);
    m_ecfop = namedEdit(this, "ecfop");
    head->addWidget(m_ecfop, 1, 6);
    m_lnatureza = nfLabel("lnatureza", this);
    head->addWidget(m_lnatureza, 1, 7);
    head->addWidget(cap("Número"), 2, 5);
    m_enumero = namedEdit(this, "ENUMERO");
    // The box takes free text here; the textEdited connection further down keeps the digits.
    m_enumero->setValidator(nullptr);
    m_enumero->setInputMask(QString());
    head->addWidget(m_enumero, 2, 6);
    head->addWidget(cap("Modelo/Espécie"), 3, 5);
    m_emodelo = namedEdit(this, "ecodmodelo");
    m_emodelo->setProperty(kOwnEnter, true);
    head->addWidget(m_emodelo, 3, 6);
    m_eespecie = namedEdit(this, "DBEdit42", true);
    head->addWidget(m_eespecie, 3, 7);
    head->addWidget(cap("Série"), 0, 8);
    m_eserie = namedEdit(this, "eserie");
    head->addWidget(m_eserie, 0, 9);
    head->addWidget(cap("Emissão:"), 1, 8);
    m_edata = new ui::DateBox(QStringLiteral("Emissão:"), this);
    m_edata->setObjectName(QStringLiteral("edata_cadastro"));
    head->addWidget(m_edata, 1, 9);
    head->addWidget(cap("Saída:"), 2, 8);
    m_edata_saida = new ui::DateBox(QStringLiteral("Saída:"), this);
    m_edata_saida->setObjectName(QStringLiteral("EDATA_SAIDA"));
    head->addWidget(m_edata_saida, 2, 9);
    m_ehora = namedEdit(this, "ehora", true);
    head->addWidget(m_ehora, 2, 10);
    m_lsit = nfLabel("lsit", this);
    head->addWidget(m_lsit, 3, 8, 1, 2);

    auto *options = new QHBoxLayout;
    root->addLayout(options);
    m_check_estoque = new QCheckBox(QStringLiteral("Baixar Produto do Estoque"), this);
    m_check_estoque->setObjectName(QStringLiteral("check_estoque"));
    m_check_desconto = new QCheckBox(QStringLiteral("Desconto Por Item"), this);
    m_check_desconto->setObjectName(QStringLiteral("check_desconto"));
    m_check_custovenda = new QCheckBox(QStringLiteral("Preço de Custo"), this);
    m_check_custovenda->setObjectName(QStringLiteral("check_custovenda"));
    m_rtipo = new QComboBox(this);
    m_rtipo->setObjectName(QStringLiteral("rtipo"));
    // The positions carry meaning: 0, 1 and 2 are stored in OPERACAO as "V", "P" and "B", and
    // index 1 is the one that opens the billing page.
    m_rtipo->addItems(
        {QStringLiteral("Vista"), QStringLiteral("Prazo"), QStringLiteral("Bonificação")});
    m_rintegracao = new QComboBox(this);
    m_rintegracao->setObjectName(QStringLiteral("rintegracao"));
    m_rintegracao->addItems({QStringLiteral("Não"), QStringLiteral("Sim")});
    m_rintegracao->setToolTip(QStringLiteral("Integração Com a Contabilidade"));
    m_cbfinalidade = new QComboBox(this);
    m_cbfinalidade->setObjectName(QStringLiteral("cb_Finalidade"));
    // The list position is stored, not the number in the caption: "4 - Devolução/Retorno" goes
    // into TIPO_FINALIDADE as 3.
    m_cbfinalidade->addItems(
        {QStringLiteral("1 - NF-e normal"), QStringLiteral("2 - NF-e complementar"),
         QStringLiteral("3 - NF-e de ajuste"), QStringLiteral("4 - Devolução/Retorno")});
    m_cbpresenca = new QComboBox(this);
    m_cbpresenca->setObjectName(QStringLiteral("cb_presenca"));
    // Positions 0 to 5 equal the stored code; the last entry, at position 6, is stored as 9.
    // readFields() and fillFields() both convert it.
    m_cbpresenca->addItems(
        {QStringLiteral("0 = Não se aplica (por exemplo, para a Nota Fiscal complementar ou de "
                        "ajuste)."),
         QStringLiteral("1 = Operação presencial."),
         QStringLiteral("2 = Operação não presencial, pela Internet."),
         QStringLiteral("3 = Operação não presencial, Teleatendimento."),
         QStringLiteral("4 = NFC-e em operação com entrega a domicílio."),
         QStringLiteral("5 = Operação presencial, fora do estabelecimento."),
         QStringLiteral("9 = Operação não presencial, outros.")});
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_check_estoque, m_check_desconto, m_check_custovenda})
        options->addWidget(w);
    options->addWidget(cap("Tipo:"));
    options->addWidget(m_rtipo);
    options->addWidget(cap("Integ:"));
    options->addWidget(m_rintegracao);
    // The long texts of the lists do not widen the window.
    for (QComboBox *combo : {m_cbfinalidade, m_cbpresenca}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(18);
    }
    options->addWidget(cap("Finalidade da NFe"));
    options->addWidget(m_cbfinalidade);
    options->addWidget(cap("Presença da NF-e"));
    options->addWidget(m_cbpresenca, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_principal"));
    root->addWidget(m_tabs, 1);

    // 0: items
    m_grid1 = new QTableWidget(0, 14, this);
    m_grid1->setObjectName(QStringLiteral("grid1"));
    m_grid1->setHorizontalHeaderLabels(
        {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
         QStringLiteral("CST"), QStringLiteral("Descrição CST"), QStringLiteral("CFOP"),
         QStringLiteral("Qtde."), QStringLiteral("Peso"), QStringLiteral("Unitário"),
         QStringLiteral("Sub-Total"), QStringLiteral("Desc."), QStringLiteral("Total"),
         QStringLiteral("ICMS"), QStringLiteral("IPI")});
    m_grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The CST's description on one line, wide enough to be read.
    m_grid1->setWordWrap(false);
    m_grid1->setColumnWidth(4, 260);
    m_grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabs->addTab(m_grid1, QStringLiteral("Itens da Nota"));

    // 1: billing
    auto *billing = new QWidget(this);
    auto *bl = new QGridLayout(billing);
    bl->addWidget(new QLabel(QStringLiteral("Condições de Pagamento:"), billing), 0, 0);
    m_condicao = new QComboBox(billing);
    m_condicao->setObjectName(QStringLiteral("FAT_FORMA_PGTO"));
    m_condicao->setEditable(true);
    bl->addWidget(m_condicao, 0, 1);
    bl->addWidget(new QLabel(QStringLiteral("Quantidade de Parcelas:"), billing), 1, 0);
    m_parcelas = namedEdit(billing, "FAT_QTDE_PRESTACAO");
    ui::makeNumberBox(m_parcelas, QStringLiteral("Quantidade de Parcelas:"),
                      text::NumberRule{0, false});
    bl->addWidget(m_parcelas, 1, 1);
    m_check_receber = new QCheckBox(QStringLiteral("Lançar prestações no contas a receber"),
                                    billing);
    m_check_receber->setObjectName(QStringLiteral("check_receber"));
    m_check_receber->setChecked(true);
    bl->addWidget(m_check_receber, 0, 2);
    m_check_duplicata = new QCheckBox(QStringLiteral("Gerar duplicata mercantil"), billing);
    m_check_duplicata->setObjectName(QStringLiteral("check_duplicata"));
    bl->addWidget(m_check_duplicata, 1, 2);
    // `FAT_TIPO` shown: the "Tipo:" choice itself, so the two never disagree.
    m_check_avista = new QCheckBox(QStringLiteral("À Vista"), billing);
    m_check_avista->setObjectName(QStringLiteral("check_avista"));
    bl->addWidget(m_check_avista, 1, 3);
    m_grid_parcelas = new QTableWidget(0, 5, billing);
    m_grid_parcelas->setObjectName(QStringLiteral("grid_parcelas"));
    // F2 saves the invoice here as everywhere in the form; a cell is edited by typing or a
    // double click.
    m_grid_parcelas->setEditTriggers(QAbstractItemView::DoubleClicked
                                     | QAbstractItemView::SelectedClicked
                                     | QAbstractItemView::AnyKeyPressed);
    m_grid_parcelas->setHorizontalHeaderLabels(
        {QStringLiteral("Nº"), QStringLiteral("Vencimento"), QStringLiteral("Tipo"),
         QStringLiteral("Documento"), QStringLiteral("Valor-R$")});
    bl->addWidget(m_grid_parcelas, 2, 0, 1, 3);
    bl->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:"), billing), 3, 0);
    m_lsomatorio = nfLabel("lsomatorio", billing);
    bl->addWidget(m_lsomatorio, 3, 1);
    bl->addWidget(new QLabel(QStringLiteral("DIFERENÇA:"), billing), 4, 0);
    m_ldiferenca = nfLabel("ldiferenca", billing);
    bl->addWidget(m_ldiferenca, 4, 1);
    m_tabs->addTab(billing, QStringLiteral("Faturamento"));

    // 2: transport
    auto *transport = new QWidget(this);
    auto *tl = new QGridLayout(transport);
    tl->addWidget(new QLabel(QStringLiteral("TRANSPORTADOR:"), transport), 0, 0);
    m_etransportador = namedEdit(transport, "ETRANSPORTADOR");
    tl->addWidget(m_etransportador, 0, 1);
    auto *btransportador = nfButton("btransportador", QStringLiteral("..."), transport);
    tl->addWidget(btransportador, 0, 2);
    m_ltransportador = nfLabel("ltransportador", transport);
    tl->addWidget(m_ltransportador, 0, 3);
    tl->addWidget(new QLabel(QStringLiteral("0 - Emitente   1 - Destinatário   2 - Terceiros   "
                                            "9 - Sem frete"),
                             transport),
                  1, 3);
    // Row 1 + i of the grid, so that VOL_QTDE (entry 3) stands in row 4. The caption given to the
    // number box is the one that names it when its content is refused.
    for (int i = 0; i < 9; ++i) {
        if (*kTransportCaptions[i])
            tl->addWidget(new QLabel(QString::fromUtf8(kTransportCaptions[i]), transport), 1 + i,
                          0);
        QLineEdit *e = namedEdit(transport, kTransport[i].column);
        if (kTransport[i].decimals >= 0)
            ui::makeNumberBox(e, QString::fromUtf8(kTransportCaptions[i]),
                              text::NumberRule::quantity(kTransport[i].decimals));
        tl->addWidget(e, 1 + i, 1);
    }
    m_tabs->addTab(transport, QStringLiteral("Transportador/Volumes Transportados"));

    // 3: texts
    auto *texts = new QWidget(this);
    auto *xl = new QVBoxLayout(texts);
    xl->addWidget(new QLabel(QStringLiteral("Observações no corpo da Nota"), texts));
    for (int i = 9; i < 12; ++i)
        xl->addWidget(namedEdit(texts, kTransport[i].column));
    xl->addWidget(new QLabel(QStringLiteral("Informações Complementares"), texts));
    m_inf5 = new QPlainTextEdit(texts);
    m_inf5->setObjectName(QStringLiteral("INF5"));
    xl->addWidget(m_inf5);
    m_tabs->addTab(texts, QStringLiteral("Informações Complementares"));

    // 4: services
    auto *servicesPage = new QWidget(this);
    auto *sl = new QGridLayout(servicesPage);
    const QStringList heads{QStringLiteral("Código"),      QStringLiteral("Serviço"),
                            QStringLiteral("Complemento"), QStringLiteral("Qtde."),
                            QStringLiteral("Unitário"),    QStringLiteral("Total")};
    for (int c = 0; c < heads.size(); ++c)
        sl->addWidget(new QLabel(heads[c], servicesPage), 0, c);
    // Six service lines whose boxes are named by prefix and line number, OS_COD1 to OS_TOTAL6,
    // like their columns in the draft. The loops over n in the other methods rely on this.
    for (int n = 1; n <= 6; ++n) {
        const QString k = QString::number(n);
        int c = 0;
        for (const char *prefix :
             {"OS_COD", "OS_SERV", "OS_COMP", "OS_QTDE", "OS_UNIT", "OS_TOTAL"}) {
            const QByteArray name = QByteArray(prefix) + k.toLatin1();
            // Columns 1 and 5, the service's name and the line total, are filled by the form and
            // not typed.
            const bool shown = c == 1 || c == 5;
            QLineEdit *e = namedEdit(servicesPage, name.constData(), shown);
            if (c == 3)
                ui::makeNumberBox(e, QStringLiteral("Qtde. do serviço %1").arg(n),
                                  text::NumberRule::quantity());
            else if (c == 4 || c == 5)
                ui::makeNumberBox(e,
                                  (c == 4 ? QStringLiteral("Unitário do serviço %1")
                                          : QStringLiteral("Total do serviço %1"))
                                      .arg(n),
                                  text::NumberRule::amount());
            sl->addWidget(e, n, c++);
        }
        QLineEdit *code = findChild<QLineEdit *>(QStringLiteral("OS_COD") + k);
        code->setProperty(kOwnEnter, true);
        connect(code, &QLineEdit::returnPressed, this, [this, n] { serviceCodeEntered(n); });
        // Leaving a quantity or a unit price recomputes the services; the code box does so through
        // serviceCodeEntered().
        for (const char *prefix : {"OS_QTDE", "OS_UNIT"})
            connect(findChild<QLineEdit *>(QString::fromLatin1(prefix) + k),
                    &QLineEdit::editingFinished, this,
                    [this] { whileTyping([this] { serviceValuesLeft(); }); });
    }
    sl->addWidget(new QLabel(QStringLiteral("Total dos Serviços:"), servicesPage), 7, 4);
    sl->addWidget(namedEdit(servicesPage, "OS_TOTAL_GERAL", true), 7, 5);
    sl->addWidget(new QLabel(QStringLiteral("Alíquota de ISS:"), servicesPage), 8, 4);
    QLineEdit *iss = namedEdit(servicesPage, "OS_ISS");
    ui::makeNumberBox(iss, QStringLiteral("Alíquota de ISS:"), text::NumberRule::percentage());
    sl->addWidget(iss, 8, 5);
    sl->addWidget(new QLabel(QStringLiteral("Valor do ISS:"), servicesPage), 9, 4);
    sl->addWidget(namedEdit(servicesPage, "OS_TOTAL_ISS", true), 9, 5);
    // The tax is the rate's percentage of the services' total: a rate of 5 on 200,00 gives 10,00.
    // The rate goes into the draft here, not in readFields().
    connect(iss, &QLineEdit::editingFinished, this, [this, iss] {
        if (!editable())
            return;
        double rate = 0;
        try {
            rate = numberIn(iss);
        } catch (const text::NumberError &) {
            return; // "F2 | Gravar" refuses it by its caption
        }
        m_draft.setNumber(QStringLiteral("OS_ISS"), rate);
        if (m_draft.number(QStringLiteral("OS_ISS")) > 0)
            m_draft.setNumber(QStringLiteral("OS_TOTAL_ISS"),
                              m_draft.number(QStringLiteral("OS_ISS")) / 100.0
                                  * m_draft.number(QStringLiteral("OS_TOTAL_GERAL")));
        renderTotals();
    });
    m_tabs->addTab(servicesPage, QStringLiteral("Serviços"));

    // 5: complementary references
    auto *refs = new QWidget(this);
    auto *rl = new QVBoxLayout(refs);
    m_grid_ref = new QTableWidget(0, 2, refs);
    m_grid_ref->setObjectName(QStringLiteral("grid_ref"));
    m_grid_ref->setHorizontalHeaderLabels({QStringLiteral("NUMERO"), QStringLiteral("CHAVE")});
    rl->addWidget(m_grid_ref);
    auto *rb = new QHBoxLayout;
    rl->addLayout(rb);
    auto *bref_incluir = nfButton("bref_incluir", QStringLiteral("+"), refs);
    auto *bref_excluir = nfButton("bref_excluir", QStringLiteral("-"), refs);
    rb->addWidget(bref_incluir);
    rb->addWidget(bref_excluir);
    rb->addStretch();
    m_tabs->addTab(refs, QStringLiteral("NF Complementar"));

    // bottom panel
    auto *bottom = new QGridLayout;
    root->addLayout(bottom);
    // Six pairs of caption and box to a row: entry 7 (FRETE) lands in row 1, with its caption in
    // column 2 and its box in column 3.
    for (int i = 0; i < int(std::size(kTotals)); ++i) {
        const int row = i / 6, col = (i % 6) * 2;
        bottom->addWidget(new QLabel(QString::fromUtf8(kTotalCaptions[i]), this), row, col);
        const QString column = QString::fromLatin1(kTotals[i].column);
        QLineEdit *e = namedEdit(this, kTotals[i].column, !typedTotal(column));
        ui::makeNumberBox(e, QString::fromUtf8(kTotalCaptions[i]),
                          text::NumberRule::amount(kTotals[i].decimals));
        bottom->addWidget(e, row, col + 1);
        // The typed amounts change the invoice total, so leaving one of them recomputes it.
        if (typedTotal(column))
            connect(e, &QLineEdit::editingFinished, this,
                    [this] { whileTyping([this] { totalsLeft(); }); });
    }
    m_lcodigo_item = nfLabel("lcodigo_item", this);
    bottom->addWidget(m_lcodigo_item, 2, 7);

    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    m_bgravar = nfButton("bgravar", QStringLiteral("F2 | Gravar"), this);
    auto *bcancelar = nfButton("bcancelar", QStringLiteral("ESC | Cancelar"), this);
    auto *bincluir = nfButton("bincluir_item", QStringLiteral("F5 | Incluir Item"), this);
    auto *balterar = nfButton("balterar_item", QStringLiteral("F7 | Alterar Item"), this);
    auto *bexcluir = nfButton("bexcluir_item", QStringLiteral("F4 | Excluir Item"), this);
    m_bcupom = nfButton("bimportar_cupom", QStringLiteral("F8 | &Importar Cupom Fiscal"), this);
    // Hidden until something is typed in "Saída:"; keyPressEvent() lets F8 through while the
    // button is visible.
    m_bcupom->setVisible(false);
    for (QPushButton *b : {m_bgravar, bcancelar, bincluir, balterar, bexcluir, m_bcupom})
        buttons->addWidget(b);
    buttons->addStretch();

    connect(m_efilial, &QLineEdit::editingFinished, this, &Tfrmnotafiscal::filialLeft);
    connect(m_ecliente, &QLineEdit::returnPressed, this, &Tfrmnotafiscal::clienteEntered);
    // Enter also emits editingFinished while the box still has the focus. clienteEntered() deals
    // with that case, so the check for an empty customer waits until the focus has really gone.
    connect(m_ecliente, &QLineEdit::editingFinished, this, [this] {
        if (!m_ecliente->hasFocus())
            clienteLeft();
    });
    connect(m_ecfop, &QLineEdit::editingFinished, this, &Tfrmnotafiscal::cfopLeft);
    // Typing "12a3" leaves "123". textEdited comes from the user's typing and not from setText(),
    // so the correction does not call this handler again.
    connect(m_enumero, &QLineEdit::textEdited, this, [this](const QString &t) {
        QString digits;
        for (QChar ch : t)
            if (ch.isDigit())
                digits += ch;
        if (digits != t)
            m_enumero->setText(digits);
    });
    connect(m_enumero, &QLineEdit::editingFinished, this, &Tfrmnotafiscal::numeroLeft);
    connect(m_emodelo, &QLineEdit::returnPressed, this, &Tfrmnotafiscal::modeloEntered);
    connect(m_eserie, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_eserie->setText(t.toUpper()); });
    connect(m_eserie, &QLineEdit::editingFinished, this, &Tfrmnotafiscal::serieLeft);
    // Any key in "Saída:" offers the coupon import.
    connect(m_edata_saida, &QLineEdit::textEdited, this, [this] { m_bcupom->setVisible(true); });
    // Checked on leaving by the filter: a half-typed date never reaches editingFinished.
    for (ui::DateBox *box : {m_edata, m_edata_saida})
        box->installEventFilter(this);
    connect(m_cbmovimento, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { m_draft.setText(QStringLiteral("MOVIMENTO"), t); });
    connect(m_check_estoque, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.setText(QStringLiteral("BAIXA_ESTOQUE"),
                        on ? QStringLiteral("S") : QStringLiteral("N"));
    });
    connect(m_etransportador, &QLineEdit::editingFinished, this, &Tfrmnotafiscal::carrierLeft);
    connect(btransportador, &QPushButton::clicked, this, &Tfrmnotafiscal::chooseCarrier);
    // Listens to clicked, not toggled, so showAVista() can set the box without changing the
    // "Tipo:" choice back. Unchecking selects "Prazo", checking selects "Vista".
    connect(m_check_avista, &QCheckBox::clicked, this,
            [this](bool vista) { m_rtipo->setCurrentIndex(vista ? 0 : 1); });
    // FAT_TIPO is 0 for "Prazo" and 1 for the two others. The billing page belongs to "Prazo", so
    // another choice made while it is open goes back to the items.
    connect(m_rtipo, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_draft.header.insert(QStringLiteral("FAT_TIPO"), index == 1 ? 0 : 1);
        showAVista();
        if (index != 1 && m_tabs->currentIndex() == 1)
            m_tabs->setCurrentIndex(0);
    });
    // Keeps the billing page closed unless the type is "Prazo", by jumping back to page 0. The
    // Enter route of DESCONTO relies on this jump to find out whether the page could be opened.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1 && m_rtipo->currentIndex() != 1)
            m_tabs->setCurrentIndex(0);
    });
    connect(m_grid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is checked against the draft because the grid can report a row, or -1, that has
        // no item behind it.
        m_lcodigo_item->setText(
            row >= 0 && row < m_draft.items.size() ? m_draft.items[row].codproduto : QString());
    });
    connect(bref_incluir, &QPushButton::clicked, this, &Tfrmnotafiscal::addReference);
    connect(bref_excluir, &QPushButton::clicked, this, [this] {
        // Takes what was typed in the cells into the draft first; the redraw after the removal
        // would otherwise lose it.
        readReferences();
        const int row = m_grid_ref->currentRow();
        if (row >= 0 && row < m_draft.references.size()) {
            m_draft.references.removeAt(row);
            renderReferences();
        }
    });
    connect(m_bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(m_parcelas, &QLineEdit::editingFinished, this, [this] { parcelasLeft(); });
    connect(m_condicao->lineEdit(), &QLineEdit::editingFinished, this, [this] { condicaoLeft(); });
    // A condition picked from the list with the mouse plans at once, as leaving the box does.
    connect(m_condicao, &QComboBox::activated, this, [this] { condicaoLeft(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            planBeforeAnyCondition();
    });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmnotafiscal::Cancelar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmnotafiscal::incluirItem);
    connect(balterar, &QPushButton::clicked, this, &Tfrmnotafiscal::alterarItem);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmnotafiscal::excluirItem);
    connect(m_bcupom, &QPushButton::clicked, this, &Tfrmnotafiscal::importarCupom);
    installEnterAsTab(this);
    routeEnter();
}

// Fills m_enterTargets, the map from a widget to what Enter does there, which eventFilter()
// consults. Widgets without an entry keep the general Enter-as-Tab, or their own handler.
void Tfrmnotafiscal::routeEnter()
{
    // Builds an action that looks the widget up when the key is pressed. It keeps the pointer to
    // the name, so the name has to be a literal or live as long as the form.
    const auto focus = [this](const char *name) {
        return [this, name] {
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
                w->setFocus();
        };
    };
    const auto route = [this](QWidget *w, std::function<void()> to) {
        m_enterTargets.insert(w, std::move(to));
        // After the window's Enter-as-Tab, so that this filter sees the key first.
        w->installEventFilter(this);
    };
    for (const char *name : {"OS_TOTAL_GERAL", "OS_TOTAL_ISS", "OS_ISS"})
        route(moneyEdit(name), focus("bgravar"));
    route(m_grid1, focus("bgravar"));
    route(moneyEdit("DESCONTO"), [this] {
        // The new discount first, so that the instalments are planned on the new total.
        whileTyping([this] { totalsLeft(); });
        // Only asks for the billing page: the currentChanged handler of build() goes back to page
        // 0 unless the type is "Prazo", hence the check of the index right after.
        m_tabs->setCurrentIndex(1);
        if (m_tabs->currentIndex() != 1) // "Vista" or "Bonificação": no billing page
            m_bgravar->setFocus();
        else if (!m_condicao->currentText().trimmed().isEmpty())
            m_grid_parcelas->setFocus();
        else
            m_condicao->setFocus();
    });
    // Enter goes on from the last box of the transport page to the first observation on the texts
    // page.
    route(moneyEdit("PESO_LIQUIDO"), [this] {
        m_tabs->setCurrentIndex(3);
        moneyEdit("OBS1")->setFocus();
    });
    route(m_inf5, [this] {
        m_tabs->setCurrentIndex(0);
        m_bgravar->setFocus();
    });
    route(m_check_estoque, focus("check_desconto"));
    route(m_check_desconto, focus("bincluir_item"));
    route(m_check_custovenda, focus("bincluir_item"));
}

// Serves the two date boxes, hooked up in build(), and the widgets of routeEnter(). Focus events
// are observed and still passed on; a routed Enter is consumed by returning true, so neither the
// widget nor the Enter-as-Tab filter acts on it as well.
bool Tfrmnotafiscal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_edata || watched == m_edata_saida)) {
        // Entering a date of a new invoice proposes today; entering "Saída:" stamps the time.
        auto *box = static_cast<ui::DateBox *>(watched);
        if (m_draft.isNew && box->isBlank())
            box->setDate(QDate::currentDate());
        // Stamped each time the box is entered, on a stored invoice too; readFields() then puts
        // the shown time into HORA.
        if (box == m_edata_saida)
            m_ehora->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    } else if (event->type() == QEvent::FocusOut
               && (watched == m_edata || watched == m_edata_saida)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving for another window or a popup is not leaving the field.
        if (!m_closing && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason) {
            auto *box = static_cast<ui::DateBox *>(watched);
            // Queued, so that the focus change is finished before a warning can open and pull the
            // focus back. By then the box may have the focus again or the form may be closing, so
            // both are tested once more. With `this` as the context, the call is dropped if the
            // form is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this, box] {
                    if (!m_closing && !box->hasFocus())
                        dateLeft(box);
                },
                Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Enter still breaks a line of the complementary texts.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            const auto target = m_enterTargets.constFind(watched);
            if (target != m_enterTargets.constEnd()) {
                (*target)();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks one date box and puts a valid date into DATA or DATA_SAIDA. A blank box passes without
// touching the draft; readFields() is what stores an empty date. On false the user has been warned
// and the focus is back in the box.
bool Tfrmnotafiscal::dateLeft(ui::DateBox *box)
{
    if (box->isBlank())
        return true;
    // Starts out invalid, so text that throws DateError and a date that comes back invalid meet
    // the same refusal.
    QDate typed;
    try {
        typed = box->date();
    } catch (const text::DateError &) {
        // No date: refused just below as "Data Inválida".
    }
    if (!typed.isValid()) {
        dialogs::warning(kNfAtencao, QStringLiteral("Data Inválida"));
        box->setFocus();
        return false;
    }
    m_draft.header.insert(box == m_edata ? QStringLiteral("DATA") : QStringLiteral("DATA_SAIDA"),
                          typed);
    return true;
}

// The date in the box counts before it has been left or saved; text that is no valid date falls
// back on the draft's DATA.
QDate Tfrmnotafiscal::issueDate() const
{
    try {
        const QDate typed = m_edata->date();
        if (typed.isValid())
            return typed;
    } catch (const text::DateError &) {
        // Still no date typed (leaving the box says so): the draft's stands meanwhile.
    }
    return m_draft.header.value(QStringLiteral("DATA")).toDate();
}

// Looks a code up once for each form and remembers the answer, an unknown code as an empty text.
// renderItems() asks for every row at each redraw, which without the map would mean one query a
// row each time.
QString Tfrmnotafiscal::cstDescription(const QString &cst)
{
    // The register holds origin and situation ("060"); a wider code ("060rep") is read by them.
    const QString code = cst.trimmed().left(3);
    if (code.isEmpty())
        return {};
    auto known = m_cstDescriptions.constFind(code);
    if (known == m_cstDescriptions.constEnd())
        known = m_cstDescriptions.insert(
            code,
            LegacyInvoiceReads(m_services.modulo.Conexao).taxSituation(code).value_or(QString()));
    return *known;
}

// Runs once, after build(). The branch is set first because setBranch() puts a new invoice's
// number into the draft, which fillFields() then shows with the rest of the header.
void Tfrmnotafiscal::prepare()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const LegacyInvoiceReads reads(modulo.Conexao);
    LegacyInvoiceDraft &d = m_draft;
    // The stock choice is open on a new invoice only; for a stored one the box is locked and
    // readFields() leaves BAIXA_ESTOQUE as it was.
    m_check_estoque->setEnabled(d.isNew);
    if (d.isNew) {
        d.setText(QStringLiteral("BAIXA_ESTOQUE"),
                  reads.stockOnExit() ? QStringLiteral("S") : QStringLiteral("N"));
        d.header.insert(QStringLiteral("DATA"), QDate::currentDate());
        // The current row of the shared branch dataset is preferred; when that gives no code, the
        // first branch from the database is used.
        QString first;
        if (modulo.qrFilial && modulo.qrFilial->isOpen() && !modulo.qrFilial->isEmpty())
            first = modulo.qrFilial->field(QStringLiteral("CODIGO")).asString().trimmed();
        if (first.isEmpty())
            first = reads.firstBranch();
        setBranch(first);
    } else {
        setBranch(d.text(QStringLiteral("CODFILIAL")));
        if (!d.text(QStringLiteral("CODCLIENTE")).isEmpty())
            setCustomerShown(d.text(QStringLiteral("CODCLIENTE")));
        if (!d.text(QStringLiteral("CFOP")).isEmpty())
            m_lnatureza->setText(reads.nature(d.text(QStringLiteral("CFOP"))));
    }
    fillFields();
    renderItems();
    renderReferences();
    for (const QString &condition : receivables::conditionNames(modulo.Conexao))
        m_condicao->addItem(condition.trimmed());
    // Set after the list is filled, because the first entry added to an empty combo box becomes
    // its current text. Setting it by code does not emit activated, so no planning starts here.
    m_condicao->setCurrentText(d.text(QStringLiteral("FAT_FORMA_PGTO")));
    m_parcelas->setText(d.text(QStringLiteral("FAT_QTDE_PRESTACAO")));
    renderInstalments();
    m_tabs->setCurrentIndex(0);
    // Opened to print: nothing to save; the print runs once the form is shown.
    if (vopcao_nfs == 3 && !d.isNew)
        m_bgravar->setEnabled(false);
    m_efilial->setFocus();
}

// Copies the draft's header into the widgets, the reverse of readFields(). It overwrites what the
// boxes hold, so typed values must be in the draft before it is called again, as importarCupom()
// does.
void Tfrmnotafiscal::fillFields()
{
    const LegacyInvoiceDraft &d = m_draft;
    const auto t = [&d](const char *c) { return d.text(QString::fromLatin1(c)); };
    m_efilial->setText(t("CODFILIAL"));
    m_ecliente->setText(t("CODCLIENTE"));
    m_cbmovimento->setCurrentText(t("MOVIMENTO").isEmpty() ? QStringLiteral("S") : t("MOVIMENTO"));
    m_ecfop->setText(t("CFOP"));
    m_enumero->setText(t("NUMERO"));
    m_emodelo->setText(t("MODELO_NF"));
    m_eespecie->setText(especieOf(t("MODELO_NF")).toString().trimmed());
    m_eserie->setText(t("SERIE_NF"));
    m_edata->setDate(d.header.value(QStringLiteral("DATA")).toDate());
    {
        const QSignalBlocker keep(m_edata_saida);
        const QDate saida = d.header.value(QStringLiteral("DATA_SAIDA")).toDate();
        // A draft without an exit date shows today's, and readFields() will then store the date
        // shown.
        m_edata_saida->setDate(saida.isValid() ? saida : QDate::currentDate());
    }
    m_ehora->setText(t("HORA"));
    m_check_estoque->setChecked(t("BAIXA_ESTOQUE") == QLatin1String("S"));
    m_check_desconto->setChecked(t("SIT") == QLatin1String("S"));
    m_check_custovenda->setChecked(t("CUSTO_VENDA") == QLatin1String("C"));
    const QString op = t("OPERACAO");
    {
        // Without the blocker the change handler would write FAT_TIPO from the new index and could
        // switch the page. As it stays quiet, showAVista() is called by hand below.
        const QSignalBlocker keep(m_rtipo);
        // "P" selects 1 and "B" selects 2; any other text, "V" and empty included, selects 0.
        m_rtipo->setCurrentIndex(op == QLatin1String("P") ? 1 : op == QLatin1String("B") ? 2 : 0);
    }
    showAVista();
    m_rintegracao->setCurrentIndex(d.header.value(QStringLiteral("INTEGRACAO")).toInt() == 1 ? 1
                                                                                             : 0);
    // Kept within the four entries: a stored 7 would select entry 3 instead of none.
    m_cbfinalidade->setCurrentIndex(
        qBound(0, d.header.value(QStringLiteral("TIPO_FINALIDADE")).toInt(), 3));
    const int pres = d.header.value(QStringLiteral("INDPRES")).toInt();
    // The stored 9 is the entry at position 6; other values are held between 0 and 5.
    m_cbpresenca->setCurrentIndex(pres == 9 ? 6 : qBound(0, pres, 5));
    const bool cancelled = t("SITUACAO_A") == QLatin1String("C");
    m_lsit->setText(cancelled ? QStringLiteral("CANCELADA") : QStringLiteral("ATIVA"));
    m_lsit->setStyleSheet(cancelled ? QStringLiteral("color: red")
                                    : QStringLiteral("color: blue"));
    m_etransportador->setText(t("CODTRANSPORTADOR"));
    for (const BoundEdit &b : kTransport) {
        QLineEdit *e = moneyEdit(b.column);
        const QString column = QString::fromLatin1(b.column);
        // Text columns are shown as they are, numbers with their own decimals: a gross weight of
        // 12.5 appears as "12,500".
        e->setText(b.decimals < 0 ? d.text(column) : nfDecimal(d.number(column), b.decimals));
    }
    m_inf5->setPlainText(t("INF5"));
    // The line totals are missing here because renderTotals(), called at the end, shows them.
    for (int n = 1; n <= 6; ++n) {
        const QString k = QString::number(n);
        for (const char *c : {"OS_COD", "OS_SERV", "OS_COMP"})
            moneyEdit((QByteArray(c) + k.toLatin1()).constData())
                ->setText(d.text(QString::fromLatin1(c) + k));
        for (const char *c : {"OS_QTDE", "OS_UNIT"})
            moneyEdit((QByteArray(c) + k.toLatin1()).constData())
                ->setText(money2(d.number(QString::fromLatin1(c) + k)));
    }
    moneyEdit("OS_ISS")->setText(money2(d.number(QStringLiteral("OS_ISS"))));
    renderTotals();
}

// Rewrites all amounts from the draft, the four typed ones and the service totals too. A typed
// amount that is not yet in the draft is lost here, so totalsLeft() and serviceValuesLeft() read
// the boxes before they call this.
void Tfrmnotafiscal::renderTotals()
{
    for (const BoundEdit &b : kTotals) {
        const QString column = QString::fromLatin1(b.column);
        moneyEdit(b.column)->setText(b.decimals == 0
                                         ? QString::number(m_draft.header.value(column).toInt())
                                         : money2(m_draft.number(column)));
    }
    for (int n = 1; n <= 6; ++n)
        moneyEdit(("OS_TOTAL" + QByteArray::number(n)).constData())
            ->setText(money2(m_draft.number(QStringLiteral("OS_TOTAL") + QString::number(n))));
    moneyEdit("OS_TOTAL_GERAL")->setText(money2(m_draft.number(QStringLiteral("OS_TOTAL_GERAL"))));
    moneyEdit("OS_TOTAL_ISS")->setText(money2(m_draft.number(QStringLiteral("OS_TOTAL_ISS"))));
}

// Takes the widgets that have no leave handler of their own, plus the dates. Branch, customer,
// CFOP, number, model, carrier, typed totals and service amounts are not read here; their handlers
// put them into the draft. False means that a box was refused and the caller has to stop.
bool Tfrmnotafiscal::readFields()
{
    // A box that holds no number is refused by its caption and nothing is taken.
    if (!ui::checkNumberBoxes(this))
        return false;
    LegacyInvoiceDraft &d = m_draft;
    const auto set = [&d](const char *c, const QVariant &v) {
        d.header.insert(QString::fromLatin1(c), v);
    };
    set("MOVIMENTO", m_cbmovimento->currentText());
    set("SERIE_NF", m_eserie->text().trimmed());
    // A wrong date stops the reading with its warning already shown. A blank box passes, and an
    // empty date is stored below.
    for (ui::DateBox *box : {m_edata, m_edata_saida})
        if (!dateLeft(box))
            return false;
    set("DATA", m_edata->isBlank() ? QDate() : m_edata->date());
    set("DATA_SAIDA", m_edata_saida->isBlank() ? QDate() : m_edata_saida->date());
    set("HORA", m_ehora->text());
    // Locked on a stored invoice, whose stock choice must stay the one it was saved with.
    if (m_check_estoque->isEnabled())
        set("BAIXA_ESTOQUE",
            m_check_estoque->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    set("SIT", m_check_desconto->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    set("CUSTO_VENDA",
        m_check_custovenda->isChecked() ? QStringLiteral("C") : QStringLiteral("V"));
    set("OPERACAO", QStringList{QStringLiteral("V"), QStringLiteral("P"),
                                QStringLiteral("B")}[qMax(0, m_rtipo->currentIndex())]);
    set("INTEGRACAO", m_rintegracao->currentIndex());
    set("TIPO_FINALIDADE", m_cbfinalidade->currentIndex());
    set("INDPRES", m_cbpresenca->currentIndex() == 6 ? 9 : m_cbpresenca->currentIndex());
    for (const BoundEdit &b : kTransport) {
        const QString column = QString::fromLatin1(b.column);
        // Text that is no integer also becomes 0, since toInt() returns 0 when it fails.
        if (column == QLatin1String("FRETE_CONTA")) {
            // An integer column: an empty box is 0, as Firebird stored it; MariaDB refuses
            // an empty text there.
            d.header.insert(column, moneyEdit(b.column)->text().trimmed().toInt());
        } else if (b.decimals < 0) {
            d.setText(column, moneyEdit(b.column)->text().trimmed());
        } else {
            // checkNumberBoxes() has already accepted these boxes at the top of the method.
            d.setNumber(column, numberIn(moneyEdit(b.column)));
        }
    }
    set("INF5", m_inf5->toPlainText());
    // Of the service lines only the complement is taken here; the code, quantity and unit price
    // were stored when they were entered or left.
    for (int n = 1; n <= 6; ++n) {
        const QString k = QString::number(n);
        set(("OS_COMP" + k.toLatin1()).constData(),
            moneyEdit(("OS_COMP" + k.toLatin1()).constData())->text());
    }
    readReferences();
    return true;
}

// Draws the grid again from the draft, with grid row r standing for items[r]; currentItem() and
// the item editor depend on that match. It ends with renderTotals(), so callers need not refresh
// the amounts themselves.
void Tfrmnotafiscal::renderItems()
{
    // Read before the row count changes, as shrinking the grid can move the current row.
    const int keep = m_grid1->currentRow();
    m_grid1->setRowCount(int(m_draft.items.size()));
    for (int r = 0; r < m_draft.items.size(); ++r) {
        const InvoiceItem &i = m_draft.items[r];
        // In the order of the column headings set in build(); a column added there needs its text
        // here.
        const QStringList texts{QString::number(i.item),
                                i.codproduto,
                                i.produto,
                                i.cst,
                                cstDescription(i.cst),
                                i.cfop,
                                nfDecimal(i.qtde, 3),
                                nfDecimal(i.pesoBruto, 3),
                                nfDecimal(i.unitario, 4),
                                money2(i.subtotal),
                                money2(i.desconto),
                                money2(i.total),
                                money2(i.icms),
                                money2(i.ipi)};
        // The table owns the items it is given and deletes the ones they replace.
        for (int c = 0; c < texts.size(); ++c)
            m_grid1->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    // Keeps the selection where it was: with the last of five rows deleted, the kept row 4 becomes
    // 3. Without a selection (-1) the first row is taken.
    if (!m_draft.items.isEmpty())
        m_grid1->setCurrentCell(qBound(0, keep, int(m_draft.items.size()) - 1), 0);
    renderTotals();
}

// The index into m_draft.items of the selected row, or -1 when no item is selected; callers test
// for -1 before using it.
int Tfrmnotafiscal::currentItem() const
{
    const int row = m_grid1->currentRow();
    return row >= 0 && row < m_draft.items.size() ? row : -1;
}

void Tfrmnotafiscal::setCurrentItem(int row)
{
    m_grid1->setCurrentCell(row, 0);
}

// --- header -----------------------------------------------------------------------------

void Tfrmnotafiscal::setBranch(const QString &codigo)
{
    // An unknown code changes nothing, neither the draft nor the boxes.
    const BranchInfo branch = readBranch(m_services.modulo.Conexao, codigo);
    if (!branch.found)
        return;
    m_draft.setText(QStringLiteral("CODFILIAL"), branch.codigo);
    m_efilial->setText(branch.codigo);
    m_lfilial->setText(branch.nome);
    m_edit3->setText(branch.uf);
    // The proposed number depends on the branch, so changing the branch of a new invoice replaces
    // the number shown, even a typed one. A stored invoice keeps its number.
    if (m_draft.isNew) {
        const QString numero = InvoiceNumbering(m_services.modulo.Conexao).proposal(branch.codigo);
        m_draft.setText(QStringLiteral("NUMERO"), numero);
        m_enumero->setText(numero);
    }
}

// The picker returns no code: the choice is the row on which the shared branch dataset stands when
// open() returns.
void Tfrmnotafiscal::chooseBranch()
{
    if (!m_services.forms)
        return;
    m_services.forms->open(QStringLiteral("Tfrmloc_filial"), this);
    db::Dataset *filial = m_services.modulo.qrFilial;
    if (filial && filial->isOpen() && !filial->isEmpty())
        setBranch(filial->field(QStringLiteral("CODIGO")).asString().trimmed());
    m_ecliente->setFocus();
}

// An empty or unknown code opens the picker; a short one is padded first, so that "1" looks for
// "000001".
void Tfrmnotafiscal::filialLeft()
{
    if (!editable())
        return;
    const QString typed = m_efilial->text().trimmed();
    if (typed.isEmpty()) {
        chooseBranch();
        return;
    }
    const QString codigo = zeroFilled(typed, 6);
    db::Dataset *filial = m_services.modulo.qrFilial;
    // Searches the shared dataset when it is open and asks the database otherwise.
    const bool found = filial && filial->isOpen()
                           ? ui::Locregistro(*filial, codigo, QStringLiteral("CODIGO"))
                           : readBranch(m_services.modulo.Conexao, codigo).found;
    if (!found) {
        chooseBranch();
        return;
    }
    setBranch(codigo);
}

// Refreshes the labels and leaves the draft alone. A code that finds no customer leaves the labels
// as they were.
void Tfrmnotafiscal::setCustomerShown(const QString &codigo)
{
    if (const auto c = LegacyInvoiceReads(m_services.modulo.Conexao).customer(codigo))
        showCustomer(*c);
}

// Edit4, the customer's state, is more than a display: cfopLeft() compares it with the branch's
// state in Edit3, and alterarItem() refuses to open the editor while it is empty.
void Tfrmnotafiscal::showCustomer(const LegacyCustomer &c)
{
    m_lcliente->setText(c.nome);
    m_lcpf->setText(c.cpf);
    m_lrg->setText(c.rg);
    m_lendereco->setText(c.endereco);
    m_edit4->setText(c.uf);
}

void Tfrmnotafiscal::chooseCustomer()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Cleared first because the look-up windows share this field: a value left by an earlier one
    // would pass for a choice. Empty afterwards means that nothing was chosen.
    modulo.loc_retorno1.clear();
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty())
        return;
    m_draft.setText(QStringLiteral("CODCLIENTE"), chosen);
    m_ecliente->setText(chosen);
    setCustomerShown(chosen);
    m_cbmovimento->setFocus();
}

// Handles Enter in the customer box; the focus moves on to the movement when the customer passes.
// An empty box pads to "000000" and opens the picker. An unknown customer is cleared from box and
// draft, one without a state is refused, and one without CPF/CNPJ or RG/IE needs a Yes.
void Tfrmnotafiscal::clienteEntered()
{
    if (!editable())
        return;
    const QString codigo = zeroFilled(m_ecliente->text(), 6);
    m_draft.setText(QStringLiteral("CODCLIENTE"), codigo);
    m_ecliente->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        chooseCustomer();
        return;
    }
    const std::optional<LegacyCustomer> c
        = LegacyInvoiceReads(m_services.modulo.Conexao).customer(codigo);
    if (!c) {
        dialogs::information(kNfAviso, QStringLiteral("Cliente não cadastrado!"));
        m_ecliente->clear();
        m_draft.setText(QStringLiteral("CODCLIENTE"), QString());
        m_ecliente->setFocus();
        return;
    }
    showCustomer(*c);
    if (c->uf.isEmpty()) {
        dialogs::error(kNfErro, QStringLiteral("Não Informado o Estado do Cliente, Verifique!"));
        m_ecliente->setFocus();
        return;
    }
    if ((c->cpf.isEmpty() || c->rg.isEmpty())
        && dialogs::question(kNfAviso,
                             QStringLiteral("Dados de Cliente Inconsistente, Deseja "
                                            "Continuar?"),
                             dialogs::Button::Yes | dialogs::Button::No)
               != dialogs::Button::Yes) {
        m_ecliente->setFocus();
        return;
    }
    m_cbmovimento->setFocus();
}

// Checks for emptiness only; the code itself is looked up on Enter. It stays silent while the form
// is not yet visible or is closing, when losing the focus says nothing about the user's intent.
bool Tfrmnotafiscal::clienteLeft()
{
    if (m_ecliente->text().trimmed().isEmpty() && isVisible() && !m_closing) {
        dialogs::warning(kNfAtencao, QStringLiteral("Favor Informar o Cliente!"));
        m_ecliente->setFocus();
        return false;
    }
    return true;
}

// Looks the code up among exits or entries, as the movement box says, so the same CFOP can be
// found for "S" and not for "E". On success its four notes replace INF1 to INF4, with obs[0] going
// to INF1; on false nothing has changed.
bool Tfrmnotafiscal::takeCfop(const QString &cfop)
{
    const std::optional<LegacyOperation> op = LegacyInvoiceReads(m_services.modulo.Conexao)
                                                  .operation(cfop, m_cbmovimento->currentText()
                                                                       == QLatin1String("S"));
    if (!op)
        return false;
    for (int i = 1; i <= 4; ++i)
        m_draft.setText(QStringLiteral("INF") + QString::number(i), op->obs[i - 1]);
    m_draft.setText(QStringLiteral("CFOP"), op->cfop);
    m_ecfop->setText(m_draft.text(QStringLiteral("CFOP")));
    m_lnatureza->setText(op->natureza);
    return true;
}

// A CFOP beginning with 5 is for customers in the branch's own state, one beginning with 6 for
// those in another. With SP and SP, 6102 is refused; with SP and RJ, 5102 is. Other first digits
// pass this test and go on to the look-up. An empty box opens the picker and returns false,
// whatever is chosen there.
bool Tfrmnotafiscal::cfopLeft()
{
    if (m_closing)
        return true;
    const QString cfop = m_ecfop->text().trimmed();
    const bool sameState = m_edit3->text().trimmed() == m_edit4->text().trimmed();
    QString refusal;
    if (sameState && cfop.startsWith(QLatin1Char('6')))
        refusal = QStringLiteral("CFOP Invalido para essa Operação com Clientes de Dentro do "
                                 "Estado!");
    else if (!sameState && cfop.startsWith(QLatin1Char('5')))
        refusal = QStringLiteral("CFOP Invalido para essa Operação com Clientes de Fora do "
                                 "Estado!");
    if (!refusal.isEmpty()) {
        dialogs::warning(kNfAtencao, refusal);
        m_ecfop->setFocus();
        return false;
    }
    if (!editable())
        return true;
    if (cfop.isEmpty()) {
        chooseCfop();
        return false;
    }
    if (!takeCfop(cfop)) {
        dialogs::error(kNfErro, QStringLiteral("CFOP não encontrado!"));
        m_ecfop->setFocus();
        return false;
    }
    m_enumero->setFocus();
    return true;
}

void Tfrmnotafiscal::chooseCfop()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // The movement travels to the picker as a piece of an SQL condition: " = 2" for exits, " = 1"
    // for entries.
    modulo.loc_sql = m_cbmovimento->currentText() == QLatin1String("S") ? QStringLiteral(" = 2")
                                                                        : QStringLiteral(" = 1");
    modulo.loc_retorno1.clear();
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmxloc_cfop"), this);
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty()) {
        dialogs::error(kNfErro, QStringLiteral("CFOP Não Informado!"));
        return;
    }
    takeCfop(chosen);
}

// Pads the number, refuses zero and, on a new invoice, asks before a number already in use is
// taken. The question's default is No, and anything but Yes cancels the whole form, not just the
// number.
bool Tfrmnotafiscal::numeroLeft()
{
    if (m_closing)
        return true;
    if (editable()) {
        const QString numero = zeroFilled(m_enumero->text(), 6);
        m_enumero->setText(numero);
        m_draft.setText(QStringLiteral("NUMERO"), numero);
    }
    // Read again from the box: when the invoice is not editable, the padding above was skipped.
    const QString numero = m_enumero->text().trimmed();
    if (numero == QLatin1String("000000")) {
        dialogs::warning(kNfAtencao, QStringLiteral("Favor informar um número válido!"));
        m_enumero->setFocus();
        return false;
    }
    // A stored invoice would find its own number in use, so the count is made for new ones alone.
    if (!m_draft.isNew)
        return true;
    if (LegacyInvoiceReads(m_services.modulo.Conexao).invoicesNumbered(numero) > 0
        && dialogs::question(kNfAtencao,
                             QStringLiteral("Existe uma nota fiscal já emitida com este número! "
                                            "Deseja prosseguir?"),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               != dialogs::Button::Yes) {
        Cancelar();
        return false;
    }
    return true;
}

// The species is the model's abbreviation, looked up: the header has no column for it.
QVariant Tfrmnotafiscal::especieOf(const QString &modelo) const
{
    return fiscalModelKind(m_services.modulo, modelo);
}

// Stores the chosen model and shows its species beside it; an empty answer leaves the model as it
// was.
void Tfrmnotafiscal::chooseModel()
{
    const QString chosen = chooseFiscalModel(m_services.modulo, m_services.forms, this);
    if (chosen.isEmpty())
        return;
    m_draft.setText(QStringLiteral("MODELO_NF"), chosen);
    m_emodelo->setText(chosen);
    m_eespecie->setText(especieOf(chosen).toString().trimmed());
    m_eserie->setFocus();
}

// Pads to two digits, "1" becoming "01", and stores the code before the look-up. An empty box or
// "00" opens the picker.
void Tfrmnotafiscal::modeloEntered()
{
    if (!editable())
        return;
    const QString codigo = zeroFilled(m_emodelo->text(), 2);
    m_draft.setText(QStringLiteral("MODELO_NF"), codigo);
    m_emodelo->setText(codigo);
    if (codigo == QLatin1String("00")) {
        chooseModel();
        return;
    }
    const QVariant sigla = especieOf(codigo);
    // An invalid QVariant means that the model does not exist, which is different from one with an
    // empty abbreviation.
    if (!sigla.isValid()) {
        dialogs::information(kNfAviso, QStringLiteral("Modelo não cadastrado!"));
        m_emodelo->selectAll();
        m_emodelo->setFocus();
        chooseModel();
        return;
    }
    m_eespecie->setText(sigla.toString().trimmed());
    m_eserie->setFocus();
}

// Refuses exactly "0"; an empty series passes and is stored as empty. On success the focus goes to
// the issue date.
bool Tfrmnotafiscal::serieLeft()
{
    if (m_closing)
        return true;
    if (m_eserie->text().trimmed() == QLatin1String("0")) {
        dialogs::warning(kNfAtencao, QStringLiteral("Série Inválida, Verifique..."));
        m_eserie->setFocus();
        return false;
    }
    m_draft.setText(QStringLiteral("SERIE_NF"), m_eserie->text().trimmed());
    m_edata->setFocus();
    return true;
}

void Tfrmnotafiscal::chooseCarrier()
{
    if (!m_services.forms)
        return;
    m_services.forms->open(QStringLiteral("Tfrmloc_transportador"), this);
    // As with the branch, the choice is the row on which the shared dataset stands after the
    // picker has closed.
    db::Dataset &carrier = m_services.modulo.dataset(QStringLiteral("qrtransportador"));
    if (!carrier.isOpen() || carrier.isEmpty())
        return;
    m_draft.setText(QStringLiteral("CODTRANSPORTADOR"),
                    carrier.field(QStringLiteral("CODIGO")).asString().trimmed());
    m_etransportador->setText(m_draft.text(QStringLiteral("CODTRANSPORTADOR")));
    m_ltransportador->setText(carrier.field(QStringLiteral("NOME")).asString().trimmed());
    // Plate and state go into the boxes alone; readFields() takes them into the draft later,
    // together with any correction typed over them.
    moneyEdit("PLACA")->setText(carrier.field(QStringLiteral("PLACA")).asString().trimmed());
    moneyEdit("PLACA_UF")->setText(carrier.field(QStringLiteral("UFPLACA")).asString().trimmed());
    moneyEdit("FRETE_CONTA")->setFocus();
}

// An empty box becomes "000000", which is stored and stands for no carrier. A code that the
// dataset does not find, or a dataset that is not open, leads to the picker.
void Tfrmnotafiscal::carrierLeft()
{
    if (!editable() || m_closing)
        return;
    const QString codigo = zeroFilled(m_etransportador->text(), 6);
    m_etransportador->setText(codigo);
    m_draft.setText(QStringLiteral("CODTRANSPORTADOR"), codigo);
    if (codigo == QLatin1String("000000"))
        return;
    db::Dataset &carrier = m_services.modulo.dataset(QStringLiteral("qrtransportador"));
    if (!carrier.isOpen() || !ui::Locregistro(carrier, codigo, QStringLiteral("CODIGO")))
        return chooseCarrier();
    // Locregistro() has left the dataset on the carrier found, so its fields can be read directly.
    m_ltransportador->setText(carrier.field(QStringLiteral("NOME")).asString().trimmed());
    moneyEdit("PLACA")->setText(carrier.field(QStringLiteral("PLACA")).asString().trimmed());
    moneyEdit("PLACA_UF")->setText(carrier.field(QStringLiteral("UFPLACA")).asString().trimmed());
}

// Reads the four typed amounts, has the draft work out the total again and shows the result.
// numberIn() throws NumberError for text that is no number and this method does not catch it,
// which is why build() and routeEnter() call it inside whileTyping().
void Tfrmnotafiscal::totalsLeft()
{
    if (!editable())
        return;
    for (const char *c : {"FRETE", "SEGURO", "OUTRAS_DESPESAS", "DESCONTO"})
        m_draft.setNumber(QString::fromLatin1(c), numberIn(moneyEdit(c)));
    m_draft.recomputeTotal();
    renderTotals();
}

// --- services and references ---------------------------------------------------------------

void Tfrmnotafiscal::serviceCodeEntered(int n)
{
    // Enter in a service code: an empty box asks the picker first, and leaving that without a
    // choice changes nothing. A service that is found replaces the whole line, with quantity 1 and
    // an empty complement.
    if (!editable())
        return;
    const QString k = QString::number(n);
    QLineEdit *code = findChild<QLineEdit *>(QStringLiteral("OS_COD") + k);
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (code->text().trimmed().isEmpty()) {
        modulo.loc_retorno1.clear();
        if (m_services.forms)
            m_services.forms->open(QStringLiteral("Tfrmxloc_servico"), this);
        code->setText(modulo.loc_retorno1.trimmed());
        if (code->text().isEmpty())
            return;
    }
    const QString codigo = zeroFilled(code->text(), 6);
    const std::optional<LegacyService> service
        = LegacyInvoiceReads(modulo.Conexao).service(codigo);
    if (!service) {
        dialogs::question(kNfErro, QStringLiteral("Serviço não encontrado!"),
                          dialogs::Button::Yes | dialogs::Button::No);
        // An unknown code is put back to the one the draft holds, so that box and draft agree
        // again.
        code->setText(m_draft.text(QStringLiteral("OS_COD") + k));
        code->setFocus();
        return;
    }
    code->setText(codigo);
    m_draft.setText(QStringLiteral("OS_COD") + k, codigo);
    m_draft.setText(QStringLiteral("OS_SERV") + k, service->servico);
    m_draft.setText(QStringLiteral("OS_COMP") + k, QString());
    m_draft.setNumber(QStringLiteral("OS_UNIT") + k, service->valor);
    m_draft.setNumber(QStringLiteral("OS_QTDE") + k, 1);
    findChild<QLineEdit *>(QStringLiteral("OS_SERV") + k)
        ->setText(m_draft.text(QStringLiteral("OS_SERV") + k));
    findChild<QLineEdit *>(QStringLiteral("OS_COMP") + k)->clear();
    // The boxes are filled as well as the draft because serviceValuesLeft(), called next, reads
    // quantity and unit price from the boxes. Old texts left there would overwrite the values just
    // set.
    findChild<QLineEdit *>(QStringLiteral("OS_QTDE") + k)->setText(money2(1));
    findChild<QLineEdit *>(QStringLiteral("OS_UNIT") + k)->setText(money2(service->valor));
    serviceValuesLeft();
    findChild<QLineEdit *>(QStringLiteral("OS_COMP") + k)->setFocus();
}

void Tfrmnotafiscal::serviceValuesLeft()
{
    if (!editable())
        return;
    // Reads all six lines, not just the one that was left, since recomputeServices() works on the
    // whole draft.
    for (int n = 1; n <= 6; ++n) {
        const QString k = QString::number(n);
        m_draft.setNumber(QStringLiteral("OS_QTDE") + k,
                          numberIn(findChild<QLineEdit *>(QStringLiteral("OS_QTDE") + k)));
        m_draft.setNumber(QStringLiteral("OS_UNIT") + k,
                          numberIn(findChild<QLineEdit *>(QStringLiteral("OS_UNIT") + k)));
    }
    m_draft.recomputeServices();
    renderTotals();
}

void Tfrmnotafiscal::renderReferences()
{
    // Draws the cells again from the draft, with row r for references[r]. Text typed since the
    // last readReferences() is lost, so the methods that add or remove a row call that first.
    m_grid_ref->setRowCount(int(m_draft.references.size()));
    for (int r = 0; r < m_draft.references.size(); ++r) {
        m_grid_ref->setItem(r, 0, new QTableWidgetItem(m_draft.references[r].numero));
        m_grid_ref->setItem(r, 1, new QTableWidgetItem(m_draft.references[r].chave));
    }
}

void Tfrmnotafiscal::readReferences()
{
    // Takes number and key from the cells and leaves the rest of the reference alone. Both bounds
    // are tested, so rows without a counterpart in the draft are ignored.
    for (int r = 0; r < m_grid_ref->rowCount() && r < m_draft.references.size(); ++r) {
        const auto cell = [this, r](int c) {
            // A cell that has not been filled has no item, and item() returns null for it; it
            // counts as empty.
            return m_grid_ref->item(r, c) ? m_grid_ref->item(r, c)->text().trimmed() : QString();
        };
        m_draft.references[r].numero = cell(0);
        m_draft.references[r].chave = cell(1);
    }
}

void Tfrmnotafiscal::addReference()
{
    if (!editable())
        return;
    readReferences();
    // The reference takes its code from the counter as soon as the row is added, before its number
    // and key are typed.
    m_draft.references << LegacyReference{
        m_services.modulo.codifica(InvoiceStore::kReferenceCounter), QString(), QString()};
    renderReferences();
    m_grid_ref->setCurrentCell(int(m_draft.references.size()) - 1, 0);
}

// --- items ---------------------------------------------------------------------------------

void Tfrmnotafiscal::incluirItem()
{
    if (!editable())
        return;
    // The editor works on this form's draft, so the header has to be read into it first; a refused
    // box stops here.
    if (!readFields())
        return;
    bool again = true;
    while (again) {
        // A new editor for each pass, with -1 for a new item. It opens again as long as the editor
        // asks for another item through repete_item_notafiscal.
        TfrmNotaFiscal_Item2 editor(*this, -1, this);
        m_services.run(editor);
        again = editor.repete_item_notafiscal;
        // item_notafiscal() runs one ahead of the count: when it gives 4, ITENS becomes 3.
        m_draft.header.insert(QStringLiteral("ITENS"), item_notafiscal() - 1);
        renderItems();
    }
    if (!m_draft.items.isEmpty())
        m_grid1->setCurrentCell(int(m_draft.items.size()) - 1, 0);
}

void Tfrmnotafiscal::alterarItem()
{
    const int row = currentItem();
    if (!editable() || row < 0)
        return;
    // An item is not edited while the customer's state is unknown; the focus goes back to the
    // customer, where Enter fills the state in.
    if (m_edit4->text().trimmed().isEmpty()) {
        dialogs::warning(kNfAtencao,
                         QStringLiteral("Informação do Estado do Cliente Inválido..."));
        m_ecliente->setFocus();
        return;
    }
    if (!readFields())
        return;
    // The row is the index into m_draft.items, which holds as long as grid and draft have the same
    // order.
    TfrmNotaFiscal_Item2 editor(*this, row, this);
    m_services.run(editor);
    renderItems();
    m_grid1->setCurrentCell(row, 0);
    m_grid1->setFocus();
}

void Tfrmnotafiscal::excluirItem()
{
    const int row = currentItem();
    if (!editable() || row < 0)
        return;
    // The emptiness test has to come first, because calling an empty std::function throws. Without
    // an authorisation service nobody can delete an item.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Excluir produto NF"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    m_draft.removeItem(row);
    renderItems();
    m_grid1->setFocus();
}

void Tfrmnotafiscal::importarCupom()
{
    // The import needs a branch and a customer, and "000000" counts as none for both.
    const QString filial = m_efilial->text().trimmed();
    if (filial.isEmpty() || filial == QLatin1String("000000")) {
        dialogs::warning(QStringLiteral("Atenção!"), QStringLiteral("Empresa Não Informada!"));
        return;
    }
    const QString cliente = m_ecliente->text().trimmed();
    if (cliente.isEmpty() || cliente == QLatin1String("000000")) {
        dialogs::warning(QStringLiteral("Atenção!"), QStringLiteral("Cliente Não Informado!"));
        return;
    }
    // The import works on the draft, and fillFields() then rewrites the boxes from it. What has
    // been typed must therefore be in the draft before the window opens.
    if (!readFields())
        return;
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmnotafiscal_importacupom"), this);
    fillFields();
    renderItems();
    m_grid1->setFocus();
}

// --- leaving ---------------------------------------------------------------------------------

bool Tfrmnotafiscal::Gravar()
{
    // F2 calls this directly, so the button's state is tested here too: prepare() disables it in
    // the print-only mode.
    if (!m_bgravar->isEnabled() || !m_services.save)
        return false;
    // A cell still being typed in counts, as when the button is clicked.
    m_bgravar->setFocus(Qt::OtherFocusReason);
    if (!readFields())
        return false;
    // False leaves the form open with everything still in it, so that the user can correct and
    // save again.
    if (!m_services.save(*this))
        return false;
    // Set before accept(), so that the focus leaving a field while the window closes sets off no
    // check or warning.
    m_closing = true;
    accept();
    return true;
}

void Tfrmnotafiscal::Cancelar()
{
    // The draft is dropped: nothing of it was written. A new invoice's codes go back to
    // their counters when they are still the last ones taken.
    m_closing = true;
    if (m_draft.isNew && !m_draft.codigo().isEmpty()) {
        frame::Tfrmmodulo &modulo = m_services.modulo;
        // A code that cannot go back (a failed save left the connection unusable) is only
        // a gap in the numbering: the cancel still closes the form.
        try {
            // Backwards, newest code first, since a counter takes back only its last one: with
            // 101, 102 and 103 taken, returning 103 makes 102 the last, and so on. In the other
            // order just 103 would go back.
            for (auto it = m_draft.items.crbegin(); it != m_draft.items.crend(); ++it)
                modulo.devolveCodigo(QStringLiteral("000062"), it->codigo);
            modulo.devolveCodigo(QStringLiteral("000061"), m_draft.codigo());
        } catch (const db::Error &) {
            // Only a gap in the numbering (see above): nothing to tell.
        }
        // With the code gone from the header, a second call finds nothing to give back.
        m_draft.header.remove(QStringLiteral("CODIGO"));
    }
    m_tabs->setCurrentIndex(0);
    m_bcupom->setVisible(false);
    reject();
}

// Prints stored invoices only; a new one exists in memory alone until it is saved.
void Tfrmnotafiscal::bimprimirClick()
{
    if (m_services.print && !m_draft.isNew)
        m_services.print(*this);
}

void Tfrmnotafiscal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Option 3 opens the form just to print. m_printed is needed because a window can get more
    // than one show event, and the print must run once.
    if (vopcao_nfs != 3 || m_draft.isNew || m_printed || !m_services.print)
        return;
    m_printed = true;
    // After the show, so that the print window comes over the form; then the form is done.
    QTimer::singleShot(0, this, [this] {
        bimprimirClick();
        m_closing = true;
        reject();
    });
}

void Tfrmnotafiscal::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    QDialog::closeEvent(event);
}

// Gets the keys that the focused widget did not use up. Escape goes to Cancelar() instead of
// QDialog's own reject, so that a new invoice gives its codes back.
void Tfrmnotafiscal::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Gravar();
        return;
    case Qt::Key_Escape:
        Cancelar();
        return;
    case Qt::Key_F5:
        incluirItem();
        return;
    case Qt::Key_F4:
        // Alt+F4 arrives as F4 with a modifier. It has to mean leaving the form; without this test
        // it would try to delete the selected item.
        if (event->modifiers() & Qt::AltModifier)
            Cancelar();
        else
            excluirItem();
        return;
    case Qt::Key_F7:
        alterarItem();
        return;
    case Qt::Key_F8:
        if (m_bcupom->isVisible())
            importarCupom();
        return;
    case Qt::Key_F6:
        // F6 opens the look-up that belongs to the focused box; in any other widget it does
        // nothing.
        if (focusWidget() == m_efilial)
            chooseBranch();
        else if (focusWidget() == m_ecliente)
            chooseCustomer();
        else if (focusWidget() == m_ecfop)
            chooseCfop();
        else if (focusWidget() == m_emodelo)
            chooseModel();
        else if (focusWidget() == m_etransportador)
            chooseCarrier();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::invoicing
