/*
 * Edits one invoice item in a dialog whose text boxes are the working state: figures are written
 * to the boxes as text and read back from them for the next step. startNew or startChange must run
 * before the dialog is used, since they fill the boxes and set m_row, which decides whether Gravar
 * appends or replaces. Choosing a product goes from Carregar_produto through takeProduct to
 * applyTaxes, and leaving a field recomputes what depends on it. Gravar checks the boxes, gathers
 * them with item() and hands the result to the entry form, which owns the list of items.
 */
#include "invoicing/entry/tfrm_nfe_item.h"

#include "frame/datamodule.h"
#include "invoicing/entry/entrywidgets.h"
#include "invoicing/entry/itemproductreads.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "invoicing/entry/unitpickers.h"
#include "invoicing/tables/itemtaxes.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kd::invoicing {

namespace {

const QString kItemAtencao = QStringLiteral("Atenção");
const QString kItemErro = QStringLiteral("Erro");

// A column that is absent or null reads as an empty string, so callers test isEmpty() and need no
// separate check for a missing column.
QString textOf(const QVariantMap &row, const char *name)
{
    return row.value(QString::fromLatin1(name)).toString().trimmed();
}

} // namespace

// The entry form is held by reference and consulted in nearly every method for services, branch
// and header choices, so it must outlive this dialog. Construction only builds the widgets; the
// item to work on comes later, from startNew or startChange.
Tfrm_nfe_item::Tfrm_nfe_item(Tfrm_nfe_incluir &entry, QWidget *owner)
    : QDialog(owner)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("frm_nfe_item"));
    setWindowTitle(QStringLiteral("NFE | Edição do Item"));
    build();
}

