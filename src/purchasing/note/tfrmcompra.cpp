/*
 * Lets the user type a purchase note and edit its items and payables, holding the work in one
 * document in memory, m_note, until it is saved. Text boxes are made by one function that names
 * them after their header column, and that name serves to show, read, check and focus them.
 * Leaving a box runs from eventFilter to fieldLeft, which reads the boxes into the header, applies
 * the column's rule and shows the result. Item buttons read the boxes first, change the document
 * and then refill the table. Saving works on a copy that replaces m_note once the writer has
 * succeeded.
 */
#include "purchasing/note/tfrmcompra.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/dates.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "purchasing/note/notebilling.h"
#include "purchasing/note/noterebuild.h"
#include "purchasing/note/noteregisters.h"
#include "purchasing/note/notesave.h"
#include "purchasing/note/notetotals.h"
#include "purchasing/note/purchasenotewriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::purchasing {

namespace {

using dialogs::Button;

const QString kMask = QStringLiteral("###,###,##0.00");

// The order counts: the combo is filled from this list, a choice is turned into text by its index
// here, and a stored text is turned back into an index the same way. Combo and list must therefore
// stay in step.
const QStringList &kinds()
{
    static const QStringList list{QStringLiteral("COMPRA P/ REVENDA"),
                                  QStringLiteral("COMPRA P/ CONSUMO"),
                                  QStringLiteral("COMPRA P/ INDUSTRIALIZAÇÃO"),
                                  PurchaseNote::kTransport, QStringLiteral("GARANTIA")};
    return list;
}

// Pairs of stored code and shown caption. The code travels as the combo's item data, so a caption
// can change without touching stored notes.
const char *const kOperacoes[][2] = {{"V", "Vista"}, {"P", "Prazo"}, {"B", "Bonificação"}};

bool isDateColumn(const QString &column)
{
    return column == QLatin1String("DATA_EMISSAO") || column == QLatin1String("DATA_LANCAMENTO");
}

// A negative headerDecimals is taken as "not an amount". INTEGRACAO is named apart because it is a
// whole number, yet it needs the same right alignment and number reading as the amounts.
bool isNumberColumn(const QString &column)
{
    return headerDecimals(column) >= 0 || column == QLatin1String("INTEGRACAO");
}

bool isTransportModel(const QString &modelo)
{
    // The value is trimmed but not padded: "08 " matches and "8" does not. modelLeft pads the
    // typed code to two digits before it asks.
    static const QStringList models{"07", "08", "09", "10", "11"};
    return models.contains(modelo.trimmed());
}

// The typed fields whose leaving recomputes the typed note total.
std::optional<TypedField> typedTotalField(const QString &name)
{
    if (name == QLatin1String("CONF_TOTALPRODUTOS"))
        return TypedField::Produtos;
    if (name == QLatin1String("CONF_ICMSRETIDO"))
        return TypedField::IcmsRetido;
    static const QStringList others{"VALOR_MERCADORIAS", "CONF_VALORSUB", "CONF_FRETE",
                                    "CONF_SEGURO",       "CONF_OUTRAS",   "CONF_IPI",
                                    "CONF_DESCONTO"};
    if (others.contains(name))
        return TypedField::Other;
    // No value means the column has no part in the typed total; fieldLeft then just redisplays it
    // if it is an amount.
    return std::nullopt;
}

QString money(double value)
{
    return text::formatFloat(kMask, value);
}

} // namespace

// The widgets are built first because the show calls further down write into them. The defaults,
// the rebuilding of missing items and the item totals come next, and the display last, so that
// what the user first sees is the document after these adjustments.
Tfrmcompra::Tfrmcompra(PurchaseServices services, PurchaseNote note, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_note(std::move(note))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("NOTAS FISCAIS | Entrada") + QStringLiteral("       Código: ")
                   + m_note.codigo());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pagecontrol"));
    m_pages->addTab(buildItemsPage(), QStringLiteral("Itens da Nota"));
    m_pages->addTab(buildSpecialPage(), QStringLiteral("Itens Especiais com ICMS"));
    m_pages->addTab(buildCarrierPage(), QStringLiteral("Transportador"));
    m_pages->addTab(buildObservationsPage(), QStringLiteral("Observações"));
    m_pages->addTab(buildBillingPage(), QStringLiteral("Faturamento"));
    m_pages->addTab(buildTransportPage(), QStringLiteral("Conhecimento de Transporte"));
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildBottom());

    NoteRegisters registers(m_services.modulo.Conexao);
    if (m_note.isNew && m_note.header.text(QStringLiteral("CODEMPRESA")).isEmpty())
        m_note.header.set(QStringLiteral("CODEMPRESA"), registers.firstCompany());
    // A blank operation becomes V, the combo's first entry. showHeader would show that entry for a
    // blank anyway, without writing it back, so the header has to be set here for the two to
    // agree.
    if (m_note.header.text(QStringLiteral("OPERACAO")).trimmed().isEmpty())
        m_note.header.set(QStringLiteral("OPERACAO"), QStringLiteral("V"));
    // The model overrides the stored kind: a stored note of model 08 opens as a transport note
    // whatever its TIPO held.
    if (!m_note.isNew && isTransportModel(m_note.header.text(QStringLiteral("MODELO"))))
        m_note.header.set(QStringLiteral("TIPO"), PurchaseNote::kTransport);
    // The bottom figures start from the stored header. The itemTotals call further down is skipped
    // for a note without items, so these are the figures such a note shows.
    m_note.display = storedDisplay(m_note.header);
    // A stored note that has no items gets them rebuilt from its movements, and m_rebuilt
    // remembers whether at least one was made. An error is shown but does not stop the form from
    // opening.
    if (!m_note.isNew && m_note.items.isEmpty()) {
        try {
            m_rebuilt = rebuildItemsFromMovements(
                            m_services.modulo.Conexao,
                            [this](const QString &c) { return m_services.modulo.codifica(c); },
                            m_note)
                        > 0;
        } catch (const kd::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    // Items written elsewhere (an import, an older program) are totalled as they stand, so
    // that what the form shows and stores is the items' own sum.
    if (!m_note.isNew && !m_note.items.isEmpty())
        itemTotals(m_note, m_note.header.number(QStringLiteral("CONF_DESCONTO")));
    m_bcancelar->setText(m_note.isNew ? QStringLiteral("Cancelar") : QStringLiteral("Retornar"));
    showHeader();
    showItems();
    showDisplay();
    showPayables();
    // The two state labels are also read by the rules: cfopLeft checks the CFOP against them, and
    // balterarClick refuses to open an item while the supplier's is blank. They are filled here
    // because the user may work on a stored note without ever leaving its company or supplier box.
    if (const auto uf = registers.companyState(m_note.header.text(QStringLiteral("CODEMPRESA"))))
        m_companyUf->setText(*uf);
    if (const auto s = registers.supplier(m_note.fornecedor()))
        m_supplierUf->setText(s->uf);
    showKind();
    focus(m_note.isNew ? QStringLiteral("CODEMPRESA") : QStringLiteral("CODFORNECEDOR"));
    resize(1000, 660);
}

// Makes the box of one header column and files it in m_edits under the column's name. That entry
// is what makes showHeader fill it, readAll read it and eventFilter react to it. Names must be
// unique across the pages: a second box of the same name would take the first one's place in the
// map, and the first would no longer be shown or read.
QLineEdit *Tfrmcompra::edit(const char *column, QWidget *parent, int width)
{
    const QString name = QString::fromLatin1(column);
    // Dates are date boxes: an empty date shows empty, an impossible one is refused.
    QLineEdit *e = isDateColumn(name) ? new ui::DateBox(QString(), parent) : new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaximumWidth(width);
    // A date is read whole or not at all: the header's grid never squeezes it.
    if (isDateColumn(name))
        e->setMinimumWidth(width);
    e->installEventFilter(this);
    if (isNumberColumn(name))
        e->setAlignment(Qt::AlignRight);
    m_edits.insert(name, e);
    return e;
}

// Gives a box made by edit its caption and, for a number column, its number rule. Combos and
// labels come back untouched, so buildHeader can pass every widget through here. The comparison
// with m_edits makes sure that the line edit is the one registered under its name.
QWidget *Tfrmcompra::withCaption(QWidget *w, const QString &caption)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    if (e == nullptr || m_edits.value(e->objectName()) != e)
        return w;
    const QString column = e->objectName();
    m_captions.insert(column, caption);
    if (auto *date = qobject_cast<ui::DateBox *>(e))
        date->setCaption(caption);
    // INTEGRACAO is tested before the general number test, which would also accept it, because it
    // takes a quantity without decimals instead of an amount.
    if (column == QLatin1String("INTEGRACAO"))
        ui::makeNumberBox(e, caption, text::NumberRule::quantity(0));
    else if (isNumberColumn(column))
        ui::makeNumberBox(e, caption, text::NumberRule::amount(headerDecimals(column)));
    return w;
}

