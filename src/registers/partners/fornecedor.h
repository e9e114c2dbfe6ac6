#pragma once

#include "platform/ui/registerwindow.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FieldFactory;
class DataGrid;
class FormRegistry;
} // namespace kd::ui

namespace kd::partners {

class FornecedorCadastro;

// The supplier register "FORNECEDORES | Ficha de Cadastro" over the data module's
// `qrfornecedor` (c000009), with its pages: the registration card, the purchase history
// ("Movimento"), the purchase suggestion from sales and stock, and the supplier's own
// product codes.
//
// Saving posts the row, writes the user-log entry in the same unit of work and commits;
// a supplier whose edit began with Incluir then gets its phone-book row. A code taken by
// a cancelled inclusion is not given back. Deleting needs a supervisor's log-in (the
// session's user stays) and is refused while a payable or a purchase names the supplier.
class Tfrmfornecedor : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // forms opens the list reports by class name; without it F7 does nothing.
    Tfrmfornecedor(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                   ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmfornecedor() override;

    // The date the pages count from (by default today's).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    QDate today() const { return m_today ? m_today() : QDate::currentDate(); }

    bool edicaoPorInclusao() const { return m_porInclusao; }

    // What leaving these fields does (public so that it runs without a screen).
    bool sairPessoa();
    bool sairNome();
    bool sairDocumento();
    bool sairUf();
    void sairIe();
    void pesquisarCidade();

    // Pages: 0 card, 1 "Movimento", 2 "Sugestões de Compra", 3 "Grade de Produtos".
    void mostrarPagina(int page);
    int paginaAtual() const;
    // Page 1: double click on an invoice row (0-based).
    void mostrarNota(int row);
    // Page 2: "Filtrar".
    void filtrarSugestao();
    // Whether a row of the suggestion list is drawn in red.
    bool sugestaoEmVermelho(int row) const;
    // F8: the supplier's purchases window.
    void compras();

protected:
    QString codeCounter() const override { return QStringLiteral("000009"); }
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;
    bool mayDelete() override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void writeWithRecord(bool inserting) override;
    void afterSaved(bool inserted) override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildFicha();
    QWidget *buildMovimento();
    QWidget *buildSugestao();
    QWidget *buildGrade();
    void aplicarRotulos(int pessoa, bool editando);
    void recarregarPaginas();
    void carregarMovimento();
    void carregarGrade();
    void limparSugestao();
    void limparNota();
    QString codigoAtual() const;

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms = nullptr;
    std::unique_ptr<FornecedorCadastro> m_cadastro;
    std::unique_ptr<ui::FieldFactory> m_factory;
    std::function<QDate()> m_today;
    bool m_porInclusao = false;
    bool m_saindo = false;
    bool m_carregando = false;

    QWidget *m_ptopo = nullptr;
    QWidget *m_pficha = nullptr;
    QStackedWidget *m_paginas = nullptr;
    QLineEdit *m_ecodigo = nullptr;
    QComboBox *m_combo_pessoa = nullptr;
    QLineEdit *m_enome = nullptr;
    QLineEdit *m_ecnpj = nullptr;
    QLineEdit *m_eie = nullptr;
    QLineEdit *m_eim = nullptr;
    QComboBox *m_euf = nullptr;
    QLineEdit *m_ecidade = nullptr;
    QLabel *m_lfantasia = nullptr;
    QLabel *m_lie = nullptr;
    QLabel *m_lcnpj = nullptr;

    std::unique_ptr<db::Dataset> m_qrnotas;
    std::unique_ptr<db::Dataset> m_qritens;
    std::unique_ptr<db::Dataset> m_qrapagar;
    std::unique_ptr<db::Dataset> m_qrpagas;
    std::unique_ptr<db::Dataset> m_qrsugestao;
    ui::DataGrid *m_gnotas = nullptr;
    ui::DataGrid *m_gitens = nullptr;
    ui::DataGrid *m_gapagar = nullptr;
    ui::DataGrid *m_gpagas = nullptr;
    ui::DataGrid *m_gsugestao = nullptr;
    ui::DataGrid *m_ggrade = nullptr;
    QGroupBox *m_gprodutos = nullptr;
    QLabel *m_ltotal = nullptr;
    QLabel *m_ltotal_apagar = nullptr;
    QLabel *m_ltotal_pagas = nullptr;
    QTableWidget *m_gmensal = nullptr;
    QDateEdit *m_edata_inicio = nullptr;
    QDateEdit *m_edata_final = nullptr;
    QLabel *m_ldias = nullptr;
};

} // namespace kd::partners
