/*
 * Runs the label screen: a grid over the workstation's queue, a size picker, and panels for
 * printing, for a period and for an interest rate. Text typed in the code or name cell goes
 * through a queued call to codigoDigitado or nomeDigitado, which find the product in the shared
 * product dataset, fill the current row and post it. Printing posts the pending edit, gives a
 * LabelRun its settings and callbacks, and lets it read the queue from the database. Dialogs hand
 * back their choices in the module's loc_retorno fields, which have to be cleared before each is
 * opened.
 */
#include "devices/labels/screen/tfrmetiquetador.h"

#include "devices/labels/fisetq.h"
#include "devices/labels/screen/labelrun.h"
#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templateeditor.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kd::devices {

namespace {

const QColor kFocusYellow(0xF8, 0xFB, 0xA0); // 10550008 as the screen's colour value

// Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then click
// one of them. This screen uses Enter to move between fields, so it is switched off here.
QPushButton *labelButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Filling an empty combo box makes its first item current. Callers that want no choice at the
// start set the index to -1 afterwards.
QComboBox *labelCombo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// The queue grid's editors: the code cell, the name cell with its incremental list, and the
// price cell; leaving the first two runs the window's look-ups.
class LabelCellDelegate : public QStyledItemDelegate
{
public:
    LabelCellDelegate(Tfrmetiquetador &form, ui::FormRegistry *forms, frame::Tfrmmodulo &modulo,
                      QStringListModel *names, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_form(form)
        , m_forms(forms)
        , m_modulo(modulo)
        , m_names(names)
    {
    }

    // The editor is picked by the column's field name, not its position, so columns can be moved
    // in build without touching this code. Fields not named here get the standard editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QString field = fieldOf(index);
        if (field == QLatin1String("CODPRODUTO")) {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("COMBOCODIGO"));
            auto *find = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            find->setText(QStringLiteral("..."));
            ui::FormRegistry *forms = m_forms;
            frame::Tfrmmodulo *modulo = &m_modulo;
            QObject::connect(find, &QAction::triggered, edit, [edit, forms, modulo] {
                // Cleared first so that a value left by an earlier search is not taken for a
                // choice. Closing the search without choosing then keeps what was typed.
                modulo->loc_retorno1.clear();
                if (forms && forms->open(QStringLiteral("Tfrmxloc_produto"), edit->window())
                    && !modulo->loc_retorno1.isEmpty())
                    edit->setText(modulo->loc_retorno1);
            });
            return edit;
        }
        if (field == QLatin1String("PRODUTO")) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("COMBOPRODUTO"));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The completer offers the names from the list shared by the whole window, which
            // formShow fills; the combo has no items of its own. NoInsert keeps typed names from
            // being added to it.
            auto *completer = new QCompleter(m_names, combo);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setCompletionMode(QCompleter::PopupCompletion);
            combo->setCompleter(completer);
            return combo;
        }
        if (field == QLatin1String("VALOR")) {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("RVALOR"));
            ui::makeNumberBox(edit, QStringLiteral("Valor"), text::NumberRule::amount());
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // The name combo starts with an empty list, so the cell's text is put in its edit line instead
    // of being selected as an item.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Code and name are not written to the model here: the window's look-ups write the whole row
    // to the dataset instead. The price goes straight into the model, and other fields take the
    // standard path.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        const QString field = fieldOf(index);
        // The look-ups run once the editor is closed: the size picker they may open must
        // not run inside the editor's commit.
        Tfrmetiquetador *form = &m_form;
        if (field == QLatin1String("CODPRODUTO")) {
            // The text is copied into the lambda because the editor may already be gone when the
            // queued call runs. An empty code is passed on too and ends up as "000000".
            const QString text = static_cast<QLineEdit *>(editor)->text();
            QMetaObject::invokeMethod(
                form, [form, text] { form->codigoDigitado(text); }, Qt::QueuedConnection);
            return;
        }
        if (field == QLatin1String("PRODUTO")) {
            const QString text = static_cast<QComboBox *>(editor)->currentText();
            // Unlike an empty code, an empty name is dropped, so leaving the cell blank changes
            // nothing in the row.
            if (!text.isEmpty())
                QMetaObject::invokeMethod(
                    form, [form, text] { form->nomeDigitado(text); }, Qt::QueuedConnection);
            return;
        }
        if (field == QLatin1String("VALOR")) {
            // A refused price leaves the cell as it was, and says why once the editor closed.
            try {
                model->setData(index, ui::boxMoney(static_cast<QLineEdit *>(editor)).toDouble());
            } catch (const kd::Error &e) {
                const QString refusal = e.text();
                QMetaObject::invokeMethod(
                    form, [refusal] { dialogs::warning(QStringLiteral("Atenção"), refusal); },
                    Qt::QueuedConnection);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Gives an empty name for a foreign model or a column past the list, which sends the cell to
    // the standard editor.
    QString fieldOf(const QModelIndex &index) const
    {
        const auto *m = qobject_cast<const ui::DataGridModel *>(index.model());
        return m && index.column() < m->columns().size() ? m->columns().at(index.column()).field
                                                         : QString();
    }

    Tfrmetiquetador &m_form;
    ui::FormRegistry *m_forms;
    frame::Tfrmmodulo &m_modulo;
    QStringListModel *m_names;
};

} // namespace

// ---- the size picker