QWidget *Tfrmcompra::buildHeader()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    int col = 0;
    // One logical row takes two grid rows, the caption above its box: row 0 uses grid rows 0 and
    // 1, row 1 uses 2 and 3. That is why the widgets placed by hand below start at grid row 4. col
    // moves on by itself and is reset before the second row.
    const auto add = [&](int row, const QString &caption, QWidget *w) {
        withCaption(w, caption);
        grid->addWidget(new QLabel(caption, panel), row * 2, col);
        grid->addWidget(w, row * 2 + 1, col);
        ++col;
    };
    add(0, QStringLiteral("Empresa:"), edit("CODEMPRESA", panel, 70));
    m_companyUf = new QLabel(panel);
    m_companyUf->setObjectName(QStringLiteral("Edit2"));
    add(0, QStringLiteral("UF"), m_companyUf);
    add(0, QStringLiteral("Modelo:"), edit("MODELO", panel, 40));
    QLineEdit *especie = edit("ESPECIE", panel, 60);
    especie->setReadOnly(true);
    especie->setFocusPolicy(Qt::NoFocus); // copied from the model: Enter goes on to the series
    add(0, QStringLiteral("Espécie:"), especie);
    add(0, QStringLiteral("Série:"), edit("SERIE", panel, 50));
    m_tipo = new QComboBox(panel);
    m_tipo->setObjectName(QStringLiteral("TIPO"));
    m_tipo->addItems(kinds());
    m_tipo->installEventFilter(this);
    // activated fires for a choice made by the user, not for setCurrentIndex, so showHeader and
    // showKind can set the combo without coming back here.
    connect(m_tipo, &QComboBox::activated, this, [this](int index) {
        m_note.header.set(QStringLiteral("TIPO"), kinds().value(index));
        showKind();
    });
    add(0, QStringLiteral("Tipo:"), m_tipo);
    add(0, QStringLiteral("Número:"), edit("NUMERO", panel, 80));
    add(0, QStringLiteral("Fornecedor:"), edit("CODFORNECEDOR", panel, 70));
    m_supplierUf = new QLabel(panel);
    m_supplierUf->setObjectName(QStringLiteral("Edit1"));
    add(0, QStringLiteral("UF"), m_supplierUf);
    add(0, QStringLiteral("Emissão:"), edit("DATA_EMISSAO", panel, 90));
    add(0, QStringLiteral("Entrada:"), edit("DATA_LANCAMENTO", panel, 90));
    add(0, QStringLiteral("CFOP:"), edit("CFOP", panel, 60));

    col = 0;
    const std::pair<const char *, const char *> typed[] = {
        {"CONF_BASEICMS", "B.Cálc. ICMS"},
        {"CONF_VALORICMS", "Valor ICMS"},
        {"CONF_BASESUB", "B.Cálc. Subst."},
        {"CONF_VALORSUB", "Valor Subst."},
        {"CONF_FRETE", "Frete"},
        {"CONF_SEGURO", "Seguro"},
        {"CONF_OUTRAS", "Outras Desp."},
        {"CONF_IPI", "IPI"},
        {"CONF_ICMSRETIDO", "ICMS Retido"},
        {"CONF_ICMSREDITO_PERC", "% Retido"},
        {"CONF_DESCONTO", "Desconto"},
        {"CONF_TOTALPRODUTOS", "Total Produtos"},
        {"CONF_TOTALNOTA", "Total da Nota"}};
    for (const auto &[column, caption] : typed)
        add(1, QString::fromUtf8(caption), edit(column, panel, 85));
    m_descontoIncidente = new QCheckBox(QStringLiteral("Desconto na Nota"), panel);
    m_descontoIncidente->setObjectName(QStringLiteral("DESCONTO_INCIDENTE"));
    // Unlike activated, toggled also fires when the program changes the box. showHeader's
    // setChecked can therefore pass through here, and it writes back the state just derived from
    // the header.
    connect(m_descontoIncidente, &QCheckBox::toggled, this, [this](bool on) {
        m_note.header.set(QStringLiteral("DESCONTO_INCIDENTE"), on ? 1 : 0);
    });
    grid->addWidget(m_descontoIncidente, 4, 0, 1, 3);
    m_operacao = new QComboBox(panel);
    m_operacao->setObjectName(QStringLiteral("OPERACAO"));
    m_operacao->installEventFilter(this);
    for (const auto &op : kOperacoes)
        m_operacao->addItem(QString::fromUtf8(op[1]), QString::fromLatin1(op[0]));
    connect(m_operacao, &QComboBox::activated, this, [this](int index) {
        m_note.header.set(QStringLiteral("OPERACAO"), m_operacao->itemData(index));
    });
    grid->addWidget(new QLabel(QStringLiteral("Tipo:"), panel), 4, 3);
    grid->addWidget(m_operacao, 4, 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Integração:"), panel), 4, 6);
    grid->addWidget(withCaption(edit("INTEGRACAO", panel, 60), QStringLiteral("Integração:")), 4,
                    7);
    return panel;
}

QWidget *Tfrmcompra::buildItemsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_items = new QTableWidget(0, 6, page);
    m_items->setObjectName(QStringLiteral("gitens"));
    m_items->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"),
                                        QStringLiteral("Produto"), QStringLiteral("Qtde"),
                                        QStringLiteral("Unitário"), QStringLiteral("Total")});
    m_items->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The item buttons work on m_itemRow instead of asking the table. When the table has no
    // current cell the signal brings -1, which the click handlers refuse.
    connect(m_items, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_itemRow = row; });
    layout->addWidget(m_items, 1);
    auto *buttons = new QHBoxLayout;
    m_bincluir = new QPushButton(QStringLiteral("Incluir"), page);
    m_bincluir->setObjectName(QStringLiteral("bincluir"));
    auto *balterar = new QPushButton(QStringLiteral("Alterar"), page);
    balterar->setObjectName(QStringLiteral("balterar"));
    auto *bexcluir = new QPushButton(QStringLiteral("Excluir"), page);
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    connect(m_bincluir, &QPushButton::clicked, this, [this] { bincluirClick(); });
    connect(balterar, &QPushButton::clicked, this, [this] { balterarClick(); });
    connect(bexcluir, &QPushButton::clicked, this, [this] { bexcluirClick(); });
    buttons->addWidget(m_bincluir);
    buttons->addWidget(balterar);
    buttons->addWidget(bexcluir);
    m_itemCount = new QLabel(page);
    m_itemCount->setObjectName(QStringLiteral("ritens"));
    buttons->addWidget(m_itemCount);
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("Total dos Produtos Líquido"), page));
    m_rtproduto = new QLabel(page);
    m_rtproduto->setObjectName(QStringLiteral("rtproduto"));
    buttons->addWidget(m_rtproduto);
    layout->addLayout(buttons);
    return page;
}

