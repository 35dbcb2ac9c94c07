/*
 * Answers microscope remote-control commands and streams made-up scan images over two TCP
 * connections on the local host, one for control and one for data. Control bytes are cut into
 * messages, recorded and queued, and the queue stops at a command whose wait flags match a running
 * scan or automatic procedure. A client has to register the port of its data socket before that
 * socket is accepted. A scan draws a frame from the scripted stage position and view field, cuts
 * it into blocks and writes these in chunks from the event loop. When a single frame is out or a
 * procedure ends, the queue runs on.
 */
#include "fakesemserver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <QRegularExpression>
#include <QVersionNumber>

#include <cmath>
#include <limits>

namespace fakesem {

namespace {

bool inBand(double position, double pitch, double width)
{
    double r = std::fmod(position, pitch);
    if (r < 0)
        r += pitch;
    return r < width / 2 || r > pitch - width / 2;
}

// Bounds the memory for a frame: 8192 by 8192 pixels of 2 bytes are 128 MiB.
constexpr quint32 kMaxScanSize = 8192;
// Request flag bit 0: answer even a command that returns nothing.
constexpr quint16 kSendResponse = 1;

} // namespace

// The same arguments give the same grey value, so frames can be compared. The noise depends on the
// pixel alone and stays in place while the bands move with the stage.
quint8 chipPattern(int x, int y, int size, double stageX, double stageY, double viewField)
{
    // The sample point under pixel (x, y): image x runs with the sample, image
    // rows against it, and the sample moves against the stage.
    const double qx = (x - size / 2) * viewField / size - stageX;
    // With size 512 and the stage at 0, pixel (256, 256) is sample point (0, 0), a crossing with
    // base grey 235. Stage x at 0.01 puts the point between two columns but still on a row, which
    // gives 115.
    const double qy = -(y - size / 2) * viewField / size - stageY;
    const bool column = inBand(qx, 0.02, 0.006);
    const bool row = inBand(qy, 0.05, 0.01);
    int grey = 55;
    if (row)
        grey = 115;
    // Comes after the row test, so a column covers a row where they cross; the smaller bright spot
    // below then covers both.
    if (column)
        grey = 165;
    if (column && row && inBand(qx, 0.02, 0.003) && inBand(qy, 0.05, 0.004))
        grey = 235;
    const quint32 hash = (quint32(x) * 73856093u) ^ (quint32(y) * 19349663u);
    // Adds -10 to 10. The unsigned products above may wrap round, which is well defined and does
    // no harm to a hash.
    grey += int((hash >> 7) % 21) - 10;
    return quint8(std::clamp(grey, 0, 255));
}

Server::Server(QObject* parent)
    : QObject(parent)
    , m_controlServer(new QTcpServer(this))
    , m_dataServer(new QTcpServer(this))
{
    // Connections are taken when these signals arrive, so the server needs a running event loop.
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
        // The data port has to be the control port plus one, and 65535 has no successor. If port 0
        // yields 40000 and 40001 is taken, the control port is given up and another one is asked
        // for; a fixed port gets a single try.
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

// Gives 0 while not listening; otherwise the data port is one higher.
quint16 Server::port() const
{
    return m_controlServer->serverPort();
}

// In order of arrival, including commands that are still waiting in the queue.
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

// Without a control client the bytes are dropped, so a late reply does no harm.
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
    if (m_data)
        m_data->disconnectFromHost();
    if (m_control)
        m_control->disconnectFromHost();
}

void Server::acceptControl()
{
    while (QTcpSocket* socket = m_controlServer->nextPendingConnection()) {
        if (m_control)
            m_control->deleteLater();
        m_control = socket;
        // A new control client replaces the old one and starts a fresh session: half-read bytes,
        // waiting commands, registered ports and busy states are forgotten. The script and the
        // list of received messages are kept.
        m_controlBuffer.clear();
        m_queue.clear();
        m_registeredPorts.clear();
        m_registrations = 0;
        m_scanning = false;
        m_autoProcedure = false;
        connect(socket, &QTcpSocket::readyRead, this, &Server::readControl);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void Server::acceptData()
{
    while (QTcpSocket* socket = m_dataServer->nextPendingConnection()) {
        // The session's data connection is the one from the port it registered.
        if (!m_registeredPorts.contains(socket->peerPort())) {
            // Counted so that a refusal can be told from a connection that was not attempted;
            // abort then closes the socket at once.
            ++m_refusedData;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_data)
            m_data->deleteLater();
        m_data = socket;
        // Blocks meant for the earlier connection are dropped, together with the count of bytes
        // already sent of the first, so the new stream starts at a block boundary.
        m_pending.clear();
        m_sentOfFirst = 0;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_dataFromClient += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// TCP keeps no message borders, so bytes gather in m_controlBuffer and an incomplete message waits
// there for the next read.
void Server::readControl()
{
    m_controlBuffer += m_control->readAll();
    while (m_controlBuffer.size() >= kHeaderSize) {
        const quint32 bodySize = qFromLittleEndian<quint32>(m_controlBuffer.constData() + 16);
        // Added in 64 bits, since a body size close to the 32-bit limit plus the header would wrap
        // round and look complete.
        if (quint64(m_controlBuffer.size()) < quint64(kHeaderSize) + bodySize)
            break;
        Received message;
        const QByteArray name = m_controlBuffer.left(16);
        // The name field is 16 bytes, ended by a null byte when shorter; a name that fills all 16
        // has none and is taken whole.
        message.name = QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? 16 : name.indexOf('\0')));
        message.flags = qFromLittleEndian<quint16>(m_controlBuffer.constData() + 24);
        message.body = m_controlBuffer.mid(kHeaderSize, bodySize);
        m_controlBuffer.remove(0, kHeaderSize + bodySize);
        // Recorded before it runs. A message with the jump flag then goes to the head of the
        // queue, so of two such messages in one read the later one comes first.
        m_received << message;
        if (message.flags & kJump)
            m_queue.prepend(message);
        else
            m_queue << message;
        emit messageReceived(message.name);
    }
    // Runs after the whole buffer has been cut up, so a jumping command overtakes those that
    // arrived with it.
    runQueue();
}

// Uses the same bits as a request's wait flags, so runQueue can compare the two with a plain AND.
quint16 Server::busyFlags() const
{
    return (m_scanning ? kWaitScanning : 0) | (m_autoProcedure ? kWaitAutoProcedure : 0);
}

// Called after new input and when a busy state ends by itself. The flags are read again before
// each command, because the one just run may have started a scan.
void Server::runQueue()
{
    // One queue, first in first out: a command waiting for its flags holds up
    // every command behind it.
    while (!m_queue.isEmpty() && !(m_queue.first().waitFlags() & busyFlags()))
        execute(m_queue.takeFirst());
}

// Compares number by number, so 2.0.10 counts as later than 2.0.9, which comparing text would get
// wrong.
bool Server::supports(int major, int minor, int patch) const
{
    return QVersionNumber::fromString(QString::fromLatin1(m_script.protocolVersion))
           >= QVersionNumber(major, minor, patch);
}

void Server::execute(const Received& request)
{
    // Handled apart because its answer can be withheld, refused or delayed by the script.
    if (request.name == QLatin1String("TcpRegDataPort")) {
        registerDataPort(request);
        return;
    }
    // No value means that the command returns nothing; the client then gets an empty reply if it
    // asked for one, and silence otherwise.
    const std::optional<QByteArray> body = answerBody(request);
    if (body)
        sendControl(message(request.name.toLatin1(), *body));
    else if (request.flags & kSendResponse)
        sendControl(message(request.name.toLatin1(), QByteArray()));
}

// Unknown names, wrong argument counts and commands newer than the scripted version end at the
// final return, like commands that have no result.
std::optional<QByteArray> Server::answerBody(const Received& request)
{
    const Script& s = m_script;
    const QString& name = request.name;
    const QList<quint32> words = request.words();
    if (name == QLatin1String("TcpGetVersion"))
        return stringField(s.protocolVersion);
    if (name == QLatin1String("TcpGetSWVersion") && supports(2, 0, 9))
        return stringField(s.swVersion);
    if (name == QLatin1String("DtEnumDetectors"))
        return stringField(s.detectors);
    if (name == QLatin1String("StgGetPosition")) {
        // The same order of axes as applyMove reads: x, y, z, rotation, tilt.
        QByteArray body;
        for (const double value : {s.stageX, s.stageY, s.stageZ, s.stageRotation, s.stageTilt})
            body += floatField(value);
        return body;
    }
    if (name == QLatin1String("GetViewField"))
        return floatField(s.viewField);
    if (name == QLatin1String("DtGetGainBlack") && words.size() == 1 && knownDetector(int(words[0])))
        return floatField(s.gain) + floatField(s.black);
    if (name == QLatin1String("GetWD"))
        return floatField(s.workingDistance);
    if (name == QLatin1String("ScScanXY")) {
        // Dwell is an argument from 2.0.6 on; a server before it ignores the call.
        if (words.size() == 8 || (words.size() == 9 && supports(2, 0, 6))) {
            startScan(request);
            return intField(0);
        }
        return std::nullopt;
    }
    if (name == QLatin1String("ScStopScan")) {
        // Cleared before the blocks are dropped, so that the rest of a started block is not
        // counted as a frame when it goes out.
        m_scanning = false;
        dropUnsentBlocks();
    } else if (name == QLatin1String("DtAutoSignal")) {
        m_autoProcedure = true;
        // Nothing else may arrive to restart the queue, so the timer runs it once the flag is
        // down.
        QTimer::singleShot(s.autoProcedureMs, this, [this] {
            m_autoProcedure = false;
            runQueue();
        });
    } else if (name == QLatin1String("DtEnable") && words.size() == 3) {
        // Pixels are sent as 8 or 16 bits: a request for 4 gives 8, and one for 12 gives 16.
        m_bitsPerPixel = words[2] < 8 ? 8 : words[2] == 8 ? 8 : 16;
    } else if (name == QLatin1String("StgMoveTo") || name == QLatin1String("SetViewField")) {
        applyMove(request);
    }
    return std::nullopt;
}

// A negative registrationWithheld leaves every request unanswered. With 1 withheld and 2 refused,
// the first request gets no answer, the second and third get -1, and the fourth gets 0 and
// registers its port.
void Server::registerDataPort(const Received& request)
{
    ++m_registrations;
    const int withheld = m_script.registrationWithheld;
    if (withheld < 0 || m_registrations <= withheld || request.words().size() != 1)
        return;
    const int answered = m_registrations - withheld; // counting this one
    const int result = answered <= m_script.registrationsRefused ? -1 : 0;
    // Registered before the reply goes out, so a client that connects as soon as it reads the
    // reply is accepted.
    if (result >= 0)
        m_registeredPorts.insert(quint16(request.words()[0]));
    // Copies the result, because with a delay it runs after this function has returned.
    auto reply = [this, result] {
        sendControl(message("TcpRegDataPort", intField(result)));
        ++m_registrationAnswers;
    };
    if (m_script.registrationDelayMs <= 0)
        reply();
    else
        QTimer::singleShot(m_script.registrationDelayMs, this, reply);
}

bool Server::knownDetector(int number) const
{
    // Compiled once. The line "det.0.detector=3" makes 3 a known number; the anchors keep other
    // keys from matching.
    static const QRegularExpression entry(QStringLiteral("^det\\.\\d+\\.detector=(-?\\d+)$"));
    for (const QByteArray& line : m_script.detectors.split('\n')) {
        const QRegularExpressionMatch match = entry.match(QString::fromLatin1(line));
        if (match.hasMatch() && match.captured(1).toInt() == number)
            return true;
    }
    return false;
}

// Takes effect at once by changing the script, so a later StgGetPosition or GetViewField answers
// with the new values. Arguments that do not parse, or a wrong number of them, change nothing and
// send no frame.
void Server::applyMove(const Received& request)
{
    QList<double> values;
    if (!request.numbers(&values))
        return;
    if (request.name == QLatin1String("SetViewField") && values.size() == 1) {
        m_script.viewField = values[0];
    } else if (values.size() == 5) {
        m_script.stageX = values[0];
        m_script.stageY = values[1];
        m_script.stageZ = values[2];
        m_script.stageRotation = values[3];
        m_script.stageTilt = values[4];
    } else {
        return;
    }
    // A continuous scan shows the new place in its next frame.
    if (m_scanning && m_scan.continuous)
        streamFrame();
}

void Server::startScan(const Received& request)
{
    const QList<quint32> words = request.words();
    const quint32 size = words[1];
    // Accepts square, whole frames only. For 512 the words from index 1 are 512, 512, 0, 0, 511,
    // 511, and a 0 after them asks for a continuous scan.
    const bool fullFrame = words[2] == size && words[3] == 0 && words[4] == 0 && words[5] == size - 1
                           && words[6] == size - 1;
    if (size == 0 || size > kMaxScanSize || !fullFrame)
        return;
    m_scan = Scan{words[0], int(size), qint32(words[7]) == 0};
    // Set before streaming, because a frame that fits in one chunk is written, counted and
    // finished inside the call.
    m_scanning = true;
    streamFrame();
}

// Sends one frame. A continuous scan is not repeated on a timer: it gets a frame at its start and
// another after each accepted move.
void Server::streamFrame()
{
    if (!m_data)
        return;
    const Script& s = m_script;
    const int n = m_scan.size;
    const int bytesPerPixel = m_bitsPerPixel / 8;
    // Zero-filled, so the low byte of a 16-bit pixel stays 0 and the loop sets just the high one.
    // Pixel 1 of row 0 is written at (1 + 1) * 2 - 1 = 3, or at index 1 with 8 bits.
    QByteArray frame(qsizetype(n) * n * bytesPerPixel, '\0');
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const quint8 grey = s.pattern(x, y, n, s.stageX, s.stageY, s.viewField);
            // 16-bit pixels are little-endian; the grey value is their high byte.
            frame[(qsizetype(y) * n + x + 1) * bytesPerPixel - 1] = char(grey);
        }
    }
    // At least 1, or the loop below would not advance. Positions count pixels: a 4 by 4 frame in
    // blocks of 10 gives one at 0 with 10 pixels and one at 10 with the last 6.
    const qsizetype block = std::max(1, s.blockPixels);
    for (qsizetype at = 0; at < qsizetype(n) * n; at += block)
        m_pending << scDataBlock(m_scan.frameId, quint32(at), frame.mid(at * bytesPerPixel, block * bytesPerPixel), 0,
                                 m_bitsPerPixel);
    // A writer that is already under way picks up the added blocks; starting a second one would
    // leave two timers feeding the same stream.
    if (!m_writing)
        writeNextChunk();
}

// A count above zero in m_sentOfFirst means that part of the first block is already written, so
// that block stays and the writer finishes it.
void Server::dropUnsentBlocks()
{
    // A block already begun is finished: the stream never carries half a message.
    if (m_sentOfFirst > 0)
        m_pending.resize(1);
    else
        m_pending.clear();
}

void Server::writeNextChunk()
{
    if (!m_data || m_pending.isEmpty()) {
        // Reached when the connection went or the blocks were dropped between two chunks; clearing
        // the flag lets the next frame start the writer again.
        m_writing = false;
        return;
    }
    m_writing = true;
    const QList<int>& sizes = m_script.chunkSizes;
    // Sizes are used in turn and start over at the end, and an empty list sends everything in one
    // go. A size below 1 counts as 1, so each call makes progress.
    qsizetype count = sizes.isEmpty() ? std::numeric_limits<qsizetype>::max()
                                      : std::max(1, sizes[m_chunkIndex++ % sizes.size()]);
    QByteArray chunk;
    while (count > 0 && !m_pending.isEmpty()) {
        const QByteArray& first = m_pending.first();
        // Chunks ignore block borders. With 40-byte blocks and a chunk of 50, it takes the whole
        // first block and 10 bytes of the second, leaving m_sentOfFirst at 10.
        const qsizetype take = std::min(count, first.size() - m_sentOfFirst);
        chunk += first.mid(m_sentOfFirst, take);
        count -= take;
        m_sentOfFirst += take;
        if (m_sentOfFirst == first.size()) {
            m_pending.removeFirst();
            m_sentOfFirst = 0;
        }
    }
    m_data->write(chunk);
    // Pushes this chunk towards the network now instead of letting it gather with the next one in
    // the socket's buffer.
    m_data->flush();
    if (!m_pending.isEmpty()) {
        // Goes back to the event loop between chunks, so a command such as ScStopScan can be read
        // while a frame is still going out.
        QTimer::singleShot(0, this, &Server::writeNextChunk);
        return;
    }
    m_writing = false;
    if (!m_scanning)
        return; // stopped: what was sent is the rest of a block, not a frame
    // Reached once m_pending has run empty during a scan, so frames are counted when written, not
    // when drawn.
    ++m_framesSent;
    emit frameSent();
    if (!m_scan.continuous) {
        // A single frame ends its own scan, which frees the commands waiting for it; a continuous
        // one stays busy until it is stopped or a new client connects.
        m_scanning = false;
        runQueue();
    }
}

} // namespace fakesem
