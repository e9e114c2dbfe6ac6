/*
 * Builds the subgroup search over C000018, optionally narrowed to one group. The narrowing happens
 * once, in the description given to the base window, while the constructor adds a label that says
 * which group applies. Changing that label later does not change what is searched. A caller that
 * leaves its condition in loc_sql comes in through forCaller(), which extracts the group and then
 * takes the same path.
 */
#include "catalogue/classification/tfrmxloc_subgrupo.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "registers/lookups/lookupchannel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QRegularExpression>

namespace kd::catalogue {

Tfrmxloc_subgrupo::Tfrmxloc_subgrupo(frame::Tfrmmodulo &modulo, const QString &group,
                                     QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(group), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_subgrupo"));
    m_pgrupo = new QLabel(this);
    m_pgrupo->setObjectName(QStringLiteral("pgrupo"));
    m_pgrupo->setAlignment(Qt::AlignCenter);
    // If the base window's layout is not a box layout, the cast gives null and the label stays an
    // unplaced child that still holds its text.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, m_pgrupo);
    QString caption = QStringLiteral("TODOS OS GRUPOS");
    if (!group.isEmpty()) {
        // The group code is bound as a parameter here, so it needs no digit check, unlike in
        // searchSpec().
        const QString name = db::scalar(
                                 modulo.Conexao,
                                 QStringLiteral("select GRUPO from C000017 where CODIGO = ?"),
                                 {group})
                                 .toString()
                                 .trimmed();
        // A group without a name shows its code alone: "GRUPO: 12", otherwise "GRUPO: 12 " and the
        // name.
        caption = QStringLiteral("GRUPO: ") + group
                  + (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
    }
    setGroupCaption(caption);
}

Tfrmxloc_subgrupo *Tfrmxloc_subgrupo::forCaller(frame::Tfrmmodulo &modulo, QWidget *owner)
{
    // loc_sql is read once, at creation; a later change to it does not reach this window.
    return new Tfrmxloc_subgrupo(modulo, lookups::groupOfSubgroupCondition(modulo.loc_sql), owner);
}

void Tfrmxloc_subgrupo::setGroupCaption(const QString &caption)
{
    m_pgrupo->setText(caption);
}

QString Tfrmxloc_subgrupo::groupCaption() const
{
    return m_pgrupo->text();
}

ui::SearchSpec Tfrmxloc_subgrupo::searchSpec(const QString &group)
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("SUBGRUPO | Localizar");
    spec.table = QStringLiteral("C000018");
    if (!group.isEmpty()) {
        // Every statement of the window reads this table, so the group's subgroups stand in
        // for it; the code enters the text only after it was checked to be digits.
        static const QRegularExpression kCode(QStringLiteral("^[0-9]{1,10}$"));
        // Group "12" gives "(SELECT * FROM C000018 WHERE CODGRUPO = '12') S". A code with a letter
        // or more than ten digits is replaced by "-". The alias S lets the subquery stand where a
        // table name is expected.
        spec.table = QStringLiteral("(SELECT * FROM C000018 WHERE CODGRUPO = '%1') S")
                         .arg(kCode.match(group).hasMatch() ? group : QStringLiteral("-"));
    }
    spec.items = {{QStringLiteral("NOME"), QStringLiteral("SUBGRUPO")},
                  {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")}};
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("SUBGRUPO");
    spec.returns = {{QStringLiteral("CODIGO")}, {QStringLiteral("SUBGRUPO")}};
    spec.escClears = 2;
    spec.columns = {{QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
                    {QStringLiteral("CODGRUPO"), 8, QStringLiteral("CD.GRUPO")},
                    {QStringLiteral("SUBGRUPO"), 40, QStringLiteral("SUBGRUPO")}};
    return spec;
}

} // namespace kd::catalogue
