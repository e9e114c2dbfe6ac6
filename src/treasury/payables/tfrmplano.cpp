/*
 * Edits the chart table c000035 through the data module's qrplano and shows the same table as a
 * tree. openDataset loads the rows and showPage decides which of the two pages is visible. For an
 * inserted row, the kind combo and escolherSubgrupo prepare parent and classification in the
 * dataset, and saveRecord has m_chart complete the row before the base class stores it. The
 * account search talks to this window through loc_sql and the loc_retorno fields of the data
 * module, so these must be reset before a search opens. mayDelete holds the refusals and the
 * question, removeRecord the transaction.
 */
#include "treasury/payables/tfrmplano.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "treasury/payables/tfrmxloc_conta.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kd::payables {

namespace {

// The combo's item texts double as its values: chosenKind compares with kReceita, and
// setCurrentText selects by text. On a combo that can't be edited, a text that matches no item
// leaves the selection as it was, so items and comparisons must share these constants.
const QString kDespesa = QStringLiteral("DESPESA");
const QString kReceita = QStringLiteral("RECEITA");

} // namespace

Tfrmplano::Tfrmplano(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                     ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrplano")),
                         QStringLiteral("Plano"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_chart(modulo.Conexao)
{
    setObjectName(QStringLiteral("Tfrmplano"));
    setWindowTitle(QStringLiteral("PLANO DE CONTAS | Ficha de Cadastro"));
    db::Dataset &plano = dataset();

    using ui::FieldKind;
    using ui::TextCase;
    // The later placements at rowCount() - 1 count on fields.add having just put its label and
    // editor in the last row of this grid.
    auto *grid = new QGridLayout(pficha());
    ui::FieldFactory fields(plano);
    fields
        .add(pficha(), {QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
                        FieldKind::ReadOnly})
        ->setMaximumWidth(90);

    // Read once, because adding the label makes the grid grow; a second rowCount() would put the
    // combo one row lower than its label.
    const int kindRow = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Grupo:"), pficha()), kindRow, 0);
    m_combogrupo = new QComboBox(pficha());
    m_combogrupo->setObjectName(QStringLiteral("COMBOGRUPO"));
    m_combogrupo->addItems({kDespesa, kReceita});
    grid->addWidget(m_combogrupo, kindRow, 1);
    // A new kind takes its own numbering: what the picker gave is undone.
    connect(m_combogrupo, &QComboBox::activated, this, [this] {
        // activated comes from the user's choice and not from setCurrentText, so newRecord and
        // currentRecordChanged can set the combo without wiping fields. It also comes when the
        // user picks the kind already shown, which clears the numbering as well.
        if (dataset().state() != db::DatasetState::Insert)
            return;
        dataset().field(QStringLiteral("CLASSIFICACAO")).clear();
        dataset().field(QStringLiteral("CODGRUPO")).clear();
        m_grupo->clear();
    });

    fields
        .add(pficha(), {QStringLiteral("Subgrupo:"), QStringLiteral("CODGRUPO"), 6,
                        TextCase::AsTyped, FieldKind::ReadOnly})
        ->setMaximumWidth(90);
    m_grupo = new QLabel(pficha());
    m_grupo->setObjectName(QStringLiteral("egrupo"));
    m_bloc = new QPushButton(QStringLiteral("..."), pficha());
    m_bloc->setObjectName(QStringLiteral("bloc"));
    m_bloc->setAutoDefault(false);
    m_bloc->setMaximumWidth(30);
    connect(m_bloc, &QPushButton::clicked, this, &Tfrmplano::escolherSubgrupo);
    auto *subgrupo = new QHBoxLayout;
    subgrupo->addWidget(m_bloc);
    subgrupo->addWidget(m_grupo, 1);
    grid->addLayout(subgrupo, grid->rowCount() - 1, 2);

    fields
        .add(pficha(), {QStringLiteral("Classificação:"), QStringLiteral("CLASSIFICACAO"), 10,
                        TextCase::AsTyped, FieldKind::ReadOnly})
        ->setMaximumWidth(120);
    m_conta = fields.add(
        pficha(), {QStringLiteral("Descrição:"), QStringLiteral("CONTA"), 40, TextCase::Upper});
    // Placed again across columns 1 and 2, so that the name also gets the stretching column.
    grid->addWidget(m_conta, grid->rowCount() - 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    // The two pages: the record (the window's own edit area) and the tree.
    m_recordPage = findChild<QScrollArea *>();
    m_pages = new QTabBar(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(QStringLiteral(" F10 | Ficha de Cadastro"));
    m_pages->addTab(QStringLiteral("F11 | Visualização em Árvore"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->hide();
    // The tab bar goes in first, at the top, so the index looked up for the tree already counts it
    // and the tree lands directly below the record page.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(0, m_pages);
        box->insertWidget(box->indexOf(m_recordPage) + 1, m_tree, 1);
    }
    // Connected only now: QTabBar makes the first tab added current and emits currentChanged,
    // which would have reached showPage while m_tree was still null.
    connect(m_pages, &QTabBar::currentChanged, this, &Tfrmplano::showPage);
    auto *f10 = new QAction(QStringLiteral("Ficha de Cadastro"), this);
    f10->setShortcut(Qt::Key_F10);
    connect(f10, &QAction::triggered, this, [this] { m_pages->setCurrentIndex(0); });
    auto *f11 = new QAction(QStringLiteral("Visualização em Árvore"), this);
    f11->setShortcut(Qt::Key_F11);
    connect(f11, &QAction::triggered, this, [this] { m_pages->setCurrentIndex(1); });
    // A shortcut works only once its action belongs to a widget. Both actions go through the tab
    // bar, so the tab and the visible page stay in step.
    addActions({f10, f11});
}

Tfrmplano::~Tfrmplano() = default;

// qrplano belongs to the data module, so its SQL is set afresh here instead of being taken as
// found. The closing showPage call fills the tree again if that page is the current one.
void Tfrmplano::openDataset()
{
    db::Dataset &plano = dataset();
    plano.close();
    plano.setSql(QStringLiteral("select * from c000035 order by conta"));
    plano.open();
    plano.first();
    showPage(m_pages->currentIndex());
}

// Anything but the RECEITA text counts as Despesa.
int Tfrmplano::chosenKind() const
{
    return m_combogrupo->currentText() == kReceita ? Receita : Despesa;
}

// The record page comes forward first, since that is where the new row is typed. The group label
// isn't bound to the dataset, so the name left from the previous row has to be cleared by hand.
void Tfrmplano::newRecord()
{
    m_pages->setCurrentIndex(0);
    m_combogrupo->setCurrentText(kDespesa);
    m_grupo->clear();
}

// In a change the combo is disabled by modeChanged, so entry starts at the name instead.
QWidget *Tfrmplano::firstField() const
{
    return dataset().state() == db::DatasetState::Insert ? static_cast<QWidget *>(m_combogrupo)
                                                         : m_conta;
}

void Tfrmplano::modeChanged(Mode mode)
{
    // Only a new row chooses its kind and group; a change touches the name alone.
    const bool inserting = mode == Mode::Edit && dataset().state() == db::DatasetState::Insert;
    m_combogrupo->setEnabled(inserting);
    m_bloc->setEnabled(inserting);
    // The combo and the group label don't follow the dataset by themselves; after an abandoned
    // insert they would still show its choices.
    if (mode == Mode::Browse)
        currentRecordChanged();
}

void Tfrmplano::currentRecordChanged()
{
    const db::Dataset &plano = dataset();
    // During an insert this window writes TIPO only in saveRecord, so reading it here would
    // overwrite the kind the user has just chosen.
    if (!plano.isOpen() || plano.isEmpty() || plano.state() == db::DatasetState::Insert)
        return;
    m_combogrupo->setCurrentText(
        plano.field(QStringLiteral("TIPO")).asInt() == Receita ? kReceita : kDespesa);
    const QString group = plano.field(QStringLiteral("CODGRUPO")).asString();
    m_grupo->setText(group.isEmpty() ? QString() : m_chart.row(group).name);
}

// A row handed back by the search makes the new account a child of it, through chooseParent.
// Closing the search without a choice makes it a new group, numbered by nextGroup. Either way only
// dataset fields change; nothing is stored before saveRecord.
void Tfrmplano::escolherSubgrupo()
{
    if (dataset().state() != db::DatasetState::Insert)
        return;
    const int kind = chosenKind();
    // Tfrmxloc_CONTA parses this text with chartFilterOf, so its form must fit the patterns there.
    // For kind 1 it reads " and tipo = 1 and nivel < 3 ".
    m_modulo.loc_sql = QStringLiteral(" and tipo = %1 and nivel < 3 ").arg(kind);
    // An empty loc_retorno1 is how "nothing chosen" is told below; a code left by an earlier
    // search would pass for a choice.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    m_modulo.loc_retorno3.clear();
    {
        Tfrmxloc_CONTA search(m_modulo, this);
        search.exec();
    }
    // Cleared so that the next window reading loc_sql doesn't inherit this filter.
    m_modulo.loc_sql.clear();

    db::Field classificacao = dataset().field(QStringLiteral("CLASSIFICACAO"));
    db::Field codgrupo = dataset().field(QStringLiteral("CODGRUPO"));
    if (!m_modulo.loc_retorno1.isEmpty()) {
        const ParentChoice choice = m_chart.chooseParent(
            m_modulo.loc_retorno1, m_modulo.loc_retorno2, m_modulo.loc_retorno3);
        // The refusal returns before either field is written, so an earlier pick stays in place.
        if (!choice.message.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), choice.message);
            return;
        }
        codgrupo.setValue(choice.groupCode);
        classificacao.setValue(choice.classification);
        m_grupo->setText(m_chart.row(choice.groupCode).name);
    } else {
        const QString next = m_chart.nextGroup(kind);
        if (next.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), ChartOfAccounts::fullText());
            return;
        }
        // Without this, a row that first got a parent and then became a group would keep the old
        // parent beside its new number.
        codgrupo.clear();
        classificacao.setValue(next);
        m_grupo->clear();
    }
    m_conta->setFocus();
}

// A name of blanks alone is refused too. The trimming here serves the test only; saveRecord writes
// the trimmed text.
bool Tfrmplano::validate()
{
    if (!dataset().field(QStringLiteral("CONTA")).asString().trimmed().isEmpty())
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                     ChartOfAccounts::nameRequiredText());
    m_conta->setFocus();
    return false;
}