void Tfrm_nfe_item::build()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    root->addLayout(top);
    const auto labelled = [this](QGridLayout *grid, const QString &text, QWidget *field, int row,
                                 int col) {
        grid->addWidget(new QLabel(text, this), row, col);
        grid->addWidget(field, row, col + 1);
    };
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Holds the code of the product actually loaded, apart from the box beside it where the search
    // text is typed. An empty code means that no product is chosen: quantityOrPriceLeft then does
    // nothing and Gravar refuses.
    m_ecodigo = namedEdit(this, "ecodigo", true);
    // Serves twice: what is typed here is the search text on Enter, and takeProduct then replaces
    // it with the product's name. item() saves whatever the box holds at that moment, so a name
    // changed by hand goes into the invoice.
    m_eproduto = namedEdit(this, "eproduto");
    m_eproduto->setProperty(kOwnEnter, true);
    m_lestoque = label("lestoque");
    m_lserial = label("lserial");
    m_lnumeracao = label("lnumeracao");
    m_eunidade = namedEdit(this, "eunidade");
    m_encm = namedEdit(this, "encm");
    m_ecomplemento = namedEdit(this, "ecomplemento", true);
    labelled(top, QStringLiteral("Código:"), m_ecodigo, 0, 0);
    labelled(top, QStringLiteral("Produto:"), m_eproduto, 0, 2);
    labelled(top, QStringLiteral("Estoque:"), m_lestoque, 0, 4);
    labelled(top, QStringLiteral("Serial:"), m_lserial, 1, 0);
    labelled(top, QStringLiteral("Numeração:"), m_lnumeracao, 1, 2);
    labelled(top, QStringLiteral("Unidade:"), m_eunidade, 1, 4);
    labelled(top, QStringLiteral("NCM:"), m_encm, 2, 0);
    labelled(top, QStringLiteral("Complemento:"), m_ecomplemento, 2, 2);
    auto *balterar = new QPushButton(QStringLiteral("Alterar"), this);
    balterar->setObjectName(QStringLiteral("balterar_complemento"));
    balterar->setAutoDefault(false);
    top->addWidget(balterar, 2, 4);

    auto *body = new QHBoxLayout;
    root->addLayout(body);
    auto *left = new QGridLayout;
    body->addLayout(left);
    m_eqtde = namedEdit(this, "eqtde");
    m_eunitario = namedEdit(this, "eunitario");
    m_esubtotal = namedEdit(this, "esubtotal", true);
    m_edesc_perc = namedEdit(this, "edesc_perc");
    m_edesc_valor = namedEdit(this, "edesc_valor");
    m_etotal = namedEdit(this, "etotal");
    labelled(left, QStringLiteral("Quantidade:"), m_eqtde, 0, 0);
    labelled(left, QStringLiteral("Valor Unitário:"), m_eunitario, 1, 0);
    labelled(left, QStringLiteral("Subtotal:"), m_esubtotal, 2, 0);
    labelled(left, QStringLiteral("Desconto:"), m_edesc_perc, 3, 0);
    left->addWidget(m_edesc_valor, 3, 2);
    labelled(left, QStringLiteral("Total:"), m_etotal, 4, 0);
    m_check_total = new QCheckBox(QStringLiteral("Lançar pelo total?"), this);
    m_check_total->setObjectName(QStringLiteral("check_total"));
    left->addWidget(m_check_total, 5, 0, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("Lançamento:"), this), 6, 0);
    m_llancamento = label("llancamento");
    m_litem = label("litem");
    left->addWidget(m_llancamento, 6, 1);
    left->addWidget(m_litem, 6, 2);
    m_lstatus = label("pstatus");
    // The text is fixed; startNew and startChange show or hide the label depending on whether the
    // entry form works with cost prices.
    m_lstatus->setText(QStringLiteral("Esta sendo usado o \r\npreço de CUSTO neste PRODUTO."));
    left->addWidget(m_lstatus, 7, 0, 1, 3);
    // The rows keep their height when the tax boxes beside them are taller.
    left->setRowStretch(8, 1);
    for (QLineEdit *e : {m_eqtde, m_eunitario, m_esubtotal, m_edesc_perc, m_edesc_valor, m_etotal})
        e->setMinimumWidth(90);

    auto *right = new QGridLayout;
    body->addLayout(right);
    m_ecst = namedEdit(this, "ecst");
    m_ecfop = namedEdit(this, "ecfop");
    m_lcfop = label("lcfop");
    m_ecsosn = namedEdit(this, "ecsosn");
    labelled(right, QStringLiteral("CST:"), m_ecst, 0, 0);
    labelled(right, QStringLiteral("CFOP:"), m_ecfop, 1, 0);
    right->addWidget(m_lcfop, 1, 2);
    // A nature as long as its column is cut where the editor ends.
    m_lcfop->setSizePolicy(QSizePolicy::Ignored, m_lcfop->sizePolicy().verticalPolicy());
    labelled(right, QStringLiteral("CSOSN:"), m_ecsosn, 2, 0);
    // Titles are placed by their running number from 3 to 11, not by a literal grid row. "IPI"
    // passes 6, so place is 3 and the box lands in grid row 4, column 2. "Combustivel" passes 11,
    // so place is 8: grid row 7, column 0, and as the last box without a neighbour it spans all
    // four columns.
    const auto group = [this, right](const QString &title, int row,
                                     std::initializer_list<std::pair<QString, QWidget *>> fields) {
        // Two pairs a line and two boxes a row, the figures' fields narrow: the editor fits a
        // 1366 x 768 screen.
        auto *box = new QGroupBox(title, this);
        auto *g = new QGridLayout(box);
        int i = 0;
        for (const auto &[text, field] : fields) {
            // Each field takes a label column and an edit column, two fields to a line. The fourth
            // field (i = 3) gets its label in row 1, column 2 and its edit in row 1, column 3.
            g->addWidget(new QLabel(text, box), i / 2, (i % 2) * 2);
            g->addWidget(field, i / 2, (i % 2) * 2 + 1);
            // The fuel description is text and not a figure, so it is exempt from the narrow
            // width. The test compares pointers, which is why m_edesc_anp has to be created before
            // its own group is built.
            if (auto *edit = qobject_cast<QLineEdit *>(field); edit && edit != m_edesc_anp) {
                edit->setMinimumWidth(80);
                edit->setMaximumWidth(110);
            }
            ++i;
        }
        const int place = row - 3;
        right->addWidget(box, 3 + place / 2, (place % 2) * 2, 1, place == 8 ? 4 : 2);
        return box;
    };
    m_eicms = namedEdit(this, "eicms");
    m_ereducao = namedEdit(this, "ereducao");
    m_ebase = namedEdit(this, "ebase");
    m_evalor_icms = namedEdit(this, "evalor_icms");
    group(QStringLiteral("ICMS"), 3,
          {{QStringLiteral("Alíquota ICMS %:"), m_eicms},
           {QStringLiteral("Redução:"), m_ereducao},
           {QStringLiteral("Base de Cálculo:"), m_ebase},
           {QStringLiteral("Valor do ICMS:"), m_evalor_icms}});
    m_emva = namedEdit(this, "emva");
    m_ebase_sub = namedEdit(this, "ebase_sub");
    m_evalor_sub = namedEdit(this, "evalor_sub");
    group(QStringLiteral("Substituição Tributária"), 4,
          {{QStringLiteral("MVA:"), m_emva},
           {QStringLiteral("Base de Cálculo:"), m_ebase_sub},
           {QStringLiteral("Valor:"), m_evalor_sub}});
    m_eisento = namedEdit(this, "eisento");
    m_eoutras = namedEdit(this, "eoutras");
    group(QStringLiteral("Isentas e Outras"), 5,
          {{QStringLiteral("Isentas:"), m_eisento}, {QStringLiteral("Outras:"), m_eoutras}});
    m_cbcst_ipi = new QComboBox(this);
    m_cbcst_ipi->setObjectName(QStringLiteral("cbcst_ipi"));
    // Sizes the combo by the minimum length set below and not by its longest entry, which would
    // widen the whole IPI box.
    m_cbcst_ipi->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbcst_ipi->setMinimumContentsLength(16);
    m_cbcst_ipi->addItems(
        {QStringLiteral("50 - Saída Tributada"),
         QStringLiteral("51 - Saída Tributável com Alíquota Zero"),
         QStringLiteral("52 - Saída Isenta"), QStringLiteral("53 - Saída Não-Tributada"),
         QStringLiteral("54 - Saída Imune"), QStringLiteral("55 - Saída com Suspensão"),
         QStringLiteral("99 - Outras Saídas")});
    m_eipi = namedEdit(this, "eipi");
    m_evalor_ipi = namedEdit(this, "evalor_ipi");
    m_ecod_enq = namedEdit(this, "ecod_enq");
    group(QStringLiteral("IPI"), 6,
          {{QStringLiteral("CST - IP"), m_cbcst_ipi},
           {QStringLiteral("Alíquota IPI %:"), m_eipi},
           {QStringLiteral("Valor IPI:"), m_evalor_ipi},
           {QStringLiteral("Cod. Enquad:"), m_ecod_enq}});
    m_epeso_bruto = namedEdit(this, "epeso_bruto");
    m_epeso_liquido = namedEdit(this, "epeso_liquido");
    group(QStringLiteral("Peso"), 7,
          {{QStringLiteral("Bruto:"), m_epeso_bruto},
           {QStringLiteral("Líquido:"), m_epeso_liquido}});
    m_eipi_dev_qtd = namedEdit(this, "eipi_dev_qtd");
    m_eipi_dev_vlr = namedEdit(this, "eipi_dev_vlr");
    group(QStringLiteral("Devolução"), 8,
          {{QStringLiteral("Qtd. NF"), m_eipi_dev_qtd},
           {QStringLiteral("IPI Devolvido:"), m_eipi_dev_vlr}});
    m_epis_base = namedEdit(this, "epis_base");
    m_epis_aliq = namedEdit(this, "epis_aliq");
    m_epis_valor = namedEdit(this, "epis_valor");
    group(QStringLiteral("PIS"), 9,
          {{QStringLiteral("Base:"), m_epis_base},
           {QStringLiteral("Alíquota:"), m_epis_aliq},
           {QStringLiteral("Valor:"), m_epis_valor}});
    m_ecofins_base = namedEdit(this, "ecofins_base");
    m_ecofins_aliq = namedEdit(this, "ecofins_aliq");
    m_ecofins_valor = namedEdit(this, "ecofins_valor");
    group(QStringLiteral("COFINS"), 10,
          {{QStringLiteral("Base:"), m_ecofins_base},
           {QStringLiteral("Alíquota:"), m_ecofins_aliq},
           {QStringLiteral("Valor:"), m_ecofins_valor}});
    m_ecod_anp = namedEdit(this, "ecod_anp", true);
    m_edesc_anp = namedEdit(this, "edesc_anp", true);
    // The box is kept in a member because showEvent shows or hides it by the shop's line of
    // business.
    m_fuel = group(
        QStringLiteral("Combustivel"), 11,
        {{QStringLiteral("Cod ANP:"), m_ecod_anp}, {QStringLiteral("Desc. ANP:"), m_edesc_anp}});

    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    auto *bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton *b : {bgravar, bcancelar}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field
        // could press one of them. Here Enter has to search for a product or move on to the next
        // field.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    // Enter with text searches for that text; Enter in an empty box opens the product look-up,
    // whose choice comes back through the shared loc_retorno1 and is then loaded like typed text.
    connect(m_eproduto, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_eproduto->text().trimmed();
        if (!text.isEmpty()) {
            Carregar_produto(text);
            return;
        }
        frame::Tfrmmodulo &modulo = m_entry.services().modulo;
        // Must be emptied before the look-up opens. The field is shared, so a look-up closed
        // without a choice would otherwise hand back the result of an earlier one.
        modulo.loc_retorno1.clear();
        if (m_entry.services().forms)
            m_entry.services().forms->open(QStringLiteral("Tfrmxloc_produto"), this);
        if (!modulo.loc_retorno1.trimmed().isEmpty())
            Carregar_produto(modulo.loc_retorno1.trimmed());
    });
    // Swaps which of the two boxes can be typed in: normally the total follows from the quantity,
    // and with the box ticked the quantity follows from the total through totalLeft.
    connect(m_check_total, &QCheckBox::toggled, this, [this](bool byTotal) {
        m_eqtde->setEnabled(!byTotal);
        m_etotal->setEnabled(byTotal);
    });
    // Worked out as a field is left; a box that holds no number leaves the figures as they
    // are, for "F2 | Gravar" to refuse by its caption.
    const auto onLeave = [this](QLineEdit *edit, void (Tfrm_nfe_item::*work)()) {
        workOnLeave(edit, this, work);
    };
    onLeave(m_eqtde, &Tfrm_nfe_item::quantityOrPriceLeft);
    onLeave(m_eunitario, &Tfrm_nfe_item::quantityOrPriceLeft);
    connect(m_etotal, &QLineEdit::editingFinished, this, [this] {
        // The total is an input only in by-total mode; otherwise it is a result, and working back
        // from it would overwrite the quantity.
        if (m_check_total->isChecked())
            whileTyping([this] { totalLeft(); });
    });
    onLeave(m_edesc_valor, &Tfrm_nfe_item::discountValueLeft);
    onLeave(m_edesc_perc, &Tfrm_nfe_item::discountPercentLeft);
    // These three feed the ICMS and substitution figures but not the line total, so leaving them
    // recomputes only the taxes, on the total that stands.
    for (QLineEdit *e : {m_eicms, m_ereducao, m_emva})
        onLeave(e, &Tfrm_nfe_item::taxesLeft);
    connect(m_eipi, &QLineEdit::editingFinished, this, [this] {
        whileTyping([this] {
            // A rate of zero leaves the IPI value alone, so an amount typed without a rate is
            // kept. With a total of 200 and a rate of 5 the value becomes 10.
            if (numberIn(m_eipi) != 0)
                setMoney(m_evalor_ipi, numberIn(m_etotal) * numberIn(m_eipi) / 100.0);
        });
    });
    const text::NumberRule money = text::NumberRule::amount();
    const text::NumberRule rate = text::NumberRule::percentage();
    const text::NumberRule weight = text::NumberRule::quantity();
    // Gives each numeric box its number rule and the caption used when its content is refused. The
    // captions are fuller than the labels on screen, because "Base de Cálculo:", "Valor:" and
    // "Alíquota:" each appear in more than one group and would not tell the user which box is
    // meant. A new numeric box needs an entry here as well as in clear().
    const std::pair<QLineEdit *, std::pair<const char *, text::NumberRule>> boxes[] = {
        {m_eqtde, {"Quantidade:", text::NumberRule::quantity(4)}},
        {m_eunitario, {"Valor Unitário:", text::NumberRule::amount(4)}},
        {m_esubtotal, {"Subtotal:", money}},
        {m_edesc_perc, {"Desconto %:", rate}},
        {m_edesc_valor, {"Desconto:", money}},
        {m_etotal, {"Total:", money}},
        {m_eicms, {"Alíquota ICMS %:", rate}},
        {m_ereducao, {"Redução:", rate}},
        {m_ebase, {"Base de Cálculo do ICMS:", money}},
        {m_evalor_icms, {"Valor do ICMS:", money}},
        {m_emva, {"MVA:", rate}},
        {m_ebase_sub, {"Base de Cálculo da Substituição:", money}},
        {m_evalor_sub, {"Valor da Substituição:", money}},
        {m_eisento, {"Isentas:", money}},
        {m_eoutras, {"Outras:", money}},
        {m_eipi, {"Alíquota IPI %:", rate}},
        {m_evalor_ipi, {"Valor IPI:", money}},
        {m_epeso_bruto, {"Peso Bruto:", weight}},
        {m_epeso_liquido, {"Peso Líquido:", weight}},
        {m_eipi_dev_qtd, {"Qtd. NF", weight}},
        {m_eipi_dev_vlr, {"IPI Devolvido:", money}},
        {m_epis_base, {"Base do PIS:", money}},
        {m_epis_aliq, {"Alíquota do PIS:", text::NumberRule::percentage(4)}},
        {m_epis_valor, {"Valor do PIS:", money}},
        {m_ecofins_base, {"Base do COFINS:", money}},
        {m_ecofins_aliq, {"Alíquota do COFINS:", text::NumberRule::percentage(4)}},
        {m_ecofins_valor, {"Valor do COFINS:", money}},
    };
    for (const auto &[edit, box] : boxes)
        ui::makeNumberBox(edit, QString::fromUtf8(box.first), box.second);
    connect(bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::close);
    installEnterAsTab(this);
}

