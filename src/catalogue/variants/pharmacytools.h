#pragma once

// The tools of the pharmacy register: the price-list import ("PRODUTOS | Importação de
// Preços"), the supplier product codes ("PRODUTOS | Referência de Fornecedores") and the lot
// expiry control ("Controle de Validades de Produtos ").

#include "catalogue/variants/pricelistimport.h"
#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::catalogue {

class Tfrmproduto_farma_preco : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmproduto_farma_preco(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // The table read; by default PriceListTable::defaultPath().
    void setTablePath(const QString &path) { m_path = path; }
    void setProductHook(PharmacyPriceImport::ProductHook hook) { m_hook = std::move(hook); }

    // "Gravar": false when the table could not be read (said, nothing changed).
    bool gravar();

    QTextEdit *log() const { return m_log; }
    QProgressBar *progress() const { return m_progress; }

private:
    frame::Tfrmmodulo &m_modulo;
    QString m_path;
    PharmacyPriceImport::ProductHook m_hook;
    QComboBox *m_origem = nullptr;
    QTextEdit *m_log = nullptr;
    QProgressBar *m_progress = nullptr;
};

// The codes under which each supplier sells a product (fornecedor_codigo). The caller writes
// the product's code, "-" and its name into the label "lproduto" before showing the form.
class Tfrmfornecedor_codigo : public QDialog
{
    Q_OBJECT

public:
    using Authorise = std::function<bool(const QString &funcao, int nivel)>;
    using DialogRunner = std::function<int(QDialog &)>;

    Tfrmfornecedor_codigo(frame::Tfrmmodulo &modulo, Authorise autentica,
                          QWidget *owner = nullptr);

    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    QString productCode() const;
    void listar();
    void incluir();
    void alterar();
    // Enter in the supplier code: zero-filled; "000000" opens the look-up; an unknown one is
    // said and emptied. True when a supplier is chosen.
    bool fornecedorEnter();
    void localizarFornecedor();
    // False when the row stays unsaved (said).
    bool gravar();
    bool excluir();
    bool editing() const { return m_mode != Mode::Browse; }

    QLabel *lproduto() const { return m_lproduto; }
    QTabWidget *pages() const { return m_pages; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *efornecedor() const { return m_fornecedor; }
    QLineEdit *enomefornecedor() const { return m_nomeFornecedor; }
    QLineEdit *ereferencia() const { return m_referencia; }
    QLineEdit *epreco() const { return m_preco; }
    QPushButton *button(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Mode { Browse, Insert, Edit };
    struct Row
    {
        QString supplier, supplierName, reference;
        double price = 0;
    };
    void setMode(Mode mode);
    void backToList();

    frame::Tfrmmodulo &m_modulo;
    Authorise m_autentica;
    DialogRunner m_run;
    Mode m_mode = Mode::Browse;
    QList<Row> m_rows;
    Row m_editing;
    int m_rememberedRow = -1;
    QLabel *m_lproduto = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_grid = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_fornecedor = nullptr;
    QLineEdit *m_nomeFornecedor = nullptr;
    QLineEdit *m_referencia = nullptr;
    QLineEdit *m_preco = nullptr;
};

class Tfrmproduto_validade : public lookups::ReportWindow
{
    Q_OBJECT

public:
    enum class LotFilter { Todos, Vencidos, AVencer };

    Tfrmproduto_validade(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                         QWidget *owner = nullptr);

    // "Última Validade": the products with a lot expiry date.
    void listarProdutos();
    // "Validades": the purchase lots by the chosen filter, today counting as expired.
    void listarLotes(LotFilter filter);
    void setToday(const QDate &today) { m_today = today; }

    QTabWidget *pages() const { return m_pages; }
    QTableWidget *gridProdutos() const { return m_gridProdutos; }
    QTableWidget *gridLotes() const { return m_gridLotes; }
    QRadioButton *filterButton(LotFilter filter) const { return m_filters[int(filter)]; }

protected:
    Run prepareRun() override;

private:
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_gridProdutos = nullptr;
    QTableWidget *m_gridLotes = nullptr;
    QRadioButton *m_filters[3] = {};
    QDate m_today;
    report::RowSet m_products;
    report::RowSet m_lots;
};

} // namespace kd::catalogue
