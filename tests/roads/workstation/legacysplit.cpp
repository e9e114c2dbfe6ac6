// A workstation of the program folder in KARDOMIR_HOME with the legacy invoice form on screen
// (offscreen): customer 000001, CFOP 5102, model 55, two shirts of 30,00 and 35,00, "Prazo",
// the condition "2X 30/60". It says "ready" and waits for a line; then F2, and once the
// payment split is open it says "split" and waits there to be killed.
#include "../../sales/terminalprocess.h"
#include "frame/datamodule.h"
#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/lookupforms.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

namespace {

// Subtotal, total and tax base all take the one product of quantity and price, so no discount or
// freight can set them apart here. The tax is held twice, as the rate 18 and as 0.18 of the
// subtotal, and the two must change together: shirt(2, 35) gives 70.00 and a tax of 12.60.
kd::invoicing::InvoiceItem shirt(double qtde, double unitario)
{
    kd::invoicing::InvoiceItem i;
    i.codproduto = QStringLiteral("000040");
    i.produto = QStringLiteral("CAMISETA");
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    i.qtde = qtde;
    i.unitario = unitario;
    i.subtotal = i.total = i.baseCalculo = qtde * unitario;
    i.icms = 18;
    i.valorIcms = i.subtotal * 0.18;
    return i;
}

// Finds the field by its object name and throws that name when the form has none, which ends the
// program through main's catch with exit code 1. The keys are real key events, but the end of the
// entry is emitted by hand: returnPressed for fields that act on Enter, editingFinished for those
// that act on being left.
void typeInto(QWidget &form, const char *name, const QString &text, bool enter)
{
    auto *field = form.findChild<QLineEdit *>(QString::fromLatin1(name));
    if (!field)
        throw std::runtime_error(name);
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
    if (enter)
        emit field->returnPressed();
    else
        emit field->editingFinished();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream in(stdin);
    kd::testing::readTerminalParams(in); // the database is the program folder's own
    try {
        kd::frame::Tfrmmodulo modulo;
        if (modulo.DataModuleCreate().endProgram)
            throw std::runtime_error("no database");
        modulo.codigo_usuario = QStringLiteral("admin");
        kd::db::Dataset &filial = *modulo.qrFilial;
        filial.close();
        filial.open();
        filial.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        kd::ui::FormRegistry forms;
        kd::lookups::registerForms(forms, modulo);
        kd::invoicing::LegacyInvoiceServices services{
            modulo,
            &forms,
            {},
            kd::invoicing::saveLegacyInvoice,
            [&in](QDialog &dialog) {
                // The form hands its dialogs to this function instead of running them itself. Just
                // the payment split is shown; any other dialog is answered Rejected unseen. Events
                // are processed before "split" is said, so the window is up by the time the reader
                // hears of it, and the blocking read keeps the F2 handling suspended at that
                // point.
                if (dynamic_cast<kd::invoicing::Tfrmnotafiscal_pagamento *>(&dialog)) {
                    dialog.show();
                    QApplication::processEvents();
                    kd::testing::say(QStringLiteral("split"));
                    in.readLine(); // killed here
                }
                return int(QDialog::Rejected);
            },
            {},
            {}};
        kd::invoicing::Tfrmnotafiscal form(services);
        form.show();
        typeInto(form, "ecliente", QStringLiteral("1"), true);
        typeInto(form, "ecfop", QStringLiteral("5102"), false);
        typeInto(form, "ecodmodelo", QStringLiteral("55"), true);
        kd::invoicing::LegacyInvoiceDraft &d = form.draft();
        d.putItem(shirt(1, 30), -1);
        d.putItem(shirt(2, 35), -1);
        // The items went straight into the draft, past the form's own entry fields, so the rows
        // and totals on screen are drawn again by hand. Their sum is 30 + 2 x 35 = 100.
        form.renderItems();
        form.renderTotals();
        form.findChild<QComboBox *>(QStringLiteral("rtipo"))->setCurrentIndex(1);
        form.findChild<kd::ui::DateBox *>(QStringLiteral("edata_cadastro"))
            ->setDate(QDate(2026, 12, 18));
        form.findChild<QTabWidget *>()->setCurrentIndex(1);
        auto *condicao = form.findChild<QComboBox *>(QStringLiteral("FAT_FORMA_PGTO"));
        const int index = condicao->findText(QStringLiteral("2X 30/60"));
        condicao->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so it is sent by
        // hand; the check that follows needs the instalments it plans.
        emit condicao->activated(index);
        if (d.instalments.size() != 2)
            throw std::runtime_error("the condition planned no two instalments");
        kd::testing::say(QStringLiteral("ready"));
        in.readLine();
        // The key is handled before keyClick returns, with the wait inside the split nested in it,
        // so "closed" is said once that wait has ended and the form is done with F2.
        QTest::keyClick(&form, Qt::Key_F2);
        kd::testing::say(QStringLiteral("closed"));
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
