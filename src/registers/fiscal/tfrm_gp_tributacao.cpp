/*
 * Lays out the record form of the tax groups, binds its inputs to columns of the current c000143
 * row and fills in the hooks that the RegisterWindow base leaves open. The searches run as
 * separate windows that leave their result in the shared data module, from where it is copied into
 * the row. The kind in "Tipo" decides which group search opens and whether the description can be
 * typed. When a record is written, the group code picked earlier is used to link the product group
 * or subgroup back to the tax group.
 */
#include "registers/fiscal/tfrm_gp_tributacao.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"
#include "platform/ui/formregistry.h"
#include "registers/fiscal/valuecombo.h"
#include "registers/lookups/tfrmncm.h"
#include "registers/lookups/tfrmxloc_csosn.h"
#include "registers/lookups/tfrmxloc_cst.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::fiscal {

namespace {

// Serves both as the input's length limit and as the cut applied to a group name in
// escolheGrupo(), so typed and picked descriptions obey one width.
const int kDescriptionWidth = 15;

std::unique_ptr<db::Dataset> taxGroups(frame::Tfrmmodulo &modulo)
{
    auto query = std::make_unique<db::Dataset>(modulo.Conexao,
                                               QStringLiteral("select * from c000143"));
    query->setObjectName(QStringLiteral("qr_trib"));
    query->setTable(QStringLiteral("c000143"));
    query->setKeyFields({QStringLiteral("CODIGO")});
    return query;
}

// Puts the caption at column and the bound input at column + 1. The object name is "e" plus the
// lower-case field, so COD_ANP gives "ecod_anp". A maxLength of 0 leaves Qt's default limit in
// place.
QLineEdit *lineFor(QGridLayout *grid, int row, int column, const QString &caption,
                   db::Dataset &dataset, const QString &field, int maxLength)
{
    grid->addWidget(new QLabel(caption), row, column);
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("e") + field.toLower());
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    grid->addWidget(edit, row, column + 1);
    ui::bindLineEdit(edit, dataset, field);
    return edit;
}

// Without values, the texts shown are also the values stored, as for ST. When values is given, it
// has to follow the order of items.
QComboBox *listFor(QGridLayout *grid, int row, int column, const QString &caption,
                   db::Dataset &dataset, const QString &field, const QStringList &items,
                   const QStringList &values = {})
{
    grid->addWidget(new QLabel(caption), row, column);
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("e") + field.toLower());
    bindValueCombo(combo, dataset, field, items, values.isEmpty() ? items : values);
    grid->addWidget(combo, row, column + 1);
    return combo;
}

QPushButton *ellipsis(const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    // In a dialog, Enter typed in a field can press an auto-default button; turning this off keeps
    // a search from opening that way.
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    return button;
}

} // namespace

// The base class takes a reference to the dataset, so the query has to exist before the base is
// constructed. Passing it as an argument to the private constructor gives it an owner during that
// time.
Tfrm_gp_tributacao::Tfrm_gp_tributacao(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                                       ui::FormRegistry *forms, QWidget *owner)
    : Tfrm_gp_tributacao(taxGroups(modulo), services, modulo, forms, owner)
{
}

// The base gets *query before the pointer is moved into m_query. The move changes only the owner,
// not the object's address, so the base's reference stays valid. m_register has to be built from
// *m_query, since query is empty by then, and this relies on m_query being declared before
// m_register.
Tfrm_gp_tributacao::Tfrm_gp_tributacao(std::unique_ptr<db::Dataset> query,
                                       ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                                       ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, *query, QStringLiteral("Tributacoes"), owner)
    , m_query(std::move(query))
    , m_modulo(modulo)
    , m_forms(forms)
    , m_register(*m_query)
{
    setObjectName(QStringLiteral("frm_gp_tributacao"));
    setWindowTitle(QStringLiteral("TRIBUTAÇÕES | Ficha de Cadastro"));
    build();
}

// Defined here, where db::Dataset is a complete type, because the unique_ptr deletes the query.
Tfrm_gp_tributacao::~Tfrm_gp_tributacao() = default;

