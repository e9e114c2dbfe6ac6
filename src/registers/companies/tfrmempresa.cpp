/*
 * Builds and runs the window in which companies are registered: one page for the company and one
 * for its accountant, with most fields bound by column name to the qrFilial dataset. The base
 * window calls the overridden steps (opening, new record, validation, saving, change of mode),
 * while the event filter handles what happens when certain fields lose the focus. Saving is left
 * to CompanyRegister, which also holds a newly chosen logo until then. The logo shown otherwise
 * comes from the issuer query qremitente, so that query must be open before showLogo() can show
 * anything. City and company searches hand their results back through the loc_retorno fields of
 * the data module.
 */
#include "registers/companies/tfrmempresa.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "frame/settings/settingsapply.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datebox.h"
#include "platform/ui/maskededit.h"
#include "registers/lookups/postcodecheck.h"
#include "registers/lookups/tfrmxloc_cidade.h"
#include "registers/lookups/tfrmxloc_empresa.h"
#include "registers/places/states.h"
#include "validators/cnpjreading.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::companies {

namespace {

// The texts themselves are what the bound combos exchange with the dataset, so they must match the
// values stored in the columns.
const QStringList kNoYes = {QStringLiteral("N"), QStringLiteral("S")};

// The order matters: the position plus one is the value kept in CRT, so the third entry is stored
// as "3". crtChanged() also relies on the two Simples regimes coming first.
const QStringList kRegimes = {
    QStringLiteral("1 - SIMPLES NACIONAL"),
    QStringLiteral("2 - SIMPLES NACIONAL - EXCESSO DE SUBLIMITE DA RECEITA BRUTA"),
    QStringLiteral("3 - REGIME NORMAL"),
};

// Columns that newRecord() starts at "N". Each of them also has a kNoYes combo on the company
// page.
const char *const kNoFlags[] = {"EMPRESA_ESTADUAL",      "CONTRIBUINTE_IPI",
                                "OPTANTE_SIMPLES",       "ECF",
                                "SUBSTITUTO_TRIBUTARIO", "OPTANTE_SUPER_SIMPLES"};

// The column name decides the widget's object name: "CEP" becomes "ecep" and "CONTADOR_CEP"
// becomes "econtador_cep". validate() finds the two postcode fields by these names, so a change
// here must be followed there.
QString objectNameFor(const QString &field)
{
    return QStringLiteral("e") + field.toLower();
}

} // namespace

// The base window works directly on the data module's qrFilial, not on a dataset of its own.
// CompanyRegister keeps a reference to m_switch, so m_switch has to outlive m_register.
Tfrmempresa::Tfrmempresa(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                         BranchMode mode, QWidget *owner)
    : ui::RegisterWindow(services, *modulo.qrFilial, QStringLiteral("Empresa"), owner)
    , m_modulo(modulo)
    , m_switch(modulo)
    , m_register(std::make_unique<CompanyRegister>(modulo, m_switch, std::move(mode)))
{
    setObjectName(QStringLiteral("Tfrmempresa"));
    setWindowTitle(QStringLiteral("EMPRESAS/EMITENTES | Ficha de Cadastro"));
    // The pages must exist before the Enter target is set below, since they create m_contadorCnpj,
    // the field from which Enter leads to the save button.
    buildPages();

    // Sized by its pages (fitScreen): a shop's 1366x768 screen holds it without scrolling.
    setEnterTarget(m_contadorCnpj, button(QStringLiteral("bgravar")));
}

Tfrmempresa::~Tfrmempresa() = default;

void Tfrmempresa::buildPages()
{
    auto *layout = new QVBoxLayout(pficha());
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(pficha());
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildCompanyPage(), QStringLiteral("Dados da Empresa"));
    m_pages->addTab(buildAccountantPage(), QStringLiteral("Dados do Contador"));
    layout->addWidget(m_pages);
}