QWidget *Tfrmcompra::buildSpecialPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    const char *const parts[] = {"VALOR", "BASE", "ALIQUOTA", "ICMS"};
    const QStringList captions{QStringLiteral("Valor"), QStringLiteral("Base ICMS"),
                               QStringLiteral("Alíquota %"), QStringLiteral("ICMS")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(captions.at(c), page), 0, c + 1);
    const std::pair<const char *, const char *> items[] = {
        {"FRETE", "991 - Frete"},
        {"SEGURO", "992 - Seguro"},
        {"PIS", "993 - PIS/COFINS"},
        {"COMPLEMENTO", "997 - Complemento de Nota"},
        {"SERVICO", "998 - Serviços não tributados pelo ICMS"},
        {"OUTRAS", "999 - Outras despesas acessórias"}};
    int row = 1;
    for (const auto &[item, caption] : items) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        for (int c = 0; c < 4; ++c) {
            // The column name is put together from the row and the part: FRETE and BASE give
            // ITEM_FRETE_BASE. The 24 names share the prefix ITEM_, by which fieldLeft recognises
            // them. The array is a named variable so that the pointer given to edit stays valid
            // during the call.
            const QByteArray column = QByteArray("ITEM_") + item + "_" + parts[c];
            grid->addWidget(
                withCaption(edit(column.constData(), page),
                            QString::fromUtf8(caption) + QStringLiteral(" - ") + captions.at(c)),
                row, c + 1);
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *Tfrmcompra::buildCarrierPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    const std::pair<const char *, const char *> fields[] = {
        {"TRANSP_NOME", "Nome:"},
        {"TRANSP_FRETE", "Frete por conta:"},
        {"TRANSP_PLACA", "Placa:"},
        {"TRANSP_PLACAUF", "UF da Placa:"},
        {"TRANSP_CNPJ", "CNPJ/CPF:"},
        {"TRANSP_IE", "Inscrição Estadual:"},
        {"TRANSP_ENDERECO", "Endereço:"},
        {"TRANSP_CIDADE", "Cidade:"},
        {"TRANSP_UF", "UF:"},
        {"TRANSP_QTDE", "Quantidade:"},
        {"TRANSP_ESPECIE", "Espécie:"},
        {"TRANSP_MARCA", "Marca:"},
        {"TRANSP_NUMERO", "Numeração:"},
        {"TRANSP_PESOBRUTO", "Peso Bruto:"},
        {"TRANSP_PESOLIQUIDO", "Peso Líquido:"}};
    for (const auto &[column, caption] : fields)
        form->addRow(QString::fromUtf8(caption),
                     withCaption(edit(column, page, 300), QString::fromUtf8(caption)));
    // The carrier's name offers the carrier register.
    auto *carriers = new QCompleter(NoteRegisters(m_services.modulo.Conexao).carrierNames(), page);
    // The names are read once, when the page is built, so a carrier registered while this form is
    // open is not offered until the form is opened again.
    carriers->setCaseSensitivity(Qt::CaseInsensitive);
    m_edits.value(QStringLiteral("TRANSP_NOME"))->setCompleter(carriers);
    return page;
}

QWidget *Tfrmcompra::buildObservationsPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    // These four hold plain text. The other OBS columns have uses of their own: OBS5 the account,
    // OBS6 the history, OBS7 the sequence and OBS8 the number of instalments.
    for (const char *column : {"OBS1", "OBS2", "OBS3", "OBS4"})
        form->addRow(QString(), edit(column, page, 500));
    return page;
}

QWidget *Tfrmcompra::buildBillingPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // Account, history, instalments and "Gerar..." share one panel so that showPayables can enable
    // or disable them together.
    m_pfatura = new QWidget(page);
    m_pfatura->setObjectName(QStringLiteral("pfatura"));
    auto *row = new QHBoxLayout(m_pfatura);
    row->addWidget(new QLabel(QStringLiteral("Conta:"), m_pfatura));
    row->addWidget(edit("OBS5", m_pfatura, 70));
    auto *bconta = new QPushButton(QStringLiteral("..."), m_pfatura);
    bconta->setObjectName(QStringLiteral("bconta"));
    bconta->setMaximumWidth(30);
    connect(bconta, &QPushButton::clicked, this, [this] {
        // A chosen account is put into the box and sent through fieldLeft as if it had been typed,
        // which pads the code and shows the account's name. A cancelled look-up changes nothing.
        const QString chosen = lookup(QStringLiteral("Tfrmloc_conta"));
        if (chosen.isEmpty())
            return;
        m_edits.value(QStringLiteral("OBS5"))->setText(chosen);
        fieldLeft(QStringLiteral("OBS5"));
        focus(QStringLiteral("OBS6"));
    });
    row->addWidget(bconta);
    m_accountName = new QLabel(m_pfatura);
    m_accountName->setObjectName(QStringLiteral("lconta"));
    row->addWidget(m_accountName);
    row->addWidget(new QLabel(QStringLiteral("Histórico:"), m_pfatura));
    row->addWidget(edit("OBS6", m_pfatura, 250));
    row->addWidget(new QLabel(QStringLiteral("Qtde.Prestações:"), m_pfatura));
    m_parcelas = new QSpinBox(m_pfatura);
    m_parcelas->setObjectName(QStringLiteral("eparcelas"));
    // The upper limit fits the three digits that readAll stores in OBS8. It also bounds what
    // showHeader puts here: a stored 250 would show as 100.
    m_parcelas->setRange(0, 100);
    row->addWidget(m_parcelas);
    auto *bgerar = new QPushButton(QStringLiteral("Gerar..."), m_pfatura);
    bgerar->setObjectName(QStringLiteral("bgerar"));
    connect(bgerar, &QPushButton::clicked, this, [this] { bgerarClick(); });
    row->addWidget(bgerar);
    layout->addWidget(m_pfatura);
    m_payables = new QTableWidget(0, 6, page);
    m_payables->setObjectName(QStringLiteral("gpagar"));
    m_payables->setHorizontalHeaderLabels(
        {QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Espécie"),
         QStringLiteral("Histórico"), QStringLiteral("Valor-R$"), QStringLiteral("Valor Pago")});
    m_payables->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_payables->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Payables are edited in the table's own cells, while items have a separate form and their
    // table refuses editing.
    m_payables->setEditTriggers(QAbstractItemView::DoubleClicked
                                | QAbstractItemView::EditKeyPressed);
    connect(m_payables, &QTableWidget::currentCellChanged, this,
            [this](int r, int, int, int) { m_payableRow = r; });
    // itemChanged also fires for cells filled by the program. Without the flag, filling a cell in
    // showPayables would call payableEdited, which calls showPayables again.
    connect(m_payables, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (!m_showingPayables)
            payableEdited(cell->row(), cell->column(), cell->text());
    });
    layout->addWidget(m_payables, 1);
    auto *bexcluir = new QPushButton(QStringLiteral("Excluir Documento"), page);
    bexcluir->setObjectName(QStringLiteral("AdvGlowButton2"));
    connect(bexcluir, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    layout->addWidget(bexcluir, 0, Qt::AlignLeft);
    return page;
}

