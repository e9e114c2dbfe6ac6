/*
 * Shows and edits one NF-e and hands it to NfeEntryWriter. m_entry is the working copy: the
 * look-ups, the item editor and the spreads change it, then renderItems and Atualizar redraw the
 * grid and the totals from it. Most header fields travel only twice, from the entry in
 * fillHeaderFields and back in readHeaderFields at the start of a save, so between the two the
 * boxes can be newer than the entry. Gravar runs the whole save: check the boxes, read them, ask
 * for the payment, write, close.
 */
#include "invoicing/entry/tfrm_nfe_incluir.h"

#include "frame/datamodule.h"
#include "invoicing/entry/entrywidgets.h"
#include "invoicing/entry/tfrm_nfe_item.h"
#include "invoicing/entry/tfrm_nfe_pgto.h"
#include "invoicing/tables/invoicenumbering.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

namespace kd::invoicing {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kErro = QStringLiteral("Erro");

// A decimal comma and no thousands separator: dec(1234.5, 4) gives "1234,5000".
QString dec(double v, int decimals)
{
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The cells of one grid row, matched to gridColumns() by position alone. A column added, moved or
// removed there needs the same change here, or the values stand under the wrong headings.
QStringList rowTexts(const InvoiceItem &i)
{
    return {QString::number(i.item),
            i.codproduto,
            i.produto,
            dec(i.qtde, 4),
            dec(i.unitario, 4),
            i.cst,
            i.cfop,
            money2(i.icms),
            money2(i.ipi),
            money2(i.subtotal),
            money2(i.desconto),
            money2(i.total),
            i.codgrade,
            i.serial,
            money2(i.valorIpi),
            i.ncm,
            money2(i.valorIcms),
            money2(i.icmsReduzido),
            money2(i.margemAgregada),
            money2(i.icmsSub),
            money2(i.isento),
            dec(i.pesoBruto, 3),
            dec(i.pesoLiquido, 3),
            money2(i.outras),
            dec(i.pisAliquota, 3),
            dec(i.pisValor, 3),
            dec(i.cofinsAliquota, 3),
            dec(i.cofinsValor, 3),
            i.codbarra,
            i.csosn,
            i.cest,
            QString::number(i.ipiCst),
            i.ipiCenq,
            dec(i.ipiDevQtd, 3),
            dec(i.ipiDevVlr, 3),
            dec(i.cofinsBase, 3),
            money2(i.baseSub),
            dec(i.pisBase, 3),
            money2(i.baseCalculo),
            i.combDescAnp,
            i.combDescAnp.isEmpty() ? QString() : QString::number(i.combCodAnp),
            i.unidade};
}

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A name its label may cut where the form ends: the whole of it stays at hand as a tip.
void showCut(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
}

QPushButton *namedButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and then Enter in an edit field
    // would click one of them, perhaps a look-up or "Gravar".
    b->setAutoDefault(false);
    return b;
}

} // namespace

// These names are the headings of Grid1 and also set its column count. The order decides what the
// user sees, because build hides the columns from index 12 on: CODPRODUTO to TOTAL stay visible
// after the item number, CODGRADE and those behind it do not.
const QStringList &Tfrm_nfe_incluir::gridColumns()
{
    static const QStringList columns{QStringLiteral("Item"),
                                     QStringLiteral("CODPRODUTO"),
                                     QStringLiteral("PRODUTO"),
                                     QStringLiteral("QTDE"),
                                     QStringLiteral("UNITARIO"),
                                     QStringLiteral("CST"),
                                     QStringLiteral("CFOP"),
                                     QStringLiteral("ICMS"),
                                     QStringLiteral("IPI"),
                                     QStringLiteral("SUBTOTAL"),
                                     QStringLiteral("DESCONTO"),
                                     QStringLiteral("TOTAL"),
                                     QStringLiteral("CODGRADE"),
                                     QStringLiteral("SERIAL"),
                                     QStringLiteral("VALOR_IPI"),
                                     QStringLiteral("NCM"),
                                     QStringLiteral("VALOR_ICMS"),
                                     QStringLiteral("ICMS_REDUZIDO"),
                                     QStringLiteral("MARGEM_AGREGADA"),
                                     QStringLiteral("ICMS_SUB"),
                                     QStringLiteral("ISENTO"),
                                     QStringLiteral("PESO_BRUTO"),
                                     QStringLiteral("PESO_LIQUIDO"),
                                     QStringLiteral("OUTRAS"),
                                     QStringLiteral("PIS_ALIQUOTA"),
                                     QStringLiteral("PIS_VALOR"),
                                     QStringLiteral("COFINS_ALIQUOTA"),
                                     QStringLiteral("COFINS_VALOR"),
                                     QStringLiteral("CODBARRA"),
                                     QStringLiteral("CSOSN"),
                                     QStringLiteral("CEST"),
                                     QStringLiteral("IPI_CST"),
                                     QStringLiteral("IPI_CENQ"),
                                     QStringLiteral("IPI_DEV_QTD"),
                                     QStringLiteral("IPI_DEV_VLR"),
                                     QStringLiteral("COFINS_BASE"),
                                     QStringLiteral("BASE_SUB"),
                                     QStringLiteral("PIS_BASE"),
                                     QStringLiteral("BASE_CALCULO"),
                                     QStringLiteral("COMB_DESC_ANP"),
                                     QStringLiteral("COMB_COD_ANP"),
                                     QStringLiteral("UNIDADE")};
    return columns;
}

// The widgets must exist before either path fills them, and nfe_codigo must be set before
// Atualizar_nfe, which loads by it. The closing Atualizar serves both paths, as filling the header
// does not show the totals.
Tfrm_nfe_incluir::Tfrm_nfe_incluir(NfeEntryServices services, const QString &codigo,
                                   QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frm_nfe_incluir"));
    build();
    nfe_codigo = codigo;
    if (codigo.isEmpty()) {
        showNew();
    } else {
        Atualizar_nfe();
        m_title->setText(QStringLiteral("NFE | ALTERAÇÃO DA NOTA ") + m_entry.header.numero);
    }
    Atualizar();
}

Tfrm_nfe_incluir::~Tfrm_nfe_incluir()
{
    // The editor is a child of this form and also holds a reference to it. Left to the base class
    // it would be destroyed after this form's own members are gone, so it goes first, while they
    // still exist. If no editor was ever opened, the pointer is null and the delete does nothing.
    delete m_itemEditor.data();
}

