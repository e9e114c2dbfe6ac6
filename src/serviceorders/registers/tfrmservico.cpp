/*
 * Edits services on the qrservico dataset, with qrgrupo_servico beside it to turn a CODGRUPO into
 * a name. The constructor builds the boxes and wires keys and focus checks; openDataset then loads
 * both tables, groups first, so that showGroupName can name the group of the first service. Input
 * is checked at two moments: eventFilter looks at the boxes as the focus leaves them, and validate
 * looks at the dataset's fields. Both report through refuse, whose flag keeps one refusal from
 * setting off another. The search hands its code back through the module's loc_retorno1.
 */
#include "serviceorders/registers/tfrmservico.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "serviceorders/registers/registertitle.h"
#include "serviceorders/registers/serviceuse.h"
#include "serviceorders/registers/tfrmloc_grupo_servico.h"
#include "serviceorders/registers/tfrmxloc_servico.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QVBoxLayout>

namespace kd::serviceorders {

Tfrmservico::Tfrmservico(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                         ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrservico")),
                         QStringLiteral("servico"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
{
    setObjectName(QStringLiteral("Tfrmservico"));
    // The window title alone depends on ramo_loja; the title line inside the panel is the same for
    // every value.
    setWindowTitle(modulo.ramo_loja == 5 ? QStringLiteral("Serviços")
                                         : QStringLiteral("SERVIÇOS | Ficha de Cadastro"));
    auto *layout = new QVBoxLayout(pficha());
    addRegisterTitle(pficha(), QStringLiteral("SERVIÇOS | Ficha de Cadastro"));

    using ui::FieldKind;
    using ui::TextCase;
    ui::FieldFactory fields(dataset());
    auto *main = new QWidget(pficha());
    auto *form = new QFormLayout(main);
    form->setContentsMargins(0, 0, 0, 0);
    fields
        .add(main, {QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
                    FieldKind::ReadOnly})
        ->setMaximumWidth(90);
    m_eservico = fields.add(
        main, {QStringLiteral("Nome:"), QStringLiteral("SERVICO"), 50, TextCase::Upper});
    m_evalor = fields.add(main, {QStringLiteral("Valor:"), QStringLiteral("VALOR"), 15});
    ui::makeNumberBox(m_evalor, QStringLiteral("Valor:"), text::NumberRule::amount());
    m_evalor->setMaximumWidth(120);

    auto *groupRow = new QWidget(main);
    auto *groupLayout = new QHBoxLayout(groupRow);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    // The cast is unchecked: it relies on FieldKind::Code making the factory build a CodeField, so
    // the kind and the cast must change together.
    m_ecodgrupo = static_cast<ui::CodeField *>(fields.edit(
        groupRow, {QString(), QStringLiteral("CODGRUPO"), 6, TextCase::AsTyped, FieldKind::Code}));
    m_ecodgrupo->setMaximumWidth(80);
    m_ecodgrupo->setDataset(&modulo.dataset(QStringLiteral("qrgrupo_servico")));
    m_ecodgrupo->setLookUp([this] { escolherGrupo(); });
    // A code found by typing leads on to the value box, where escolherGrupo also leaves the focus.
    connect(m_ecodgrupo, &ui::CodeField::found, this, [this] {
        showGroupName();
        m_evalor->setFocus(Qt::OtherFocusReason);
    });
    auto *bgrupo = new QPushButton(QStringLiteral("..."), groupRow);
    bgrupo->setObjectName(QStringLiteral("bgrupo"));
    bgrupo->setMaximumWidth(32);
    connect(bgrupo, &QPushButton::clicked, this, &Tfrmservico::escolherGrupo);
    m_lgrupo = new QLabel(groupRow);
    m_lgrupo->setObjectName(QStringLiteral("lnome_grupo"));
    groupLayout->addWidget(m_ecodgrupo);
    groupLayout->addWidget(bgrupo);
    groupLayout->addWidget(m_lgrupo, 1);
    auto *groupLabel = new QLabel(QStringLiteral("Grupo:"), main);
    groupLabel->setObjectName(QStringLiteral("lcodgrupo"));
    form->addRow(groupLabel, groupRow);

    m_ecomissao = fields.add(main,
                             {QStringLiteral("Comissão %:"), QStringLiteral("COMISSAO"), 15});
    m_ecomissao->setMaximumWidth(120);
    layout->addWidget(main);
    layout->addStretch(1);

    // The group box is not among these: in this class a missing group is caught by validate.
    for (QLineEdit *edit : {m_eservico, m_evalor, m_ecomissao})
        edit->installEventFilter(this);
    // The group button goes just before bfechar in the same bar. Without a bfechar it is not made
    // and m_bgrupos stays null, which modeChanged allows for; F8 works either way.
    if (QPushButton *fechar = button(QStringLiteral("bfechar"))) {
        m_bgrupos = new QPushButton(QStringLiteral("F8 | Grupos"), fechar->parentWidget());
        m_bgrupos->setObjectName(QStringLiteral("bgrupos"));
        m_bgrupos->setAutoDefault(false);
        m_bgrupos->setFocusPolicy(Qt::TabFocus);
        if (auto *bar = qobject_cast<QBoxLayout *>(fechar->parentWidget()->layout()))
            bar->insertWidget(bar->indexOf(fechar), m_bgrupos);
        connect(m_bgrupos, &QPushButton::clicked, this, &Tfrmservico::grupos);
    }
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    // The shortcut belongs to the window and is not disabled along with the button, so it has to
    // test for editing itself.
    connect(f8, &QShortcut::activated, this, [this] {
        if (!isEditing())
            grupos();
    });
    if (QPushButton *gravar = button(QStringLiteral("bgravar")))
        setEnterTarget(m_ecomissao, gravar);
}

void Tfrmservico::openDataset()
{
    // The module shares this dataset with the group locator, so it may already be open; it is
    // closed before its statement is replaced.
    db::Dataset &grupos = m_modulo.dataset(QStringLiteral("qrgrupo_servico"));
    grupos.close();
    grupos.setSql(QStringLiteral("select * from c000012 order by grupo"));
    grupos.open();
    db::Dataset &servicos = dataset();
    servicos.close();
    servicos.setSql(QStringLiteral("select * from c000011 order by codigo"));
    servicos.open();
    servicos.setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("#,##0.00"));
    servicos.first();
    showGroupName();
}

// Reads the text of the value box, not the VALOR field, so that eventFilter can judge what has
// just been typed.
double Tfrmservico::typedValue() const
{
    return ui::boxNumber(m_evalor);
}

void Tfrmservico::refuse(const QString &text, QWidget *focus)
{
    // Set before the message opens, because the message itself takes the focus from the box and
    // the setFocus after it moves the focus again; eventFilter ignores both moves. The guard puts
    // the old value back on every way out.
    const QScopedValueRollback<bool> refusing(m_refusing, true);
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), text);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Checks name, group and value in that order and stops at the first that fails, so one attempt
// shows one message and puts the focus on one box. Text of blanks counts as missing, since it
// trims to nothing. A VALOR of 0.01 passes; 0 and -5 are refused.
bool Tfrmservico::validate()
{
    if (dataset().field(QStringLiteral("SERVICO")).asString().trimmed().isEmpty()) {
        refuse(nameMissingText(), m_eservico);
        return false;
    }
    if (dataset().field(QStringLiteral("CODGRUPO")).asString().trimmed().isEmpty()) {
        refuse(groupMissingText(), m_ecodgrupo);
        return false;
    }
    // A service of no price would enter orders and appointments at nothing.
    if (dataset().field(QStringLiteral("VALOR")).asDouble() <= 0.0) {
        refuse(valueMissingText(), m_evalor);
        return false;
    }
    return true;
}

// Kind 1 is an inclusion, 2 a change, and any other number is worded as a deletion. Kind 2 on a
// SERVICO of "LAVAGEM" gives "Alterou Servicos - LAVAGEM".
QString Tfrmservico::userLogText(int kind) const
{
    const QString verb = kind == 1   ? QStringLiteral("Incluiu")
                         : kind == 2 ? QStringLiteral("Alterou")
                                     : QStringLiteral("Excluiu");
    return verb + QStringLiteral(" Servicos - ")
           + dataset().field(QStringLiteral("SERVICO")).asString();
}

// Returning true is silent and lets the deletion go on. For a service in use the reason is shown
// here, so the caller gets a plain false with the user already told.
bool Tfrmservico::mayDelete()
{
    if (!ServiceUse(m_modulo.Conexao)
             .serviceInUse(dataset().field(QStringLiteral("CODIGO")).asString()))
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), ServiceUse::inUseText());
    return false;
}