// The name is stored trimmed and in capitals, so " luz " becomes "LUZ". Kind, level,
// classification and group are written for an inserted row only; a change leaves them alone.
bool Tfrmplano::saveRecord()
{
    db::Dataset &plano = dataset();
    db::Field conta = plano.field(QStringLiteral("CONTA"));
    conta.setValue(conta.asString().trimmed().toUpper());
    if (plano.state() == db::DatasetState::Insert) {
        ChartRow row;
        row.kind = chosenKind();
        row.classification = plano.field(QStringLiteral("CLASSIFICACAO")).asString();
        row.groupCode = plano.field(QStringLiteral("CODGRUPO")).asString();
        row = m_chart.completeNewRow(row);
        // An empty classification means that no number could be given. Returning false here keeps
        // the row from reaching the base class's save.
        if (row.classification.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), ChartOfAccounts::fullText());
            return false;
        }
        plano.field(QStringLiteral("TIPO")).setValue(row.kind);
        plano.field(QStringLiteral("NIVEL")).setValue(row.level);
        plano.field(QStringLiteral("CLASSIFICACAO")).setValue(row.classification);
        if (row.groupCode.isEmpty())
            plano.field(QStringLiteral("CODGRUPO")).clear();
        else
            plano.field(QStringLiteral("CODGRUPO")).setValue(row.groupCode);
    }
    return RegisterWindow::saveRecord();
}

