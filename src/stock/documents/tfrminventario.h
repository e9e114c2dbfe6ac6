#pragma once

// "PRODUTOS | Inventário": a period's inventory book generated, browsed, corrected, zeroed,
// deleted, truncated and printed. Every change is a unit of work of its own; a grid edit is
// committed when its row is left (or the window closes).

#include <QDate>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::stock {

class TfrmInventario : public QDialog
{
    Q_OBJECT

public:
    // The permission prompt (autentica): the text and the level asked for.
    using Authorizer = std::function<bool(const QString &funcao, int nivel)>;

    TfrmInventario(frame::Tfrmmodulo &modulo, Authorizer authorizer, const QDate &today,
                   QWidget *owner = nullptr);
    ~TfrmInventario() override;

    // "Filtrar": the period of the boxes, or the offer to create it.
    void filtrar();
    // "Gerar...": the period of the new-inventory panel.
    void gerar();
    void zerar();
    void excluirInventario();
    void truncar();
    void excluirProduto();
    // "Incluir": the add-product form on the shown period.
    void incluir();
    // "Imprimir": the registration data, then the book.
    void imprimir();
    // "Editar Inventário": the book's template in the editor, after "Editar Relatórios".
    void editar();
    // Runs the template editor; tests replace it.
    void setEditorRunner(std::function<void(report::Report &)> runner)
    {
        m_editorRunner = std::move(runner);
    }
    // A cell of "Estoque" (6) or "Custo" (7) typed ("2,5", "1500,50"); kept until the row is
    // left.
    void editCell(int row, int column, const QString &typed);
    // The grid's current row moves: the row left is committed.
    void rowLeft(int row);

    void setPeriod(int ano, int mes);
    void setNewInventory(int ano, int mes, bool onlyInStock, const QDate &data);
    // Shows a prepared printout (the preview by default).
    void setPrintoutRunner(std::function<void(report::Report &)> runner)
    {
        m_printout = std::move(runner);
    }
    // Runs the add-product form; tests replace it to act on it.
    void setFichaRunner(std::function<void(QDialog &)> runner)
    {
        m_fichaRunner = std::move(runner);
    }
    // Runs the registration-data dialog; tests replace it to act on it. True: print.
    void setDataRunner(std::function<bool(QDialog &)> runner) { m_dataRunner = std::move(runner); }

    // A click on a column title: the rows sorted by it, the other way on a second click.
    void sortByColumn(int column);
    // "Menu de Produtos": the search order ("CODIGO", "PRODUTO", "CÓD.BARRAS") and the
    // incremental search over code or description.
    void setSearchOrder(int index);
    void searchIncremental(const QString &typed);
    // The barcode box's Enter: positions on the product, or "Produto não encontrado!".
    void searchBarcode(const QString &typed);

    QDate proposedDate() const;
    int rowsShown() const;
    double totalShown() const;

protected:
    void done(int result) override;

private:
    void show(int ano, int mes);
    void commitPending();

    frame::Tfrmmodulo &m_modulo;
    Authorizer m_authorizer;
    std::function<void(report::Report &)> m_printout;
    std::function<bool(QDialog &)> m_dataRunner;
    std::function<void(QDialog &)> m_fichaRunner;
    std::function<void(report::Report &)> m_editorRunner;
    int m_ano = 0;
    int m_mes = 0;
    int m_pendingRow = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    QSpinBox *m_rmes = nullptr;
    QSpinBox *m_rano = nullptr;
    QWidget *m_novo = nullptr;
    QSpinBox *m_rgmes = nullptr;
    QSpinBox *m_rgano = nullptr;
    QComboBox *m_estoque = nullptr;
    ui::DateBox *m_data = nullptr;
    ui::DateBox *m_posterior = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_rqtde = nullptr;
    QLabel *m_rtotal = nullptr;
    QComboBox *m_ordem = nullptr;
    QLineEdit *m_busca = nullptr;
    QLineEdit *m_barras = nullptr;
};

// "PRODUTOS | INVENTÁRIO - Ficha de Inclusão": one product added to the period, with the
// stock and cost typed; after a save the form is ready for the next product.
class Tfrminventario_ficha : public QDialog
{
    Q_OBJECT

public:
    Tfrminventario_ficha(frame::Tfrmmodulo &modulo, int ano, int mes, const QDate &data,
                         const QDate &posterior, QWidget *owner = nullptr);

    // Enter in the code box: the product by code or barcode, or "Produto não encontrado!".
    void codigoEntered(const QString &typed);
    void setValues(const QString &estoque, const QString &custo);
    // "F2 | Gravar": the book's checks; true when the row went in.
    bool gravar();
    QString total() const;

private:
    frame::Tfrmmodulo &m_modulo;
    int m_ano;
    int m_mes;
    QDate m_data;
    QDate m_posterior;
    QString m_codigo;
    QLineEdit *m_code = nullptr;
    QLabel *m_produto = nullptr;
    QLineEdit *m_estoque = nullptr;
    QLineEdit *m_custo = nullptr;
    QLineEdit *m_total = nullptr;
};

// "Livro de Registro de Inventário": the seven registration fields of bd/eDI.inf; "Imprimir"
// writes the file and fills the header lines, "ESC | Fechar" leaves both alone.
class Tfrmdados_inventario : public QDialog
{
    Q_OBJECT

public:
    Tfrmdados_inventario(const QString &programFolder, const QString &emitenteCidade,
                         QWidget *owner = nullptr);

    QLineEdit *field(int tag) const { return m_fields[tag - 1]; }
    void imprimir();
    // LINHA1 to LINHA9 once "Imprimir" ran.
    const QStringList &headerLines() const { return m_lines; }

private:
    QString m_programFolder;
    QString m_cidade;
    QLineEdit *m_fields[7] = {};
    QStringList m_lines;
};

} // namespace kd::stock