// Creates the widgets from top to bottom (header grid, tabs, totals, buttons) and connects the
// signals at the end, when the widgets the handlers touch exist. The object names are part of the
// form's interface to whoever finds widgets by name, so they should not change along with
// captions.
void Tfrm_nfe_incluir::build()
{
    setWindowTitle(QStringLiteral("NFE |Criação"));
    resize(1340, 730); // fits 1366 x 768 with the task bar
    auto *root = new QVBoxLayout(this);
    m_title = new QLabel(QStringLiteral("NFE |Criação"), this);
    m_title->setObjectName(QStringLiteral("ltitulo"));
    root->addWidget(m_title);

    auto *head = new QGridLayout;
    root->addLayout(head);
    int r = 0;
    head->addWidget(caption(QStringLiteral("Empresa:"), this), r, 0);
    m_efilial = namedEdit(this, "efilial");
    head->addWidget(m_efilial, r, 1);
    auto *bfilial = namedButton("bfilial", QStringLiteral("..."), this);
    head->addWidget(bfilial, r, 2);
    m_lfilial = namedLabel("lfilial", this);
    head->addWidget(m_lfilial, r, 3);
    m_lfilial_uf = namedLabel("lfilial_uf", this);
    head->addWidget(m_lfilial_uf, r, 4);
    head->addWidget(caption(QStringLiteral("Número"), this), r, 5);
    m_enumero = namedEdit(this, "enumero");
    head->addWidget(m_enumero, r, 6);
    head->addWidget(caption(QStringLiteral("Modelo/Espécie"), this), r, 7);
    m_emodelo = namedEdit(this, "emodelo");
    auto *bmodelo = namedButton("bmodelo", QStringLiteral("..."), this);
    auto *modelo = new QHBoxLayout;
    modelo->setContentsMargins(0, 0, 0, 0);
    modelo->addWidget(m_emodelo);
    modelo->addWidget(bmodelo);
    head->addLayout(modelo, r, 8);
    m_lespecie = namedLabel("lespecie", this);
    head->addWidget(m_lespecie, r, 9);
    head->addWidget(caption(QStringLiteral("Série"), this), r, 10);
    m_eserie = namedEdit(this, "eserie");
    head->addWidget(m_eserie, r, 11);

    ++r;
    head->addWidget(caption(QStringLiteral("Cliente:"), this), r, 0);
    m_ecliente = namedEdit(this, "ecliente");
    head->addWidget(m_ecliente, r, 1);
    auto *bcliente = namedButton("bcliente", QStringLiteral("..."), this);
    head->addWidget(bcliente, r, 2);
    m_lcliente = namedLabel("lcliente", this);
    head->addWidget(m_lcliente, r, 3);
    m_lcliente_uf = namedLabel("lcliente_uf", this);
    head->addWidget(m_lcliente_uf, r, 4);
    head->addWidget(caption(QStringLiteral("CPF/CNPJ:"), this), r, 5);
    m_lcpf = namedLabel("lcpf", this);
    head->addWidget(m_lcpf, r, 6);
    head->addWidget(caption(QStringLiteral("RG/IE:"), this), r, 7);
    m_lrg = namedLabel("lrg", this);
    head->addWidget(m_lrg, r, 8);
    head->addWidget(caption(QStringLiteral("Endereço:"), this), r, 9);
    m_lendereco = namedLabel("lendereco", this);
    head->addWidget(m_lendereco, r, 10, 1, 2);

    ++r;
    head->addWidget(caption(QStringLiteral("Tipo:"), this), r, 0);
    m_cbtipo = new QComboBox(this);
    m_cbtipo->setObjectName(QStringLiteral("cbtipo"));
    // The entry's text itself is stored as movimento. It also decides which CFOPs are looked up:
    // "S" those of TIPO 2, "E" those of TIPO 1.
    m_cbtipo->addItems({QStringLiteral("S"), QStringLiteral("E")});
    head->addWidget(m_cbtipo, r, 1);
    head->addWidget(caption(QStringLiteral("CFOP:"), this), r, 2);
    m_ecfop = namedEdit(this, "ecfop");
    head->addWidget(m_ecfop, r, 3);
    auto *bcfop = namedButton("bcfop", QStringLiteral("..."), this);
    head->addWidget(bcfop, r, 4);
    m_lnatureza = namedLabel("lnatureza", this);
    head->addWidget(m_lnatureza, r, 5, 1, 2);
    // Names and natures as long as their columns take never widen the form past the screen:
    // they are cut where the form ends, and the room the form has goes to them first.
    for (QLabel *label : {m_lnatureza, m_lcliente, m_lendereco, m_lfilial}) {
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 26);
    }
    head->setColumnStretch(3, 1);
    head->addWidget(caption(QStringLiteral("Emissão:"), this), r, 7);
    m_eemissao = new ui::DateBox(QStringLiteral("Emissão:"), this);
    m_eemissao->setObjectName(QStringLiteral("eemissao"));
    head->addWidget(m_eemissao, r, 8);
    head->addWidget(caption(QStringLiteral("Saída:"), this), r, 9);
    m_esaida = new ui::DateBox(QStringLiteral("Saída:"), this);
    m_esaida->setObjectName(QStringLiteral("esaida"));
    head->addWidget(m_esaida, r, 10);
    m_ehora = namedEdit(this, "ehora");
    head->addWidget(m_ehora, r, 11);

    ++r;
    head->addWidget(caption(QStringLiteral("Tipo:"), this), r, 0);
    m_cboperacao = new QComboBox(this);
    m_cboperacao->setObjectName(QStringLiteral("cboperacao"));
    // The position is the value kept in header.operacao, and 1 is what the writer and
    // headerColumns take for a sale on credit. A new entry must go at the end.
    m_cboperacao->addItems(
        {QStringLiteral("Vista"), QStringLiteral("Prazo"), QStringLiteral("Bonificação")});
    head->addWidget(m_cboperacao, r, 1);
    head->addWidget(caption(QStringLiteral("Integ:"), this), r, 2);
    m_einteg = namedEdit(this, "einteg");
    head->addWidget(m_einteg, r, 3);
    head->addWidget(caption(QStringLiteral("Finalidade da NFe"), this), r, 4);
    m_cbfinalidade = new QComboBox(this);
    m_cbfinalidade->setObjectName(QStringLiteral("cbfinalidade"));
    // The entry keeps the index, which is one less than the number shown: "4 - Devolução/Retorno"
    // is index 3, the value isReturn() tests.
    m_cbfinalidade->addItems(
        {QStringLiteral("1 - NF-e normal"), QStringLiteral("2 - NF-e complementar"),
         QStringLiteral("3 - NF-e de ajuste"), QStringLiteral("4 - Devolução/Retorno")});
    head->addWidget(m_cbfinalidade, r, 5, 1, 2);
    head->addWidget(caption(QStringLiteral("Presença da NF-e"), this), r, 7);
    m_cbpresenca = new QComboBox(this);
    m_cbpresenca->setObjectName(QStringLiteral("cbpresenca"));
    // The first six entries stand at the index of their own code; the seventh, index 6, is code 9.
    // presenceCode and presenceIndex depend on this order.
    m_cbpresenca->addItems(
        {QStringLiteral("0 = Não se aplica (por exemplo, para a Nota Fiscal complementar ou de "
                        "ajuste)."),
         QStringLiteral("1 = Operação presencial."),
         QStringLiteral("2 = Operação não presencial, pela Internet."),
         QStringLiteral("3 = Operação não presencial, Teleatendimento."),
         QStringLiteral("4 = NFC-e em operação com entrega a domicílio."),
         QStringLiteral("5 = Operação presencial, fora do estabelecimento."),
         QStringLiteral("9 = Operação não presencial, outros.")});
    // Its longest entry would widen the form past the screen; the open list shows it whole.
    m_cbpresenca->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbpresenca->setMinimumContentsLength(16);
    m_cbpresenca->view()->setMinimumWidth(m_cbpresenca->view()->sizeHintForColumn(0));
    head->addWidget(m_cbpresenca, r, 8, 1, 3);
    m_lsituacao = namedLabel("lsituacao", this);
    m_lsituacao->setText(QStringLiteral("ATIVA"));
    head->addWidget(m_lsituacao, r, 11);

    ++r;
    m_check_estoque = new QCheckBox(QStringLiteral("Baixar Produto do Estoque"), this);
    m_check_estoque->setObjectName(QStringLiteral("check_estoque"));
    m_check_desconto = new QCheckBox(QStringLiteral("Desconto Por Item"), this);
    m_check_desconto->setObjectName(QStringLiteral("check_desconto"));
    m_check_custovenda = new QCheckBox(QStringLiteral("Preço de Custo"), this);
    m_check_custovenda->setObjectName(QStringLiteral("check_custovenda"));
    head->addWidget(m_check_estoque, r, 0, 1, 3);
    head->addWidget(m_check_desconto, r, 3, 1, 2);
    head->addWidget(m_check_custovenda, r, 5, 1, 2);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_tabs, 1);

    m_grid1 = new QTableWidget(0, int(gridColumns().size()), this);
    m_grid1->setObjectName(QStringLiteral("Grid1"));
    m_grid1->setHorizontalHeaderLabels(gridColumns());
    m_grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Index 12 is CODGRADE, so the visible part ends with TOTAL. The hidden cells are still filled
    // by renderItems.
    for (int c = 12; c < gridColumns().size(); ++c)
        m_grid1->setColumnHidden(c, true);
    m_tabs->addTab(m_grid1, QStringLiteral("Itens da Nota"));

    auto *transport = new QWidget(this);
    auto *tf = new QFormLayout(transport);
    m_etransportador = namedEdit(transport, "etransportador");
    auto *btransportador = namedButton("btransportador", QStringLiteral("..."), transport);
    m_ltransportador = namedLabel("ltransportador", transport);
    auto *carrierRow = new QHBoxLayout;
    carrierRow->addWidget(m_etransportador);
    carrierRow->addWidget(btransportador);
    carrierRow->addWidget(m_ltransportador, 1);
    tf->addRow(QStringLiteral("Transportador:"), carrierRow);
    m_efrete_conta = namedEdit(transport, "efrete_conta");
    tf->addRow(QStringLiteral("FRETE POR CONTA:"), m_efrete_conta);
    tf->addRow(QString(),
               caption(QStringLiteral("0 - Emitente   1 - Destinatário   2 - Terceiros   "
                                      "9 - Sem frete"),
                       transport));
    m_eplaca = namedEdit(transport, "eplaca");
    m_eplaca_uf = namedEdit(transport, "eplaca_uf");
    auto *plateRow = new QHBoxLayout;
    plateRow->addWidget(m_eplaca);
    plateRow->addWidget(m_eplaca_uf);
    tf->addRow(QStringLiteral("PLACA/UF:"), plateRow);
    m_evol_qtde = namedEdit(transport, "evol_qtde");
    ui::makeNumberBox(m_evol_qtde, QStringLiteral("QUANTIDADE:"), text::NumberRule::quantity());
    tf->addRow(QStringLiteral("QUANTIDADE:"), m_evol_qtde);
    m_evol_especie = namedEdit(transport, "evol_especie");
    tf->addRow(QStringLiteral("ESPÉCIE:"), m_evol_especie);
    m_evol_marca = namedEdit(transport, "evol_marca");
    tf->addRow(QStringLiteral("MARCA:"), m_evol_marca);
    m_evol_numero = namedEdit(transport, "evol_numero");
    tf->addRow(QStringLiteral("NÚMERO:"), m_evol_numero);
    m_epeso_bruto = namedEdit(transport, "epeso_bruto", true);
    tf->addRow(QStringLiteral("PESO BRUTO:"), m_epeso_bruto);
    m_epeso_liquido = namedEdit(transport, "epeso_liquido", true);
    tf->addRow(QStringLiteral("PESO LÍQUIDO:"), m_epeso_liquido);
    m_tabs->addTab(transport, QStringLiteral("Transportador/Volumes Transportados"));

    auto *texts = new QWidget(this);
    auto *tl = new QVBoxLayout(texts);
    tl->addWidget(caption(QStringLiteral("Observações no corpo da Nota"), texts));
    m_memo_obs = new QPlainTextEdit(texts);
    m_memo_obs->setObjectName(QStringLiteral("memo_obs"));
    tl->addWidget(m_memo_obs);
    tl->addWidget(caption(QStringLiteral("Informações Complementares"), texts));
    m_memo_inf = new QPlainTextEdit(texts);
    m_memo_inf->setObjectName(QStringLiteral("memo_inf"));
    tl->addWidget(m_memo_inf);
    m_tabs->addTab(texts, QStringLiteral("Informações Complementares"));

    auto *refs = new QWidget(this);
    auto *rl = new QVBoxLayout(refs);
    m_grid2 = new QTableWidget(0, 2, refs);
    m_grid2->setObjectName(QStringLiteral("Grid2"));
    // readReferences and renderReferences address these by number: column 0 is the note's number,
    // column 1 its key.
    m_grid2->setHorizontalHeaderLabels({QStringLiteral("NUMERO"), QStringLiteral("CHAVE")});
    m_grid2->horizontalHeader()->setStretchLastSection(true);
    rl->addWidget(m_grid2);
    auto *rb = new QHBoxLayout;
    auto *bref_incluir = namedButton("bref_incluir", QStringLiteral("Incluir"), refs);
    auto *bref_excluir = namedButton("bref_excluir", QStringLiteral("Excluir"), refs);
    auto *bref_limpar = namedButton("bref_limpar", QStringLiteral("Limpar"), refs);
    rb->addWidget(bref_incluir);
    rb->addWidget(bref_excluir);
    rb->addWidget(bref_limpar);
    rb->addStretch();
    rl->addLayout(rb);
    m_tabs->addTab(refs, QStringLiteral("NF Complementar"));

    auto *totals = new QGridLayout;
    root->addLayout(totals);
    // Each total takes two rows of the layout, the caption above its box: row 0 uses layout rows 0
    // and 1, row 1 uses 2 and 3. typed marks the boxes the user may fill in; its negation is what
    // namedEdit receives.
    const auto total = [&](const char *name, const QString &text, int row, int col,
                           bool typed = false) {
        totals->addWidget(caption(text, this), row * 2, col);
        QLineEdit *e = namedEdit(this, name, !typed);
        ui::makeNumberBox(e, text, text::NumberRule::amount());
        totals->addWidget(e, row * 2 + 1, col);
        return e;
    };
    m_ebase_icms = total("ebase_icms", QStringLiteral("Base C. ICMS"), 0, 0);
    m_evalor_icms = total("evalor_icms", QStringLiteral("Valor ICMS"), 0, 1);
    m_ebase_sub = total("ebase_sub", QStringLiteral("Base C. Subst."), 0, 2);
    m_evalor_sub = total("evalor_sub", QStringLiteral("Valor Subst."), 0, 3);
    m_epis = total("epis", QStringLiteral("PIS:"), 0, 4);
    m_ecofins = total("ecofins", QStringLiteral("COFINS:"), 0, 5);
    m_eprodutos = total("eprodutos", QStringLiteral("Total dos Produtos:"), 0, 6);
    m_eqtde_itens = total("eqtde_itens", QStringLiteral("Qtde. Itens"), 0, 7);
    m_efrete = total("efrete", QStringLiteral("Frete"), 1, 0, true);
    m_eseguro = total("eseguro", QStringLiteral("Seguro"), 1, 1, true);
    m_eoutras = total("eoutras", QStringLiteral("Outras Desp."), 1, 2, true);
    m_evalor_ipi = total("evalor_ipi", QStringLiteral("Valor IPI"), 1, 3);
    m_edev_ipi = total("edev_ipi", QStringLiteral("Devolução IPI"), 1, 4);
    m_edesconto = total("edesconto", QStringLiteral("Desconto:"), 1, 5, true);
    m_etotal_nota = total("etotal_nota", QStringLiteral("Total da Nota:"), 1, 6);

    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    m_bincluir_item = namedButton("bincluir_item", QStringLiteral("F5 | Incluir Item"), this);
    auto *balterar_item = namedButton("balterar_item", QStringLiteral("F7 | Alterar Item"), this);
    auto *bexcluir_item = namedButton("bexcluir_item", QStringLiteral("F4 | Excluir Item"), this);
    m_bgravar = namedButton("bgravar", QStringLiteral("F2 | Gravar"), this);
    auto *bcancelar = namedButton("bcancelar", QStringLiteral("ESC | Cancelar"), this);
    for (QPushButton *b : {m_bincluir_item, balterar_item, bexcluir_item})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_bgravar);
    buttons->addWidget(bcancelar);

    // The look-up gives its choice back as the current row of qrFilial, which is why the dataset
    // is checked before the window opens and read after it. The focus goes on to the customer
    // whether or not a branch was chosen.
    connect(bfilial, &QPushButton::clicked, this, [this] {
        if (!m_services.forms || !m_services.modulo.qrFilial)
            return;
        m_services.forms->open(QStringLiteral("Tfrmloc_filial"), this);
        db::Dataset &filial = *m_services.modulo.qrFilial;
        if (filial.isOpen() && !filial.isEmpty())
            chooseBranch(filial.field(QStringLiteral("CODIGO")).asString().trimmed());
        m_ecliente->setFocus();
    });
    // Typed text does not choose a branch: on leaving the box, the code in the entry is put back.
    // Only chooseBranch changes it, together with the name, the state and, for a new invoice, the
    // number.
    connect(m_efilial, &QLineEdit::editingFinished, this,
            [this] { m_efilial->setText(m_entry.header.filial); });
    connect(bcliente, &QPushButton::clicked, this, &Tfrm_nfe_incluir::chooseCustomer);
    connect(bmodelo, &QPushButton::clicked, this, &Tfrm_nfe_incluir::chooseModel);
    // As with the branch, the box goes back to the customer held in the entry, so a new one comes
    // only through the look-up. The visibility test keeps the warning away when the box loses the
    // focus while the form is not on screen.
    connect(m_ecliente, &QLineEdit::editingFinished, this, [this] {
        m_ecliente->setText(m_entry.header.cliente);
        if (m_entry.header.cliente.isEmpty() && isVisible()) {
            dialogs::warning(kAtencao, QStringLiteral("Favor Informar o Cliente!"));
            m_ecliente->setFocus();
        }
    });
    connect(bcfop, &QPushButton::clicked, this, &Tfrm_nfe_incluir::chooseCfop);
    connect(m_ecfop, &QLineEdit::editingFinished, this, [this] { cfopLeft(); });
    connect(btransportador, &QPushButton::clicked, this, &Tfrm_nfe_incluir::chooseCarrier);
    // activated comes only from a choice by the user. fillHeaderFields sets the index by code,
    // which does not emit it, so loading an invoice does not overwrite the CFOPs of its items.
    connect(m_cbfinalidade, &QComboBox::activated, this, &Tfrm_nfe_incluir::purposeChanged);
    // A changed departure date takes the present time as its hour. fillHeaderFields blocks this
    // signal when it shows a stored date.
    connect(m_esaida, &QLineEdit::textChanged, this, [this] {
        m_ehora->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    });
    // A box that holds no number leaves the totals as they are, for "Gravar" to refuse.
    connect(m_efrete, &QLineEdit::editingFinished, this, [this] {
        whileTyping([this] {
            m_entry.header.frete = numberIn(m_efrete);
            Atualizar();
        });
    });
    connect(m_eseguro, &QLineEdit::editingFinished, this, [this] {
        whileTyping([this] {
            m_entry.header.seguro = numberIn(m_eseguro);
            Atualizar();
        });
    });
    // Leaving the box spreads the discount only if its value differs from what the items already
    // carry. Passing through a box that shows 10,00 over items with 10,00 of discount in total
    // just redraws the totals, without the question. While nfe_ajuste_pgto is set nothing is
    // spread from here.
    connect(m_edesconto, &QLineEdit::editingFinished, this, [this] {
        whileTyping([this] {
            if (!nfe_ajuste_pgto && numberIn(m_edesconto) != m_entry.totals().desconto.toDouble())
                Verifica_desc(m_edesconto->text());
            else
                Atualizar();
        });
    });
    // Adds only a row to the grid; the entry learns of it in readReferences at the save. Both
    // cells are created, so they can be edited at once.
    connect(bref_incluir, &QPushButton::clicked, this, [this] {
        const int row = m_grid2->rowCount();
        m_grid2->insertRow(row);
        m_grid2->setItem(row, 0, new QTableWidgetItem(QStringLiteral("0000")));
        m_grid2->setItem(row, 1, new QTableWidgetItem(QString()));
    });
    connect(bref_excluir, &QPushButton::clicked, this, [this] {
        if (m_grid2->currentRow() >= 0)
            m_grid2->removeRow(m_grid2->currentRow());
    });
    connect(bref_limpar, &QPushButton::clicked, this, [this] { m_grid2->setRowCount(0); });
    connect(m_bincluir_item, &QPushButton::clicked, this, &Tfrm_nfe_incluir::incluirItem);
    connect(balterar_item, &QPushButton::clicked, this, &Tfrm_nfe_incluir::alterarItem);
    connect(bexcluir_item, &QPushButton::clicked, this, &Tfrm_nfe_incluir::excluirItem);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrm_nfe_incluir::Cancelar);
    installEnterAsTab(this);
}

