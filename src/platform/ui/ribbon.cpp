/*
 * Builds a ribbon out of stock Qt widgets: tabs hold groups side by side, groups hold buttons, and
 * a coloured corner button drops down a popup with pages of its own. It is filled from the outside
 * in, since addGroup needs a page made by addTab and the button methods need a group made by
 * addGroup. Each step relies on the layout or the dynamic properties that the step before left on
 * the widget. Tabs are addressed afterwards by object name.
 */
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kd::ui {

namespace {

constexpr int kSmallPerColumn = 3;
// Holds the column that small buttons are still filling; while it is unset, the next small button
// opens a new one.
const char kSmallColumnProperty[] = "kdSmallColumn";
// Leads from a group to the inner widget that holds its buttons, so callers only need to keep the
// group pointer.
const char kContentProperty[] = "kdGroupContent";

const QColor kAccent(0xE6, 0x7E, 0x22);

// A plain picture for a button: its initials on a rounded square, so that buttons are told
// apart without an image list of their own.
QIcon initialsIcon(const QString &caption, int size)
{
    // At most two initials are taken, and words that start with a symbol are skipped: "Contas a
    // Pagar" gives "CA".
    QString initials;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.at(0).isLetterOrNumber())
            initials += word.at(0).toUpper();
        if (initials.size() == 2)
            break;
    }
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue comes from the caption, so equal captions get equal colours; a hash of 725 gives hue
    // 5. Saturation and value stay fixed.
    const uint hash = qHash(caption);
    const QColor fill = QColor::fromHsv(int(hash % 360), 120, 200);
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont font = painter.font();
    font.setBold(true);
    // Integer arithmetic: a 32-pixel icon gets 12-pixel letters, a 16-pixel one 6-pixel letters.
    font.setPixelSize(size * 2 / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
    return QIcon(pixmap);
}

// Reduces a caption to ASCII letters and digits for use in an object name. Decomposing first
// splits an accented letter into its base and a mark, and only the mark is dropped: "Relatórios"
// becomes "Relatorios".
QString slug(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    }
    return out;
}

} // namespace

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("ribbonApplicationButton"));
    m_appButton->setAutoRaise(true);
    m_appButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: white; font-weight: bold;"
                       " padding: 3px 14px; border: none; }")
            .arg(kAccent.name()));
    m_tabs->setCornerWidget(m_appButton, Qt::TopLeftCorner);
    connect(m_appButton, &QToolButton::clicked, this, &Ribbon::showApplicationMenu);

    // As a Qt::Popup the frame is a window of its own that closes on a click outside it, yet the
    // ribbon still owns it.
    m_appMenu = new QFrame(this, Qt::Popup);
    m_appMenu->setObjectName(QStringLiteral("ribbonApplicationMenu"));
    m_appMenu->setFrameShape(QFrame::StyledPanel);
    auto *menuLayout = new QVBoxLayout(m_appMenu);
    m_appPages = new QTabWidget(m_appMenu);
    m_appPages->setObjectName(QStringLiteral("ribbonApplicationPages"));
    m_appPages->setTabPosition(QTabWidget::West);
    menuLayout->addWidget(m_appPages);

    // The selectors match the object name set above and the properties that addGroup sets, so
    // renaming either silently loses the styling.
    setStyleSheet(
        QStringLiteral(
            "#ribbonTabs > QTabBar::tab { padding: 4px 14px; background: white; }"
            "#ribbonTabs > QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }"
            "QFrame[kdRibbonGroup=\"true\"] { border-right: 1px solid #d8d8d8; }"
            "QLabel[kdGroupCaption=\"true\"] { color: #606060; }")
            .arg(kAccent.name()));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QWidget *Ribbon::addTab(const QString &objectName, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    // This stretch keeps the groups to the left and must remain the last item, because addGroup
    // inserts just before it.
    layout->addStretch(1);
    m_tabs->addTab(page, caption);
    return page;
}

QWidget *Ribbon::tab(const QString &objectName) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->widget(i)->objectName() == objectName)
            return m_tabs->widget(i);
    }
    return nullptr;
}

QWidget *Ribbon::addGroup(QWidget *tab, const QString &caption)
{
    auto *group = new QFrame(tab);
    group->setProperty("kdRibbonGroup", true);
    // Without a caption the name ends in the tab's child count, which already includes the layout
    // and this group: the first group of a fresh tab gets 2.
    group->setObjectName(
        tab->objectName() + QStringLiteral("_grupo_")
        + (caption.isEmpty() ? QString::number(tab->children().size()) : slug(caption)));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 6, 2);
    layout->setSpacing(2);
    auto *content = new QWidget(group);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    layout->addWidget(content, 1);
    auto *label = new QLabel(caption, group);
    label->setProperty("kdGroupCaption", true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // Stored as QObject *, the type makeButton asks the variant for; another pointer type here
    // would read back as null.
    group->setProperty(kContentProperty, QVariant::fromValue<QObject *>(content));

    auto *tabLayout = static_cast<QHBoxLayout *>(tab->layout());
    // With two groups and the stretch the count is 3, so the new group goes in at index 2, right
    // of the others.
    tabLayout->insertWidget(tabLayout->count() - 1, group);
    return group;
}