// Kind 1 is an insert, 2 a change, and other values read as a deletion: kind 3 on account LUZ
// gives "Excluiu Plano de Contas - LUZ". The name comes from the current row, so the dataset must
// still stand on it.
QString Tfrmplano::userLogText(int kind) const
{
    const QString verb = kind == 1   ? QStringLiteral("Incluiu")
                         : kind == 2 ? QStringLiteral("Alterou")
                                     : QStringLiteral("Excluiu");
    return verb + QStringLiteral(" Plano de Contas - ")
           + dataset().field(QStringLiteral("CONTA")).asString();
}

// The refusal is checked first, so the user isn't asked about a group that can't go anyway. For a
// group, an answer other than Yes stops the deletion.
bool Tfrmplano::mayDelete()
{
    const QString code = dataset().field(QStringLiteral("CODIGO")).asString();
    const QString refusal = m_chart.deletionRefusal(code);
    if (!refusal.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), refusal);
        return false;
    }
    if (dataset().field(QStringLiteral("NIVEL")).asInt() == Grupo) {
        if (dialogs::message(dialogs::Icon::Question, QStringLiteral("Atenção"),
                             ChartOfAccounts::groupQuestionText(),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return false;
    }
    return true;
}

bool Tfrmplano::removeRecord()
{
    // A group goes with its accounts, in one unit of work with the user-log entry.
    const QString text = userLogText(3);
    // Log text and code are both taken before the deletion, while the current row can still supply
    // them.
    const QString code = dataset().field(QStringLiteral("CODIGO")).asString();
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_chart.remove(unitOfWork, code);
        // Written before the commit: a db::Error from the log entry skips the commit just as one
        // from the removal does.
        services().writeUserLog(text, 3);
        unitOfWork.commit();
    } catch (const db::Error &error) {
        // Unwinding has already destroyed unitOfWork here, so the message isn't shown within the
        // transaction's scope.
        undoShown(error.text(), false);
        return false;
    }
    // The row was removed through m_chart and not through this dataset, which therefore has to be
    // read again.
    dataset().refresh();
    return true;
}

