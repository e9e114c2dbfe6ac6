#pragma once

// The workshop's service order ("O.S. AUTO | Ordem de Serviço") over an OsWorkingSet of the
// auto-repair kind: the customer's vehicle with its fuel and level, the report, the
// services and the parts fitted ("F9 | Incluir", Insert or a double click on the parts). The
// save asks "Confirma o encerramento desta O.S.?": yes opens the workshop's closing, which
// writes the order closed with its cash and receivables; no saves it open in one unit of
// work. The print window follows either commit. Cancelling or closing the window discards
// what was not written.

#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/serviceorderreads.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

struct OsAutoServices
{
    explicit OsAutoServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    // The look-ups and the customer-vehicle register, by class name.
    ui::FormRegistry *forms = nullptr;
    // autentica_caixa: the cash operator's log-in; qrcaixa_operador then stands on the register.
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
    // The supervisor's log-in the closing asks for.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Shows a window modally: the print window, the closing, its instalments, the vehicle
    // register (tests act on them); by default exec().
    std::function<int(QDialog &window)> runModal = [](QDialog &w) { return w.exec(); };
    // The choices "F9 | Incluir" asks for; by default the product look-up (Tfrmxloc_produto
    // of forms), the input box and the serial and cell pickers.
    std::function<QString(QWidget *owner)> pickProduct;
    std::function<std::optional<int>(QWidget *owner, const QList<QVariantMap> &rows)> pickSerial;
    std::function<std::optional<int>(QWidget *owner, const QList<QVariantMap> &rows)> pickCell;
};

class TfrmOS_Auto : public QDialog
{
    Q_OBJECT

public:
    enum Page { Laudo = 0, Servicos = 1, Produtos = 2 };

    // Over a working set of its own, made of the auto-repair kind.
    TfrmOS_Auto(OsAutoServices services, std::unique_ptr<OsWorkingSet> set,
                QWidget *owner = nullptr);
    ~TfrmOS_Auto() override;

    OsWorkingSet &workingSet() const { return *m_set; }
    frame::Tfrmmodulo &modulo() const { return m_services.modulo; }
    const OsAutoServices &services() const { return m_services; }

    // The show: false when the form closed at once (no terminal number).
    bool prepare();
    // The view of a closed order: no "F10 | Gravar", "Fechar" on the cancel button.
    void showAsClosed();

    void gravar();
    void cancelar();
    void escolherSituacao(const QString &situacao);

    // Leaving "Veículo:" with a text: the customer's first vehicle beginning with it fills
    // the year, plate, chassis and colour; none leaves them as they were.
    void escolherVeiculo(const QString &text);
    // "Incluir novo veículo": the customer-vehicle register, then the vehicles again.
    void incluirVeiculo();
    // The customer's vehicles ("Veículo:" entering); throws nothing, shows the error.
    void carregarVeiculos();
    QStringList veiculos() const;

    // The print window of the order as it stands; closedForm: billed from its receivables.
    void imprimir(bool closedForm);

    bool incluirServico(const QString &code);
    // The services look-up (Tfrmxloc_servico of forms); true when a service was chosen and
    // added.
    bool localizarServico();
    void excluirServico(int row);
    // "F9 | Incluir": a part chosen in the product look-up with its quantity; "F11 | Excluir"
    // on the parts page takes the line out after "Confirma a exclusão do registro?".
    void incluirProduto();
    void excluirProduto(int row);

    // Writes what the edits show into the working set (a save does it first).
    void collect();

    bool osFinalizada() const { return m_osFinalizada; }
    void setOsFinalizada(bool done) { m_osFinalizada = done; }
    bool editandoParcelas = false;

    QTabWidget *pages() const { return m_pages; }
    QComboBox *comboveiculo() const { return m_veiculo; }
    QSlider *nivel() const { return m_nivel; }
    QTableWidget *gridservico() const { return m_gridservico; }
    QTableWidget *gridproduto() const { return m_gridproduto; }
    QPushButton *bexcluir_servico() const { return m_bexcluir_servico; }
    QPushButton *bincluir_produto() const { return m_bincluir_produto; }
    QPushButton *bexcluir_produto() const { return m_bexcluir_produto; }

    static QString reprintText() { return QStringLiteral("Deseja Reimprimir esta O.S?"); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void buildHeader(QWidget *parent);
    QWidget *buildLaudo();
    QWidget *buildServicos();
    QWidget *buildProdutos();
    QLineEdit *textEdit(QWidget *parent, const QString &name, const QString &column, int length);
    ui::CodeField *codeEdit(QWidget *parent, const QString &name, const QString &column);
    QPlainTextEdit *memo(QWidget *parent, const QString &name, const QString &column);
    QLineEdit *amountView(QWidget *parent, const QString &name, const QString &column);
    bool codeFound(OsRegister which, const QString &code);
    void showRow();
    // The customer's vehicle as the order's: its description, year, plate, chassis, colour.
    void takeVehicle(const QVariantMap &vehicle);
    void showServices();
    void showProducts();
    void showTotals();
    void onServiceEdited(int row, int column);
    void updateButtons();
    bool saveOpen();
    void routeToClosing();
    // "Sim" to the closing question: the order as "FECHADA" to the closing; the state it had
    // comes back when the closing is left without writing.
    void closeOnConfirm();
    void finish();

    OsAutoServices m_services;
    std::unique_ptr<OsWorkingSet> m_set;
    bool m_osFinalizada = false;
    bool m_showing = false;
    bool m_prepared = false;
    QList<QVariantMap> m_vehicles;

    QTabWidget *m_pages = nullptr;
    QHash<QString, QLineEdit *> m_texts;
    QHash<QString, QLineEdit *> m_amounts;
    QHash<QString, QPlainTextEdit *> m_memos;
    QHash<QString, QComboBox *> m_lists;
    QLabel *m_lcliente = nullptr;
    QLabel *m_latendente = nullptr;
    QComboBox *m_veiculo = nullptr;
    QSlider *m_nivel = nullptr;
    QComboBox *m_combosituacao = nullptr;
    QGroupBox *m_gconclusao = nullptr;
    QTableWidget *m_gridservico = nullptr;
    QTableWidget *m_gridproduto = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QPushButton *m_bexcluir_servico = nullptr;
    QPushButton *m_bincluir_produto = nullptr;
    QPushButton *m_bexcluir_produto = nullptr;
};

} // namespace kd::serviceorders