// Rounds to two places before showing the amount. As later steps read the box back, they go on
// with the rounded figure: 33.333 is stored, and taxed afterwards, as 33.33.
void Tfrm_nfe_item::setMoney(QLineEdit *edit, double v)
{
    edit->setText(money2(text::Arredondar(2, v)));
}

// Empties every line edit first and then puts a zero into the numeric ones, so the order of the
// two loops matters. It also drops the product row, serial and grid cell, which item() would
// otherwise carry into the next item. m_row is not touched here; the callers set it right
// afterwards.
void Tfrm_nfe_item::clear()
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    for (QLineEdit *e :
         {m_eqtde,        m_eunitario,     m_esubtotal,    m_edesc_valor,  m_etotal,
          m_eicms,        m_ereducao,      m_ebase,        m_evalor_icms,  m_emva,
          m_ebase_sub,    m_evalor_sub,    m_eisento,      m_eoutras,      m_eipi,
          m_evalor_ipi,   m_epis_base,     m_epis_aliq,    m_epis_valor,   m_ecofins_base,
          m_ecofins_aliq, m_ecofins_valor, m_eipi_dev_qtd, m_eipi_dev_vlr, m_epeso_bruto,
          m_epeso_liquido})
        e->setText(money2(0));
    m_edesc_perc->setText(percent2(0));
    m_lestoque->clear();
    m_lserial->clear();
    m_lnumeracao->clear();
    m_cbcst_ipi->setCurrentIndex(0);
    m_product.clear();
    m_serial.clear();
    m_cellCode.clear();
    m_cellText.clear();
    m_check_total->setChecked(false);
    // Set explicitly because toggled is emitted only when the tick actually changes. On a box that
    // is already unticked, the line above does nothing and the total would stay editable.
    m_eqtde->setEnabled(true);
    m_etotal->setEnabled(false);
}

