/*
 * Searches products and shows the price, stock and other details of the current row. pesquisar
 * turns the typed text into a condition, showResults runs it on m_query, and rowChanged copies the
 * row into the labels whenever the query moves or reloads. A search by supplier or brand takes two
 * steps: refillPicker lists matching names from m_query2 while the user types, then pesquisar
 * lists the products with the picked code. eventFilter and keyPressEvent drive this from the
 * keyboard, and a chosen product is returned in the module's shared loc_retorno1 and loc_retorno2.
 */
#include "catalogue/tools/tfrmproduto_consultapreco.h"

#include "catalogue/tools/tfrmproduto_foto.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// The listed rows: active products (an empty SITUACAO is active) with a balance row.
const char kConsultBase[]
    = "select prod.*, estq.CODFILIAL, estq.ESTOQUE_ATUAL from C000025 prod, C000100 estq"
      " where coalesce(prod.SITUACAO, 0) <> 1 and prod.CODIGO = estq.CODPRODUTO";

// The values are the positions in combo_localizar, so their order must match the addItems call in
// the constructor.
enum Field { Nome, Codigo, CodBarras, Fornecedor, Marca };

// Gives the column that is both searched and sorted by. Supplier and brand do not get this far,
// since pesquisar handles them earlier, so the default stands for the name.
QString consultColumn(int field)
{
    switch (field) {
    case Codigo:
        return QStringLiteral("prod.CODIGO");
    case CodBarras:
        return QStringLiteral("prod.CODBARRA");
    default:
        return QStringLiteral("prod.PRODUTO");
    }
}

// Formats in Brazilian notation: 1234.5 with 2 decimals gives 1.234,50.
QString consultFigure(double value, int decimals)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', decimals);
}

} // namespace

