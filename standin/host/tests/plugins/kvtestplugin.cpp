/*
 * Gives the tests a plug-in with predictable signals of varied argument types. Its methods emit
 * them on request, and ask reads back an answer that a receiver stores through setAnswer.
 */
#include "kvtestiface.h"

#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QStringList>

#include <thread>

class kvTestPlugin : public QObject, public kvTestIface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID kvTestIface_iid FILE "kvtestplugin.json")
    Q_INTERFACES(kvTestIface)

public:
    void emitAll() override
    {
        emit textSignal(QStringLiteral("a \"quoted\"\ttext"));
        emit mixed(-7, true, 0.1, {QStringLiteral("x"), QString()}, QPoint(3, -4),
                   QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(10, 5)}), QRect(1, 2, 30, 40));
        emit noArguments();
    }
    bool ask(const QString& name) override
    {
        // Reset first, so that without an answer ask returns false and not the reply to an earlier
        // question.
        m_answer = false;
        emit askExists(name);
        return m_answer;
    }
    void setAnswer(bool answer) override { m_answer = answer; }
    void emitFromThread(const QString& text) override
    {
        // The join waits for the emission, not for receivers whose delivery is queued to another
        // thread.
        std::thread([this, text] { emit textSignal(text); }).join();
    }

signals:
    void textSignal(QString text);
    void mixed(int number, bool flag, double value, QStringList list, QPoint point, QPolygon polygon, QRect rect);
    void noArguments();
    void askExists(QString name);

private:
    bool m_answer = false;
};

#include "kvtestplugin.moc"