// Prepares an empty item that will be appended. CFOP and nature of operation come from the invoice
// header as defaults, so the header should be filled before this runs. Gravar calls it again after
// each appended item, which lets the user enter several in a row.
void Tfrm_nfe_item::startNew()
{
    clear();
    m_row = -1;
    m_ecfop->setText(m_entry.cfop());
    m_lcfop->setText(m_entry.natureza());
    m_llancamento->setText(QStringLiteral("Inclusão"));
    m_llancamento->setStyleSheet(QStringLiteral("background: blue; color: white"));
    m_litem->setText(QString::number(m_entry.nfe_item_seq));
    m_lstatus->setVisible(m_entry.precoCusto());
}

// Loads the item at the given index of the entry form's list, which must exist, and remembers the
// index so that Gravar writes back to the same place. clear() has to come first, since it would
// wipe what fillFrom writes.
void Tfrm_nfe_item::startChange(int row)
{
    clear();
    m_row = row;
    const InvoiceItem &item = m_entry.entry().items[row];
    fillFrom(item);
    // Barcode and CEST have no box of their own; item() takes them from the product row. If the
    // product is no longer found, m_product stays empty and both are saved empty.
    if (const auto product
        = ItemProductReads(m_entry.services().modulo.Conexao).product(item.codproduto))
        m_product = *product;
    m_llancamento->setText(QStringLiteral("EDIÇÃO"));
    m_llancamento->setStyleSheet(QStringLiteral("background: red; color: white"));
    m_litem->setText(QString::number(item.item));
    m_lstatus->setVisible(m_entry.precoCusto());
}

