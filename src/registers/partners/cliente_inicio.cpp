/*
 * Asks for the kind of person and the CPF/CNPJ before a customer is included, and decides whether
 * the inclusion may go on. Enter drives the dialog: the event filter moves from the kind to the
 * number and then calls confirmar(), which checks the number for the chosen kind and looks it up
 * through the CustomerRegister. A free number closes the dialog as accepted; a number already in
 * use either moves the shared dataset and rejects, or clears the field for another try. The caller
 * reads the result from the object once the dialog has closed.
 */
#include "registers/partners/cliente_inicio.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/maskededit.h"
#include "registers/partners/customerregister.h"
#include "registers/partners/partnerchecks.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace kd::partners {

Tfrmcliente_inicio::Tfrmcliente_inicio(CustomerRegister &cadastro, db::Dataset &qrcliente,
                                       QWidget *owner)
    : QDialog(owner)
    , m_cadastro(cadastro)
    , m_qrcliente(qrcliente)
{
    setObjectName(QStringLiteral("frmcliente_inicio"));
    setWindowTitle(QStringLiteral("Incluir novo CLIENTE"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Pessoa:"), this), 0, 0);
    m_combo_pessoa = new QComboBox(this);
    m_combo_pessoa->setObjectName(QStringLiteral("combo_pessoa"));
    m_combo_pessoa->addItems({QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    layout->addWidget(m_combo_pessoa, 0, 1);
    m_lcpf = new QLabel(QStringLiteral("CPF:"), this);
    m_lcpf->setObjectName(QStringLiteral("lcpf"));
    layout->addWidget(m_lcpf, 1, 0);
    m_ED_CPF = new QLineEdit(this);
    m_ED_CPF->setObjectName(QStringLiteral("ED_CPF"));
    // Room for a CNPJ with its punctuation, 00.000.000/0000-00, which has 18 characters; a
    // punctuated CPF needs 14.
    m_ED_CPF->setMaxLength(18);
    layout->addWidget(m_ED_CPF, 1, 1);
    ui::installFocusColors(this);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto *cancel = new QAction(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Cancelar1"));
    cancel->setShortcut(Qt::Key_Escape);
    connect(cancel, &QAction::triggered, this, &QDialog::reject);
    menu->addAction(cancel);
    // The dialog itself also owns the action, so Escape works while the popup menu is closed.
    addAction(cancel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(mapToGlobal(at)); });

    // Connected after the items are added, so filling the combo does not call kindChanged(); the
    // label already reads "CPF:" for index 0.
    connect(m_combo_pessoa, &QComboBox::currentIndexChanged, this,
            &Tfrmcliente_inicio::kindChanged);
    m_combo_pessoa->installEventFilter(this);
    m_ED_CPF->installEventFilter(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QString Tfrmcliente_inicio::pessoa() const
{
    return m_combo_pessoa->currentText();
}

void Tfrmcliente_inicio::kindChanged()
{
    // Index 1 is JURÍDICA by the order of addItems. A number already typed stays, and confirmar()
    // checks it against the new kind.
    m_lcpf->setText(m_combo_pessoa->currentIndex() == 1 ? QStringLiteral("CNPJ:")
                                                        : QStringLiteral("CPF:"));
}

bool Tfrmcliente_inicio::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_combo_pessoa)
                m_ED_CPF->setFocus(Qt::TabFocusReason);
            else if (watched == m_ED_CPF)
                confirmar();
            // Enter ends here for both watched widgets, even when confirmar() refused the number;
            // other keys go on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmcliente_inicio::confirmar()
{
    const bool juridica = m_combo_pessoa->currentIndex() == 1;
    const PartnerDocument documento = PartnerChecks::document(m_ED_CPF->text(), juridica);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(),
                         juridica ? QStringLiteral("CNPJ Inválido!")
                                  : QStringLiteral("CPF Inválido!"));
        m_ED_CPF->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The field takes the text the check returned, and the same text is searched and later handed
    // out by cpf().
    m_ED_CPF->setText(documento.texto);
    // An accepted but empty text has nothing to look up, so the inclusion goes ahead with an empty
    // cpf().
    if (!documento.texto.isEmpty()) {
        QString existing;
        try {
            existing = m_cadastro.codigoPorCpf(documento.texto);
        } catch (const db::Error &error) {
            // A failed look-up leaves the dialog open and the inclusion not released, so Enter can
            // try again.
            dialogs::error(QStringLiteral("Erro"), error.text());
            return;
        }
        if (!existing.isEmpty()) {
            const dialogs::Button answer = dialogs::message(
                dialogs::Icon::Warning, QStringLiteral("Atenção"),
                QStringLiteral("Existe um cliente cadastrado com este CPF/CNPJ! Deseja "
                               "cancelar esta ficha de cadastro e ir até a ficha deste "
                               "cliente?"),
                dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No);
            if (answer == dialogs::Button::Yes) {
                if (m_qrcliente.isOpen())
                    m_qrcliente.locate(QStringLiteral("CODIGO"), existing,
                                       db::LocateOption::CaseInsensitive);
                // Rejecting leaves m_liberada unset, so the caller starts no new row and the
                // dataset stays on the customer found.
                reject();
                return;
            }
            m_ED_CPF->clear();
            m_ED_CPF->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Both results are set before accept(), because the caller reads them as soon as the dialog
    // returns.
    m_liberada = true;
    m_cpf = documento.texto;
    accept();
}

} // namespace kd::partners
