/*
 * Builds the auto-parts product window on top of BoundProductRegister and supplies the rules in
 * which this register differs. The constructor takes the module's serial data set and then runs
 * buildWindow; the boxes made by the build methods are bound to columns of the current product.
 * The serial page is filled by loadSerials, which both the page refresh and a write-off or return
 * go through. The leaving checks answer whether the user may move on, and beforePost whether the
 * save may go on. Database errors caught in these rules are shown to the user.
 */
#include "catalogue/variants/tfrmproduto_auto.h"

#include "catalogue/product/productedit.h"
#include "catalogue/product/productreads.h"
#include "catalogue/product/productregister.h"
#include "catalogue/product/productrules.h"
#include "catalogue/product/tfrmloc_produto_auto.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "stock/ledger/ledger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// The last entry is empty, so the list offers a blank type as well. "VENDA" must stay spelled as
// in defaultTipo.
const char *const kAutoTipos[] = {"VENDA", "CONSUMO", "MATÉRIA-PRIMA", "IMOBILIZADO", ""};
const char *const kAutoEspecies[] = {"CARGA", "CORRIDA",    "ESPECIAL",
                                     "MISTO", "PASSAGEIRO", "TRACAO"};
const char *const kAutoVeiculos[] = {
    "AUTOMOVEL", "CAMINHAO",  "CAMINHONETA", "CARGA/CAM", "CICLOMOTO", "ESP/ONIBUS", "MICROONIBUS",
    "MISTO/CAM", "MOTOCICLO", "MOTONETA",    "ONIBUS",    "REBOQUE",   "TRICICLO",   "C.TRATOR"};
const char *const kAutoCombustiveis[] = {
    "ALCOOL",     "ALCOOL/GNC", "DIESEL",    "DIESEL/GNC", "ELFONT EX",       "ELFONT IN",
    "GAS METANO", "GASOGENIO",  "GASOL/GNC", "GASOLINA",   "ALCOOL/GASOLINA", "ALCOOL/GASOL/GNC"};

// Sold serials (2) on red, written-off ones (3) on light yellow.
class SerialStateDelegate : public QStyledItemDelegate
{
public:
    // The data set is held by reference and must outlive the delegate, which is deleted with its
    // parent.
    SerialStateDelegate(db::Dataset &serials, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_serials(serials)
    {
    }

protected:
    // Runs for every cell painted, so it just reads values already loaded. The state comes from
    // the data set by row number, since SITUACAO is not among the columns of the grid; this relies
    // on grid rows and data set rows being in the same order.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = m_serials.fieldIndex(QStringLiteral("SITUACAO"));
        // Without the column, or for a row past the end of the data, the cell keeps its ordinary
        // look.
        if (column < 0 || index.row() >= m_serials.recordCount())
            return;
        const int state = m_serials.rowValue(index.row(), column).toInt();
        // Both colours are repeated in the legend labels of buildSerialPage (the yellow as
        // #ffffa0), so change them together. Any other state, such as 1, gets no background of its
        // own.
        if (state == 2)
            option->backgroundBrush = QColor(Qt::red);
        else if (state == 3)
            option->backgroundBrush = QColor(0xFF, 0xFF, 0xA0);
    }

private:
    db::Dataset &m_serials;
};

// The length is deduced from the array, so an entry can be added without touching a count. The
// texts are decoded as UTF-8 because some carry accents, as in "MATÉRIA-PRIMA".
template<std::size_t N>
QStringList autoItems(const char *const (&items)[N])
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

} // namespace

// buildWindow is called here and not left to the base constructor: while the base is being
// constructed, virtual calls do not reach the overrides of this class. The serial data set is set
// before it because buildSerialPage binds the grid to it; it belongs to the module, not to this
// window.
Tfrmproduto_auto::Tfrmproduto_auto(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                   ui::FormRegistry *forms, QWidget *owner)
    : BoundProductRegister(modulo, services, forms, owner, QStringLiteral("Produto_auto"))
    , m_qrserial(&modulo.dataset(QStringLiteral("qrserial_produto")))
{
    setObjectName(QStringLiteral("frmproduto_auto"));
    setWindowTitle(QStringLiteral(" PRODUTOS AUTO | Ficha de Cadastro"));
    buildWindow();
}

Tfrmproduto_auto::~Tfrmproduto_auto() = default;

// --- building ----------------------------------------------------------------------------

