/*
 * Puts the quote's print windows and printouts into the form registry under their form names.
 * registerForms gathers the services from the frame and hands them to addForms, whose factories
 * keep a copy. Two factories build a dialog for the quote of the owner window; the other three do
 * their work at once and return nullptr, so opening them by name acts as a command. The check
 * sheets take the draft's customer code and the checklist and remarks straight from the quote
 * window's widgets.
 */
#include "quotes/printing/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"
#include "quotes/printing/quotereports.h"
#include "quotes/printing/tfrmopfaturar.h"
#include "quotes/printing/tfrmorcamento_impressao.h"
#include "quotes/tfrmorcamento.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QUrl>

namespace kd::quotes::printing {

bool printCheckSheet(const PrintServices &s, TfrmOrcamento &window, bool checkIn)
{
    CheckSheetInput in;
    in.sheet = checkIn ? CheckSheet::In : CheckSheet::Out;
    QSqlQuery q = db::exec(s.billing.modulo->Conexao,
                           QStringLiteral("select NOME, CPF from c000007 where CODIGO = ?"),
                           {window.draft().codcliente});
    // A customer code with no row leaves name and document empty; the sheet is still prepared.
    if (q.next()) {
        in.customerName = q.value(0).toString().trimmed();
        in.customerDocument = q.value(1).toString().trimmed();
    }
    QStringList items;
    QList<bool> ticked;
    // The widgets are looked up by object name: renaming chklst, OBS1 to OBS4 or customobs in the
    // quote window still compiles, but leaves that part of the sheet blank.
    if (auto *list = window.findChild<QListWidget *>(QStringLiteral("chklst"))) {
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
            ticked << (list->item(i)->checkState() == Qt::Checked);
        }
    }
    in.checklist = checkListText(items, ticked);
    QStringList remarks;
    for (int i = 1; i <= 4; ++i) {
        auto *e = window.findChild<QLineEdit *>(QStringLiteral("OBS%1").arg(i));
        // A missing line still adds an empty text, which keeps the memo in fifth place.
        remarks << (e ? e->text() : QString());
    }
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("customobs"));
    remarks << (memo ? memo->toPlainText() : QString());
    in.observacoes = remarksText(remarks);
    lookups::ReportHeader header;
    report::Report report;
    if (!prepareCheckSheet(s.programFolder, in, header, report)) {
        dialogs::error(QStringLiteral("Erro"), report.errorString());
        return false;
    }
    showReport(s, report);
    return true;
}

void openWarrantyTerm(const PrintServices &s)
{
    // The folder and the relative path are joined as they are, so programFolder must end with a
    // separator.
    const QString path = os::resolveNoCase(s.programFolder
                                           + QStringLiteral("REL/TermoDeGarantiaORC.PDF"));
    if (s.openDocument)
        s.openDocument(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void addForms(ui::FormRegistry &forms, PrintServices s)
{
    // An owner that is not a quote window gives an empty quote code.
    auto quoteOf = [](QWidget *owner) {
        auto *window = qobject_cast<TfrmOrcamento *>(owner);
        return window ? window->draft().codigo : QString();
    };
    forms.add(QStringLiteral("Tfrmorcamento_impressao"), [s, quoteOf](QWidget *owner) {
        auto *w = new Tfrmorcamento_impressao(s, quoteOf(owner), owner);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    forms.add(QStringLiteral("TfrmOpFaturar"), [s, quoteOf](QWidget *owner) {
        auto *w = new TfrmOpFaturar(s, quoteOf(owner), owner);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    forms.add(QStringLiteral("TfrmOrcamento_checkin"), [s](QWidget *owner) -> QDialog * {
        if (auto *window = qobject_cast<TfrmOrcamento *>(owner))
            printCheckSheet(s, *window, true);
        // No dialog to return; the result is dropped because printCheckSheet has already shown its
        // error.
        return nullptr;
    });
    forms.add(QStringLiteral("TfrmOrcamento_checkout"), [s](QWidget *owner) -> QDialog * {
        if (auto *window = qobject_cast<TfrmOrcamento *>(owner))
            printCheckSheet(s, *window, false);
        return nullptr;
    });
    forms.add(QStringLiteral("TfrmOrcamento_termo"), [s](QWidget *) -> QDialog * {
        openWarrantyTerm(s);
        return nullptr;
    });
}

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    PrintServices s;
    s.billing.modulo = &frame.modulo;
    s.billing.forms = &forms;
    // The lambda keeps a pointer to the frame and reads autentica_caixa at call time, so the frame
    // must outlive the registered forms. With no handler set the answer is false.
    frame::FrameServices *services = &frame;
    s.billing.autenticaCaixa = [services](QWidget *owner, const QString &funcao, int nivel) {
        return services->autentica_caixa && services->autentica_caixa(owner, funcao, nivel);
    };
    s.programFolder = os::sDiretorioAplicacao();
    addForms(forms, s);
}

} // namespace kd::quotes::printing