Tfrmetiqueta_grade::Tfrmetiqueta_grade(frame::Tfrmmodulo &modulo, db::Dataset &qrgrade,
                                       QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_modulo(modulo)
    , m_grade(qrgrade)
{
    // The window flags leave a title bar without a close button. The ways out offered here are
    // Enter or a double click, which choose, and Escape in the grid, which gives up.
    setObjectName(QStringLiteral("frmetiqueta_grade"));
    setWindowTitle(QStringLiteral("TAM."));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new ui::DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataset(qrgrade, {{QStringLiteral("NUMERACAO"), 10, QStringLiteral("NUMERACAO")}});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(grid);
    connect(grid, &ui::DataGrid::enterPressed, this, &Tfrmetiqueta_grade::escolher);
    connect(grid, &QTableView::doubleClicked, this, &Tfrmetiqueta_grade::escolher);
    connect(grid, &ui::DataGrid::escapePressed, this, &Tfrmetiqueta_grade::escape);
    resize(160, 240);
}

// Passes the choice to sizeStep as text: size, barcode, price. A null DIFERENCA becomes an empty
// text, not "0.00", so that a size without its own price stays distinguishable from one priced
// zero.
void Tfrmetiqueta_grade::escolher()
{
    m_modulo.loc_retorno1 = m_grade.field(QStringLiteral("NUMERACAO")).asString();
    m_modulo.loc_retorno2 = m_grade.field(QStringLiteral("CODBARRA")).asString();
    const QVariant price = m_grade.field(QStringLiteral("DIFERENCA")).value();
    m_modulo.loc_retorno3 = price.isNull()
                                ? QString()
                                : text::formatFloat(QStringLiteral("0.00#"), price.toDouble());
    accept();
}

// The empty loc_retorno1 is the signal for "nothing chosen", because sizeStep looks at that field
// and not at the result of exec. The price needs no clearing, as it is not read in that case.
void Tfrmetiqueta_grade::escape()
{
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    reject();
}

// ---- the label screen

Tfrmetiquetador::Tfrmetiquetador(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                 QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_queue(modulo.Conexao, modulo.numero_terminal)
    , m_etq(std::make_unique<TFisETQ>())
{
    setObjectName(QStringLiteral("frmetiquetador"));
    setWindowTitle(QStringLiteral(u"ETIQUETAS DE PRODUTOS | Impressão"));
    m_etq->setPorta(QStringLiteral("LPT1"));

    m_qretiq = std::make_unique<db::Dataset>(
        modulo.Conexao,
        QStringLiteral("SELECT * FROM CL00005 WHERE TERMINAL = :TERMINAL ORDER BY ITEM"));
    m_qretiq->setTable(QStringLiteral("CL00005"));
    // ITEM repeats from one workstation to another, so a row is identified by the terminal and the
    // item together.
    m_qretiq->setKeyFields({QStringLiteral("TERMINAL"), QStringLiteral("ITEM")});
    m_qretiq->setWritesInTransaction(true);
    // These columns exist in the dataset alone, not in CL00005. The OnCalcFields handler below
    // fills them from m_lookups, under exactly these names.
    for (const char *name : {"ultima_compra", "localizacao", "fornecedor", "marca", "complemento",
                             "auto_aplicacao", "unidade"})
        m_qretiq->addCalculatedField(QString::fromLatin1(name));
    m_qretiq->setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("###,###,##0.00"));
    m_qretiq->setFormatter([](const QVariant &value, const QString &mask) {
        return text::formatFloat(mask, value.toDouble());
    });
    // The new item is the larger of the database's next number and one past the highest item
    // loaded in the dataset. If the table answers 4 while a loaded row already has 5, the new row
    // gets 6, which keeps the key unique.
    m_qretiq->setOnNewRecord([this](db::Dataset &d) {
        d.field(QStringLiteral("TERMINAL")).setValue(m_queue.terminal());
        int item = m_queue.nextItem();
        for (int r = 0; r < d.recordCount(); ++r)
            item = std::max(item, d.rowValue(r, d.fieldIndex(QStringLiteral("ITEM"))).toInt() + 1);
        d.field(QStringLiteral("ITEM")).setValue(item);
    });
    // Fills the calculated columns from m_lookups, which openQueue loads with one query. A code
    // entered since then is fetched once and kept. An unknown product is cached as blanks, while a
    // failed query is not cached and is tried again at the next call.
    m_qretiq->setOnCalcFields([this](db::Dataset &d) {
        const QString code = d.field(QStringLiteral("CODPRODUTO")).asString();
        if (code.isEmpty())
            return;
        auto it = m_lookups.find(code);
        if (it == m_lookups.end()) {
            try {
                it = m_lookups.insert(code, m_queue.lookup(code));
            } catch (const db::Error &) {
                // Asked while the grid paints, where no message can be shown: the extra
                // columns stay blank and the engine's text is in the log.
                return;
            }
        }
        d.field(QStringLiteral("ultima_compra")).setValue(it->ultimaCompra);
        d.field(QStringLiteral("localizacao")).setValue(it->localizacao);
        d.field(QStringLiteral("fornecedor")).setValue(it->fornecedor);
        d.field(QStringLiteral("marca")).setValue(it->marca);
        d.field(QStringLiteral("complemento")).setValue(it->complemento);
        d.field(QStringLiteral("auto_aplicacao")).setValue(it->autoAplicacao);
        d.field(QStringLiteral("unidade")).setValue(it->unidade);
    });
    // The terminal is taken from m_queue and not from the module, because m_queue holds the
    // shortened form that the rows are stored under.
    m_qretiq->setParam(QStringLiteral("TERMINAL"), m_queue.terminal());

    // m_qrproduto reads the per-label rows of CL00007. It is not the module's qrproduto, which
    // formShow opens on the product table C000025.
    m_qrproduto = std::make_unique<db::Dataset>(
        modulo.Conexao, QStringLiteral("SELECT * FROM CL00007 WHERE TERMINAL = :TERMINAL"));
    m_qrproduto->setParam(QStringLiteral("TERMINAL"), m_queue.terminal());
    // The sizes of one product. It stays closed until sizeStep sets COD and opens it.
    m_qrgrade = std::make_unique<db::Dataset>(
        modulo.Conexao, QStringLiteral("SELECT CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, "
                                       "COR, DIFERENCA FROM C000021 WHERE CODPRODUTO = :COD "
                                       "ORDER BY CODIGO"));
    m_names = new QStringListModel(this);
    build();
}

Tfrmetiquetador::~Tfrmetiquetador() = default;

// Called once, at the end of the constructor, when the datasets and the name list that the grid
// and its delegate use already exist. The print, period, rate and progress panels all start hidden
// and are shown by the handlers connected here.
void Tfrmetiquetador::build()
{
    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setDataset(*m_qretiq,
                       {{QStringLiteral("CODPRODUTO"), 6, QStringLiteral("CODPRODUTO")},
                        {QStringLiteral("QTDE"), 10, QStringLiteral("QTDE")},
                        {QStringLiteral("PRODUTO"), 80, QStringLiteral("PRODUTO")},
                        {QStringLiteral("VALOR"), 10, QStringLiteral("VALOR")},
                        {QStringLiteral("CODBARRA"), 13, QStringLiteral("CODBARRA")},
                        {QStringLiteral("TAMANHO"), 10, QStringLiteral("TAMANHO")},
                        {QStringLiteral("TEXTO"), 25, QStringLiteral("TEXTO")},
                        {QStringLiteral("GRADE"), 25, QStringLiteral("GRADE")},
                        {QStringLiteral("unidade"), 15, QStringLiteral("unidade"), true},
                        {QStringLiteral("VALIDADE"), 20, QStringLiteral("VALIDADE")}});
    m_grid->setEditable(true);
    // A view does not take ownership of its delegate, so the grid is also passed as its parent and
    // frees it.
    m_grid->setItemDelegate(new LabelCellDelegate(*this, m_forms, m_modulo, m_names, m_grid));
    connect(m_grid, &ui::DataGrid::deleteRequested, this, &Tfrmetiquetador::excluir);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *bgerar = labelButton("bgerar", QStringLiteral("Gerar..."), this);
    auto *bexcluir = labelButton("bexcluir", QStringLiteral("Excluir"), this);
    auto *bremarcados = labelButton("BitBtn3", QStringLiteral("Remarcados"), this);
    auto *bpromocao = labelButton("btnPromocao", QStringLiteral(u"Promoção"), this);
    auto *bfechar = labelButton("bfechar", QStringLiteral("ESC | Fechar"), this);
    for (QPushButton *b : {bgerar, bexcluir, bremarcados, bpromocao, bfechar})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bgerar, &QPushButton::clicked, this, &Tfrmetiquetador::gerar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmetiquetador::excluir);
    connect(bremarcados, &QPushButton::clicked, this, &Tfrmetiquetador::remarcados);
    connect(bpromocao, &QPushButton::clicked, this, &Tfrmetiquetador::promocao);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(Qt::Key_Escape);
    addAction(fechar);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);

    // The print panel.
    m_pimprimir = new QFrame(this);
    m_pimprimir->setObjectName(QStringLiteral("pimprimir"));
    auto *printLayout = new QHBoxLayout(m_pimprimir);
    auto *formato = new QGroupBox(QStringLiteral("Formato da Etiqueta"), m_pimprimir);
    auto *fg = new QGridLayout(formato);
    // The order matters more than the captions: the position goes to labels::typeOfIndex, and
    // tipoMudou and editar test positions directly. Captions and positions part ways after 12, so
    // position 11 is type 12 and position 12 shows 16. A new entry in the middle would shift the
    // ones after it.
    m_tipo = labelCombo(
        "ComboBox1",
        {QStringLiteral("1 - Bobina | 11,10 cm x 3,40 cm | 01 Fileira"),
         QStringLiteral("2 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras"),
         QStringLiteral("3 - Etiqueta Comum"),
         QStringLiteral(u"4 - Form.Contínuo | 2,10 cm x 1,50 cm | 05 Fileiras"),
         QStringLiteral(u"5 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras c/ Localização"),
         QStringLiteral(u"6 - Bobina | 5,0 cm x 7,5 cm | 02 Fileiras Confecções"),
         QStringLiteral(u"7 - Bobina | 5,0 cm x 7,5 cm | 02 Fileiras s/ Picote Confecções"),
         QStringLiteral("8 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Sapato "),
         QStringLiteral("9 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras NEGRITO"),
         QStringLiteral("10-Bobina | 10,40 cm x 3,00 cm | 01 Fileira"),
         QStringLiteral(u"11-Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Última Compra"),
         QStringLiteral(u"12-Bobina | 5,0 cm x 7,5 cm | 02 Fileiras s/ Picote Última Compra"),
         QStringLiteral(u"16-Bobina | 11,10 cm x 3,40 cm | 01 Fileira | Gôndola (Supermercado)"),
         QStringLiteral(u"17-Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Preço Custo"),
         QStringLiteral(u"18-Gôndola (3,27 cm x 1,22 cm)"),
         QStringLiteral("19-Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Referencia./Tamanho"),
         QStringLiteral("20-Bobina Flow"),
         QStringLiteral("21-Etiqueta de comprimento 4cm x 2cm"),
         QStringLiteral("22-Etiqueta de comprimento 4cm x 2cm (3 Fileiras)"),
         QStringLiteral("23-Etiqueta de comprimento 9cm x 1,5cm (3 ETQ por fileira)"),
         QStringLiteral(u"24-Etiqueta de 3 Preços 9cm x 1,5cm (3 ETQ por fileira)"),
         QStringLiteral(u"25-Etiqueta de comprimento 9cm x 1,5cm SEM PREÇO (3 ETQ por fileira)"),
         QStringLiteral(u"26-Etiqueta de óculos em tamanho A4"),
         QStringLiteral("27-Etiqueta simples | 5x5"),
         QStringLiteral("28-Etiqueta simples | 3x6")},
        formato);
    // No type is chosen while the window is being built; formShow selects position 1 when it first
    // appears.
    m_tipo->setCurrentIndex(-1);
    m_impressora = labelCombo("combo_impressora",
                              {QStringLiteral("ARGOX - OS 214"), QStringLiteral("ZEBRA"),
                               QStringLiteral("TINTA/MATRICIAL/LASER")},
                              formato);
    m_impressora->setCurrentIndex(-1);
    fg->addWidget(new QLabel(QStringLiteral("Tipo:"), formato), 0, 0);
    fg->addWidget(m_tipo, 0, 1, 1, 3);
    fg->addWidget(new QLabel(QStringLiteral("Impressora: "), formato), 1, 0);
    fg->addWidget(m_impressora, 1, 1, 1, 3);
    m_imprimir = labelButton("BitBtn8", QStringLiteral("Imprimir"), formato);
    m_editar = labelButton("BitBtn1", QStringLiteral("Editar"), formato);
    auto *bcancelar = labelButton("BitBtn9", QStringLiteral("Cancelar"), formato);
    fg->addWidget(m_imprimir, 2, 1);
    fg->addWidget(m_editar, 2, 2);
    fg->addWidget(bcancelar, 2, 3);
    printLayout->addWidget(formato, 1);
    connect(m_imprimir, &QPushButton::clicked, this, &Tfrmetiquetador::imprimir);
    connect(m_editar, &QPushButton::clicked, this, &Tfrmetiquetador::editar);
    connect(bcancelar, &QPushButton::clicked, m_pimprimir, &QWidget::hide);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, &Tfrmetiquetador::tipoMudou);

    auto *config = new QGroupBox(QStringLiteral(u"Configurações Impressora"), m_pimprimir);
    auto *cg = new QGridLayout(config);
    // ConfiguraETQ casts the position to TFisETQModelo, so the items must stay in the order of
    // that enumeration.
    m_modelo = labelCombo("cbModelo",
                          {QStringLiteral("etqNenhuma"), QStringLiteral("etqPpla"),
                           QStringLiteral("etqPPlb"), QStringLiteral("etqZPLII"),
                           QStringLiteral("etqEpl2")},
                          config);
    // Position 4 is etqEpl2. It is set before the change signal is connected, so modeloMudou does
    // not run, and the advance field is disabled by hand below to match.
    m_modelo->setCurrentIndex(4);
    m_porta = labelCombo(
        "cbPorta",
        {QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"),
         QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("\\\\localhost\\ZEBRA"),
         QStringLiteral("\\\\127.0.0.1\\ARGOX"), QStringLiteral("Digite a porta")},
        config);
    // Editable, so a port outside the list can be typed; ConfiguraETQ takes the current text, not
    // the position.
    m_porta->setEditable(true);
    // The position is cast to TFisETQDPI, so the order of these items counts as well.
    m_dpi = labelCombo(
        "cbDPI", {QStringLiteral("dpi203"), QStringLiteral("dpi300"), QStringLiteral("dpi600")},
        config);
    m_temperatura = new QLineEdit(QStringLiteral("10"), config);
    m_temperatura->setObjectName(QStringLiteral("eTemperatura"));
    m_avanco = new QLineEdit(QStringLiteral("600"), config);
    m_avanco->setObjectName(QStringLiteral("eAvanco"));
    // Limits typing to digits but lets an empty field through, and sets no upper bound. The empty
    // case and the range 0 to 779 are checked when type 18 is printed.
    m_avanco->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_avanco));
    m_avanco->setEnabled(false);
    cg->addWidget(new QLabel(QStringLiteral("Modelo:"), config), 0, 0);
    cg->addWidget(m_modelo, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Porta:"), config), 1, 0);
    cg->addWidget(m_porta, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("DPI Impressora"), config), 2, 0);
    cg->addWidget(m_dpi, 2, 1);
    cg->addWidget(new QLabel(QStringLiteral("Temperatura"), config), 3, 0);
    cg->addWidget(m_temperatura, 3, 1);
    cg->addWidget(new QLabel(QStringLiteral(u"Avanço Etq:"), config), 4, 0);
    cg->addWidget(m_avanco, 4, 1);
    printLayout->addWidget(config);
    connect(m_modelo, &QComboBox::currentIndexChanged, this, &Tfrmetiquetador::modeloMudou);
    layout->addWidget(m_pimprimir);
    m_pimprimir->hide();

    // The period, the interest rate and the progress panels.
    m_pperiodo = new QFrame(this);
    m_pperiodo->setObjectName(QStringLiteral("pperiodo"));
    auto *pl = new QHBoxLayout(m_pperiodo);
    m_inicial = new QDateEdit(m_pperiodo);
    m_inicial->setObjectName(QStringLiteral("DateEdit1"));
    m_final = new QDateEdit(m_pperiodo);
    m_final->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_inicial, m_final}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    m_ok = labelButton("bok", QStringLiteral("Ok"), m_pperiodo);
    pl->addWidget(new QLabel(QStringLiteral(u"Período"), m_pperiodo));
    pl->addWidget(new QLabel(QStringLiteral("Data Inicial"), m_pperiodo));
    pl->addWidget(m_inicial);
    pl->addWidget(new QLabel(QStringLiteral("Data Final"), m_pperiodo));
    pl->addWidget(m_final);
    pl->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmetiquetador::periodoOk);
    layout->addWidget(m_pperiodo);
    m_pperiodo->hide();

    m_pdesconto = new QFrame(this);
    m_pdesconto->setObjectName(QStringLiteral("pdesconto"));
    auto *dl = new QHBoxLayout(m_pdesconto);
    // The 10 is a starting value: choosing position 6 replaces it with the configured percentage.
    m_desconto = new QLineEdit(QStringLiteral("10"), m_pdesconto);
    m_desconto->setObjectName(QStringLiteral("edesconto"));
    ui::makeNumberBox(m_desconto, QStringLiteral("Taxa de Juros"), text::NumberRule::percentage());
    auto *bdesconto = labelButton("bdesconto", QStringLiteral("Ok"), m_pdesconto);
    dl->addWidget(new QLabel(QStringLiteral("Taxa de Juros"), m_pdesconto));
    dl->addWidget(m_desconto);
    dl->addWidget(new QLabel(QStringLiteral(" % "), m_pdesconto));
    dl->addWidget(bdesconto);
    // The rate is not read here. It stays in the box, hidden or not, until imprimir needs it for
    // type 7.
    connect(bdesconto, &QPushButton::clicked, this, [this] {
        m_pdesconto->hide();
        m_imprimir->setFocus();
    });
    layout->addWidget(m_pdesconto);
    m_pdesconto->hide();

    m_pimport = new QFrame(this);
    m_pimport->setObjectName(QStringLiteral("Pimport"));
    auto *il = new QVBoxLayout(m_pimport);
    il->addWidget(new QLabel(QStringLiteral("Aguarde... Importando Produtos..."), m_pimport));
    m_bar = new QProgressBar(m_pimport);
    m_bar->setObjectName(QStringLiteral("bar"));
    il->addWidget(m_bar);
    layout->addWidget(m_pimport);
    m_pimport->hide();

    // The fields that eventFilter watches. Focus colouring covers the two combos, closing the
    // panel covers the rate box, and Enter as a step forward covers all five.
    for (QWidget *w : {static_cast<QWidget *>(m_tipo), static_cast<QWidget *>(m_impressora),
                       static_cast<QWidget *>(m_inicial), static_cast<QWidget *>(m_final),
                       static_cast<QWidget *>(m_desconto)})
        w->installEventFilter(this);
    resize(1000, 560);
}