// Starts from a default header, so the defaults of NfeEntryHeader decide what a new invoice shows.
// The branch proposed is the current row of qrFilial. Without one the code is empty, and
// chooseBranch then shows whatever readBranch gives for an empty code.
void Tfrm_nfe_incluir::showNew()
{
    NfeEntryHeader &h = m_entry.header;
    h = NfeEntryHeader{};
    h.emissao = h.saida = QDate::currentDate();
    h.hora = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    db::Dataset *filial = m_services.modulo.qrFilial;
    QString branch;
    if (filial && filial->isOpen() && !filial->isEmpty())
        branch = filial->field(QStringLiteral("CODIGO")).asString().trimmed();
    // The number the next added item gets. Between operations it stays one above the count of
    // items; putItem, excluirItem and Atualizar_nfe keep it so.
    nfe_item_seq = 1;
    fillHeaderFields();
    chooseBranch(branch);
}

// Reads the branch again and puts it in three places: m_branch, which the save passes to the
// writer, the header, whose state decides the CFOP, and the boxes. The code is taken from the row
// read, so an unknown one empties the branch fields.
void Tfrm_nfe_incluir::chooseBranch(const QString &codigo)
{
    m_branch = readBranch(m_services.modulo.Conexao, codigo);
    NfeEntryHeader &h = m_entry.header;
    h.filial = m_branch.codigo;
    h.filialUf = m_branch.uf;
    m_efilial->setText(m_branch.codigo);
    showCut(m_lfilial, m_branch.nome);
    m_lfilial_uf->setText(m_branch.uf);
    // Only a new invoice takes the branch's next number and series; one already saved keeps its
    // own. What is set here is a proposal, and the writer takes the final number inside its
    // transaction. numero and proposedNumero start equal, so a number typed later can be told from
    // the proposal.
    if (m_entry.isNew()) {
        h.proposedNumero = InvoiceNumbering(m_services.modulo.Conexao).proposal(m_branch.codigo);
        h.numero = h.proposedNumero;
        m_enumero->setText(h.numero);
        h.serie = m_branch.serie;
        m_eserie->setText(h.serie);
    }
}

