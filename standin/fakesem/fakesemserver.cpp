#include "fakesemserver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <cmath>

namespace fakesem {

namespace {

bool inBand(double position, double pitch, double width)
{
    double r = std::fmod(position, pitch);
    if (r < 0)
        r += pitch;
    return r < width / 2 || r > pitch - width / 2;
}

constexpr quint32 kMaxScanSize = 8192;

} // namespace

quint8 chipPattern(int x, int y, int size, double stageX, double stageY, double viewField)
{
    // The sample point under pixel (x, y): image x runs with the sample, image
    // rows against it, and the sample moves against the stage.
    const double qx = (x - size / 2) * viewField / size - stageX;
    const double qy = -(y - size / 2) * viewField / size - stageY;
    const bool column = inBand(qx, 0.02, 0.006);
    const bool row = inBand(qy, 0.05, 0.01);
    int grey = 55;
    if (row)
        grey = 115;
    if (column)
        grey = 165;
    if (column && row && inBand(qx, 0.02, 0.003) && inBand(qy, 0.05, 0.004))
        grey = 235;
    const quint32 hash = (quint32(x) * 73856093u) ^ (quint32(y) * 19349663u);
    grey += int((hash >> 7) % 21) - 10;
    return quint8(std::clamp(grey, 0, 255));
}

Server::Server(QObject* parent)
    : QObject(parent)
    , m_controlServer(new QTcpServer(this))
    , m_dataServer(new QTcpServer(this))
{
    connect(m_controlServer, &QTcpServer::newConnection, this, &Server::acceptControl);
    connect(m_dataServer, &QTcpServer::newConnection, this, &Server::acceptData);
}

Server::~Server() = default;

bool Server::listen(quint16 port, QString* error)
{
    // With port 0, ask for any free port and take the next one for data; retry
    // when that one is taken.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (!m_controlServer->listen(QHostAddress::LocalHost, port))
            break;
        const quint16 controlPort = m_controlServer->serverPort();
        if (controlPort < 65535 && m_dataServer->listen(QHostAddress::LocalHost, quint16(controlPort + 1)))
            return true;
        m_controlServer->close();
        if (port != 0)
            break;
    }
    if (error)
        *error = QStringLiteral("cannot listen on ports %1 and %2: %3")
                     .arg(port)
                     .arg(port + 1)
                     .arg(m_controlServer->isListening() ? m_dataServer->errorString()
                                                          : m_controlServer->errorString());
    m_controlServer->close();
    m_dataServer->close();
    return false;
}

quint16 Server::port() const
{
    return m_controlServer->serverPort();
}

QList<Received> Server::received(const QString& name) const
{
    QList<Received> matching;
    for (const Received& message : m_received)
        if (message.name == name)
            matching << message;
    return matching;
}

bool Server::controlConnected() const
{
    return m_control && m_control->state() == QAbstractSocket::ConnectedState;
}

bool Server::dataConnected() const
{
    return m_data && m_data->state() == QAbstractSocket::ConnectedState;
}

void Server::sendControl(const QByteArray& bytes)
{
    if (m_control)
        m_control->write(bytes);
}

void Server::sendData(const QByteArray& bytes)
{
    if (m_data)
        m_data->write(bytes);
}

void Server::dropClient()
{
    if (m_control)
        m_control->disconnectFromHost();
    if (m_data)
        m_data->disconnectFromHost();
}

