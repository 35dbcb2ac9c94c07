/*
 * Runs the microscope as a TCP client with two channels: commands and answers on the control
 * socket, scan pixels on the data socket. Once the control channel is up, the client binds a local
 * port, registers it and, when it is accepted, connects the data socket to the port after the
 * control port. A timer repeats unanswered registrations and polls position and view field;
 * changes become signals. Pixel blocks are written into liveImage by their position. Scan settings
 * and the scanning flag outlive a connection, so a scan asked for earlier starts when the data
 * channel comes up.
 */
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
// The commands that start a scan run only once scanning has stopped and the
// automatic signal adjustment has finished. Every other command waits for
// nothing: behind a running scan it would never run and hold up all after it.
constexpr quint16 kScanStartWaitFlags = semproto::kWaitScanning | semproto::kWaitAutoProcedure;
constexpr int kChannel = 0;
constexpr int kBitsPerPixel = 8;
// Protocol revisions that brought what the client uses.
const QVersionNumber kDwellArgumentRevision(2, 0, 6);
const QVersionNumber kSoftwareVersionRevision(2, 0, 9);

} // namespace

// Ports are tried in steps of two from a random start, so two clients seldom begin at the same
// one. A size outside 1 to kMaxImageSize becomes the default, because handleScanData() divides by
// it. init() comes last, as it sizes the image from that member.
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
    if (controlSocket) {
        // Nothing of a client being destroyed may run on the sockets' signals.
        controlSocket->disconnect(this);
        dataSocket->disconnect(this);
        closeChannels(true);
    }
}

// Can run again: the sockets and their signal connections are made once, while the timer, the
// state and the image start afresh. Connecting the signals a second time would run each slot
// twice.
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

// Only starts the attempt; the rest follows in connected(). Host and port are kept because the
// data channel later goes to the same host at port + 1.
void tescan::connectToSEM(const QString& host, int port, int)
{
    this->host = host;
    this->port = port;
    controlSocket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    emit setStatus(QStringLiteral("connecting..."));
}

// Ends the polling and no more: the sockets stay as they are, and init() starts the timer again.
void tescan::close()
{
    pollTimer.stop();
}

MessageWriter tescan::command(const char* name, quint16 waitFlags) const
{
    return MessageWriter(QString::fromLatin1(name), waitFlags);
}

// Without a control connection the message is dropped without a word. The setters therefore also
// work offline: they store their value, and sendScanStart() uses the stored values later.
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

// Refuses until handlePosition() has accepted an answer on this connection. True means that the
// checks passed and the command went to send(), not that the stage has moved. x and y must also
// lie within the travel limit; z, rotation and tilt need only be finite.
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
    if (!stageValueAllowed(x, kMaxStageTravelMm) || !stageValueAllowed(y, kMaxStageTravelMm)) {
        emit setStatus(QStringLiteral("stage move refused: target (%1, %2) mm is out of range").arg(x).arg(y));
        return false;
    }
    MessageWriter m = command("StgMoveTo");
    for (const double value : {x, y, z, rotation, tilt})
        m.addFloat(value);
    send(m);
    return true;
}

// viewField is not changed here: the next GetViewField answer brings the new value, and
// handleAnswer() then emits zoomed().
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
    MessageWriter m = command("DtAutoSignal", kScanStartWaitFlags);
    m.addInt(channel);
    send(m);
}

void tescan::DtGetGainBlack(int detector)
{
    MessageWriter m = command("DtGetGainBlack");
    m.addInt(detector);
    send(m);
}