QWidget *Tfrmcompra::buildTransportPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Nota Fiscal:"), edit("NOTA_FISCAL", page));
    auto *sender = new QHBoxLayout;
    sender->addWidget(edit("CODREMETENTE", page, 70));
    m_senderName = new QLabel(page);
    m_senderName->setObjectName(QStringLiteral("lremetente"));
    sender->addWidget(m_senderName, 1);
    form->addRow(QStringLiteral("Remetente:"), sender);
    form->addRow(QStringLiteral("Valor das Mercadorias:"), edit("VALOR_MERCADORIAS", page));
    auto *credit = new QComboBox(page);
    credit->setObjectName(QStringLiteral("caproveita"));
    credit->addItems({QStringLiteral("S"), QStringLiteral("N")});
    form->addRow(QStringLiteral("Aproveita Crédito de ICMS?"), credit);
    return page;
}

QWidget *Tfrmcompra::buildBottom()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // These names are the keys of m_display, and showDisplay looks the labels up by them. A name
    // used there but absent here would give a null label and a crash, so both lists must change
    // together.
    const std::pair<const char *, const char *> shown[] = {
        {"edbicms", "B.Cálc. ICMS"}, {"edvicms", "Valor ICMS"},   {"edbst", "B.Cálc. Subst."},
        {"edvst", "Valor Subst."},   {"edfrete", "Frete"},        {"edseguro", "Seguro"},
        {"edoutras", "Outras"},      {"edespecial", "Especiais"}, {"edipi", "IPI"},
        {"eddesconto", "Desconto"},  {"edprodutos", "Produtos"},  {"edtotal", "Total"}};
    int col = 0;
    for (const auto &[name, caption] : shown) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), panel), 0, col);
        auto *label = new QLabel(panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::Panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_display.insert(QString::fromLatin1(name), label);
        grid->addWidget(label, 1, col++);
    }
    grid->addWidget(new QLabel(QStringLiteral("Sequência"), panel), 2, 0);
    grid->addWidget(edit("OBS7", panel, 80), 2, 1);
    m_bgravar = new QPushButton(QStringLiteral("Gravar"), panel);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bcancelar = new QPushButton(QStringLiteral("Retornar"), panel);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    connect(m_bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(m_bcancelar, &QPushButton::clicked, this, [this] { bcancelarClick(); });
    grid->addWidget(m_bgravar, 2, 9, 1, 1);
    grid->addWidget(m_bcancelar, 2, 10, 1, 2);
    return panel;
}

// Refills the registered boxes from the header and overwrites what they hold. Anything typed must
// have been read first, which fieldLeft does with readAll before it runs a rule. Dates go in as
// dates, amounts through money, the rest as text.
void Tfrmcompra::showHeader()
{
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        const QString &column = it.key();
        const QVariant v = m_note.header.value(column);
        QString shown;
        if (auto *date = qobject_cast<ui::DateBox *>(it.value())) {
            date->setDate(m_note.header.date(column));
            continue;
        }
        if (column == QLatin1String("INTEGRACAO")) {
            shown = QString::number(v.toInt());
        } else if (isNumberColumn(column)) {
            shown = money(v.toDouble());
        } else {
            shown = v.toString();
        }
        it.value()->setText(shown);
    }
    // indexOf answers -1 for a kind that is not in the list, and max turns that into 0. An unknown
    // or empty TIPO therefore shows as the first kind, while the header keeps its own text.
    m_tipo->setCurrentIndex(std::max(0, int(kinds().indexOf(m_note.header.text("TIPO")))));
    const int op = m_operacao->findData(m_note.header.text(QStringLiteral("OPERACAO")));
    m_operacao->setCurrentIndex(op < 0 ? 0 : op);
    m_descontoIncidente->setChecked(m_note.header.value("DESCONTO_INCIDENTE").toInt() == 1);
    m_parcelas->setValue(m_note.header.text(QStringLiteral("OBS8")).toInt());
    if (const auto name
        = NoteRegisters(m_services.modulo.Conexao).accountName(m_note.header.text("OBS5")))
        m_accountName->setText(*name);
}

// Does no arithmetic: it shows what the document holds. The function that changes the note, such
// as itemTotals or specialItems, has to run before it.
void Tfrmcompra::showDisplay()
{
    const ComputedDisplay &d = m_note.display;
    const std::pair<const char *, double> values[] = {
        {"edbicms", d.bicms},       {"edvicms", d.vicms},       {"edbst", d.bst},
        {"edvst", d.vst},           {"edfrete", d.frete},       {"edseguro", d.seguro},
        {"edoutras", d.outras},     {"edespecial", d.especial}, {"edipi", d.ipi},
        {"eddesconto", d.desconto}, {"edprodutos", d.produtos}, {"edtotal", d.total}};
    for (const auto &[name, value] : values)
        m_display.value(QString::fromLatin1(name))->setText(money(value));
    m_rtproduto->setText(money(m_note.rtproduto));
}

// The item's own description (an imported item keeps the supplier's), else the product's
// name, read once per product.
QString Tfrmcompra::productName(const PurchaseItem &item)
{
    const QString own = item.text(QStringLiteral("PRODUTO")).trimmed();
    if (!own.isEmpty())
        return own;
    const QString code = item.text(QStringLiteral("CODPRODUTO"));
    // Whatever the query answers is kept for the life of the form, an empty name included, so a
    // product without a name is not asked for again at each refill.
    auto it = m_productNames.constFind(code);
    if (it == m_productNames.constEnd())
        it = m_productNames.insert(
            code,
            db::scalar(m_services.modulo.Conexao,
                       QStringLiteral("select PRODUTO from C000025 where CODIGO = ?"), {code})
                .toString());
    return *it;
}

