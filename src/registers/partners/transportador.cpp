/*
 * Runs the carrier's card: builds its boxes over the data module's dataset, applies the field
 * rules as the focus moves and checks the card before it is saved. The boxes are bound to dataset
 * columns, and eventFilter() sees them lose the focus, runs the rule of the field and, where the
 * city is still empty, may open the city search. Searches and lists are opened by class name
 * through the form registry, and their outcome comes back in the data module's loc_retorno
 * members. Two flags carry state between methods: m_leaving keeps the focus changes of a running
 * rule from starting another, and m_keepCode tells the base window not to give back the code of an
 * abandoned inclusion.
 */
#include "registers/partners/transportador.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"
#include "registers/lookups/postcodecheck.h"
#include "registers/partners/funcionario_campos.h"
#include "registers/partners/partnerchecks.h"
#include "registers/places/states.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace kd::partners {

namespace {

// Offered for the plate's state alone, in this order; the state of the address takes its list from
// places::stateList().
const QStringList kPlateStates = {
    QStringLiteral("SP"), QStringLiteral("MG"), QStringLiteral("RJ"), QStringLiteral("RS"),
    QStringLiteral("SC"), QStringLiteral("PR"), QStringLiteral("ES"), QStringLiteral("DF"),
    QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("GO"), QStringLiteral("TO"),
    QStringLiteral("BA"), QStringLiteral("SE"), QStringLiteral("AL"), QStringLiteral("PB"),
    QStringLiteral("PE"), QStringLiteral("MA"), QStringLiteral("RN"), QStringLiteral("CE"),
    QStringLiteral("PI"), QStringLiteral("PA"), QStringLiteral("AM"), QStringLiteral("AP"),
    QStringLiteral("FN"), QStringLiteral("AC"), QStringLiteral("RR"), QStringLiteral("RO"),
    QStringLiteral("EX")};

// Leaving one of these with no city opens the city search.
const char *const kCityCheckedFields[] = {"NOME", "ENDERECO", "BAIRRO",  "CIDADE",
                                          "RG",   "PLACA",    "OBS1",    "OBS2",
                                          "OBS3", "UF",       "UFPLACA", "ANTT"};

bool isCarrierLeaving(QEvent *event)
{
    // Other event types are turned away before the cast below, which holds for focus events only.
    if (event->type() != QEvent::FocusOut)
        return false;
    // Focus taken by a message or a look-up is not the user leaving the field.
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

Tfrmtransportador::Tfrmtransportador(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                     ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrtransportador")),
                         QStringLiteral("Transportadora"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
{
    setObjectName(QStringLiteral("frmtransportador"));
    setWindowTitle(QStringLiteral("TRANSPORTADOR | Ficha de Cadastro"));
    setWindowFlag(Qt::FramelessWindowHint);
    // Built before buildWindow(), whose edits all come from it.
    m_factory = std::make_unique<ui::FieldFactory>(dataset());
    buildWindow();
    resize(760, 520);

    // The carriers' TXT files for the outside NF-e program; the exporter is registered by
    // name, since it lives above the registers.
    const auto addExport = [this](const QString &name, const QString &caption,
                                  const QString &className) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, className] {
            // Nothing is opened while a card is being edited, so an export does not start in the
            // middle of unsaved changes.
            if (!isEditing())
                open(className);
        });
        if (browseMenu())
            browseMenu()->addAction(action);
        // Added to the window itself as well, so the action is on it even when there is no browse
        // menu.
        QWidget::addAction(action);
    };
    addExport(QStringLiteral("NFeExportarTransportadorSelecionado1"),
              QStringLiteral("NFe - Exportar Transportador Selecionado"),
              QStringLiteral("Tfrmnfe_exporta_transportador"));
    addExport(QStringLiteral("NFeExportartodososTransportadores1"),
              QStringLiteral("NFe - Exportar todos os Transportadores"),
              QStringLiteral("Tfrmnfe_exporta_transportadores"));
}

// The children are deleted by the QWidget destructor, which runs after this class's members are
// gone, so their signals have to be blocked here.
Tfrmtransportador::~Tfrmtransportador()
{
    // Nothing the children say while they go may reach this half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
}

// Lays the card out on a grid of six columns, with row counting down the lines. A box takes part
// in the leaving rules only when this window is installed as its event filter, and in the city
// check only when it is also in m_fields under its column name.
void Tfrmtransportador::buildWindow()
{
    // Each field from its row; the window places it and its caption itself.
    const auto addEdit = [this](QWidget *parent, const QString &column, int length,
                                bool upper = true) {
        // The filter and the entry in m_fields are made here for all the line edits at once; the
        // boxes built by hand below need both steps of their own.
        QLineEdit *edit = m_factory->edit(parent, cardFieldRow(column, length, upper));
        edit->installEventFilter(this);
        m_fields.insert(column, edit);
        return edit;
    };
    auto *grid = new QGridLayout(pficha());
    auto *title = new QLabel(QStringLiteral("TRANSPORTADOR | Ficha de Cadastro"), pficha());
    title->setObjectName(QStringLiteral("ltitulo"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 6);

    int row = 1;
    // A name is set just for the labels that are given one.
    auto label = [this](const QString &text, const QString &name = {}) {
        auto *l = new QLabel(text, pficha());
        if (!name.isEmpty())
            l->setObjectName(name);
        return l;
    };

    auto *ecodigo = new QLineEdit(pficha());
    ecodigo->setObjectName(QStringLiteral("ecodigo"));
    // The code comes from the counter and not from the clerk, so the box is read-only, takes no
    // focus and has no leaving rule.
    ecodigo->setReadOnly(true);
    ecodigo->setFocusPolicy(Qt::NoFocus);
    ui::bindLineEdit(ecodigo, dataset(), QStringLiteral("CODIGO"));
    grid->addWidget(label(QStringLiteral("Código:")), row, 0);
    grid->addWidget(ecodigo, row, 1);
    m_etipo = addEdit(pficha(), QStringLiteral("TIPO"), 1, false);
    // Digits are all the box lets in; sairTipo() narrows them to 1 and 2.
    ui::makeDigitsOnly(m_etipo);
    m_etipo->setMaximumWidth(40);
    grid->addWidget(label(QStringLiteral("Tipo:")), row, 2);
    auto *tipo = new QHBoxLayout;
    tipo->addWidget(m_etipo);
    tipo->addWidget(label(QStringLiteral("1 - Motorista"), QStringLiteral("ltipo1")));
    tipo->addWidget(label(QStringLiteral("2 - Transportador"), QStringLiteral("ltipo2")));
    tipo->addStretch();
    grid->addLayout(tipo, row, 3, 1, 3);

    ++row;
    m_enome = addEdit(pficha(), QStringLiteral("NOME"), 80);
    grid->addWidget(label(QStringLiteral("Nome:")), row, 0);
    grid->addWidget(m_enome, row, 1, 1, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("Endereço:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("ENDERECO"), 80), row, 1, 1, 3);
    m_enumero = addEdit(pficha(), QStringLiteral("NUMERO"), 5, false);
    ui::makeDigitsOnly(m_enumero);
    grid->addWidget(label(QStringLiteral("Número:")), row, 4);
    grid->addWidget(m_enumero, row, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("Bairro:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("BAIRRO"), 30), row, 1);
    m_ecidade = addEdit(pficha(), QStringLiteral("CIDADE"), 40);
    grid->addWidget(label(QStringLiteral("Cidade:")), row, 2);
    auto *cidade = new QHBoxLayout;
    cidade->addWidget(m_ecidade, 1);
    m_bcidade = new QPushButton(QStringLiteral("..."), pficha());
    m_bcidade->setObjectName(QStringLiteral("bcidade"));
    m_bcidade->setAutoDefault(false);
    // Without a focus policy a click leaves the focus where it was: no field is left, and
    // pesquisarCidade() finds the field the clerk was typing in and can return to it.
    m_bcidade->setFocusPolicy(Qt::NoFocus);
    m_bcidade->setToolTip(QStringLiteral("Pesquisa o Municipio,IBGE"));
    connect(m_bcidade, &QPushButton::clicked, this, &Tfrmtransportador::pesquisarCidade);
    cidade->addWidget(m_bcidade);
    grid->addLayout(cidade, row, 3);
    auto *euf = new QComboBox(pficha());
    euf->setObjectName(QStringLiteral("euf"));
    euf->addItems(places::stateList());
    ui::bindComboBoxText(euf, dataset(), QStringLiteral("UF"));
    // This box does not come from addEdit(), so it is watched and entered in m_fields here;
    // otherwise leaving it with no city would go unnoticed.
    euf->installEventFilter(this);
    m_fields.insert(QStringLiteral("UF"), euf);
    grid->addWidget(label(QStringLiteral("UF:")), row, 4);
    grid->addWidget(euf, row, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("CEP:")), row, 0);
    QLineEdit *cep = addEdit(pficha(), QStringLiteral("CEP"), 10, false);
    ui::makeDigitsOnly(cep);
    grid->addWidget(cep, row, 1);
    grid->addWidget(label(QStringLiteral("Telefone:")), row, 2);
    grid->addWidget(addEdit(pficha(), QStringLiteral("TELEFONE"), 13, false), row, 3);
    grid->addWidget(label(QStringLiteral("Celular:")), row, 4);
    grid->addWidget(addEdit(pficha(), QStringLiteral("CELULAR"), 13, false), row, 5);

    ++row;
    // Kept as a member, like the label of the RG field, because both captions change with the
    // carrier's type. They start with the driver's wording.
    m_lcpf = label(QStringLiteral("CPF"), QStringLiteral("lcpf"));
    m_ecpf = addEdit(pficha(), QStringLiteral("CPF"), 25, false);
    grid->addWidget(m_lcpf, row, 0);
    grid->addWidget(m_ecpf, row, 1);
    m_lrg = label(QStringLiteral("C.IDENTID.:"), QStringLiteral("lrg"));
    grid->addWidget(m_lrg, row, 2);
    grid->addWidget(addEdit(pficha(), QStringLiteral("RG"), 25), row, 3);
    grid->addWidget(label(QStringLiteral("ANTT:")), row, 4);
    grid->addWidget(addEdit(pficha(), QStringLiteral("ANTT"), 10), row, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("Placa:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("PLACA"), 10), row, 1);
    auto *eufplaca = new QComboBox(pficha());
    eufplaca->setObjectName(QStringLiteral("eufplaca"));
    eufplaca->addItems(kPlateStates);
    ui::bindComboBoxText(eufplaca, dataset(), QStringLiteral("UFPLACA"));
    eufplaca->installEventFilter(this);
    m_fields.insert(QStringLiteral("UFPLACA"), eufplaca);
    grid->addWidget(label(QStringLiteral("UF Placa:")), row, 2);
    grid->addWidget(eufplaca, row, 3);
    // The one date box; this window refuses what is no date when it is left.
    m_edata = new ui::DateBox(QStringLiteral("Data Cadastro:"), pficha());
    m_edata->setObjectName(QStringLiteral("edata"));
    ui::bindDateBox(m_edata, dataset(), QStringLiteral("DATA"), ui::DateRefusal::ByWindow);
    // Watched for both directions: leaving runs sairData(), entering fills in today's date for a
    // new carrier.
    m_edata->installEventFilter(this);
    m_fields.insert(QStringLiteral("DATA"), m_edata);
    grid->addWidget(label(QStringLiteral("Data Cadastro:")), row, 4);
    grid->addWidget(m_edata, row, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("Observações:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("OBS1"), 80), row, 1, 1, 5);
    ++row;
    grid->addWidget(addEdit(pficha(), QStringLiteral("OBS2"), 80), row, 1, 1, 5);
    ++row;
    m_eobs3 = addEdit(pficha(), QStringLiteral("OBS3"), 80);
    grid->addWidget(m_eobs3, row, 1, 1, 5);
    // The empty row below the last field takes the spare height, so the fields stay together at
    // the top.
    grid->setRowStretch(row + 1, 1);

    setEnterTarget(m_eobs3, button(QStringLiteral("bgravar")));
}

void Tfrmtransportador::open(const QString &className)
{
    if (m_forms)
        m_forms->open(className, this);
}

void Tfrmtransportador::openDataset()
{
    // The dataset belongs to the data module and may hold another statement, so it is closed and
    // given this one before it is opened, then placed on the first carrier in code order.
    db::Dataset &carriers = dataset();
    carriers.close();
    carriers.setSql(QStringLiteral("select * from c000010 order by CODIGO"));
    carriers.open();
    carriers.first();
}

QWidget *Tfrmtransportador::firstField() const
{
    // The type decides the captions and whether the document is checked as a CPF or a CNPJ, so the
    // entry starts there.
    return m_etipo;
}

void Tfrmtransportador::currentRecordChanged()
{
    // During editing the captions follow what is typed, through sairTipo(), and are not set from
    // the stored record.
    if (!isEditing())
        browseCaptions();
}

void Tfrmtransportador::browseCaptions()
{
    // The type is read only when there is a row to read it from. Just 2 gives the company
    // captions; 1, any other value or an empty table gives those of a driver.
    const bool company = dataset().isOpen() && !dataset().isEmpty()
                         && dataset().field(QStringLiteral("TIPO")).asInt() == 2;
    m_lrg->setText(company ? QStringLiteral("INSC.EST.:") : QStringLiteral("C.IDENTID.:"));
    m_lcpf->setText(company ? QStringLiteral("CNPJ:") : QStringLiteral("CPF"));
}

// --- saving and deleting ---------------------------------------------------------------

bool Tfrmtransportador::validate()
{
    // A name made only of spaces counts as missing. The checks run in order and the first refusal
    // ends the save, with its own message already shown.
    if (m_enome->text().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar um nome válido para este transportador!"));
        m_enome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Saving from the keyboard leaves the field with the focus first.
    for (ui::MaskedEdit *edit : pficha()->findChildren<ui::MaskedEdit *>())
        edit->applyMask();
    // The number is put in its stored form when it is left. A save from the keyboard can begin
    // with the focus still in it, so the same step is run here.
    if (m_enumero->hasFocus())
        sairNumero();
    // A bad date has by now shown its message and taken the focus back, so all that is left is to
    // stop the save.
    if (!sairData())
        return false;
    return lookups::cepAccepted(findChild<QLineEdit *>(QStringLiteral("ecep")));
}

// Kinds 1, 2 and 3 are inclusion, change and deletion; another kind gives an empty text. The name
// is read from the current row, so the text of a deletion has to be fetched while the row is still
// there.
QString Tfrmtransportador::userLogText(int kind) const
{
    const QString name = dataset().field(QStringLiteral("NOME")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Transportadoras - ") + name;
    case 2:
        return QStringLiteral("Alterou Transportadoras - ") + name;
    case 3:
        return QStringLiteral("Excluiu Transportador - ") + name;
    default:
        return {};
    }
}

QString Tfrmtransportador::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir transportador");
}

void Tfrmtransportador::locate()
{
    // Emptied first, because the code left by an earlier search would otherwise be taken for a
    // choice. When the search gives none, or there is no registry, it stays empty and the window
    // keeps its record.
    m_modulo.loc_retorno1.clear();
    open(QStringLiteral("Tfrmxloc_transportador"));
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

void Tfrmtransportador::reports()
{
    open(QStringLiteral("Tfrmlista_transportador2"));
}

// --- field rules -----------------------------------------------------------------------

bool Tfrmtransportador::eventFilter(QObject *watched, QEvent *event)
{
    // The rules show messages and move the focus, which makes fields lose the focus again. Those
    // inner events find m_leaving raised and run no rule, so one departure gives one message.
    if (isEditing() && !m_leaving && isCarrierLeaving(event)) {
        m_leaving = true;
        // Set when a rule has refused and put the focus back. The city search is then skipped,
        // since the field has not really been left.
        bool stays = false;
        if (watched == m_etipo)
            stays = !sairTipo();
        else if (watched == m_ecpf)
            stays = !sairDocumento();
        else if (watched == m_edata)
            stays = !sairData();
        else if (watched == m_enumero)
            sairNumero();
        if (!stays && isEditing() && m_ecidade->text().isEmpty()) {
            // Leaving NOME with an empty city opens the search, while leaving CEP or TELEFONE does
            // not, as they are not in the list. A column with no entry in m_fields gives null,
            // which matches no watched object.
            for (const char *field : kCityCheckedFields) {
                if (watched == m_fields.value(QString::fromLatin1(field))) {
                    pesquisarCidade();
                    break;
                }
            }
        }
        m_leaving = false;
    }
    // Entering the date of a new carrier sets it to today, unless one was typed: the focus
    // put back by a refusal, or a date entered again, keeps it.
    if (event->type() == QEvent::FocusIn && watched == m_edata && isEditing() && !m_leaving
        && dataset().state() == db::DatasetState::Insert) {
        // Only an inclusion gets here, so an older carrier without a date keeps its blank. The
        // value goes to the dataset field, and the null time makes it today at midnight.
        db::Field data = dataset().field(QStringLiteral("DATA"));
        if (data.isNull())
            data.setValue(QDateTime(QDate::currentDate(), QTime()));
    }
    // The event goes on to the base class in all cases, so the rules above never swallow it.
    return RegisterWindow::eventFilter(watched, event);
}

// Fits the two captions to the type in the box, which may not have reached the dataset yet. An
// empty box is refused like any other text that is not 1 or 2; surrounding spaces are ignored.
bool Tfrmtransportador::sairTipo()
{
    if (!isEditing())
        return true;
    const QString tipo = m_etipo->text().trimmed();
    if (tipo == QLatin1String("1")) {
        m_lrg->setText(QStringLiteral("RG:"));
        m_lcpf->setText(QStringLiteral("CPF"));
        return true;
    }
    if (tipo == QLatin1String("2")) {
        m_lrg->setText(QStringLiteral("Insc.Est.:"));
        m_lcpf->setText(QStringLiteral("CNPJ:"));
        return true;
    }
    dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("Favor digitar 1 ou 2!"));
    m_etipo->setFocus(Qt::OtherFocusReason);
    return false;
}

// Two steps: for a new carrier, a search for another one with the same document, then the check of
// the document itself, which also runs on a change. An empty document passes both.
bool Tfrmtransportador::sairDocumento()
{
    if (!isEditing())
        return true;
    const QString texto = m_ecpf->text();
    if (texto.isEmpty())
        return true;
    // Any type but 1, an empty one included, has the document treated as a CNPJ.
    const bool driver = m_etipo->text().trimmed() == QLatin1String("1");
    if (dataset().state() == db::DatasetState::Insert) {
        // The stored form is the formatted one, so a typed text is sought in both forms.
        const QString formatted = ui::formatOnLeave(
            driver ? ui::MaskKind::Cpf : ui::MaskKind::Cnpj, texto);
        QString existing;
        try {
            // An empty result means that no other carrier was found. This search runs for
            // inclusions alone, since a carrier being changed would find its own record.
            existing = db::scalar(m_modulo.Conexao,
                                  QStringLiteral("select codigo from c000010 where cpf = ? or "
                                                 "cpf = ?"),
                                  {texto, formatted})
                           .toString();
        } catch (const db::Error &error) {
            // A failed search is shown and lets the focus go; the check of the document further
            // down is not reached.
            dialogs::error(QStringLiteral("Erro"), error.text());
            return true;
        }
        if (!existing.isEmpty()) {
            // No is passed as the default answer, so giving up the card takes a deliberate Yes.
            const dialogs::Button answer = dialogs::message(
                dialogs::Icon::Question, QStringLiteral("Atenção"),
                QStringLiteral("Existe um transportador cadastrado com este CNPJ/CPF! Deseja "
                               "cancelar esta ficha de cadastro e ir até a ficha deste "
                               "transportador?"),
                dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No);
            if (answer == dialogs::Button::Yes) {
                // The code of the abandoned inclusion is not given back.
                m_keepCode = true;
                // givesCodeBack() reads the flag while the inclusion is being cancelled, so it is
                // raised before this call and lowered straight after. Left raised, it would also
                // keep the codes of later cancelled inclusions.
                cancelar();
                m_keepCode = false;
                // The inclusion has to be over before the window moves to the carrier found, and
                // the move has to come before alterar(), which opens the current record for
                // editing.
                locateCode(existing);
                alterar();
                return true;
            }
            // The box is emptied as well as refused: the clerk can type another document or leave
            // it blank, which passes on the next departure.
            m_ecpf->clear();
            m_ecpf->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // The second argument is true for a company. The result carries both the verdict and the text
    // to keep in the box.
    const PartnerDocument documento = PartnerChecks::document(texto, !driver);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(),
                         driver ? QStringLiteral("CPF Inválido!")
                                : QStringLiteral("CNPJ Inválido!"));
        m_ecpf->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The box is written only when the checked text differs from the typed one, so an unchanged
    // document causes no needless change.
    if (documento.texto != texto)
        m_ecpf->setText(documento.texto);
    return true;
}

// A blank date passes. False keeps the focus in the box when it is left, and stops the save when
// validate() asks.
bool Tfrmtransportador::sairData()
{
    // What is read is written by the box's binding as it is left.
    if (!isEditing() || m_edata->isDateOrBlank())
        return true;
    dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("Data Inválida"));
    m_edata->setFocus(Qt::OtherFocusReason);
    return false;
}

// Rewrites the number and never refuses it, so it returns nothing and the focus always moves on.
void Tfrmtransportador::sairNumero()
{
    if (!isEditing())
        return;
    const QString numero = frame::zerarcodigo(m_enumero->text().trimmed(), 5);
    // Set only when it differs, so passing through a number already in its stored form changes
    // nothing.
    if (numero != m_enumero->text())
        m_enumero->setText(numero);
}

// Reached from the button and from eventFilter() when a listed field is left with no city. It acts
// only during editing, because it writes to the record.
void Tfrmtransportador::pesquisarCidade()
{
    if (!isEditing() || !m_forms)
        return;
    m_modulo.loc_sql.clear();
    // The search opens as a field is left: the typing goes on where the clerk was going,
    // never into the city that was just filled.
    const QPointer<QWidget> typingIn = QApplication::focusWidget();
    // When open() returns false nothing is copied and the record keeps its city. This differs from
    // a search that was opened and then abandoned, whose emptied results are copied.
    if (!m_forms->open(QStringLiteral("Tfrmxloc_cidade"), this))
        return;
    // Copied whatever the outcome: Esc in the search empties the four fields.
    db::Dataset &ds = dataset();
    // The values go to the dataset and not to the boxes: the two IBGE columns have no box on this
    // card, while CIDADE and UF show through their bindings. The four are written together so that
    // the codes match the city shown.
    ds.field(QStringLiteral("COD_MUNICIPIO_IBGE")).setValue(m_modulo.loc_retorno6);
    ds.field(QStringLiteral("IBGE")).setValue(m_modulo.loc_retorno5);
    ds.field(QStringLiteral("CIDADE")).setValue(m_modulo.loc_retorno2);
    ds.field(QStringLiteral("UF")).setValue(m_modulo.loc_retorno3);
    // The pointer turns null if the widget was destroyed during the search. Focus that was in
    // another window, or in a box now disabled, is not put back.
    if (typingIn && typingIn->window() == this && typingIn->isEnabled())
        typingIn->setFocus(Qt::OtherFocusReason);
}

} // namespace kd::partners
