/*
 * Builds the record form over the data module's shared qrCFOP dataset and checks entries at two
 * moments. While the user types, an event filter notices the focus leaving the code or the kind; a
 * code already on file or a kind outside 1 to 4 brings a warning and takes the focus back.
 * validate() then tests that code, nature and kind are filled in. The search hands its choice back
 * through the data module, and the form moves to that record.
 */
#include "registers/fiscal/tfrmcfop.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"
#include "registers/lookups/tfrmxloc_cfop.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kd::fiscal {

namespace {

// The focus is set after the message closes, since the message box takes it while open.
void refuse(const QString &text, QWidget *field)
{
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), text);
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace

// The dataset belongs to the data module, not to this window, and is only referred to here.
Tfrmcfop::Tfrmcfop(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrCFOP")),
                         QStringLiteral("CFOP"), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmcfop"));
    setWindowTitle(QStringLiteral("CFOP | Ficha de Cadastro"));
    auto *grid = new QGridLayout(pficha());
    int row = 0;
    // Adds one captioned, bound input and moves row on by one. row is captured by reference, so
    // the calls below fill the grid in the order they are written. A maxLength of 0 sets no limit
    // of its own.
    auto add = [this, grid, &row](const QString &caption, const QString &field, int maxLength) {
        grid->addWidget(new QLabel(caption), row, 0);
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("e") + field.toLower());
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        ui::bindLineEdit(edit, dataset(), field);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    m_cfop = add(QStringLiteral("CFOP:"), QStringLiteral("CFOP"), 5);
    m_natureza = add(QStringLiteral("Natureza:"), QStringLiteral("NATUREZA"), 200);
    add(QStringLiteral("Simplificado:"), QStringLiteral("SIMPLIFICADO"), 50);
    m_tipo = add(QStringLiteral("Tipo:"), QStringLiteral("TIPO"), 1);
    grid->addWidget(
        new QLabel(QStringLiteral("1 - Entrada   2 - Saída    3 - Serviço    4 - Exportação")),
        row - 1, 2);
    add(QStringLiteral("ICMS:"), QStringLiteral("ICMS"), 0);
    add(QStringLiteral("ICMS Reduzido:"), QStringLiteral("REDUCAO_ICMS"), 0);
    add(QStringLiteral("Margem Agregada ST:"), QStringLiteral("MARGEM_AGREGADA"), 0);
    add(QStringLiteral("CST Principal:"), QStringLiteral("ST"), 11);
    add(QStringLiteral("Classificação Fiscal:"), QStringLiteral("CLASSIFICACAO_FISCAL"), 20);
    QLineEdit *last = nullptr;
    // Binds OBS1 to OBS4, with a caption on the first only. last ends up as the OBS4 input, the
    // bottom field of the form, whose Enter target is then set to the save button.
    for (int i = 1; i <= 4; ++i) {
        last = add(i == 1 ? QStringLiteral("Observações:") : QString(),
                   QStringLiteral("OBS") + QString::number(i), 80);
    }
    setEnterTarget(last, button(QStringLiteral("bgravar")));
    dataset().setDisplayFormat(QStringLiteral("ICMS"), QStringLiteral("###,###,##0.00"));
    // Only these two fields are checked on leaving, so only they are watched.
    m_cfop->installEventFilter(this);
    m_tipo->installEventFilter(this);
}

// The dataset is shared, so its select is set anew at each opening instead of being taken as
// found. It is closed before the SQL changes, and the form starts on the lowest code.
void Tfrmcfop::openDataset()
{
    db::Dataset &cfop = dataset();
    cfop.close();
    cfop.setSql(QStringLiteral("select * from c000030 order by cfop"));
    cfop.open();
    cfop.first();
}

// The event is still handed to the base after the check, so the input handles its loss of focus
// normally. The results of the two checks are not needed here, because they have already moved the
// focus back.
bool Tfrmcfop::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_cfop)
            leaveCfop();
        else if (watched == m_tipo)
            leaveTipo();
    }
    return ui::RegisterWindow::eventFilter(watched, event);
}

bool Tfrmcfop::leaveCfop()
{
    const QString code = m_cfop->text().trimmed();
    // Only an insert is checked: a row already stored would be counted as its own duplicate. An
    // empty code passes so that the user can leave the field; validate() refuses it later.
    if (dataset().state() != db::DatasetState::Insert || code.isEmpty())
        return true;
    const QVariant found = db::scalar(
        m_modulo.Conexao, QStringLiteral("select count(*) from c000030 where cfop = ?"), {code});
    if (found.toInt() == 0)
        return true;
    dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção!"),
                     QStringLiteral("CFOP já Cadastrada! Verifique..."));
    m_cfop->setFocus(Qt::OtherFocusReason);
    return false;
}

bool Tfrmcfop::leaveTipo()
{
    const QString kind = m_tipo->text().trimmed();
    // While browsing there is nothing to refuse, and an empty kind may be left for now. A single
    // space is trimmed to empty and passes as well, while "5" brings the warning.
    if (!dataset().isEditing() || kind.isEmpty())
        return true;
    if (kind == QLatin1String("1") || kind == QLatin1String("2") || kind == QLatin1String("3")
        || kind == QLatin1String("4")) {
        return true;
    }
    dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                     QStringLiteral("Favor digitar 1,2,3 ou 4!"));
    m_tipo->setFocus(Qt::OtherFocusReason);
    return false;
}

// Reads the row's fields rather than the inputs, so typed text must have reached the dataset
// before this runs. It stops at the first missing value and puts the focus on its input, so one
// message appears at a time.
bool Tfrmcfop::validate()
{
    const db::Dataset &row = dataset();
    // Trimmed, so a code made up of spaces counts as missing.
    if (row.field(QStringLiteral("CFOP")).asString().trimmed().isEmpty()) {
        refuse(QStringLiteral("Favor informar o CFOP!"), m_cfop);
        return false;
    }
    if (row.field(QStringLiteral("NATUREZA")).asString().trimmed().isEmpty()) {
        refuse(QStringLiteral("Favor informar a Natureza da Operação!"), m_natureza);
        return false;
    }
    if (row.field(QStringLiteral("TIPO")).isNull()) {
        refuse(QStringLiteral("Favor informar o Tipo de Operação!"), m_tipo);
        return false;
    }
    return true;
}

// Names the record by its nature, read from the current row, so the row must still be current when
// the text is requested. An unknown kind gives an empty text.
QString Tfrmcfop::userLogText(int kind) const
{
    const QString nature = dataset().field(QStringLiteral("NATUREZA")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu CFOP - ") + nature;
    case 2:
        return QStringLiteral("Alterou CFOP - ") + nature;
    case 3:
        return QStringLiteral("Excluiu CFOP - ") + nature;
    }
    return {};
}

QString Tfrmcfop::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir cfop");
}

void Tfrmcfop::locate()
{
    // loc_sql is the data module's shared text for searches, so it is set just before this one
    // opens.
    m_modulo.loc_sql = QStringLiteral(" is not null ");
    {
        // The search window is destroyed at the end of the block; its result stays in the data
        // module.
        lookups::Tfrmxloc_cfop search(m_modulo, this);
        search.exec();
    }
    // An empty result means nothing was picked, and the form stays on its present record.
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

QWidget *Tfrmcfop::firstField() const
{
    return m_cfop;
}

} // namespace kd::fiscal
