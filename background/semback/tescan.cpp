#include "tescan.h"

#include "panelentry.h"
#include "sembackconstants.h"
#include "semprotocol.h"

#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace semback;
using semproto::BodyReader;
using semproto::MessageWriter;
using semproto::printable;

namespace {

constexpr QRgb kUnscannedGrey = 0xff646464;
// Written into the header of the commands that start a scan.
constexpr quint8 kScanWaitFlags = 9;
constexpr int kChannel = 0;

} // namespace

tescan::tescan(int detector, int dwellTime, int imageSize, QObject* parent)
    : QObject(parent)
    , dataPort(kFirstDataPort + 2 * int(QRandomGenerator::global()->bounded(kDataPortSpread)))
    , imageSize(imageSize >= 1 && imageSize <= kMaxImageSize ? imageSize : kDefaultImageSize)
    , detector(detector)
    , dwellTime(dwellTime)
{
    pollTimer.setSingleShot(false);
    connect(&pollTimer, &QTimer::timeout, this, &tescan::triggerTimer);
    init();
}

tescan::~tescan()
{
    pollTimer.stop();
}

void tescan::init()
{
    pollTimer.start(kPollIntervalMs);
    if (!controlSocket) {
        controlSocket = new QTcpSocket(this);
        connect(controlSocket, &QTcpSocket::connected, this, &tescan::connected);
        connect(controlSocket, &QTcpSocket::disconnected, this, &tescan::disconnected);
        connect(controlSocket, &QTcpSocket::readyRead, this, &tescan::read);
        dataSocket = new QTcpSocket(this);
        connect(dataSocket, &QTcpSocket::connected, this, &tescan::connectedData);
        connect(dataSocket, &QTcpSocket::disconnected, this, &tescan::disconnected);
        connect(dataSocket, &QTcpSocket::readyRead, this, &tescan::readData);
    }
    state = Idle;
    resetImage();
}

void tescan::connectToSEM(const QString& host, int port, int)
{
    this->host = host;
    this->port = port;
    controlSocket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    emit setStatus(QStringLiteral("connecting..."));
}

void tescan::close()
{
    pollTimer.stop();
}

MessageWriter tescan::command(const char* name) const
{
    return MessageWriter(QString::fromLatin1(name), waitFlags);
}

void tescan::send(const MessageWriter& message)
{
    if (controlSocket && controlSocket->state() == QAbstractSocket::ConnectedState)
        controlSocket->write(message.message());
}

void tescan::TcpRegDataPort(int port)
{
    MessageWriter m = command("TcpRegDataPort");
    m.addInt(port);
    send(m);
}

void tescan::TcpGetVersion()
{
    send(command("TcpGetVersion"));
}

void tescan::TcpGetSWVersion()
{
    send(command("TcpGetSWVersion"));
}

void tescan::DtEnumDetectors()
{
    send(command("DtEnumDetectors"));
}

void tescan::StgGetPosition()
{
    send(command("StgGetPosition"));
}

void tescan::GetViewField()
{
    send(command("GetViewField"));
}

bool tescan::StgMoveTo(double x, double y, double z, double rotation, double tilt)
{
    if (!positionKnown) {
        emit setStatus(QStringLiteral("stage move refused: stage position not read yet"));
        return false;
    }
    for (const double value : {x, y, z, rotation, tilt}) {
        if (!std::isfinite(value)) {
            emit setStatus(QStringLiteral("stage move refused: target is not a number"));
            return false;
        }
    }
    if (std::abs(x) > kMaxStageTravelMm || std::abs(y) > kMaxStageTravelMm) {
        emit setStatus(QStringLiteral("stage move refused: target (%1, %2) mm is out of range").arg(x).arg(y));
        return false;
    }
    MessageWriter m = command("StgMoveTo");
    for (const double value : {x, y, z, rotation, tilt})
        m.addFloat(value);
    send(m);
    return true;
}