bool Tfrmetiquetador::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && (watched == m_tipo || watched == m_impressora)) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            QPalette p = widget->palette();
            p.setColor(QPalette::Base,
                       event->type() == QEvent::FocusIn ? kFocusYellow : QColor(Qt::white));
            // Both roles are coloured because a style may paint a combo that cannot be edited from
            // its button colour instead of its base colour.
            p.setColor(QPalette::Button, p.color(QPalette::Base));
            widget->setPalette(p);
        }
    }
    // Leaving the rate box closes its panel and moves on to the print button. The visibility test
    // keeps a panel that is already closed from taking the focus a second time.
    if (widget && watched == m_desconto && event->type() == QEvent::FocusOut
        && m_pdesconto->isVisible()) {
        m_pdesconto->hide();
        m_imprimir->setFocus();
    }
    if (widget && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // After the end date Enter goes to Ok, elsewhere to the next field in tab order.
            // Returning true consumes the key, so neither the field nor the dialog acts on it as
            // well.
            if (watched == m_final)
                m_ok->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A window gets a show event each time it is shown again, and formShow empties the queue, so
// m_shown limits that to the first one. Errors are caught here because an exception must not pass
// through Qt's event handling.
void Tfrmetiquetador::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        try {
            formShow();
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
        }
    }
}

