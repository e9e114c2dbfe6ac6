// The legacy form's save followed by the print window: which saves print.
#include "printtest.h"

#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/printing/registerforms.h"
#include "invoicing/printing/tfrmnotafiscal_impressao.h"

namespace kd::testing {
namespace {

using invoicing::printing::Tfrmnotafiscal_impressao;

class SavePrintTest : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        invoice(QStringLiteral("000501"), QStringLiteral("123"), QStringLiteral("S"),
                {{"000040", "5102", 2, 35.9}});
    }

    // The numbers printed after a save that answers `saved` for a draft with or without
    // items, on a workstation whose "usa-nfe" is `usaNfe`.
    QStringList printedAfterSave(bool saved, bool withItems, const QString &usaNfe)
    {
        m_modulo->usa_nfe = usaNfe;
        invoicing::printing::PrintServices services = printServices();
        QStringList printed;
        services.showModal = [&printed](QDialog &d) {
            auto *w = qobject_cast<Tfrmnotafiscal_impressao *>(&d);
            EXPECT_NE(w, nullptr);
            if (w) {
                w->FormShow();
                printed << w->print().header.value(QStringLiteral("NUMERO")).toString();
            }
            return 0;
        };
        auto save = invoicing::printing::saveAndPrint(
            services, [saved, withItems](invoicing::Tfrmnotafiscal &form) {
                form.draft().setText(QStringLiteral("CODIGO"), QStringLiteral("000501"));
                if (withItems)
                    form.draft().items << invoicing::InvoiceItem{};
                return saved;
            });
        invoicing::LegacyInvoiceServices legacy{*m_modulo};
        invoicing::Tfrmnotafiscal form(legacy);
        EXPECT_EQ(save(form), saved);
        return printed;
    }
};

TEST_F(SavePrintTest, AStoredInvoicePrintsUnlessTheWorkstationIssuesNfe)
{
    EXPECT_EQ(printedAfterSave(true, true, QStringLiteral("0")), QStringList{"123"});
    EXPECT_EQ(printedAfterSave(true, true, QStringLiteral("1")), QStringList{});
    // Without items the print follows whatever the setting says.
    EXPECT_EQ(printedAfterSave(true, false, QStringLiteral("1")), QStringList{"123"});
    EXPECT_EQ(printedAfterSave(false, true, QStringLiteral("0")), QStringList{});
}

} // namespace
} // namespace kd::testing