void Server::acceptControl()
{
    while (QTcpSocket* socket = m_controlServer->nextPendingConnection()) {
        if (m_control)
            m_control->deleteLater();
        m_control = socket;
        m_controlBuffer.clear();
        m_registrations = 0;
        connect(socket, &QTcpSocket::readyRead, this, &Server::readControl);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void Server::acceptData()
{
    while (QTcpSocket* socket = m_dataServer->nextPendingConnection()) {
        if (m_data)
            m_data->deleteLater();
        m_data = socket;
        m_pending.clear();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_dataFromClient += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void Server::readControl()
{
    m_controlBuffer += m_control->readAll();
    while (m_controlBuffer.size() >= kHeaderSize) {
        const quint32 bodySize = qFromLittleEndian<quint32>(m_controlBuffer.constData() + 16);
        if (quint64(m_controlBuffer.size()) < quint64(kHeaderSize) + bodySize)
            return;
        Received message;
        const QByteArray name = m_controlBuffer.left(16);
        message.name = QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? 16 : name.indexOf('\0')));
        message.flags = quint8(m_controlBuffer[25]);
        message.body = m_controlBuffer.mid(kHeaderSize, bodySize);
        m_controlBuffer.remove(0, kHeaderSize + bodySize);
        m_received << message;
        emit messageReceived(message.name);
        answer(message);
    }
}

void Server::answer(const Received& request)
{
    const Script& s = m_script;
    const QString& name = request.name;
    QByteArray body;
    if (name == QLatin1String("TcpRegDataPort")) {
        answerRegistration();
        return;
    } else if (name == QLatin1String("TcpGetVersion")) {
        body = stringField(s.version);
    } else if (name == QLatin1String("TcpGetSWVersion")) {
        body = stringField(s.swVersion);
    } else if (name == QLatin1String("DtEnumDetectors")) {
        body = stringField(s.detectors);
    } else if (name == QLatin1String("StgGetPosition")) {
        for (const double value : {s.stageX, s.stageY, s.stageZ, s.stageRotation, s.stageTilt})
            body += floatField(value);
    } else if (name == QLatin1String("GetViewField")) {
        body = floatField(s.viewField);
    } else if (name == QLatin1String("DtGetGainBlack")) {
        body = stringField(s.gain) + stringField(s.black);
    } else if (name == QLatin1String("GetWD")) {
        body = floatField(s.workingDistance);
    } else if (name == QLatin1String("ScScanXY")) {
        sendControl(message(name.toLatin1(), intField(0)));
        startScan(request);
        return;
    } else if (name == QLatin1String("StgMoveTo") || name == QLatin1String("SetViewField")) {
        applyMove(request);
        return;
    } else {
        return; // commands without an answer
    }
    sendControl(message(name.toLatin1(), body));
}

void Server::answerRegistration()
{
    ++m_registrations;
    const int withheld = m_script.registrationWithheld;
    if (withheld < 0 || m_registrations <= withheld)
        return;
    auto reply = [this] {
        sendControl(message("TcpRegDataPort", intField(0)));
        ++m_registrationAnswers;
    };
    if (m_script.registrationDelayMs <= 0)
        reply();
    else
        QTimer::singleShot(m_script.registrationDelayMs, this, reply);
}

void Server::applyMove(const Received& message)
{
    QList<double> values;
    if (!message.numbers(&values))
        return;
    if (message.name == QLatin1String("SetViewField") && values.size() == 1) {
        m_script.viewField = values[0];
    } else if (values.size() == 5) {
        m_script.stageX = values[0];
        m_script.stageY = values[1];
        m_script.stageZ = values[2];
        m_script.stageRotation = values[3];
        m_script.stageTilt = values[4];
    }
}

void Server::startScan(const Received& message)
{
    const QList<quint32> words = message.words();
    if (words.size() < 9 || !m_data)
        return;
    const quint32 size = words[1];
    if (size == 0 || size > kMaxScanSize || words[2] != size)
        return;
    const Script& s = m_script;
    const int n = int(size);
    QByteArray frame(qsizetype(n) * n, '\0');
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            frame[qsizetype(y) * n + x] = char(s.pattern(x, y, n, s.stageX, s.stageY, s.viewField));
    const int block = std::max(1, s.blockPixels);
    for (qsizetype at = 0; at < frame.size(); at += block)
        m_pending += scDataBlock(quint32(at), frame.mid(at, block));
    if (!m_writing)
        writeNextChunk();
}

void Server::writeNextChunk()
{
    if (!m_data || m_pending.isEmpty()) {
        m_writing = false;
        return;
    }
    m_writing = true;
    const QList<int>& sizes = m_script.chunkSizes;
    qsizetype count = m_pending.size();
    if (!sizes.isEmpty())
        count = std::max(1, sizes[m_chunkIndex++ % sizes.size()]);
    m_data->write(m_pending.left(count));
    m_data->flush();
    m_pending.remove(0, std::min(count, m_pending.size()));
    if (m_pending.isEmpty()) {
        m_writing = false;
        ++m_framesSent;
        emit frameSent();
        return;
    }
    QTimer::singleShot(0, this, &Server::writeNextChunk);
}

} // namespace fakesem
