/*
 * Edits the daily interest rate, the late fine and the days of grace kept in the shared
 * configuration dataset qrconfig. Opening the window puts that dataset in edit mode; gravar posts
 * the new values inside a transaction, and cancelar drops the edit. The values reach m_settings,
 * and m_saved is set, only after the commit.
 */
#include "receivables/tfrmcontasreceber_juros.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

// Three decimals for the rates and none for the days, in step with the number rules given to the
// boxes in the constructor.
const QString kRateMask = QStringLiteral("###,###,##0.000%");
const QString kDaysMask = QStringLiteral("###,##0 Dias");

} // namespace

Tfrmcontasreceber_juros::Tfrmcontasreceber_juros(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_juros"));
    setWindowTitle(QStringLiteral("JUROS | Configurações"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The boxes are created in the order the user fills them. Qt's default tab order follows
    // creation, and eventFilter counts on it when Enter moves to the next box.
    auto makeEdit = [this, form](const QString &name, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        ui::installFocusColor(edit);
        form->addRow(caption, edit);
        return edit;
    };
    m_taxa = makeEdit(QStringLiteral("ejuros"), QStringLiteral("Taxa de Juros Diária:"));
    m_multa = makeEdit(QStringLiteral("emulta"), QStringLiteral("Multa por Atraso:"));
    m_carencia = makeEdit(QStringLiteral("ecarencia"), QStringLiteral("Carência:"));
    ui::makeNumberBox(m_taxa, QStringLiteral("Taxa de Juros Diária:"),
                      text::NumberRule::percentage(3));
    ui::makeNumberBox(m_multa, QStringLiteral("Multa por Atraso:"),
                      text::NumberRule::percentage(3));
    ui::makeNumberBox(m_carencia, QStringLiteral("Carência:"), text::NumberRule::quantity(0));
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    auto *bgravar = new QPushButton(QStringLiteral("Gravar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bgravar->setAutoDefault(false);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_juros::gravar);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmcontasreceber_juros::cancelar);
    buttons->addStretch(1);
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);

    // Escape goes through an action so that it runs cancelar. The dialog's own handling would only
    // reject and leave qrconfig in edit mode.
    auto *sair = new QAction(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("Sair1"));
    sair->setShortcut(Qt::Key_Escape);
    connect(sair, &QAction::triggered, this, &Tfrmcontasreceber_juros::cancelar);
    addAction(sair);

    // Last, because it writes into the boxes and they must exist with their rules by then.
    load();
}

// Opens the dataset if needed, stands on its first record and leaves it in edit mode while the
// window is open. If that fails, the error is shown and the boxes are left unfilled.
void Tfrmcontasreceber_juros::load()
{
    db::Dataset &config = *m_modulo.qrconfig;
    try {
        if (!config.isOpen())
            config.open();
        config.first();
        config.edit();
    } catch (const db::Error &e) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), e.text());
        return;
    }
    m_taxa->setText(text::formatFloat(
        kRateMask, config.field(QStringLiteral("CONTASRECEBER_TAXAJUROS")).asDouble()));
    m_multa->setText(text::formatFloat(
        kRateMask, config.field(QStringLiteral("CONTASRECEBER_MULTA")).asDouble()));
    m_carencia->setText(text::formatFloat(
        kDaysMask, config.field(QStringLiteral("CONTASRECEBER_CARENCIA")).asInt()));
}

// Nothing is written while a box fails its check. On a database error the window stays open with
// the typed values, so the user can try again.
void Tfrmcontasreceber_juros::gravar()
{
    if (!ui::checkNumberBoxes(this))
        return;
    db::Dataset &config = *m_modulo.qrconfig;
    // Collected apart from m_settings, which must keep its old values if the save fails.
    InterestSettings next;
    next.taxaJuros = ui::boxNumber(m_taxa);
    next.multa = ui::boxNumber(m_multa);
    next.carencia = int(ui::boxNumber(m_carencia));
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        // The edit begun by load may be gone: a failed save cancels it, and load itself may not
        // have reached it. Pressing the button again must then start a new one.
        if (!config.isEditing())
            config.edit();
        config.field(QStringLiteral("CONTASRECEBER_TAXAJUROS")).setValue(next.taxaJuros);
        config.field(QStringLiteral("CONTASRECEBER_MULTA")).setValue(next.multa);
        config.field(QStringLiteral("CONTASRECEBER_CARENCIA")).setValue(next.carencia);
        config.post();
        unitOfWork.commit();
    } catch (const db::Error &e) {
        // If the post went through and the commit failed, the dataset is no longer editing and
        // there is nothing to cancel.
        if (config.isEditing())
            config.cancel();
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), e.text());
        return;
    }
    m_settings = next;
    m_saved = true;
    accept();
}

// The test covers a load that failed or a save that already ended the edit.
void Tfrmcontasreceber_juros::cancelar()
{
    if (m_modulo.qrconfig->isEditing())
        m_modulo.qrconfig->cancel();
    reject();
}

// Makes Enter walk through the boxes: rate, fine, grace, then the save button. Answering true
// consumes the key, so the box and the dialog do not act on it as well.
bool Tfrmcontasreceber_juros::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (edit == m_carencia)
                findChild<QPushButton *>(QStringLiteral("bgravar"))->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::receivables
