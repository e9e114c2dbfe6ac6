/*
 * Builds a modal price picker from one product row and hands back a short code for the level
 * chosen. The constructor reads the ten prices once and creates a button, a price label and a
 * shortcut for each level. Button and shortcut both end in escolher, which stores the code and
 * closes the window, and the static tipo_preco wraps the whole exchange for callers.
 */
#include "sales/counter/tfrm_tb_preco.h"

#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>

namespace kd::sales {

Tfrm_tb_preco::Tfrm_tb_preco(db::Connection &connection, const QString &codProduto, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frm_tb_preco"));
    setWindowTitle(QStringLiteral("Tabela de Preços"));
    // The column order matters: the loops below read the prices by position, wholesale at 0 to 4
    // and retail at 5 to 9.
    QSqlQuery product = db::exec(
        connection,
        QStringLiteral("select precoatacado1, precoatacado2, precoatacado3, precoatacado4, "
                       "precoatacado5, precovenda1, precovenda2, precovenda3, precovenda4, "
                       "precovenda5 from c000025 where codigo = ?"),
        {codProduto});
    // An unknown product still opens the window, with every price shown as 0.00.
    const bool found = product.next();

    auto *layout = new QHBoxLayout(this);
    for (int group = 0; group < 2; ++group) {
        const bool atacado = group == 0;
        auto *box = new QGroupBox(atacado ? QStringLiteral("Atacado") : QStringLiteral("Varejo"),
                                  this);
        box->setObjectName(atacado ? QStringLiteral("gatacado") : QStringLiteral("gvarejo"));
        auto *grid = new QGridLayout(box);
        for (int level = 1; level <= 5; ++level) {
            // Group 1 with level 3 gives index 7, which is precovenda3, the code "vr3" and the key
            // F8.
            const int index = group * 5 + level - 1;
            const QString tipo = (atacado ? QStringLiteral("at") : QStringLiteral("vr"))
                                 + QString::number(level);
            const QString key = QStringLiteral("F") + QString::number(index + 1);
            auto *button = new QPushButton(key, box);
            button->setObjectName(QStringLiteral("b") + tipo);
            // Keeps Enter from pressing a focused button, so a level is not taken by accident.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, tipo] { escolher(tipo); });
            grid->addWidget(button, level, 0);
            const QString caption = (atacado ? QStringLiteral("Preço Atacado ")
                                             : QStringLiteral("Preço Varejo "))
                                    + QString::number(level);
            grid->addWidget(new QLabel(caption + QStringLiteral(":  "), box), level, 1);
            auto *value = new QLabel(
                kd::text::formatFloat(QStringLiteral("###,###,##0.00"),
                                      found ? product.value(index).toDouble() : 0.0),
                box);
            value->setObjectName(QStringLiteral("l") + tipo);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(value, level, 2);
            auto *menu = new QAction(caption, this);
            menu->setObjectName(QStringLiteral("m") + tipo);
            menu->setShortcut(QKeySequence(key));
            connect(menu, &QAction::triggered, this, [this, tipo] { escolher(tipo); });
            // Adding the action to the dialog makes its key work whichever child has the focus.
            addAction(menu);
        }
        layout->addWidget(box);
    }
}

void Tfrm_tb_preco::escolher(const QString &tipo)
{
    // Stored before accept, because tipo_preco reads it as soon as exec returns.
    m_tipoPreco = tipo;
    accept();
}

QString Tfrm_tb_preco::tipo_preco(db::Connection &connection, const QString &codProduto,
                                  QWidget *owner)
{
    Tfrm_tb_preco window(connection, codProduto, owner);
    // The result of exec is not needed: reject does nothing here, so the window closes through
    // escolher with a code set.
    window.exec();
    return window.tipoPreco();
}

} // namespace kd::sales