// Shows the figures as they were stored, without recomputing any tax, so opening an item and
// saving it does not apply today's rules to it. Only the PIS/COFINS flag is read afresh from the
// product, because it decides whether productPisCofins takes part in later recalculations.
void Tfrm_nfe_item::fillFrom(const InvoiceItem &i)
{
    m_pisCofins = ItemProductReads(m_entry.services().modulo.Conexao).pisCofins(i.codproduto);
    m_ecodigo->setText(i.codproduto);
    m_eproduto->setText(i.produto);
    m_eunidade->setText(i.unidade);
    m_encm->setText(i.ncm);
    m_eqtde->setText(quantity3(i.qtde));
    m_eunitario->setText(
        QString::number(i.unitario, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(',')));
    setMoney(m_esubtotal, i.subtotal);
    setMoney(m_edesc_valor, i.desconto);
    setMoney(m_etotal, i.total);
    m_ecst->setText(i.cst);
    m_ecfop->setText(i.cfop);
    m_ecsosn->setText(i.csosn);
    setMoney(m_eicms, i.icms);
    setMoney(m_ereducao, i.icmsReduzido);
    setMoney(m_ebase, i.baseCalculo);
    setMoney(m_evalor_icms, i.valorIcms);
    setMoney(m_emva, i.margemAgregada);
    setMoney(m_ebase_sub, i.baseSub);
    setMoney(m_evalor_sub, i.icmsSub);
    setMoney(m_eisento, i.isento);
    setMoney(m_eoutras, i.outras);
    setMoney(m_eipi, i.ipi);
    setMoney(m_evalor_ipi, i.valorIpi);
    m_epeso_bruto->setText(quantity3(i.pesoBruto));
    m_epeso_liquido->setText(quantity3(i.pesoLiquido));
    m_eipi_dev_qtd->setText(quantity3(i.ipiDevQtd));
    m_eipi_dev_vlr->setText(quantity3(i.ipiDevVlr));
    m_epis_base->setText(money2(i.pisBase));
    m_epis_aliq->setText(quantity3(i.pisAliquota));
    m_epis_valor->setText(quantity3(i.pisValor));
    m_ecofins_base->setText(money2(i.cofinsBase));
    m_ecofins_aliq->setText(quantity3(i.cofinsAliquota));
    m_ecofins_valor->setText(quantity3(i.cofinsValor));
    m_edesc_anp->setText(i.combDescAnp);
    // The code is a number whose empty value is 0. The description tells whether the item is a
    // fuel at all, which keeps a bare "0" out of the box for other products.
    m_ecod_anp->setText(i.combDescAnp.isEmpty() ? QString() : QString::number(i.combCodAnp));
}

// Finds the product for the text, lets the user settle what is ambiguous, and fills the boxes.
// Returns false when nothing is found, the look-up is left without a choice, or stock is lacking.
// Serial and grid cell are reset at the start, so neither survives from a product loaded before.
bool Tfrm_nfe_item::Carregar_produto(const QString &text)
{
    frame::Tfrmmodulo &modulo = m_entry.services().modulo;
    m_serial.clear();
    m_cellCode.clear();
    m_cellText.clear();
    const ItemProductReads reads(modulo.Conexao);
    QList<QVariantMap> rows = reads.find(text);
    if (rows.isEmpty()) {
        // Serial numbers are tried only when the ordinary search finds nothing, so a product match
        // wins over an equal serial. The serial is remembered only if its product can also be
        // read.
        if (const auto serial = reads.serialInStock(text)) {
            rows = reads.withStock(serial->product);
            if (!rows.isEmpty())
                m_serial = text;
        }
    }
    if (rows.isEmpty()) {
        dialogs::error(kItemErro, QStringLiteral("Produto não localizado!"));
        m_eproduto->selectAll();
        return false;
    }
    if (rows.size() > 1) {
        modulo.loc_retorno1.clear();
        if (m_entry.services().forms) {
            // The look-up is created here and not simply opened, so that the typed text can be
            // placed in its search field before it runs. The pointer deletes it on leaving the
            // block, although it has a parent. Without a form registry or a dialog, loc_retorno1
            // stays empty and the load ends as if cancelled.
            std::unique_ptr<QDialog> lookup(
                m_entry.services().forms->create(QStringLiteral("Tfrmxloc_produto"), this));
            if (lookup) {
                if (auto *loc = lookup->findChild<QLineEdit *>(QStringLiteral("loc")))
                    loc->setText(text);
                lookup->exec();
            }
        }
        const QString chosen = modulo.loc_retorno1.trimmed();
        if (chosen.isEmpty()) {
            m_eproduto->selectAll();
            return false;
        }
        // Starts again with the chosen value, so the choice passes the same search, serial and
        // stock steps as typed text. Should it still match several products, the look-up opens
        // once more.
        return Carregar_produto(chosen);
    }
    const QVariantMap &product = rows.first();
    const QString code = textOf(product, "CODIGO");
    // A product found by its serial needs no further question. Otherwise serials on offer take
    // precedence, and the grid is asked for only when there are none and USA_GRADE is "1". Closing
    // either picker without a choice does not stop the load; the item simply goes on without
    // serial or cell.
    if (m_serial.isEmpty()) {
        const QList<QVariantMap> serials = reads.serials(code);
        if (!serials.isEmpty()) {
            TfrmSeriaisDisponiveis picker(serials, this);
            picker.exec();
            if (picker.chosen())
                m_serial = textOf(serials[*picker.chosen()], "SERIAL");
        } else if (textOf(product, "USA_GRADE") == QLatin1String("1")) {
            const QList<QVariantMap> cells = reads.gridCells(code);
            if (!cells.isEmpty()) {
                TfrmGradesDisponiveis picker(cells, this);
                picker.exec();
                if (picker.chosen()) {
                    m_cellCode = textOf(cells[*picker.chosen()], "CODIGO");
                    m_cellText = textOf(cells[*picker.chosen()], "NUMERACAO");
                }
            }
        }
    }
    const double stock = product.value(QStringLiteral("ESTOQUE_ATUAL")).toDouble();
    // Stock matters only if this invoice takes goods out of stock and the shop does not allow
    // negative stock. Anything below 0.01 counts as none, so a remainder of 0.005 is refused. The
    // code box is emptied, which makes Gravar refuse until another product is loaded.
    if (m_entry.baixaEstoque() && !modulo.estoque_negativo && stock < 0.01) {
        dialogs::warning(kItemAtencao, QStringLiteral("Este produto não possue ESTOQUE!"));
        m_ecodigo->clear();
        m_eproduto->clear();
        m_eqtde->setText(quantity3(0));
        m_eunitario->setText(money2(0));
        m_eproduto->setFocus();
        return false;
    }
    takeProduct(product);
    // Focus goes to the box that is enabled in the current mode; the other of the two is disabled.
    if (m_check_total->isChecked())
        m_etotal->setFocus();
    else
        m_eqtde->setFocus();
    return true;
}

