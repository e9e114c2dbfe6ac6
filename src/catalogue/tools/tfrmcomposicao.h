#pragma once

#include "platform/db/transaction.h"
#include "platform/ui/registerwindow.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::catalogue {

// The composition window ("Receita / Composição de Produtos"): recipes (c000024) with the
// products that make them up (c000027). An inclusion or change is one unit of work: the
// items added or deleted while editing commit with the recipe at "F2 | Gravar" and are rolled
// back by "ESC | Cancelar". Deleting a recipe deletes its items in the same commit. The
// recipe the window stands on when it closes is its result (codigoReceita), which the
// product register takes as the product's recipe.
class Tfrmcomposicao : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // Picks a product for "F3 | Incluir Produto": its code, empty when none was chosen.
    using ProductPicker = std::function<QString(QWidget *owner)>;

    Tfrmcomposicao(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, ProductPicker picker,
                   QWidget *owner = nullptr);
    ~Tfrmcomposicao() override;

    db::Dataset &itens() const { return *m_itens; }
    // The code of the current recipe (empty without one).
    QString codigoReceita() const;

    void incluirProduto();
    void excluirProduto();

protected:
    QString codeCounter() const override { return QStringLiteral("000024"); }
    void openDataset() override;
    bool saveRecord() override;
    QString deleteAuthorisationText() const override
    {
        return QStringLiteral("Excluir COMPOSIÇÃO");
    }
    bool removeRecord() override;
    void locate() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    void done(int result) override;

private:
    void loadItems();

    frame::Tfrmmodulo &m_modulo;
    ProductPicker m_picker;
    std::unique_ptr<db::Dataset> m_itens;
    std::optional<db::Transaction> m_edit;
    QLineEdit *m_ereceita = nullptr;
    ui::DataGrid *m_grid = nullptr;
    QList<QAction *> m_editActions;
    QString m_loadedRecipe;
    QString m_result;
};

} // namespace kd::catalogue