// Runs from the constructor, so m_tipo, m_descricao and m_combustiveis exist before a hook of this
// class uses them. The group boxes are stacked from top to bottom, each with its own grid, where a
// search button takes the column after its input.
void Tfrm_gp_tributacao::build()
{
    db::Dataset &row = dataset();
    auto *layout = new QVBoxLayout(pficha());
    auto *caption = new QLabel(QStringLiteral("Cadastro Tributações"));
    caption->setObjectName(QStringLiteral("lcaption"));
    QFont font = caption->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    caption->setFont(font);
    layout->addWidget(caption);

    auto *entrada = new QGroupBox(QStringLiteral("Entrada"));
    auto *e = new QGridLayout(entrada);
    QLineEdit *codigo = lineFor(e, 0, 0, QStringLiteral("Codigo:"), row, QStringLiteral("CODIGO"),
                                0);
    // The code comes from the counter through newRecord(), so the field is shown but can be
    // neither typed in nor reached with Tab.
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    e->addWidget(new QLabel(QStringLiteral("Tipo:")), 0, 2);
    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("etipo"));
    // The order has to match TaxGroupKind, because the list position is bound to TIPO and compared
    // with the enum: position 1 is Grupo, position 2 is Subgrupo.
    m_tipo->addItems(
        {QStringLiteral("Independente"), QStringLiteral("Grupo"), QStringLiteral("Subgrupo")});
    ui::bindComboBoxIndex(m_tipo, row, QStringLiteral("TIPO"));
    e->addWidget(m_tipo, 0, 3);
    m_descricao = lineFor(e, 1, 0, QStringLiteral("Descrição:"), row, QStringLiteral("DESCRICAO"),
                          kDescriptionWidth);
    QPushButton *grupo = ellipsis(QStringLiteral("bgrupo"));
    connect(grupo, &QPushButton::clicked, this, &Tfrm_gp_tributacao::escolheGrupo);
    e->addWidget(grupo, 1, 2);
    layout->addWidget(entrada);

    auto *basica = new QGroupBox(QStringLiteral("Tributação Básica"));
    auto *b = new QGridLayout(basica);
    lineFor(b, 0, 0, QStringLiteral("ICMS:"), row, QStringLiteral("ICMS"), 0);
    lineFor(b, 0, 2, QStringLiteral("CST:"), row, QStringLiteral("CST"), 3);
    QPushButton *cst = ellipsis(QStringLiteral("bcst"));
    connect(cst, &QPushButton::clicked, this, &Tfrm_gp_tributacao::pesquisaCst);
    b->addWidget(cst, 0, 4);
    QComboBox *st = listFor(
        b, 1, 0, QStringLiteral("ST:"), row, QStringLiteral("ST"),
        {QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("F")});
    st->setToolTip(
        QStringLiteral("T=Tributado, I=Isento, N=Não Tributado, F=Substituição Tributaria"));
    QLineEdit *ncm = lineFor(b, 1, 2, QStringLiteral("CF/NCM:"), row, QStringLiteral("NCM"), 10);
    // NCM is filled by pesquisaNcm() alone, which also brings the matching CEST; CEST itself can
    // still be typed.
    ncm->setReadOnly(true);
    QPushButton *ncmButton = ellipsis(QStringLiteral("bncm"));
    connect(ncmButton, &QPushButton::clicked, this, &Tfrm_gp_tributacao::pesquisaNcm);
    b->addWidget(ncmButton, 1, 4);
    lineFor(b, 2, 0, QStringLiteral("CEST:"), row, QStringLiteral("CEST"), 10);
    lineFor(b, 2, 2, QStringLiteral("CFOP:"), row, QStringLiteral("CFOP"), 4);
    layout->addWidget(basica);

    auto *simples = new QGroupBox(QStringLiteral("Simples Nacional"));
    auto *s = new QGridLayout(simples);
    lineFor(s, 0, 0, QStringLiteral("CSOSN:"), row, QStringLiteral("CSOSN"), 3);
    QPushButton *csosn = ellipsis(QStringLiteral("bcsosn"));
    connect(csosn, &QPushButton::clicked, this, &Tfrm_gp_tributacao::pesquisaCsosn);
    s->addWidget(csosn, 0, 2);
    layout->addWidget(simples);

    auto *avancada = new QGroupBox(QStringLiteral("Tributação Avançada"));
    auto *a = new QGridLayout(avancada);
    lineFor(a, 0, 0, QStringLiteral("IPI:"), row, QStringLiteral("IPI"), 0);
    lineFor(a, 0, 2, QStringLiteral("MVA:"), row, QStringLiteral("MVA"), 0);
    listFor(a, 1, 0, QStringLiteral("IAT:"), row, QStringLiteral("IAT"),
            {QStringLiteral("T"), QStringLiteral("P")});
    listFor(a, 1, 2, QStringLiteral("IPPT:"), row, QStringLiteral("IPPT"),
            {QStringLiteral("T"), QStringLiteral("A")});
    listFor(a, 2, 0, QStringLiteral("PIS/COFINS:"), row, QStringLiteral("USA_PIS_COFINS"),
            {QStringLiteral("S"), QStringLiteral("N")});
    QStringList incidencias = {QStringLiteral("NENHUMA"), QStringLiteral("MONOFÁSICA"),
                               QStringLiteral("SUBST.TRIBUTÁRIA"), QStringLiteral("ALÍQUOTA 0"),
                               QStringLiteral("SUSPENSÃO")};
    // Built in the order of incidencias so that positions agree: the third item,
    // "SUBST.TRIBUTÁRIA", goes with "SUBST.TRIB". The other four fit in 10 characters and are
    // stored as shown.
    QStringList stored;
    for (const QString &item : incidencias)
        stored << TaxGroupRegister::storedIncidencia(item);
    listFor(a, 2, 2, QStringLiteral("Incidência:"), row, QStringLiteral("INCIDENCIA"), incidencias,
            stored);
    lineFor(a, 3, 0, QStringLiteral("C. Ben. Fiscal:"), row, QStringLiteral("BENE_FISCAL"), 8);
    layout->addWidget(avancada);

    m_combustiveis = new QGroupBox(QStringLiteral("Combustíveis"));
    m_combustiveis->setObjectName(QStringLiteral("gcombustiveis"));
    auto *c = new QGridLayout(m_combustiveis);
    lineFor(c, 0, 0, QStringLiteral("Código ANP:"), row, QStringLiteral("COD_ANP"), 10);
    lineFor(c, 0, 2, QStringLiteral("Descrição ANP:"), row, QStringLiteral("DESCRI_ANP"), 20);
    layout->addWidget(m_combustiveis);

    auto *pobreza = new QGroupBox(QStringLiteral("Fundo de Combate à Pobreza"));
    auto *p = new QGridLayout(pobreza);
    lineFor(p, 0, 0, QStringLiteral("% da UF"), row, QStringLiteral("F_COMB_POBREZA"), 0);
    layout->addWidget(pobreza);
    layout->addStretch();
}