bool tescan::SetViewField(float viewFieldMm)
{
    if (!std::isfinite(viewFieldMm) || viewFieldMm <= 0 || viewFieldMm > kMaxViewFieldMm) {
        emit setStatus(QStringLiteral("view field %1 mm refused").arg(double(viewFieldMm)));
        return false;
    }
    MessageWriter m = command("SetViewField");
    m.addFloat(double(viewFieldMm));
    send(m);
    return true;
}

void tescan::DtSelect(int channel, int detector)
{
    MessageWriter m = command("DtSelect");
    m.addInt(channel);
    m.addInt(detector);
    send(m);
}

void tescan::DtEnable(int channel, int enable, int bitsPerPixel)
{
    MessageWriter m = command("DtEnable");
    m.addInt(channel);
    m.addInt(enable);
    m.addInt(bitsPerPixel);
    send(m);
}

void tescan::DtAutoSignal(int channel)
{
    MessageWriter m = command("DtAutoSignal");
    m.addInt(channel);
    send(m);
}

void tescan::DtGetGainBlack(int channel)
{
    MessageWriter m = command("DtGetGainBlack");
    m.addInt(channel);
    send(m);
}

void tescan::ScScanXY(quint32 frameId, quint32 width, quint32 height, quint32 left, quint32 top, quint32 right,
                      quint32 bottom, qint32 single, quint32 dwellTime)
{
    MessageWriter m = command("ScScanXY");
    for (const quint32 value : {frameId, width, height, left, top, right, bottom})
        m.addUint(value);
    m.addInt(single);
    m.addUint(dwellTime);
    send(m);
}

void tescan::ScStopScan()
{
    send(command("ScStopScan"));
}

void tescan::GetWD()
{
    send(command("GetWD"));
}

void tescan::sendFullFrameScan()
{
    const auto n = quint32(imageSize);
    ScScanXY(0, n, n, 0, 0, n - 1, n - 1, 0, quint32(dwellTime));
}

void tescan::triggerTimer()
{
    if (state >= Registering && state < DataConnecting) {
        // Without an answer the microscope may not take this port: try the next.
        if (registrationRetries >= kMaxRegistrationRetries) {
            dropConnection(QStringLiteral("the microscope did not answer the data port registration"));
            return;
        }
        ++registrationRetries;
        dataPort += 2;
        if (dataPort > kLastDataPort)
            dataPort = kFirstDataPort;
        TcpRegDataPort(dataPort);
    }
    if (state >= Registering) {
        waitFlags = 0;
        StgGetPosition();
        GetViewField();
    }
}

void tescan::connected()
{
    registrationRetries = 0;
    TcpRegDataPort(dataPort);
    state = Registering;
    emit setStatus(QStringLiteral("connecting data channel..."));
    DtEnumDetectors();
}

void tescan::connectedData()
{
    state = Connected;
    emit setStatus(QStringLiteral("connected"));
    TcpGetVersion();
    TcpGetSWVersion();
    if (scanning) {
        ScStopScan();
        DtSelect(kChannel, detector);
        DtEnable(kChannel, 1, 8);
        waitFlags = kScanWaitFlags;
        DtAutoSignal(kChannel);
        sendFullFrameScan();
        emit setStatus(QStringLiteral("start scanning"));
    }
}

void tescan::resetConnectionData()
{
    // Bytes and values of the ended connection must not reach the next one.
    controlBuffer.clear();
    dataBuffer.clear();
    positionKnown = false;
    registrationRetries = 0;
}

void tescan::disconnected()
{
    emit setStatus(QStringLiteral("disconnected..."));
    resetConnectionData();
    state = NotConnected;
    controlSocket->disconnectFromHost();
    dataSocket->disconnectFromHost();
}

void tescan::dropConnection(const QString& reason)
{
    std::printf("tescan: %s: connection dropped\n", qPrintable(reason));
    std::fflush(stdout);
    {
        const QSignalBlocker blockControl(controlSocket);
        const QSignalBlocker blockData(dataSocket);
        controlSocket->abort();
        dataSocket->abort();
    }
    resetConnectionData();
    state = NotConnected;
    emit setStatus(QStringLiteral("disconnected: ") + reason);
}

