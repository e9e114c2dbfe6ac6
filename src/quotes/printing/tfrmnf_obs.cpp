/*
 * Lets the user edit three remark lines and leaves them in the data module. The caller fills them
 * with setLines and runs the dialog; done() then stores the texts, so they can be read from the
 * module once exec() returns.
 */
#include "quotes/printing/tfrmnf_obs.h"

#include "frame/datamodule.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kd::quotes::printing {

Tfrmnf_obs::Tfrmnf_obs(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmnf_obs"));
    setWindowTitle(QStringLiteral("Observações na NF"));
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        m_edits[i]->installEventFilter(this);
        layout->addWidget(m_edits[i]);
    }
}

void Tfrmnf_obs::setLines(const QStringList &lines)
{
    // value() gives an empty text past the end, so a short list clears the remaining lines.
    for (int i = 0; i < 3; ++i)
        m_edits[i]->setText(lines.value(i));
}

QStringList Tfrmnf_obs::lines() const
{
    return {m_edits[0]->text(), m_edits[1]->text(), m_edits[2]->text()};
}

// QDialog's accept and reject both come through here, so the texts are stored whatever the result,
// and before the base class reports the dialog as finished.
void Tfrmnf_obs::done(int result)
{
    m_modulo.obs_nf1 = m_edits[0]->text();
    m_modulo.obs_nf2 = m_edits[1]->text();
    m_modulo.obs_nf3 = m_edits[2]->text();
    QDialog::done(result);
}

bool Tfrmnf_obs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_edits[2])
                accept();
            else
                (watched == m_edits[0] ? m_edits[1] : m_edits[2])->setFocus();
            // Handled here, so Enter does not reach QDialog as well.
            return true;
        }
        // Escape would close without the lines: it closes through done() like the rest.
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::quotes::printing
