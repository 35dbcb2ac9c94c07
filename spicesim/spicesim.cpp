/*
 * Carries each plug-in operation to the one simulator member and turns exceptions into ordinary
 * failure results. The operation is wrapped in a lambda and handed to `guarded` with the value to
 * return if it throws. Failures the simulator reports itself pass through unchanged, with the
 * error text it wrote.
 */
#include "spicesim.h"

#include "ngspicelibrary.h"

#include <exception>
#include <utility>

namespace {

// The one boundary: whatever is thrown inside becomes the operation's failure
// result and, where the operation has one, its error text.
template <class Operation, class Result = decltype(std::declval<Operation>()())>
Result guarded(Operation&& operation, Result failed, QString* err = nullptr)
{
    try {
        return operation();
    } catch (const std::exception& e) {
        // Replaces whatever the operation had already written to `err`; with a null `err` only the
        // failure result tells.
        if (err)
            *err = QStringLiteral("spicesim internal error: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (err)
            *err = QStringLiteral("spicesim internal error");
    }
    return failed;
}

} // namespace

spicesim::spicesim()
    : m_simulator(spice::processEngine().library, spice::processEngine().monitor)
{
}

// Destroying the simulator member halts a background simulation if the engine is usable.
spicesim::~spicesim() = default;

void spicesim::setResourceDir(const QString& dir)
{
    // `guarded` returns a value, so an operation without a result supplies a dummy `true`.
    guarded([&] { m_simulator.setResourceDir(dir); return true; }, false);
}

bool spicesim::init(QString* err)
{
    return guarded([&] { return m_simulator.init(err); }, false, err);
}

QString spicesim::log() const
{
    return guarded([&] { return m_simulator.log(); }, QString());
}

void spicesim::clearLog()
{
    guarded([&] { m_simulator.clearLog(); return true; }, false);
}

bool spicesim::loadCircuit(const QStringList& lines, QString* err)
{
    return guarded([&] { return m_simulator.loadCircuit(lines, err); }, false, err);
}

bool spicesim::command(const QString& command, QString* err)
{
    return guarded([&] { return m_simulator.command(command, err); }, false, err);
}

bool spicesim::run(int timeoutMs, QString* err)
{
    // If the wait throws, unwinding still clears the simulator's in-run flag, so a later run is
    // not refused as in progress.
    return guarded([&] { return m_simulator.run(timeoutMs, err); }, false, err);
}

bool spicesim::stop()
{
    return guarded([&] { return m_simulator.stop(); }, false);
}

bool spicesim::isRunning()
{
    return guarded([&] { return m_simulator.isRunning(); }, false);
}

QString spicesim::currentPlot()
{
    return guarded([&] { return m_simulator.currentPlot(); }, QString());
}

QStringList spicesim::plots()
{
    return guarded([&] { return m_simulator.plots(); }, QStringList());
}

QStringList spicesim::vectors(const QString& plot)
{
    return guarded([&] { return m_simulator.vectors(plot); }, QStringList());
}

bool spicesim::vectorData(const QString& name, ngspiceVector* out)
{
    // A throw while the values are copied can leave `out` partly filled: read it only after
    // `true`.
    return guarded([&] { return m_simulator.vectorData(name, out); }, false);
}

void spicesim::setStatusCallback(ngspiceStatusCallback callback, void* user)
{
    guarded([&] { m_simulator.setStatusCallback(callback, user); return true; }, false);
}