// Creates the button and places it in the group, leaving its name and click handling to the
// addButton overloads. The group must come from addGroup, as its content widget and row layout are
// used unchecked.
QToolButton *Ribbon::makeButton(QWidget *group, const QString &caption, ButtonSize size)
{
    auto *content = qobject_cast<QWidget *>(group->property(kContentProperty).value<QObject *>());
    auto *row = static_cast<QHBoxLayout *>(content->layout());
    auto *button = new QToolButton(content);
    button->setText(caption);
    button->setAutoRaise(true);
    if (size == ButtonSize::Large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(initialsIcon(caption, 32));
        button->setIconSize(QSize(32, 32));
        button->setMinimumSize(64, 66);
        button->setMaximumWidth(160);
        row->addWidget(button);
        // Closes the open column, so a small button added later stands to the right of this one
        // instead of joining a column on its left.
        group->setProperty(kSmallColumnProperty, QVariant());
        return button;
    }
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(initialsIcon(caption, 16));
    button->setIconSize(QSize(16, 16));
    // On a narrow screen a stacked button gives up its caption's width as a large one does,
    // so that a full tab still fits an 800-pixel screen.
    button->setMinimumWidth(64);
    auto *column = qobject_cast<QWidget *>(
        group->property(kSmallColumnProperty).value<QObject *>());
    // Seven small buttons in a row fill columns of 3, 3 and 1: the fourth and the seventh find a
    // full column and open another.
    if (!column || column->layout()->count() >= kSmallPerColumn) {
        column = new QWidget(content);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(0);
        columnLayout->setAlignment(Qt::AlignTop);
        row->addWidget(column);
        group->setProperty(kSmallColumnProperty, QVariant::fromValue<QObject *>(column));
    }
    static_cast<QVBoxLayout *>(column->layout())->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// Ties a button to an action in both directions: changes of the action are copied to the button,
// and a click triggers the action. A caption given here stays fixed, while an empty one follows
// the action's text.
QToolButton *Ribbon::addButton(QWidget *group, QAction *action, ButtonSize size,
                               const QString &caption)
{
    QToolButton *button = makeButton(group, caption.isEmpty() ? action->text() : caption, size);
    button->setObjectName(QStringLiteral("btn_") + action->objectName());
    const bool ownCaption = !caption.isEmpty();
    auto sync = [button, action, ownCaption] {
        if (!ownCaption)
            button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        button->setToolTip(action->toolTip());
    };
    // The changed signal reports later changes only, so the present state is copied once by hand.
    sync();
    // With the button as context, the connection ends when the button is destroyed and the
    // captured pointer is not used after that.
    connect(action, &QAction::changed, button, sync);
    connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
    return button;
}

QToolButton *Ribbon::addButton(QWidget *group, const QString &objectName, const QString &caption,
                               ButtonSize size, std::function<void()> onClick)
{
    QToolButton *button = makeButton(group, caption, size);
    button->setObjectName(objectName);
    // Calling an empty std::function would throw, so a button without a handler is left
    // unconnected.
    if (onClick)
        connect(button, &QToolButton::clicked, this, std::move(onClick));
    return button;
}

void Ribbon::setTabVisible(const QString &objectName, bool visible)
{
    // An unknown name is ignored here and in setCurrentTab, while isTabVisible answers false for
    // it.
    if (QWidget *page = tab(objectName))
        m_tabs->setTabVisible(m_tabs->indexOf(page), visible);
}

bool Ribbon::isTabVisible(const QString &objectName) const
{
    QWidget *page = tab(objectName);
    return page && m_tabs->isTabVisible(m_tabs->indexOf(page));
}

void Ribbon::setCurrentTab(const QString &objectName)
{
    if (QWidget *page = tab(objectName))
        m_tabs->setCurrentWidget(page);
}

QString Ribbon::currentTab() const
{
    return m_tabs->currentWidget() ? m_tabs->currentWidget()->objectName() : QString();
}

QStringList Ribbon::visibleTabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->isTabVisible(i))
            captions << m_tabs->tabText(i);
    }
    return captions;
}

void Ribbon::setApplicationMenuCaption(const QString &caption)
{
    m_appButton->setText(caption);
}

void Ribbon::addApplicationPage(const QString &caption, QWidget *page)
{
    m_appPages->addTab(page, caption);
}

void Ribbon::showApplicationMenu()
{
    m_appMenu->adjustSize();
    // A popup is placed in screen coordinates, so the button's lower left corner is mapped to
    // global ones. The size is adjusted first because pages may have been added since the last
    // show.
    m_appMenu->move(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
    m_appMenu->show();
}

void Ribbon::hideApplicationMenu()
{
    m_appMenu->hide();
}

} // namespace kd::ui