void Tfrmservico::locate()
{
    Tfrmxloc_servico look(m_modulo, this);
    look.exec();
    // The first value Tfrmxloc_servico returns is CODIGO. A close without a choice leaves it
    // empty, and then the register stays on its present record.
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

void Tfrmservico::reports()
{
    if (m_forms)
        m_forms->open(QStringLiteral("Tfrmlista_servicos2"), this);
}

void Tfrmservico::grupos()
{
    if (m_forms)
        m_forms->open(QStringLiteral("Tfrmgrupo_servico"), this);
    // The group register may have added or renamed groups, so the rows are read again before the
    // label is looked up; the other order would show the old name. This runs even when m_forms is
    // null.
    m_modulo.dataset(QStringLiteral("qrgrupo_servico")).refresh();
    showGroupName();
}

void Tfrmservico::escolherGrupo()
{
    db::Dataset &grupos = m_modulo.dataset(QStringLiteral("qrgrupo_servico"));
    Tfrmloc_grupo_servico locator(m_modulo, this);
    locator.exec();
    // The locator can be opened while browsing too, but then CODGRUPO must not be written; with no
    // groups at all there is no current row to take a code from.
    if (isEditing() && !grupos.isEmpty())
        dataset()
            .field(QStringLiteral("CODGRUPO"))
            .setValue(grupos.field(QStringLiteral("CODIGO")).asString());
    showGroupName();
    m_evalor->setFocus(Qt::OtherFocusReason);
}

// Walks the loaded group rows by number, making no call that moves the dataset, so the current
// group stays where it was. Codes are compared as exact text: "7" does not find "000007". With no
// record, no code, closed groups or no match the label is emptied, so the name of an earlier
// record does not linger.
void Tfrmservico::showGroupName()
{
    const QString code = dataset().isOpen() && !dataset().isEmpty()
                             ? dataset().field(QStringLiteral("CODGRUPO")).asString()
                             : QString();
    QString name;
    db::Dataset &grupos = m_modulo.dataset(QStringLiteral("qrgrupo_servico"));
    if (!code.isEmpty() && grupos.isOpen()) {
        for (int r = 0; r < grupos.recordCount(); ++r) {
            if (grupos.rowValue(r, grupos.fieldIndex(QStringLiteral("CODIGO"))).toString()
                == code) {
                name = grupos.rowValue(r, grupos.fieldIndex(QStringLiteral("GRUPO"))).toString();
                break;
            }
        }
    }
    m_lgrupo->setText(name);
}

void Tfrmservico::currentRecordChanged()
{
    showGroupName();
}

void Tfrmservico::modeChanged(Mode mode)
{
    // Follows the same rule as F8: the group register is not opened in the middle of an edit.
    if (m_bgrupos)
        m_bgrupos->setEnabled(mode == Mode::Browse);
}

QWidget *Tfrmservico::firstField() const
{
    return m_eservico;
}

// Sees the focus leaving the three boxes the constructor registered. Nothing is checked while
// browsing, when nothing is being typed, nor while refuse is moving the focus.
bool Tfrmservico::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && isEditing() && !m_refusing) {
        if (watched == m_eservico && m_eservico->text().trimmed().isEmpty()) {
            refuse(invalidNameText(), m_eservico);
        } else if (watched == m_evalor || watched == m_ecomissao) {
            // Text that is no number makes typedValue throw. It has to be caught here, since Qt
            // does not support exceptions leaving an event handler; the error's own text becomes
            // the message.
            try {
                if (typedValue() <= 0.0)
                    refuse(valueMissingText(), m_evalor);
            } catch (const text::NumberError &e) {
                refuse(e.text(), m_evalor);
            }
        }
    }
    // Passed on even after a refusal, so the base class still handles the event and decides
    // whether it goes further.
    return ui::RegisterWindow::eventFilter(watched, event);
}

} // namespace kd::serviceorders
