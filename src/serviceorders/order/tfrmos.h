#pragma once

// The general service order ("O.S. | Ordem de Serviço") over an OsWorkingSet: header and
// equipment, the report page, services, products, trip and outside work. Nothing is written
// before "F10 | Gravar": an open order is then saved in one unit of work (OsWriter) and the
// print window follows the commit; "FECHADA" hands the order to the closing window
// ("Tfrmos_fechamento", by class name), which writes it. Cancelling or closing discards.

#include "serviceorders/order/osformparts.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/serviceorderreads.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QFormLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

struct OsFormServices
{
    explicit OsFormServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    // Opens the closing, the print window and the look-ups by class name; none: not offered.
    ui::FormRegistry *forms = nullptr;
    // autentica_caixa: the cash operator's log-in; qrcaixa_operador then stands on the register.
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
    // The choices "F9 | Incluir" asks for; by default the product look-up (Tfrmxloc_produto),
    // the input box and the serial and cell pickers.
    std::function<QString(QWidget *owner)> pickProduct;
    std::function<std::optional<int>(QWidget *owner, const QList<QVariantMap> &rows)> pickSerial;
    std::function<std::optional<int>(QWidget *owner, const QList<QVariantMap> &rows)> pickCell;
};

class Tfrmos : public QDialog
{
    Q_OBJECT

public:
    enum Page { Laudo = 0, Servicos = 1, Produtos = 2, Deslocamento = 3, Terceiros = 4 };

    // Over the opener's working set, which outlives the form.
    Tfrmos(OsFormServices services, OsWorkingSet &set, QWidget *owner = nullptr);
    // Over a working set of its own.
    Tfrmos(OsFormServices services, std::unique_ptr<OsWorkingSet> set, QWidget *owner = nullptr);
    ~Tfrmos() override;

    OsWorkingSet &workingSet() const { return m_set; }
    frame::Tfrmmodulo &modulo() const { return m_services.modulo; }

    // The show: false when the form closed at once (no terminal number).
    bool prepare();

    // "F10 | Gravar".
    void gravar();
    // "ESC | Cancelar" (or "Fechar" for a closed order).
    void cancelar();
    // A state chosen in "Situação:".
    void escolherSituacao(const QString &situacao);

    // Services page: a service by code (false when not found, after the message).
    bool incluirServico(const QString &code);
    // A service by its description (the drop-down of the services by name).
    bool incluirServicoPorNome(const QString &name);
    // "F11 | Excluir " on the services page: asks first.
    void excluirServico(int row);
    // "Localizar Técnico" of the services grid: the active technicians to choose from; the
    // one chosen becomes the technician of the service row.
    void localizarTecnico(int row);
    // Products page: "F9 | Incluir" and "F11 | Excluir".
    void incluirProduto();
    // A product by code with a quantity: its serial or cell chosen, the line added.
    bool adicionarProduto(const QString &code, double quantity);
    void excluirProduto(int row);

    // Set by the closing when it has written the order (the form then closes without
    // discarding).
    bool osFinalizada() const { return m_osFinalizada; }
    void setOsFinalizada(bool done) { m_osFinalizada = done; }
    // While the closing's instalment grid edits the work rows.
    bool editandoParcelas = false;
    // The periodic-maintenance marks the closing reads.
    QLineEdit *bperiodico() const { return m_bperiodico; }
    QLineEdit *bdias() const { return m_bdias; }

    QTabWidget *pages() const { return m_pages; }
    QTableWidget *gridservico() const { return m_gridservico; }
    QTableWidget *gridproduto() const { return m_gridproduto; }
    QComboBox *combosituacao() const { return m_combosituacao; }
    QGroupBox *gconclusao() const { return m_gconclusao; }
    // Writes what the edits show into the working set (a save does it first).
    void collect();

    static QString confirmText() { return QStringLiteral("Confirma o encerramento desta O.S.?"); }
    static QString noTerminalText()
    {
        return QStringLiteral("Não foi configurado o número do terminal! Esta venda será "
                              "finalizada!");
    }
    static QString quantityPrompt() { return serviceorders::quantityPrompt(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    ProductPickers productPickers() const;
    void takeProduct(const OsProductLine &line);
    void buildHeader(QWidget *parent);
    QWidget *buildLaudo();
    QWidget *buildServicos();
    QWidget *buildProdutos();
    QWidget *buildDeslocamento();
    QWidget *buildTerceiros();
    QLineEdit *textEdit(QWidget *parent, const QString &name, const QString &column, int length);
    // caption: the box's label, for the refusal of a text that is no amount.
    QLineEdit *moneyEdit(QWidget *parent, const QString &name, const QString &column,
                         const QString &caption, bool readOnly = false);
    // A form row of that caption holding a money edit.
    void moneyRow(QFormLayout *form, QWidget *page, const QString &caption, const char *name,
                  const char *column, bool readOnly = false);
    ui::CodeField *codeEdit(QWidget *parent, const QString &name, const QString &column);
    QPlainTextEdit *memo(QWidget *parent, const QString &name, const QString &column);
    // The page's "Subtotal:", "Desconto:" and "Total:" of kind ("servico", "produto").
    void addTotals(QHBoxLayout *bar, QWidget *page, const QString &kind);
    // Whether the register holds the code; "Registro não encontrado!!" when not.
    bool codeFound(OsRegister which, const QString &code);
    // The period of the periodic maintenance of the order's equipment, if it has one.
    std::optional<int> periodicDays() const;
    void openActiveEmployees();
    // The look-up over the active technicians; the code of the row it was left on (empty
    // with no technician), every active employee listed again afterwards.
    QString chooseTechnician(const QString &caption);
    void showRow();
    void showTotals();
    void showServices();
    void showProducts();
    void onServiceEdited(int row, int column);
    void chooseCustomer();
    void customerChosen();
    void updateButtons();
    void keepDate(const QString &column, const ui::DateBox *box);
    bool saveOpen();
    void routeToClosing();
    void finish();

    OsFormServices m_services;
    OsWorkingSet &m_set;
    std::unique_ptr<OsWorkingSet> m_ownedSet;
    bool m_osFinalizada = false;
    bool m_showing = false;
    bool m_prepared = false;

    QTabWidget *m_pages = nullptr;
    QHash<QString, QLineEdit *> m_texts;  // column -> edit
    QHash<QString, QLineEdit *> m_moneys; // column -> edit
    QHash<QString, QPlainTextEdit *> m_memos;
    QHash<QString, QComboBox *> m_lists;
    ui::CodeField *m_eatendent = nullptr;
    ui::CodeField *m_ecliente = nullptr;
    QLabel *m_lcliente = nullptr;
    QLabel *m_latendente = nullptr;
    QComboBox *m_combosituacao = nullptr;
    QGroupBox *m_gconclusao = nullptr;
    QLineEdit *m_econclusao_data = nullptr;
    QLineEdit *m_bperiodico = nullptr;
    QLineEdit *m_bdias = nullptr;
    QTableWidget *m_gridservico = nullptr;
    QTableWidget *m_gridproduto = nullptr;
    QCheckBox *m_restoque = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QPushButton *m_bexcluir_servico = nullptr;
    QPushButton *m_bincluir_produto = nullptr;
    QPushButton *m_bexcluir_produto = nullptr;
};

} // namespace kd::serviceorders
