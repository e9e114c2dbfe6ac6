#pragma once

// The chart-of-accounts register ("PLANO DE CONTAS | Ficha de Cadastro") over the data
// module's qrplano: the record page and the tree page. New rows are numbered under the
// group picked (or as a group of the kind's root) by ChartOfAccounts, which also says what
// may not be deleted; a group goes with its accounts in one unit of work.

#include "platform/ui/registerwindow.h"
#include "treasury/payables/chartofaccounts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabBar;
class QTreeWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::payables {

class Tfrmplano : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // forms opens the report ("F7 | Relatórios"); may be null.
    Tfrmplano(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, ui::FormRegistry *forms,
              QWidget *owner = nullptr);
    ~Tfrmplano() override;

    // The picker `bloc`: the group the new account goes in, or none for a new group.
    void escolherSubgrupo();
    // The pages: 0 the record, 1 the tree (read again each time it shows).
    void showPage(int page);
    QTreeWidget *tree() const { return m_tree; }

protected:
    QString codeCounter() const override { return QStringLiteral("000035"); }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    bool saveRecord() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir plano"); }
    bool mayDelete() override;
    bool removeRecord() override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;

private:
    int chosenKind() const;
    void fillTree();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    ChartOfAccounts m_chart;
    QTabBar *m_pages = nullptr;
    QScrollArea *m_recordPage = nullptr;
    QTreeWidget *m_tree = nullptr;
    QComboBox *m_combogrupo = nullptr;
    QLabel *m_grupo = nullptr;
    QPushButton *m_bloc = nullptr;
    QLineEdit *m_conta = nullptr;
};

} // namespace kd::payables
