/*
 * Registers window factories by name, opens windows through them and checks who owns what
 * afterwards. A modal runner set by the test takes the place of a blocking exec(): it receives the
 * created dialog and supplies the result that open() hands back. An instance lives on after open()
 * until release() or its own deletion ends it, and from then on the registry must answer null.
 */
#include "platform/ui/formregistry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using kd::ui::DuplicateFormError;
using kd::ui::FormRegistry;

namespace {

FormRegistry::Factory plainDialog()
{
    return [](QWidget *owner) { return new QDialog(owner); };
}

} // namespace

TEST(FormRegistry, SecondRegistrationOfANameIsRefusedAndNamesIt)
{
    FormRegistry forms;
    forms.add(QStringLiteral("Tfrmcliente"), plainDialog());
    // Caught by hand rather than with EXPECT_THROW, because the name carried by the error is
    // checked too; FAIL() covers the case of no throw.
    try {
        forms.add(QStringLiteral("Tfrmcliente"), plainDialog());
        FAIL() << "duplicate accepted";
    } catch (const DuplicateFormError &error) {
        EXPECT_EQ(error.className(), QStringLiteral("Tfrmcliente"));
        EXPECT_NE(std::string(error.what()).find("Tfrmcliente"), std::string::npos);
    }
    EXPECT_THROW(forms.add(QString(), plainDialog()), std::invalid_argument);
    EXPECT_EQ(forms.classNames(), QStringList{QStringLiteral("Tfrmcliente")});
}

TEST(FormRegistry, OpenCreatesWithOwnerShowsModallyAndKeepsTheInstance)
{
    FormRegistry forms;
    QWidget owner;
    forms.add(QStringLiteral("Tfrmcor"), plainDialog());
    QPointer<QDialog> shown;
    // Holds whether the dialog was given owner as its parent, which the runner notes while open()
    // is still running.
    bool modal = false;
    forms.setModalRunner([&](QDialog &form) {
        shown = &form;
        modal = form.parent() == &owner;
        return 7;
    });

    int result = 0;
    EXPECT_TRUE(forms.open(QStringLiteral("Tfrmcor"), &owner, &result));
    EXPECT_EQ(result, 7);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown->objectName(), QStringLiteral("Tfrmcor"));
    // Not freed by the registry: it stays owned by its owner until released.
    EXPECT_EQ(forms.instance(QStringLiteral("Tfrmcor")), shown.data());
    forms.release(QStringLiteral("Tfrmcor"));
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(forms.instance(QStringLiteral("Tfrmcor")), nullptr);

    EXPECT_FALSE(forms.open(QStringLiteral("Tfrmninguem"), &owner));
}

TEST(FormRegistry, AWindowThatFreesItselfLeavesNoDanglingInstance)
{
    FormRegistry forms;
    forms.add(QStringLiteral("Tfrmgrupo"), [](QWidget *owner) {
        auto *form = new QDialog(owner);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
    forms.setModalRunner([](QDialog &form) {
        form.close();
        return 0;
    });
    QWidget owner;
    forms.open(QStringLiteral("Tfrmgrupo"), &owner);
    // Under WA_DeleteOnClose, closing only posts the deletion, and no event loop runs here, so it
    // is carried out by hand before the registry is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms.instance(QStringLiteral("Tfrmgrupo")), nullptr);
    forms.release(QStringLiteral("Tfrmgrupo"));
}
