#pragma once

// The panel an inner register of the production window edits one record in, over its page
// while in use: a formula item or a batch. Its captioned boxes stand three to a row, it saves
// and returns by its two buttons, and while it is open its own pop-up menu stands for the
// window's.

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QLineEdit;
class QMenu;

namespace kd::stock {

class SubRegisterPanel : public QGroupBox
{
public:
    struct Field
    {
        QString caption; // blank: the box goes on beside the one before, unlabelled
        QString name;
    };
    // Makes a field's box: the window's own, which knows its number and date boxes.
    using BoxMaker
        = std::function<QLineEdit *(QWidget *parent, const QString &name, const QString &caption)>;

    SubRegisterPanel(const QString &title, const QString &objectName, const QList<Field> &fields,
                     const BoxMaker &makeBox, QWidget *parent);

    QGridLayout *grid() const { return m_grid; }
    QLineEdit *box(const QString &name) const;
    void setReadOnly(const QStringList &names);
    void clearBoxes(const QStringList &names);
    void setBoxes(const QStringList &names, const QString &text);

    // "F2 | Gravar" and "ESC | Cancelar" at (row, column) and the column after, and "Gravar"
    // (F3) on the panel's menu.
    void addSaveAndReturn(const QString &saveName, const QString &returnName, int row, int column,
                          const std::function<void()> &save, const std::function<void()> &back);

    QMenu *menu() const { return m_menu; }
    bool isOpen() const { return !isHidden(); }

private:
    QGridLayout *m_grid = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace kd::stock