// Puts the label in the given column and the edit in the next one, over span columns: column 0
// with span 3 fills columns 0 to 3, so the next label can go in column 4. A mask of 0 gives a
// plain edit, and a maxLength of 0 leaves Qt's own limit in place. The binding comes last, once
// the edit is fully set up.
QLineEdit *Tfrmempresa::addEdit(QGridLayout *grid, int row, int column, const QString &caption,
                                const QString &field, int maxLength, bool upper, int mask,
                                int span)
{
    auto *label = new QLabel(caption);
    grid->addWidget(label, row, column);
    QLineEdit *edit = mask ? new ui::MaskedEdit(ui::MaskKind(mask)) : new QLineEdit;
    edit->setObjectName(objectNameFor(field));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (upper)
        ui::makeUpperCase(edit);
    label->setBuddy(edit);
    grid->addWidget(edit, row, column + 1, 1, span);
    ui::bindLineEdit(edit, dataset(), field);
    return edit;
}

// Lays out label and combo as addEdit() does. The binding goes by the text of the item, not by its
// position, so items can be reordered without changing what is stored.
QComboBox *Tfrmempresa::addCombo(QGridLayout *grid, int row, int column, const QString &caption,
                                 const QString &field, const QStringList &items, int span)
{
    grid->addWidget(new QLabel(caption), row, column);
    auto *combo = new QComboBox;
    combo->setObjectName(objectNameFor(field));
    combo->addItems(items);
    grid->addWidget(combo, row, column + 1, 1, span);
    ui::bindComboBoxText(combo, dataset(), field);
    return combo;
}