// Rebuilds the table from the document, so that table row n is item n of the list. The click
// handlers rely on this when they use m_itemRow as an index into m_note.items.
void Tfrmcompra::showItems()
{
    m_items->setRowCount(int(m_note.items.size()));
    for (int r = 0; r < m_note.items.size(); ++r) {
        const PurchaseItem &item = m_note.items.at(r);
        const QStringList cells{item.text(QStringLiteral("ITEM")),
                                item.text(QStringLiteral("CODPRODUTO")),
                                productName(item),
                                text::formatFloat(QStringLiteral("0.000"), item.number("QTDE")),
                                money(item.number(QStringLiteral("UNITARIO"))),
                                money(item.number(QStringLiteral("TOTAL")))};
        for (int c = 0; c < cells.size(); ++c)
            m_items->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_itemCount->setText(QString::number(m_note.items.size()));
    // After a removal the selected row may lie past the end. With three items left, row 3 becomes
    // 2; with none left the result is -1, which the click handlers refuse.
    if (m_itemRow >= m_note.items.size())
        m_itemRow = int(m_note.items.size()) - 1;
}

// Takes over one typed cell and answers whether it was accepted. The text goes into a copy of the
// payable, and the document changes when changePayable takes that copy. Once the row is known to
// be valid, the table is drawn again whatever the outcome, so a refused text disappears and an
// accepted one appears in the usual format.
bool Tfrmcompra::payableEdited(int row, int column, const QString &typed)
{
    if (row < 0 || row >= m_note.payables.size())
        return false;
    payables::Payable changed = m_note.payables.at(row);
    bool accepted = true;
    // A refused cell names its column; the row is shown again as it was.
    const auto refuse = [&accepted](const kd::Error &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        accepted = false;
    };
    switch (column) {
    case 0:
        try {
            changed.due = text::readDate(typed, QStringLiteral("Vencimento"));
            // A payable needs a due date. A text that yields none is raised as the same kind of
            // error as an impossible date, so both end in refuse.
            if (changed.due.isNull())
                throw text::DateError(QStringLiteral("Vencimento"), typed);
        } catch (const kd::Error &error) {
            refuse(error);
        }
        break;
    case 1:
        changed.document = typed.trimmed();
        break;
    case 2:
        changed.kind = typed.trimmed();
        break;
    case 3:
        changed.history = typed.trimmed();
        break;
    case 4:
        try {
            changed.value = text::readMoney(typed, QStringLiteral("Valor-R$")).toDouble();
        } catch (const kd::Error &error) {
            refuse(error);
        }
        break;
    default:
        accepted = false; // what was paid is the payment's
    }
    if (accepted) {
        try {
            changePayable(m_note, row, changed);
        } catch (const NoteRefused &refused) {
            dialogs::warning(refused.title(), refused.text());
            accepted = false;
        }
    }
    showPayables();
    return accepted;
}

void Tfrmcompra::showPayables()
{
    m_showingPayables = true;
    m_payables->setRowCount(int(m_note.payables.size()));
    for (int r = 0; r < m_note.payables.size(); ++r) {
        const payables::Payable &p = m_note.payables.at(r);
        const QStringList cells{p.due.toString(QStringLiteral("dd/MM/yyyy")),
                                p.document,
                                p.kind,
                                p.history,
                                money(p.value),
                                money(p.paidValue)};
        for (int c = 0; c < cells.size(); ++c)
            m_payables->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // The answer depends on the note, whose payables may just have been generated, changed or
    // removed, so it is asked again at each refill.
    m_pfatura->setEnabled(billingPanelEnabled(m_note));
    m_showingPayables = false;
    if (m_payableRow >= m_note.payables.size())
        m_payableRow = int(m_note.payables.size()) - 1;
}

void Tfrmcompra::showKind()
{
    const bool transport = m_note.isTransport();
    m_tipo->setCurrentIndex(std::max(0, int(kinds().indexOf(m_note.header.text("TIPO")))));
    // The numbers follow the order of the addTab calls in the constructor: 5 is the transport
    // page, 0 the items page. A tab inserted among them means changing these.
    m_pages->setCurrentIndex(transport ? 5 : 0);
}

// The text is selected so that typing replaces it. A name without a box is ignored, so
// bgravarClick can pass on the verdict's focus without testing it.
void Tfrmcompra::focus(const QString &name)
{
    if (QLineEdit *e = m_edits.value(name)) {
        e->setFocus();
        e->selectAll();
    }
}

// Reads one box into the header in the type its column needs: date, number or text. On a refusal
// the header keeps its former value, the cursor returns to the box and the answer is false, which
// callers must take as a stop. A name without a box answers true, as there is nothing to refuse.
bool Tfrmcompra::readField(const QString &name)
{
    QLineEdit *e = m_edits.value(name);
    if (!e)
        return true;
    const QString typed = e->text().trimmed();
    if (isDateColumn(name)) {
        // An impossible date ("31/02") is refused, not blanked.
        try {
            // The cast holds because edit makes a DateBox for exactly the columns isDateColumn
            // accepts. An empty box is stored as a null value of type QDate, so the column keeps
            // its type.
            const QDate d = static_cast<ui::DateBox *>(e)->date();
            m_note.header.set(name,
                              d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
        } catch (const kd::Error &error) {
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            focus(name);
            return false;
        }
        return true;
    }
    if (isNumberColumn(name)) {
        try {
            const double v = ui::boxNumber(e);
            m_note.header.set(name, name == QLatin1String("INTEGRACAO") ? QVariant(int(v))
                                                                        : QVariant(v));
        } catch (const kd::Error &error) {
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            focus(name);
            return false;
        }
        return true;
    }
    // Text is stored as typed, spaces included. Rules that compare it, such as those for the model
    // and the CFOP, trim it themselves.
    m_note.header.set(name, e->text());
    return true;
}

// Stops at the first refusal. Columns read before it are already in the header by then, so a false
// answer means "partly read" and the caller must not go on to use the note.
bool Tfrmcompra::readAll()
{
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        if (!readField(it.key()))
            return false;
    }
    // The instalment count is a spin box and so not in m_edits; it is stored here as three digits,
    // 3 becoming "003". showHeader reads it back with toInt.
    m_note.header.set(QStringLiteral("OBS8"),
                      frame::zerarcodigo(QString::number(m_parcelas->value()), 3));
    return true;
}

// Opens a look-up window and takes its choice from loc_retorno1, a field of the module shared by
// the look-ups. It is cleared first, since a cancelled window would otherwise seem to answer the
// previous choice. An empty result means that nothing was chosen or that no such window is
// registered.
QString Tfrmcompra::lookup(const QString &lookupClass)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    modulo.loc_retorno1.clear();
    if (m_services.forms && m_services.forms->contains(lookupClass))
        m_services.forms->open(lookupClass, this);
    return modulo.loc_retorno1.trimmed();
}

// Runs the rule of the box just left and answers false when the value is refused or the rule is
// broken off. The branches are tried in order, and the order counts: OBS5 and OBS7 must meet the
// code branch before the general test for the OBS prefix, and the special items must come before
// the plain number columns.
bool Tfrmcompra::fieldLeft(const QString &name)
{
    // Every box as it stands now, so that a rule's redisplay never drops what was typed.
    if (!readField(name) || !readAll())
        return false;
    ColumnRow &h = m_note.header;
    const QString atencao = QStringLiteral("Atenção");
    if (name == QLatin1String("NUMERO")) {
        // Keeps the digits and drops the rest: "12.345" becomes "012345". A box without any digit
        // is padded to "000000", which is then refused.
        QString digits;
        for (const QChar c : h.text(name))
            if (c.isDigit())
                digits += c;
        h.set(name, frame::zerarcodigo(digits, 6));
        m_edits.value(name)->setText(h.text(name));
        if (h.text(name) == QLatin1String("000000")) {
            dialogs::warning(atencao, QStringLiteral("Favor informar um número válido!"));
            focus(name);
            return false;
        }
        return true;
    }
    if (name == QLatin1String("SERIE")) {
        // A series made of zeros is refused, but an empty one passes.
        static const QStringList zeros{"0", "00", "000"};
        if (zeros.contains(h.text(name).trimmed())) {
            dialogs::message(dialogs::Icon::Warning, atencao,
                             QStringLiteral("Série Inválida, Verifique..."));
            focus(name);
            return false;
        }
        return true;
    }
    if (name == QLatin1String("CODFORNECEDOR"))
        return supplierLeft();
    if (name == QLatin1String("CODEMPRESA"))
        return companyLeft();
    if (name == QLatin1String("MODELO"))
        return modelLeft();
    if (name == QLatin1String("CFOP"))
        return cfopLeft();
    if (name == QLatin1String("OBS7") || name == QLatin1String("NOTA_FISCAL")
        || name == QLatin1String("CODREMETENTE") || name == QLatin1String("OBS5")) {
        // Codes are brought to six digits before any register is asked, so "12" becomes "000012".
        // An empty box becomes "000000", which for OBS5 passes without a warning as a note without
        // an account.
        h.set(name, frame::zerarcodigo(h.text(name).trimmed(), 6));
        m_edits.value(name)->setText(h.text(name));
        if (name == QLatin1String("NOTA_FISCAL")) {
            // If the register answers a note for this number, its two values fill the sender and
            // the goods value and replace what was typed there. Without an answer both stay as
            // they are.
            if (const auto only
                = NoteRegisters(m_services.modulo.Conexao).onlyNoteNumbered(h.text(name))) {
                h.set(QStringLiteral("CODREMETENTE"), only->first);
                h.set(QStringLiteral("VALOR_MERCADORIAS"), only->second);
                showHeader();
            }
        } else if (name == QLatin1String("CODREMETENTE")) {
            const auto sender = NoteRegisters(m_services.modulo.Conexao).supplier(h.text(name));
            m_senderName->setText(sender ? sender->nome : QString());
            // An unknown sender brings a warning and no more: the code stays and the rule still
            // succeeds, unlike supplierLeft, which empties the box.
            if (!sender)
                dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                                 QStringLiteral("Fornecedor/Remetente não cadastrado!"));
        } else if (name == QLatin1String("OBS5")) {
            const auto account
                = NoteRegisters(m_services.modulo.Conexao).accountName(h.text(name));
            m_accountName->setText(account.value_or(QString()));
            if (!account && h.text(name) != QLatin1String("000000")) {
                dialogs::message(dialogs::Icon::Warning, QStringLiteral("Erro"),
                                 QStringLiteral("Registro não encontrado!!"));
                // An unknown account leads straight to the look-up. A choice replaces the code,
                // and showHeader then shows the new account's name; cancelling keeps the typed
                // code.
                const QString chosen = lookup(QStringLiteral("Tfrmloc_conta"));
                if (!chosen.isEmpty()) {
                    h.set(name, chosen);
                    showHeader();
                }
            }
        }
        return true;
    }
    if (name == QLatin1String("TRANSP_NOME") || name.startsWith(QLatin1String("OBS"))) {
        carrierLeft();
        return true;
    }
    if (name.startsWith(QLatin1String("ITEM_"))) {
        // A change in any special item is worked out over the whole note, so both the boxes and
        // the bottom figures are shown again.
        specialItems(m_note);
        showHeader();
        showDisplay();
        return true;
    }
    if (const auto typed = typedTotalField(name)) {
        // A products total of zero has to be confirmed, with No as the default answer. On No the
        // cursor goes back and the note total is not worked out again.
        if (*typed == TypedField::Produtos && text::Money(h.number(name)).isZero()
            && dialogs::message(dialogs::Icon::Question, QStringLiteral("Aviso"),
                                QStringLiteral("Valor dos produtos não Informado! Continua?"),
                                Button::Yes | Button::No, Button::No)
                   != Button::Yes) {
            focus(name);
            return false;
        }
        // The calculation works on the header, not on the boxes. It depends on the readAll at the
        // top of this function and needs the redisplay after it to reach the screen.
        typedNoteTotal(h, *typed);
        showHeader();
    } else if (isNumberColumn(name)) {
        showHeader(); // the amount shown as every other one ("1.000,00")
    }
    return true;
}

