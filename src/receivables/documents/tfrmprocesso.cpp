/*
 * Keeps a small progress window alive while a long loop holds the GUI thread. ProgressPass creates
 * the dialog and drives it: a step counts a row and, when a repaint is due, updates caption and
 * bar and runs pending events, which lets a click on the button arrive. The click closes the
 * dialog, its finished signal clears m_open, and step() then answers false.
 */
#include "receivables/documents/tfrmprocesso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::receivables {

Tfrmprocesso::Tfrmprocesso(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Tfrmprocesso"));
    setWindowTitle(QStringLiteral("Processando...Aguarde..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_p = new QProgressBar(this);
    m_p->setObjectName(QStringLiteral("p"));
    m_p->setTextVisible(false);
    m_p->setRange(0, 100);
    m_p->setValue(0);
    layout->addWidget(m_p);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("bcancelar"));
    m_cancelar->setAutoDefault(false);
    buttons->addWidget(m_cancelar);
    layout->addLayout(buttons);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::close);
    resize(460, 90);
}

void Tfrmprocesso::setTotalParts(int parts)
{
    // QProgressBar shows a busy animation for the range 0 to 0, so a pass over no rows gets a
    // maximum of 1.
    m_p->setRange(0, qMax(1, parts));
}

int Tfrmprocesso::TotalParts() const
{
    return m_p->maximum();
}

void Tfrmprocesso::setPartsComplete(int parts)
{
    // QProgressBar ignores a value outside its range; clamping leaves the bar full when more steps
    // come than rows were announced.
    m_p->setValue(qBound(0, parts, m_p->maximum()));
}

int Tfrmprocesso::PartsComplete() const
{
    return m_p->value();
}

ProgressPass::ProgressPass(int rows, QWidget *owner)
    : m_window(new Tfrmprocesso(owner))
{
    // The window frees itself later; closing it ends the pass at once.
    QObject::connect(m_window.data(), &QDialog::finished, m_window.data(),
                     [this] { m_open = false; });
    m_window->setPartsComplete(0);
    m_window->setTotalParts(rows);
    m_window->show();
    QCoreApplication::processEvents();
}

ProgressPass::~ProgressPass()
{
    finish();
}

bool ProgressPass::step(const QString &text)
{
    return step([&text] { return text; });
}

bool ProgressPass::step(const std::function<QString()> &text)
{
    if (!m_open || m_window.isNull())
        return false;
    ++m_done;
    // Painting and polling a few dozen times a second is enough to follow the pass and see
    // "Cancelar"; doing it for each of many thousand rows would cost more than the pass.
    if (m_shown.isValid() && m_shown.elapsed() < 25)
        return true;
    m_window->setWindowTitle(QStringLiteral("Processando...  ") + text());
    m_window->setPartsComplete(m_done);
    QCoreApplication::processEvents();
    m_shown.restart();
    // The events just run may have closed the window, so the state is tested again after them.
    return m_open && !m_window.isNull();
}

void ProgressPass::finish()
{
    if (!m_open || m_window.isNull())
        return;
    m_window->setPartsComplete(m_window->TotalParts());
    m_window->close();
    m_open = false;
}

} // namespace kd::receivables
