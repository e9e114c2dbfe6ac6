#pragma once

// The shared test workstation with small builders of products, balances and recipes.

#include "support/workstation.h"

#include <QString>

namespace kd::testing {

class StockFixture : public WorkstationTest
{
protected:
    // A product, with a balance row at `balance` unless it is negative.
    void addProduct(const QString &code, const QString &name, double price, double balance,
                    const QString &recipe = {});
    double balance(const QString &product);
    int movements(const QString &where = QStringLiteral("1 = 1"));
};

} // namespace kd::testing
