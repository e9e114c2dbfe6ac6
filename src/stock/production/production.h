#pragma once

// Production: the formulas of finished products (c000079) with their expenses (c000091) and
// unit cost, and the batches (c000092) processed into and cancelled out of the stock ledger.
// Every write is one unit of work of its own; reads never write (the expense values a
// browse shows are computed in memory, the stored ones follow the next cost computation).

#include "stock/ledger/ledger.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// The product register stores "01 - Materia-Prima", the light register "Materia-Prima": both
// are raw material.
bool isRawMaterialType(const QString &tipo);
QStringList rawMaterialTypes();

// A refusal the clerk reads as it stands; nothing was written.
class ProductionError : public std::runtime_error
{
public:
    explicit ProductionError(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct FinishedProduct
{
    QString codigo;
    QString produto;
    QString unidade;
    double precocusto = 0.0;
};

// One raw material of a finished product's formula.
struct FormulaRow
{
    QString codigo;
    QString produto;
    QString unidadeProduto;
    QString codproduto;
    QString materiaPrima; // the raw material's description, for display
    QString unidadeMateriaPrima;
    double quantidade = 0.0;
    double custo = 0.0;
    double precocusto = 0.0;
};

struct ExpenseKind
{
    QString codigo;
    QString despesa;
    double percentual = 0.0;
};

struct ProductExpense
{
    QString coddespesa;
    QString despesa;
    double percentual = 0.0;
    double valor = 0.0;
};

// M, the expense values and E of a finished product, and the unit cost M + E.
struct CostFigures
{
    double materiaPrima = 0.0;
    QList<double> valores; // in the order of the product's expense rows
    double despesas = 0.0;
    double custo() const { return materiaPrima + despesas; }
};

// A raw material as the raw-material list shows it.
struct RawMaterial
{
    QString codigo;
    QString produto;
    QString unidade;
    QString classificacaoFiscal;
    QString cst;
    double aliquota = 0.0;
    double ipi = 0.0;
    double estoque = 0.0;
    double precocusto = 0.0;
};

struct Batch
{
    enum Situacao { Open = 1, Processed = 2 };
    QString lote;
    int situacao = Open;
    QString codproduto;
    QString produto; // display only
    QString unidade;
    QDate fabricacao;
    QDate validade;
    int validadeMes = 1;
    QString regAnvisa;
    QString tecnico;
    QString regTecnico;
    QString laudoTecnico;
    double quantidade = 1.0;
    double valor = 0.0;
    QString observacao;
    QString lancamento;
};

// The manufacture date plus the months, the day kept or the month's last day.
QDate batchValidity(const QDate &fabricacao, int months);

// One grid cell of a finished product with the quantity of the batch allocated to it.
struct GridCell
{
    QString codgrade;
    QString numeracao;
    double qtde = 0.0;
};

// Typed total minus the batch quantity: 0 when the whole batch is allocated.
double allocationDifference(const QList<GridCell> &cells, double quantity);
double allocationTotal(const QList<GridCell> &cells);

// The texts of the refusals.
namespace production {
inline const QString kQuantidadeInvalida = QStringLiteral(u"Quantidade Inválida, Verifique!");
inline const QString kMateriaPrima = QStringLiteral(
    u"Produto Inválido (Matéria-Prima), Verifique!");
inline const QString kJaAcabado = QStringLiteral(u"O Produto Já é um Produto Acabado, Verifique!");
inline const QString kSemProdutoAcabado = QStringLiteral(
    u"Não foi Definido o Produto Acabado, Verifique!");
inline const QString kSemIndustrializacao = QStringLiteral(
    u"Não há Produto com Caracteristica de Indústrialização, Verifique!");
inline const QString kLoteProcessado = QStringLiteral(u"Lote já Processado, Verifique!");
inline const QString kProdutoProcessado = QStringLiteral(u"Produto já Processado, Verifique!");
inline const QString kLoteNaoProcessado = QStringLiteral(u"Lote Não Processado, Verifique!");
inline const QString kProdutoNaoInformado = QStringLiteral(u"Produto não Informado, Verifique!");
inline const QString kLoteCadastrado = QStringLiteral(
    u"Este lote já está cadastrado! Favor verificar!");
inline const QString kGradeNaoConfere = QStringLiteral(
    u"Os valores digitados nesta grade não confere com a quantidade deste produto! Caso não "
    u"queira utilizar esta grade, favor zerar todos os valores no campo \"QUANTIDADE\".");
inline const QString kGradeSemCelulas = QStringLiteral(
    u"Produto sem grade cadastrada, Verifique!");
} // namespace production

// A product of the register as the choice of a finished product reads it.
struct ProductInfo
{
    QString codigo;
    QString produto;
    QString unidade;
    QString tipo;
    double precocusto = 0.0;
    double pesoBruto = 0.0;
    double pesoLiquido = 0.0;
    QString classificacaoFiscal;
    bool exists() const { return !codigo.isEmpty(); }
};

class ProductionStore
{
public:
    ProductionStore(db::Connection &connection, Ledger::CodeSource codes);

    // Reads.
    ProductInfo productByBarcode(const QString &codbarra) const;
    ProductInfo productByCode(const QString &codigo) const;
    // A product typed or chosen as a new finished product: raw material and products that
    // already have a formula are refused with their texts.
    void checkNewFinishedProduct(const ProductInfo &product) const;
    QList<FinishedProduct> finishedProducts() const;
    bool isFinishedProduct(const QString &codigo) const;
    QList<FormulaRow> formula(const QString &codigo) const;
    QList<ExpenseKind> expenseKinds() const;
    QList<ProductExpense> expenses(const QString &codigo) const;
    QList<RawMaterial> rawMaterials() const;
    // M and the expense values as the cost computation would write them; writes nothing.
    CostFigures figures(const QString &codigo) const;

    // The formula panel's "F2 | Gravar": quantities of 0 or below are refused. Adding the
    // first row of a new finished product also gives it one expense row per kind and runs the
    // cost computation, all in the one unit. Changing replaces `original`.
    void saveFormulaRow(const FormulaRow &row, bool adding, const FormulaRow &original = {});
    // Writes the expense values and, when M + E > 0, the unit cost on every formula row.
    CostFigures computeCost(const QString &codigo);
    // An expense kind chosen on a product (new row or the kind of `previousKind` changed),
    // with the kind's percentage, and the cost computation.
    CostFigures chooseExpense(const QString &codigo, const QString &coddespesa,
                              const QString &previousKind = {});
    void setExpensePercentage(const QString &codigo, const QString &coddespesa, double percentual);
    void deleteFormulaRow(const FormulaRow &row);
    void deleteFinishedProduct(const QString &codigo);
    void deleteExpense(const QString &codigo, const QString &coddespesa);
    void clearExpenses(const QString &codigo);

    // Batches.
    QString proposeBatchNumber() const;
    QList<Batch> batches(const QString &codproduto = {}, const QString &lote = {},
                         const QDate &from = {}, const QDate &to = {}) const;
    Batch batch(const QString &lote) const; // lote empty when it does not exist
    // Adding with `proposed`: the number is taken inside the save, the next one tried when
    // another workstation took it. A typed number already used is refused. Answers the
    // number saved.
    QString saveBatch(Batch batch, bool adding, bool proposed);
    void deleteBatch(const QString &lote);

    // Grid cells of a product with the quantities allocated under movement `coditem` (0 for
    // a cell without a row).
    QList<GridCell> gridCells(const QString &codproduto, const QString &coditem = {}) const;
    bool usesGrid(const QString &codproduto) const;

    // Processing and cancelling, each one unit of work retried on a lost race. A grid
    // product needs a full allocation (difference 0).
    void process(const QString &lote, const QList<GridCell> &allocation = {});
    void cancel(const QString &lote);
    // "Editar Grade de Números" of a processed batch: the cells take the new allocation.
    void editGrid(const QString &lote, const QList<GridCell> &allocation);

    // Runs inside processing after the raw-material rows are written.
    void setAfterRawMaterialsHook(std::function<void()> hook) { m_afterRaw = std::move(hook); }

private:
    CostFigures computeCostInside(const QString &codigo);
    void writeAllocation(const Batch &b, const QString &coditem, const QList<GridCell> &cells);
    void removeAllocation(const QString &codproduto, const QString &coditem);

    db::Connection &m_connection;
    Ledger::CodeSource m_codes;
    std::function<void()> m_afterRaw;
};

} // namespace kd::stock