// Sets the customer in the entry and in the labels together. An unknown code changes nothing: the
// customer chosen before stays in both. The state read here is one of the two sides of the CFOP
// rules, so callers that depend on it must come after this call.
void Tfrm_nfe_incluir::setCustomer(const QString &codigo)
{
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           QStringLiteral("select CODIGO, NOME, CPF, RG, ENDERECO, UF from "
                                          "c000007 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return;
    m_entry.header.cliente = q.value(0).toString().trimmed();
    m_entry.header.clienteUf = q.value(5).toString().trimmed();
    m_ecliente->setText(m_entry.header.cliente);
    showCut(m_lcliente, q.value(1).toString().trimmed());
    m_lcpf->setText(q.value(2).toString().trimmed());
    m_lrg->setText(q.value(3).toString().trimmed());
    showCut(m_lendereco, q.value(4).toString().trimmed());
    m_lcliente_uf->setText(m_entry.header.clienteUf);
}

void Tfrm_nfe_incluir::chooseCustomer()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Cleared first, because the look-up hands its result over in this shared field: a choice left
    // by an earlier look-up would otherwise pass for the customer when the user closes the window
    // without choosing.
    modulo.loc_retorno1.clear();
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty())
        return;
    setCustomer(chosen);
    // Needs the state setCustomer has just stored. A branch in SP with a customer in SP proposes
    // 5102, with one in RJ 6102. If c000030 has no such row for the current type, lookupCfop
    // changes nothing and the earlier CFOP stays.
    const QString cfop = m_entry.header.filialUf == m_entry.header.clienteUf
                             ? QStringLiteral("5102")
                             : QStringLiteral("6102");
    lookupCfop(cfop);
}

