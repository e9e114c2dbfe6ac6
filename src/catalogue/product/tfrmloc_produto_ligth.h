#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::catalogue {

// The small product picker of the light register ("PRODUTOS | Localizar"): the register
// fills query() and shows it; "ENTER | Selecionar" (or Enter in the list) gives the current
// product's code in codigoProdutoLigth() and closes, "ESC | Cancelar" empties it and closes.
// The query is closed when the picker closes.
class Tfrmloc_produto_ligth : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmloc_produto_ligth(db::Connection &connection, QWidget *owner = nullptr);
    ~Tfrmloc_produto_ligth() override;

    db::Dataset &query() const { return *m_query; }
    const QString &codigoProdutoLigth() const { return m_codigo; }

    void selecionar();
    void done(int result) override;
    void reject() override;

private:
    std::unique_ptr<db::Dataset> m_query;
    ui::DataGrid *m_grid = nullptr;
    QString m_codigo;
};

} // namespace kd::catalogue
