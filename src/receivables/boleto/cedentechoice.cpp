/*
 * Fills an editable-style drop-down with billing accounts and later works out which account its
 * text stands for. fillCedenteChoice stores each account's code on the name item in column 0, and
 * chosenCedente reads it back through the combo's model column, so the role and that column must
 * match in both.
 */
#include "receivables/boleto/cedentechoice.h"

#include "platform/db/query.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>

namespace kd::receivables::boleto {

namespace {
constexpr int kCodeRole = Qt::UserRole + 1;
} // namespace

void fillCedenteChoice(QComboBox *combo, db::Connection &connection)
{
    auto *model = new QStandardItemModel(0, 4, combo);
    model->setHorizontalHeaderLabels({QStringLiteral("CEDENTE"), QStringLiteral("BANCO"),
                                      QStringLiteral("AGÊNCIA"), QStringLiteral("CONTA")});
    // The LEFT JOIN keeps billing accounts without a matching bank account; their bank and agency
    // cells are empty.
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT c.CODIGO, c.DESCRICAO, a.CODBANCO, "
                                          "a.NOME_AGENCIA, a.AGENCIA, c.CODCONTA FROM C000064 c "
                                          "LEFT JOIN C000041 a ON a.CONTA = c.CODCONTA ORDER BY "
                                          "c.DESCRICAO, a.CODBANCO, c.CODIGO"));
    while (q.next()) {
        auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
        auto *name = new QStandardItem(text(1));
        name->setData(text(0), kCodeRole);
        // Joins whatever is there: "001" and "Centro" give "001 - Centro", and either one alone
        // appears without the dash.
        QString bank = text(2);
        if (!text(3).isEmpty())
            bank += (bank.isEmpty() ? QString() : QStringLiteral(" - ")) + text(3);
        QList<QStandardItem *> row{name, new QStandardItem(bank), new QStandardItem(text(4)),
                                   new QStandardItem(text(5))};
        // The four-argument arg() replaces all markers in one pass, so a "%1" inside a name is
        // left as it is.
        const QString tip
            = QStringLiteral("%1 | %2 | Ag. %3 | Conta %4").arg(text(1), bank, text(4), text(5));
        for (QStandardItem *item : row) {
            item->setEditable(false);
            item->setToolTip(tip);
        }
        model->appendRow(row);
    }
    auto *view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(false);
    combo->setModel(model);
    combo->setView(view);
    combo->setModelColumn(0);
    // Measured after setView, which gives the view its model; before that there are no columns to
    // size.
    for (int c = 0; c < 4; ++c)
        view->resizeColumnToContents(c);
    int width = 0;
    for (int c = 0; c < 4; ++c)
        width += view->columnWidth(c);
    view->setMinimumWidth(width + 24);
}

QString chosenCedente(const QComboBox *combo)
{
    const QString typed = combo->currentText().trimmed();
    int i = combo->currentIndex();
    // The current index can lag behind what was typed, so it counts only while its name matches
    // the text. Testing it first keeps the second of two accounts with the same name; findText
    // would return the first.
    if (i < 0 || combo->itemText(i).trimmed().compare(typed, Qt::CaseInsensitive) != 0)
        i = combo->findText(typed, Qt::MatchFixedString);
    return i < 0 ? QString() : combo->itemData(i, kCodeRole).toString();
}

} // namespace kd::receivables::boleto