// Shows the chosen model and its kind in the boxes only; the entry gets the model in
// readHeaderFields. An empty choice leaves both as they were.
void Tfrm_nfe_incluir::chooseModel()
{
    const QString chosen = chooseFiscalModel(m_services.modulo, m_services.forms, this);
    if (chosen.isEmpty())
        return;
    m_emodelo->setText(chosen);
    m_lespecie->setText(fiscalModelKind(m_services.modulo, chosen).toString().trimmed());
    m_eserie->setFocus();
}

// The one place where a CFOP and its natureza are accepted: box, label and header change together,
// so they always belong to the same row. The search needs both the code and the type, so 5102 is
// found under "S" only if c000030 has it with TIPO 2. False means no such row, and then nothing
// has changed. The items' CFOPs are not touched here.
bool Tfrm_nfe_incluir::lookupCfop(const QString &cfop)
{
    const int tipo = m_cbtipo->currentText() == QLatin1String("S") ? 2 : 1;
    const QVariant natureza = db::scalar(
        m_services.modulo.Conexao,
        QStringLiteral("select NATUREZA from c000030 where CFOP = ? and TIPO = ?"), {cfop, tipo});
    if (!natureza.isValid())
        return false;
    m_ecfop->setText(cfop);
    showCut(m_lnatureza, natureza.toString().trimmed());
    m_entry.header.cfop = cfop;
    m_entry.header.natureza = m_lnatureza->text();
    return true;
}

void Tfrm_nfe_incluir::chooseCfop()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // The look-up receives its filter as a piece of SQL in a shared field. It must name the same
    // type lookupCfop searches, 2 for "S" and 1 for "E", or a code picked from the list would not
    // be found afterwards.
    modulo.loc_sql = m_cbtipo->currentText() == QLatin1String("S") ? QStringLiteral(" = 2")
                                                                   : QStringLiteral(" = 1");
    modulo.loc_retorno1.clear();
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmxloc_cfop"), this);
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty()) {
        dialogs::error(kErro, QStringLiteral("CFOP Não Informado!"));
        return;
    }
    lookupCfop(chosen);
    m_eemissao->setFocus();
}

// Checks a typed CFOP against the states, then against c000030. Inside the state a code starting
// with 6 is refused, outside it one starting with 5; other first digits go straight to the search.
// With branch and customer both in SP, 6102 is refused before any query. Each refusal shows its
// message, returns the focus to the box and gives false.
bool Tfrm_nfe_incluir::cfopLeft()
{
    const QString cfop = m_ecfop->text().trimmed();
    // An empty box is let through here, so the user can move on and come back to it; check()
    // refuses it at the save.
    if (cfop.isEmpty())
        return true;
    const bool inside = m_entry.header.filialUf == m_entry.header.clienteUf;
    QString message;
    if (inside && cfop.startsWith(QLatin1Char('6')))
        message = QStringLiteral(
            "CFOP Invalido para essa Operação com Clientes de Dentro do Estado!");
    else if (!inside && cfop.startsWith(QLatin1Char('5')))
        message = QStringLiteral(
            "CFOP Invalido para essa Operação com Clientes de Fora do Estado!");
    if (!message.isEmpty()) {
        dialogs::warning(kAtencao, message);
        m_ecfop->setFocus();
        return false;
    }
    if (!lookupCfop(cfop)) {
        dialogs::error(kErro, QStringLiteral("CFOP não encontrado!"));
        m_ecfop->setFocus();
        return false;
    }
    return true;
}

