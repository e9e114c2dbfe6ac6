#pragma once

#include <QString>

#include <functional>

namespace kd::exchange::catalogue {

// What a long run tells its window. Each member may be empty. keepGoing() lets the window
// paint and take a "Cancelar" click; it answers false once the run is to stop.
struct RunProgress
{
    std::function<void(const QString &)> caption; // the stage, in the "Progresso" box
    std::function<void(const QString &)> item;    // the record being handled
    std::function<void(int)> maximum;             // also puts the bar back to 0
    std::function<void()> advance;
    std::function<bool()> keepGoing;

    void setCaption(const QString &text) const
    {
        if (caption)
            caption(text);
    }
    void setItem(const QString &text) const
    {
        if (item)
            item(text);
    }
    void setMaximum(int value) const
    {
        if (maximum)
            maximum(value);
    }
    void step() const
    {
        if (advance)
            advance();
    }
    bool goOn() const { return !keepGoing || keepGoing(); }
};

} // namespace kd::exchange::catalogue
