#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// Registers the product look-ups by class name: Tfrmxloc_produto (its "F2 | Cadastrar" and
// "F6 | Alterar" ask acesso for "02.01" and open the register of CADASTRO_PRODUTO through
// forms), Tfrmloc_produto_ligth and Tfrmloc_produto_auto. They work on services.modulo
// and free themselves on close. services and forms outlive the registry's use.
void registerProductForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::catalogue
