#pragma once

// " Importação de Nota Fiscal Eletrônica": a supplier's NF-e XML read into a pending purchase
// note, corrected in the item grid and the "Faturamento" tab, and written at "F2 | Gravar"
// in one unit of work. Nothing of the note is stored before that; leaving discards it.

#include "nfeimport/core/importdocument.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::nfeimport {

struct ImportServices
{
    explicit ImportServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }
    frame::Tfrmmodulo &modulo;
    // acesso(function code): "NAO" when the user may not use it.
    std::function<QString(const QString &funcao)> acesso;
    // A new log-in of a user holding the level and the right.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Windows opened by class name (product registers, look-ups, the download form).
    ui::FormRegistry *forms = nullptr;
    // The program folder; empty: the executable's (or KARDOMIR_HOME).
    QString programFolder;
    // Shows a dialog of this screen modally (the general margin, the download form);
    // empty: exec().
    std::function<int(QDialog &)> runDialog;
    // The conference printout's preview; empty: the preview window.
    std::function<void(report::Report &)> preview;
    // Whether the main window shows its fuel-station tab; empty: RAMO_ATIVIDADE 4.
    std::function<bool()> fuelStation;
    // The program's text log; empty: "logMANAGER.txt" of the program folder.
    std::function<void(const QString &text)> textLog;
};

class Tfrmimporta_nfe : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmimporta_nfe(ImportServices services, QWidget *owner = nullptr);
    ~Tfrmimporta_nfe() override;
    static QString className() { return QStringLiteral("Tfrmimporta_nfe"); }

    // The opener's preset file (OpenDialog1's file name): imported once when shown.
    void setFileName(const QString &path) { m_presetFile = path; }

    // An import of the file; refused silently while a note is shown.
    void importFile(const QString &path);
    // "Importar do PC": the open dialog, then importFile.
    void importarDoPc();
    // "F2 | Gravar"; true when the note was written (the screen then closes).
    bool gravar();
    void cancelar();
    void gerar();
    void excluirDocumento();
    void excluirItem();
    void margemLucro();
    void produtos();
    bool imprime();
    void importarOnline();

    const ImportDocument &document() const { return m_doc; }
    // A typed cell of the item grid, as leaving it applies it.
    void editCell(int row, const QString &column, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QWidget *panel);
    QWidget *buildCarrierTab();
    QWidget *buildBillingTab();
    QLineEdit *edit(const QString &name) const { return m_edits.value(name); }
    void clearScreen();
    void showDocument();
    void showItems();
    void showItem(int row);
    void showPayables();
    // A typed cell of the payables grid: document, due date, value or account.
    void editPayable(int row, int column, const QString &typed);
    void collectHeader();
    void chooseProduct(int row);
    bool progress(int done, int count, const QString &status);
    QString programFolder() const;

    ImportServices m_services;
    ImportDocument m_doc;
    QString m_presetFile;
    bool m_presetDone = false;
    bool m_running = false;
    bool m_filling = false;
    QHash<QString, QLineEdit *> m_edits;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_items = nullptr;
    QTableWidget *m_payables = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QCheckBox *m_useSupplierCode = nullptr;
    QSpinBox *m_parcelas = nullptr;
    QPushButton *m_gravar = nullptr;
};

} // namespace kd::nfeimport