void Tfrmetiquetador::formShow()
{
    {
        // The blocker keeps tipoMudou from running for this preset, so the printer box stays
        // without a selection until the user changes the type.
        const QSignalBlocker block(m_tipo);
        m_tipo->setCurrentIndex(1);
    }
    // The screen starts with an empty queue for this workstation, so rows left from an earlier
    // session are dropped before the grid opens.
    m_queue.clear();
    openQueue();
    // This dataset belongs to the module and is given new SQL here. The look-ups below search it
    // with locate and read the record it stops on, so it must stay open with all products while
    // the screen is in use.
    db::Dataset &produtos = *m_modulo.qrproduto;
    produtos.close();
    produtos.setSql(QStringLiteral("SELECT * FROM C000025 ORDER BY PRODUTO"));
    produtos.open();
    QStringList names;
    names.reserve(produtos.recordCount());
    // The column is resolved once, ahead of the loop over the whole product table.
    const int col = produtos.fieldIndex(QStringLiteral("PRODUTO"));
    for (int r = 0; r < produtos.recordCount(); ++r)
        names << produtos.rowValue(r, col).toString();
    m_names->setStringList(names);
    // The configured printer path is added as the last item and selected, so it becomes the
    // default port for the label component.
    m_porta->addItem(m_modulo.porta_impressora);
    m_porta->setCurrentIndex(m_porta->count() - 1);
}

