// A Qt plug-in whose identifier is not a Korvane interface.
#include <QObject>
#include <QtPlugin>

class kvForeignIface {
public:
    virtual ~kvForeignIface() = default;
};
Q_DECLARE_INTERFACE(kvForeignIface, "org.example.Foreign/1.0")

class kvForeignPlugin : public QObject, public kvForeignIface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.Foreign/1.0" FILE "kvforeignplugin.json")
    Q_INTERFACES(kvForeignIface)
};

#include "kvforeignplugin.moc"