// Copies a product row into the boxes as a fresh line: quantity 1 and no discount, hence subtotal
// and total both equal to the price. The row is also kept in m_product for the fields that item()
// reads directly.
void Tfrm_nfe_item::takeProduct(const QVariantMap &p)
{
    m_product = p;
    frame::Tfrmmodulo &modulo = m_entry.services().modulo;
    const BranchInfo &branch = m_entry.branch();
    if (modulo.ramo_loja == 4 && !textOf(p, "COMB_COD_ANP").isEmpty()) {
        m_ecod_anp->setText(textOf(p, "COMB_COD_ANP"));
        m_edesc_anp->setText(textOf(p, "COMB_DESC_ANP"));
    }
    m_eproduto->setText(textOf(p, "PRODUTO"));
    m_ecodigo->setText(textOf(p, "CODIGO"));
    m_lestoque->setText(text::formatFloat(QStringLiteral("###,###,##0.000"),
                                          p.value(QStringLiteral("ESTOQUE_ATUAL")).toDouble()));
    m_eunidade->setText(textOf(p, "UNIDADE"));
    m_encm->setText(textOf(p, "CLASSIFICACAO_FISCAL"));
    setMoney(m_eicms, p.value(QStringLiteral("ALIQUOTA")).toDouble());
    m_ecst->setText(textOf(p, "CST"));
    m_ecsosn->setText(textOf(p, "CSOSN"));
    setMoney(m_emva, p.value(QStringLiteral("MARGEM_AGREGADA")).toDouble());
    m_eqtde->setText(quantity3(1));
    const double price = p.value(m_entry.precoCusto() ? QStringLiteral("PRECOCUSTO")
                                                      : QStringLiteral("PRECOVENDA"))
                             .toDouble();
    m_eunitario->setText(
        QString::number(price, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(',')));
    setMoney(m_esubtotal, price);
    setMoney(m_etotal, price);
    m_pisCofins = textOf(p, "PISCOFINS") == QLatin1String("S");
    // Rates are settled in three steps: zero by default, the branch's rates if the product is
    // flagged, then the product's own rates if the branch is not "simples". A product rate counts
    // only when above zero: with a branch PIS of 1.65, a product rate of 0 leaves 1.65 and one of
    // 2.10 replaces it.
    double pis = m_pisCofins ? branch.pis : 0;
    double cofins = m_pisCofins ? branch.cofins : 0;
    m_ecomplemento->clear();
    const ItemProductReads reads(modulo.Conexao);
    if (reads.productRegister() == QLatin1String("PECAS"))
        m_ecomplemento->setText(textOf(p, "APLICACAO"));
    if (!branch.simples) {
        if (const auto rates = reads.pisCofinsRates(textOf(p, "CODIGO"))) {
            if (rates->first > 0)
                pis = rates->first;
            if (rates->second > 0)
                cofins = rates->second;
        }
    }
    m_epis_aliq->setText(quantity3(pis));
    m_ecofins_aliq->setText(quantity3(cofins));
    m_epeso_bruto->setText(quantity3(p.value(QStringLiteral("PESO")).toDouble()));
    m_epeso_liquido->setText(quantity3(p.value(QStringLiteral("PESO_LIQUIDO")).toDouble()));
    setMoney(m_edesc_valor, 0);
    m_edesc_perc->setText(percent2(0));
    if (!m_serial.isEmpty()) {
        m_lserial->setText(m_serial);
        m_lnumeracao->clear();
    } else {
        m_lserial->clear();
        m_lnumeracao->setText(m_cellText);
    }
    // Has to come last, because applyTaxes reads the rate, MVA, CST and PIS/COFINS boxes filled
    // above. The price serves as the total since the quantity is 1.
    whileTyping([this, price] { applyTaxes(price); });
}