void Tfrmproduto_auto::buildHeader(QGridLayout *grid)
{
    // The boxes of this register take rows 3 to 6, below those placed by buildCommonHeader.
    QWidget *area = pficha();
    QComboBox *tipo = buildCommonHeader(grid, autoItems(kAutoTipos));
    // buildCommonHeader hands back just the type box, so the date box is looked up by its object
    // name. Renaming that box would break the Enter order set at the end.
    QWidget *data = findChild<QWidget *>(QStringLiteral("edata_cadastro"));
    // The caption goes into the given column and the box into the next one, over span columns.
    // Aplicação, put at column 0 with span 3, has its caption in column 0 and its box in columns 1
    // to 3.
    const auto put = [grid, area](int row, int column, const QString &caption, QWidget *box,
                                  int span = 1) {
        grid->addWidget(new QLabel(caption, area), row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    auto *aplicacao = boundEdit(area, "DBEdit4", QStringLiteral("AUTO_APLICACAO"), true);
    put(3, 0, QStringLiteral("Aplicação:"), aplicacao, 3);
    auto *complemento = boundEdit(area, "DBEdit6", QStringLiteral("AUTO_COMPLEMENTO"), true);
    put(4, 0, QStringLiteral("Complemento:"), complemento, 3);
    auto *localizacao = boundEdit(area, "DBEdit10", QStringLiteral("LOCALICAZAO"), true);
    put(4, 4, QStringLiteral("Localização:"), localizacao);
    auto *g = addPicker(grid, 5, 0, QStringLiteral("Grupo:"), QStringLiteral("CODGRUPO"),
                        QStringLiteral("qrgrupo"), QStringLiteral("GRUPO"),
                        QStringLiteral("Tfrmloc_grupo"), QStringLiteral("Grupo não cadastrado!"));
    auto *s = addPicker(grid, 5, 3, QStringLiteral("Subgrupo:"), QStringLiteral("CODSUBGRUPO"),
                        QStringLiteral("qrsubgrupo"), QStringLiteral("SUBGRUPO"),
                        QStringLiteral("Tfrmloc_subgrupo"),
                        QStringLiteral("Subgrupo não cadastrado!"));
    auto *f = addPicker(grid, 6, 0, QStringLiteral("Fornecedor:"), QStringLiteral("CODFORNECEDOR"),
                        QStringLiteral("qrfornecedor"), QStringLiteral("NOME"),
                        QStringLiteral("TfrmLoc_fornecedor"),
                        QStringLiteral("Fornecedor não cadastrado!"));
    auto *m = addPicker(grid, 6, 3, QStringLiteral("Marca:"), QStringLiteral("CODMARCA"),
                        QStringLiteral("qrmarca"), QStringLiteral("NOME"),
                        QStringLiteral("Tfrmloc_marca"), QStringLiteral("Marca não cadastrada!"));
    // addPicker is given no object name, so the four boxes are named afterwards.
    g->setObjectName(QStringLiteral("egrupo"));
    s->setObjectName(QStringLiteral("esubgrupo"));
    f->setObjectName(QStringLiteral("efornecedor"));
    m->setObjectName(QStringLiteral("emarca"));
    // Enter in the type goes to the date; the name, application, complement and location
    // move on only with a name.
    setEnterTarget(tipo, data);
    requireNameOnEnter({m_eproduto, aplicacao, complemento, localizacao});
}

void Tfrmproduto_auto::buildStockFields(QGridLayout *grid)
{
    QWidget *page = grid->parentWidget() ? grid->parentWidget() : m_pageView2->widget(0);
    page = m_pageView2->widget(0);
    // Next free row of the grid; put moves it on after each box, so the order of the calls is the
    // order on the screen.
    int row = 0;
    const auto put = [&](const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(box, row++, 1);
    };
    auto *custoAnterior = boundEdit(page, "ecusto_anterior",
                                    QStringLiteral("PRECOCUSTO_ANTERIOR"));
    auto *vendaAnterior = boundEdit(page, "evenda_anterior",
                                    QStringLiteral("PRECOVENDA_ANTERIOR"));
    auto *remarcCusto = boundEdit(page, "eremarcacao_custo",
                                  QStringLiteral("DATA_REMARCACAO_CUSTO"));
    auto *remarcVenda = boundEdit(page, "eremarcacao_venda",
                                  QStringLiteral("DATA_REMARCACAO_VENDA"));
    // The previous prices and the dates of the last price changes are for reading only. Without
    // focus they are also skipped by Tab and by a click.
    for (QLineEdit *box : {custoAnterior, vendaAnterior, remarcCusto, remarcVenda}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    put(QStringLiteral("Anterior (custo):"), custoAnterior);
    put(QStringLiteral("Anterior (venda):"), vendaAnterior);
    put(QStringLiteral("Remarcação (custo):"), remarcCusto);
    put(QStringLiteral("Remarcação (venda):"), remarcVenda);
    // m_ecst and m_ealiquota are inherited members, assigned here because each register builds
    // these boxes itself.
    m_ecst = boundEdit(page, "ecst", QStringLiteral("CST"));
    put(QStringLiteral("CST:"), m_ecst);
    m_ealiquota = boundEdit(page, "ealiquota", QStringLiteral("ALIQUOTA"));
    put(QStringLiteral("ICMS:"), m_ealiquota);
    put(QStringLiteral("CF/NCM:"),
        boundEdit(page, "eclassificacao_fiscal", QStringLiteral("CLASSIFICACAO_FISCAL")));
    put(QStringLiteral("Comissão:"), boundEdit(page, "ecomissao", QStringLiteral("COMISSAO")));
    auto *ipi = boundEdit(page, "eipi", QStringLiteral("IPI"));
    put(QStringLiteral("IPI:"), ipi);
    put(QStringLiteral("Fração:"),
        boundEdit(page, "eqtde_embalagem", QStringLiteral("QTDE_EMBALAGEM")));
    put(QStringLiteral("Estoque mínimo:"),
        boundEdit(page, "eestoqueminimo", QStringLiteral("ESTOQUEMINIMO")));
    put(QStringLiteral("Cód. do Fornecedor:"),
        boundEdit(page, "ereferencia_fornecedor", QStringLiteral("REFERENCIA_FORNECEDOR"), true));
    // The vehicle page has a second box, cveiculo2, on the same CODRECEITA column. Both must write
    // the same pair of texts, "SIM" and "NAO", or one would not recognise what the other stored.
    grid->addWidget(boundCheck(page, "cveiculo", QStringLiteral("Veículo"),
                               QStringLiteral("CODRECEITA"), QStringLiteral("SIM"),
                               QStringLiteral("NAO")),
                    row++, 1);
    if (QPushButton *save = button(QStringLiteral("bgravar")))
        setEnterTarget(m_ealiquota, save);
    // Leaving the IPI checks the ICMS rate as well.
    ipi->installEventFilter(this);
    // Nothing is checked outside editing, nor while m_leaving says that another leaving check is
    // running; a dialog of that check takes the focus and would start this one in the middle of
    // it.
    connect(ipi, &QLineEdit::editingFinished, this, [this] {
        if (isEditing() && !m_leaving)
            sairAliquota();
    });
}

void Tfrmproduto_auto::addPages()
{
    // The pages are created without a parent; addTab hands each one to the tab widget, which then
    // owns it. The order of the calls is the order of the tabs.
    m_pageView1->addTab(buildSerialPage(), QStringLiteral("Seriais"));
    m_pageView1->addTab(buildPhotoPage(), QStringLiteral("Foto"));
    m_pageView1->addTab(buildNotesPage(), QStringLiteral("Observações"));
    m_pageView1->addTab(buildVehiclePage(),
                        QStringLiteral("Informações Complementares do Veículo"));
}

QWidget *Tfrmproduto_auto::buildSerialPage()
{
    // Kept as a member because refreshPage recognises the page by this pointer.
    m_serialPage = new QWidget;
    auto *layout = new QVBoxLayout(m_serialPage);
    auto *bar = new QHBoxLayout;
    m_cserial = new QCheckBox(QStringLiteral("Utilizar controle de seriais"), m_serialPage);
    m_cserial->setObjectName(QStringLiteral("cserial"));
    // Connected to clicked, not toggled: clicked comes from the user alone, so the setChecked
    // calls in loadSerials and usarSerial neither write USA_SERIAL nor bring up the conflict
    // warning.
    connect(m_cserial, &QCheckBox::clicked, this, &Tfrmproduto_auto::usarSerial);
    auto *baixar = new QPushButton(QStringLiteral("Baixar / Retornar"), m_serialPage);
    baixar->setObjectName(QStringLiteral("bbaixar_serial"));
    // Keeps Enter in a dialog from pressing this button by accident.
    baixar->setAutoDefault(false);
    connect(baixar, &QPushButton::clicked, this, &Tfrmproduto_auto::baixarRetornarSerial);
    // modeChanged needs the button again, to narrow the modes in which it can be used.
    m_bbaixar = baixar;
    addEditable(m_cserial);
    addEditable(baixar);
    bar->addWidget(m_cserial);
    bar->addWidget(baixar);
    bar->addStretch();
    auto *sold = new QLabel(QStringLiteral("Seriais Vendidos"), m_serialPage);
    sold->setStyleSheet(QStringLiteral("background: red"));
    auto *written = new QLabel(QStringLiteral("Seriais Baixados"), m_serialPage);
    written->setStyleSheet(QStringLiteral("background: #ffffa0"));
    bar->addWidget(sold);
    bar->addWidget(written);
    layout->addLayout(bar);
    m_serialView = new QTableView(m_serialPage);
    m_serialView->setObjectName(QStringLiteral("grid_serial"));
    // SITUACAO is left out of the columns shown; its value reaches the user as the row colour set
    // by the delegate.
    ui::bindTableView(m_serialView, *m_qrserial,
                      {{QStringLiteral("NUMERONOTA"), QStringLiteral("NF.COMPRA")},
                       {QStringLiteral("DATACOMPRA"), QStringLiteral("DATA")},
                       {QStringLiteral("SERIAL"), QStringLiteral("NÚMERO DE SÉRIE")},
                       {QStringLiteral("PRECOCUSTO"), QStringLiteral("PR.CUSTO")},
                       {QStringLiteral("PRECOVENDA"), QStringLiteral("PR.VENDA")},
                       {QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE")},
                       {QStringLiteral("DATAVENDA"), QStringLiteral("DATA SAÍDA")}});
    // A view does not take ownership of its delegate, so the view is also given as its parent and
    // deletes it.
    m_serialView->setItemDelegate(new SerialStateDelegate(*m_qrserial, m_serialView));
    layout->addWidget(m_serialView, 1);
    return m_serialPage;
}

QWidget *Tfrmproduto_auto::buildVehiclePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int row = 0;
    const auto put = [&](const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(box, row++, 1);
    };
    // The same column as the Veículo box among the stock fields, so the flag can be set from
    // either page.
    grid->addWidget(boundCheck(page, "cveiculo2", QStringLiteral("Veículo"),
                               QStringLiteral("CODRECEITA"), QStringLiteral("SIM"),
                               QStringLiteral("NAO")),
                    row++, 1);
    auto *especie = boundList(page, "cbespecie", QStringLiteral("VEIC_ESPECIE"),
                              autoItems(kAutoEspecies));
    put(QStringLiteral("Espécie:"), especie);
    auto *tipo = boundList(page, "cbtipo_veiculo", QStringLiteral("VEIC_TIPO"),
                           autoItems(kAutoVeiculos));
    put(QStringLiteral("Tipo de Veículo:"), tipo);
    auto *marca = boundEdit(page, "evei_marca", QStringLiteral("VEIC_COD_MARCA"), true);
    put(QStringLiteral("Marca/Modelo:"), marca);
    put(QStringLiteral("Ano Fabricação:"),
        boundEdit(page, "eano_fabricacao", QStringLiteral("VEIC_ANO_FABRICACAO")));
    put(QStringLiteral("Ano Modelo:"),
        boundEdit(page, "eano_modelo", QStringLiteral("VEIC_ANO_MODELO")));
    put(QStringLiteral("Cor:"), boundEdit(page, "ecor", QStringLiteral("VEIC_COR"), true));
    auto *combustivel = boundList(page, "cbcombustivel", QStringLiteral("VEIC_TIPO_COMBUSTIVEL"),
                                  autoItems(kAutoCombustiveis));
    put(QStringLiteral("Combustível:"), combustivel);
    // The plate is kept in VEIC_SERIE and, further down, the category in VEIC_NUMERO_MOTOR.
    // Reports and queries on this data have to go by the columns, not by the captions.
    put(QStringLiteral("Placa:"), boundEdit(page, "eplaca", QStringLiteral("VEIC_SERIE"), true));
    auto *renavam = boundEdit(page, "erenavam", QStringLiteral("VEIC_RENAVAM"), true);
    put(QStringLiteral("RENAVAM:"), renavam);
    put(QStringLiteral("Chassi:"),
        boundEdit(page, "echassi", QStringLiteral("VEIC_CHASSI"), true));
    auto *categoria = boundEdit(page, "ecategoria", QStringLiteral("VEIC_NUMERO_MOTOR"), true);
    put(QStringLiteral("Categoria:"), categoria);
    // row is now one past the last field: the check box took row 0 and the eleven captioned boxes
    // rows 1 to 11, so it is 12. Stretching that empty row keeps the fields together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    // Enter goes from Espécie to the vehicle type and on to the make. From the fuel it jumps over
    // the plate to RENAVAM, and from the category it goes to the save button.
    setEnterTarget(especie, tipo);
    setEnterTarget(tipo, marca);
    setEnterTarget(combustivel, renavam);
    if (QPushButton *save = button(QStringLiteral("bgravar")))
        setEnterTarget(categoria, save);
    return page;
}

// --- pages -------------------------------------------------------------------------------

void Tfrmproduto_auto::refreshPage(QWidget *page)
{
    // The serials are the one list this class reads for a page; a refresh of another page does
    // nothing here.
    if (page == m_serialPage)
        loadSerials();
}

void Tfrmproduto_auto::loadSerials()
{
    // The control counts as on only for a product that has a code and USA_SERIAL equal to 1; null
    // or 0 leaves the box unticked and the grid hidden.
    const bool uses = !code().isEmpty()
                      && dataset().field(QStringLiteral("USA_SERIAL")).asInt() == 1;
    m_cserial->setChecked(uses);
    m_serialView->setVisible(uses);
    // The data set comes from the module, so any earlier query and parameters are cleared before
    // the new ones are set. The query runs even with the grid hidden: usarSerial merely shows the
    // grid when the control is turned on and does not read the list itself. Serials in state 4 are
    // left out.
    m_qrserial->close();
    m_qrserial->clearParams();
    m_qrserial->setSql(QStringLiteral("select * from C000022 where CODPRODUTO = :p and"
                                      " SITUACAO <> 4 order by CODIGO"));
    m_qrserial->setParam(QStringLiteral("p"), code());
    m_qrserial->open();
}

void Tfrmproduto_auto::usarSerial(bool on)
{
    if (!isEditing())
        return;
    // Serials and grid exclude each other for a product. The text is empty when there is no
    // conflict, and it is acted on only when the control is being turned on, so turning it off is
    // never refused.
    const QString conflict = exclusiveOptionConflict(
        ExclusiveOption::Serial, dataset().field(QStringLiteral("USA_GRADE")).asInt() == 1, on);
    if (on && !conflict.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), conflict);
        m_cserial->setChecked(false);
        return;
    }
    // Changes the record being edited and not the table, so it is stored or dropped together with
    // the rest of the form.
    dataset().field(QStringLiteral("USA_SERIAL")).setValue(on ? 1 : 0);
    m_serialView->setVisible(on);
}

void Tfrmproduto_auto::baixarRetornarSerial()
{
    if (!isEditing())
        return;
    // The code is remembered before the reload, which closes the data set and loses the current
    // row. It stays empty when the list is closed or has no rows.
    const QString serial = m_qrserial->isOpen() && !m_qrserial->isEmpty()
                               ? m_qrserial->field(QStringLiteral("CODIGO")).asString()
                               : QString();
    // A false answer means there is no change to show, so the list is not read again.
    if (!toggleSerialAsked(*m_register, services(), *m_qrserial, m_modulo.codigo_usuario,
                           isEditing()))
        return;
    try {
        loadSerials();
    } catch (const db::Error &error) {
        // The change stands; the list shown is the one before it.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Puts the cursor back on the serial worked on, so that the user does not land on another row
    // after the reload.
    m_qrserial->locate(QStringLiteral("CODIGO"), serial);
}

void Tfrmproduto_auto::modeChanged(Mode mode)
{
    // The base runs first so that the setting below is the one that stands: the button works in
    // Edit mode and is disabled in every other. buildSerialPage must have run before the first
    // change of mode, as the pointer is not checked.
    BoundProductRegister::modeChanged(mode);
    m_bbaixar->setEnabled(mode == Mode::Edit);
}

// --- rules -------------------------------------------------------------------------------

bool Tfrmproduto_auto::sairReferencia()
{
    // True lets the user leave the box. An empty reference is filled in before anything else, even
    // when the barcode is not checked. The check is made for a new record only, and is skipped
    // when VERIFICA_COD_BARRA is set.
    fillEmptyReference();
    if (configFlag("VERIFICA_COD_BARRA") || dataset().state() != db::DatasetState::Insert)
        return true;
    const QString typed = m_combocodbarra->currentText().trimmed();
    QString other;
    try {
        other = otherWithBarcode(typed);
    } catch (const db::Error &error) {
        // Unread, the barcode may be another product's: it is not taken until it is read.
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_combocodbarra->setFocus();
        return false;
    }
    if (other.isEmpty())
        return true;
    // Yes gives up the new record for the product found, and true is returned because no barcode
    // is left to correct. Any other answer puts the user back in the barcode box.
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Existe um produto cadastrado com este código de barras! "
                                         "Deseja visualiza-lo?"))
        == dialogs::Button::Yes) {
        cancelInsertOn(other);
        return true;
    }
    m_combocodbarra->setFocus();
    return false;
}

