/*
 * Lets the user pick a salesman by moving the cursor of a dataset that the caller owns. Typing and
 * grid navigation both move that cursor, and choose only records whether it stands on a row, so
 * the caller reads the salesman from the dataset afterwards.
 */
#include "sales/counter/tfrmloc_funci_venda.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kd::sales {

Tfrmloc_funci_venda::Tfrmloc_funci_venda(db::Dataset &qrfunci, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_qrfunci(qrfunci)
{
    setObjectName(QStringLiteral("frmloc_funci_venda"));
    setWindowTitle(QStringLiteral("FUNCIONÁRIO | Localizar..."));
    auto *layout = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Localizar:"), this));
    m_localizar = new QLineEdit(this);
    m_localizar->setObjectName(QStringLiteral("elocalizar"));
    line->addWidget(m_localizar, 1);
    layout->addLayout(line);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setDataset(qrfunci, {{QStringLiteral("CODIGO"), 8, QStringLiteral("Código"), true},
                                 {QStringLiteral("NOME"), 40, QStringLiteral("Nome"), true}});
    layout->addWidget(m_grid, 1);
    // textEdited fires for typing but not for setText, so rewriting the text in capitals does not
    // call this again. setText moves the cursor to the end, hence the saved position.
    connect(m_localizar, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_localizar->cursorPosition();
        m_localizar->setText(text.toUpper());
        m_localizar->setCursorPosition(cursor);
        locate(text.toUpper());
    });
    connect(m_grid, &ui::DataGrid::enterPressed, this, &Tfrmloc_funci_venda::choose);
    connect(m_grid, &ui::DataGrid::escapePressed, this, &QDialog::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &Tfrmloc_funci_venda::choose);
    m_localizar->installEventFilter(this);
    resize(460, 360);
}

void Tfrmloc_funci_venda::locate(const QString &text)
{
    // Clearing the field leaves the cursor on the last salesman found.
    if (!text.isEmpty())
        m_qrfunci.locate(QStringLiteral("NOME"), text,
                         db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive);
}

void Tfrmloc_funci_venda::choose()
{
    // Enter on a closed or empty list still closes the window, but with chosen() false.
    m_chosen = m_qrfunci.isOpen() && !m_qrfunci.isEmpty();
    accept();
}

// Sees the search field's keys before the field does. Returning true stops them there, so Enter
// and Esc are not handled a second time by the dialog.
bool Tfrmloc_funci_venda::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_localizar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down) {
            m_grid->setFocus();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::sales