// The look-ups are reloaded before the dataset opens, because its calculated fields read
// m_lookups. In the other order a fresh import would fetch its products one at a time.
void Tfrmetiquetador::openQueue()
{
    m_qretiq->close();
    m_lookups = m_queue.lookups();
    m_qretiq->open();
}

// Copies the product on which the module's dataset currently stands into the queue row, so the
// caller must have located it first. The row is left in edit state; the caller posts it.
void Tfrmetiquetador::fillFromProduct(bool byName)
{
    db::Dataset &p = *m_modulo.qrproduto;
    db::Dataset &q = *m_qretiq;
    if (!q.isEditing())
        q.edit();
    // Copies the raw value, so a null in the product remains a null in the queue row.
    const auto copy = [&](const char *to, const char *from) {
        q.field(QString::fromLatin1(to)).setValue(p.field(QString::fromLatin1(from)).value());
    };
    copy("CODPRODUTO", "CODIGO");
    copy("PRODUTO", "PRODUTO");
    copy("CODBARRA", "CODBARRA");
    copy("VALIDADE", "VALIDADE");
    // VALOR is the price shown and edited in the grid, rounded to two places. The five PRECOVENDA1
    // to PRECOVENDA5 values below are copied unrounded.
    q.field(QStringLiteral("VALOR"))
        .setValue(text::Arredondar(2, p.field(QStringLiteral("PRECOVENDA")).asDouble()));
    q.field(QStringLiteral("QTDE")).setValue(1);
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("PRECOVENDA%1").arg(i);
        q.field(name).setValue(p.field(name).value());
    }
    // A product found by name with no sale price keeps the TEXTO the row had. For a product found
    // by code the value is set whatever the price.
    if (!byName || p.field(QStringLiteral("PRECOVENDA")).asDouble() > 0)
        q.field(QStringLiteral("TEXTO")).setValue(QStringLiteral("3"));
    // Comes last because it builds on the fields just copied: it lengthens PRODUTO and may replace
    // CODBARRA and VALOR.
    sizeStep();
}