void tescan::read()
{
    controlBuffer.append(controlSocket->readAll());
    semproto::Header header;
    QByteArray body;
    for (;;) {
        switch (semproto::takeMessage(controlBuffer, kMaxControlBodySize, &header, &body)) {
        case semproto::Take::NeedMore:
            return;
        case semproto::Take::TooLarge:
            dropConnection(QStringLiteral("answer \"%1\" declares a body of %2 bytes")
                               .arg(QString::fromLatin1(printable(header.name)))
                               .arg(header.bodySize));
            return;
        case semproto::Take::Taken: {
            BodyReader reader(body);
            handleAnswer(header.name, reader);
            if (reader.overrun())
                std::printf("tescan: answer %s runs past the end of its %d-byte body, clipped\n",
                            printable(header.name).constData(), int(body.size()));
            break;
        }
        }
    }
}

void tescan::handleAnswer(const QByteArray& name, BodyReader& body)
{
    if (name == "DtGetGainBlack") {
        const QString gain = body.readString();
        const QString black = body.readString();
        std::printf("DtGetGainBlack gain: %s\n", printable(gain.toLatin1()).constData());
        std::printf("DtGetGainBlack black: %s\n", printable(black.toLatin1()).constData());
    } else if (name == "GetWD") {
        std::printf("working distance: %f\n", body.readFloat());
    } else if (name == "TcpGetVersion") {
        emit setStatus(QStringLiteral("info: Version: ") + body.readString());
    } else if (name == "TcpGetSWVersion") {
        emit setStatus(QStringLiteral("info: SW-Version: ") + body.readString());
    } else if (name == "TcpRegDataPort") {
        body.readInt32();
        // A late answer to a retry must not restart a data channel that is up.
        if (state >= Registering && state < DataConnecting) {
            state = DataConnecting;
            dataSocket->connectToHost(host, quint16(port + 1));
        }
    } else if (name == "DtEnumDetectors") {
        emit detectorInfo(body.readString(), detector);
    } else if (name == "StgGetPosition") {
        handlePosition(body);
    } else if (name == "ScScanXY") {
        body.readInt32();
    } else if (name == "GetViewField") {
        const double field = body.readFloat();
        if (field != viewField) {
            viewField = field;
            emit zoomed();
        }
    } else {
        std::printf("unsupported responce %s size: %d\n", printable(name).constData(), body.size());
    }
    std::fflush(stdout);
}

void tescan::handlePosition(BodyReader& body)
{
    const double x = body.readFloat();
    const double y = body.readFloat();
    const double z = body.readFloat();
    const double rotation = body.readFloat();
    const double tilt = body.readFloat();
    // A cut-short answer would make up a height or tilt that later moves send.
    if (body.overrun())
        return;
    bool moved = false;
    for (auto [stored, value] : {std::pair{&stageX, x}, std::pair{&stageY, y}, std::pair{&stageRotation, rotation}}) {
        if (*stored != value) {
            *stored = value;
            moved = true;
        }
    }
    stageZ = z;
    stageTilt = tilt;
    positionKnown = true;
    if (moved && viewField != 0)
        emit stageMoved();
}

void tescan::readData()
{
    dataBuffer.append(dataSocket->readAll());
    int blocks = 0;
    semproto::Header header;
    QByteArray body;
    while (semproto::peekHeader(dataBuffer, &header)) {
        if (header.name != "ScData") {
            dumpUnexpectedData(header.name);
            dataBuffer.clear();
            break;
        }
        const semproto::Take taken = semproto::takeMessage(dataBuffer, kMaxDataBodySize, &header, &body);
        if (taken == semproto::Take::NeedMore)
            break;
        if (taken == semproto::Take::TooLarge) {
            dropConnection(QStringLiteral("scan data declares a body of %1 bytes").arg(header.bodySize));
            break;
        }
        if (handleScanData(body))
            ++blocks;
    }
    for (int i = 0; i < blocks; ++i)
        emit imageChanged();
}

