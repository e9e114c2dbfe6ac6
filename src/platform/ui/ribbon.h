#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class QTabWidget;
class QToolButton;

namespace kd::ui {

// A ribbon: tabs of captioned groups holding large or small buttons, and an application
// menu button that opens pages ("Sobre", "Empresa"). A button bound to a QAction shows the
// action's caption unless it has one of its own, and follows the action's enabled,
// visible and tool-tip state; a button may instead carry a click operation of its own.
// Tabs, groups and buttons get object names so tests and other windows find them.
class Ribbon : public QWidget
{
    Q_OBJECT

public:
    enum class ButtonSize { Large, Small };

    explicit Ribbon(QWidget *parent = nullptr);

    // A new tab page at the end, named objectName.
    QWidget *addTab(const QString &objectName, const QString &caption);
    QWidget *tab(const QString &objectName) const;
    // A group at the end of the tab; an empty caption gives a group without one.
    QWidget *addGroup(QWidget *tab, const QString &caption);

    QToolButton *addButton(QWidget *group, QAction *action, ButtonSize size,
                           const QString &caption = {});
    QToolButton *addButton(QWidget *group, const QString &objectName, const QString &caption,
                           ButtonSize size, std::function<void()> onClick);

    // A hidden tab keeps its place and comes back there when shown again.
    void setTabVisible(const QString &objectName, bool visible);
    bool isTabVisible(const QString &objectName) const;
    void setCurrentTab(const QString &objectName);
    QString currentTab() const;
    // The captions of the tabs as shown, in order (hidden ones left out).
    QStringList visibleTabCaptions() const;
    QTabWidget *tabWidget() const { return m_tabs; }

    // The application menu: its button caption and its pages.
    void setApplicationMenuCaption(const QString &caption);
    QToolButton *applicationButton() const { return m_appButton; }
    void addApplicationPage(const QString &caption, QWidget *page);
    QTabWidget *applicationPages() const { return m_appPages; }
    void showApplicationMenu();
    void hideApplicationMenu();

private:
    QToolButton *makeButton(QWidget *group, const QString &caption, ButtonSize size);

    QTabWidget *m_tabs = nullptr;
    QToolButton *m_appButton = nullptr;
    QFrame *m_appMenu = nullptr;
    QTabWidget *m_appPages = nullptr;
};

} // namespace kd::ui