bool Tfrmproduto_auto::sairDescricao()
{
    if (!isEditing())
        return true;
    // Pushes what is still in the box into the field; without it the name read next could be the
    // one from before the typing.
    dataset().flushEdits();
    const QString typed = dataset().field(QStringLiteral("PRODUTO")).asString();
    // Only leading spaces are removed, and the field is written only if there were some: "  FILTRO
    // " becomes "FILTRO ", with the space at its end kept. This is done for existing products too,
    // while the search for a repeated name below is for new ones.
    QString trimmed = typed;
    while (trimmed.startsWith(QLatin1Char(' ')))
        trimmed.remove(0, 1);
    if (trimmed != typed)
        dataset().field(QStringLiteral("PRODUTO")).setValue(trimmed);
    if (dataset().state() != db::DatasetState::Insert || trimmed.trimmed().isEmpty()
        || configFlag("VERIFICA_NOME_PRODUTO"))
        return true;
    std::optional<ProductFound> other;
    try {
        other = sameName(trimmed);
    } catch (const db::Error &error) {
        // A repeated name is allowed once the user agrees: the name stays, the user told.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return true;
    }
    // True from askDuplicateName means the user accepts the repeated name. Otherwise the insert is
    // given up in favour of the product found, and false tells the caller that the name was not
    // accepted.
    if (!other || askDuplicateName(*other))
        return true;
    cancelInsertOn(other->codigo);
    return false;
}