// Returns true when the price is zero, after warning and moving the focus to the price box.
// Callers stop there, leaving the other figures as they were.
bool Tfrm_nfe_item::priceMissing()
{
    if (numberIn(m_eunitario) != 0)
        return false;
    dialogs::warning(kItemAtencao, m_entry.precoCusto()
                                       ? QStringLiteral("Produdo Sem Preço de Custo!, Verifique")
                                       : QStringLiteral("Produdo Sem Preço de Venda!, Verifique"));
    m_eunitario->setFocus();
    return true;
}

// Recomputes the taxes for the given line total: the rates, CST and CFOP are read from the boxes,
// the branch supplies its tax regime, and the results overwrite base and value boxes, including
// amounts typed by hand. The total box and "Isentas" are not written. IPI is worked out here only
// for a rate other than zero: 150 at 10 % gives 15.
void Tfrm_nfe_item::applyTaxes(double total)
{
    const BranchInfo &branch = m_entry.branch();
    ItemTaxInput in;
    in.simples = branch.simples;
    in.substitute = branch.substitute;
    in.total = total;
    in.rate = numberIn(m_eicms);
    in.reduction = numberIn(m_ereducao);
    in.mva = numberIn(m_emva);
    in.cst = m_ecst->text();
    in.cfop = m_ecfop->text();
    in.pisRate = numberIn(m_epis_aliq);
    in.cofinsRate = numberIn(m_ecofins_aliq);
    const ItemTaxResult r = ItemTaxes::compute(in);
    setMoney(m_ebase, r.base);
    setMoney(m_evalor_icms, r.value);
    setMoney(m_ebase_sub, r.stBase);
    setMoney(m_evalor_sub, r.stValue);
    setMoney(m_eoutras, r.outras);
    showPisCofins(r);
    if (numberIn(m_eipi) != 0)
        setMoney(m_evalor_ipi, total * numberIn(m_eipi) / 100.0);
}

void Tfrm_nfe_item::showPisCofins(const ItemTaxResult &r)
{
    // When the calculation did not settle PIS and COFINS, the boxes keep what they hold and are
    // not set to zero.
    if (!r.pisCofinsSet)
        return;
    setMoney(m_epis_base, r.pisBase);
    m_epis_valor->setText(quantity3(r.pisValue));
    setMoney(m_ecofins_base, r.cofinsBase);
    m_ecofins_valor->setText(quantity3(r.cofinsValue));
}

// Second PIS/COFINS calculation, for products flagged for it. It uses only the total and the two
// rates, not CST or CFOP. Callers run it after applyTaxes, so that its figures are the ones that
// remain.
void Tfrm_nfe_item::productPisCofins(double total)
{
    if (!m_pisCofins)
        return;
    ItemTaxInput in;
    in.total = total;
    in.pisRate = numberIn(m_epis_aliq);
    in.cofinsRate = numberIn(m_ecofins_aliq);
    showPisCofins(ItemTaxes::productPisCofins(in));
}

void Tfrm_nfe_item::quantityOrPriceLeft()
{
    // Without a product there is nothing to work out, and tabbing through the empty form must not
    // bring up the missing price warning.
    if (m_ecodigo->text().isEmpty())
        return;
    if (priceMissing())
        return;
    const ItemTaxes::Line line = ItemTaxes::line(numberIn(m_eqtde), numberIn(m_eunitario),
                                                 numberIn(m_edesc_valor));
    setMoney(m_esubtotal, line.subtotal);
    setMoney(m_etotal, line.total);
    applyTaxes(line.total);
    productPisCofins(line.total);
}

// Works backwards in by-total mode: the quantity is derived from the typed total, the discount and
// the unit price, which is why a missing price ends it first. The typed total is left as it is and
// taxed; only quantity, subtotal and taxes are rewritten.
void Tfrm_nfe_item::totalLeft()
{
    if (priceMissing())
        return;
    const double discount = numberIn(m_edesc_valor);
    const std::optional<double> qtde = ItemTaxes::quantityForTotal(numberIn(m_etotal), discount,
                                                                   numberIn(m_eunitario));
    m_eqtde->setText(QString::number(*qtde, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(',')));
    const ItemTaxes::Line line = ItemTaxes::line(*qtde, numberIn(m_eunitario), discount);
    setMoney(m_esubtotal, line.subtotal);
    applyTaxes(numberIn(m_etotal));
    productPisCofins(line.subtotal - discount);
    m_ecst->setFocus();
}

// Takes the discount amount as the leading value and derives percentage and total from it. For a
// subtotal of 200 and a discount of 30 that gives 15 % and a total of 170. With a subtotal of zero
// the percentage is left alone, as it would mean dividing by zero.
void Tfrm_nfe_item::discountValueLeft()
{
    const double subtotal = numberIn(m_esubtotal);
    const double discount = numberIn(m_edesc_valor);
    if (subtotal != 0)
        m_edesc_perc->setText(percent2(discount * 100.0 / subtotal));
    setMoney(m_etotal, subtotal - discount);
    applyTaxes(text::Arredondar(2, subtotal - discount));
}