// ramo_loja is read at each opening rather than in build(), so the fuel box follows the value the
// data module holds at that moment.
void Tfrm_gp_tributacao::openDataset()
{
    // The fuel data belongs to the fuel-station line of business alone.
    m_combustiveis->setVisible(m_modulo.ramo_loja == 4);
    ui::RegisterWindow::openDataset();
}

// Gives a fresh row its starting values. CODIGO must already hold the counter's text, because it
// is read back from the row here.
void Tfrm_gp_tributacao::newRecord()
{
    db::Dataset &row = dataset();
    // The counter's code read as a number.
    const QString code = row.field(QStringLiteral("CODIGO")).asString();
    // Leading zeros are dropped: "000042" becomes "42". Text that is empty or not a number becomes
    // "0".
    row.field(QStringLiteral("CODIGO")).setValue(QString::number(code.toLongLong()));
    row.field(QStringLiteral("TIPO")).setValue(int(TaxGroupKind::Independente));
    row.field(QStringLiteral("IPI")).setValue(0);
    row.field(QStringLiteral("MVA")).setValue(0);
    row.field(QStringLiteral("IAT")).setValue(QStringLiteral("T"));
    row.field(QStringLiteral("IPPT")).setValue(QStringLiteral("T"));
    row.field(QStringLiteral("USA_PIS_COFINS")).setValue(QStringLiteral("N"));
    row.field(QStringLiteral("INCIDENCIA")).setValue(QStringLiteral("NENHUMA"));
    // The previous record may have left the description locked; the new row starts as independent,
    // so it has to be free.
    m_descricao->setReadOnly(false);
}

// The kinds 1, 2 and 3 stand for creating, changing and deleting; another kind gives an empty
// text. The description is read from the current row, so the text has to be requested while the
// logged record is still current.
QString Tfrm_gp_tributacao::userLogText(int kind) const
{
    const QString description = dataset().field(QStringLiteral("DESCRICAO")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Criou GP Tributação - ") + description;
    case 2:
        return QStringLiteral("Alterou GP Tributação - ") + description;
    case 3:
        return QStringLiteral("Excluiu GP Tributação - ") + description;
    default:
        return {};
    }
}

QString Tfrm_gp_tributacao::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir Gp Trib");
}

// The lock depends on the TIPO of the row, so it is worked out again when the current row changes.
void Tfrm_gp_tributacao::currentRecordChanged()
{
    lockDescription();
}

