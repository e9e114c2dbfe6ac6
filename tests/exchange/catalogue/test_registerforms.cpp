/*
 * Checks that registerForms lets a form registry build the product export and import windows from
 * their class-name strings, and that both open in the expected starting state. The registry gets
 * its services from the fixture's module and an access object that grants nothing, so neither
 * window may need a log-in or a right to open.
 */
#include "exchangetest.h"

#include "exchange/catalogue/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

#include <QDialog>

namespace {

// Answers each question with false or an empty string, which stands for a workstation where nobody
// has logged in.
class NoAccess : public kd::frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return false; }
    bool isLoggedIn() const override { return false; }
    QString currentLogin() const override { return {}; }
    QString currentUserCode() const override { return {}; }
    bool hasRight(const QString &) const override { return false; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return false; }
    QString acesso(const QString &, const QString &) override { return {}; }
};

using CatalogueFormsTest = kd::testing::ExchangeTest;

TEST_F(CatalogueFormsTest, TheRegistersFindBothWindowsByTheirNames)
{
    NoAccess access;
    kd::frame::FrameServices frame{*m_modulo, access};
    kd::ui::FormRegistry forms;
    kd::exchange::catalogue::registerForms(forms, frame);

    // With no parent passed, the unique_ptr is the dialog's sole owner.
    std::unique_ptr<QDialog> exporter(
        forms.create(QStringLiteral("Tfrmproduto_exportar"), nullptr));
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->windowTitle(), QStringLiteral("Produtos - Exportar para arquivo"));
    EXPECT_EQ(exporter->findChild<QLineEdit *>(QStringLiteral("edestino"))->text(),
              programFolder());
    EXPECT_TRUE(exporter->findChild<QCheckBox *>(QStringLiteral("rproduto"))->isChecked());

    std::unique_ptr<QDialog> importer(
        forms.create(QStringLiteral("Tfrmproduto_importar"), nullptr));
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->windowTitle(),
              QStringLiteral("Produtos - Atualização por meio de arquivo"));
    EXPECT_EQ(importer->findChild<QLineEdit *>(QStringLiteral("epasta"))->text(), programFolder());
    // The comparison works both ways: rcodbarras must start checked and any other box unchecked.
    // The streamed name tells which box broke the rule.
    for (QCheckBox *box : importer->findChildren<QCheckBox *>())
        EXPECT_EQ(box->isChecked(), box->objectName() == QLatin1String("rcodbarras"))
            << box->objectName().toStdString();
    // No key closes the import: only "Fechar".
    importer->reject();
    EXPECT_EQ(importer->result(), 0);
}

} // namespace
