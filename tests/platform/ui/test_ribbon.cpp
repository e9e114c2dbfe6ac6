/*
 * Checks the ribbon as a view over actions and named tabs: a button follows its QAction and passes
 * clicks on to it, while tabs are hidden and shown by object name. The notification panel is
 * checked through static functions alone, which turn sizes and a stack offset into a position and
 * a number into a colour, so no panel is shown here.
 */
#include "platform/ui/notificationpanel.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using kd::ui::NotificationPanel;
using kd::ui::Ribbon;

TEST(Ribbon, ButtonFollowsItsActionAndKeepsItsOwnCaption)
{
    Ribbon ribbon;
    QWidget *tab = ribbon.addTab(QStringLiteral("tb_principal"), QStringLiteral("Principal"));
    QWidget *group = ribbon.addGroup(tab, QStringLiteral("Cadastros"));
    QAction action(QStringLiteral("Bancos e Financeiras"));
    action.setObjectName(QStringLiteral("Action13"));
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });

    // Given a caption of its own, the button shows "Bancos" instead of the action's text; the
    // large button below is added without one and takes its text from the action.
    QToolButton *button = ribbon.addButton(group, &action, Ribbon::ButtonSize::Small,
                                           QStringLiteral("Bancos"));
    QAction plain(QStringLiteral("Clientes"));
    plain.setObjectName(QStringLiteral("Action9"));
    QToolButton *large = ribbon.addButton(group, &plain, Ribbon::ButtonSize::Large);

    EXPECT_EQ(button->objectName(), QStringLiteral("btn_Action13"));
    EXPECT_EQ(button->text(), QStringLiteral("Bancos"));
    EXPECT_EQ(large->text(), QStringLiteral("Clientes"));
    button->click();
    EXPECT_EQ(triggered, 1);

    // These changes come after the button was made, so they show that it keeps following its
    // action. The new text alone must not reach it, because of its own caption.
    action.setEnabled(false);
    action.setToolTip(QStringLiteral("Ainda não disponível nesta versão"));
    action.setText(QStringLiteral("Outro"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Ainda não disponível nesta versão"));
    EXPECT_EQ(button->text(), QStringLiteral("Bancos"));
    plain.setText(QStringLiteral("Clientes!"));
    EXPECT_EQ(large->text(), QStringLiteral("Clientes!"));
}

TEST(Ribbon, HiddenTabKeepsItsPlaceAndApplicationPagesAreListed)
{
    Ribbon ribbon;
    // mid(3) drops the "tb_" prefix, so "tb_posto" gets the caption "POSTO".
    for (const char *name : {"tb_a", "tb_posto", "tb_c"})
        ribbon.addTab(QString::fromLatin1(name), QString::fromLatin1(name).mid(3).toUpper());
    ribbon.setTabVisible(QStringLiteral("tb_posto"), false);
    EXPECT_FALSE(ribbon.isTabVisible(QStringLiteral("tb_posto")));
    EXPECT_EQ(ribbon.visibleTabCaptions(), (QStringList{"A", "C"}));
    // The tab must come back between A and C, not at the end.
    ribbon.setTabVisible(QStringLiteral("tb_posto"), true);
    EXPECT_EQ(ribbon.visibleTabCaptions(), (QStringList{"A", "POSTO", "C"}));

    ribbon.setApplicationMenuCaption(QStringLiteral("Controle"));
    ribbon.addApplicationPage(QStringLiteral("Sobre"), new QLabel);
    ribbon.addApplicationPage(QStringLiteral("Empresa"), new QLabel);
    EXPECT_EQ(ribbon.applicationButton()->text(), QStringLiteral("Controle"));
    ASSERT_EQ(ribbon.applicationPages()->count(), 2);
    EXPECT_EQ(ribbon.applicationPages()->tabText(1), QStringLiteral("Empresa"));
}

TEST(NotificationPanel, PanelsStackUpwardsFromTheBottomRight)
{
    const QSize area(1280, 1024);
    EXPECT_EQ(NotificationPanel::placement(area, 100, 48, 0), QPoint(1280 - 421 - 20, 776));
    // The step is the offset for the next panel up: a height of 100 gives 120, which lifts the
    // second panel from y 776 to 656.
    const int second = NotificationPanel::stackStep(100);
    EXPECT_EQ(second, 120);
    EXPECT_EQ(NotificationPanel::placement(area, 100, 48, second).y(), 776 - 120);
    // A Windows colour value is blue, green, red from the high byte down.
    EXPECT_EQ(NotificationPanel::fromColorValue(6248624), QColor(0xB0, 0x58, 0x5F));
}