// Padding turns an empty code into "000000", which opens the look-up; cancelling that ends the
// rule without a message. A code is then looked up in the register, its state shown and, for a new
// note, the duplicate test made. Incomplete supplier data brings a warning but does not stop the
// user.
bool Tfrmcompra::supplierLeft()
{
    ColumnRow &h = m_note.header;
    QString code = frame::zerarcodigo(h.text(QStringLiteral("CODFORNECEDOR")).trimmed(), 6);
    if (code == QLatin1String("000000")) {
        code = lookup(QStringLiteral("Tfrmxloc_fornecedor"));
        if (code.isEmpty())
            return false;
    }
    h.set(QStringLiteral("CODFORNECEDOR"), code);
    m_edits.value(QStringLiteral("CODFORNECEDOR"))->setText(code);
    const auto supplier = NoteRegisters(m_services.modulo.Conexao).supplier(code);
    if (!supplier) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Fornecedor não cadastrado!"));
        // An unknown code is cleared from the header and the box together with the state label.
        // Otherwise cfopLeft and balterarClick would go on working with the state of the supplier
        // shown before.
        h.set(QStringLiteral("CODFORNECEDOR"), QString());
        m_edits.value(QStringLiteral("CODFORNECEDOR"))->clear();
        m_supplierUf->clear();
        focus(QStringLiteral("CODFORNECEDOR"));
        return false;
    }
    m_supplierUf->setText(supplier->uf);
    if (!supplier->complete())
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Atenção! Dados de Fornecedor Inconsistente..."));
    // The test uses the number and model that readAll has just put into the header. A stored note
    // is not tested, and a hit sends the cursor to the number, as the supplier itself was
    // accepted. The writer refuses duplicates as well, but by then the items would have been
    // typed.
    if (m_note.isNew && PurchaseNoteWriter::duplicateExists(m_services.modulo.Conexao, m_note)) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Já existe uma nota fiscal cadastrada com este número "
                                        "para este fornecedor!"));
        focus(QStringLiteral("NUMERO"));
        return false;
    }
    return true;
}

// Follows the same path as supplierLeft: pad, look up when empty, check the register. An unknown
// company is refused, but its code stays in the box to be corrected.
bool Tfrmcompra::companyLeft()
{
    ColumnRow &h = m_note.header;
    QString code = frame::zerarcodigo(h.text(QStringLiteral("CODEMPRESA")).trimmed(), 6);
    if (code == QLatin1String("000000")) {
        code = lookup(QStringLiteral("Tfrmxloc_empresa"));
        if (code.isEmpty())
            return false;
    }
    h.set(QStringLiteral("CODEMPRESA"), code);
    m_edits.value(QStringLiteral("CODEMPRESA"))->setText(code);
    const auto uf = NoteRegisters(m_services.modulo.Conexao).companyState(code);
    if (!uf) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Empresa não cadastrada!"));
        focus(QStringLiteral("CODEMPRESA"));
        return false;
    }
    m_companyUf->setText(*uf);
    showKind();
    return true;
}

// Finds the registered model for the typed code and copies its abbreviation into ESPECIE. "8" is
// looked up as "08"; an empty box or "00" goes straight to the look-up, and an unknown code goes
// there after a warning. A transport model also sets TIPO, while another model leaves TIPO as it
// was.
bool Tfrmcompra::modelLeft()
{
    ColumnRow &h = m_note.header;
    QString code = h.text(QStringLiteral("MODELO")).trimmed();
    code = code.isEmpty() ? QString() : frame::zerarcodigo(code, 2);
    NoteRegisters registers(m_services.modulo.Conexao);
    std::optional<QString> sigla;
    if (!code.isEmpty() && code != QLatin1String("00")) {
        sigla = registers.modelSigla(code);
        if (!sigla)
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                             QStringLiteral("Modelo não cadastrado!"));
    }
    if (!sigla) {
        // The look-up's fourth answer is the model's SINTEGRA code.
        lookup(QStringLiteral("Tfrmxloc_modelo"));
        // lookup clears loc_retorno1 but not loc_retorno4, which may still hold the answer of an
        // earlier window. That is why loc_retorno1 is tested too before this code is used.
        const QString chosen = m_services.modulo.loc_retorno4.trimmed();
        if (m_services.modulo.loc_retorno1.trimmed().isEmpty() || chosen.isEmpty())
            return false;
        code = chosen;
        sigla = registers.modelSigla(code);
    }
    h.set(QStringLiteral("MODELO"), code);
    h.set(QStringLiteral("ESPECIE"), sigla.value_or(QString()));
    if (isTransportModel(code))
        h.set(QStringLiteral("TIPO"), PurchaseNote::kTransport);
    showHeader();
    showKind();
    return true;
}

bool Tfrmcompra::cfopLeft()
{
    ColumnRow &h = m_note.header;
    const QString cfop = h.text(QStringLiteral("CFOP")).trimmed();
    if (cfop.isEmpty()) {
        // The look-up gets its condition through the shared module, so it must be set before the
        // window opens. The F6 branch of eventFilter does the same.
        m_services.modulo.loc_sql = QStringLiteral(" = 1 ");
        const QString chosen = lookup(QStringLiteral("Tfrmxloc_cfop"));
        if (chosen.isEmpty())
            return false;
        h.set(QStringLiteral("CFOP"), chosen);
        showHeader();
        return true;
    }
    if (!NoteRegisters(m_services.modulo.Conexao).entryCfop(cfop)) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("CFOP não cadastrado ou não é de entrada!"));
        focus(QStringLiteral("CFOP"));
        return false;
    }
    // The states are taken from the two labels, which the constructor, companyLeft and
    // supplierLeft fill. A CFOP is judged by the company and supplier as they were last accepted.
    if (!cfopFitsStates(cfop, m_supplierUf->text(), m_companyUf->text())) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("CFOP Invalido para essa Operação com Empresa de Dentro "
                                        "do Estado!"));
        focus(QStringLiteral("CFOP"));
        return false;
    }
    return true;
}

