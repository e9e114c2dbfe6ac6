#pragma once

// "Industrialização de Produtos": the batches ("Produção"), the formulas of the finished
// products with their expenses and unit cost ("Formação de Produtos", shown first) and the
// raw materials ("Matéria Prima"). The lists are read into memory; every write is a unit of
// work of ProductionStore, and processing asks its question and takes the grid allocation
// before anything is written.

#include "stock/production/production.h"
#include "stock/production/subregisterpanel.h"

#include <QDialog>
#include <QPoint>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::stock {

class Tfrmindustrializacao : public QDialog
{
    Q_OBJECT

public:
    // The permission prompt (autentica).
    using Authorizer = std::function<bool(const QString &funcao, int nivel)>;
    // Runs a sub-window modally (the look-ups, the grid entry, the expense register); tests
    // replace it.
    using DialogRunner = std::function<void(QDialog &)>;

    Tfrmindustrializacao(frame::Tfrmmodulo &modulo, Authorizer authorizer, ui::FormRegistry *forms,
                         QWidget *owner = nullptr);
    ~Tfrmindustrializacao() override;

    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    ProductionStore &store() { return m_store; }
    QTabWidget *pages() const { return m_pages; }
    QLineEdit *edit(const QString &objectName) const;

    // Formula page.
    QString currentProduct() const { return m_current; }
    void selectProduct(int row);
    QString materiaPrimaText() const;
    QString despesasText() const;
    void incluirProduto();
    void incluirFormacao();
    void alterarFormacao(int row);
    // Enter in the finished product's field, and its search button.
    void produtoEntrado();
    void localizarProduto();
    // Enter in the raw material's field, and its search button.
    void materiaPrimaEntrada();
    void localizarMateriaPrima();
    void totalizarFormacao();
    void gravarFormacao();
    void retornarFormacao();
    void excluirFormacao(int row);
    void excluirProduto();
    void processaCusto();
    // An expense kind chosen on a row of the expense grid (a row past the last adds one).
    void escolherDespesa(int row, const QString &kind);
    void alterarPercentual(int row, const QString &typed);
    void excluirDespesa(int row);
    void limpaDespesas();
    void cadastrarDespesas();
    bool formulaPanelOpen() const;

    // Batch page.
    void selectBatch(int row);
    Batch currentBatch() const;
    void incluirLote();
    void alterarLote();
    void loteProdutoEntrado();
    void localizarLoteProduto();
    void validadeRecalculada();
    bool quantidadeSaiu();
    void gravarLote();
    void retornarLote();
    void excluirLote();
    void processarLote();
    void cancelarLote();
    void filtrar();
    // Enter in the filter's product field: a code, or the product look-up (raw materials
    // refused).
    void filtroProdutoEntrado();
    void editarGrade();
    bool batchPanelOpen() const;
    QList<Batch> shownBatches() const { return m_batches; }

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildProductionPage();
    QWidget *buildFormulaPage();
    QWidget *buildRawMaterialPage();
    void reloadFinished(const QString &keep = {});
    void showCurrent();
    void reloadRawMaterials();
    void reloadBatches();
    // The batch list as m_batches holds it, on the batch `keep` (else the first).
    void showBatchList(const QString &keep);
    void showBatch();
    // Shows or hides an inner register's panel, its menu standing for the main one while open.
    void openPanel(SubRegisterPanel *panel, bool open);
    SubRegisterPanel::BoxMaker boxMaker();
    void takeFinishedCandidate(const ProductInfo &product);
    void takeBatchProduct(const FinishedProduct &product);
    void showBatchWeights(const QString &codproduto);
    void periodoDoMes();
    bool runGrid(const Batch &batch, const QList<GridCell> &cells, QList<GridCell> *allocation);
    void runDialog(QDialog &dialog);
    void useMenu(QMenu *menu);
    bool authorised(const QString &funcao);
    QLineEdit *addEdit(QWidget *parent, const QString &name, const QString &caption = {});
    ui::DateBox *dateBox(const QString &objectName) const;
    // The number in the box by its places, 0 for a blank one. Throws text::NumberError.
    double number(const QString &name) const;

    frame::Tfrmmodulo &m_modulo;
    Authorizer m_authorizer;
    ui::FormRegistry *m_forms = nullptr;
    ProductionStore m_store;
    DialogRunner m_runner;

    QString m_current;
    QList<FinishedProduct> m_finished;
    QList<FormulaRow> m_formula;
    QList<ProductExpense> m_expenses;
    QList<Batch> m_batches;
    int m_vopcaoItem = 0;
    int m_vopcao = 0;
    FormulaRow m_changing;
    int m_batchRow = -1;
    QString m_proposed;

    QTabWidget *m_pages = nullptr;
    QMenu *m_mainMenu = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_header = nullptr;
    QTableWidget *m_finishedGrid = nullptr;
    QTableWidget *m_formulaGrid = nullptr;
    QTableWidget *m_expenseGrid = nullptr;
    QTableWidget *m_rawGrid = nullptr;
    QTableWidget *m_batchGrid = nullptr;
    QLabel *m_materiaPrima = nullptr;
    QLabel *m_despesas = nullptr;
    QLabel *m_batchInfo = nullptr;
    SubRegisterPanel *m_formulaPanel = nullptr;
    SubRegisterPanel *m_batchPanel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_includeProduct = nullptr;
    QWidget *m_titleBar = nullptr;
    QPoint m_dragFrom;
};

} // namespace kd::stock
