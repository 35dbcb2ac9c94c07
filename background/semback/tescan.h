#pragma once

// Client of a TESCAN microscope's remote-control service: commands and answers
// on the control channel, the scan's pixel stream on the data channel (the
// control port + 1). Keeps a live greyscale image of the scan, the stage
// position, the view field and the detector list, and reports changes.

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVersionNumber>

class QTcpSocket;

namespace semproto {
class BodyReader;
class MessageWriter;
} // namespace semproto

class tescan : public QObject {
    Q_OBJECT

public:
    // Connection states.
    enum : int {
        NotConnected = 0,
        Idle = 1,               // sockets created
        Registering = 2,        // control channel up, data port registration sent (2..8)
        DataConnecting = 9,     // registration answered
        Connected = 10          // data channel up
    };

    tescan(int detector, int dwellTime, int imageSize, QObject* parent = nullptr);
    ~tescan() override;

    void init();
    void connectToSEM(const QString& host, int port, int unused = 0);
    void close();

    // One operation per command; each builds and sends one message. A command
    // issued while the control channel is down is lost.
    void TcpRegDataPort(int port);
    void TcpGetVersion();
    void TcpGetSWVersion();
    void DtEnumDetectors();
    void StgGetPosition();
    void GetViewField();
    // Refused (false, with a status text) until a stage position has been read
    // from the microscope, or when a value is not finite or the target lies
    // beyond any stage's travel: the move would send made-up height and tilt or
    // drive the stage into a wall.
    bool StgMoveTo(double x, double y, double z, double rotation, double tilt);
    // Refused (false) unless the view field is finite, positive and plausible.
    bool SetViewField(float viewFieldMm);
    void DtSelect(int channel, int detector);
    void DtEnable(int channel, int enable, int bitsPerPixel);
    void DtAutoSignal(int channel);
    void DtGetGainBlack(int detector);
    void ScScanXY(quint32 frameId, quint32 width, quint32 height, quint32 left, quint32 top, quint32 right,
                  quint32 bottom, qint32 single, quint32 dwellTime);
    void ScStopScan();
    void GetWD();

    QImage liveImage;
    QTimer pollTimer;
    QTcpSocket* controlSocket = nullptr;
    QTcpSocket* dataSocket = nullptr;
    QByteArray controlBuffer;
    QByteArray dataBuffer;
    // The local port the data socket is bound to, registered with the microscope,
    // which pairs the data connection with this session by it.
    int dataPort = 0;
    int pixelX = 0, pixelY = 0;
    int imageSize = 0;
    double stageX = 0, stageY = 0, stageRotation = 0, viewField = 0;
    double stageTilt = 0, stageZ = 0;
    int state = NotConnected;
    QString host;
    int port = 0;
    int detector = 0;
    int dwellTime = 0;
    bool scanning = false;
    // A stage position has been read on this connection: only then do stageZ
    // and stageTilt hold the microscope's values.
    bool positionKnown = false;
    int registrationRetries = 0;
    // Registrations sent and not yet answered.
    int pendingRegistrations = 0;
    // The microscope's protocol revision; null until it has answered.
    QVersionNumber protocolVersion;
    // The id of the scan last started; blocks of other frames are stale.
    quint32 frameId = 0;

signals:
    void setStatus(QString status);
    void imageChanged();
    void detectorInfo(QString text, int selected);
    void stageMoved();
    void zoomed();

public slots:
    void triggerTimer();
    void connected();
    void connectedData();
    void disconnected();
    void read();
    void readData();
    void setDetector(const QString& text);
    void setDewellTime(const QString& text);
    void setImageSize(int size);
    void stopScan();
    void startScan();

private:
    // A command with its own wait flags: none unless given.
    semproto::MessageWriter command(const char* name, quint16 waitFlags = 0) const;
    void send(const semproto::MessageWriter& message);
    bool supports(const QVersionNumber& revision) const;
    void nextDataPort();
    // Binds the data socket to `dataPort`, or to the next free port after it.
    bool bindDataSocket();
    // Binds the data socket and registers its port; drops the connection when
    // no port is free.
    bool registerDataPort();
    void handleRegistrationAnswer(qint32 result);
    void sendScanStart();
    void sendFullFrameScan();
    // The microscope wants the data channel closed before the control channel.
    void closeChannels(bool abort);
    void handleAnswer(const QByteArray& name, semproto::BodyReader& body);
    void handlePosition(semproto::BodyReader& body);
    // Returns false when the block could not be used.
    bool handleScanData(const QByteArray& body);
    void dumpUnexpectedData(const QByteArray& name);
    // Ends both channels after a protocol error; the status says why.
    void dropConnection(const QString& reason);
    void resetConnectionData();
    void resetImage();
};