// right and bottom name the last column and row scanned, not one past them. The scan's data blocks
// carry the frame id back in their first field.
void tescan::ScScanXY(quint32 frameId, quint32 width, quint32 height, quint32 left, quint32 top, quint32 right,
                      quint32 bottom, qint32 single, quint32 dwellTime)
{
    MessageWriter m = command("ScScanXY", kScanStartWaitFlags);
    for (const quint32 value : {frameId, width, height, left, top, right, bottom})
        m.addUint(value);
    m.addInt(single);
    // A microscope before this revision ignores the whole call with it.
    if (supports(kDwellArgumentRevision))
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

// Before the version answer protocolVersion is null and every revision counts as unsupported.
// Versions compare number by number, so 2.0.10 comes after 2.0.9.
bool tescan::supports(const QVersionNumber& revision) const
{
    return !protocolVersion.isNull() && protocolVersion >= revision;
}

void tescan::sendFullFrameScan()
{
    // A new id for each scan tells its blocks from those of the scan before.
    ++frameId;
    const auto n = quint32(imageSize);
    ScScanXY(frameId, n, n, 0, 0, n - 1, n - 1, 0, quint32(dwellTime));
}

// The order matters: the signal adjustment and the scan wait for scanning to stop, so the stop
// goes first, and the detector must be chosen and enabled before the signal is adjusted for it.
void tescan::sendScanStart()
{
    ScStopScan();
    DtSelect(kChannel, detector);
    DtEnable(kChannel, 1, kBitsPerPixel);
    DtAutoSignal(kChannel);
    sendFullFrameScan();
}

// Each tick while registering uses up one retry; after kMaxRegistrationRetries repeats the next
// tick gives up. Position and view field are asked for even before the data channel is up.
void tescan::triggerTimer()
{
    if (state >= Registering && state < DataConnecting) {
        // Without an answer the microscope may not take this port: try the next.
        if (registrationRetries >= kMaxRegistrationRetries) {
            dropConnection(QStringLiteral("the microscope did not answer the data port registration"));
            return;
        }
        // The same port again: an answer still on its way may be for either.
        ++registrationRetries;
        ++pendingRegistrations;
        TcpRegDataPort(dataPort);
    }
    if (state >= Registering) {
        StgGetPosition();
        GetViewField();
    }
}

void tescan::nextDataPort()
{
    dataPort = dataPort + 2 > kLastDataPort ? kFirstDataPort : dataPort + 2;
}

bool tescan::bindDataSocket()
{
    // From the address that reaches the microscope, so that the data connection
    // leaves by the same way as the control connection.
    const QHostAddress local = controlSocket->localAddress();
    for (int attempt = 0; attempt < kDataPortAttempts; ++attempt) {
        dataSocket->abort();
        if (dataSocket->bind(local, quint16(dataPort), QAbstractSocket::DontShareAddress))
            return true;
        // The port moves on with each failure, so on success dataPort is the one bound and the one
        // to register.
        nextDataPort();
    }
    return false;
}

// Binds before offering, so that the microscope is told a port the client already holds. On false
// dropConnection() has already set the state, and the caller must not overwrite it.
bool tescan::registerDataPort()
{
    if (!bindDataSocket()) {
        dropConnection(QStringLiteral("no local port free for the data channel"));
        return false;
    }
    pendingRegistrations = 1;
    TcpRegDataPort(dataPort);
    return true;
}

void tescan::connected()
{
    registrationRetries = 0;
    // Answered first: the version decides the arguments of later commands.
    TcpGetVersion();
    if (!registerDataPort())
        return;
    state = Registering;
    emit setStatus(QStringLiteral("connecting data channel..."));
    DtEnumDetectors();
}

// A result of 0 or more accepts the port, a negative one refuses it. With one repeat sent, two
// answers are due: the first refusal lowers the count from 2 to 1 and waits, the second reaches 0
// and moves on to the next port.
void tescan::handleRegistrationAnswer(qint32 result)
{
    pendingRegistrations = std::max(0, pendingRegistrations - 1);
    // A late answer to a retry must not restart a data channel that is up.
    if (state < Registering || state >= DataConnecting)
        return;
    if (result >= 0) {
        state = DataConnecting;
        dataSocket->connectToHost(host, quint16(port + 1));
        return;
    }
    // Refused: once no other answer is due, offer the next port.
    if (pendingRegistrations > 0)
        return;
    std::printf("tescan: the microscope refused data port %d\n", dataPort);
    std::fflush(stdout);
    nextDataPort();
    registerDataPort();
}

// The scanning flag survives a lost connection, so a scan that was running, or was asked for
// offline, starts here without another call.
void tescan::connectedData()
{
    state = Connected;
    emit setStatus(QStringLiteral("connected"));
    if (scanning) {
        sendScanStart();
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
    pendingRegistrations = 0;
    protocolVersion = QVersionNumber();
}

void tescan::closeChannels(bool abort)
{
    for (QTcpSocket* socket : {dataSocket, controlSocket}) {
        if (abort)
            socket->abort();
        else
            socket->disconnectFromHost();
    }
}

// Serves both sockets: losing either channel ends the other. Closing the second one can bring
// control here again, so each step must bear repeating.
void tescan::disconnected()
{
    emit setStatus(QStringLiteral("disconnected..."));
    resetConnectionData();
    state = NotConnected;
    closeChannels(false);
}

void tescan::dropConnection(const QString& reason)
{
    std::printf("tescan: %s: connection dropped\n", qPrintable(reason));
    std::fflush(stdout);
    {
        // With signals on, the aborts could run disconnected(), and its plain text would reach the
        // panel before the reason does.
        const QSignalBlocker blockControl(controlSocket);
        const QSignalBlocker blockData(dataSocket);
        closeChannels(true);
    }
    // An empty controlBuffer also ends the loop in read(), from which this may have been called by
    // way of handleAnswer().
    resetConnectionData();
    state = NotConnected;
    emit setStatus(QStringLiteral("disconnected: ") + reason);
}

// TCP keeps no message borders: one call may bring half a message or several, so bytes gather in
// controlBuffer and whole messages are taken until none is left.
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
        const QString text = body.readString();
        protocolVersion = QVersionNumber::fromString(text);
        emit setStatus(QStringLiteral("info: Version: ") + text);
        if (supports(kSoftwareVersionRevision))
            TcpGetSWVersion();
    } else if (name == "TcpGetSWVersion") {
        emit setStatus(QStringLiteral("info: SW-Version: ") + body.readString());
    } else if (name == "TcpRegDataPort") {
        handleRegistrationAnswer(body.readInt32());
    } else if (name == "DtEnumDetectors") {
        emit detectorInfo(body.readString(), detector);
    } else if (name == "StgGetPosition") {
        handlePosition(body);
    } else if (name == "ScScanXY") {
        body.readInt32();
    } else if (name == "GetViewField") {
        const double field = body.readFloat();
        // Every placement divides by it and scales by it.
        if (!viewFieldAllowed(field)) {
            std::printf("tescan: view field %g mm from the microscope refused\n", field);
        } else if (field != viewField) {
            // The value is polled, so only a change is passed on; otherwise each answer to the
            // timer would emit zoomed().
            viewField = field;
            emit zoomed();
        }
    } else {
        std::printf("unsupported responce %s size: %d\n", printable(name).constData(), body.size());
    }
    std::fflush(stdout);
}

