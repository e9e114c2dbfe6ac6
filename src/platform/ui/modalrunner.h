#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kd::ui {

// Acts on a window that the code under test opens modally and would wait on: once the
// active modal widget is a T, callback runs with it (and should close it). When no such
// window shows up within the time-out, the active modal window (if any) is rejected so
// that the test does not hang, and timedOut() tells it.
//
//     ModalRunner runner;
//     runner.whenShown<Tfrmxloc_cidade>([](Tfrmxloc_cidade &w) { w.choose(); });
//     form.openCitySearch();
//     EXPECT_TRUE(runner.called());
class ModalRunner : public QObject
{
    Q_OBJECT

public:
    explicit ModalRunner(QObject *parent = nullptr);
    ~ModalRunner() override;

    template<typename T>
    void whenShown(std::function<void(T &)> callback, int timeoutMs = 10000)
    {
        start(
            [callback](QWidget *widget) {
                if (auto *window = dynamic_cast<T *>(widget)) {
                    callback(*window);
                    return true;
                }
                return false;
            },
            timeoutMs);
    }

    bool called() const { return m_called; }
    bool timedOut() const { return m_timedOut; }
    void stop();

private:
    void start(std::function<bool(QWidget *)> handler, int timeoutMs);
    void poll();

    QTimer m_timer;
    std::function<bool(QWidget *)> m_handler;
    int m_remainingMs = 0;
    bool m_called = false;
    bool m_timedOut = false;
};

} // namespace kd::ui
