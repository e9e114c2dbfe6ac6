#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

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

// "PRODUTO | Consulta de Preço e Estoque": active products with a stock-balance row found
// by name, code, barcode, supplier or brand, with their price, stock, location and picture.
// Read-only; every text typed reaches the statements as a bound value.
class Tfrmproduto_consultapreco : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_consultapreco(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                              QWidget *owner = nullptr);
    ~Tfrmproduto_consultapreco() override;

    db::Dataset &query() const { return *m_query; }
    db::Dataset &picker() const { return *m_query2; }

    // Enter in the search box.
    void pesquisar();
    // F3 and F4.
    void proximoCampo();
    void alternarReferencia();
    // F8 / "FOTO DO PRODUTO": false when the row has no picture to show.
    bool mostrarFoto();
    bool fotoDisponivel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool byPicker() const;
    void refillPicker();
    void showResults(const QString &where, const QVariantList &params, const QString &order);
    void rowChanged();
    void escape();
    void setEscLegend(bool back);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::unique_ptr<db::Dataset> m_query;
    std::unique_ptr<db::Dataset> m_query2;
    QComboBox *m_combo_localizar, *m_combo_referencia;
    QLineEdit *m_loc;
    ui::DataGrid *m_grid, *m_pickerGrid;
    QWidget *m_pprocura;
    QLabel *m_lfornecedor, *m_llocalizacao, *m_lpreco, *m_lestoque, *m_lcodbarra, *m_lsecao;
    QLabel *m_lesc;
};

} // namespace kd::catalogue