// With a grid, its stock sum is held against the product's: Yes (correct it) stops the
// save, No lets it go on.
bool Tfrmproduto_auto::beforePost()
{
    // Without a grid there is no second stock figure to compare, so the save goes on at once.
    if (dataset().field(QStringLiteral("USA_GRADE")).asInt() != 1)
        return true;
    double sum = 0.0;
    double current = 0.0;
    try {
        // Both figures are read from the database: the sum over the grid and the current balance
        // from the stock ledger. If either read fails the save is stopped, because the comparison
        // could not be made.
        sum = m_register->gridStock(code());
        current = stock::Ledger(m_modulo.Conexao, {}).balance(code()).estoqueAtual;
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    if (sum == current)
        return true;
    // With 8 in the grid and 10 in stock the text says MENOR, with 12 in the grid MAIOR. Yes then
    // returns false and stops the save; No returns true.
    const QString text = sum < current
                             ? QStringLiteral("A somatório do Estoque da Grade está MENOR que o "
                                              "Estoque atual do Produto! Deseja corrigir?")
                             : QStringLiteral("A somatório do Estoque da Grade está MAIOR que o "
                                              "Estoque atual do Produto! Deseja corrigir?");
    return dialogs::question(QStringLiteral("Atenção!"), text) != dialogs::Button::Yes;
}

void Tfrmproduto_auto::afterDeleted(const QString &code, const QString &name)
{
    // The audit row is durable on its own: it goes only once the deletion is committed.
    try {
        services().writeAudit(QStringLiteral("PRODUTO"), name, QStringLiteral("EXCLUIU"), code);
    } catch (const db::Error &error) {
        // The deletion stands; the user is told that its audit row is missing.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmproduto_auto::locate()
{
    // The search window is modal and keeps its own result, which is read before the window goes
    // out of scope. An empty code means nothing was chosen, and the register stays on its current
    // record.
    Tfrmloc_produto_auto search(m_modulo, this);
    search.exec();
    if (!search.codigoProdutoAuto().isEmpty())
        posicionar(search.codigoProdutoAuto());
}

} // namespace kd::catalogue
