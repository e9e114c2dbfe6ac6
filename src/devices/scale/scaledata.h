#pragma once

// The scale products as the export reads them from the shared datasets, which stay on the
// export's selections afterwards.

#include "devices/scale/scalelines.h"

#include <QDate>
#include <QList>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::devices {

// The active scale products (SITUACAO 0, USA_BALANCA 1) by CODIGO, on its first row.
void openScaleProducts(db::Dataset &qrproduto);
// Every recipe by CODIGO.
void openScaleRecipes(db::Dataset &qrreceita);

// The products of the open `qrproduto`, with their recipe texts from the open `qrreceita`
// and the first nutrition row of each (`qrnutricao` is opened on the products' rows), and
// the price of `today`.
QList<ScaleProduct> readScaleProducts(db::Dataset &qrproduto, db::Dataset &qrreceita,
                                      db::Dataset &qrnutricao, const QDate &today);

} // namespace kd::devices
