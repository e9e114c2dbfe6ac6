#pragma once

// "NFe- NOTAS FISCAIS DE SAÍDA | Relação": the outgoing invoices of a period, by customer
// and number, with their count and total; include and alter in the NF-e entry form, the
// legacy invoice form on Enter, the reports, and the deletion with its reversal.

#include "invoicing/list/invoicecancellation.h"
#include "invoicing/list/invoicedeletion.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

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

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfe::danfe {
class TFisNFeDANFEFR;
} // namespace kd::nfe::danfe

namespace kd::os {
class SecretProtector;
} // namespace kd::os

namespace kd::invoicing {

struct InvoiceListServices
{
    explicit InvoiceListServices(frame::Tfrmmodulo &m, ui::FormRegistry *registry = nullptr)
        : modulo(m)
        , forms(registry)
    {
    }

    frame::Tfrmmodulo &modulo;
    ui::FormRegistry *forms = nullptr;
    // The fresh log-in of an exceptional action (funcao, nivel); empty: refused.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Whether the logged user holds a right of the main window (by its action's name): the
    // NF-e settings follow the one of the main window's settings. Empty: every one held.
    std::function<bool(const QString &actionName)> hasRight;
    // Runs a modal form; empty: exec().
    std::function<int(QDialog &)> runDialog;
    InvoiceDeletion::StepHook deletionHook;
    // Called once the window's NF-e component is set up from the settings file (the tests
    // aim it at the tax-authority stand-in).
    std::function<void(nfe::services::TFisNFe &, nfe::danfe::TFisNFeDANFEFR &)> setupNFe;
    // Sends the DANFE mail (recipient, subject, attachment); empty: the system's mail.
    std::function<void(const QString &, const QString &, const QString &)> sendMail;
    // The sale cancellation's log-in and user log, for the sale an invoice came from.
    std::function<void(const QString &text, int kind)> userLog;
    InvoiceCancellation::StepHook cancellationHook;
    // The NF-e settings file; empty: the program folder's.
    QString settingsFile;
};

class Tfrmnotafiscal_menu : public QDialog
{
    Q_OBJECT
    // The sale cancellation opens the list by class name and marks it through this property.
    Q_PROPERTY(int Tag MEMBER Tag)

public:
    explicit Tfrmnotafiscal_menu(InvoiceListServices services, QWidget *owner = nullptr);
    ~Tfrmnotafiscal_menu() override;

    static QString className() { return QStringLiteral("Tfrmnotafiscal_menu"); }
    // The main window's right that covers the NF-e settings ("Configurações").
    static QString settingsRight() { return QStringLiteral("Action24"); }

    // A window that frees itself on closing goes after exec() returns, not inside it: the
    // sale cancellation owns the list it opens and frees it itself.
    int exec() override;

    // The opening: the range from the first day of last month to the end of this one.
    void FormShow();
    void BfiltrarClick();
    void btotaliza_notaClick();
    // A click on a column title of the list.
    void gridTitleButtonClick(int column);
    // Enter in the customer field, and its button.
    void eclienteKeyPress();
    void eclienteButtonClick();
    void ENUMEROExit();
    void bincluirClick();
    void balterarClick();
    void bexcluirClick();
    void bitbtn6Click();
    // "Integração": the point-of-sale ticket import when "NF-e Emporium" is chosen, then
    // the list again.
    void btnIntegracaoClick();
    // Enter on the list: the legacy invoice form on the selected invoice.
    void gridKeyPress();

    // The NF-e panel.
    void gridRowChanged();
    void bt_nfe_validarClick();
    void bt_nfe_danfeClick();
    void bt_nfe_consultarClick();
    // The authority's answer in the reply panel ("Respostas" and "XML Resposta"), shown.
    void showReply(const QByteArray &reply);
    void bt_nfe_statusClick();
    void bt_nfe_exportarClick();
    void bt_logClick();
    // "F4 | Cancelar Nota": an invoice never authorised, then its number voided.
    void bcancelarClick();
    // "Cancelar": the cancellation event of an authorised note.
    void bt_nfe_cancelarClick();
    // "CCE", "Imprimir CCe" and "Inutilizar Numeração".
    void Btn_cceClick();
    void btn_ImprCCeClick();
    void btn_inul_numClick();
    // "Legenda": what each state picture of the "NFe" column means.
    void bt_legendaClick();

    nfe::services::TFisNFe &FisNFe1() const { return *m_fis; }
    nfe::danfe::TFisNFeDANFEFR &FisNFeDANFEFR1() const { return *m_danfe; }

    bool selectInvoice(const QString &codigo);
    QString selectedInvoice() const;

    db::Dataset &qrnota_apoio() const { return *m_list; }
    double total() const { return m_total; }
    int count() const { return m_count; }
    // Every text the status window showed.
    const QStringList &statusTexts() const { return m_statusTexts; }

    int linha_nota = 0;
    // The text of the last correction letter.
    QString correcao;
    // 100 when the sale cancellation opened the list.
    int Tag = 0;
    int vopcao_nfs = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void buildNFePanel(QLayout *column);
    void setUpNFe();
    void showStatus();
    void refreshOn(const QString &codigo);
    void afterCancellation(const QString &codigo, const QString &motivo);
    QPushButton *nfeButton(const char *name) const;
    void openList(bool withCounts);
    // The list holds a first page; the rest is read when the grid reaches its end or a
    // line is looked for.
    void readWholeList();
    int runModal(QDialog &form);
    QString customerCode() const;

    InvoiceListServices m_services;
    std::unique_ptr<os::SecretProtector> m_protector;
    std::unique_ptr<nfe::danfe::TFisNFeDANFEFR> m_danfe;
    std::unique_ptr<nfe::services::TFisNFe> m_fis;
    QWidget *m_pn_nfe = nullptr;
    QWidget *m_pn_nfe_log = nullptr;
    QStringList m_statusTexts;
    std::unique_ptr<db::Dataset> m_list;
    bool m_shown = false;
    int m_count = 0;
    double m_total = 0;
    QString m_listSql; // the list's statement, without its page limit
    QVariantMap m_listParams;
    bool m_wholeList = false; // every row of the statement is read

    QLineEdit *m_ecliente = nullptr;
    QLineEdit *m_enumero = nullptr;
    QDateEdit *m_dateEdit1 = nullptr;
    QDateEdit *m_dateEdit2 = nullptr;
    QPushButton *m_bfiltrar = nullptr;
    ui::DataGrid *m_grid = nullptr;
    QLabel *m_rqde = nullptr;
    QLabel *m_rtotal = nullptr;
    QLabel *m_empresa = nullptr;
};

} // namespace kd::invoicing