QWidget *Tfrmempresa::buildCompanyPage()
{
    using ui::MaskKind;
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);

    auto *dados = new QGroupBox(QStringLiteral("Dados da Empresa"), page);
    auto *g = new QGridLayout(dados);
    QLineEdit *codigo = addEdit(g, 0, 0, QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6,
                                false);
    // The code is shown but not typed here; without focus it is also passed over by Tab and by the
    // mouse.
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    m_nome = addEdit(g, 0, 2, QStringLiteral("Nome:"), QStringLiteral("FILIAL"), 50, true, 0, 3);
    addEdit(g, 1, 0, QStringLiteral("Fantasia:"), QStringLiteral("FANTASIA"), 60, true, 0, 5);
    addEdit(g, 2, 0, QStringLiteral("Endereço:"), QStringLiteral("ENDERECO"), 60, true, 0, 3);
    // The one street number: the NF-e emitter, the issuer row and Sintegra read this column.
    addEdit(g, 2, 4, QStringLiteral("Número:"), QStringLiteral("NUMERO"), 10, true);
    addEdit(g, 3, 0, QStringLiteral("Complemento:"), QStringLiteral("COMPLEMENTO"), 50, true, 0,
            3);
    addEdit(g, 3, 4, QStringLiteral("Bairro:"), QStringLiteral("BAIRRO"), 30, true);
    m_cidade = addEdit(g, 4, 0, QStringLiteral("Cidade:"), QStringLiteral("CIDADE"), 30, true);
    auto *cityButton = new QPushButton(QStringLiteral("..."));
    cityButton->setObjectName(QStringLiteral("bcidade"));
    cityButton->setFixedWidth(32);
    cityButton->setToolTip(QStringLiteral("Pesquisa o Municipio,IBGE"));
    // Keeps Enter from pressing this button when the window is a dialog, where push buttons are
    // otherwise auto-default.
    cityButton->setAutoDefault(false);
    connect(cityButton, &QPushButton::clicked, this, &Tfrmempresa::pesquisaCidade);
    g->addWidget(cityButton, 4, 2);
    addCombo(g, 4, 3, QStringLiteral("UF:"), QStringLiteral("UF"), places::stateList());
    addEdit(g, 4, 5, QStringLiteral("IBGE:"), QStringLiteral("IBGE"), 10, true);
    addEdit(g, 5, 0, QStringLiteral("Cód.Municipio:"), QStringLiteral("COD_MUNICIPIO_IBGE"), 10,
            false);
    addEdit(g, 5, 2, QStringLiteral("CEP:"), QStringLiteral("CEP"), 9, false, int(MaskKind::Cep));
    addEdit(g, 5, 4, QStringLiteral("Telefone:"), QStringLiteral("TELEFONE"), 25, false,
            int(MaskKind::Phone));
    addEdit(g, 6, 0, QStringLiteral("Fax:"), QStringLiteral("FAX"), 25, false,
            int(MaskKind::Phone));
    addEdit(g, 6, 2, QStringLiteral("Responsável:"), QStringLiteral("RESPONSAVEL"), 50, true, 0,
            3);
    addEdit(g, 7, 0, QStringLiteral("IE:"), QStringLiteral("IE"), 14, true);
    addEdit(g, 7, 2, QStringLiteral("IM:"), QStringLiteral("INSC_MUNICIPAL"), 20, true);
    addCombo(g, 7, 4, QStringLiteral("Atividade:"), QStringLiteral("ATIVIDADE"),
             {QStringLiteral("COMÉRCIO"), QStringLiteral("INDÚSTRIA"),
              QStringLiteral("DISTRIBUIDORA")});
    addEdit(g, 8, 0, QStringLiteral("CNAE:"), QStringLiteral("CNAE"), 10, false);
    m_cnpj = addEdit(g, 8, 2, QStringLiteral("CNPJ:"), QStringLiteral("CNPJ"), 25, true);
    // Leaving the field runs formatCnpj() through eventFilter().
    m_cnpj->installEventFilter(this);
    addEdit(g, 8, 4, QStringLiteral("E-Mail:"), QStringLiteral("EMAIL"), 60, false);
    g->addWidget(new QLabel(QStringLiteral("Abertura:")), 9, 0);
    auto *abertura = new ui::DateBox(QStringLiteral("Abertura:"));
    abertura->setObjectName(QStringLiteral("edata_abertura"));
    g->addWidget(abertura, 9, 1);
    ui::bindDateBox(abertura, dataset(), QStringLiteral("DATA_ABERTURA"));
    pageLayout->addWidget(dados);

    auto *lower = new QHBoxLayout;
    auto *sequencias = new QGroupBox(QStringLiteral("Sequências"), page);
    auto *s = new QGridLayout(sequencias);
    addEdit(s, 0, 0, QStringLiteral("Série NF:"), QStringLiteral("CONHECIMENTO"), 5, false);
    addEdit(s, 1, 0, QStringLiteral("Seq. NF:"), QStringLiteral("NOTAFISCAL"), 5, false);
    addEdit(s, 3, 0, QStringLiteral("Série CTe:"), QStringLiteral("SERIE_CTE"), 5, true);
    addEdit(s, 4, 0, QStringLiteral("Seq. CTe:"), QStringLiteral("SEQ_CTE"), 5, true);
    lower->addWidget(sequencias);

    auto *fiscal = new QGroupBox(QStringLiteral("Informações Fiscais"), page);
    auto *f = new QGridLayout(fiscal);
    f->addWidget(new QLabel(QStringLiteral("CRT")), 0, 0);
    m_crt = new QComboBox;
    m_crt->setObjectName(QStringLiteral("ecrt"));
    m_crt->addItems(kRegimes);
    // Adding items to an empty combo selects the first one; -1 undoes that, so no regime appears
    // chosen before a record is shown.
    m_crt->setCurrentIndex(-1);
    // This combo is not bound to the dataset: currentRecordChanged() fills it and crtChanged()
    // writes it back. activated comes only from the user's choice, so filling the combo from a
    // record does not write to that record.
    connect(m_crt, &QComboBox::activated, this, &Tfrmempresa::crtChanged);
    f->addWidget(m_crt, 0, 1, 1, 3);
    m_permiteCredito = new QCheckBox(QStringLiteral("Permite Crédito ICMS"));
    m_permiteCredito->setObjectName(QStringLiteral("epermite_credito"));
    // Starts disabled and is enabled only by crtChanged(), for a Simples regime. The check box
    // stores 1 or 0.
    m_permiteCredito->setEnabled(false);
    ui::bindCheckBox(m_permiteCredito, dataset(), QStringLiteral("PERMITE_CREDITO"), 1, 0);
    f->addWidget(m_permiteCredito, 1, 0, 1, 2);
    addCombo(f, 2, 0, QStringLiteral("Micro Empresa Estadual"), QStringLiteral("EMPRESA_ESTADUAL"),
             kNoYes);
    addCombo(f, 2, 2, QStringLiteral("Contribuinte de IPI"), QStringLiteral("CONTRIBUINTE_IPI"),
             kNoYes);
    addCombo(f, 3, 0, QStringLiteral("Optante pelo Simples"), QStringLiteral("OPTANTE_SIMPLES"),
             kNoYes);
    addCombo(f, 3, 2, QStringLiteral("Utiliza ECF "), QStringLiteral("ECF"), kNoYes);
    addCombo(f, 4, 0, QStringLiteral("Substituto Tributário"),
             QStringLiteral("SUBSTITUTO_TRIBUTARIO"), kNoYes);
    addCombo(f, 4, 2, QStringLiteral("Optante pelo Super Simples"),
             QStringLiteral("OPTANTE_SUPER_SIMPLES"), kNoYes);
    addEdit(f, 5, 0, QStringLiteral("Taxa de IPI %"), QStringLiteral("IPI"), 0, false);
    addEdit(f, 5, 2, QStringLiteral("Simples Nacional % "), QStringLiteral("ISS"), 0, false);
    addEdit(f, 6, 0, QStringLiteral("Taxa de PIS % / CST"), QStringLiteral("PIS"), 0, false);
    addEdit(f, 6, 2, QString(), QStringLiteral("CSTPIS"), 0, false);
    addEdit(f, 7, 0, QStringLiteral("Taxa de COFINS % / CST"), QStringLiteral("COFINS"), 0, false);
    addEdit(f, 7, 2, QString(), QStringLiteral("CSTCOFINS"), 0, false);
    lower->addWidget(fiscal, 1);

    auto *logoBox = new QGroupBox(QStringLiteral("Logo Empresa"), page);
    auto *l = new QVBoxLayout(logoBox);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("imglogo"));
    m_logo->setFixedSize(160, 120);
    m_logo->setScaledContents(true);
    m_logo->setFrameShape(QFrame::Box);
    l->addWidget(m_logo);
    auto *logoButtons = new QHBoxLayout;
    auto *incluir = new QPushButton(QStringLiteral("Incluir"));
    incluir->setObjectName(QStringLiteral("blogo_incluir"));
    incluir->setAutoDefault(false);
    connect(incluir, &QPushButton::clicked, this, [this] {
        const QString file = dialogs::openFile(QString(), QString(),
                                               QStringLiteral("PNG (*.png);;Bitmaps (*.bmp)"));
        // An empty path means that no file was chosen; the logo then stays as it was.
        if (!file.isEmpty())
            loadLogo(file);
    });
    auto *deletar = new QPushButton(QStringLiteral("Deletar"));
    deletar->setObjectName(QStringLiteral("blogo_deletar"));
    deletar->setAutoDefault(false);
    connect(deletar, &QPushButton::clicked, this, &Tfrmempresa::deleteLogo);
    logoButtons->addWidget(incluir);
    logoButtons->addWidget(deletar);
    l->addLayout(logoButtons);
    lower->addWidget(logoBox);
    pageLayout->addLayout(lower);
    pageLayout->addStretch();

    // Leaving the city empty while editing opens the city search, see eventFilter().
    m_cidade->installEventFilter(this);
    return page;
}

