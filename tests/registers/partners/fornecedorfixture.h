/*
 * Provides the supplier fixture and a scripted form of the report services. These pass log entries
 * to the real user log, refuse authorisation, and record the class name of a requested form
 * instead of opening it, so a test can act in the form's place.
 */
#pragma once

// A workstation for the supplier windows, with the report services of the lists.

#include "support/workstation.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "registers/lookups/reportwindow.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

class FornecedorReportServices : public lookups::ReportServices
{
public:
    // Keeps only a reference, so the log must outlive this object.
    explicit FornecedorReportServices(frame::UserLog &log)
        : m_log(log)
    {
    }

    QString programFolder() const override
    {
        // The macro must be a string literal, as it is joined at compile time; the closing slash
        // lets file names be appended directly.
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &text, int kind) override { m_log.logUC(text, kind); }
    bool authorise(const QString &, int) override { return false; }
    // The result depends only on whether lookup is set, not on the class name. With lookup set,
    // another class name is recorded and answered true although the callback does not run; without
    // it, every request answers false.
    bool openForm(const QString &className, QWidget *) override
    {
        opened << className;
        if (className == QLatin1String("Tfrmxloc_fornecedor") && lookup)
            lookup();
        return bool(lookup);
    }

    QStringList opened;
    // Empty by default; a test sets it to do what the user would do in the supplier look-up.
    std::function<void()> lookup;

private:
    frame::UserLog &m_log;
};

class FornecedorFixture : public WorkstationTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A supplier row written directly.
    void addSupplier(const QString &code, const QString &name, const QString &cnpj = {},
                     int tipo = 2);
    // A product of the supplier with its balance in one branch.
    void addProduct(const QString &code, const QString &name, const QString &supplier,
                    double stock, const QString &branch = QStringLiteral("000001"));
    void addMovement(const QString &code, const QString &product, int movement, double qtde,
                     const QDate &date, const QString &customer = {}, double total = 0);

    // Null until SetUp has passed the base class's part.
    std::unique_ptr<FornecedorReportServices> m_reports;
};

} // namespace kd::testing