// Lets the user pick a size for products with USA_GRADE 1 and changes the row to match. A product
// without sizes on file, or a picker left without a choice, keeps the row as fillFromProduct made
// it.
void Tfrmetiquetador::sizeStep()
{
    db::Dataset &p = *m_modulo.qrproduto;
    if (p.field(QStringLiteral("USA_GRADE")).asInt() != 1)
        return;
    m_qrgrade->close();
    m_qrgrade->setParam(QStringLiteral("COD"), p.field(QStringLiteral("CODIGO")).asString());
    m_qrgrade->open();
    if (m_qrgrade->isEmpty())
        return;
    // The picker answers through these fields, so leftovers from another dialog must go before it
    // opens.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    m_modulo.loc_retorno3.clear();
    Tfrmetiqueta_grade picker(m_modulo, *m_qrgrade, this);
    // Runs a nested event loop, which is why the cell delegate reaches this code through a queued
    // call.
    picker.exec();
    const QString size = m_modulo.loc_retorno1;
    if (size.isEmpty())
        return;
    db::Dataset &q = *m_qretiq;
    // The size is added to the name, so "SAPATO" with size 38 becomes "SAPATO 38". The result is
    // cut to 150 characters, the same limit that append applies.
    q.field(QStringLiteral("PRODUTO"))
        .setValue(
            (q.field(QStringLiteral("PRODUTO")).asString() + QLatin1Char(' ') + size).left(150));
    q.field(QStringLiteral("TAMANHO")).setValue(size);
    // The barcode of the size takes the place of the product's, since each size has its own record
    // in C000021.
    q.field(QStringLiteral("CODBARRA")).setValue(m_modulo.loc_retorno2);
    // A cell without its own price keeps the product's.
    if (const auto price = text::parseFloat(m_modulo.loc_retorno3))
        q.field(QStringLiteral("VALOR")).setValue(text::Arredondar(2, *price));
}

