/*
 * Stands in for the engine: it notes the calls made to it, replies from scripted values and raises
 * engine events on an optional background thread. command() is the hub: "bg_source " starts a
 * thread that reads a netlist file, "bg_run" hands over to a test's hook, and "bg_halt" sets a
 * flag and waits for the thread. A body that loops has to poll that flag, or the wait does not
 * end. Atomic flags carry the thread's state across threads, while the mutex guards only the
 * recorded commands and circuits.
 */
#include "fakeengine.h"

#include <QFile>

#include <chrono>

namespace {

// Set on a background thread once it has given up: it has reported its end.
thread_local bool t_gaveUp = false;

} // namespace

FakeEngine::~FakeEngine()
{
    // The flag has to be set before the join, because a body that waits for a halt would otherwise
    // keep the destructor waiting. Threads that gave up may still be sleeping before their exit
    // event, so they are joined too.
    halted = true;
    joinBackground();
    for (std::thread& thread : m_ended)
        thread.join();
}

QStringList FakeEngine::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

QList<QStringList> FakeEngine::circuits() const
{
    std::lock_guard lock(m_mutex);
    return m_circuits;
}

int FakeEngine::start(spice::EngineEvents* eventsTarget)
{
    ++startCalls;
    events = eventsTarget;
    m_started = startResult == 0;
    return startResult;
}

int FakeEngine::command(char* line)
{
    const QString text = QString::fromUtf8(line);
    {
        std::lock_guard lock(m_mutex);
        m_commands << text;
    }
    if (text == QLatin1String("bg_halt")) {
        if (haltFails) {
            events->engineOutput(QStringLiteral("stderr Error: Couldn't stop ngspice"));
            return 0;
        }
        // The thread exists but is still in its start delay. The flag stays unset, so the body
        // will later run as if no halt had been sent.
        if (m_background.joinable() && !running && !m_reportedEnd) {
            ++missedHalts;
        } else {
            halted = true;
            awaitBackgroundEnd();
        }
    } else if (text.startsWith(QLatin1String("bg_"), Qt::CaseInsensitive) && running) {
        // Like ngspice, which runs one background command at a time and
        // answers a second one with a warning only.
        events->engineOutput(QStringLiteral("stderr Warning: cannot execute \"%1\", type \"bg_halt\" first").arg(text.mid(3)));
    } else if (text == QLatin1String("bg_run") && onBgRun) {
        onBgRun(*this);
    } else if (text.startsWith(QLatin1String("bg_source "))) {
        const QString path = text.mid(10);
        startBackground([path](FakeEngine& engine) { engine.read(path); });
    }
    return failingCommands.contains(text) ? 1 : 0;
}

void FakeEngine::read(const QString& path)
{
    if (onRead)
        onRead(*this);
    if (t_gaveUp || !readsCircuit)
        return;
    QFile file(path);
    QStringList circuit;
    if (file.open(QIODevice::ReadOnly))
        circuit = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    {
        std::lock_guard lock(m_mutex);
        m_circuits << circuit;
    }
    events->engineOutput(QStringLiteral("stdout Circuit: ") + circuit.value(0));
}

void FakeEngine::giveUp(int status, int exitDelayMs)
{
    events->engineOutput(QStringLiteral("stderr Error: ngspice.dll cannot recover and awaits to be detached"));
    // The thread-local flag tells this thread's own wrapper not to report a second end. The member
    // is set before the end is reported, so that a caller who starts the next thread on that
    // report sets this one aside instead of waiting out its exit delay.
    t_gaveUp = true;
    m_gaveUp = true;
    running = false;
    m_reportedEnd = true;
    events->engineBackground(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(exitDelayMs));
    events->engineExit(status, false);
}

char** FakeEngine::allVectors(char* plotName)
{
    vectorRequests << QString::fromUtf8(plotName);
    return vectorNames.isEmpty() ? nullptr : nameArray(vectorNames);
}

const vector_info* FakeEngine::vectorInfo(char* name)
{
    vectorRequests << QString::fromUtf8(name);
    return vector;
}

void FakeEngine::startBackground(std::function<void(FakeEngine&)> body, int startDelayMs)
{
    halted = true;
    if (m_gaveUp)
        m_ended.push_back(std::move(m_background));
    else
        joinBackground();
    halted = false;
    m_gaveUp = false;
    m_reportedEnd = false;
    m_background = std::thread([this, body, startDelayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(startDelayMs));
        running = true;
        events->engineBackground(true);
        body(*this);
        if (t_gaveUp)
            return;
        running = false;
        m_reportedEnd = true;
        events->engineBackground(false);
    });
}

void FakeEngine::awaitBackgroundEnd()
{
    if (m_gaveUp)
        return;
    joinBackground();
}

char** FakeEngine::nameArray(const QList<QByteArray>& names)
{
    // The result points into the byte arrays of `names` and into one shared buffer, so the next
    // call for plots or vectors invalidates it.
    m_array.clear();
    for (const QByteArray& name : names)
        m_array.push_back(const_cast<char*>(name.constData()));
    m_array.push_back(nullptr);
    return m_array.data();
}

void FakeEngine::joinBackground()
{
    if (m_background.joinable() && m_background.get_id() != std::this_thread::get_id())
        m_background.join();
}