// All five values are checked before any is stored, so a refused answer leaves the old position
// whole.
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
    // Korvane draws the image where these put it: no stage travels a metre or
    // turns beyond a full circle, and a value that is no number places nothing.
    if (!stageValueAllowed(x, kMaxStageTravelMm) || !stageValueAllowed(y, kMaxStageTravelMm)
        || !stageValueAllowed(z, kMaxStageTravelMm) || !stageValueAllowed(rotation, kMaxStageAngleDeg)
        || !stageValueAllowed(tilt, kMaxStageAngleDeg)) {
        std::printf("tescan: stage position (%g, %g, %g, %g, %g) from the microscope refused\n", x, y, z, rotation,
                    tilt);
        std::fflush(stdout);
        return;
    }
    bool moved = false;
    // Only x, y and rotation count as movement; z and tilt are stored without a signal. The pairs
    // hold pointers, so writing through them changes the members.
    for (auto [stored, value] : {std::pair{&stageX, x}, std::pair{&stageY, y}, std::pair{&stageRotation, rotation}}) {
        if (*stored != value) {
            *stored = value;
            moved = true;
        }
    }
    stageZ = z;
    stageTilt = tilt;
    // Set before the signal, so that a slot may already call StgMoveTo(). The signal itself waits
    // for a view field, without which no placement can be worked out.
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
            // Without a known message there is no telling where the next one starts, so everything
            // received so far goes.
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
    // Emitted after the loop, once for each stored block, when the image already holds all of
    // them.
    for (int i = 0; i < blocks; ++i)
        emit imageChanged();
}

