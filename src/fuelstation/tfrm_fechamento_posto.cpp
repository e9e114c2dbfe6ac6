/*
 * Computes the nozzle totals of one shift and stores them. A new end time runs
 * ShiftClosing::compute over the date and the two hours; the rows are kept together with the
 * inputs they came from and fill the grid and the two totals. Saving needs an employee and a date,
 * computes again if an input has changed since, and hands those same rows to ShiftClosing::save.
 * Two helpers serve the window: an event filter for typing into the time boxes and a routine that
 * sizes the grid's columns.
 */
#include "fuelstation/tfrm_fechamento_posto.h"

#include "frame/datamodule.h"
#include "fuelstation/fuelnumbers.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/tfrmxloc_funcionario.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::fuelstation {

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
const QString kLitres = QStringLiteral("###,###,##0.000");

// A digit typed where the cursor stands with nothing selected would be inserted into the
// part ("000:00:00") and refused: the first digit typed into a part overwrites it, the next
// ones complete it, so the clerk can click into the box and type the hours.
class TypedTime : public QObject
{
public:
    // The box becomes the parent and deletes the filter with itself. The filter watches the box
    // and its inner line edit, because keys go to the box while clicks in the text land on the
    // line edit.
    explicit TypedTime(QTimeEdit *box)
        : QObject(box)
        , m_box(box)
        , m_edit(box->findChild<QLineEdit *>())
    {
        box->installEventFilter(this);
        if (m_edit)
            m_edit->installEventFilter(this);
    }

    // Returns false for every event, so the box still handles the key itself; the filter only
    // changes the selection beforehand.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            // Keys that give no single digit, such as arrows, Tab or Backspace, end the run of
            // digits, so the next digit starts its part afresh.
            if (typed.size() != 1 || !typed.at(0).isDigit()) {
                m_typing = false;
                break;
            }
            // With the cursor in the hours of "00:00:00", typing 1 finds no run under way, selects
            // the hours and so replaces them. A 2 typed next in the same part finds the run open
            // and is added, giving 12. Once the cursor stands in another part, the section differs
            // from m_section and that part is selected in its turn. Text already selected is left
            // alone, since the digit replaces it anyway.
            if (m_edit && !m_edit->hasSelectedText()
                && (!m_typing || m_box->currentSection() != m_section))
                m_box->setSelectedSection(m_box->currentSection());
            m_typing = true;
            m_section = m_box->currentSection();
            break;
        }
        case QEvent::FocusIn:
        // A click may land in the part just typed into; forgetting the run lets the next digit
        // overwrite that part instead of being added to it.
        case QEvent::MouseButtonPress:
            m_typing = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTimeEdit *m_box;
    QLineEdit *m_edit;
    bool m_typing = false;
    QDateTimeEdit::Section m_section = QDateTimeEdit::NoSection;
};

// Each column as wide as its caption or a busy day's value, whichever is wider, and the grid
// no narrower than its columns: the window opens with every figure readable.
void fitColumns(QTableWidget &grid)
{
    // One sample per column, in the order of the grid's captions. A column past the end of this
    // list gets an empty sample and is sized by its caption alone.
    const QStringList typical{QStringLiteral("99"),
                              QStringLiteral("GASOLINA COMUM ADITIVADA"),
                              text::formatFloat(kMoney, 99999.99),
                              text::formatFloat(kLitres, 99999.999),
                              text::formatFloat(QString(), 9999999.999),
                              text::formatFloat(QString(), 9999999.999)};
    const QFontMetrics cells = grid.fontMetrics();
    const QFontMetrics captions = grid.horizontalHeader()->fontMetrics();
    const int padding = 3 * cells.averageCharWidth();
    // The sum starts with what lies outside the columns: the frame on both sides and room for the
    // row numbers, taken as three digits.
    int width = 2 * grid.frameWidth() + cells.horizontalAdvance(QStringLiteral("999")) + padding;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString caption = grid.horizontalHeaderItem(c)->text();
        const int column = std::max(captions.horizontalAdvance(caption),
                                    cells.horizontalAdvance(typical.value(c)))
                           + padding;
        grid.setColumnWidth(c, column);
        width += column;
    }
    grid.setMinimumWidth(width);
}

} // namespace

