#pragma once

// What "Aplicar" changes in the data module once the configuration row is committed: the
// printer, fiscal printer and sale settings, the line of business (which shows or hides the
// fuel-station commands), and the quantity and money masks with their product fields.

namespace kd::frame {

class Tfrmmodulo;

// Reads the current row of the module's qrconfig (its edit buffer while editing).
void refreshSettingsGlobals(Tfrmmodulo &modulo);
// The issuer values from the current row of qremitente.
void refreshIssuerGlobals(Tfrmmodulo &modulo);

} // namespace kd::frame