void Tfrm_gp_tributacao::lockDescription()
{
    const db::Dataset &row = dataset();
    // TIPO is read only when there is a row to read: the dataset must be open and either hold rows
    // or be in the middle of an edit. Without one the description stays unlocked. With one, TIPO 0
    // unlocks it and 1 or 2 locks it.
    const bool bound = row.isOpen() && (!row.isEmpty() || row.isEditing())
                       && row.field(QStringLiteral("TIPO")).asInt()
                              != int(TaxGroupKind::Independente);
    m_descricao->setReadOnly(bound);
}

// Inserts and changes need the same link, so the flag is ignored. A db::Error is not caught here,
// so the caller learns that the link failed.
void Tfrm_gp_tributacao::writeWithRecord(bool)
{
    m_register.writeGroupLink();
}

// The searches first test the window's own isEditing(); this tests the dataset and puts its row
// into edit state if needed, so that the field assignments that follow are possible.
void Tfrm_gp_tributacao::editIfBrowsing()
{
    db::Dataset &row = dataset();
    if (!row.isEditing())
        row.edit();
}

// Acts only on a row already being edited and, unlike the other searches, does not start an edit
// itself.
void Tfrm_gp_tributacao::escolheGrupo()
{
    db::Dataset &row = dataset();
    if (!row.isEditing())
        return;
    // The kind is taken from the list as shown, not from the row's TIPO.
    const int kind = m_tipo->currentIndex();
    // A list with nothing selected, index -1, also ends here: no search opens and the description
    // can be typed.
    if (kind != int(TaxGroupKind::Grupo) && kind != int(TaxGroupKind::Subgrupo)) {
        row.field(QStringLiteral("COD_GRUPO")).setValue(QString());
        m_descricao->setReadOnly(false);
        return;
    }
    const bool grupo = kind == int(TaxGroupKind::Grupo);
    // Both results are shared by the searches, so leftovers of an earlier one must go first. After
    // this, an empty loc_retorno1 reliably means that nothing was picked, which also covers a
    // window created without a form registry.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    if (m_forms)
        m_forms->open(
            grupo ? QStringLiteral("Tfrmxloc_grupo") : QStringLiteral("Tfrmxloc_subgrupo"), this);
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    // loc_retorno1 carries the code and loc_retorno2 the name. The code stored here is what
    // writeGroupLink() later uses to find the group to update.
    row.field(grupo ? QStringLiteral("COD_GRUPO") : QStringLiteral("COD_SUBGRUPO"))
        .setValue(m_modulo.loc_retorno1);
    // The column holds 15 characters; a longer name would fail the whole save.
    row.field(QStringLiteral("DESCRICAO")).setValue(m_modulo.loc_retorno2.left(kDescriptionWidth));
    // The description now repeats the group's name, so it is closed to typing, just as
    // lockDescription() does for a bound row.
    m_descricao->setReadOnly(true);
}

void Tfrm_gp_tributacao::pesquisaCst()
{
    if (!isEditing())
        return;
    // The edit starts before the search opens, so the row stays in edit state even if nothing is
    // picked.
    editIfBrowsing();
    {
        // The inner block destroys the search window before its result is used; the result
        // survives because it lives in the data module.
        lookups::Tfrmxloc_cst search(m_modulo, this);
        search.exec();
    }
    // An empty result leaves the present CST untouched.
    if (!m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("CST")).setValue(m_modulo.loc_retorno1);
}

void Tfrm_gp_tributacao::pesquisaCsosn()
{
    if (!isEditing())
        return;
    editIfBrowsing();
    // loc_sql is shared between searches; Tfrmcfop::locate(), for one, leaves " is not null " in
    // it. It is emptied so that such a remnant is not in place when this search starts.
    m_modulo.loc_sql.clear();
    {
        lookups::Tfrmxloc_csosn search(m_modulo, this);
        search.exec();
    }
    if (!m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("CSOSN")).setValue(m_modulo.loc_retorno1);
}

void Tfrm_gp_tributacao::pesquisaNcm()
{
    if (!isEditing())
        return;
    editIfBrowsing();
    {
        lookups::TfrmNcm picker(m_modulo, this);
        picker.exec();
    }
    // The picker has no cancel: its current row is taken.
    db::Dataset &ncm = m_modulo.dataset(QStringLiteral("qrNCM"));
    // With no row to take, NCM and CEST keep their values.
    if (!ncm.isOpen() || ncm.isEmpty())
        return;
    // Both columns come from the same row, so a CEST typed earlier is replaced along with the NCM.
    dataset().field(QStringLiteral("NCM")).setValue(ncm.field(QStringLiteral("NCM")).value());
    dataset().field(QStringLiteral("CEST")).setValue(ncm.field(QStringLiteral("CEST")).value());
}

} // namespace kd::fiscal
