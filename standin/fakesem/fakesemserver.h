#pragma once

// A fake TESCAN microscope on loopback: the control channel on one port and the
// data channel on the next. It speaks the vendor's documented protocol: it runs
// commands in arrival order and holds back a command (and all behind it) while
// what its wait flags name is busy, pairs a data connection with the session
// only by the port the session registered, answers from a script, moves a
// pretend stage and streams scan data in whatever chunking the script asks for.
// It records every message it receives, and a test can inject any bytes.

#include "fakesemwire.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace fakesem {

// A grey value for scan pixel (x, y) of a size × size frame, from the stage
// position and view field (millimetres) at the time of the scan.
using Pattern = std::function<quint8(int x, int y, int size, double stageX, double stageY, double viewField)>;

// Something that looks like a chip under the beam: metal lines, vias and noise.
quint8 chipPattern(int x, int y, int size, double stageX, double stageY, double viewField);

struct Script {
    // The protocol revision this microscope implements: commands and arguments
    // of later revisions are ignored, as a real server ignores what it does not know.
    QByteArray protocolVersion = "2.0.22";
    QByteArray swVersion = "4.1.19.0";
    // The data-port registration: the first `registrationWithheld` requests go
    // unanswered (-1: all of them); answers come after `registrationDelayMs`;
    // the first `registrationsRefused` answered are -1 and register nothing.
    int registrationWithheld = 0;
    int registrationDelayMs = 0;
    int registrationsRefused = 0;
    QByteArray detectors = "det.0.name=SE\ndet.0.detector=0\ndet.1.name=BSE\ndet.1.detector=1\n";
    double gain = 42.5;
    double black = 17.25;
    double workingDistance = 10.5;
    // The stage (mm, degrees) and view field (mm); moves and SetViewField change them.
    double stageX = 10, stageY = 20, stageZ = 25, stageRotation = 0, stageTilt = 0;
    double viewField = 0.5;
    // How long an automatic procedure (DtAutoSignal) keeps wait flag D set.
    int autoProcedureMs = 20;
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
    // Data connections closed at once because they came from no registered port.
    int refusedDataConnections() const { return m_refusedData; }
    // Commands received and held back by their wait flags (with all behind them).
    int heldCommands() const { return int(m_queue.size()); }
    bool scanning() const { return m_scanning; }

    // Injects raw bytes on a channel.
    void sendControl(const QByteArray& bytes);
    void sendData(const QByteArray& bytes);
    // Closes both channels from the microscope's side.
    void dropClient();

signals:
    void messageReceived(QString name);
    void frameSent();

private:
    struct Scan {
        quint32 frameId = 0;
        int size = 0;
        bool continuous = false;
    };

    void acceptControl();
    void acceptData();
    void readControl();
    void runQueue();
    quint16 busyFlags() const;
    bool supports(int major, int minor, int patch) const;
    void execute(const Received& request);
    // The answer body, or nothing for a command without one.
    std::optional<QByteArray> answerBody(const Received& request);
    void registerDataPort(const Received& request);
    bool knownDetector(int number) const;
    void applyMove(const Received& request);
    void startScan(const Received& request);
    void streamFrame();
    void dropUnsentBlocks();
    void writeNextChunk();

    Script m_script;
    QTcpServer* m_controlServer;
    QTcpServer* m_dataServer;
    QPointer<QTcpSocket> m_control;
    QPointer<QTcpSocket> m_data;
    QByteArray m_controlBuffer;
    QByteArray m_dataFromClient;
    QList<Received> m_received;
    QList<Received> m_queue;
    QSet<quint16> m_registeredPorts;
    int m_registrations = 0;
    int m_registrationAnswers = 0;
    int m_refusedData = 0;
    bool m_scanning = false;
    bool m_autoProcedure = false;
    int m_bitsPerPixel = 8;
    Scan m_scan;
    QList<QByteArray> m_pending; // scan-data messages not yet written
    qsizetype m_sentOfFirst = 0; // bytes of the first already written
    int m_chunkIndex = 0;
    bool m_writing = false;
    int m_framesSent = 0;
};

} // namespace fakesem