// Reports a failure itself and does not pass it on, because its callers run from queued calls with
// nothing above them to catch an exception. A row that is not in edit state has nothing to post.
void Tfrmetiquetador::postRow()
{
    try {
        if (m_qretiq->isEditing())
            m_qretiq->post();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

// Resolves the text of the code cell to a product code, fills the row from that product and posts
// it. The first match wins, so a short text that equals a product's barcode gives that product
// before it is tried as a code.
void Tfrmetiquetador::codigoDigitado(const QString &texto)
{
    db::Dataset &q = *m_qretiq;
    db::Dataset &p = *m_modulo.qrproduto;
    const QString typed = texto.trimmed();
    // As the sale finds it: the product's barcode, its code, or the barcode of one of its
    // grid cells; the queue keeps the product's code (6 characters), never the typed text.
    QString code;
    if (!typed.isEmpty()) {
        const auto found = [&](const char *sql) {
            return db::scalar(m_modulo.Conexao, QString::fromLatin1(sql), {typed}).toString();
        };
        // A text longer than a column cannot match it (and would not bind).
        if (typed.size() <= 15)
            code = found("SELECT CODIGO FROM C000025 WHERE CODBARRA = ?");
        if (code.isEmpty() && typed.size() <= 6)
            code = frame::zerarcodigo(typed, 6);
        if (code.isEmpty() && typed.size() <= 13)
            code = found("SELECT CODPRODUTO FROM C000021 WHERE CODBARRA = ?");
        if (code.isEmpty()) {
            // Nothing is queued under a text that names no product.
            if (q.isEditing())
                q.cancel();
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("Produto não encontrado!"));
            return;
        }
    }
    if (!q.isEditing())
        q.edit();
    // Reached with an empty code when the cell was left blank. "000000" marks a row without a
    // product, which can still carry a typed name and price, and the locate below is skipped for
    // it.
    if (code.isEmpty())
        code = QStringLiteral("000000");
    q.field(QStringLiteral("CODPRODUTO")).setValue(code);
    if (code != QLatin1String("000000")
        && p.locate(QStringLiteral("CODIGO"), code, db::LocateOption::CaseInsensitive))
        fillFromProduct(false);
    q.field(QStringLiteral("TEXTO")).setValue(QStringLiteral("3"));
    postRow();
}

// Searches by the beginning of the name, ignoring case, so a partly typed name takes the product
// that locate stops on. A text that matches nothing is kept as the label's own name, cut to 150
// characters.
void Tfrmetiquetador::nomeDigitado(const QString &texto)
{
    db::Dataset &q = *m_qretiq;
    db::Dataset &p = *m_modulo.qrproduto;
    if (!q.isEditing())
        q.edit();
    if (p.locate(QStringLiteral("PRODUTO"), texto,
                 db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive))
        fillFromProduct(true);
    else
        q.field(QStringLiteral("PRODUTO")).setValue(texto.left(150));
    // A free name typed in a new row has no code yet, so it gets the same "000000" that an empty
    // code cell gives.
    if (q.field(QStringLiteral("CODPRODUTO")).asString().isEmpty())
        q.field(QStringLiteral("CODPRODUTO")).setValue(QStringLiteral("000000"));
    postRow();
}

// Opens the period panel with today as both dates, so pressing Enter at once imports the current
// day. The import itself happens in periodoOk.
void Tfrmetiquetador::remarcados()
{
    m_pperiodo->move(88, 161);
    m_inicial->setDate(QDate::currentDate());
    m_final->setDate(QDate::currentDate());
    m_pperiodo->show();
    m_ok->setFocus();
}

// Uses the same panel as remarcados. The flag tells periodoOk to select by promotion dates and is
// reset there once the import has ended.
void Tfrmetiquetador::promocao()
{
    remarcados();
    m_promocao = true;
}

void Tfrmetiquetador::periodoOk()
{
    m_pperiodo->hide();
    m_pimport->show();
    // A range of 0 to 0 turns the bar into a busy indicator, since the number of products is known
    // only after the import.
    m_bar->setRange(0, 0);
    // The import blocks this thread, so the panel has to be painted now. User input is held back
    // so that a second click cannot start another import in the middle.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        const int added = m_queue.importPeriod(m_promocao, m_inicial->date(), m_final->date());
        // With nothing imported the range would be 0 to 0 again and the bar would look busy, hence
        // the minimum of 1.
        m_bar->setRange(0, std::max(added, 1));
        m_bar->setValue(added);
        // The import wrote to the table behind the dataset's back, so the grid shows the new rows
        // only after a reopen.
        openQueue();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    m_pimport->hide();
    m_grid->setFocus();
    m_promocao = false;
}

// Works on the position in the list, not the type number: position 6 is type 7, which needs an
// interest rate and three configuration values. They are kept in members until imprimir passes
// them to the run.
void Tfrmetiquetador::tipoMudou(int index)
{
    if (index == 6) {
        m_pdesconto->move(174, 291);
        m_pdesconto->show();
        try {
            db::Dataset &config = *m_modulo.qrconfig;
            // An open dataset is refreshed so that configuration changes made since it was opened
            // are seen.
            if (!config.isOpen())
                config.open();
            else
                config.refresh();
            // The configured percentage is shown as a whole number: 12.6 appears as 13. The user
            // can still type another rate before printing.
            m_desconto->setText(QString::number(
                qRound(config.field(QStringLiteral("DESCONTO_PRODUTO")).asDouble())));
            m_etiqueta07 = config.field(QStringLiteral("ETIQUETA_07")).asInt();
            m_etiqueta07_1 = config.field(QStringLiteral("ETIQUETA_07_1")).asInt();
            m_etiqueta07_2 = config.field(QStringLiteral("ETIQUETA_07_2")).asInt();
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
        }
    } else {
        m_pdesconto->hide();
    }
    if (index == 0 || index == 1 || index == 4) {
        m_impressora->setCurrentIndex(0);
        m_editar->hide();
    } else if (index == 2 || index == 3) {
        m_impressora->setCurrentIndex(2);
        m_editar->show();
    }
}

// The advance applies to position 1, etqPpla, so the field is locked for the other models. The
// component is deactivated because it was set up for the previous model; ConfiguraETQ activates it
// again before the next label.
void Tfrmetiquetador::modeloMudou()
{
    m_avanco->setEnabled(m_modelo->currentIndex() == 1);
    m_etq->Desativar();
}

void Tfrmetiquetador::gerar()
{
    m_pimprimir->show();
    m_tipo->setFocus();
}

// Passed to the run as the callback that sets up the component before each type 18 row. The
// advance is read before the component is touched, so a bad text changes nothing in it; the
// exception travels through the run to the handler in imprimir.
void Tfrmetiquetador::ConfiguraETQ(TFisETQ &etq)
{
    bool ok = false;
    const int avanco = m_avanco->text().trimmed().toInt(&ok);
    if (!ok)
        throw LabelRunError(QStringLiteral(u"Informe o avanço da etiqueta (0 a 779)"));
    // A combo without a selection has index -1, which would be an invalid enumeration value, so it
    // falls back to the first entry.
    etq.setDPI(TFisETQDPI(std::max(0, m_dpi->currentIndex())));
    etq.setModelo(TFisETQModelo(std::max(0, m_modelo->currentIndex())));
    etq.setPorta(m_porta->currentText());
    etq.setAvanco(avanco);
    etq.Ativar();
}

// Collects the settings of the screen, runs the print and tells the user where the labels went. On
// an error the print panel stays open, so the settings can be corrected and tried again.
void Tfrmetiquetador::imprimir()
{
    QString written;
    QString sentTo;
    try {
        // The run reads the queue from the database, not from the grid, so an edit that has not
        // been posted would be missing from the labels.
        if (m_qretiq->isEditing())
            m_qretiq->post();
        // Made anew for each print, so writtenFile and sentTo start empty and describe this run
        // alone.
        LabelRun run(m_modulo.Conexao, m_queue.terminal());
        run.porta_impressora = m_modulo.porta_impressora;
        run.programFolder = os::sDiretorioAplicacao();
        run.texts.fantasia = m_modulo.emitente_fantasia;
        const int type = labels::typeOfIndex(m_tipo->currentIndex());
        // The home page is passed for types 6 and 7, so the issuer's dataset is opened just for
        // them.
        if (type == 6 || type == 7) {
            db::Dataset &emitente = *m_modulo.qremitente;
            if (!emitente.isOpen())
                emitente.open();
            run.texts.homepage = emitente.field(QStringLiteral("HOMEPAGE")).asString();
        }
        if (type == 7) {
            // Reads the rate inside the try block, so a value the box refuses ends in the error
            // message below, before anything is printed.
            run.texts.desconto = ui::boxNumber(m_desconto);
            run.texts.etiqueta07 = m_etiqueta07;
            run.texts.etiqueta07_1 = m_etiqueta07_1;
            run.texts.etiqueta07_2 = m_etiqueta07_2;
        }
        run.etq = m_etq.get();
        run.avanco = m_avanco->text();
        // Both callbacks capture this window and are used while run is executing, so they need no
        // lifetime beyond this function.
        run.configuraETQ = [this](TFisETQ &etq) { ConfiguraETQ(etq); };
        run.report = [this](const QString &name, int t) { printReport(name, t); };
        run.run(m_tipo->currentIndex());
        written = run.writtenFile();
        sentTo = run.sentTo();
    } catch (const kd::Error &e) {
        // An error in the middle of a type 18 row skips the Desativar at the end of the loop, so
        // the component is released here.
        m_etq->Desativar();
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    m_pimprimir->hide();
    // A file or a printer path written says so, and where.
    if (!written.isEmpty())
        dialogs::information(QStringLiteral("Informação"),
                             QStringLiteral("Etiquetas gravadas no arquivo %1 e enviadas para %2.")
                                 .arg(QDir::toNativeSeparators(written), sentTo));
    else if (!sentTo.isEmpty())
        dialogs::information(QStringLiteral("Informação"),
                             QStringLiteral("Etiquetas enviadas para %1.").arg(sentTo));
}

// Called from within the run, after the work table has been rebuilt where the type asks for it.
// Type 16 prints directly, row by row; the other types load the whole queue and open a preview.
void Tfrmetiquetador::printReport(const QString &templateName, int type)
{
    report::Report r;
    if (!r.loadByName(os::sDiretorioAplicacao(), templateName)) {
        dialogs::error(QStringLiteral(u"Atenção"), r.errorString());
        return;
    }
    m_qretiq->refresh();
    // Closed and opened again so that it reads the rows of CL00007 as this run has just left them.
    m_qrproduto->close();
    m_qrproduto->open();
    report::DatasetSource produto(*m_qrproduto);
    // Declared outside the if because the report is given a plain pointer, and the source must
    // live until the preview or the printing is over.
    std::unique_ptr<report::DatasetSource> filial;
    if (m_modulo.qrFilial) {
        if (!m_modulo.qrFilial->isOpen())
            m_modulo.qrFilial->open();
        filial = std::make_unique<report::DatasetSource>(*m_modulo.qrFilial);
        r.setDataset(QStringLiteral("fxfilial"), filial.get());
    }
    r.setDataset(QStringLiteral("fsproduto"), &produto);
    if (type == 16) {
        QPrinter fallback(QPrinter::HighResolution);
        db::Dataset &q = *m_qretiq;
        for (q.first(); !q.eof(); q.next()) {
            // The hook gets a position counted from zero, so record 1 asks for 0. Without a hook,
            // or when it answers null, the default printer object is used.
            QPrinter *chosen = labelPrinter ? labelPrinter(q.recNo() - 1) : nullptr;
            QPrinter &printer = chosen ? *chosen : fallback;
            // The row being printed is the only one the template sees.
            report::RowSet row(q.fieldNames());
            QVariantList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).value();
            row.appendRow(values);
            r.setDataset(QStringLiteral("fsetiquetas"), &row);
            // Pages prepared for the previous row are dropped first; otherwise they could be
            // printed again with this one.
            r.clearPages();
            // QTDE becomes the number of copies, with at least one: a row with 0 still prints
            // once. A failure stops the loop, and labels of earlier rows may already be printed.
            if (!r.prepare()
                || !r.print(printer, std::max(1, q.field(QStringLiteral("QTDE")).asInt())))
                throw LabelRunError(r.errorString());
        }
        return;
    }
    // Moves to the first row before the source is built on the dataset, so the report does not
    // depend on the row selected in the grid.
    m_qretiq->first();
    report::DatasetSource etiquetas(*m_qretiq);
    r.setDataset(QStringLiteral("fsetiquetas"), &etiquetas);
    if (!r.prepare())
        throw LabelRunError(r.errorString());
    // A preview callback, when set, takes the place of the built-in preview window.
    if (preview)
        preview(r);
    else
        r.showPreview(this);
}

void Tfrmetiquetador::editar()
{
    // Position 2 is type 3, and the template opened below is the one LabelRun::templateOf gives
    // for it. Other types are ignored here.
    if (m_tipo->currentIndex() != 2)
        return;
    report::Report r;
    if (!r.loadByName(os::sDiretorioAplicacao(), QStringLiteral("rel\\f000077.fr3"))) {
        dialogs::error(QStringLiteral(u"Atenção"), r.errorString());
        return;
    }
    report::TemplateEditor editor(&r, this);
    editor.exec();
}

// Serves both the button and the grid's delete request. A pending edit is cancelled and not
// posted, so values that would be refused cannot block the deletion, and an empty queue is left
// alone.
void Tfrmetiquetador::excluir()
{
    try {
        if (m_qretiq->isEditing())
            m_qretiq->cancel();
        if (!m_qretiq->isEmpty())
            m_qretiq->remove();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

} // namespace kd::devices