// Copies the plate, the documents and the address of the carrier named in TRANSP_NOME over what
// those boxes hold. A name the register does not know leaves them alone, so they can be typed by
// hand.
void Tfrmcompra::carrierLeft()
{
    ColumnRow &h = m_note.header;
    const auto carrier
        = NoteRegisters(m_services.modulo.Conexao).carrier(h.text(QStringLiteral("TRANSP_NOME")));
    if (!carrier)
        return;
    h.set(QStringLiteral("TRANSP_PLACA"), carrier->placa);
    h.set(QStringLiteral("TRANSP_PLACAUF"), carrier->ufplaca);
    h.set(QStringLiteral("TRANSP_CNPJ"), carrier->cpf);
    h.set(QStringLiteral("TRANSP_IE"), carrier->rg);
    h.set(QStringLiteral("TRANSP_ENDERECO"), carrier->endereco);
    h.set(QStringLiteral("TRANSP_CIDADE"), carrier->cidade);
    h.set(QStringLiteral("TRANSP_UF"), carrier->uf);
    showHeader();
}

// The totals must come before the two show calls, which display their results. boxNumber throws on
// a text that is no number, so the discount box must be known to be readable; the click handlers
// make sure of that by running readAll first.
void Tfrmcompra::recomputeItems()
{
    itemTotals(m_note, ui::boxNumber(m_edits.value("CONF_DESCONTO")));
    showItems();
    showDisplay();
}

// Serves a caller that has changed the document's items itself: it brings totals and table up to
// date and selects the last item. With no items the row becomes -1.
void Tfrmcompra::itemsChanged()
{
    recomputeItems();
    selectItem(int(m_note.items.size()) - 1);
}

void Tfrmcompra::selectItem(int row)
{
    m_items->setCurrentCell(row, 0);
    // Set by hand as well, because currentCellChanged does not fire when the cell is already the
    // current one.
    m_itemRow = row;
}

void Tfrmcompra::selectPayable(int row)
{
    m_payables->setCurrentCell(row, 0);
    m_payableRow = row;
}

// Prepares a new item from the header and adds it to the note if the item editor accepts it with a
// quantity above zero. The note's total and number must be there first. Nothing is written to the
// note's tables here; that waits for bgravarClick.
void Tfrmcompra::bincluirClick()
{
    if (!readAll())
        return;
    const ColumnRow &h = m_note.header;
    const QString atencao = QStringLiteral("Atenção");
    if (text::Money(h.number(QStringLiteral("CONF_TOTALNOTA"))).isZero()) {
        dialogs::warning(atencao, QStringLiteral("Favor informar o Valor da Nota Fiscal!"));
        // The cursor goes to the products total and not to the note total, because leaving that
        // box works out the note total.
        focus(QStringLiteral("CONF_TOTALPRODUTOS"));
        return;
    }
    const QString numero = h.text(QStringLiteral("NUMERO")).trimmed();
    // Both forms are tested: the box may never have been left, and so be empty, or its rule may
    // have padded it to zeros.
    if (numero.isEmpty() || numero == QLatin1String("000000")) {
        dialogs::warning(atencao, QStringLiteral("Favor informar um número válido para Nota "
                                                 "Fiscal!"));
        focus(QStringLiteral("NUMERO"));
        return;
    }
    PurchaseItem item;
    const QString code = m_services.modulo.codifica(QStringLiteral("000032"));
    item.set(QStringLiteral("CODIGO"), code);
    // The item starts with its own code as the movement's code. A save later sets this column to
    // the code of the movement the item gets.
    item.set(QStringLiteral("CODLANCAMENTO"), code);
    item.set(QStringLiteral("DATA"), h.value(QStringLiteral("DATA_LANCAMENTO")));
    item.set(QStringLiteral("CODNOTA"), m_note.codigo());
    item.set(QStringLiteral("CODFORNECEDOR"), m_note.fornecedor());
    item.set(QStringLiteral("NOTAFISCAL"), m_note.numero());
    item.set(QStringLiteral("CFOP"), h.text(QStringLiteral("CFOP")));
    item.set(QStringLiteral("ICMS_RETIDO"), h.number(QStringLiteral("CONF_ICMSRETIDO")) > 0
                                                ? QStringLiteral("S")
                                                : QStringLiteral("N"));
    item.set(QStringLiteral("ITEM"), m_note.nextItemNumber());
    item.set(QStringLiteral("IPI_TIPO"), QStringLiteral("0.Não Tem IPI"));
    // The amounts are written as zeros so that these columns hold a number, not an empty value,
    // when the editor and the totals read them.
    for (const char *zero : {"ICMS_ALIQUOTA", "ICMS_REDUCAO", "ICMS_BASE", "ICMS_VALOR",
                             "ICMS_ISENTO", "ICMS_NAOTRIBUTADO", "ICMS_VALORRETIDO", "SUB_BASE",
                             "SUB_VALOR", "IPI_ALIQUOTA", "IPI_BASE", "IPI_VALOR", "SUB_MARGEM",
                             "SUB_PRODUTOS", "FRETE", "SEGURO", "OUTRAS", "ITEM_ESPECIAL_VALOR"})
        item.set(QLatin1String(zero), 0.0);
    // Without a discount on the note the item's discount is fixed at zero. With one, both columns
    // are left unset here.
    if (text::Money(h.number(QStringLiteral("CONF_DESCONTO"))).isZero()) {
        item.set(QStringLiteral("DESCONTO"), 0.0);
        item.set(QStringLiteral("DESCONTO_P"), 0.0);
    }
    item.set(QStringLiteral("CLASSIFICACAO_FISCAL"), QString());
    // This replaces the zero set in the loop above and so has to come after it.
    if (h.number(QStringLiteral("CONF_BASESUB")) > 0)
        item.set(QStringLiteral("SUB_PRODUTOS"), h.number(QStringLiteral("CONF_TOTALPRODUTOS")));
    // Must be set before the editor opens, as it tells the shared module which item is being
    // worked on.
    m_services.modulo.codigo_item_grade = code;
    if (!m_services.itemEditor || !m_services.itemEditor(this, m_note, item, true))
        return; // a cancelled inclusion leaves nothing behind
    if (!(item.number(QStringLiteral("QTDE")) > 0))
        return; // an item without quantity never reaches the note
    m_note.items.append(item);
    // reject looks at this flag to decide whether to ask before closing.
    m_note.pending = true;
    recomputeItems();
    selectItem(int(m_note.items.size()) - 1);
    m_bgravar->setFocus();
}

void Tfrmcompra::balterarClick()
{
    if (m_itemRow < 0 || m_itemRow >= m_note.items.size())
        return;
    // The label is what gets tested, so a supplier code that was refused, and with it the state
    // cleared, also blocks the editing of items.
    if (m_supplierUf->text().trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Informação do Estado do Fornecedor Inválido..."));
        focus(QStringLiteral("CODFORNECEDOR"));
        return;
    }
    if (!readAll())
        return;
    // The editor gets a copy, which goes back into the list if it is accepted with a quantity
    // above zero. A cancelled edit leaves the listed item as it was.
    PurchaseItem item = m_note.items.at(m_itemRow);
    if (!m_services.itemEditor || !m_services.itemEditor(this, m_note, item, false))
        return;
    if (!(item.number(QStringLiteral("QTDE")) > 0))
        return;
    m_note.items[m_itemRow] = item;
    m_note.pending = true;
    recomputeItems();
    m_bgravar->setFocus();
}

