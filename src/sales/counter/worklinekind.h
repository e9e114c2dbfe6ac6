#pragma once

// Kinds of a sale line (CL00001.TIPO).

namespace kd::sales {

enum WorkLineKind {
    Plain = 0,
    SerialSale = 1,
    GridSale = 2,
    SupplierPlain = 4,
    NegativeQuantity = 7,
    Returned = 10,
    SerialExchangeIn = 11,
    GridExchangeIn = 12,
    ReservedSale = 20,
    SerialExchangeOut = 21,
    GridExchangeOut = 22,
};

// What a line reserved: a serial record, a grid cell, or nothing.
enum class ReservedUnit { None, Serial, Cell };

} // namespace kd::sales
