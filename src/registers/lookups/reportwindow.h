#pragma once

// The shared shape of the report windows of the registers: pick a variant, narrow the
// records with filter lists, "Visualizar" fills the header row, selects the records,
// loads the variant's template and shows the preview; "Editar" opens the template in the
// template editor for a user who may edit reports.

#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Permissions;
class Tfrmmodulo;
class UserLog;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::lookups {

// What a report window needs of the application frame. Database errors reach the caller
// as kd::db::Error.
class ReportServices
{
public:
    virtual ~ReportServices() = default;

    // With a trailing "/": where the "rel" folder of the templates is.
    virtual QString programFolder() const = 0;
    // User-log entry (logUC); kind 0 for a report preview.
    virtual void writeUserLog(const QString &text, int kind) = 0;
    // A new log-in of a user who holds the level (autentica); false when refused.
    virtual bool authorise(const QString &text, int level) = 0;
    // Opens a window by class name modally (the look-ups); false when there is none.
    virtual bool openForm(const QString &className, QWidget *owner) = 0;
};

// The services over the frame's user log, permission prompt and form registry.
class FrameReportServices : public ReportServices
{
public:
    FrameReportServices(frame::UserLog &userLog, frame::Permissions &permissions,
                        ui::FormRegistry &forms, QString programFolder = {});

    QString programFolder() const override;
    void writeUserLog(const QString &text, int kind) override;
    bool authorise(const QString &text, int level) override;
    bool openForm(const QString &className, QWidget *owner) override;

private:
    frame::UserLog &m_userLog;
    frame::Permissions &m_permissions;
    ui::FormRegistry &m_forms;
    QString m_programFolder;
};

// The report header row the templates read as "fxrelatorio": the columns of L000003 in
// one row kept in memory by each window. It is never written to L000003, so two
// workstations printing at once never see, overwrite or delete each other's header.
class ReportHeader
{
public:
    ReportHeader();

    // LINHA1 to LINHA7 empty, every other column null.
    void clear();
    // LINHA1 .. LINHA11.
    void setLine(int number, const QString &text);
    QString line(int number) const;
    void setValue(const QString &column, const QVariant &value);
    QVariant value(const QString &column) const;

    report::RowSet &rows() { return m_row; }

private:
    report::RowSet m_row;
};

// Where a filter list's "SELECIONAR" looks the record up.
struct FilterLookup
{
    QString className; // the look-up window
    // Search windows (Tfrmxloc_) hand the choice back in loc_retorno1 and loc_retorno2;
    // locate windows (Tfrmloc_) leave this dataset on the chosen row.
    db::Dataset *located = nullptr;
    QString nameField; // locate windows: the name shown after the code
    // Search windows: when set, the item also carries loc_retorno3 after it (" - " and the
    // vehicle's plate).
    QString thirdSeparator = {};
    // Search windows: what the look-up reads in loc_sql when it opens (a condition that
    // narrows it, as the subgroups of a chosen group); none: loc_sql is emptied.
    std::function<QString()> locSql = {};
};

// A search look-up by class name; with third, the item also carries loc_retorno3.
inline FilterLookup searchLookup(const QString &className, const QString &third = {})
{
    return {className, nullptr, {}, third};
}

// The subgroup search (Tfrmxloc_subgrupo), kept to the subgroups of the group chosen in the
// group list when there is one.
FilterLookup subgroupLookup(const QComboBox *groupList);

class ReportWindow : public QDialog
{
    Q_OBJECT

public:
    // One preview as the member sets it up.
    struct Run
    {
        QString title;        // LINHA1
        QString templateName; // "rel\\f000001.fr3"
        QString userLog;      // kind 0 entry after the preview; empty: none
        QList<QPair<QString, report::RowSource *>> datasets;
    };
    // Shows the prepared report; by default the modal preview. Tests read the pages.
    using PreviewRunner = std::function<void(report::Report &)>;

    ReportWindow(frame::Tfrmmodulo &modulo, ReportServices &services, QWidget *owner = nullptr);
    ~ReportWindow() override;

    frame::Tfrmmodulo &modulo() const { return m_modulo; }
    ReportServices &services() const { return m_services; }
    ReportHeader &header() { return m_header; }
    // The report component (`fxcliente`, `fxfuncionario`): the last preview's pages.
    report::Report &report() { return *m_report; }

    QComboBox *combo_relatorio() const { return m_combo_relatorio; }
    QPushButton *bimprimir() const { return m_bimprimir; }

    // "Exportar para Excel" (bimprimirexcel, offered once enableExport() was called): the
    // run of "Visualizar", then the prepared pages as an .xlsx workbook written whole to a
    // file chosen through the save dialog. False when nothing was written (cancelled, a
    // failed statement or write: the message was shown).
    bool exportar();
    // The file the last export wrote.
    QString lastExport() const { return m_lastExport; }

    // The business date: DATA of the general cash register "000099", else today.
    static QDate businessDate(frame::Tfrmmodulo &modulo);

    // The period pair (DateEdit1, DateEdit2) once addPeriod() made it.
    QDateEdit *DateEdit1() const { return m_DateEdit1; }
    QDateEdit *DateEdit2() const { return m_DateEdit2; }

    // "Visualizar": false when nothing was shown (a missing template, a failed statement;
    // the message was shown and the window stays open).
    bool visualizar();
    // "Editar": asks for "Editar Relatórios" at level 4 and opens the variant's template
    // in the template editor; "Acesso não permitido!" when refused.
    bool editar();
    // Runs "SELECIONAR" of a filter list bound with bindFilter().
    void selecionar(QComboBox *combo);

