#pragma once

// The partner register windows made alike, for the tests that run over all four.

#include "platform/ui/registerwindow.h"

#include <functional>
#include <memory>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::testing {

using WindowMaker = std::function<std::unique_ptr<ui::RegisterWindow>(
    frame::Tfrmmodulo &, ui::RegisterServices &, ui::FormRegistry *)>;

template<typename Window>
WindowMaker maker()
{
    return [](frame::Tfrmmodulo &modulo, ui::RegisterServices &services, ui::FormRegistry *forms) {
        return std::make_unique<Window>(modulo, services, forms);
    };
}

} // namespace kd::testing