bool tescan::handleScanData(const QByteArray& body)
{
    // Twenty bytes hold the four fields and the length of the pixel array, so past this test only
    // the pixels can overrun.
    if (body.size() < semproto::kScDataMinBodySize) {
        std::printf("tescan: scan-data block of %d bytes is shorter than its %d-byte header, ignored\n",
                    int(body.size()), semproto::kScDataMinBodySize);
        std::fflush(stdout);
        return false;
    }
    BodyReader fields(body);
    const quint32 frame = fields.readUint32();
    const qint32 channel = fields.readInt32();
    const quint32 index = fields.readUint32();
    const qint32 bits = fields.readInt32();
    const QByteArray data = fields.readArray();
    // Blocks of an earlier scan may still arrive after a new one was started.
    if (frame != frameId || channel != kChannel)
        return false;
    if (bits != 8 && bits != 16) {
        std::printf("tescan: scan-data block with %d bits per pixel, ignored\n", int(bits));
        std::fflush(stdout);
        return false;
    }
    if (fields.overrun()) {
        std::printf("tescan: scan-data block runs past the end of its %d-byte body, clipped\n", int(body.size()));
        std::fflush(stdout);
    }
    // For an image size of 512, index 1030 gives column 6 of row 2. The cap on the row below keeps
    // a huge index from becoming a negative row.
    const auto n = quint32(imageSize);
    pixelX = int(index % n);
    // Rows past the image stay past it (and wrap after the first pixel).
    pixelY = int(std::min(index / n, n));
    if (index == 0 && scanning)
        emit setStatus(QStringLiteral("scanning..."));
    // bits() detaches the image, so copies handed out earlier keep their pixels. resetImage()
    // makes the image imageSize pixels square, which bounds the writes below.
    auto* pixels = reinterpret_cast<QRgb*>(liveImage.bits());
    const qsizetype stride = liveImage.bytesPerLine() / qsizetype(sizeof(QRgb));
    // 16-bit pixels are little-endian: their high byte is the grey value.
    const int bytesPerPixel = bits / 8;
    // For 16 bits i runs 1, 3, 5 and so on, and an odd last byte is left out; a grey of 0x80
    // becomes 0xff808080.
    for (qsizetype i = bytesPerPixel - 1; i < data.size(); i += bytesPerPixel) {
        const auto grey = static_cast<unsigned char>(data[i]);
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

// The '-' is the separator in the "number - name" entries that the panel lists. Without a running
// scan the new detector is still selected and enabled, but its signal is not adjusted.
void tescan::setDetector(const QString& text)
{
    int value = 0;
    if (!leadingNumber(text, QLatin1Char('-'), &value) || value == detector)
        return;
    detector = value;
    emit setStatus(QStringLiteral("set detector"));
    DtGetGainBlack(detector);
    ScStopScan();
    DtSelect(kChannel, detector);
    DtEnable(kChannel, 1, kBitsPerPixel);
    if (scanning) {
        DtAutoSignal(kChannel);
        sendFullFrameScan();
    }
}

// A new dwell time needs neither a detector choice nor a signal adjustment, only a fresh scan,
// since the time travels with ScScanXY.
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
    ScStopScan();
    if (scanning)
        sendFullFrameScan();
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
    ScStopScan();
    // Must follow the change of imageSize and precede the new scan: handleScanData() writes rows
    // and columns up to imageSize and needs an image that large.
    resetImage();
    if (scanning)
        sendFullFrameScan();
}

// The cleared flag keeps later setting changes and reconnections from starting a scan. frameId
// stays, so blocks of the last scan still on their way are drawn.
void tescan::stopScan()
{
    scanning = false;
    emit setStatus(QStringLiteral("scanning stoped"));
    ScStopScan();
}

void tescan::startScan()
{
    scanning = true;
    emit setStatus(QStringLiteral("optimizing contrast"));
    sendScanStart();
}

// RGB32 stores each pixel in the 32 bits of a QRgb, which handleScanData() relies on when it
// writes through a QRgb pointer.
void tescan::resetImage()
{
    liveImage = QImage(imageSize, imageSize, QImage::Format_RGB32);
    liveImage.fill(kUnscannedGrey);
}
