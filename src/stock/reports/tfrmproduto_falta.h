#pragma once

// "PRODUTOS | Vendas/Faltas": the products sold in a period with their stock and what to
// order up to the minimum stock, printed as "RELATÓRIO DE FALTAS". It reads in a
// transaction of its own and never commits or rolls back the shared connection, so a unit
// of work open there survives the window. "Del" takes a line off the list only.

#include "platform/report/report.h"
#include "registers/lookups/reportwindow.h"

#include <QDate>
#include <QDialog>
#include <QVector>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::stock::reports {

class Tfrmproduto_falta : public QDialog
{
    Q_OBJECT

public:
    struct Line
    {
        QString codigo;
        QString produto;
        double precocusto = 0;
        double estoqueAtual = 0;
        double precovenda = 0;
        QVariant peso; // what to order; null for a product the catalogue lost meanwhile
        QString codmarca;
        QString marca;
        double qtde = 0;
    };

    Tfrmproduto_falta(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                      QWidget *owner = nullptr);
    ~Tfrmproduto_falta() override;

    static QString className() { return QStringLiteral("Tfrmproduto_falta"); }

    QDateEdit *DateEdit1() const { return m_de; }
    QDateEdit *DateEdit2() const { return m_ate; }
    QComboBox *combo_subgrupo() const { return m_subgrupo; }
    QComboBox *combo_estoque() const { return m_estoque; }
    QTableWidget *grid() const { return m_grid; }
    const QVector<Line> &lines() const { return m_lines; }

    // "Filtrar". Throws nothing: a failed statement is shown and leaves the list empty.
    void filtrar();
    // "Del | Excluir": the current line off the list.
    void excluir();
    // "F7 | Relatórios": the header row, the list and the preview; false when nothing was
    // shown (the message was shown).
    bool imprimir();
    // The prepared report of the last print.
    report::Report &report() { return m_report; }

    using PreviewRunner = std::function<void(report::Report &)>;
    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selecionarSubgrupo();
    void fillGrid();

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    lookups::ReportHeader m_header;
    report::Report m_report;
    report::RowSet m_printed;
    std::unique_ptr<report::RowSource> m_issuer;
    QVector<Line> m_lines;
    QDateEdit *m_de = nullptr;
    QDateEdit *m_ate = nullptr;
    QComboBox *m_subgrupo = nullptr;
    QComboBox *m_estoque = nullptr;
    QTableWidget *m_grid = nullptr;
    PreviewRunner m_previewRunner;
};

} // namespace kd::stock::reports
