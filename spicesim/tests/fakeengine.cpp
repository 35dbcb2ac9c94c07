#include "fakeengine.h"

#include <chrono>

FakeEngine::~FakeEngine()
{
    halted = true;
    joinBackground();
}

QStringList FakeEngine::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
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
    if (onCommand)
        onCommand(*this, text);
    if (text == QLatin1String("bg_halt")) {
        if (haltFails) {
            events->engineOutput(QStringLiteral("stderr Error: Couldn't stop ngspice"));
            return 0;
        }
        if (m_background.joinable() && !running) {
            ++missedHalts;
        } else {
            halted = true;
            joinBackground();
        }
    } else if (text == QLatin1String("bg_run") && onBgRun) {
        onBgRun(*this);
    }
    return failingCommands.contains(text) ? 1 : 0;
}

int FakeEngine::loadCircuit(char** lines)
{
    QStringList circuit;
    for (; *lines; ++lines)
        circuit << QString::fromUtf8(*lines);
    circuits << circuit;
    return circuitResult;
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
    joinBackground();
    halted = false;
    m_background = std::thread([this, body, startDelayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(startDelayMs));
        running = true;
        events->engineBackground(true);
        body(*this);
        running = false;
        events->engineBackground(false);
    });
}

char** FakeEngine::nameArray(const QList<QByteArray>& names)
{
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
