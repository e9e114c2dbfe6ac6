#pragma once

// The settings panel of the installation ("CONFIGURAÇÕES | Painel"): the configuration row
// c000001 page by page, the issuer row c999999, the FTP page of "ini/FTPConfig.ini", the page
// "Integrações" of the per-user settings file (IntegrationSettings) and the settings tools. The row stays in edit mode from the show until the window closes.
//
// "F3 | Gravar" and "F4 | Aplicar" both store every page, commit the configuration row and
// a saved issuer change in one unit of work, and only then refresh the data module's
// settings (masks, decimals, line of business) and write the FTP file; Gravar then closes.
// "ESC | Cancelar" drops what was not committed, the issuer change included, and closes.
// A database failure is shown ("Erro"); the window stays open with the row in edit mode.
// Each tool is a unit of work of its own and reports with a message.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::frame {

class Tfrmmodulo;

// The product register file's export and import: the catalogue writes the products and their
// movements, so the program hands the window its tools (catalogue::productFileTools).
struct ProductFileTools
{
    // Every product's line; throws kd::Error when the products cannot be read.
    std::function<QStringList()> exportLines;
    // Writes the lines under `chosen` with the file's extension; throws kd::Error.
    std::function<void(const QString &chosen, const QStringList &lines)> writeFile;
    // Reads the file in and answers how many lines failed; throws kd::Error.
    std::function<int(const QString &path)> importFile;
};

class Tfrmconfig : public QDialog
{
    Q_OBJECT

public:
    // The permission prompt (autentica): the text and the level asked for.
    using Authorizer = std::function<bool(const QString &funcao, int nivel)>;

    explicit Tfrmconfig(Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmconfig() override;

    // Where the look-ups (CFOP, customer, account, city) are opened by class name; none:
    // the look-ups show nothing and the fields keep what was typed.
    void setFormRegistry(ui::FormRegistry *forms) { m_forms = forms; }
    // Without one, "Zerar Estoque..." is refused.
    void setAuthorizer(Authorizer authorizer) { m_authorizer = std::move(authorizer); }
    void setFtpPath(const QString &path) { m_ftpPath = path; }
    // Without them, "Exportar" and "Importar" of the product file report the tool missing.
    void setProductFileTools(ProductFileTools tools) { m_productFile = std::move(tools); }

    // What the show does: opens the datasets, fills the unbound controls from the row and
    // puts it in edit mode. Runs once, at the first show (tests call it directly).
    void prepare();

    bool gravar();
    bool aplicar();
    void cancelar();

    void alterarEmitente();
    void gravarEmitente();
    void cancelarEmitente();

    void importarNcm();
    void importarCest();
    void importarCfop();
    void exportarCadastro();
    void importarCadastro();
    void corrigirCodProduto();
    void zerarEstoque();
    void popularCustoMedio();
    // Sets the shop's own key of the passwords kept for the checkouts and other programs.
    void definirChaveCript();
    void corrigirContasReceber();

    void adicionarItemChecklist();
    void removerItemChecklist();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Lookup;

    void buildPages();
    QWidget *buildGeral();
    QWidget *buildFaturamento();
    QWidget *buildFinanceiro();
    QWidget *buildMovimento();
    QWidget *buildNotaFiscal();
    QWidget *buildEmitente();
    QWidget *buildEquipamentos();
    QWidget *buildPlanoContas();
    QWidget *buildEstoque();
    QWidget *buildCorLogo();
    QWidget *buildFtp();
    QWidget *buildIntegracoes();
    QWidget *buildImposto();
    QWidget *buildImportarExportar();
    QWidget *buildBottomBar();

    QLineEdit *edit(const QString &column, bool upper = false);
    QWidget *check(const QString &caption, const QString &column);
    QComboBox *textCombo(const QString &column, const QStringList &items);
    QComboBox *layoutList(const QString &column, const QStringList &items);
    QWidget *codeWithSearch(const QString &codeColumn, const QString &descColumn,
                            const QString &searchClass);
    QWidget *accountPicker(const QString &column);
    QLineEdit *issuerEdit(const QString &column, bool upper = true);

    void fillFromRow();
    void storeUnbound(bool withChecklist);
    bool commitRow();
    void openSearch(const Lookup &lookup);
    void openCitySearch();
    void showAccount(const QString &column);
    void setIssuerEditing(bool editing);
    void loadLogo();
    void readFuelStationAccount();
    void writeFuelStationAccount();
    void readFtp();
    bool writeFtp();
    void readIntegracoes();
    bool writeIntegracoes();
    QString chooseFile(bool save);
    void toolFailed(const QString &text);

    Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms = nullptr;
    Authorizer m_authorizer;
    ProductFileTools m_productFile;
    QString m_ftpPath;
    bool m_prepared = false;
    bool m_issuerStaged = false;
    QStringList m_issuerGlobals;

    QTabWidget *m_pages = nullptr;
    QButtonGroup *m_ramo = nullptr;
    QButtonGroup *m_nfTipo = nullptr;
    QHash<QString, QComboBox *> m_layouts; // column -> list
    QComboBox *m_nfFonte = nullptr;
    QComboBox *m_boletoForma = nullptr;
    QListWidget *m_checklist = nullptr;
    QLineEdit *m_itemName = nullptr;
    QLineEdit *m_mailPassword = nullptr;
    // The pump automation's account (this user's settings file) and the host it was read with.
    QLineEdit *m_postoUser = nullptr;
    QLineEdit *m_postoPassword = nullptr;
    QString m_postoHost;
    QList<QWidget *> m_issuerFields;
    QPushButton *m_issuerAlterar = nullptr;
    QPushButton *m_issuerCancelar = nullptr;
    QLineEdit *m_issuerCidade = nullptr;
    QList<Lookup *> m_lookups;
    QHash<QString, QLabel *> m_accountLabels;
    QHash<QString, QLineEdit *> m_ftp;
    QComboBox *m_proxyTipo = nullptr;
    // Page "Integrações": the NFS-e portal's host and the legacy tables' two folders.
    QLineEdit *m_portalHost = nullptr;
    QLineEdit *m_tarvelmoFolder = nullptr;
    QLineEdit *m_gradesFolder = nullptr;
    QPushButton *m_gravar = nullptr;
};

// Registers the settings window by class name, over modulo (which outlives the registry).
// `autentica` is the permission prompt the stock repair asks; the window finds the look-ups
// through the same registry; `productFile` are the product file's tools.
void registerForms(ui::FormRegistry &forms, Tfrmmodulo &modulo,
                   Tfrmconfig::Authorizer autentica = {}, ProductFileTools productFile = {});

} // namespace kd::frame