QWidget *Tfrmempresa::buildAccountantPage()
{
    using ui::MaskKind;
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *dados = new QGroupBox(QStringLiteral("Dados da Empresa"), page);
    auto *g = new QGridLayout(dados);
    addEdit(g, 0, 0, QStringLiteral("Nome:"), QStringLiteral("CONTADOR_NOME"), 60, true, 0, 3);
    addEdit(g, 1, 0, QStringLiteral("Endereço:"), QStringLiteral("CONTADOR_ENDERECO"), 60, true, 0,
            3);
    zeroFillOnLeave(
        addEdit(g, 1, 4, QStringLiteral("Número:"), QStringLiteral("CONTADOR_NUMERO"), 5, true));
    addEdit(g, 2, 0, QStringLiteral("Bairro:"), QStringLiteral("CONTADOR_BAIRRO"), 60, true);
    addEdit(g, 2, 2, QStringLiteral("Complemento:"), QStringLiteral("CONTADOR_COMPLEMENTO"), 60,
            true, 0, 3);
    addCombo(g, 3, 0, QStringLiteral("UF:"), QStringLiteral("CONTADOR_UF"), places::stateList());
    addEdit(g, 3, 2, QStringLiteral("IBGE:"), QStringLiteral("CONTADOR_COD_MUNICIPIO_IBGE"), 10,
            true);
    addEdit(g, 3, 4, QStringLiteral("Cód.Municipio:"), QStringLiteral("CONTADOR_COD_MUNICIPIO"),
            30, false);
    m_contadorCidade = addEdit(g, 4, 0, QStringLiteral("Cidade:"),
                               QStringLiteral("CONTADOR_CIDADE"), 40, true, 0, 3);
    auto *cityButton = new QPushButton(QStringLiteral("..."));
    cityButton->setObjectName(QStringLiteral("bcidade_contador"));
    cityButton->setFixedWidth(32);
    cityButton->setToolTip(QStringLiteral("Pesquisa o Municipio,IBGE"));
    cityButton->setAutoDefault(false);
    connect(cityButton, &QPushButton::clicked, this, &Tfrmempresa::pesquisaCidadeContador);
    g->addWidget(cityButton, 4, 4);
    addEdit(g, 5, 0, QStringLiteral("CEP:"), QStringLiteral("CONTADOR_CEP"), 9, false,
            int(MaskKind::Cep));
    addEdit(g, 5, 2, QStringLiteral("Telefone:"), QStringLiteral("CONTADOR_FONE"), 15, false,
            int(MaskKind::Phone));
    addEdit(g, 5, 4, QStringLiteral("Fax:"), QStringLiteral("CONTADOR_FAX"), 15, false,
            int(MaskKind::Phone));
    QLineEdit *email = addEdit(g, 6, 0, QStringLiteral("Email:"), QStringLiteral("CONTADOR_EMAIL"),
                               60, false, 0, 3);
    // textEdited is emitted for typing but not for setText(), so the correction does not call this
    // handler again. setText() moves the cursor to the end, hence the saved position: without it,
    // a capital typed in the middle of the address would make the next letter land at the end.
    connect(email, &QLineEdit::textEdited, email, [email](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int at = email->cursorPosition();
            email->setText(lower);
            email->setCursorPosition(at);
        }
    });
    addEdit(g, 7, 0, QStringLiteral("CRC:"), QStringLiteral("CONTADOR_CRC"), 15, true);
    addEdit(g, 7, 2, QStringLiteral("CPF:"), QStringLiteral("CONTADOR_CPF"), 20, true,
            int(MaskKind::Cpf));
    m_contadorCnpj = addEdit(g, 7, 4, QStringLiteral("CNPJ Escritório:"),
                             QStringLiteral("CONTADOR_CNPJ"), 25, true);
    m_contadorCnpj->installEventFilter(this);
    m_contadorCidade->installEventFilter(this);
    pageLayout->addWidget(dados);
    pageLayout->addStretch();
    return page;
}