// With loc_sql empty the search covers both kinds and all levels. If it closes without a choice,
// the current record stays where it is.
void Tfrmplano::locate()
{
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    {
        Tfrmxloc_CONTA search(m_modulo, this);
        search.exec();
    }
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

void Tfrmplano::reports()
{
    // registerForms adds this name only when it was given report services.
    if (m_forms)
        m_forms->open(QStringLiteral("Tfrmlista_planocontas2"), this);
}

void Tfrmplano::showPage(int page)
{
    // The nested call finds the index already equal, so the recursion ends after one step.
    if (m_pages->currentIndex() != page)
        m_pages->setCurrentIndex(page); // comes back here through currentChanged
    const bool tree = page == 1;
    if (m_recordPage)
        m_recordPage->setVisible(!tree);
    m_tree->setVisible(tree);
    if (tree)
        fillTree();
}

// node.parent is an index into nodes, and items grows in the same order, so a parent must come
// before its children. Parents -1, 0, 1 give a top item, its child and its grandchild; a parent
// listed later would be out of range in items.at.
void Tfrmplano::fillTree()
{
    m_tree->clear();
    const QList<ChartTreeNode> nodes = chartTree(m_chart.rowsByClassification());
    QList<QTreeWidgetItem *> items;
    QStyle *style = QApplication::style();
    for (const ChartTreeNode &node : nodes) {
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(m_tree)
                                                : new QTreeWidgetItem(items.at(node.parent));
        item->setText(0, node.text);
        item->setData(0, Qt::UserRole, node.code);
        // A root's arrow tells its kind, up for Receita and down otherwise; below the roots the
        // icon tells groups from accounts, whatever the kind.
        const QStyle::StandardPixmap icon = node.level == Raiz
                                                ? (node.kind == Receita ? QStyle::SP_ArrowUp
                                                                        : QStyle::SP_ArrowDown)
                                            : node.level == Grupo ? QStyle::SP_DirIcon
                                                                  : QStyle::SP_FileIcon;
        item->setIcon(0, style->standardIcon(icon));
        items << item;
    }
    m_tree->expandAll();
}

} // namespace kd::payables
