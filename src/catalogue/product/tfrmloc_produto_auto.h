#pragma once

#include "catalogue/product/productsearch.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::catalogue {

// The auto-parts search ("PRODUTO | Localizar"): products whose description, code,
// reference (CODBARRA), application and complement contain what is typed, of the supplier
// and brand chosen, rebuilt on every change. Enter in the list gives the code in
// codigo_produto_loc and loc_retorno1 and closes; a double click or "ESC | Sair" only
// closes. Whenever it closes, codigoProdutoAuto() holds the current line's code (empty
// before any search). Search failures leave the list as it was, without a message.
class Tfrmloc_produto_auto : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmloc_produto_auto(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmloc_produto_auto() override;

    db::Dataset &query() const { return *m_query; }
    const QString &codigoProdutoAuto() const { return m_codigoAuto; }

    // Builds the statement from the fields and opens it.
    void search();
    void choose();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadOwners(QComboBox *box, const QString &table);
    void showCurrent();
    QString codeOf(const QComboBox *box) const;

    frame::Tfrmmodulo &m_modulo;
    ProductSearch m_search;
    std::unique_ptr<db::Dataset> m_query;
    bool m_searched = false;
    Reference m_reference = Reference::Parte;
    QLineEdit *m_eproduto = nullptr;
    QLineEdit *m_ecodigo = nullptr;
    QLineEdit *m_ereferencia = nullptr;
    QLineEdit *m_eaplicacao = nullptr;
    QLineEdit *m_ecomplemento = nullptr;
    QComboBox *m_cbfornecedor = nullptr;
    QComboBox *m_cbmarca = nullptr;
    QComboBox *m_combo_situacao = nullptr;
    QLabel *m_ltipo = nullptr;
    ui::DataGrid *m_grid = nullptr;
    QLabel *m_lestoque = nullptr;
    QLabel *m_lpreco = nullptr;
    QLabel *m_lfornecedor = nullptr;
    QLabel *m_lmarca = nullptr;
    QLabel *m_lunidade = nullptr;
    QString m_codigoAuto;
};

} // namespace kd::catalogue
