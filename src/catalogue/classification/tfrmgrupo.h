#pragma once

#include "platform/db/transaction.h"
#include "platform/ui/registerwindow.h"

#include <QList>

#include <optional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

class QAction;
class QLineEdit;

namespace kd::catalogue {

// The group register ("GRUPO / SUBGRUPO | Ficha de Cadastro") over the data module's
// qrgrupo, with the group's subgroups (qrsubgrupo) and the current subgroup's size list
// (qrgrade_subgrupo) edited in place. An inclusion or change is one unit of work: the
// subgroup and size rows posted or deleted while editing, the group row, the user log and
// the size order commit together at "F2 | Gravar" and are rolled back by "ESC | Cancelar".
// Deleting a group takes its subgroups and size lists along in one unit of work.
class Tfrmgrupo : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmgrupo(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner = nullptr);
    ~Tfrmgrupo() override;

    // F7 and F8 while editing.
    void excluirSubgrupo();
    void excluirGrade();

protected:
    QString codeCounter() const override { return QStringLiteral("000017"); }
    void openDataset() override;
    bool validate() override;
    bool saveRecord() override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir grupo"); }
    bool removeRecord() override;
    void locate() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;

private:
    void loadSubgroups(bool force = false);
    void loadSizes();
    bool authorised(const QString &text);
    QString groupName() const;

    frame::Tfrmmodulo &m_modulo;
    db::Dataset &m_subgrupo;
    db::Dataset &m_grade;
    std::optional<db::Transaction> m_edit;
    QLineEdit *m_ecodigo = nullptr;
    QLineEdit *m_enome = nullptr;
    ui::DataGrid *m_gridSubgrupo = nullptr;
    ui::DataGrid *m_gridGrade = nullptr;
    QList<QAction *> m_editActions;
    QString m_loadedGroup;
    QString m_loadedSubgroup;
};

} // namespace kd::catalogue
