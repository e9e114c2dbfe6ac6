#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;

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

// "MUDANÇA DE PREÇO EM MASSA": a group, a subgroup or a hand-made list of products shown
// in a grid, their prices changed by a percentage, an amount or a fixed price in one unit
// of work (priceupdate::quick), with the price history of each product changed.
class Tfrm_preco_rapido : public QDialog
{
    Q_OBJECT

public:
    Tfrm_preco_rapido(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                      QWidget *owner = nullptr);
    ~Tfrm_preco_rapido() override;

    db::Dataset &selecao() const { return *m_selecao; }
    const QStringList &codigos() const { return m_codigos; }

    // "..." of "Metodo de Mudança:".
    void escolher();
    // "F2 | Finalizar".
    void finalizar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showSelection();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::unique_ptr<db::Dataset> m_selecao;
    QComboBox *m_cbTipo, *m_cbModo;
    QLineEdit *m_editValor, *m_editDescri;
    ui::DataGrid *m_grid;
    // The group or subgroup chosen; the products picked, kept while the window is open.
    QString m_chave;
    int m_tipoEscolhido = -1;
    QStringList m_codigos;
};

} // namespace kd::catalogue
