// The kit's process-wide state, its call log and armed failures, and the
// test control that works on them.
#include "kitinternal.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace oa {

namespace oakit {

std::string text(const oaString& s)
{
    // Passing the length keeps the copy from ending at a zero byte inside the text.
    return std::string(static_cast<const char*>(s), s.getLength());
}

std::string text(const oaScalarName& name)
{
    oaString out;
    name.get(out);
    return text(out);
}

oaScalarName scalarName(const std::string& text)
{
    return oaScalarName(oaNativeNS(), text.c_str());
}

void fail(const std::string& message)
{
    throw oaException(message.c_str());
}

QString qtPath(const std::string& path)
{
    // Qt's file name encoding is used in both directions, here and in kitPath(), so that a path
    // comes back as it went in.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string kitPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

Kit::Kit() = default;

Kit& Kit::instance()
{
    static Kit* kit = new Kit;
    return *kit;
}

void Kit::log(const char* call, const std::vector<std::string>& args)
{
    // Name and arguments are joined by single blanks, as in "oaDesignInit 22 62". callCount()
    // relies on the blank after the name.
    std::string line = call;
    for (const std::string& arg : args)
        line += ' ' + arg;
    m_log.push_back(line);
}

void Kit::armFromEnvironment()
{
    // Set once and left alone by forgetAll(), so a reset does not arm the variable's failures a
    // second time.
    m_environmentRead = true;
    const QString spec = qEnvironmentVariable("OAKIT_FAIL_NEXT");
    for (const QString& item : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // "oaLibDefList::save=disk full" makes the next save fail with "disk full". Only the first
        // equals sign splits, so the message may hold more of them; an item without a name or
        // without the sign is skipped.
        if (eq > 0)
            m_armed.push_back({item.left(eq).trimmed().toStdString(), item.mid(eq + 1).toStdString(), Failure::KitException});
    }
}

void Kit::enter(const char* call, const std::vector<std::string>& args)
{
    // Runs before the check below, so a call made too early is still logged, and an armed failure
    // wins over the missing start.
    enterAnytime(call, args);
    if (!designInitDone && m_quiet == 0)
        fail(std::string(call) + ": the design database is not initialized (oaDesignInit)");
}

void Kit::enterAnytime(const char* call, const std::vector<std::string>& args)
{
    // Quiet work leaves armed failures in place for the next call that is not quiet.
    if (m_quiet > 0)
        return;
    if (!m_environmentRead)
        armFromEnvironment();
    // Logged before it can fail, so callLog() and callCount() include the calls that threw.
    log(call, args);
    const auto armed = std::find_if(m_armed.begin(), m_armed.end(), [&](const Armed& a) { return a.call == call; });
    if (armed != m_armed.end()) {
        // Copied because erase() destroys the entry, and erased before the throw so that one
        // arming fails one call. Of several armed for the same call, the one armed first goes
        // first.
        const Armed failure = *armed;
        m_armed.erase(armed);
        if (failure.kind == Failure::LangException)
            throw oaLang::oaLangException(failure.message.c_str());
        fail(failure.message);
    }
}

void Kit::forgetAll()
{
    // openDesigns and topList are plain pointers, so each is emptied before the owners in libs and
    // lists go. designInitDone, the live objects and the id counter are not reset here.
    openDesigns.clear();
    libs.clear();
    topList = nullptr;
    lists.clear();
    evaluators.clear();
    links.clear();
    observerMessages.clear();
    m_armed.clear();
    m_log.clear();
    resetInfo();
}

unsigned long long Kit::registerObject(oaObject* object)
{
    // Ids start at 1 and count up without reuse, even across a reset. An id kept after its object
    // was unregistered therefore finds null in liveObject(), not some newer object.
    const unsigned long long id = m_nextId++;
    m_live.emplace(id, object);
    return id;
}

void Kit::unregisterObject(unsigned long long id)
{
    m_live.erase(id);
}

oaObject* Kit::liveObject(unsigned long long id) const
{
    const auto it = m_live.find(id);
    return it == m_live.end() ? nullptr : it->second;
}

oaLib* requireLib(const oaScalarName& name)
{
    oaLib* lib = oaLib::find(name);
    if (!lib)
        fail("library " + text(name) + " is not open");
    return lib;
}

// ---------------------------------------------------------------------------
// Test control

void reset()
{
    Kit::instance().forgetAll();
}

void failNext(const std::string& call, const std::string& message, Failure kind)
{
    // Arming adds to the end of the list, so two failures for one call hit its next two runs in
    // that order.
    Kit::instance().m_armed.push_back({call, message, kind});
}

std::vector<std::string> callLog()
{
    return Kit::instance().m_log;
}

void clearCallLog()
{
    Kit::instance().m_log.clear();
}

int callCount(const std::string& call)
{
    const std::vector<std::string>& log = Kit::instance().m_log;
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        // The line must be the bare name or the name and a blank. Counting "oaLibDefList::get"
        // thus leaves out "oaLibDefList::getTopList".
        return line == call || line.compare(0, call.size() + 1, call + ' ') == 0;
    }));
}

std::vector<oaDesign*> openDesigns()
{
    return Kit::instance().openDesigns;
}

void registerPcellEvaluator(const std::string& name, PcellEvaluator evaluator)
{
    Kit& kit = Kit::instance();
    kit.evaluators[name] = std::move(evaluator);
    // Registering a name again replaces its link too, which ends the life of the earlier link
    // object.
    kit.links[name] = std::make_unique<oaPcellLink>(name.c_str());
}

void unregisterPcellEvaluator(const std::string& name)
{
    Kit& kit = Kit::instance();
    kit.evaluators.erase(name);
    kit.links.erase(name);
}

std::vector<std::string> observerMessages()
{
    return Kit::instance().observerMessages;
}

} // namespace oakit

void oaDesignInit(oaUInt4 apiMajor, oaUInt4 apiMinor, oaUInt4)
{
    oakit::Kit& kit = oakit::Kit::instance();
    kit.enterAnytime("oaDesignInit", {std::to_string(apiMajor), std::to_string(apiMinor)});
    // Set only after enterAnytime() returned: an armed failure leaves the database not started.
    kit.designInitDone = true;
}

} // namespace oa
