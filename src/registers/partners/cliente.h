#pragma once

#include "platform/ui/registerwindow.h"
#include "registers/partners/clientejuros.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QCamera;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMediaCaptureSession;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QVideoWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class DataGrid;
class DateBox;
class FieldFactory;
class FormRegistry;
} // namespace kd::ui

namespace kd::partners {

class CustomerBuyersModel;
class CustomerRegister;

// The customer register "CLIENTES | Ficha de Cadastro" over the data module's `qrcliente`
// (c000007): the record with its pages (financial summary, authorised buyers, purchase
// defaults, periodic services, history, pictures, optical data).
//
// The window lays the record out and hands it to CustomerRegister, which checks, writes
// and tells. A new customer first passes the CPF/CNPJ step (Tfrmcliente_inicio) unless the
// configuration's CLIENTE_PEDE_CPF is 0. The authorised buyers and pictures edited with
// the record are saved with it in one unit of work (joining a caller's, when one is open)
// and forgotten when it is cancelled; a cancelled inclusion gives its code back. Deleting
// needs a supervisor's log-in and is refused while a receivable or a sale names the
// customer.
class Tfrmcliente : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // forms opens the neighbouring windows by class name (reports, look-ups of cities,
    // regions, sellers, agreements, CNAE); without it those commands do nothing.
    Tfrmcliente(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmcliente() override;

    bool inclusaoLiberada() const { return m_inclusao_liberada; }
    const QString &pessoaInicio() const { return m_pessoa_inicio; }
    const QString &cpfInicio() const { return m_cpf_inicio; }
    const ClienteJurosConfig &jurosConfig() const { return m_juros; }

    // "Liberar para edição".
    void liberarCredito();
    // What leaving these fields does (public so that it runs without a screen).
    bool sairNome();
    bool sairCpf();
    bool sairUf();
    bool sairData(QLineEdit *edit);
    // The birth date as it is stored, "dd/mm/yyyy", or the typed text it could not read.
    QString nascimentoDigitado() const;
    void pesquisarCidade();
    void pesquisarCnae();

    // Financial page.
    void carregarFinanceiro();
    void mostrarVenda(int row);
    void mostrarPagamentos(bool recebidas, int row);

    // Pictures. The chooser stands for the picture dialog (empty: cancelled).
    void setPictureChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    void fotoDeArquivo();
    void adicionarFoto(const QString &path);
    void mostrarFoto(int entry);
    void removerFoto();
    void botaoCamera();
    bool cameraPresente() const { return m_cameraPresent; }

    // Authorised buyers: "Excluir Autorizados" (the grid's current row).
    void excluirAutorizado();
    // The record's register, with its buyers and pictures as they stand in the window.
    CustomerRegister &customerRegister() const { return *m_register; }

    // The page of the upper page control on display, and by side-bar entry (0-based).
    void mostrarPagina(int upper, int lower = -1);

protected:
    QString codeCounter() const override { return QStringLiteral("000007"); }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    // The first step of "F2 | Incluir", before the row and its code.
    bool mayStartInclusion() override;
    bool saveRecord() override;
    QString deleteAuthorisationText() const override;
    bool mayDelete() override;
    bool removeRecord() override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildCadastro();
    QWidget *buildFinanceiro();
    QWidget *buildAutorizados();
    QWidget *buildCompra();
    QWidget *buildServicos();
    QWidget *buildHistorico();
    QWidget *buildFoto();
    QWidget *buildOtica();
    void watchLeave(QWidget *field);
    QWidget *field(const char *column) const;

    void aplicarLayout(bool juridica);
    void travarCredito();
    void mostrarSituacao();
    void colorirSituacao();
    void recarregarPagina();
    void carregarNomes();
    void carregarFotos();
    // The buyers and pictures of the current customer, as stored.
    void carregarAnexos();
    void carregarServicos();
    void mostrarFotoCampo();
    void abrir(const QString &className);
    void pesquisarRegiao();
    void pesquisarVendedor();
    void pesquisarConvenio();
    void somarParcelas();
    QString codigoAtual() const;

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms = nullptr;
    std::unique_ptr<CustomerRegister> m_register;
    std::unique_ptr<ui::FieldFactory> m_factory;
    ClienteJurosConfig m_juros;
    bool m_inclusao_liberada = false;
    QString m_pessoa_inicio = QStringLiteral("FÍSICA");
    QString m_cpf_inicio;
    bool m_loading = false;
    bool m_leaving = false;
    std::function<QString()> m_chooser;

    QLineEdit *m_ecodigo = nullptr;
    QLineEdit *m_enome = nullptr;
    QComboBox *m_etipo = nullptr;
    QLabel *m_lsituacao = nullptr;
    QListWidget *m_lista_paginas = nullptr;
    QTabWidget *m_paginas = nullptr;
    QTabWidget *m_paginas2 = nullptr;
    QWidget *m_pcabecalho = nullptr;
    QWidget *m_pdados = nullptr;
    QGroupBox *m_gcredito = nullptr;
    QPushButton *m_bcad = nullptr;
    QComboBox *m_esituacao = nullptr;
    ui::DateBox *m_enascimento = nullptr;
    QLineEdit *m_ecpf = nullptr;
    QComboBox *m_euf = nullptr;
    ui::CodeField *m_ecodregiao = nullptr;
    ui::CodeField *m_ecodvendedor = nullptr;
    ui::CodeField *m_ecodconvenio = nullptr;
    QLabel *m_lregiao = nullptr;
    QLabel *m_lvendedor = nullptr;
    QLabel *m_lconvenio = nullptr;
    QLabel *m_lusuario = nullptr;
    QGroupBox *m_gconvenio = nullptr;
    QPushButton *m_bcnae = nullptr;
    QGroupBox *m_gcompra = nullptr;
    QWidget *m_pautorizados = nullptr;
    QPlainTextEdit *m_ehistorico = nullptr;

    std::unique_ptr<db::Dataset> m_qrvendas;
    std::unique_ptr<db::Dataset> m_qrprodutos;
    std::unique_ptr<db::Dataset> m_qrreceber;
    std::unique_ptr<db::Dataset> m_qrrecebidas;
    std::unique_ptr<db::Dataset> m_qrservicos;
    ui::DataGrid *m_gvendas = nullptr;
    ui::DataGrid *m_gprodutos = nullptr;
    ui::DataGrid *m_greceber = nullptr;
    ui::DataGrid *m_grecebidas = nullptr;
    QTableView *m_gautorizados = nullptr;
    CustomerBuyersModel *m_buyers = nullptr;
    ui::DataGrid *m_gservicos = nullptr;
    QTabWidget *m_pprestacoes = nullptr;
    QGroupBox *m_gprodutoscomprados = nullptr;
    QLabel *m_ltotal_compras = nullptr;
    QLabel *m_ltotal_original = nullptr;
    QLabel *m_ltotal_juros = nullptr;
    QLabel *m_ltotal_receber = nullptr;
    QLabel *m_ltotal_recebidas = nullptr;
    QTableWidget *m_gmensal = nullptr;
    QWidget *m_ppagamentos = nullptr;
    QListWidget *m_lista_pagamentos = nullptr;

    QLabel *m_imagem = nullptr;
    QListWidget *m_lista_fotos = nullptr;
    QPushButton *m_bcamera = nullptr;
    QPushButton *m_barquivo = nullptr;
    QPushButton *m_bremover = nullptr;
    QVideoWidget *m_camera_area = nullptr;
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_captura = nullptr;
    bool m_cameraPresent = false;
    bool m_cameraOn = false;
};

} // namespace kd::partners
