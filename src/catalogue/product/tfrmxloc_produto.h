#pragma once

#include "catalogue/product/productsearch.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// The general product look-up (" PRODUTO | Localizar"): one line per balance row of the
// products found by name, code, barcode (falling back on the grid-cell barcodes), supplier
// or brand; the chosen line goes back in loc_retorno1 to loc_retorno5, its sale price also as
// a number in loc_valor5. A text put in `loc`
// before the show lists the products whose name begins with it. The statements are
// ProductSearch's, read a page at a time; a search that fails shows what the list held,
// without a message.
class Tfrmxloc_produto : public QDialog
{
    Q_OBJECT

public:
    // acesso(user, function) answers "SIM" or "NAO"; forms opens the product register.
    using Acesso = std::function<QString(const QString &usuario, const QString &funcao)>;

    Tfrmxloc_produto(frame::Tfrmmodulo &modulo, Acesso acesso, ui::FormRegistry *forms,
                     QWidget *owner = nullptr);
    ~Tfrmxloc_produto() override;

    db::Dataset &query() const { return *m_query; }
    db::Dataset &owners() const { return *m_owners; }

    // Enter in the search text.
    void search();
    // Enter on a line: the five results, and the window closes.
    void chooseCurrent();
    void escape();
    void nextSearchBy();
    void nextReference();
    // "F2 | Cadastrar" and "F6 | Alterar".
    void cadastrar();
    void alterar();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SearchBy searchBy() const;
    Reference reference() const;
    Situation situation() const;
    bool byOwner() const;
    // Lists the statement's first page; more pages as the list is scrolled to its end.
    void open(const SearchStatement &statement);
    void openRows();
    void fetchMore();
    void refreshOwners();
    void chooseOwner();
    void showNames();
    void setListFocused(bool focused);
    void handBack(int count);
    bool openRegister(bool editing);

    frame::Tfrmmodulo &m_modulo;
    Acesso m_acesso;
    ui::FormRegistry *m_forms;
    ProductSearch m_search;
    std::unique_ptr<db::Dataset> m_query;
    std::unique_ptr<db::Dataset> m_owners;
    QComboBox *m_combo_localizar = nullptr;
    QComboBox *m_combo_referencia = nullptr;
    QComboBox *m_combo_situacao = nullptr;
    QLineEdit *m_loc = nullptr;
    ui::DataGrid *m_grid = nullptr;
    ui::DataGrid *m_lista = nullptr;
    QLabel *m_lvoltar = nullptr;
    QLabel *m_lfabricante = nullptr;
    QLabel *m_lgrupo = nullptr;
    QLabel *m_lsubgrupo = nullptr;
    QPushButton *m_bcadastrar = nullptr;
    QPushButton *m_balterar = nullptr;
    bool m_prepared = false;
    SearchStatement m_statement; // what the list shows, without its limit
    int m_rows = 0;              // the rows asked for
    bool m_more = false;         // the last read filled them: there may be more
    bool m_fetching = false;
};

} // namespace kd::catalogue