Tfrm_Fechamento_posto::Tfrm_Fechamento_posto(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frm_Fechamento_posto"));
    setWindowTitle(QStringLiteral("CONFERENCIA DE BICOS| Lançamento"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Caixa:")), 0, 0);
    m_caixa = new QLineEdit(QStringLiteral("1"));
    m_caixa->setObjectName(QStringLiteral("edit_caixa"));
    top->addWidget(m_caixa, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Data:")), 0, 2);
    m_data = new ui::DateBox(QStringLiteral("Data:"));
    m_data->setObjectName(QStringLiteral("dt_conf"));
    m_data->setDate(QDate::currentDate());
    top->addWidget(m_data, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Turno:")), 1, 0);
    m_func = new QLineEdit;
    m_func->setObjectName(QStringLiteral("edit_func"));
    m_func->setReadOnly(true);
    top->addWidget(m_func, 1, 1, 1, 2);
    auto *lookup = new QToolButton;
    lookup->setObjectName(QStringLiteral("btnBLOCCLIENTE"));
    lookup->setText(QStringLiteral("..."));
    top->addWidget(lookup, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Hora:")), 2, 0);
    m_inicio = new QTimeEdit(QTime(0, 0));
    m_inicio->setObjectName(QStringLiteral("dt_time_inicio"));
    m_inicio->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    top->addWidget(m_inicio, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("até")), 2, 2);
    m_fim = new QTimeEdit(QTime(0, 0));
    m_fim->setObjectName(QStringLiteral("dt_time_fim"));
    m_fim->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // No pointer is kept, as each filter belongs to the time box it is given.
    new TypedTime(m_inicio);
    new TypedTime(m_fim);
    top->addWidget(m_fim, 2, 3);

    auto *group = new QGroupBox(QStringLiteral("Bicos "));
    auto *groupLayout = new QVBoxLayout(group);
    m_grid = new QTableWidget(0, 6);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Bico"), QStringLiteral("Combustivel"),
                                       QStringLiteral("Total R$"), QStringLiteral("Total Lt"),
                                       QStringLiteral("Encerrante Inicial"),
                                       QStringLiteral("Encerrante Final")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Has to follow setHorizontalHeaderLabels: the header items read by fitColumns are null until
    // the captions are set.
    fitColumns(*m_grid);
    groupLayout->addWidget(m_grid);
    layout->addWidget(group);
    auto *totals = new QHBoxLayout;
    m_reais = new QLabel(QStringLiteral("Total em Reais: R$"));
    m_reais->setObjectName(QStringLiteral("lbl_reais"));
    m_litros = new QLabel(QStringLiteral("Total em Litros:"));
    m_litros->setObjectName(QStringLiteral("lbl_litros"));
    totals->addWidget(m_reais);
    totals->addWidget(m_litros);
    layout->addLayout(totals);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("F2 | Salvar"));
    save->setObjectName(QStringLiteral("Btn_Salvar"));
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"));
    close->setObjectName(QStringLiteral("bfechar"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(lookup, &QToolButton::clicked, this, &Tfrm_Fechamento_posto::btnBLOCCLIENTEClick);
    // Only the end time starts a computation. After a change of the date or the start time the
    // grid keeps its old rows until the end time changes or Btn_SalvarClick notices the
    // difference.
    connect(m_fim, &QTimeEdit::timeChanged, this, [this] { dt_time_fimChange(); });
    connect(save, &QPushButton::clicked, this, [this] { Btn_SalvarClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrm_Fechamento_posto::dt_time_fimChange()
{
    QDate day;
    try {
        // An unreadable date throws; the exception is dropped because the day then stays invalid
        // and the check below ends the method without a message.
        day = m_data->date();
    } catch (const text::DateError &) {
    }
    if (!day.isValid())
        return false;
    QVector<NozzleShift> rows;
    try {
        // The result goes into a local first. If the query fails, the rows, the grid and the
        // remembered inputs all stay as they were and still belong together.
        rows = ShiftClosing(m_modulo.Conexao_Posto).compute(day, m_inicio->time(), m_fim->time());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    m_rows = rows;
    m_computed = true;
    // These three values say which shift m_rows belongs to. Btn_SalvarClick compares them with the
    // boxes and saves under them, so they must change together with the rows.
    m_computedDate = day;
    m_computedStart = m_inicio->time();
    m_computedEnd = m_fim->time();
    m_grid->setRowCount(0);
    text::Money money;
    double litres = 0;
    for (const NozzleShift &row : std::as_const(m_rows)) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        // The cells follow the order of the captions set in the constructor; moving a column means
        // changing both, and the samples in fitColumns too.
        const QStringList cells{QString::number(row.bico),
                                row.combustivel,
                                row.total.format(kMoney),
                                text::formatFloat(kLitres, row.litros),
                                text::formatFloat(QString(), row.encInicial),
                                text::formatFloat(QString(), row.maximo)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        money += row.total;
        litres += row.litros;
    }
    // The litres are added as they come from the rows, and pumpMeasure is applied once, to the
    // finished sum.
    m_litros->setText(QStringLiteral("Total em Litros:  ")
                      + text::formatFloat(kLitres, pumpMeasure(litres)));
    m_reais->setText(QStringLiteral("Total em Reais: R$ ") + money.format(kMoney));
    return true;
}

void Tfrm_Fechamento_posto::btnBLOCCLIENTEClick()
{
    // The look-up answers through fields of the shared module. Without clearing them, a search
    // closed without a choice could leave an older answer to be taken for this one.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    {
        lookups::Tfrmxloc_Funcionario search(m_modulo, this);
        search.exec();
    }
    // The first field only tells whether anything was chosen; the name shown comes from the
    // second.
    if (!m_modulo.loc_retorno1.isEmpty())
        m_func->setText(m_modulo.loc_retorno2);
}

bool Tfrm_Fechamento_posto::Btn_SalvarClick()
{
    if (m_func->text().trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Selecione o Funcionário!"));
        return false;
    }
    // Must stay ahead of the comparison below, where m_data->date() throws on unreadable text and
    // nothing in this method catches it.
    if (!ui::checkRequiredDates({m_data}))
        return false;
    // What is saved is what the grid shows: computed now when it never was or when the
    // date or hours changed since.
    if (!m_computed || m_computedDate != m_data->date() || m_computedStart != m_inicio->time()
        || m_computedEnd != m_fim->time()) {
        // For example, rows computed for 06:00:00 to 14:00:00 are replaced here if the start was
        // then set to 05:00:00. If that computation fails, nothing is saved.
        if (!dt_time_fimChange())
            return false;
    }
    try {
        const ShiftClosing closing(m_modulo.Conexao_Posto);
        // The remembered date and end time are passed, not the boxes, so the key always fits the
        // rows. False means the shift was stored before; the window then stays open.
        if (!closing.save(m_computedDate, m_computedEnd, m_rows, m_func->text())) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                             QStringLiteral("Este turno já foi fechado! Nada foi gravado."));
            return false;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    dialogs::information(QStringLiteral("Informação"), QStringLiteral("Operação Conluida"));
    accept();
    return true;
}

} // namespace kd::fuelstation
