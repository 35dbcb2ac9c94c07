#include "fakeengine.h"

#include <QFile>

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
        if (m_background.joinable() && !running) {
            ++missedHalts;
        } else {
            halted = true;
            joinBackground();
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
    QFile file(path);
    QStringList circuit;
    if (file.open(QIODevice::ReadOnly))
        circuit = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    {
        std::lock_guard lock(m_mutex);
        m_circuits << circuit;
    }
    if (onRead)
        onRead(*this);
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