void Tfrmcompra::bexcluirClick()
{
    if (m_itemRow < 0 || m_itemRow >= m_note.items.size())
        return;
    // A box that holds no number is refused (and named) before anything is asked.
    if (!readAll())
        return;
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Confirma a exclusão do item?"))
        != Button::Yes)
        return;
    // The item is removed by its code, not by its row. The recalculation then brings totals, table
    // and selected row back in line with the shorter list.
    m_note.removeItem(m_note.items.at(m_itemRow).codigo());
    recomputeItems();
}

// Saves in three steps: prepareSave checks and completes a copy of the note, the writer stores
// that copy, and then it becomes m_note. If a step fails the window stays open with the document
// as read from the boxes, so the user can correct it and try again. The answer tells whether the
// note was stored.
bool Tfrmcompra::bgravarClick()
{
    if (!readAll())
        return false;
    PurchaseNote copy = m_note;
    const SaveVerdict verdict = prepareSave(m_services.modulo.Conexao, copy, m_services.today());
    if (!verdict.proceed) {
        focus(verdict.focus);
        return false;
    }
    try {
        PurchaseNoteWriter writer(m_services.modulo.Conexao, [this](const QString &counter) {
            return m_services.modulo.codifica(counter);
        });
        // The other folders' parts run inside save, so they must be added to the writer before it
        // is called.
        if (m_services.writerParts)
            m_services.writerParts(writer);
        writer.save(copy);
    } catch (const NoteRefused &refused) {
        dialogs::warning(refused.title(), refused.text());
        return false;
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    m_note = copy;
    // Set before the dialog closes, so that code reacting to the closing already finds it.
    m_saved = true;
    QDialog::accept();
    return true;
}

void Tfrmcompra::bcancelarClick()
{
    reject();
}

// Escape and the window's close button reach this function through QDialog, as does the cancel
// button, so the question about unsaved changes is asked on each of these ways out. No is the
// default and keeps the window open. bgravarClick closes through accept and is not asked.
void Tfrmcompra::reject()
{
    if (m_note.pending
        && dialogs::message(dialogs::Icon::Question, QStringLiteral("Atenção"),
                            QStringLiteral("Existem alterações nesta nota que não foram "
                                           "gravadas. Deseja sair sem gravar?"),
                            Button::Yes | Button::No, Button::No)
               != Button::Yes)
        return;
    QDialog::reject();
}

void Tfrmcompra::bgerarClick()
{
    // The payables are generated from the document, so what was typed in the boxes must be read
    // into it first.
    if (!readAll())
        return;
    try {
        generatePayables(m_note, m_parcelas->value());
    } catch (const NoteRefused &refused) {
        dialogs::error(refused.title(), refused.text());
        return;
    }
    showPayables();
}

void Tfrmcompra::AdvGlowButton2Click()
{
    if (m_payableRow < 0 || m_payableRow >= m_note.payables.size())
        return;
    // A paid document goes to removePayable without the confirmation question, and a refusal is
    // shown with the title and text it carries. Other documents are removed after the user
    // confirms.
    if (m_note.payables.at(m_payableRow).state == payables::Paga) {
        try {
            removePayable(m_note, m_payableRow);
        } catch (const NoteRefused &refused) {
            dialogs::warning(refused.title(), refused.text());
        }
        return;
    }
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Confirma e exclusão deste documento?"))
        != Button::Yes)
        return;
    removePayable(m_note, m_payableRow);
    showPayables();
}

// Handles the events of the registered boxes and the two combos before they handle them
// themselves. Focus arriving fills a blank date, focus leaving runs the box's rule, and the keys
// Enter, F6 and, in NUMERO, non-digits are treated here. Answering true ends the event; an Enter
// passed on could otherwise press a button of the dialog.
bool Tfrmcompra::eventFilter(QObject *watched, QEvent *event)
{
    // The header's lists move on with Enter like its boxes.
    if ((watched == m_tipo || watched == m_operacao) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    auto *e = qobject_cast<QLineEdit *>(watched);
    if (e && m_edits.value(e->objectName()) == e) {
        auto *date = qobject_cast<ui::DateBox *>(e);
        // A blank date box gets today's date when it is entered; a date already there is kept. The
        // date comes from the services, not from the system clock directly.
        if (event->type() == QEvent::FocusIn && date && date->isBlank())
            date->setDate(m_services.today());
        if (event->type() == QEvent::FocusOut) {
            // Leaving for another control; a window losing its activation is no leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A rule that moves the cursor itself is not a second leaving.
            // Nor is going to "Cancelar"/"Retornar": leaving the window runs no box's rule.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && !m_leaving && QApplication::focusWidget() != m_bcancelar) {
                m_leaving = true;
                fieldLeft(e->objectName());
                m_leaving = false;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const QString name = e->objectName();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The last text boxes of the carrier, special items and transport pages: Enter
                // there goes to the save button instead of the next control.
                static const QStringList toGravar{"TRANSP_PESOLIQUIDO", "ITEM_OUTRAS_ICMS",
                                                  "VALOR_MERCADORIAS"};
                // The last of the typed amounts. From here the work goes on to the transport
                // page's first box for a transport note, or to including items for the others.
                if (name == QLatin1String("CONF_TOTALNOTA")) {
                    if (m_note.isTransport())
                        focus(QStringLiteral("NOTA_FISCAL"));
                    else
                        m_bincluir->setFocus();
                } else if (toGravar.contains(name)) {
                    m_bgravar->setFocus();
                } else {
                    focusNextChild();
                }
                return true;
            }
            // F6 opens the box's look-up; a choice becomes the box's code.
            static const QHash<QString, QString> lookups{
                {QStringLiteral("CODEMPRESA"), QStringLiteral("Tfrmxloc_empresa")},
                {QStringLiteral("CODFORNECEDOR"), QStringLiteral("Tfrmxloc_fornecedor")},
                {QStringLiteral("CODREMETENTE"), QStringLiteral("Tfrmxloc_fornecedor")},
                {QStringLiteral("MODELO"), QStringLiteral("Tfrmxloc_modelo")},
                {QStringLiteral("CFOP"), QStringLiteral("Tfrmxloc_cfop")}};
            if (key == Qt::Key_F6 && lookups.contains(name)) {
                if (name == QLatin1String("CFOP"))
                    m_services.modulo.loc_sql = QStringLiteral(" = 1 ");
                const QString chosen = lookup(lookups.value(name));
                if (!chosen.isEmpty()) {
                    // The model's code comes in loc_retorno4, the other codes in loc_retorno1. The
                    // text must be in the box before fieldLeft is called, because the rule reads
                    // it from there.
                    e->setText(name == QLatin1String("MODELO") ? m_services.modulo.loc_retorno4
                                                               : chosen);
                    fieldLeft(name);
                }
                return true;
            }
            if (name == QLatin1String("NUMERO")) {
                const QString t = static_cast<QKeyEvent *>(event)->text();
                // Printable keys other than digits are swallowed. Keys without text, such as the
                // arrows, and control characters, such as Ctrl+V, go through, so a paste can still
                // bring in other characters; fieldLeft drops them when the box is left.
                if (!t.isEmpty() && !t.at(0).isDigit() && key != Qt::Key_Backspace
                    && t.at(0).isPrint())
                    return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::purchasing