bool tescan::handleScanData(const QByteArray& body)
{
    if (body.size() < semproto::kScDataFieldsSize) {
        std::printf("tescan: scan-data block of %d bytes is shorter than its %d-byte header, ignored\n",
                    int(body.size()), semproto::kScDataFieldsSize);
        std::fflush(stdout);
        return false;
    }
    BodyReader fields(body, semproto::kScDataIndexField);
    const quint32 index = fields.readUint32();
    const auto n = quint32(imageSize);
    pixelX = int(index % n);
    // Rows past the image stay past it (and wrap after the first pixel).
    pixelY = int(std::min(index / n, n));
    if (index == 0) {
        waitFlags = 0;
        if (scanning)
            emit setStatus(QStringLiteral("scanning..."));
    }
    auto* pixels = reinterpret_cast<QRgb*>(liveImage.bits());
    const qsizetype stride = liveImage.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (qsizetype i = semproto::kScDataFieldsSize; i < body.size(); ++i) {
        const auto grey = static_cast<unsigned char>(body[i]);
        if (pixelY < imageSize)
            pixels[pixelY * stride + pixelX] = 0xff000000u + grey * 0x010101u;
        if (++pixelX == imageSize) {
            pixelX = 0;
            ++pixelY;
        }
        if (pixelY >= imageSize)
            pixelY = 0;
    }
    return true;
}

void tescan::dumpUnexpectedData(const QByteArray& name)
{
    for (int i = 0; i < semproto::kHeaderSize && i < dataBuffer.size(); ++i) {
        const auto byte = static_cast<signed char>(dataBuffer[i]);
        const bool shown = byte >= 0x20 && byte < 0x7f;
        std::printf("%d: %d %c\n", i, int(byte), shown ? byte : '.');
    }
    std::printf("command data %s\n", printable(name).constData());
    std::fflush(stdout);
}

void tescan::setDetector(const QString& text)
{
    int value = 0;
    if (!leadingNumber(text, QLatin1Char('-'), &value) || value == detector)
        return;
    detector = value;
    emit setStatus(QStringLiteral("set detector"));
    waitFlags = 0;
    DtGetGainBlack(kChannel);
    ScStopScan();
    DtSelect(kChannel, detector);
    DtEnable(kChannel, 1, 8);
    waitFlags = kScanWaitFlags;
    if (scanning) {
        DtAutoSignal(kChannel);
        sendFullFrameScan();
        waitFlags = 0;
    }
}

void tescan::setDewellTime(const QString& text)
{
    int value = 0;
    if (!leadingNumber(text, QLatin1Char('n'), &value) || value == dwellTime)
        return;
    if (value <= 0) {
        emit setStatus(QStringLiteral("dwell time %1 ns refused").arg(value));
        return;
    }
    emit setStatus(QStringLiteral("adjust dwell"));
    dwellTime = value;
    waitFlags = 0;
    ScStopScan();
    waitFlags = kScanWaitFlags;
    if (scanning) {
        sendFullFrameScan();
        waitFlags = 0;
    }
}

void tescan::setImageSize(int size)
{
    if (size == imageSize)
        return;
    // A size of 0 would divide every pixel index by zero.
    if (size < 1 || size > kMaxImageSize) {
        emit setStatus(QStringLiteral("image size %1 refused").arg(size));
        return;
    }
    emit setStatus(QStringLiteral("adjust size"));
    imageSize = size;
    waitFlags = 0;
    ScStopScan();
    waitFlags = kScanWaitFlags;
    resetImage();
    if (scanning) {
        sendFullFrameScan();
        waitFlags = 0;
    }
}

void tescan::stopScan()
{
    scanning = false;
    emit setStatus(QStringLiteral("scanning stoped"));
    waitFlags = 0;
    ScStopScan();
}

void tescan::startScan()
{
    waitFlags = 0;
    ScStopScan();
    scanning = true;
    DtSelect(kChannel, detector);
    DtEnable(kChannel, 1, 8);
    waitFlags = kScanWaitFlags;
    emit setStatus(QStringLiteral("optimizing contrast"));
    DtAutoSignal(kChannel);
    sendFullFrameScan();
    waitFlags = 0;
}

void tescan::resetImage()
{
    liveImage = QImage(imageSize, imageSize, QImage::Format_RGB32);
    liveImage.fill(kUnscannedGrey);
}