// Turns the percentage into an amount and lets discountValueLeft do the rest, so the percentage is
// rewritten from the rounded amount: 10 % of 0.99 becomes 0.10, which shows as about 10.1 %. Zero
// does not clear the amount, so a discount typed as a value survives passing through this box.
void Tfrm_nfe_item::discountPercentLeft()
{
    const double perc = numberIn(m_edesc_perc);
    if (perc != 0)
        setMoney(m_edesc_valor, numberIn(m_esubtotal) * perc / 100.0);
    discountValueLeft();
}

void Tfrm_nfe_item::taxesLeft()
{
    applyTaxes(numberIn(m_etotal));
}

// Gathers the item from the boxes, so what is saved is what the user sees, with changes made by
// hand. The number boxes must hold valid numbers by then, which is why Gravar checks them first.
InvoiceItem Tfrm_nfe_item::item() const
{
    InvoiceItem i;
    i.codproduto = m_ecodigo->text().trimmed();
    i.produto = m_eproduto->text().trimmed();
    i.unidade = m_eunidade->text().trimmed();
    i.ncm = m_encm->text().trimmed();
    i.qtde = text::Arredondar(4, numberIn(m_eqtde));
    i.unitario = text::Arredondar(4, numberIn(m_eunitario));
    i.subtotal = numberIn(m_esubtotal);
    i.desconto = numberIn(m_edesc_valor);
    i.total = numberIn(m_etotal);
    i.cfop = m_ecfop->text().trimmed();
    // Needs i.cfop, so the CFOP has to be assigned before it: the CST to store depends on both.
    i.cst = ItemTaxes::storedCst(m_ecst->text(), i.cfop);
    i.csosn = m_ecsosn->text().trimmed();
    i.icms = numberIn(m_eicms);
    i.icmsReduzido = numberIn(m_ereducao);
    i.baseCalculo = numberIn(m_ebase);
    i.valorIcms = numberIn(m_evalor_icms);
    i.margemAgregada = numberIn(m_emva);
    i.baseSub = numberIn(m_ebase_sub);
    i.icmsSub = numberIn(m_evalor_sub);
    i.isento = numberIn(m_eisento);
    i.outras = numberIn(m_eoutras);
    i.ipi = numberIn(m_eipi);
    i.valorIpi = numberIn(m_evalor_ipi);
    i.pesoBruto = numberIn(m_epeso_bruto);
    i.pesoLiquido = numberIn(m_epeso_liquido);
    i.ipiDevQtd = numberIn(m_eipi_dev_qtd);
    i.ipiDevVlr = numberIn(m_eipi_dev_vlr);
    i.pisBase = numberIn(m_epis_base);
    i.pisAliquota = numberIn(m_epis_aliq);
    i.pisValor = numberIn(m_epis_valor);
    i.cofinsBase = numberIn(m_ecofins_base);
    i.cofinsAliquota = numberIn(m_ecofins_aliq);
    i.cofinsValor = numberIn(m_ecofins_valor);
    i.combDescAnp = m_edesc_anp->text().trimmed();
    // An empty or non-numeric code becomes 0.
    i.combCodAnp = m_ecod_anp->text().trimmed().toInt();
    i.codgrade = m_cellCode;
    i.grade = m_cellText;
    i.serial = m_serial;
    i.codbarra = textOf(m_product, "CODBARRA");
    i.cest = textOf(m_product, "CEST");
    i.ipiCst = -1;
    return i;
}

// Checks the number boxes, then product, quantity and CFOP in that order, reporting only the first
// problem and moving the focus to its field. Returns true once the item has been handed to the
// entry form; that changes the form's list, while the invoice itself is written by the form's own
// save.
bool Tfrm_nfe_item::Gravar()
{
    if (!ui::checkNumberBoxes(this))
        return false;
    const InvoiceItem i = item();
    const char *refusal = nullptr;
    QLineEdit *field = nullptr;
    if (i.codproduto.isEmpty()) {
        refusal = "Favor informar o produto!";
        field = m_eproduto;
    } else if (i.qtde <= 0) {
        refusal = "Favor informar a quantidade!";
        field = m_eqtde;
    } else if (i.cfop.isEmpty()) {
        refusal = "Favor informar o CFOP!";
        field = m_ecfop;
    }
    if (refusal) {
        dialogs::error(kItemErro, QString::fromUtf8(refusal));
        field->setFocus();
        return false;
    }
    m_entry.putItem(i, m_row);
    if (m_row >= 0) {
        close();
    } else {
        // Comes after putItem because startNew resets m_row and wipes the boxes, and reads the
        // sequence number to show for the next item.
        startNew();
        m_eproduto->setFocus();
    }
    return true;
}

void Tfrm_nfe_item::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Decided at each showing, with the same value of ramo_loja under which takeProduct fills in
    // the ANP fields.
    m_fuel->setVisible(m_entry.services().modulo.ramo_loja == 4);
    m_eproduto->setFocus();
}

// F2 and Escape act like the two buttons from whichever field has the focus, and go no further.
// Gravar's result is not needed here, since it has already told the user about a refusal and left
// the dialog open.
void Tfrm_nfe_item::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        Gravar();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kd::invoicing
