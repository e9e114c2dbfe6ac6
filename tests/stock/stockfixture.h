#pragma once

// A workstation for the stock windows: a program folder whose settings point at a fresh copy
// of the catalogue database, the data module started on it, and small builders of products,
// balances and recipes.

#include "frame/datamodule.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

class StockFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the main connection, committed at once.
    void sql(const QString &statement, const QVariantList &params = {});
    QVariant value(const QString &statement, const QVariantList &params = {});
    // A product, with a balance row at `balance` unless it is negative.
    void addProduct(const QString &code, const QString &name, double price, double balance,
                    const QString &recipe = {});
    double balance(const QString &product);
    int movements(const QString &where = QStringLiteral("1 = 1"));

    QTemporaryDir m_folder;
    dialogs::ScopedDialogScript m_script;
    std::unique_ptr<frame::Tfrmmodulo> m_modulo;
};

} // namespace kd::testing
