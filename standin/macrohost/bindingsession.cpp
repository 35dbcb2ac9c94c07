/*
 * Opens a binding plug-in by loading it, casting it and letting it register on m_host, and stops
 * at the first step that fails, with the reason in *error, which must not be null.
 */
#include "bindingsession.h"

#include "MacroBindingPlugin.h"

namespace kvmacro {

bool BindingSession::open(const QString& nameOrPath, QString* error)
{
    if (!m_handle.load(nameOrPath, error))
        return false;
    m_plugin = m_handle.as<MacroBindingPlugin>();
    if (!m_plugin) {
        *error = QStringLiteral("%1 is not a macro-binding plug-in (identifier \"%2\")").arg(m_handle.path(), m_handle.iid());
        return false;
    }
    try {
        // Entries registered before an exception stay in m_host.
        m_plugin->registerBindings(&m_host);
    } catch (const std::exception& e) {
        *error = QStringLiteral("%1: registering its bindings failed: %2").arg(m_handle.path(), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace kvmacro