// The choice comes back as the current row of qrtransportador. It fills the boxes only, plate and
// state included, replacing what was typed there; the entry takes them over in readHeaderFields.
void Tfrm_nfe_incluir::chooseCarrier()
{
    if (!m_services.forms)
        return;
    m_services.forms->open(QStringLiteral("Tfrmloc_transportador"), this);
    db::Dataset &carrier = m_services.modulo.dataset(QStringLiteral("qrtransportador"));
    if (!carrier.isOpen() || carrier.isEmpty())
        return;
    m_etransportador->setText(carrier.field(QStringLiteral("CODIGO")).asString().trimmed());
    m_ltransportador->setText(carrier.field(QStringLiteral("NOME")).asString().trimmed());
    m_eplaca->setText(carrier.field(QStringLiteral("PLACA")).asString().trimmed());
    m_eplaca_uf->setText(carrier.field(QStringLiteral("UFPLACA")).asString().trimmed());
    m_efrete_conta->setFocus();
}

void Tfrm_nfe_incluir::purposeChanged(int index)
{
    // Stored first, because purposeCfop reads the purpose from the header and not from the list.
    m_entry.header.finalidade = index;
    const QString cfop = m_entry.purposeCfop();
    if (!cfop.isEmpty())
        lookupCfop(cfop);
    // The items get the CFOP now in the box, changed or not, and lose CFOPs of their own. Choosing
    // the return with both states equal puts 5202 on each item, provided that c000030 has it.
    // Purposes 1 and 2 propose nothing, so the items then take the CFOP already shown.
    m_entry.setCfopOnItems(m_ecfop->text().trimmed());
    renderItems();
}

// Shows the header as it is, without setting off the rules tied to the user's typing: setText
// emits no editingFinished and setCurrentIndex no activated. The names and states of branch and
// customer are not part of this; chooseBranch, setCustomer and Atualizar_nfe set them.
void Tfrm_nfe_incluir::fillHeaderFields()
{
    const NfeEntryHeader &h = m_entry.header;
    m_efilial->setText(h.filial);
    m_ecliente->setText(h.cliente);
    m_cbtipo->setCurrentText(h.movimento);
    m_ecfop->setText(h.cfop);
    showCut(m_lnatureza, h.natureza);
    m_eemissao->setDate(h.emissao);
    // Setting the date emits textChanged, whose handler puts the present time into the hour box.
    // The hour shown must be the one in the header.
    const QSignalBlocker keepTime(m_esaida);
    m_esaida->setDate(h.saida);
    m_ehora->setText(h.hora);
    m_enumero->setText(h.numero);
    m_emodelo->setText(h.modelo);
    m_lespecie->setText(QStringLiteral("NFE"));
    m_eserie->setText(h.serie);
    m_cboperacao->setCurrentIndex(h.operacao);
    m_einteg->setText(QStringLiteral("0"));
    m_cbfinalidade->setCurrentIndex(h.finalidade);
    m_cbpresenca->setCurrentIndex(h.presenca);
    m_check_estoque->setChecked(h.baixaEstoque);
    m_check_custovenda->setChecked(h.precoCusto);
    m_etransportador->setText(h.transportador);
    m_efrete_conta->setText(QString::number(h.freteConta));
    m_eplaca->setText(h.placa);
    m_eplaca_uf->setText(h.placaUf);
    m_evol_qtde->setText(money2(h.volQtde));
    m_evol_especie->setText(h.volEspecie);
    m_evol_marca->setText(h.volMarca);
    m_evol_numero->setText(h.volNumero);
    m_efrete->setText(money2(h.frete));
    m_eseguro->setText(money2(h.seguro));
    m_memo_obs->setPlainText(h.observacoes);
    m_memo_inf->setPlainText(h.informacoes);
}

// The reverse of fillHeaderFields, except for branch and customer: those are changed only through
// their look-ups, which write the header themselves. Gravar checks the date and number boxes
// before it calls this, since the dates and numbers are converted here without a message to the
// user.
void Tfrm_nfe_incluir::readHeaderFields()
{
    NfeEntryHeader &h = m_entry.header;
    h.movimento = m_cbtipo->currentText();
    h.cfop = m_ecfop->text().trimmed();
    h.natureza = m_lnatureza->text();
    h.emissao = m_eemissao->date();
    h.saida = m_esaida->date();
    h.hora = m_ehora->text();
    h.numero = m_enumero->text().trimmed();
    h.modelo = m_emodelo->text().trimmed();
    h.serie = m_eserie->text().trimmed();
    h.operacao = m_cboperacao->currentIndex();
    h.finalidade = m_cbfinalidade->currentIndex();
    h.presenca = m_cbpresenca->currentIndex();
    h.baixaEstoque = m_check_estoque->isChecked();
    h.precoCusto = m_check_custovenda->isChecked();
    h.transportador = m_etransportador->text().trimmed();
    h.freteConta = m_efrete_conta->text().trimmed().toInt();
    h.placa = m_eplaca->text().trimmed();
    h.placaUf = m_eplaca_uf->text().trimmed();
    h.volQtde = numberIn(m_evol_qtde);
    h.volEspecie = m_evol_especie->text().trimmed();
    h.volMarca = m_evol_marca->text().trimmed();
    h.volNumero = m_evol_numero->text().trimmed();
    h.frete = numberIn(m_efrete);
    h.seguro = numberIn(m_eseguro);
    h.observacoes = m_memo_obs->toPlainText();
    h.informacoes = m_memo_inf->toPlainText();
}

// The entry is loaded first, because the branch, the customer and the next item number all come
// from it. Branch and customer are then read from their own tables, so the labels show their
// present names and not a copy kept with the invoice.
void Tfrm_nfe_incluir::Atualizar_nfe()
{
    m_entry = loadNfeEntry(m_services.modulo.Conexao, nfe_codigo);
    nfe_item_seq = int(m_entry.items.size()) + 1;
    m_branch = readBranch(m_services.modulo.Conexao, m_entry.header.filial);
    fillHeaderFields();
    showCut(m_lfilial, m_branch.nome);
    m_lfilial_uf->setText(m_branch.uf);
    setCustomer(m_entry.header.cliente);
    renderItems();
    renderReferences();
}