// Registers the edit in the list that eventFilter() consults and installs the filter; one without
// the other would have no effect.
void Tfrmempresa::zeroFillOnLeave(QLineEdit *edit)
{
    m_zeroFilled << edit;
    edit->installEventFilter(this);
}

// Acts on FocusOut alone, and one branch at most runs for each event. The zero-filled edits are
// tested first, so an edit in that list never reaches the later branches. The event is passed on
// to the base window in every case, since the edit and the base still need it.
bool Tfrmempresa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && m_zeroFilled.contains(edit)) {
            edit->setText(frame::zerarcodigo(edit->text(), 5));
        } else if (edit == m_contadorCnpj) {
            leaveContadorCnpj();
        } else if (edit == m_cnpj) {
            // The search opens by itself only while a record is being edited and the city is
            // empty. Without the first test, merely moving through the fields of a record without
            // a city would open the dialog.
            formatCnpj();
        } else if (isEditing() && edit && edit->text().isEmpty()
                   && (edit == m_cidade || edit == m_contadorCidade)) {
            citySearch(edit == m_contadorCidade);
        }
    }
    return ui::RegisterWindow::eventFilter(watched, event);
}

void Tfrmempresa::formatCnpj()
{
    // A valid CNPJ typed as digits is kept as printed documents show it; the branch
    // database's file name counts its digits alone.
    const QString text = m_cnpj->text().trimmed();
    // A text that already has a slash counts as formatted and is left alone, so calling this twice
    // changes nothing more. An invalid number stays as typed, for validate() to refuse.
    if (isEditing() && !text.contains(QLatin1Char('/')) && validators::TestaCnpj(text))
        m_cnpj->setText(ui::formatOnLeave(ui::MaskKind::Cnpj, text));
}

