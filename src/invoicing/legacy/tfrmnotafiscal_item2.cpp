/*
 * Edits one line of a legacy invoice draft in a dialog, either an existing row or a new item. The
 * text boxes hold the working state: handlers run as a box is left, read numbers from other boxes
 * by name and write their results back as text. A product is loaded first and fills price, rates
 * and codes; quantity, discount, CFOP and ICMS then recompute the amounts that depend on them.
 * Lookups opened from here answer through the shared loc_ fields of the data module, so those are
 * cleared before each lookup. Saving gathers the boxes into an item and puts it in the draft,
 * which lives in the owning form.
 */
#include "invoicing/legacy/tfrmnotafiscal_item2.h"

#include "frame/datamodule.h"
#include "invoicing/entry/entrywidgets.h"
#include "invoicing/entry/itemproductreads.h"
#include "invoicing/legacy/legacyinvoicereads.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/tables/itemtaxes.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kd::invoicing {

namespace {

const QString kItem2Erro = QStringLiteral("Erro");
const QString kItem2Aviso = QStringLiteral("Aviso");
const QString kItem2Atencao = QStringLiteral("Atenção");

// A column that is absent or null reads as an empty string, so callers can compare or store the
// result without checking the row first.
QString item2Text(const QVariantMap &row, const char *name)
{
    return row.value(QString::fromLatin1(name)).toString().trimmed();
}

// QString::number ignores the locale and writes a point, so swapping that one character is enough.
// There is no thousands separator: 1234.5 with 3 decimals becomes "1234,500".
QString item2Dec(double v, int decimals)
{
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Name and caption of every number field, in the order they are laid out.
struct Item2Field
{
    const char *name;
    const char *caption;
    bool readOnly;
};
// build() makes one box per entry, and edit() finds it later by this exact name. The lookup is
// case-sensitive, so the capitals in "ed_Pis_Base" matter wherever it is used.
const Item2Field kItem2Numbers[] = {
    {"ed_estoque", "Estoque", true},
    {"ed_qtde", "Qtde.", false},
    {"ed_unitario", "Unitário", false},
    {"ed_subtotal", "Sub-Total", true},
    {"ed_descontop", "Desc. %", false},
    {"ed_desconto", "Desconto", false},
    {"ed_total", "Total", false},
    {"ed_icms_aliquota", "ICMS %", false},
    {"ed_icms_reducao", "Redução %", false},
    {"ed_icms_base", "Base ICMS", false},
    {"ed_icms_valor", "Valor ICMS", false},
    {"ed_margem_agregada", "Margem", true},
    {"ed_sub_base", "Base Subst.", false},
    {"ed_sub_valor", "Valor Subst.", false},
    {"ed_isenta", "Isenta", false},
    {"ed_outras", "Outras", false},
    {"ed_ipi_aliquota", "IPI %", false},
    {"ed_ipi_valor", "Valor IPI", false},
    {"ed_ipi_dev_qtd", "Qtd. NF", false},
    {"ed_ipi_dev_vlr", "IPI Devolvido:", false},
    {"ed_pis_aliquota", "PIS %", false},
    {"ed_Pis_Base", "Base PIS", false},
    {"ed_pis_valor", "Valor PIS", false},
    {"ed_cofins_aliquota", "COFINS %", false},
    {"ed_cofins_base", "Base COFINS", false},
    {"ed_cofins_valor", "Valor COFINS", false},
    {"ed_peso_bruto", "Peso Bruto", false},
    {"ed_peso_liquido", "Peso Líquido", false},
};

// The rule of an item's number: the quantity and the unit price to four places, rates and
// weights to three, the stock shown (which may be negative) to three, amounts to three as
// the taxes are shown.
text::NumberRule item2Rule(const QByteArray &name)
{
    if (name == "ed_estoque")
        return text::NumberRule{3, true};
    if (name == "ed_qtde")
        return text::NumberRule::quantity(4);
    if (name == "ed_unitario")
        return text::NumberRule::amount(4);
    // The endings cover the ICMS, IPI, PIS and COFINS rates and the ICMS reduction. "ed_descontop"
    // has to be named because it has neither ending, while "ed_desconto" falls through to the
    // amounts.
    if (name.endsWith("aliquota") || name.endsWith("reducao") || name == "ed_descontop"
        || name == "ed_margem_agregada")
        return text::NumberRule::percentage(3);
    if (name.startsWith("ed_peso") || name == "ed_ipi_dev_qtd")
        return text::NumberRule::quantity(3);
    return text::NumberRule::amount(3);
}

} // namespace

// Shows the rows' SERIAL column. The index given by chosen() is applied by carrega_produto to the
// very list passed in here, so the order of that list must stay the same while the picker runs.
TfrmNotaFiscal_Item_Serial::TfrmNotaFiscal_Item_Serial(const QList<QVariantMap> &serials,
                                                       QWidget *owner)
    : RowPickerWindow(
        QStringLiteral("frmnotafiscal_item_serial"), QStringLiteral(" Seriais Disponíveis"),
        {{QStringLiteral("Nº de Série"), QStringLiteral("SERIAL")}}, serials, true, owner)
{
}

// Only NUMERACAO and ESTOQUE are shown, but carrega_produto also reads CODIGO from the chosen row,
// so the rows must carry that column too.
TfrmNotaFiscal_Item_grade::TfrmNotaFiscal_Item_grade(const QList<QVariantMap> &cells,
                                                     QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmnotafiscal_item_grade"),
                      QStringLiteral("Grades Disponíveis"),
                      {{QStringLiteral("Grade"), QStringLiteral("NUMERACAO")},
                       {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE")}},
                      cells, false, owner)
{
}

// A row inside the draft's list opens that item for editing; any other value starts a new one. The
// widgets must be built before anything is filled, because each box is found by name among the
// dialog's children.
TfrmNotaFiscal_Item2::TfrmNotaFiscal_Item2(Tfrmnotafiscal &form, int row, QWidget *owner)
    : QDialog(owner)
    , m_form(form)
    , m_row(row)
{
    setObjectName(QStringLiteral("frmNotaFiscal_Item2"));
    LegacyInvoiceDraft &d = form.draft();
    db::Connection &c = form.services().modulo.Conexao;
    m_branch = readBranch(c, d.text(QStringLiteral("CODFILIAL")));
    m_crt = LegacyInvoiceReads(c).branchCrt(m_branch.codigo);
    // Picks the kind of CFOP by the direction of the invoice: "2" for outgoing, "1" otherwise.
    // cfopLeft uses it both to filter the lookup and to check a typed code.
    tipo_cfop = d.outgoing() ? QStringLiteral("2") : QStringLiteral("1");
    build();
    if (row >= 0 && row < d.items.size()) {
        // This copy is the base from which item() starts, so whatever the dialog has no box for
        // survives the edit. The row number is used again on saving, so the draft's items must not
        // be reordered meanwhile.
        m_before = d.items[row];
        fillFrom(m_before);
        // The product is read again for its current stock and its PISCOFINS flag. If it is no
        // longer found, m_product stays empty, the stock box keeps its zero, and leaving the
        // quantity does not recompute PIS and COFINS.
        const QList<QVariantMap> rows = ItemProductReads(c).withStock(m_before.codproduto);
        if (!rows.isEmpty()) {
            m_product = rows.first();
            edit("ed_estoque")
                ->setText(
                    item2Dec(m_product.value(QStringLiteral("ESTOQUE_ATUAL")).toDouble(), 3));
        }
        // An existing line keeps its product. With the box disabled no new product gets loaded,
        // and item() can fall back to the barcode already stored.
        edit("ed_produto")->setEnabled(false);
        m_pstate->setText(QStringLiteral("Edição"));
        m_pstate->setStyleSheet(QStringLiteral("color: red"));
        m_pcodigo->setText(m_before.codigo);
        edit("ed_qtde")->setFocus();
    } else {
        // Brings every out-of-range row, for example one equal to the number of items, down to -1,
        // the value that item() and Gravar test for a new item.
        m_row = -1;
        // A new item starts with the CFOP of the invoice header, which the user may change for
        // this line.
        edit("ed_cfop")->setText(d.text(QStringLiteral("CFOP")));
        m_pstate->setText(QStringLiteral("Inclusão"));
        m_pstate->setStyleSheet(QStringLiteral("color: blue"));
        m_pcodigo->setText(QStringLiteral("------"));
        edit("ed_produto")->setFocus();
    }
    // Gravar repeats this test before it demands a CSOSN; the two must agree, or the user would be
    // asked to fill a disabled box.
    edit("ed_csosn")->setEnabled(m_crt == QLatin1String("1") || m_crt == QLatin1String("2"));
    m_lstatus->setVisible(d.text(QStringLiteral("CUSTO_VENDA")) == QLatin1String("C"));
    // The two returned-IPI boxes are only hidden for other purposes. Their values are still loaded
    // by fillFrom and stored by item().
    const bool ret = d.header.value(QStringLiteral("TIPO_FINALIDADE")).toInt() == 3;
    for (const char *n : {"ed_ipi_dev_qtd", "ed_ipi_dev_vlr"})
        edit(n)->setVisible(ret);
}

// Gives null when no child has that name, and the callers use the result unchecked. A renamed box
// must therefore be renamed in every call, in the same case.
QLineEdit *TfrmNotaFiscal_Item2::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Rounds before showing, and later handlers read the box back, so they go on with the rounded
// figure: 10% of 12.34 is 1.234 and is carried on as 1.23.
void TfrmNotaFiscal_Item2::setMoney(QLineEdit *e, double v)
{
    e->setText(money2(text::Arredondar(2, v)));
}

// Creates all boxes first and connects them last, since the connections also look the boxes up by
// name.
void TfrmNotaFiscal_Item2::build()
{
    setWindowTitle(QStringLiteral("NOTA FISCAL DE SAÍDA | Edição de Item"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    root->addLayout(top);
    m_pstate = new QLabel(this);
    m_pstate->setObjectName(QStringLiteral("pState"));
    m_pcodigo = new QLabel(this);
    m_pcodigo->setObjectName(QStringLiteral("pcodigo"));
    top->addWidget(m_pstate);
    top->addWidget(m_pcodigo);
    m_lstatus = new QLabel(QStringLiteral("Esta sendo usado o preço de CUSTO neste PRODUTO."),
                           this);
    m_lstatus->setObjectName(QStringLiteral("lstatus"));
    top->addWidget(m_lstatus);
    top->addStretch();

    auto *grid = new QGridLayout;
    root->addLayout(grid);
    int r = 0;
    // Each field takes two grid columns, caption then box. The row counter is captured by
    // reference, so every call moves the layout on to the next row.
    const auto textRow = [&](std::initializer_list<std::pair<const char *, const char *>> fields,
                             bool readOnly = false) {
        int c = 0;
        for (const auto &[name, caption] : fields) {
            grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c++);
            grid->addWidget(namedEdit(this, name, readOnly), r, c++);
        }
        ++r;
    };
    textRow({{"ed_produto", "Produto"}});
    textRow({{"ed_codigo", "Código"}, {"ed_serial", "Serial"}, {"ed_grade", "Grade"}}, true);
    textRow({{"ed_unidade", "Unidade"}, {"ed_classific", "NCM"}});
    textRow({{"ed_cst", "CST"}, {"ed_csosn", "CSOSN"}, {"ed_cfop", "CFOP"}});
    textRow({{"ed_nome_cst", ""}, {"ed_nome_csosn", ""}, {"ed_nome_cfop", ""}}, true);
    // Carries the code of the chosen grid cell from carrega_produto to item(); the visible
    // "ed_grade" holds only its numbering.
    auto *hidden = namedEdit(this, "ed_grade_codigo", true);
    hidden->setVisible(false);
    // The handlers of these three boxes decide themselves where the focus goes: forward when the
    // entry is good, back to the box when it is refused.
    edit("ed_produto")->setProperty(kOwnEnter, true);
    edit("ed_cst")->setProperty(kOwnEnter, true);
    edit("ed_csosn")->setProperty(kOwnEnter, true);

    int c = 0;
    for (const Item2Field &f : kItem2Numbers) {
        // Eight columns are four caption and box pairs, so the 28 number fields fill seven rows.
        if (c == 8) {
            c = 0;
            ++r;
        }
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), this), r, c++);
        QLineEdit *e = namedEdit(this, f.name, f.readOnly);
        ui::makeNumberBox(e, QString::fromUtf8(f.caption), item2Rule(QByteArray(f.name)));
        // Starting at zero means that a handler reading a box nobody has filled yet still finds a
        // number.
        e->setText(money2(0));
        grid->addWidget(e, r, c++);
    }
    ++r;
    m_blancar_total = new QCheckBox(QStringLiteral("Lançar pelo total?"), this);
    m_blancar_total->setObjectName(QStringLiteral("blancar_total"));
    grid->addWidget(m_blancar_total, r, 0, 1, 2);
    m_cb_cstipi = new QComboBox(this);
    m_cb_cstipi->setObjectName(QStringLiteral("cb_cstipi"));
    // Items store the position in this list, not the IPI code: 0 stands for "50" and 6 for "99".
    // Inserting or reordering entries would change the meaning of items already stored.
    m_cb_cstipi->addItems(
        {QStringLiteral("50 - Saída Tributada"),
         QStringLiteral("51 - Saída Tributável com Alíquota Zero"),
         QStringLiteral("52 - Saída Isenta"), QStringLiteral("53 - Saída Não-Tributada"),
         QStringLiteral("54 - Saída Imune"), QStringLiteral("55 - Saída com Suspensão"),
         QStringLiteral("99 - Outras Saídas")});
    // No entry is preselected. If the user picks none, item() stores -1, and fillFrom restores
    // that as no selection.
    m_cb_cstipi->setCurrentIndex(-1);
    grid->addWidget(m_cb_cstipi, r, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Enq."), this), r, 4);
    grid->addWidget(namedEdit(this, "ed_cod_enq"), r, 5);
    ++r;
    grid->addWidget(new QLabel(QStringLiteral("COMBUSTIVEL"), this), r, 0);
    grid->addWidget(namedEdit(this, "edit_cod_anp"), r, 1);
    grid->addWidget(namedEdit(this, "edit_desc_anp"), r, 2, 1, 3);
    // The same test on ramo_loja guards the filling of these boxes in carrega_produto and their
    // reading in item(); the three places must change together.
    const bool fuel = m_form.services().modulo.ramo_loja == 4;
    for (const char *n : {"edit_cod_anp", "edit_desc_anp"})
        edit(n)->setVisible(fuel);
    m_complemento = new QPlainTextEdit(this);
    m_complemento->setObjectName(QStringLiteral("ed_complemento"));
    m_complemento->setReadOnly(true);
    m_complemento->setMaximumHeight(60);
    root->addWidget(m_complemento);

    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    auto *balterar = new QPushButton(QStringLiteral("Alterar"), this);
    balterar->setObjectName(QStringLiteral("balterar"));
    auto *bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton *b : {balterar, bgravar, bcancelar}) {
        // In a QDialog push buttons are auto-default, so Enter in a line edit would press one of
        // them. Here Enter has to move between the boxes instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The total is normally a result. It opens for typing only when the item is entered by its
    // total.
    edit("ed_total")->setEnabled(false);

    workOnLeave(edit("ed_produto"), this, &TfrmNotaFiscal_Item2::produtoEntered, true);
    workOnLeave(edit("ed_qtde"), this, &TfrmNotaFiscal_Item2::quantityOrPriceLeft);
    workOnLeave(edit("ed_unitario"), this, &TfrmNotaFiscal_Item2::quantityOrPriceLeft);
    connect(edit("ed_total"), &QLineEdit::editingFinished, this, [this] {
        if (m_blancar_total->isChecked())
            whileTyping([this] { totalLeft(); });
    });
    workOnLeave(edit("ed_descontop"), this, &TfrmNotaFiscal_Item2::discountPercentLeft);
    workOnLeave(edit("ed_desconto"), this, &TfrmNotaFiscal_Item2::discountValueLeft);
    workOnLeave(edit("ed_cst"), this, &TfrmNotaFiscal_Item2::cstEntered, true);
    workOnLeave(edit("ed_csosn"), this, &TfrmNotaFiscal_Item2::csosnEntered, true);
    workOnLeave(edit("ed_cfop"), this, &TfrmNotaFiscal_Item2::cfopLeft);
    workOnLeave(edit("ed_icms_aliquota"), this, &TfrmNotaFiscal_Item2::icmsLeft);
    workOnLeave(edit("ed_icms_reducao"), this, &TfrmNotaFiscal_Item2::icmsLeft);
    // Works out the IPI amount from the total: 200.00 at 5% gives 10.00. A rate of zero leaves the
    // amount alone, so one typed by hand is kept.
    connect(edit("ed_ipi_aliquota"), &QLineEdit::editingFinished, this, [this] {
        whileTyping([this] {
            if (numberIn(edit("ed_ipi_aliquota")) != 0)
                setMoney(edit("ed_ipi_valor"),
                         numberIn(edit("ed_total")) * numberIn(edit("ed_ipi_aliquota")) / 100.0);
        });
    });
    // The rate and value names are built from the lowercased prefix, but the PIS base box has
    // capitals in its name and so is spelled out.
    for (const char *prefix : {"Pis", "cofins"}) {
        const QByteArray p = QByteArray(prefix).toLower();
        QLineEdit *rate = edit(("ed_" + p + "_aliquota").constData());
        QLineEdit *base = edit(p == "pis" ? "ed_Pis_Base" : "ed_cofins_base");
        QLineEdit *value = edit(("ed_" + p + "_valor").constData());
        // The three pointers are captured by value because the lambda outlives this pass of the
        // loop. A base of 100 at 1.65% shows 1,650; a zero rate keeps the amount already there.
        const auto recompute = [rate, base, value] {
            whileTyping([rate, base, value] {
                if (numberIn(rate) > 0)
                    value->setText(
                        item2Dec(text::Arredondar(3, numberIn(base) * numberIn(rate) / 100.0), 3));
            });
        };
        connect(rate, &QLineEdit::editingFinished, this, recompute);
        connect(base, &QLineEdit::editingFinished, this, recompute);
    }
    // Once the total is what the user types, the quantity becomes a result that totalLeft derives,
    // so its box is closed to typing.
    connect(m_blancar_total, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            edit("ed_qtde")->setEnabled(false);
            edit("ed_total")->setEnabled(true);
        }
    });
    // The complement comes from the product or the stored item and is read-only until this button
    // opens it.
    connect(balterar, &QPushButton::clicked, this, [this] {
        m_complemento->setReadOnly(false);
        m_complemento->setFocus();
    });
    connect(bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    // Cancelling clears the flag that Gravar sets. Escape does the same in keyPressEvent, so both
    // ways out leave it alike.
    connect(bcancelar, &QPushButton::clicked, this, [this] {
        repete_item_notafiscal = false;
        reject();
    });
    installEnterAsTab(this);
}

// Shows the stored figures as they are. Setting text from code does not emit editingFinished, so
// the IPI, PIS and COFINS amounts are not recalculated while the boxes are being filled.
void TfrmNotaFiscal_Item2::fillFrom(const InvoiceItem &i)
{
    const auto put = [this](const char *name, double v, int decimals = 2) {
        edit(name)->setText(item2Dec(v, decimals));
    };
    edit("ed_cfop")->setText(i.cfop);
    edit("ed_codigo")->setText(i.codproduto);
    edit("ed_produto")->setText(i.produto);
    edit("ed_unidade")->setText(i.unidade);
    edit("ed_serial")->setText(i.serial);
    edit("ed_grade")->setText(i.grade);
    edit("ed_grade_codigo")->setText(i.codgrade);
    edit("ed_classific")->setText(i.ncm);
    put("ed_qtde", i.qtde, 4);
    put("ed_unitario", i.unitario, 4);
    put("ed_subtotal", i.subtotal);
    put("ed_desconto", i.desconto);
    put("ed_total", i.total);
    // "060rep" is a stored form only; the user sees and edits "060". On saving, item() has
    // ItemTaxes::storedCst derive the stored form again from the CST and the CFOP.
    edit("ed_cst")->setText(i.cst == QLatin1String("060rep") ? QStringLiteral("060") : i.cst);
    edit("ed_csosn")->setText(i.csosn);
    put("ed_icms_aliquota", i.icms);
    put("ed_icms_reducao", i.icmsReduzido);
    put("ed_icms_base", i.baseCalculo);
    put("ed_icms_valor", i.valorIcms);
    put("ed_margem_agregada", i.margemAgregada);
    // The tax calculation and item() take the margin from this member, not from the box, so it has
    // to be loaded as well.
    margem_agregada_cfop = i.margemAgregada;
    put("ed_sub_base", i.baseSub);
    put("ed_sub_valor", i.icmsSub);
    put("ed_isenta", i.isento);
    put("ed_outras", i.outras);
    put("ed_ipi_aliquota", i.ipi);
    put("ed_ipi_valor", i.valorIpi);
    m_cb_cstipi->setCurrentIndex(i.ipiCst);
    edit("ed_cod_enq")->setText(i.ipiCenq);
    put("ed_ipi_dev_qtd", i.ipiDevQtd, 0);
    put("ed_ipi_dev_vlr", i.ipiDevVlr);
    put("ed_Pis_Base", i.pisBase, 3);
    put("ed_pis_valor", i.pisValor, 3);
    put("ed_pis_aliquota", i.pisAliquota, 3);
    put("ed_cofins_base", i.cofinsBase, 3);
    put("ed_cofins_valor", i.cofinsValor, 3);
    put("ed_cofins_aliquota", i.cofinsAliquota, 3);
    m_complemento->setPlainText(i.complemento);
    put("ed_peso_bruto", i.pesoBruto, 3);
    put("ed_peso_liquido", i.pesoLiquido, 3);
}

// --- product ---------------------------------------------------------------------------------

void TfrmNotaFiscal_Item2::produtoEntered()
{
    // An empty box opens the product lookup, and anything typed goes straight to carrega_produto.
    // If the lookup brings nothing back, the method ends without a message.
    QLineEdit *produto = edit("ed_produto");
    frame::Tfrmmodulo &modulo = m_form.services().modulo;
    QString text = produto->text().trimmed();
    if (text.isEmpty()) {
        // The lookup answers through these shared fields. Without clearing them, a cancelled
        // lookup would be taken for the choice made in an earlier one.
        modulo.loc_retorno1.clear();
        modulo.loc_retorno3.clear();
        if (m_form.services().forms)
            m_form.services().forms->open(QStringLiteral("Tfrmxloc_produto"), this);
        text = modulo.loc_retorno1.trimmed();
        if (text.isEmpty())
            return;
        produto->setText(text);
        codbarra_item = modulo.loc_retorno3.trimmed();
    }
    // After a product is loaded, the focus goes to the one figure the user must supply: the total
    // when entering by total, otherwise the quantity.
    if (carrega_produto(text) && !produto->text().isEmpty()) {
        const bool byTotal = m_blancar_total->isChecked();
        edit("ed_total")->setEnabled(byTotal);
        edit("ed_qtde")->setEnabled(!byTotal);
        edit(byTotal ? "ed_total" : "ed_qtde")->setFocus();
    } else {
        produto->setFocus();
    }
}

// Finds the product for the typed text and fills the boxes from it. Returns true only when this
// call itself loaded a single match; it returns false when nothing is found, when stock is
// missing, and also after a choice among several matches, which a nested call loads.
bool TfrmNotaFiscal_Item2::carrega_produto(const QString &text)
{
    frame::Tfrmmodulo &modulo = m_form.services().modulo;
    db::Connection &c = modulo.Conexao;
    LegacyInvoiceDraft &d = m_form.draft();
    // Each product starts without the previous one's serial, grid cell and CFOP margin.
    m_serial.clear();
    m_gradeNumeracao.clear();
    m_gradeCodigo.clear();
    margem_agregada_cfop = 0;
    const ItemProductReads reads(c);
    QList<QVariantMap> rows = reads.find(text);
    if (rows.isEmpty()) {
        // Text that matches no product may be a serial number in stock. Its product is then loaded
        // with that serial already set, which skips the serial picker further down.
        if (const auto serial = reads.serialInStock(text)) {
            rows = reads.withStock(serial->product);
            m_serial = serial->serial;
        }
    }
    QLineEdit *produto = edit("ed_produto");
    if (rows.isEmpty()) {
        // A serial may have been found although its product was not, so it is dropped together
        // with the failed search.
        m_serial.clear();
        dialogs::error(kItem2Erro, QStringLiteral("Produto não localizado!"));
        produto->selectAll();
        return false;
    }
    if (rows.size() > 1) {
        modulo.loc_retorno1.clear();
        if (m_form.services().forms) {
            // The lookup is created rather than opened directly, so that the typed text can be put
            // in its search box before it runs. The unique_ptr deletes it on leaving the block,
            // ahead of its parent.
            std::unique_ptr<QDialog> lookup(
                m_form.services().forms->create(QStringLiteral("Tfrmxloc_produto"), this));
            if (lookup) {
                if (auto *loc = lookup->findChild<QLineEdit *>(QStringLiteral("loc")))
                    loc->setText(text);
                lookup->exec();
            }
        }
        const QString chosen = modulo.loc_retorno1.trimmed();
        if (!chosen.isEmpty())
            carrega_produto(chosen);
        else
            produto->selectAll();
        return false;
    }
    const QVariantMap p = rows.first();
    const QString code = item2Text(p, "CODIGO");
    // Serials come before the grid: cells are offered only when the product has no serials and
    // USA_GRADE is "1". Closing a picker without a choice does not stop the load; the box just
    // stays empty.
    if (m_serial.isEmpty()) {
        const QList<QVariantMap> serials = reads.serials(code);
        if (!serials.isEmpty()) {
            modulo.loc_retorno1.clear();
            modulo.loc_retorno3.clear();
            TfrmNotaFiscal_Item_Serial picker(serials, this);
            m_form.services().run(picker);
            if (picker.chosen())
                m_serial = item2Text(serials[*picker.chosen()], "SERIAL");
        } else if (item2Text(p, "USA_GRADE") == QLatin1String("1")) {
            const QList<QVariantMap> cells = reads.gridCells(code);
            if (!cells.isEmpty()) {
                TfrmNotaFiscal_Item_grade picker(cells, this);
                m_form.services().run(picker);
                if (picker.chosen()) {
                    m_gradeCodigo = item2Text(cells[*picker.chosen()], "CODIGO");
                    m_gradeNumeracao = item2Text(cells[*picker.chosen()], "NUMERACAO");
                }
            }
        }
    }
    // From here on the handlers work with this row; pisCofins reads its PISCOFINS flag each time a
    // quantity or total changes.
    m_product = p;
    if (modulo.ramo_loja == 4) {
        edit("edit_cod_anp")
            ->setText(QString::number(p.value(QStringLiteral("COMB_COD_ANP")).toInt()));
        edit("edit_desc_anp")->setText(item2Text(p, "COMB_DESC_ANP"));
    }
    produto->setText(item2Text(p, "PRODUTO"));
    codbarra_item = item2Text(p, "CODBARRA");
    edit("ed_codigo")->setText(code);
    const double stock = p.value(QStringLiteral("ESTOQUE_ATUAL")).toDouble();
    edit("ed_estoque")->setText(item2Dec(stock, 3));
    edit("ed_unidade")->setText(item2Text(p, "UNIDADE"));
    edit("ed_classific")->setText(item2Text(p, "CLASSIFICACAO_FISCAL"));
    setMoney(edit("ed_icms_aliquota"), p.value(QStringLiteral("ALIQUOTA")).toDouble());
    edit("ed_cst")->setText(item2Text(p, "CST"));
    edit("ed_csosn")->setText(item2Text(p, "CSOSN"));
    setMoney(edit("ed_margem_agregada"), p.value(QStringLiteral("MARGEM_AGREGADA")).toDouble());
    // The quantity starts at one, which is why subtotal and total can both simply be set to the
    // unit price below.
    edit("ed_qtde")->setText(item2Dec(1, 4));
    // "C" in the invoice's CUSTO_VENDA takes the cost price instead of the sale price;
    // priceMissing words its warning by the same test.
    const bool cost = d.text(QStringLiteral("CUSTO_VENDA")) == QLatin1String("C");
    const double price
        = p.value(cost ? QStringLiteral("PRECOCUSTO") : QStringLiteral("PRECOVENDA")).toDouble();
    edit("ed_unitario")->setText(item2Dec(price, 4));
    setMoney(edit("ed_subtotal"), price);
    setMoney(edit("ed_total"), price);
    // The branch rates apply only to products flagged "S"; for the others both rates start at
    // zero.
    const bool pisCofins = item2Text(p, "PISCOFINS") == QLatin1String("S");
    double pisRate = pisCofins ? m_branch.pis : 0, cofinsRate = pisCofins ? m_branch.cofins : 0;
    // Stock is checked only when the invoice moves it and negative stock is not allowed. Anything
    // under 0.01 counts as none: 0.005 is refused and 0.01 passes.
    if (d.movesGrid() && !modulo.estoque_negativo && stock < 0.01) {
        dialogs::warning(kItem2Atencao, QStringLiteral("Este produto não possue ESTOQUE!"));
        // Without its code too, so that the save cannot take a product refused here.
        produto->clear();
        edit("ed_codigo")->clear();
        codbarra_item.clear();
        edit("ed_qtde")->setText(item2Dec(0, 4));
        edit("ed_unitario")->setText(item2Dec(0, 4));
        produto->setFocus();
        return false;
    }
    const QString cadastro = reads.productRegister();
    m_complemento->setPlainText(cadastro == QLatin1String("PECAS") ? item2Text(p, "APLICACAO")
                                                                   : QString());
    // Outside the simplified regime the product's own rates win, each one only if above zero. With
    // branch rates of 0.65 and 3 and product rates of 1.65 and 0, the result is 1.65 and 3.
    if (!m_branch.simples) {
        if (const auto rates = reads.pisCofinsRates(code)) {
            if (rates->first > 0)
                pisRate = rates->first;
            if (rates->second > 0)
                cofinsRate = rates->second;
        }
    }
    edit("ed_pis_aliquota")->setText(item2Dec(pisRate, 3));
    edit("ed_cofins_aliquota")->setText(item2Dec(cofinsRate, 3));
    edit("ed_peso_bruto")->setText(item2Dec(p.value(QStringLiteral("PESO")).toDouble(), 3));
    edit("ed_peso_liquido")
        ->setText(item2Dec(p.value(QStringLiteral("PESO_LIQUIDO")).toDouble(), 3));
    // A discount left from the previous product would not match the new subtotal and total, which
    // were set without one.
    setMoney(edit("ed_descontop"), 0);
    setMoney(edit("ed_desconto"), 0);
    edit("ed_serial")->setText(m_serial);
    // An item carries either a serial or a grid cell: with a serial set, both grid boxes are
    // emptied.
    edit("ed_grade")->setText(m_serial.isEmpty() ? m_gradeNumeracao : QString());
    edit("ed_grade_codigo")->setText(m_serial.isEmpty() ? m_gradeCodigo : QString());
    return true;
}

// --- line --------------------------------------------------------------------------------------

bool TfrmNotaFiscal_Item2::priceMissing()
{
    // True means that the price is zero, the user has been warned and the focus is on the price;
    // the caller must then stop without computing anything.
    if (numberIn(edit("ed_unitario")) != 0)
        return false;
    const bool cost = m_form.draft().text(QStringLiteral("CUSTO_VENDA")) == QLatin1String("C");
    dialogs::warning(kItem2Atencao,
                     cost ? QStringLiteral("Produdo Sem Preço de Custo!, Verifique")
                          : QStringLiteral("Produdo Sem Preço de Venda!, Verifique"));
    edit("ed_unitario")->setFocus();
    return true;
}

// Sets both bases to the given amount and derives the values from the rates on screen: 150.00 at
// 1.65% gives 2,475. For a product not flagged "S" the boxes stay as they are.
void TfrmNotaFiscal_Item2::pisCofins(double base)
{
    if (item2Text(m_product, "PISCOFINS") != QLatin1String("S"))
        return;
    for (const auto &[b, v, r] :
         {std::tuple{"ed_Pis_Base", "ed_pis_valor", "ed_pis_aliquota"},
          std::tuple{"ed_cofins_base", "ed_cofins_valor", "ed_cofins_aliquota"}}) {
        edit(b)->setText(item2Dec(base, 3));
        edit(v)->setText(item2Dec(text::Arredondar(3, base * numberIn(edit(r)) / 100.0), 3));
    }
}

void TfrmNotaFiscal_Item2::quantityOrPriceLeft()
{
    if (priceMissing())
        return;
    // Only the line's amounts and PIS and COFINS follow the quantity and price here. ICMS is
    // recomputed by applyTaxes, when the CFOP, the ICMS rate or the reduction is left.
    const auto line = ItemTaxes::line(numberIn(edit("ed_qtde")), numberIn(edit("ed_unitario")),
                                      numberIn(edit("ed_desconto")));
    setMoney(edit("ed_subtotal"), line.subtotal);
    setMoney(edit("ed_total"), line.total);
    if (!m_product.isEmpty())
        pisCofins(line.total);
}

void TfrmNotaFiscal_Item2::totalLeft()
{
    if (priceMissing())
        return;
    // The reverse of quantityOrPriceLeft: the total is given and the quantity is worked out from
    // it, the discount and the price. When no quantity can be given, all boxes keep their
    // contents.
    const auto qtde = ItemTaxes::quantityForTotal(
        numberIn(edit("ed_total")), numberIn(edit("ed_desconto")), numberIn(edit("ed_unitario")));
    if (!qtde)
        return;
    edit("ed_qtde")->setText(item2Dec(*qtde, 4));
    setMoney(edit("ed_subtotal"), *qtde * numberIn(edit("ed_unitario")));
    edit("ed_cst")->setFocus();
    // The base is the subtotal less the discount, read back after rounding, so it matches the
    // amounts on screen.
    if (!m_product.isEmpty())
        pisCofins(numberIn(edit("ed_subtotal")) - numberIn(edit("ed_desconto")));
}

// Turns the percentage into an amount: 5% of 200.00 gives a discount of 10.00 and a total of
// 190.00. A zero percentage keeps the discount amount already entered and only refreshes the
// total.
void TfrmNotaFiscal_Item2::discountPercentLeft()
{
    const double perc = numberIn(edit("ed_descontop"));
    const double subtotal = numberIn(edit("ed_subtotal"));
    if (perc != 0)
        setMoney(edit("ed_desconto"), subtotal * perc / 100.0);
    setMoney(edit("ed_total"), subtotal - numberIn(edit("ed_desconto")));
}

// The opposite direction: a discount of 10.00 on 200.00 shows as 5%. The test for a zero subtotal
// avoids dividing by it, and the percentage then stays unchanged.
void TfrmNotaFiscal_Item2::discountValueLeft()
{
    const double subtotal = numberIn(edit("ed_subtotal"));
    if (subtotal != 0)
        setMoney(edit("ed_descontop"), numberIn(edit("ed_desconto")) * 100.0 / subtotal);
    setMoney(edit("ed_total"), subtotal - numberIn(edit("ed_desconto")));
}

// --- tax codes ---------------------------------------------------------------------------------

bool TfrmNotaFiscal_Item2::cstEntered()
{
    // Returns true only for a registered code, after showing its description and moving on to the
    // CFOP. An empty box opens the lookup, and its answer goes through the same check as a typed
    // code.
    frame::Tfrmmodulo &modulo = m_form.services().modulo;
    QLineEdit *cst = edit("ed_cst");
    QString code = cst->text().trimmed();
    if (code.isEmpty()) {
        // cfopLeft leaves a filter such as " = 2" in this shared field, so it is emptied before a
        // lookup of another kind.
        modulo.loc_sql.clear();
        modulo.loc_retorno1.clear();
        if (m_form.services().forms)
            m_form.services().forms->open(QStringLiteral("Tfrmxloc_cst"), this);
        code = modulo.loc_retorno1.trimmed();
        if (code.isEmpty())
            return false;
    }
    const std::optional<QString> situacao = LegacyInvoiceReads(modulo.Conexao).taxSituation(code);
    if (!situacao) {
        dialogs::warning(kItem2Aviso, QStringLiteral("CST não cadastrada!"));
        cst->setFocus();
        return false;
    }
    cst->setText(code);
    edit("ed_nome_cst")->setText(*situacao);
    edit("ed_cfop")->setFocus();
    return true;
}

bool TfrmNotaFiscal_Item2::csosnEntered()
{
    // Follows the same steps as cstEntered against the CSOSN table, but a valid code leads on to
    // the ICMS rate.
    frame::Tfrmmodulo &modulo = m_form.services().modulo;
    QLineEdit *csosn = edit("ed_csosn");
    QString code = csosn->text().trimmed();
    if (code.isEmpty()) {
        modulo.loc_sql.clear();
        modulo.loc_retorno1.clear();
        if (m_form.services().forms)
            m_form.services().forms->open(QStringLiteral("Tfrmxloc_csosn"), this);
        code = modulo.loc_retorno1.trimmed();
        if (code.isEmpty())
            return false;
    }
    const std::optional<QString> descricao = LegacyInvoiceReads(modulo.Conexao).csosn(code);
    if (!descricao) {
        dialogs::warning(kItem2Aviso, QStringLiteral("CSOSN não cadastrado!"));
        csosn->setFocus();
        return false;
    }
    csosn->setText(code);
    edit("ed_nome_csosn")->setText(*descricao);
    edit("ed_icms_aliquota")->setFocus();
    return true;
}

bool TfrmNotaFiscal_Item2::cfopLeft()
{
    frame::Tfrmmodulo &modulo = m_form.services().modulo;
    QLineEdit *cfop = edit("ed_cfop");
    // A CFOP picked from the lookup is only placed in the box, with the focus kept there. Its
    // margin and the taxes are set when the box is left again, now that it has a text to check.
    if (cfop->text().trimmed().isEmpty()) {
        // A piece of condition for the lookup, for example " = 2", which limits the list to the
        // invoice's direction.
        modulo.loc_sql = QStringLiteral(" = ") + tipo_cfop;
        modulo.loc_retorno1.clear();
        if (m_form.services().forms)
            m_form.services().forms->open(QStringLiteral("Tfrmxloc_cfop"), this);
        if (!modulo.loc_retorno1.trimmed().isEmpty()) {
            cfop->setText(modulo.loc_retorno1.trimmed());
            edit("ed_nome_cfop")->setText(modulo.loc_retorno2.trimmed());
        }
        cfop->setFocus();
        return false;
    }
    const std::optional<LegacyItemOperation> operation
        = LegacyInvoiceReads(modulo.Conexao).itemOperation(cfop->text().trimmed(), tipo_cfop);
    if (!operation) {
        dialogs::error(kItem2Erro, QStringLiteral("CFOP não encontrado!"));
        cfop->setFocus();
        return false;
    }
    edit("ed_nome_cfop")->setText(operation->natureza);
    // The margin of this item's CFOP only.
    margem_agregada_cfop = operation->margemAgregada;
    // Must come after the margin is stored, because applyTaxes takes it from the member. The
    // argument asks for the IPI amount to be refreshed as well.
    applyTaxes(true);
    return true;
}

void TfrmNotaFiscal_Item2::icmsLeft()
{
    applyTaxes(false);
}

// Collects the total, rates and codes from the boxes, has ItemTaxes compute them and writes the
// results back over whatever the ICMS, substitution and "Outras" boxes held, typed values
// included. Leaving the ICMS rate or reduction passes false, which keeps the IPI amount.
void TfrmNotaFiscal_Item2::applyTaxes(bool fromCfop)
{
    ItemTaxInput in;
    in.simples = m_branch.simples;
    in.substitute = m_branch.substitute;
    in.total = numberIn(edit("ed_total"));
    in.rate = numberIn(edit("ed_icms_aliquota"));
    in.reduction = numberIn(edit("ed_icms_reducao"));
    in.mva = margem_agregada_cfop;
    in.cst = edit("ed_cst")->text().trimmed();
    in.cfop = edit("ed_cfop")->text().trimmed();
    in.pisRate = numberIn(edit("ed_pis_aliquota"));
    in.cofinsRate = numberIn(edit("ed_cofins_aliquota"));
    const ItemTaxResult r = ItemTaxes::compute(in);
    setMoney(edit("ed_icms_base"), r.base);
    setMoney(edit("ed_icms_valor"), r.value);
    setMoney(edit("ed_sub_base"), r.stBase);
    setMoney(edit("ed_sub_valor"), r.stValue);
    setMoney(edit("ed_outras"), r.outras);
    // Without this flag the result carries no PIS and COFINS figures to show, so the four boxes
    // keep what they have.
    if (r.pisCofinsSet) {
        edit("ed_Pis_Base")->setText(item2Dec(r.pisBase, 3));
        edit("ed_pis_valor")->setText(item2Dec(r.pisValue, 3));
        edit("ed_cofins_base")->setText(item2Dec(r.cofinsBase, 3));
        edit("ed_cofins_valor")->setText(item2Dec(r.cofinsValue, 3));
    }
    if (fromCfop && numberIn(edit("ed_ipi_aliquota")) != 0)
        setMoney(edit("ed_ipi_valor"), in.total * numberIn(edit("ed_ipi_aliquota")) / 100.0);
}

// --- saving -------------------------------------------------------------------------------------

InvoiceItem TfrmNotaFiscal_Item2::item() const
{
    // Starts from the item as it was opened, so members without a box, such as codigo, keep their
    // value. For a new item the base is whatever m_before holds when no row was loaded.
    InvoiceItem i = m_before;
    const auto n = [this](const char *name) { return numberIn(edit(name)); };
    i.codproduto = edit("ed_codigo")->text().trimmed();
    i.produto = edit("ed_produto")->text().trimmed();
    i.unidade = edit("ed_unidade")->text().trimmed();
    i.ncm = edit("ed_classific")->text().trimmed();
    i.cfop = edit("ed_cfop")->text().trimmed();
    // Uses the CFOP assigned just above, so the two lines must stay in this order.
    i.cst = ItemTaxes::storedCst(edit("ed_cst")->text().trimmed(), i.cfop);
    i.csosn = edit("ed_csosn")->text().trimmed();
    i.codgrade = edit("ed_grade_codigo")->text().trimmed();
    i.grade = edit("ed_grade")->text().trimmed();
    // The serial is cut to its first 25 characters; a longer one loses its end without a message.
    i.serial = edit("ed_serial")->text().trimmed().left(25);
    i.qtde = text::Arredondar(4, n("ed_qtde"));
    i.unitario = text::Arredondar(4, n("ed_unitario"));
    i.subtotal = n("ed_subtotal");
    i.desconto = n("ed_desconto");
    i.total = n("ed_total");
    i.icms = n("ed_icms_aliquota");
    i.icmsReduzido = n("ed_icms_reducao");
    i.baseCalculo = n("ed_icms_base");
    i.valorIcms = n("ed_icms_valor");
    // Takes the margin last set by the product load, the stored item or the CFOP check, which can
    // differ from the one displayed.
    i.margemAgregada = margem_agregada_cfop;
    i.baseSub = n("ed_sub_base");
    i.icmsSub = n("ed_sub_valor");
    i.isento = n("ed_isenta");
    i.outras = n("ed_outras");
    i.ipi = n("ed_ipi_aliquota");
    i.valorIpi = n("ed_ipi_valor");
    i.ipiCst = m_cb_cstipi->currentIndex();
    i.ipiCenq = edit("ed_cod_enq")->text().trimmed();
    i.ipiDevQtd = n("ed_ipi_dev_qtd");
    i.ipiDevVlr = n("ed_ipi_dev_vlr");
    i.pisBase = n("ed_Pis_Base");
    i.pisValor = n("ed_pis_valor");
    i.pisAliquota = n("ed_pis_aliquota");
    i.cofinsBase = n("ed_cofins_base");
    i.cofinsValor = n("ed_cofins_valor");
    i.cofinsAliquota = n("ed_cofins_aliquota");
    i.complemento = m_complemento->toPlainText();
    i.pesoBruto = n("ed_peso_bruto");
    i.pesoLiquido = n("ed_peso_liquido");
    // Elsewhere the fuel boxes are hidden and were not filled, so the values from m_before are
    // kept instead of being overwritten with blanks. A code that is not a number is stored as 0.
    if (m_form.services().modulo.ramo_loja == 4) {
        i.combCodAnp = edit("edit_cod_anp")->text().trimmed().toInt();
        i.combDescAnp = edit("edit_desc_anp")->text().trimmed();
    }
    // An edited line keeps its old barcode unless a new one was read; a new line takes
    // codbarra_item even when it is empty.
    if (m_row >= 0)
        i.codbarra = codbarra_item.isEmpty() ? m_before.codbarra : codbarra_item;
    else
        i.codbarra = codbarra_item;
    return i;
}

// Checks the entries, puts the item in the draft and closes the dialog. On any refusal it returns
// false, with the dialog still open and the draft untouched.
bool TfrmNotaFiscal_Item2::Gravar()
{
    // Comes first because item() later turns the text of these boxes into numbers.
    if (!ui::checkNumberBoxes(this))
        return false;
    // Set before the remaining checks, so it stays true after a refusal there until the user saves
    // or cancels.
    repete_item_notafiscal = true;
    const auto refuse = [this](const char *message, const char *field) {
        dialogs::error(kItem2Erro, QString::fromUtf8(message));
        edit(field)->setFocus();
        return false;
    };
    if (edit("ed_cfop")->text().trimmed().isEmpty())
        return refuse("Favor informar o CFOP!", "ed_cfop");
    if (edit("ed_cst")->text().trimmed().isEmpty())
        return refuse("Favor informar a CST!", "ed_cst");
    // The code is tested, not the product text: a name that was typed but not loaded leaves the
    // code empty and is refused.
    if (edit("ed_codigo")->text().trimmed().isEmpty())
        return refuse("Favor informar o Produto!", "ed_produto");
    // The CSOSN belongs to the simplified regime's branches only.
    const bool simplified = m_crt == QLatin1String("1") || m_crt == QLatin1String("2");
    if (simplified && edit("ed_csosn")->text().trimmed().isEmpty())
        return refuse("Favor informar o CSOSN!", "ed_csosn");
    InvoiceItem i = item();
    // The new item's code is drawn only after every check has passed, so a refused save does not
    // use one up. An edited item keeps its own.
    if (m_row < 0)
        i.codigo = m_form.services().modulo.codifica(QStringLiteral("000062"));
    // m_row tells putItem which line is meant; for a new item it is -1.
    m_form.draft().putItem(i, m_row);
    accept();
    return true;
}

// F2 and Escape act like the two buttons. Escape is handled here because QDialog's own handling
// would close the window without clearing the flag; other keys go on to QDialog.
void TfrmNotaFiscal_Item2::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Gravar();
        return;
    case Qt::Key_Escape:
        repete_item_notafiscal = false;
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::invoicing
