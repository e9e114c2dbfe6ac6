/*
 * Edits promotions from table C000139, together with the kits of products some of them cover. The
 * register window binds its boxes to dataset columns; the entry name and the two period boxes are
 * kept in step by hand through mostrarNomeEntrada() and syncPeriod(), which run when the record or
 * a field changes. What a promotion applies to sits in one column, ENTRADA: a single code, or for
 * a kit a text of code and quantity pairs. The kit dialog edits its own copy of that text and
 * signals each change back, and the promokit functions convert between text and pairs.
 */
#include "catalogue/tools/tfrmpromocao.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/databinding.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace promokit {

// The text "000010;2;000020;1;" gives two pairs, (000010, 2) and (000020, 1). The closing
// semicolon leaves one empty part after the split, which is removed first. An empty text gives no
// pairs, and a code left without its quantity at the end is dropped.
QList<Pair> parse(const QString &entrada)
{
    QStringList parts = entrada.split(QLatin1Char(';'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QList<Pair> pairs;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        pairs.append({parts.at(i), parts.at(i + 1)});
    return pairs;
}

// Ends every value with a semicolon, the last one too, which is the form parse() expects.
QString join(const QList<Pair> &pairs)
{
    QString text;
    for (const Pair &p : pairs)
        text += p.first + QLatin1Char(';') + p.second + QLatin1Char(';');
    return text;
}

} // namespace promokit

namespace {

// Runs while the base class is being constructed, before m_modulo is set, hence the parameter. The
// dataset is created without an owner, and the constructor body adopts it.
db::Dataset &promotions(frame::Tfrmmodulo &modulo)
{
    auto *dataset = new db::Dataset(modulo.Conexao,
                                    QStringLiteral("select * from C000139 order by CODIGO"));
    dataset->setObjectName(QStringLiteral("qrpromocao"));
    dataset->setTable(QStringLiteral("C000139"));
    dataset->setKeyFields({QStringLiteral("CODIGO")});
    return *dataset;
}

QDateTimeEdit *periodBox(QWidget *parent, const char *name)
{
    auto *box = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    box->setCalendarPopup(true);
    return box;
}

QString productName(db::Connection &connection, const QString &code)
{
    try {
        return db::scalar(connection,
                          QStringLiteral("select PRODUTO from C000025 where CODIGO = ?"), {code})
            .toString();
    } catch (const db::Error &) {
        // Only the name shown beside the code; the database layer has logged why.
        return {};
    }
}

} // namespace

TfrmPromocao::TfrmPromocao(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                           ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, promotions(modulo), QStringLiteral("Promoção"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
{
    // Ties the lifetime of the dataset made by promotions() to this window.
    dataset().setParent(this);
    setObjectName(QStringLiteral("frmPromocao"));
    setWindowTitle(QStringLiteral("PROMOÇÕES | Ficha de Cadastro"));
    dataset().setDisplayFormat(QStringLiteral("QT_ENTRADA"), QStringLiteral("###,###,##0.00"));
    dataset().setDisplayFormat(QStringLiteral("DESCONTO"), QStringLiteral("###,###,##0.00"));
    dataset().setDisplayFormat(QStringLiteral("C_MAIORQUE"), QStringLiteral("###,###,##0.00"));

    auto *grid = new QGridLayout(pficha());
    int row = 0;
    // Adds one grid row and returns its caption label, so that a caller can later hide the caption
    // together with its field.
    const auto line = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, pficha());
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
        return label;
    };
    const auto text = [&](const char *name, const char *column) {
        auto *edit = new QLineEdit(pficha());
        edit->setObjectName(QString::fromLatin1(name));
        ui::bindLineEdit(edit, dataset(), QString::fromLatin1(column));
        return edit;
    };
    // The column holds the position in the list, not the caption. Reordering or inserting items
    // would change the meaning of saved records: "Produtos(KIT)" has to stay at 3, the value
    // tested further down.
    const auto combo = [&](const char *name, const char *column, const QStringList &items) {
        auto *box = new QComboBox(pficha());
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        ui::bindComboBoxIndex(box, dataset(), QString::fromLatin1(column));
        return box;
    };

    auto *ecodigo = text("ecodigo", "CODIGO");
    ecodigo->setReadOnly(true);
    ecodigo->setFocusPolicy(Qt::NoFocus);
    auto *cativo = new QCheckBox(QStringLiteral("Ativo"), pficha());
    cativo->setObjectName(QStringLiteral("cativo"));
    ui::bindCheckBox(cativo, dataset(), QStringLiteral("ATIVO"));
    line(QStringLiteral("Código:"), ecodigo, cativo);
    m_edescricao = text("edescricao", "DESCRICAO");
    m_edescricao->setMaxLength(120);
    ui::makeUpperCase(m_edescricao);
    line(QStringLiteral("Descrição:"), m_edescricao);
    line(QStringLiteral("Tipo:"), combo("ctipo", "TIPO", {QStringLiteral("Customizada")}));
    m_ctipo_entrada = combo("ctipo_entrada", "TIPO_ENTRADA",
                            {QStringLiteral("Produto"), QStringLiteral("Grupo"),
                             QStringLiteral("Subgrupo"), QStringLiteral("Produtos(KIT)")});
    line(QStringLiteral("Entrada:"), m_ctipo_entrada);
    m_enome_entrada = new QLineEdit(pficha());
    m_enome_entrada->setObjectName(QStringLiteral("enome_entrada"));
    m_enome_entrada->setReadOnly(true);
    m_bentrada = new QPushButton(QStringLiteral("..."), pficha());
    m_bentrada->setObjectName(QStringLiteral("bentrada"));
    line(QString(), m_enome_entrada, m_bentrada);
    m_bkit = new QPushButton(QStringLiteral("Clique aqui para Editar e Visualizar o Kit"),
                             pficha());
    m_bkit->setObjectName(QStringLiteral("bkit"));
    line(QString(), m_bkit);
    m_eqt_entrada = text("eqt_entrada", "QT_ENTRADA");
    m_lqt_entrada = line(QStringLiteral("Quantidade:"), m_eqt_entrada);
    auto *cindividual = new QCheckBox(QStringLiteral("Individual"), pficha());
    cindividual->setObjectName(QStringLiteral("cindividual"));
    ui::bindCheckBox(cindividual, dataset(), QStringLiteral("ENTRADA_INDV"));
    line(QString(), cindividual);
    line(QStringLiteral("Desconto:"), text("edesconto", "DESCONTO"),
         combo("ctipo_desc", "TIPO_DESC",
               {QStringLiteral("R$"), QStringLiteral("%"), QStringLiteral("QT"),
                QStringLiteral("R$E"), QStringLiteral("R$T")}));
    m_dinicio = periodBox(pficha(), "dinicio");
    m_dfim = periodBox(pficha(), "dfim");
    line(QStringLiteral("De:"), m_dinicio);
    line(QStringLiteral("Até:"), m_dfim);
    line(QStringLiteral("Apenas valores maiores que:"), text("emaiorque", "C_MAIORQUE"));
    auto *ccliente = new QCheckBox(QStringLiteral("Somente cliente identificado"), pficha());
    ccliente->setObjectName(QStringLiteral("ccliente"));
    ui::bindCheckBox(ccliente, dataset(), QStringLiteral("C_CLI_IDENT"));
    line(QString(), ccliente);

    connect(m_bentrada, &QPushButton::clicked, this, &TfrmPromocao::escolherEntrada);
    connect(m_bkit, &QPushButton::clicked, this, &TfrmPromocao::editarKit);
    connect(m_ctipo_entrada, &QComboBox::currentIndexChanged, this,
            &TfrmPromocao::mostrarNomeEntrada);
    const auto writePeriod = [this](QDateTimeEdit *box, const char *column) {
        connect(box, &QDateTimeEdit::dateTimeChanged, this, [this, column](const QDateTime &at) {
            // m_syncing is set while syncPeriod() fills the boxes, so only a change made in the
            // box itself is written, and only while the record is being edited.
            if (!m_syncing && dataset().isEditing())
                dataset().field(QString::fromLatin1(column)).setValue(at);
        });
    };
    writePeriod(m_dinicio, "DATA_INICIO");
    writePeriod(m_dfim, "DATA_FIM");
    connect(&dataset(), &db::Dataset::fieldChanged, this, [this] {
        syncPeriod();
        mostrarNomeEntrada();
    });
    // Sets the first visibility; without a row the window takes the layout of a single entry, with
    // the kit button hidden.
    mostrarNomeEntrada();
}

// The clock is read once, so the new promotion starts and ends at exactly the same moment until
// the user changes it.
void TfrmPromocao::newRecord()
{
    const QDateTime now = QDateTime::currentDateTime();
    dataset().field(QStringLiteral("C_MAIORQUE")).setValue(0);
    dataset().field(QStringLiteral("DATA_INICIO")).setValue(now);
    dataset().field(QStringLiteral("DATA_FIM")).setValue(now);
    syncPeriod();
}

// Kinds run from 1 to 3 and are shifted by one for the array: 2 gives "Alterou Promoção - " and
// the description. Any other kind gives an empty text.
QString TfrmPromocao::userLogText(int kind) const
{
    static const char *const verbs[] = {"Incluiu", "Alterou", "Excluiu"};
    if (kind < 1 || kind > 3)
        return {};
    return QString::fromLatin1(verbs[kind - 1]) + QStringLiteral(" Promoção - ")
           + dataset().field(QStringLiteral("DESCRICAO")).asString();
}

QWidget *TfrmPromocao::firstField() const
{
    return m_edescricao;
}

void TfrmPromocao::currentRecordChanged()
{
    syncPeriod();
    mostrarNomeEntrada();
}

// Setting a box emits dateTimeChanged at once, which would write the value straight back to the
// record being shown; the flag blocks that. A date that is not valid leaves its box unchanged.
void TfrmPromocao::syncPeriod()
{
    if (!dataset().isOpen() || dataset().isEmpty())
        return;
    m_syncing = true;
    for (auto [box, column] :
         {std::pair{m_dinicio, "DATA_INICIO"}, std::pair{m_dfim, "DATA_FIM"}}) {
        const QDateTime at = dataset().field(QString::fromLatin1(column)).value().toDateTime();
        if (at.isValid())
            box->setDateTime(at);
    }
    m_syncing = false;
}

// Entry type 3 swaps the name, picker and quantity for the kit button. For types 0 to 2 the code
// in ENTRADA is resolved to a name with one query.
void TfrmPromocao::mostrarNomeEntrada()
{
    // A record under edit counts as a row even when the dataset reports itself empty.
    const bool hasRow = dataset().isOpen() && (!dataset().isEmpty() || dataset().isEditing());
    const int kind = hasRow ? dataset().field(QStringLiteral("TIPO_ENTRADA")).asInt() : 0;
    const bool kit = hasRow && kind == 3;
    m_enome_entrada->setVisible(!kit);
    m_bentrada->setVisible(!kit);
    m_eqt_entrada->setVisible(!kit);
    m_lqt_entrada->setVisible(!kit);
    m_bkit->setVisible(kit);
    if (!hasRow)
        return;
    const QString entrada = dataset().field(QStringLiteral("ENTRADA")).asString();
    if (kit) {
        m_enome_entrada->setText(entrada);
        return;
    }
    if (entrada.isEmpty())
        return;
    // Indexed by TIPO_ENTRADA, so the order must match the first three items of the entry combo
    // and the lookup names in escolherEntrada().
    static const char *const names[] = {"select PRODUTO from C000025 where CODIGO = ?",
                                        "select GRUPO from C000017 where CODIGO = ?",
                                        "select SUBGRUPO from C000018 where CODIGO = ?"};
    if (kind < 0 || kind > 2)
        return;
    try {
        m_enome_entrada->setText(
            db::scalar(m_modulo.Conexao, QString::fromLatin1(names[kind]), {entrada}).toString());
    } catch (const db::Error &) {
        // Only the name shown beside the code; the database layer has logged why.
        m_enome_entrada->clear();
    }
}

void TfrmPromocao::escolherEntrada()
{
    if (!isEditing())
        return;
    const int kind = dataset().field(QStringLiteral("TIPO_ENTRADA")).asInt();
    if (kind == 3) {
        dataset().field(QStringLiteral("ENTRADA")).setValue(QString());
        return;
    }
    static const char *const lookups[] = {"Tfrmxloc_produto", "Tfrmxloc_grupo",
                                          "Tfrmxloc_subgrupo"};
    if (kind < 0 || kind > 2 || !m_forms)
        return;
    // The lookup window returns its choice through this shared member. Clearing it first keeps a
    // code left by an earlier search from being taken when the user closes the window without
    // choosing; ENTRADA then stays as it was.
    m_modulo.loc_retorno1.clear();
    m_forms->open(QString::fromLatin1(lookups[kind]), this);
    if (!m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("ENTRADA")).setValue(m_modulo.loc_retorno1);
    mostrarNomeEntrada();
}

// The kit dialog lives on the stack and exec() blocks until it closes, so the picker may hold a
// reference to the module. Both return members are cleared before the lookup for the same reason
// as in escolherEntrada().
void TfrmPromocao::editarKit()
{
    if (!isEditing())
        return;
    ui::FormRegistry *forms = m_forms;
    frame::Tfrmmodulo &modulo = m_modulo;
    Tfrmpromocao_kit kit(
        m_modulo, dataset().field(QStringLiteral("ENTRADA")).asString(),
        [forms, &modulo](QWidget *over) -> QPair<QString, QString> {
            modulo.loc_retorno1.clear();
            modulo.loc_retorno2.clear();
            if (forms)
                forms->open(QStringLiteral("Tfrmxloc_produto"), over);
            return {modulo.loc_retorno1, modulo.loc_retorno2};
        },
        this);
    // Each addition or removal reaches the field at once, so closing the dialog does not undo it.
    connect(&kit, &Tfrmpromocao_kit::entradaChanged, this, [this](const QString &entrada) {
        dataset().field(QStringLiteral("ENTRADA")).setValue(entrada);
        m_enome_entrada->setText(entrada);
    });
    kit.exec();
}

Tfrmpromocao_kit::Tfrmpromocao_kit(frame::Tfrmmodulo &modulo, const QString &entrada,
                                   ProductPicker pick, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_entrada(entrada)
    , m_pick(std::move(pick))
{
    setObjectName(QStringLiteral("frmpromocao_kit"));
    setWindowTitle(QStringLiteral("Kits Promocionais"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lista"));
    layout->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("enome"));
    m_nome->setReadOnly(true);
    m_nome->setPlaceholderText(QStringLiteral("Nome do produto..."));
    auto *pickButton = new QPushButton(QStringLiteral("..."), this);
    pickButton->setObjectName(QStringLiteral("bproduto"));
    m_qt = new QLineEdit(this);
    m_qt->setObjectName(QStringLiteral("eqt"));
    m_qt->setPlaceholderText(QStringLiteral("QT"));
    // Digits only, and the empty text passes too, which adicionar() relies on.
    m_qt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_qt));
    m_adicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    m_adicionar->setObjectName(QStringLiteral("badicionar"));
    m_adicionar->setEnabled(false);
    auto *remove = new QPushButton(QStringLiteral("Remover"), this);
    remove->setObjectName(QStringLiteral("bremover"));
    row->addWidget(m_nome, 1);
    row->addWidget(pickButton);
    row->addWidget(m_qt);
    row->addWidget(m_adicionar);
    row->addWidget(remove);
    layout->addLayout(row);
    connect(pickButton, &QPushButton::clicked, this, &Tfrmpromocao_kit::escolher);
    connect(m_adicionar, &QPushButton::clicked, this, &Tfrmpromocao_kit::adicionar);
    connect(remove, &QPushButton::clicked, this, &Tfrmpromocao_kit::remover);
    fill();
}

// List rows follow the order of the pairs one to one, and remover() uses the row number as the
// pair's index. A row reads quantity first, then the name, such as "2 " followed by the product.
void Tfrmpromocao_kit::fill()
{
    m_list->clear();
    for (const promokit::Pair &p : promokit::parse(m_entrada))
        m_list->addItem(p.second + QLatin1Char(' ') + productName(m_modulo.Conexao, p.first));
}

// Choosing nothing keeps the previous pick. If the picker returns a code without a name, the name
// is read from the product table.
void Tfrmpromocao_kit::escolher()
{
    if (!m_pick)
        return;
    const QPair<QString, QString> chosen = m_pick(this);
    if (chosen.first.isEmpty())
        return;
    m_code = chosen.first;
    m_nome->setText(chosen.second.isEmpty() ? productName(m_modulo.Conexao, m_code)
                                            : chosen.second);
    m_adicionar->setEnabled(true);
}

// With "000010;2;" in the kit, adding 000020 with no quantity gives "000010;2;000020;1;". A
// product already in the kit gets a second pair; quantities are not merged. Clearing the code and
// disabling the button means the next addition needs a fresh pick.
void Tfrmpromocao_kit::adicionar()
{
    if (m_code.isEmpty())
        return;
    // An empty quantity counts one.
    const QString quantity = m_qt->text().isEmpty() ? QStringLiteral("1") : m_qt->text();
    QList<promokit::Pair> pairs = promokit::parse(m_entrada);
    pairs.append({m_code, quantity});
    m_entrada = promokit::join(pairs);
    emit entradaChanged(m_entrada);
    fill();
    m_qt->clear();
    m_nome->clear();
    m_code.clear();
    m_adicionar->setEnabled(false);
}

void Tfrmpromocao_kit::remover()
{
    const int line = m_list->currentRow();
    QList<promokit::Pair> pairs = promokit::parse(m_entrada);
    // currentRow() is -1 when no row is selected, so nothing is removed or signalled. Removing row
    // 0 of "000010;2;000020;1;" leaves "000020;1;".
    if (line < 0 || line >= pairs.size())
        return;
    pairs.removeAt(line);
    m_entrada = promokit::join(pairs);
    emit entradaChanged(m_entrada);
    fill();
}

} // namespace kd::catalogue