// Builds the rows anew from the entry. Grid row r is always m_entry.items[r], and alterarItem and
// excluirItem use the current row as an index into the items, so the grid must not be sorted or
// filtered by itself. setItem takes ownership of the new cell and deletes the one it replaces.
void Tfrm_nfe_incluir::renderItems()
{
    m_grid1->setRowCount(int(m_entry.items.size()));
    for (int r = 0; r < m_entry.items.size(); ++r) {
        const QStringList texts = rowTexts(m_entry.items[r]);
        for (int c = 0; c < texts.size(); ++c)
            m_grid1->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
}

void Tfrm_nfe_incluir::renderReferences()
{
    m_grid2->setRowCount(int(m_entry.references.size()));
    for (int r = 0; r < m_entry.references.size(); ++r) {
        m_grid2->setItem(r, 0, new QTableWidgetItem(m_entry.references[r].numero));
        m_grid2->setItem(r, 1, new QTableWidgetItem(m_entry.references[r].chave));
    }
}

// References are edited in the grid alone, so the entry's list is emptied and rebuilt from it at
// the save. Each row gives one note, even if it is blank, and a cell that was never created reads
// as an empty text.
void Tfrm_nfe_incluir::readReferences()
{
    m_entry.references.clear();
    for (int r = 0; r < m_grid2->rowCount(); ++r) {
        const auto text = [&](int c) {
            const QTableWidgetItem *cell = m_grid2->item(r, c);
            return cell ? cell->text().trimmed() : QString();
        };
        m_entry.references << ReferencedNote{text(0), text(1)};
    }
}

// Redraws what follows from the items, the freight and the insurance. Those two boxes are left
// alone, being input to the totals. The discount box is overwritten, and that is how a refused or
// cancelled discount disappears: the callers simply call this. setText emits no editingFinished,
// so the redraw does not start another spread.
void Tfrm_nfe_incluir::Atualizar()
{
    const InvoiceTotals t = m_entry.totals();
    m_eprodutos->setText(money2(t.produtos.toDouble()));
    m_edesconto->setText(money2(t.desconto.toDouble()));
    m_ebase_icms->setText(money2(t.baseIcms.toDouble()));
    m_evalor_icms->setText(money2(t.valorIcms.toDouble()));
    m_ebase_sub->setText(money2(t.baseSub.toDouble()));
    m_evalor_sub->setText(money2(t.icmsSub.toDouble()));
    m_eoutras->setText(money2(t.outras.toDouble()));
    m_evalor_ipi->setText(money2(t.ipi.toDouble()));
    m_edev_ipi->setText(money2(t.ipiDevolvido.toDouble()));
    m_epis->setText(money2(t.pis.toDouble()));
    m_ecofins->setText(money2(t.cofins.toDouble()));
    m_epeso_bruto->setText(money2(t.pesoBruto));
    m_epeso_liquido->setText(money2(t.pesoLiquido));
    m_eqtde_itens->setText(QString::number(t.itens));
    m_etotal_nota->setText(money2(t.totalNota.toDouble()));
}

// Takes a typed discount through the question, the conversion and the spread, and returns true
// only if the items now carry it. Each way out with false calls Atualizar, which puts the discount
// in force back into the box. With four items of 50,00 each, "10,00" gives each a discount of
// 2,50.
bool Tfrm_nfe_incluir::Verifica_desc(const QString &valor)
{
    // The question is for a discount typed in this form; it is skipped while nfe_ajuste_pgto is
    // set. Its default is No, so a stray Enter changes nothing.
    if (!nfe_ajuste_pgto
        && dialogs::question(kAtencao,
                             QStringLiteral("Este desconto será rateado entre todos os itens! "
                                            "Deseja prosseguir?"),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               != dialogs::Button::Yes) {
        Atualizar();
        return false;
    }
    double value = 0;
    try {
        value = text::readMoney(valor, QStringLiteral("Desconto:")).toDouble();
    } catch (const text::NumberError &refused) {
        showRefusal(refused.text());
        Atualizar();
        return false;
    }
    // A refusal leaves the items unchanged, so redrawing the totals is enough here; after a
    // success the grid must be redrawn as well.
    if (!m_entry.spreadDiscount(value)) {
        dialogs::warning(kAtencao,
                         QStringLiteral("Desconto invalido! O valor digitado não pode ser "
                                        "dividido para todos os produtos automaticamente!"));
        Atualizar();
        return false;
    }
    renderItems();
    Atualizar();
    return true;
}

// The entry changes first, then the grid and the totals are drawn from it. The other way round
// they would show the costs from before the spread.
void Tfrm_nfe_incluir::spreadSurcharge(double value)
{
    m_entry.spreadSurcharge(value);
    renderItems();
    Atualizar();
}

// Read from the check box, because header.precoCusto follows it only in readHeaderFields and may
// still hold the state from before the user's click.
bool Tfrm_nfe_incluir::precoCusto() const
{
    return m_check_custovenda->isChecked();
}

// Taken from the check box for the same reason as precoCusto().
bool Tfrm_nfe_incluir::baixaEstoque() const
{
    return m_check_estoque->isChecked();
}

// What the box holds now, which while the user is typing may be a code that cfopLeft has not
// checked yet and the header does not have.
QString Tfrm_nfe_incluir::cfop() const
{
    return m_ecfop->text().trimmed();
}

QString Tfrm_nfe_incluir::natureza() const
{
    return m_lnatureza->text();
}

// Takes an item over into the entry. A row outside the list, such as -1, adds the item at the end;
// a row inside replaces that item. The grid and the totals are redrawn in both cases.
void Tfrm_nfe_incluir::putItem(const InvoiceItem &item, int row)
{
    if (row < 0 || row >= m_entry.items.size()) {
        InvoiceItem added = item;
        // The number given by the caller is replaced. With three items nfe_item_seq is 4: the new
        // item becomes number 4 and the counter moves on to 5.
        added.item = nfe_item_seq++;
        m_entry.items << added;
    } else {
        InvoiceItem &kept = m_entry.items[row];
        InvoiceItem changed = item;
        // A change keeps what the editor does not show.
        changed.item = kept.item;
        changed.codgrade = kept.codgrade;
        changed.serial = kept.serial;
        changed.codbarra = kept.codbarra;
        changed.cest = kept.cest;
        changed.ipiCst = kept.ipiCst;
        changed.ipiCenq = kept.ipiCenq;
        // Assigned last, since the lines above still read the old item through this reference.
        kept = changed;
    }
    renderItems();
    Atualizar();
}

// Over the entry form, which may itself be modal: parented to it and blocking it while open,
// so it takes the keys and clicks and the form cannot change under it.
Tfrm_nfe_item *Tfrm_nfe_incluir::newItemEditor()
{
    auto *editor = new Tfrm_nfe_item(*this, this);
    editor->setWindowModality(Qt::WindowModal);
    return editor;
}

// One editor serves the whole life of the form: it is made at the first use and then reused.
// startNew therefore has to come before it is shown, to prepare it for a new item.
void Tfrm_nfe_incluir::incluirItem()
{
    if (!m_itemEditor)
        m_itemEditor = newItemEditor();
    m_itemEditor->startNew();
    showItemEditor();
}

void Tfrm_nfe_incluir::showItemEditor()
{
    m_itemEditor->show();
    // Shown over this form, it must take the keys at once: the window manager does not
    // always hand the focus to a window opened from a modal one.
    m_itemEditor->raise();
    m_itemEditor->activateWindow();
}

void Tfrm_nfe_incluir::alterarItem()
{
    const int row = m_grid1->currentRow();
    // currentRow is -1 while no cell is current, so F7 on an empty or untouched grid does nothing.
    if (row < 0 || row >= m_entry.items.size())
        return;
    if (!m_itemEditor)
        m_itemEditor = newItemEditor();
    // Hands the row over as an index into the items. It stays valid while the editor is open,
    // because the editor blocks this form and nothing can be deleted meanwhile.
    m_itemEditor->startChange(row);
    showItemEditor();
}

void Tfrm_nfe_incluir::excluirItem()
{
    const int row = m_grid1->currentRow();
    if (row < 0 || row >= m_entry.items.size())
        return;
    if (dialogs::question(kAtencao, QStringLiteral("Excluir Item da Lista! Deseja prosseguir?"),
                          dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    // Counter, list and numbers change together. Deleting the second of three items lowers the
    // counter from 4 to 3 and renumbers the remaining two 1 and 2, so the next item added is 3 and
    // the numbering has no gap.
    --nfe_item_seq;
    m_entry.items.removeAt(row);
    m_entry.renumber();
    renderItems();
    Atualizar();
}

// Looks at the entry and not at the boxes, so readHeaderFields must have run before it. It stops
// at the first field missing, with one message and the focus on that field. A customer or number
// of "000000" counts as missing.
bool Tfrm_nfe_incluir::check()
{
    const auto refuse = [](QWidget *field, const char *message) {
        dialogs::error(kErro, QString::fromUtf8(message));
        field->setFocus();
        return false;
    };
    const NfeEntryHeader &h = m_entry.header;
    if (h.cliente.isEmpty() || h.cliente == QLatin1String("000000"))
        return refuse(m_ecliente, "Favor informar o cliente!");
    if (h.cfop.isEmpty())
        return refuse(m_ecfop, "Favor informar o CFOP!");
    if (h.numero.isEmpty() || h.numero == QLatin1String("000000"))
        return refuse(m_enumero, "Favor informar o numero!");
    if (h.modelo.isEmpty())
        return refuse(m_emodelo, "Favor informar o modelo!");
    return true;
}

// Returns true only once the invoice is stored and the form accepted; each refusal on the way
// leaves the form open. The order counts: boxes are checked before they are converted, header and
// items before the payment dialog is shown, and the payment is settled before anything is written.
bool Tfrm_nfe_incluir::Gravar()
{
    // The dates come first, and the number boxes are looked at only if they pass, so the user gets
    // one complaint at a time.
    if (!ui::checkRequiredDates({m_eemissao, m_esaida}) || !ui::checkNumberBoxes(this))
        return false;
    readHeaderFields();
    readReferences();
    if (!check())
        return false;
    if (m_entry.items.isEmpty()) {
        dialogs::error(kErro, QStringLiteral("Nenhum item lançado na nota!"));
        m_bincluir_item->setFocus();
        return false;
    }
    // Stays empty for a return, which has no payment dialog; the writer then stores the referenced
    // notes instead.
    std::optional<PaymentSplit> payment;
    if (!m_entry.isReturn() && !nfe_ajuste_pgto) {
        // The dialog spreads discounts into the items: cancelled, the form is as it was.
        const NfeEntry before = m_entry;
        const InvoiceTotals t = m_entry.totals();
        // The dialog works with the total of the invoice, the discount already in it, and the
        // extra costs as one sum: freight 5,00, insurance 3,00 and other costs 2,00 arrive as
        // 10,00.
        Tfrm_nfe_pgto dialog(*this,
                             {m_entry.header.cliente, m_entry.header.saida, t.totalNota.toDouble(),
                              t.desconto.toDouble(), (t.frete + t.seguro + t.outras).toDouble()},
                             this);
        if (dialog.exec() != QDialog::Accepted) {
            // The copy brings back the items as well as the header, so grid and totals have to be
            // redrawn from it.
            m_entry = before;
            nfe_ajuste_pgto = false;
            renderItems();
            Atualizar();
            return false;
        }
        payment = dialog.split();
    }
    // Gathered; the payment dialog's adjustments are in the items now.
    nfe_ajuste_pgto = false;
    try {
        NfeEntryWriter writer(m_services.modulo.Conexao, [this](const QString &counter) {
            return m_services.modulo.codifica(counter);
        });
        writer.setCodeBlocks([this](const QString &counter, int count) {
            return m_services.modulo.codificaVarios(counter, count);
        });
        writer.setStepHook(m_services.stepHook);
        // If this throws, the entry's code and number are still those from before the save, since
        // the writer sets them only after its commit. The form stays open, and a second attempt on
        // a new invoice is treated as new again.
        const NfeEntryWriter::Saved saved = writer.write(m_entry, m_branch, payment);
        nfe_codigo = saved.codigo;
    } catch (const kd::Error &error) {
        dialogs::error(kErro, error.text());
        return false;
    }
    // Comes after the commit, so the list can already read the saved invoice. The function is
    // optional: a form opened through the registry has none.
    if (m_services.refreshList)
        m_services.refreshList();
    accept();
    return true;
}

// Serves both the button and Escape. The form closes only on an explicit Yes; No is the default,
// and everything entered stays.
void Tfrm_nfe_incluir::Cancelar()
{
    const QString text = m_entry.isNew() ? QStringLiteral("Deseja desistir da Nota?")
                                         : QStringLiteral("Deseja desistir da Edição da Nota?");
    if (dialogs::question(kAtencao, text, dialogs::Button::Yes | dialogs::Button::No,
                          dialogs::Button::No)
        == dialogs::Button::Yes)
        reject();
}

void Tfrm_nfe_incluir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Cleared at each showing, so a flag left set cannot make Verifica_desc skip its question or
    // Gravar skip the payment dialog.
    nfe_ajuste_pgto = false;
    m_bincluir_item->setFocus();
}

// Gives the buttons' function keys their effect. Only keys the focused widget did not use arrive
// here. Each handled key returns without the base class, which matters most for Escape: QDialog
// would reject the form at once, without the question Cancelar asks.
void Tfrm_nfe_incluir::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Gravar();
        return;
    case Qt::Key_F5:
        incluirItem();
        return;
    case Qt::Key_F7:
        alterarItem();
        return;
    case Qt::Key_F4:
        excluirItem();
        return;
    case Qt::Key_Escape:
        Cancelar();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::invoicing

namespace kd::invoicing {

// Null until incluirItem or alterarItem has made the editor for the first time, so callers must
// test the result.
Tfrm_nfe_item *Tfrm_nfe_incluir::itemEditor() const
{
    return m_itemEditor.data();
}

} // namespace kd::invoicing
