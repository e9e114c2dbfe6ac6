/*
 * Prints a customer's debt statement in the roll layout after the user has confirmed the model and
 * which rows to include. The constructor keeps its own header and rows. The print button, or Enter
 * on it, runs imprimir, which puts the chosen rows into a copy of the header, has
 * debtStatementDocument lay it out and writes the result through a PrintJob. The dialog is
 * accepted only after the job has closed without an error; until then the user can try again.
 */
#include "receivables/documents/tfrmcontasreceber_impressao.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/textprint/printjob.h"
#include "platform/ui/focuscolor.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::receivables::documents {

Tfrmcontasreceber_impressao::Tfrmcontasreceber_impressao(frame::Tfrmmodulo &modulo,
                                                         DebtStatement header,
                                                         QList<StatementRow> rows, int model,
                                                         QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_header(std::move(header))
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_impressao"));
    setWindowTitle(QStringLiteral("Avisode Impressão"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Contas a Receber"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    m_modelo = new QComboBox(this);
    m_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_modelo->addItems({QStringLiteral("01 - Bobina"),
                        QStringLiteral("02 - Papel A4 - Laser / Tinta"),
                        QStringLiteral("03 - Papel A4 - Laser / Tinta c/ Juros")});
    // An index outside the list falls back to the first entry: with three models, 0 to 2 are kept,
    // while -1 or 3 selects 0.
    m_modelo->setCurrentIndex(model >= 0 && model < m_modelo->count() ? model : 0);
    m_vias = new QSpinBox(this);
    m_vias->setObjectName(QStringLiteral("evias"));
    m_vias->setRange(1, 100);
    m_vias->setValue(1);
    form->addRow(QStringLiteral("Modelo:"), m_modelo);
    form->addRow(QStringLiteral("Vias:"), m_vias);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    // With autoDefault on, the button would take Enter itself. With it off, the key reaches
    // keyPressEvent, which decides between moving the focus and printing.
    bgravar->setAutoDefault(false);
    m_imprimir = bgravar;
    auto *bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    bsair->setAutoDefault(false);
    buttons->addWidget(bgravar);
    buttons->addWidget(bsair);
    layout->addLayout(buttons);
    connect(bgravar, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    ui::installFocusColors(this);
}

void Tfrmcontasreceber_impressao::keyPressEvent(QKeyEvent *event)
{
    // Enter in the model or the copies goes to "Imprimir"; on it, prints.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // From any other widget, the leave button included, the first Enter only moves the focus
        // here, so printing takes a second one.
        if (focusWidget() == m_imprimir)
            imprimir();
        else
            m_imprimir->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tfrmcontasreceber_impressao::imprimir()
{
    if (m_modelo->currentIndex() != 0) {
        // The A4 models have no printout of their own.
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("O extrato é impresso apenas no modelo \"01 - "
                                            "Bobina\"!"));
        return false;
    }
    // An answer other than Yes selects all rows; it does not cancel the print.
    const bool onlyMarked = dialogs::question(QStringLiteral("Aviso"),
                                              QStringLiteral("Deseja imprimir apenas as contas "
                                                             "marcadas?"))
                            == dialogs::Button::Yes;
    // Working on a copy leaves m_header and m_rows untouched, so another attempt after a printer
    // error starts afresh instead of adding the lines twice.
    DebtStatement statement = m_header;
    statement.lines.clear();
    for (const StatementRow &row : m_rows)
        if (!onlyMarked || row.marked)
            statement.lines << row.line;
    try {
        textprint::PrintJob job(m_modulo.porta_impressora);
        job.open();
        job.write(debtStatementDocument(statement));
        // Closing stays inside the try so that a PrintError raised at the end of the job also
        // keeps the dialog open.
        job.close();
    } catch (const textprint::PrintError &e) {
        dialogs::error(QStringLiteral("Atenção"), e.message());
        return false;
    }
    accept();
    return true;
}

} // namespace kd::receivables::documents
