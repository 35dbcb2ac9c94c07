#pragma once

// A fake TESCAN microscope on loopback: the control channel on one port and the
// data channel on the next. It records every message it receives, answers from
// a script, moves a pretend stage, streams scan data in whatever chunking the
// script asks for, and lets a test inject any bytes on either channel.

#include "fakesemwire.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace fakesem {

// A grey value for scan pixel (x, y) of a size × size frame, from the stage
// position and view field (millimetres) at the time of the scan.
using Pattern = std::function<quint8(int x, int y, int size, double stageX, double stageY, double viewField)>;

// Something that looks like a chip under the beam: metal lines, vias and noise.
quint8 chipPattern(int x, int y, int size, double stageX, double stageY, double viewField);

struct Script {
    // The data-port registration: the first `registrationWithheld` requests go
    // unanswered (-1: all of them); answers come after `registrationDelayMs`.
    int registrationWithheld = 0;
    int registrationDelayMs = 0;
    QByteArray detectors = "Detector.0.name=SE\nDetector.0.index=0\nDetector.1.name=BSE\nDetector.1.index=1\n";
    QByteArray version = "FakeSEM 1.0";
    QByteArray swVersion = "fakesem remote 3.2";
    QByteArray gain = "42.5";
    QByteArray black = "17.25";
    double workingDistance = 10.5;
    // The stage (mm, degrees) and view field (mm); moves and SetViewField change them.
    double stageX = 10, stageY = 20, stageZ = 25, stageRotation = 0, stageTilt = 0;
    double viewField = 0.5;
    // Scan data: pixels per block, and the sizes of the chunks the stream is
    // written in (cycled; empty: as it comes), each chunk in its own event turn.
    int blockPixels = 4096;
    QList<int> chunkSizes;
    Pattern pattern = chipPattern;
};

class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    // Listens on `port` and `port` + 1 of the loopback address; 0 picks a free pair.
    bool listen(quint16 port = 0, QString* error = nullptr);
    quint16 port() const;

    Script& script() { return m_script; }

    const QList<Received>& received() const { return m_received; }
    QList<Received> received(const QString& name) const;
    void clearReceived() { m_received.clear(); }
    // Whatever the client wrote on the data channel (it should write nothing).
    QByteArray dataChannelBytes() const { return m_dataFromClient; }

    bool controlConnected() const;
    bool dataConnected() const;
    int framesSent() const { return m_framesSent; }
    int registrationAnswers() const { return m_registrationAnswers; }

    // Injects raw bytes on a channel.
    void sendControl(const QByteArray& bytes);
    void sendData(const QByteArray& bytes);
    // Closes both channels from the microscope's side.
    void dropClient();

signals:
    void messageReceived(QString name);
    void frameSent();

private:
    void acceptControl();
    void acceptData();
    void readControl();
    void answer(const Received& request);
    void answerRegistration();
    void applyMove(const Received& message);
    void startScan(const Received& message);
    void writeNextChunk();

    Script m_script;
    QTcpServer* m_controlServer;
    QTcpServer* m_dataServer;
    QPointer<QTcpSocket> m_control;
    QPointer<QTcpSocket> m_data;
    QByteArray m_controlBuffer;
    QByteArray m_dataFromClient;
    QList<Received> m_received;
    int m_registrations = 0;
    int m_registrationAnswers = 0;
    QByteArray m_pending; // scan data not yet written
    int m_chunkIndex = 0;
    bool m_writing = false;
    int m_framesSent = 0;
};

} // namespace fakesem