    // "TODOS" (or "SELECIONAR") is no filter; otherwise the first six characters.
    static bool isActive(const QComboBox *combo);
    static QString filterCode(const QComboBox *combo);

    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }
    // How the template editor is shown; by default modally.
    void setEditorRunner(std::function<void(QDialog &)> runner)
    {
        m_editorRunner = std::move(runner);
    }

protected:
    // The member's step: header lines of the active filters, the records opened, the
    // template, title and user-log text of the chosen variant. Throws kd::db::Error.
    virtual Run prepareRun() = 0;
    // After the preview (a detail link to undo); also when the run failed.
    virtual void finishRun() {}
    // Variant change: which filters show.
    virtual void variantChanged() {}

    // Building the window: a labelled drop-down list in the next row of the filter area.
    QComboBox *addList(const QString &objectName, const QString &label, const QStringList &items);
    QLabel *labelOf(QComboBox *combo) const { return m_labels.value(combo); }
    // Any other control in the next row of the filter area, with its label (none when
    // label is empty).
    QLabel *addField(QWidget *field, const QString &label);
    // The list and its label shown or hidden together.
    void showList(QComboBox *combo, bool visible);
    // Items "TODOS" and "SELECIONAR"; "SELECIONAR" opens the look-up.
    QComboBox *addFilterList(const QString &objectName, const QString &label,
                             const FilterLookup &lookup);
    // Offers "Exportar para Excel" beside "Visualizar".
    void enableExport();
    QPushButton *bimprimirexcel() const { return m_bimprimirexcel; }
    // The period pair in the next row of the filter area: label, DateEdit1, "a", DateEdit2.
    void addPeriod(const QString &label = QStringLiteral("Período:"));
    // Both dates on the business date.
    void proposeBusinessDate();
    // The period's texts as typed ("dd/MM/yyyy").
    QString periodStart() const;
    QString periodEnd() const;
    // Issuer and header datasets plus the run's datasets, handed to the report.
    void setReportDatasets(const Run &run);
    // The fields of `dataset` the named template reads, as the report engine tells them, in
    // upper case, so that a long read can leave out the columns nobody prints; nothing when
    // any field may be wanted: the template cannot be read, it calls what the engine cannot
    // see through, or the run is for the template editor, where the user may add any field.
    std::optional<QSet<QString>> fieldsPrinted(const QString &templateName,
                                               const QString &dataset) const;

private:
    void buildWindow();
    // Prepares the run's report; null when it failed (the message was shown).
    bool prepareReport(Run &run);
    bool loadTemplate(const QString &name);
    void showError(const QString &text);

    frame::Tfrmmodulo &m_modulo;
    ReportServices &m_services;
    ReportHeader m_header;
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::DatasetSource> m_issuer;
    QHash<QComboBox *, FilterLookup> m_lookups;
    QHash<QComboBox *, QLabel *> m_labels;
    QGridLayout *m_filters = nullptr;
    QComboBox *m_combo_relatorio = nullptr;
    QPushButton *m_bimprimir = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QPushButton *m_bitbtn1 = nullptr;
    QPushButton *m_bimprimirexcel = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QString m_lastExport;
    bool m_editing = false;
    PreviewRunner m_previewRunner;
    std::function<void(QDialog &)> m_editorRunner;
};

// One variant of a list: its name in combo_relatorio, title and template.
struct ListVariant
{
    QString name;
    QString title;
    QString templateName;
};

// What makes one list of a register whose only filter is the record itself (employees,
// suppliers, carriers): the register's table, the filter list and its look-up, the
// variants and the user-log text.
struct RegisterListSpec
{
    QString caption;
    QString table;        // from the members' fixed table, never from input
    QString datasetName;  // the records as the templates read them ("fsfuncionario")
    QString filterName;   // "combo_funcionario"
    QString filterLabel;  // "Funcionário:"
    QString lookupClass;  // "Tfrmxloc_Funcionario"
    QString headerPrefix; // LINHA3: "FUNCIONÁRIO: " and the item
    QList<ListVariant> variants;
    QString userLogPrefix; // followed by the variant; empty: no entry
    bool userLogWithoutAccents = false;
    // Computed fields of the records and the hook that fills them.
    QStringList calculatedFields;
    std::function<void(db::Dataset &)> calcFields;
};

// The list of such a register: combo_relatorio, the filter list, combo_ordem ("NOME" or
// "CODIGO"); the records are those whose NOME is not null.
class RegisterListWindow : public ReportWindow
{
    Q_OBJECT

public:
    RegisterListWindow(frame::Tfrmmodulo &modulo, ReportServices &services, RegisterListSpec spec,
                       QWidget *owner = nullptr);
    ~RegisterListWindow() override;

    const RegisterListSpec &spec() const { return m_spec; }
    QComboBox *filterList() const { return m_filter; }
    QComboBox *combo_ordem() const { return m_combo_ordem; }
    db::Dataset &records() const { return *m_records; }

    // The show: the first variant, the filter "TODOS", order "NOME".
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    Run prepareRun() override;

private:
    RegisterListSpec m_spec;
    QComboBox *m_filter = nullptr;
    QComboBox *m_combo_ordem = nullptr;
    std::unique_ptr<db::Dataset> m_records;
    std::unique_ptr<report::DatasetSource> m_source;
};

} // namespace kd::lookups