// An empty CNPJ is accepted, and nothing is checked outside editing, so the user can always move
// through a record being viewed. An invalid one gives a warning and takes the focus back; a valid
// one without a slash is formatted.
bool Tfrmempresa::leaveContadorCnpj()
{
    const QString text = m_contadorCnpj->text();
    if (!isEditing() || text.isEmpty())
        return true;
    if (!validators::TestaCnpj(text)) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("CNPJ Inválido!"));
        m_contadorCnpj->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!text.contains(QLatin1Char('/')))
        m_contadorCnpj->setText(ui::formatOnLeave(ui::MaskKind::Cnpj, text));
    return true;
}

// Switches to the directory first when there are several stores, then opens the issuer and the
// companies anew. If the switch fails, the error is shown and the window still opens its queries
// on the connection it has. The issuer is opened before showLogo(), which reads the logo from it.
void Tfrmempresa::openDataset()
{
    // The first test is for an empty function, which would throw when called.
    if (m_register->mode().isMultiStore && m_register->mode().isMultiStore()) {
        try {
            m_switch.toDirectory();
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    m_modulo.qremitente->close();
    m_modulo.qremitente->setSql(QStringLiteral("select * from c999999"));
    m_modulo.qremitente->open();
    db::Dataset &filial = dataset();
    filial.close();
    filial.setSql(QStringLiteral("select * from c000004 order by codigo"));
    filial.open();
    filial.first();
    showLogo();
}

// Fills in the values a new row starts with. The dataset must already be in insert mode, since the
// values go straight into its current row.
void Tfrmempresa::newRecord()
{
    db::Dataset &filial = dataset();
    filial.field(QStringLiteral("TIPO")).setValue(1);
    for (const char *flag : kNoFlags)
        filial.field(QString::fromLatin1(flag)).setValue(QStringLiteral("N"));
    filial.field(QStringLiteral("IPI")).setValue(0);
    filial.field(QStringLiteral("ISS")).setValue(0);
    // Both are required by the table: the first company is the main one. The path is an
    // empty text, not a null one, which MariaDB's driver would store as NULL.
    const int companies
        = db::scalar(m_modulo.Conexao, QStringLiteral("select count(*) from c000004")).toInt();
    // Not every database is assumed to have these two columns; they are set only where the query
    // returns them.
    if (filial.hasField(QStringLiteral("COD_EMP")))
        filial.field(QStringLiteral("COD_EMP")).setValue(companies == 0 ? 1 : 0);
    if (filial.hasField(QStringLiteral("CAMINHO_BANCO")))
        filial.field(QStringLiteral("CAMINHO_BANCO")).setValue(QStringLiteral(""));
}

bool Tfrmempresa::validate()
{
    // A save can be asked for while the cursor is still in the CNPJ field, before any FocusOut;
    // formatting here covers that case.
    formatCnpj();
    if (dataset().field(QStringLiteral("FILIAL")).asString().trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"),
                         QStringLiteral("Favor informar um nome válido para esta empresa!"));
        // The page is changed before the focus is set: the user may be on the accountant's page,
        // where the name field is not visible.
        m_pages->setCurrentIndex(0);
        m_nome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The company's own CNPJ goes on every note and file it issues: a wrong check digit is
    // refused as the customer and supplier registers refuse it.
    const QString cnpj = m_cnpj->text().trimmed();
    // A company without a CNPJ is accepted; only a number that was filled in has to be valid.
    if (!cnpj.isEmpty() && !validators::TestaCnpj(cnpj)) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("CNPJ Inválido!"));
        m_pages->setCurrentIndex(0);
        m_cnpj->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The accountant's postcode is checked only once the company's own has been accepted, so one
    // save attempt reports at most one of them.
    return lookups::cepAccepted(findChild<QLineEdit *>(QStringLiteral("ecep")))
           && lookups::cepAccepted(findChild<QLineEdit *>(QStringLiteral("econtador_cep")));
}

// Both Saved and BranchCreated count as success for the base window; only NotSaved makes it treat
// the row as still pending.
bool Tfrmempresa::saveRecord()
{
    // The issuer row and a new company's own database are CompanyRegister's units of work.
    return m_register->save() != CompanyRegister::Result::NotSaved;
}

// Closes and reopens the issuer query to read the row again, then refreshes the values taken from
// it. This happens after the save, so an error is only shown and cannot undo what was stored. Page
// and focus are set in either case.
void Tfrmempresa::afterSaved(bool)
{
    // The next receipt prints the company just saved, not only after the next start.
    try {
        db::Dataset &issuer = *m_modulo.qremitente;
        issuer.close();
        issuer.open();
        issuer.first();
        frame::refreshIssuerGlobals(m_modulo);
    } catch (const kd::Error &error) {
        // Saved all the same; the user must know the issuer shown elsewhere is not read.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_pages->setCurrentIndex(0);
    if (QPushButton *change = button(QStringLiteral("balterar")))
        change->setFocus(Qt::OtherFocusReason);
}

QString Tfrmempresa::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir EMPRESA");
}

// The search dialog leaves the chosen code in loc_retorno1. An empty one means that nothing was
// chosen, and the current record stays.
void Tfrmempresa::locate()
{
    lookups::Tfrmxloc_empresa search(m_modulo, this);
    search.exec();
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

QWidget *Tfrmempresa::firstField() const
{
    return m_nome;
}

void Tfrmempresa::modeChanged(Mode mode)
{
    // Browse follows a cancelled edit as well as a save. Dropping the pending logo keeps a picture
    // chosen for one record from being written by the next save, and showLogo() puts the stored
    // one back on screen.
    if (mode == Mode::Browse) {
        m_register->clearPendingLogo();
        m_permiteCredito->setEnabled(false);
        m_pages->setCurrentIndex(0);
        showLogo();
    }
}

// Turns the stored CRT into a position in kRegimes: "3" selects index 2. An empty, non-numeric or
// out-of-range value, such as "0" or "4", gives -1 and shows no regime, as do a closed and an
// empty dataset.
void Tfrmempresa::currentRecordChanged()
{
    const QString crt = dataset().isOpen() && !dataset().isEmpty()
                            ? dataset().field(QStringLiteral("CRT")).asString()
                            : QString();
    const int index = crt.isEmpty() ? -1 : crt.toInt() - 1;
    m_crt->setCurrentIndex(index >= 0 && index < kRegimes.size() ? index : -1);
}

void Tfrmempresa::crtChanged(int index)
{
    // Outside editing the choice is ignored, since the dataset accepts no values then.
    if (!dataset().isEditing() || index < 0 || index >= kRegimes.size())
        return;
    dataset().field(QStringLiteral("CRT")).setValue(QString::number(index + 1));
    // Needed when this is called directly with an index instead of by the combo's own signal,
    // after which the combo is already there.
    if (m_crt->currentIndex() != index)
        m_crt->setCurrentIndex(index);
    // Indexes 0 and 1 are the two Simples regimes: they set OPTANTE_SIMPLES to "S" and allow the
    // ICMS credit box. Index 2, the normal regime, sets "N" and disables the box.
    const bool simples = index < 2;
    dataset()
        .field(QStringLiteral("OPTANTE_SIMPLES"))
        .setValue(simples ? QStringLiteral("S") : QStringLiteral("N"));
    m_permiteCredito->setEnabled(simples);
}

void Tfrmempresa::pesquisaCidade()
{
    citySearch(false);
}

void Tfrmempresa::pesquisaCidadeContador()
{
    citySearch(true);
}

// Serves both pages: runs the city dialog and copies its results into the company's or the
// accountant's columns. The dialog returns through the data module, so its values can still be
// read after the inner block has destroyed it.
void Tfrmempresa::citySearch(bool accountant)
{
    m_modulo.loc_sql.clear();
    {
        lookups::Tfrmxloc_cidade search(m_modulo, this);
        search.exec();
    }
    // The search can also be opened by the button while a record is only being viewed; its result
    // is then discarded.
    if (m_modulo.loc_retorno1.isEmpty() || !dataset().isEditing())
        return;
    db::Dataset &row = dataset();
    auto set = [&row](const char *field, const QString &value) {
        row.field(QString::fromLatin1(field)).setValue(value);
    };
    if (accountant) {
        set("CONTADOR_COD_MUNICIPIO", m_modulo.loc_retorno6);
        set("CONTADOR_COD_MUNICIPIO_IBGE", m_modulo.loc_retorno5);
        set("CONTADOR_CIDADE", m_modulo.loc_retorno2);
        set("CONTADOR_UF", m_modulo.loc_retorno3);
        // The dialog took the focus away; it goes back to the city field of the page the search
        // was opened from.
        m_contadorCidade->setFocus(Qt::OtherFocusReason);
    } else {
        set("COD_MUNICIPIO_IBGE", m_modulo.loc_retorno6);
        set("IBGE", m_modulo.loc_retorno5);
        set("CIDADE", m_modulo.loc_retorno2);
        set("UF", m_modulo.loc_retorno3);
        m_cidade->setFocus(Qt::OtherFocusReason);
    }
}

// Hands the file's bytes over unchanged and shows a preview; nothing reaches the database before
// the next save. If the file cannot be opened, both the picture and a logo already pending stay as
// they are.
void Tfrmempresa::loadLogo(const QString &file)
{
    QFile picture(file);
    if (!picture.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = picture.readAll();
    m_register->setPendingLogo(bytes);
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    m_logo->setPixmap(pixmap);
}

void Tfrmempresa::deleteLogo()
{
    // A null value is still a pending logo and asks for removal, whereas clearPendingLogo() leaves
    // nothing pending at all. The explicit type keeps the null one of bytes.
    m_register->setPendingLogo(QVariant(QMetaType::fromType<QByteArray>()));
    m_logo->clear();
}

void Tfrmempresa::showLogo()
{
    // Cleared first, so a closed or empty issuer, a missing logo or bytes that are no readable
    // picture leave the frame blank instead of showing the previous image.
    m_logo->clear();
    db::Dataset &issuer = *m_modulo.qremitente;
    if (!issuer.isOpen() || issuer.isEmpty())
        return;
    // The logo comes from the issuer row, not from the company selected in qrFilial, so moving
    // between companies does not change it.
    const QByteArray bytes = issuer.field(QStringLiteral("LOGO")).value().toByteArray();
    QPixmap pixmap;
    if (!bytes.isEmpty() && pixmap.loadFromData(bytes))
        m_logo->setPixmap(pixmap);
}

} // namespace kd::companies
