/*
 * Builds a titled group of captioned boxes on a grid and finds them again by object name, so that
 * the window can fill, lock or clear several at once by a list of names. The boxes come from the
 * window's own maker, and the save and return steps are functions the window hands in.
 */
#include "stock/production/subregisterpanel.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace kd::stock {

SubRegisterPanel::SubRegisterPanel(const QString &title, const QString &objectName,
                                   const QList<Field> &fields, const BoxMaker &makeBox,
                                   QWidget *parent)
    : QGroupBox(title, parent)
{
    setObjectName(objectName);
    m_grid = new QGridLayout(this);
    for (int i = 0; i < fields.size(); ++i) {
        // Field i stands in row i / 3, with its label in column (i % 3) * 2 and its box in the
        // next: i = 4 gives row 1, columns 2 and 3.
        m_grid->addWidget(new QLabel(fields.at(i).caption, this), i / 3, (i % 3) * 2);
        m_grid->addWidget(makeBox(this, fields.at(i).name, fields.at(i).caption), i / 3,
                          (i % 3) * 2 + 1);
    }
    // Parented to the window, as its main menu is: the window adds its actions while open.
    m_menu = new QMenu(parent ? parent->window() : nullptr);
}

QLineEdit *SubRegisterPanel::box(const QString &name) const
{
    // Null for a name the panel has not got. The helpers below use the answer unchecked, so their
    // names must be among the fields given to the constructor.
    return findChild<QLineEdit *>(name);
}

void SubRegisterPanel::setReadOnly(const QStringList &names)
{
    for (const QString &name : names)
        box(name)->setReadOnly(true);
}

void SubRegisterPanel::clearBoxes(const QStringList &names)
{
    for (const QString &name : names)
        box(name)->clear();
}

void SubRegisterPanel::setBoxes(const QStringList &names, const QString &text)
{
    for (const QString &name : names)
        box(name)->setText(text);
}

void SubRegisterPanel::addSaveAndReturn(const QString &saveName, const QString &returnName,
                                        int row, int column, const std::function<void()> &save,
                                        const std::function<void()> &back)
{
    const auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Keeps Enter in one of the dialog's boxes from pressing the button.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *saveButton = button(saveName, QStringLiteral("F2 | Gravar"));
    QPushButton *returnButton = button(returnName, QStringLiteral("ESC | Cancelar"));
    connect(saveButton, &QPushButton::clicked, this, save);
    connect(returnButton, &QPushButton::clicked, this, back);
    m_grid->addWidget(saveButton, row, column);
    m_grid->addWidget(returnButton, row, column + 1);
    QAction *gravar = m_menu->addAction(QStringLiteral("Gravar"));
    gravar->setShortcut(Qt::Key_F3);
    gravar->setShortcutContext(Qt::WindowShortcut);
    connect(gravar, &QAction::triggered, this, save);
}

} // namespace kd::stock