Tfrmproduto_consultapreco::Tfrmproduto_consultapreco(frame::Tfrmmodulo &modulo,
                                                     ui::FormRegistry *forms, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_query(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_query2(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmproduto_consultapreco"));
    setWindowTitle(QStringLiteral("PRODUTO | Consulta de Preço e Estoque"));
    m_query->setObjectName(QStringLiteral("query"));
    m_query2->setObjectName(QStringLiteral("QUERY2"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("CONSULTA DE PREÇOS"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *search = new QHBoxLayout;
    m_combo_localizar = new QComboBox(this);
    m_combo_localizar->setObjectName(QStringLiteral("combo_localizar"));
    m_combo_localizar->addItems({QStringLiteral("NOME"), QStringLiteral("CODIGO"),
                                 QStringLiteral("CÓD.BARRAS"), QStringLiteral("FORNECEDOR"),
                                 QStringLiteral("MARCA")});
    m_combo_referencia = new QComboBox(this);
    m_combo_referencia->setObjectName(QStringLiteral("combo_referencia"));
    m_combo_referencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    m_loc = new QLineEdit(this);
    m_loc->setObjectName(QStringLiteral("loc"));
    ui::makeUpperCase(m_loc);
    // The filter sees the keys of the search box and of both grids before the widgets do, which is
    // how Enter, Down and Escape get their special meaning here.
    m_loc->installEventFilter(this);
    search->addWidget(m_combo_localizar);
    search->addWidget(m_combo_referencia);
    search->addWidget(m_loc, 1);
    layout->addLayout(search);
    auto *legends = new QHBoxLayout;
    for (const char *legend : {"* | TODOS", "F3 | LOCALIZAR POR", "F4 | REFERÊNCIA",
                               "F5 | INFORME OS PARÂMETROS DA PESQUISA"})
        legends->addWidget(new QLabel(QString::fromUtf8(legend), this));
    m_lesc = new QLabel(this);
    m_lesc->setObjectName(QStringLiteral("lesc"));
    legends->addWidget(m_lesc);
    layout->addLayout(legends);

    m_pprocura = new QWidget(this);
    m_pprocura->setObjectName(QStringLiteral("PPROCURA"));
    auto *pickerLayout = new QVBoxLayout(m_pprocura);
    m_pickerGrid = new ui::DataGrid(m_pprocura);
    m_pickerGrid->setObjectName(QStringLiteral("gridprocura"));
    m_pickerGrid->installEventFilter(this);
    pickerLayout->addWidget(m_pickerGrid);
    // The picker takes up space only while it has names to offer; refillPicker decides that.
    m_pprocura->hide();
    layout->addWidget(m_pprocura);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *detail = new QFormLayout;
    const auto label = [this, detail](const char *name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        detail->addRow(caption, l);
        return l;
    };
    m_lfornecedor = label("lfornecedor", QStringLiteral("Fornecedor:"));
    m_llocalizacao = label("llocalizacao", QStringLiteral("Localização:"));
    m_lpreco = label("lpreco", QStringLiteral("Preço - R$:"));
    m_lestoque = label("lestoque", QStringLiteral("Estoque:"));
    m_lcodbarra = label("lcodbarra", QStringLiteral("Cód.Barras:"));
    m_lsecao = label("lsecao", QStringLiteral("Seção:"));
    layout->addLayout(detail);
    auto *foto = new QPushButton(QStringLiteral("FOTO DO PRODUTO"), this);
    foto->setObjectName(QStringLiteral("bfoto"));
    connect(foto, &QPushButton::clicked, this, [this] { mostrarFoto(); });
    layout->addWidget(foto);

    // Both signals are needed: one reports a move to another row, the other a change of the rows
    // themselves. The labels are created above because rowChanged writes to them.
    connect(m_query.get(), &db::Dataset::currentChanged, this,
            &Tfrmproduto_consultapreco::rowChanged);
    connect(m_query.get(), &db::Dataset::rowsChanged, this,
            &Tfrmproduto_consultapreco::rowChanged);
    // Only the supplier and brand searches react to each keystroke. The other fields wait for
    // Enter.
    connect(m_loc, &QLineEdit::textChanged, this, [this] {
        if (byPicker())
            refillPicker();
    });
    // The old list belongs to the previous field, so it is hidden at once. If the new field also
    // uses the picker, refillPicker shows it again when the text already typed matches.
    connect(m_combo_localizar, &QComboBox::currentIndexChanged, this, [this] {
        m_pprocura->setVisible(false);
        if (byPicker())
            refillPicker();
    });

    // Opening: an empty result; in the supermarket line the barcode is the usual key.
    showResults(QStringLiteral(" and prod.CODIGO is null"), {}, {});
    // Without an open configuration query the value is 0, and the search field stays on the name.
    const int ramo = m_modulo.qrconfig && m_modulo.qrconfig->isOpen()
                         ? m_modulo.qrconfig->field(QStringLiteral("RAMO_ATIVIDADE")).asInt()
                         : 0;
    if (ramo == 2)
        m_combo_localizar->setCurrentIndex(CodBarras);
    setEscLegend(false);
    m_loc->setFocus();
    resize(760, 560);
}

// Defaulted in this file, where db::Dataset is a complete type, as the unique_ptr members need in
// order to delete their datasets.
Tfrmproduto_consultapreco::~Tfrmproduto_consultapreco() = default;

// True for the two fields that are searched by choosing a name from another table, after which
// products are matched by its code.
bool Tfrmproduto_consultapreco::byPicker() const
{
    const int field = m_combo_localizar->currentIndex();
    return field == Fornecedor || field == Marca;
}

// The condition is appended to a query that already has a where clause, so it must start with "
// and " or be empty. Condition and order go into the SQL as text, so callers pass only fixed
// fragments there and send typed text through params.
void Tfrmproduto_consultapreco::showResults(const QString &where, const QVariantList &params,
                                            const QString &order)
{
    QString sql = QString::fromLatin1(kConsultBase) + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    m_query->close();
    m_query->clearParams();
    m_query->setSql(sql);
    // Values are bound by position: the first is :P0 in the condition, the next would be :P1.
    for (int i = 0; i < params.size(); ++i)
        m_query->setParam(QStringLiteral("P%1").arg(i), params.at(i));
    try {
        m_query->open();
    } catch (const db::Error &) {
        // A search that fails leaves the clerk where he was; the database layer has logged why.
    }
    m_query->setDisplayFormat(QStringLiteral("PRECOVENDA"), QStringLiteral("###,###,##0.00"));
    m_query->setDisplayFormat(QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("###,###,##0.000"));
    m_grid->setDataset(*m_query, {{QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
                                  {QStringLiteral("CODBARRA"), 14, QStringLiteral("Cód.Barras")},
                                  {QStringLiteral("PRODUTO"), 40, QStringLiteral("Produto")},
                                  {QStringLiteral("UNIDADE"), 4, QStringLiteral("Un.")},
                                  {QStringLiteral("ESTOQUE_ATUAL"), 10, QStringLiteral("Estoque")},
                                  {QStringLiteral("PRECOVENDA"), 10, QStringLiteral("Preço-R$")}});
    // Called directly as well as through the signals, so that the labels are cleared even when
    // open() failed and no row was loaded.
    rowChanged();
}

// What Enter does depends on the state. In a supplier or brand search the first Enter takes the
// picker's current row, lists its products and hides the picker. A second Enter finds the picker
// hidden and puts the current product's code and name in the return fields. For the other fields
// the text is searched directly.
void Tfrmproduto_consultapreco::pesquisar()
{
    const QString text = m_loc->text().toUpper();
    if (byPicker()) {
        // The picker must still be visible: a hidden one may hold rows of an earlier choice, and
        // Enter then refers to the product list.
        if (m_pprocura->isVisible() && m_query2->isOpen() && !m_query2->isEmpty()) {
            const QString column = m_combo_localizar->currentIndex() == Fornecedor
                                       ? QStringLiteral("prod.CODFORNECEDOR")
                                       : QStringLiteral("prod.CODMARCA");
            showResults(QStringLiteral(" and ") + column + QStringLiteral(" = :P0"),
                        {m_query2->field(QStringLiteral("CODIGO")).asString()},
                        QStringLiteral("prod.PRODUTO"));
            m_pprocura->hide();
        } else if (m_query->isOpen() && !m_query->isEmpty()) {
            m_modulo.loc_retorno1 = m_query->field(QStringLiteral("CODIGO")).asString();
            m_modulo.loc_retorno2 = m_query->field(QStringLiteral("PRODUTO")).asString();
        }
        return;
    }
    const QString column = consultColumn(m_combo_localizar->currentIndex());
    // Empty text gives an empty list instead of the whole catalogue, which has to be asked for
    // with an asterisk.
    if (text.isEmpty()) {
        showResults(QStringLiteral(" and prod.CODIGO is null"), {}, {});
    } else if (text == QLatin1String("*")) {
        showResults({}, {}, column);
    } else {
        // The reference combo decides where the text may stand: PAO becomes PAO% for the beginning
        // and %PAO% for any part. Text and column are both upper-cased, so case does not matter.
        const bool part = m_combo_referencia->currentIndex() == 1;
        showResults(QStringLiteral(" and upper(") + column + QStringLiteral(") like :P0"),
                    {(part ? QStringLiteral("%") : QString()) + text + QStringLiteral("%")},
                    column);
    }
}

// Supplier and brand names come from different tables, but both are read as CODIGO and NOME, so
// the grid and pesquisar need no distinction here.
void Tfrmproduto_consultapreco::refillPicker()
{
    const bool suppliers = m_combo_localizar->currentIndex() == Fornecedor;
    const QString table = suppliers ? QStringLiteral("C000009") : QStringLiteral("C000019");
    const QString text = m_loc->text().toUpper();
    m_query2->close();
    m_query2->clearParams();
    if (text.isEmpty()) {
        // The query is opened even without search text, so that the grid has its two columns; the
        // condition on the code is there to return no rows.
        m_query2->setSql(QStringLiteral("select CODIGO, NOME from ") + table
                         + QStringLiteral(" where CODIGO = 'xxxxxx'"));
    } else {
        const bool part = m_combo_referencia->currentIndex() == 1;
        m_query2->setSql(QStringLiteral("select CODIGO, NOME from ") + table
                         + QStringLiteral(" where upper(NOME) like :T order by NOME"));
        m_query2->setParam(QStringLiteral("T"),
                           (part ? QStringLiteral("%") : QString()) + text + QStringLiteral("%"));
    }
    try {
        m_query2->open();
    } catch (const db::Error &) {
        // The picker stays hidden, as for a search that finds nothing; logged where raised.
    }
    m_pickerGrid->setDataset(*m_query2, {{QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO")},
                                         {QStringLiteral("NOME"), 40, QStringLiteral("NOME")}});
    // Showing the picker only with rows also tells pesquisar and the Down key which of the two
    // lists is meant.
    m_pprocura->setVisible(m_query2->isOpen() && !m_query2->isEmpty());
}

void Tfrmproduto_consultapreco::proximoCampo()
{
    // Steps through the five fields and wraps round: from 4, (4 + 1) % 5 gives 0. The 5 must
    // follow the number of combo entries. The index change runs the handler that hides or refills
    // the picker.
    m_combo_localizar->setCurrentIndex((m_combo_localizar->currentIndex() + 1) % 5);
}

void Tfrmproduto_consultapreco::alternarReferencia()
{
    // Switches between 0 and 1. Nothing is searched again here, so the new setting applies from
    // the next keystroke or Enter that builds a query.
    m_combo_referencia->setCurrentIndex(1 - m_combo_referencia->currentIndex());
}

// Fills the detail labels from the current row, or empties them when there is none. The supplier
// and section names are read from their own tables, so moving to another row can run two more
// queries.
void Tfrmproduto_consultapreco::rowChanged()
{
    const bool row = m_query->isOpen() && !m_query->isEmpty();
    const auto text = [this](const char *name) {
        return m_query->field(QString::fromLatin1(name)).asString();
    };
    const auto nameOf = [this](const char *sql, const QString &code) {
        // A product without a supplier or subgroup code needs no query.
        if (code.isEmpty())
            return QString();
        try {
            return db::scalar(m_modulo.Conexao, QString::fromLatin1(sql), {code}).toString();
        } catch (const db::Error &) {
            // Only a name shown beside the price; the database layer has logged why.
            return QString();
        }
    };
    m_lfornecedor->setText(
        row ? nameOf("select NOME from C000009 where CODIGO = ?", text("CODFORNECEDOR"))
            : QString());
    m_lsecao->setText(
        row ? nameOf("select SUBGRUPO from C000018 where CODIGO = ?", text("CODSUBGRUPO"))
            : QString());
    // The query selects prod.*, so the columns depend on the table; the field is tested before it
    // is read.
    m_llocalizacao->setText(
        row && m_query->hasField(QStringLiteral("LOCALICAZAO")) ? text("LOCALICAZAO") : QString());
    m_lcodbarra->setText(row ? text("CODBARRA") : QString());
    const double estoque = row ? m_query->field(QStringLiteral("ESTOQUE_ATUAL")).asDouble() : 0.0;
    m_lpreco->setText(
        row ? consultFigure(m_query->field(QStringLiteral("PRECOVENDA")).asDouble(), 2)
            : QString());
    m_lestoque->setText(row ? consultFigure(estoque, 3) : QString());
    QPalette palette = m_lestoque->palette();
    // Stock of zero or less is shown in red, anything above in cyan. Without a row the value is
    // 0.0, but the label is then empty and the colour does not show.
    palette.setColor(QPalette::WindowText, estoque <= 0 ? QColor(Qt::red) : QColor(0, 255, 255));
    m_lestoque->setPalette(palette);
}

// Guards the F8 key, which does nothing for a product without a picture. The button calls
// mostrarFoto directly and so can end in its message.
bool Tfrmproduto_consultapreco::fotoDisponivel() const
{
    return m_query->isOpen() && !m_query->isEmpty() && m_query->hasField(QStringLiteral("FOTO"))
           && !m_query->field(QStringLiteral("FOTO")).value().toByteArray().isEmpty();
}

// Returns true only if the picture was loaded and shown. With no current row it returns false
// without a message.
bool Tfrmproduto_consultapreco::mostrarFoto()
{
    if (!m_query->isOpen() || m_query->isEmpty())
        return false;
    // A missing column gives an empty byte array, so it takes the same way through carregar as a
    // product with no picture stored.
    const QByteArray foto = m_query->hasField(QStringLiteral("FOTO"))
                                ? m_query->field(QStringLiteral("FOTO")).value().toByteArray()
                                : QByteArray();
    Tfrmproduto_foto window(this);
    const bool shown = window.carregar(foto);
    if (shown)
        window.exec();
    else
        dialogs::error(QStringLiteral("Aviso"), QStringLiteral("Caminho inválido!"));
    // Focus goes to the product list after the picture or the message, so the user can move on
    // with the arrow keys.
    m_grid->setFocus();
    return shown;
}

void Tfrmproduto_consultapreco::setEscLegend(bool back)
{
    m_lesc->setText(back ? QStringLiteral("ESC | VOLTAR") : QStringLiteral("ESC | FECHAR"));
}

// Works in two stages: from either grid it goes back to the search box, and from elsewhere it
// closes the window. The legend text follows the same two stages.
void Tfrmproduto_consultapreco::escape()
{
    QWidget *focused = focusWidget();
    if (focused == m_grid || focused == m_pickerGrid) {
        m_loc->setFocus();
        setEscLegend(false);
        return;
    }
    // Emptied before closing so that the caller does not take a product returned earlier for a
    // choice.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    reject();
}

// Returning true consumes a key; the rest go on to QDialog's filter and then to the widget. Focus
// events only change the legend and are always passed on.
bool Tfrmproduto_consultapreco::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_grid || watched == m_pickerGrid))
        setEscLegend(true);
    if (event->type() == QEvent::FocusIn && watched == m_loc)
        setEscLegend(false);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Caught before the grid can handle Escape itself. In the search box the key is left alone and
    // reaches keyPressEvent, which calls the same method.
    if (key == Qt::Key_Escape && (watched == m_grid || watched == m_pickerGrid)) {
        escape();
        return true;
    }
    if (watched == m_loc) {
        // Consumed here because a Return that reached QDialog could press its default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pesquisar();
            return true;
        }
        // Goes into the list that is currently meant: the picker while it is shown, the products
        // otherwise.
        if (key == Qt::Key_Down) {
            (m_pprocura->isVisible() ? m_pickerGrid : m_grid)->setFocus();
            setEscLegend(true);
            return true;
        }
    } else if (watched == m_pickerGrid && key != Qt::Key_Escape && key != Qt::Key_Up
               && key != Qt::Key_Down) {
        // Enter takes the picked row, which must happen while the picker is still visible. Any
        // other key that gets here only returns to the search box and is not typed into it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            pesquisar();
        m_loc->setFocus();
        setEscLegend(false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmproduto_consultapreco::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F3:
        proximoCampo();
        return;
    case Qt::Key_F4:
        alternarReferencia();
        return;
    case Qt::Key_F5:
        m_loc->setFocus();
        return;
    case Qt::Key_F8:
        // The test comes first so that F8 stays silent when there is no picture.
        if (fotoDisponivel())
            mostrarFoto();
        return;
    case Qt::Key_F9:
        // The service look-up needs the form registry; without one the key only returns focus to
        // the search box.
        if (m_forms)
            m_forms->open(QStringLiteral("Tfrmxloc_servico"), this);
        m_loc->setFocus();
        return;
    // Handled here because QDialog's own Escape would close the window without clearing the return
    // fields or stepping back from a grid.
    case Qt::Key_Escape:
        escape();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::catalogue
