#pragma once

// The "Cedente:" drop-down of the slip windows. Its box shows and takes the beneficiary's
// name; its list shows each billing account's bank, agency and account beside the name, so
// that two accounts of one shop at two banks are told apart and the one chosen is the one
// used.

#include <QString>

class QComboBox;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables::boleto {

// Fills the drop-down with every billing account, by name; each item keeps its code.
void fillCedenteChoice(QComboBox *combo, db::Connection &connection);

// The code of the account the drop-down stands for: the item chosen while the box still
// shows its name, else the first account of the name typed; empty when no account has it.
QString chosenCedente(const QComboBox *combo);

} // namespace kd::receivables::boleto
