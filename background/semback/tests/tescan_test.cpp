/*
 * Drives the client through sessions with a fake microscope server over local TCP connections, and
 * checks the commands the server received, the client's state and the signals counted by the
 * fixture. A session opens the control channel, registers the client's data port there and then
 * connects a second channel from that port, which carries the scan data. Typically a test makes
 * and connects a client, acts, waits, and then checks; the waits are needed because answers arrive
 * through the event loop. Script settings that affect the connection are made before connecting.
 */
#include "clientfixture.h"

#include "semprotocol.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <limits>

using fakesem::floatField;
using fakesem::intField;
using fakesem::message;
using fakesem::stringField;

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives the opaque pixel for a grey value by repeating it in red, green and blue: grey(10) is
// 0xff0a0a0a. The value must lie in 0 to 255, as a larger one would carry into the next channel.
QRgb grey(int value)
{
    return 0xff000000u + quint32(value) * 0x010101u;
}

// Builds a position answer from five number texts in the order x, y, z, rotation, tilt. The values
// are not checked, so tests can also send infinities and NaN through it.
QByteArray position(double x, double y, double z, double rotation, double tilt)
{
    QByteArray body;
    for (const double value : {x, y, z, rotation, tilt})
        body += floatField(value);
    return message("StgGetPosition", body);
}

// Wait A (scanning stopped) and D (automatic procedures finished).
constexpr quint16 kScanStartWait = 0x0900;

QList<quint16> flagsOf(const QList<fakesem::Received>& messages)
{
    QList<quint16> flags;
    for (const fakesem::Received& m : messages)
        flags << m.flags;
    return flags;
}

QStringList namesOf(const QList<fakesem::Received>& messages)
{
    QStringList names;
    for (const fakesem::Received& m : messages)
        names << m.name;
    return names;
}

} // namespace

using TescanClient = ClientFixture;

TEST_F(TescanClient, ConnectsThroughRegistrationToTheDataChannel)
{
    // With -1 the server never answers the registration by itself, so the session stays in
    // Registering until the test sends the answer further down.
    server.script().registrationWithheld = -1;
    makeClient();
    EXPECT_EQ(client->state, tescan::Idle);
    EXPECT_EQ(client->liveImage.size(), QSize(16, 16));
    EXPECT_EQ(client->liveImage.pixel(7, 7), 0xff646464u) << "grey until scanned";
    EXPECT_EQ(client->dataPort % 2, 0);
    EXPECT_GE(client->dataPort, 40154);
    EXPECT_LE(client->dataPort, 46152);

    startConnecting();
    EXPECT_EQ(statuses, QStringList{QStringLiteral("connecting...")});
    ASSERT_TRUE(receivedCount("TcpGetSWVersion", 1)) << "asked once the protocol version is 2.0.9 or later";
    EXPECT_EQ(client->state, tescan::Registering);
    EXPECT_EQ(namesOf(server.received()),
              (QStringList{QStringLiteral("TcpGetVersion"), QStringLiteral("TcpRegDataPort"),
                           QStringLiteral("DtEnumDetectors"), QStringLiteral("TcpGetSWVersion")}));
    EXPECT_EQ(server.received(QStringLiteral("TcpRegDataPort")).first().words(), QList<quint32>{quint32(client->dataPort)});
    EXPECT_EQ(client->dataSocket->localPort(), client->dataPort) << "bound before it is registered";
    ASSERT_TRUE(QTest::qWaitFor([this] { return statuses.size() == 4; }, 5000));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("connecting..."), QStringLiteral("connecting data channel..."),
                                     QStringLiteral("info: Version: 2.0.22"),
                                     QStringLiteral("info: SW-Version: 4.1.19.0")}));
    EXPECT_EQ(client->protocolVersion, QVersionNumber(2, 0, 22));

    // The registration answer: the data channel connects from the registered
    // port to the next server port, where the microscope pairs it by that port.
    server.sendControl(message("TcpRegDataPort", intField(0)));
    // Waiting for the end of Registering, and not yet for Connected, lets the short state in
    // between be seen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state != tescan::Registering; }, 5000));
    EXPECT_EQ(client->state, tescan::DataConnecting);
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::Connected; }, 5000));
    EXPECT_EQ(statuses.last(), QStringLiteral("connected"));
    EXPECT_EQ(client->dataSocket->localPort(), client->dataPort);
    EXPECT_EQ(detectorTexts, QStringList{QString::fromLatin1(server.script().detectors) + QStringLiteral("|0")});
    EXPECT_EQ(server.received(QStringLiteral("ScScanXY")).size(), 0) << "no scan unless the live image is wanted";
    EXPECT_TRUE(server.dataChannelBytes().isEmpty()) << "nothing is ever written on the data channel";
}

TEST_F(TescanClient, TheFakeMicroscopePairsTheDataConnectionByTheRegisteredPort)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    EXPECT_EQ(server.refusedDataConnections(), 0);
    // This socket gets its local port from the system and not by registration, so the server has
    // to turn it away without touching the session that is already paired.
    QTcpSocket stranger;
    stranger.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port() + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.refusedDataConnections() == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(server.dataConnected()) << "the session's own data connection stays";
}

TEST_F(TescanClient, RegistersAnotherPortWhenOneIsTakenOrRefused)
{
    const struct {
        const char* what;
        bool portTaken;
        int refused;
        int registrations;
    } cases[] = {
        {"the first port is free and taken", false, 0, 1},
        {"the first port is in use here: bind the next", true, 0, 1},
        {"the microscope refuses the first: the next is offered", false, 1, 2},
        {"the microscope refuses two", false, 2, 3},
    };
    for (const auto& c : cases) {
        fakesem::Server fresh;
        ASSERT_TRUE(fresh.listen());
        fresh.script().registrationsRefused = c.refused;
        makeClient();
        QTcpServer occupant;
        // If some other program already uses the port, the loop moves the client's first choice on
        // by 2 until the occupant can take it, which keeps the port even.
        if (c.portTaken) {
            // Another program holds the port the client would bind first.
            while (!occupant.listen(QHostAddress::LocalHost, quint16(client->dataPort)))
                client->dataPort += 2;
        }
        client->connectToSEM(QStringLiteral("127.0.0.1"), fresh.port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->state == tescan::Connected && fresh.dataConnected(); }, 5000))
            << c.what << ": state " << client->state;
        QList<int> ports;
        for (const fakesem::Received& m : fresh.received(QStringLiteral("TcpRegDataPort")))
            ports << int(m.words().value(0));
        ASSERT_EQ(ports.size(), c.registrations) << c.what;
        for (int i = 1; i < ports.size(); ++i)
            EXPECT_GT(ports[i], ports[i - 1]) << c.what << ": a refused port is not offered again";
        // A port that cannot be bound here is not offered at all: the client looks for one it can
        // bind before it registers, hence the single registration in that case.
        if (c.portTaken) {
            EXPECT_NE(ports.first(), int(occupant.serverPort())) << c.what;
        }
        EXPECT_EQ(client->dataSocket->localPort(), ports.last()) << c.what;
        EXPECT_EQ(fresh.refusedDataConnections(), 0) << c.what;
        client.reset();
    }
}

TEST_F(TescanClient, RetriesTheRegistrationOfTheBoundPort)
{
    // The first two registrations stay without an answer; the third, sent by the second tick, is
    // answered.
    server.script().registrationWithheld = 2;
    makeClient();
    startConnecting();
    ASSERT_TRUE(receivedCount("TcpRegDataPort", 1));
    const quint32 first = server.received(QStringLiteral("TcpRegDataPort")).first().words().value(0);
    client->triggerTimer();
    ASSERT_TRUE(receivedCount("TcpRegDataPort", 2));
    EXPECT_EQ(client->state, tescan::Registering);
    client->triggerTimer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::Connected; }, 5000));
    // This third tick finds the client connected, so it polls the position and view field but
    // registers nothing.
    client->triggerTimer();
    ASSERT_TRUE(receivedCount("StgGetPosition", 3));
    QList<quint32> ports;
    for (const fakesem::Received& m : server.received(QStringLiteral("TcpRegDataPort")))
        ports << m.words().value(0);
    EXPECT_EQ(ports, (QList<quint32>{first, first, first}))
        << "the port the data socket is bound to; no retry once registered";
    EXPECT_EQ(server.received(QStringLiteral("GetViewField")).size(), 3) << "every tick polls";
}

TEST_F(TescanClient, GivesUpARegistrationThatIsNeverAnswered)
{
    server.script().registrationWithheld = -1;
    makeClient();
    startConnecting();
    ASSERT_TRUE(receivedCount("TcpRegDataPort", 1));
    // One registration at connecting and 20 retries make 21. The next tick gives up instead of
    // sending a 22nd, and does so within the call, as the state is checked right after it.
    for (int tick = 0; tick < 20; ++tick)
        client->triggerTimer();
    ASSERT_TRUE(receivedCount("TcpRegDataPort", 21));
    EXPECT_EQ(client->state, tescan::Registering);
    client->triggerTimer();
    EXPECT_EQ(client->state, tescan::NotConnected);
    EXPECT_EQ(statuses.last(), QStringLiteral("disconnected: the microscope did not answer the data port registration"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !server.controlConnected(); }, 5000));
    EXPECT_EQ(server.received(QStringLiteral("TcpRegDataPort")).size(), 21);
}

TEST_F(TescanClient, LateAnswerToARetryKeepsTheDataChannel)
{
    // The delay leaves time for a tick before the first answer, so the same port is registered and
    // accepted twice. The second answer then finds the data channel already started and must not
    // open it anew.
    server.script().registrationDelayMs = 150;
    makeClient();
    startConnecting();
    ASSERT_TRUE(receivedCount("TcpRegDataPort", 1));
    client->triggerTimer(); // a retry before the first answer arrives
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.registrationAnswers() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::Connected; }, 5000));
    ASSERT_TRUE(readPosition()); // answered after both registrations
    EXPECT_EQ(client->state, tescan::Connected);
    EXPECT_TRUE(server.dataConnected());
}

TEST_F(TescanClient, HandlesAnswersJoinedInOneReadOrSplitAcrossReads)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    // One write carries both answers, so the client has to go on with its buffer after taking the
    // first. The view field must come first, because a changed position counts as a stage move
    // only when the view field is known.
    server.sendControl(message("GetViewField", floatField(0.25)) + position(1, 2, 3, 4, 5));
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->positionKnown; }, 5000));
    EXPECT_EQ(client->viewField, 0.25);
    EXPECT_EQ(QPointF(client->stageX, client->stageY), QPointF(1, 2));
    EXPECT_EQ(client->stageZ, 3);
    EXPECT_EQ(client->stageRotation, 4);
    EXPECT_EQ(client->stageTilt, 5);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(stageMoves, 1);

    const QByteArray answer = message("GetViewField", floatField(0.125));
    // The first piece ends inside the 32-byte header, the second 8 bytes into the body. The pause
    // makes it likely that they reach the client as separate reads.
    for (const auto& [from, to] : {std::pair{0, 10}, std::pair{10, 40}}) {
        server.sendControl(answer.mid(from, to - from));
        QTest::qWait(30);
        EXPECT_EQ(client->viewField, 0.25) << "taken only when complete";
    }
    server.sendControl(answer.mid(40));
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->viewField == 0.125; }, 5000));
    EXPECT_EQ(zooms, 2);
    EXPECT_TRUE(client->controlBuffer.isEmpty());
}

// Sends answers one after another and counts the signals for each. The rows build on each other:
// expected values start from what earlier rows left behind. With the view field known, a change of
// x or rotation is signalled as a move, while height and tilt are stored without a signal.
TEST_F(TescanClient, SignalsOnlyStageMovesAndZoomsThatHappened)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    // A position is taken or refused as a whole: the row with x at 1000.5 also sends height 1
    // while 9 is stored, so storing part of it would show. The limit is inclusive, as -1000 is
    // taken.
    const struct {
        const char* what;
        QByteArray answer;
        int moves, zooms;
        // The order differs from that of position(), which takes z before rotation.
        double x, rotation, z, tilt;
    } steps[] = {
        {"x changes while no view field is known", position(1, 2, 3, 0, 0), 0, 0, 1, 0, 3, 0},
        {"the view field becomes known", message("GetViewField", floatField(0.5)), 0, 1, 1, 0, 3, 0},
        {"only height and tilt change", position(1, 2, 9, 0, 7), 0, 0, 1, 0, 9, 7},
        {"x changes", position(1.5, 2, 9, 0, 7), 1, 0, 1.5, 0, 9, 7},
        {"rotation changes", position(1.5, 2, 9, 30, 7), 1, 0, 1.5, 30, 9, 7},
        {"the same view field", message("GetViewField", floatField(0.5)), 0, 0, 1.5, 30, 9, 7},
        {"a cut-short position is ignored whole", message("StgGetPosition", floatField(8) + floatField(8) + floatField(0)),
         0, 0, 1.5, 30, 9, 7},
        {"an infinite x is refused whole", position(kInf, 2, 1, 30, 7), 0, 0, 1.5, 30, 9, 7},
        {"a y that is not a number", position(1.5, kNan, 1, 30, 7), 0, 0, 1.5, 30, 9, 7},
        {"x beyond any stage's travel", position(1000.5, 2, 1, 30, 7), 0, 0, 1.5, 30, 9, 7},
        {"a height of no number text",
         message("StgGetPosition", floatField(2) + floatField(2) + fakesem::stringField("high") + floatField(30) + floatField(7)),
         0, 0, 1.5, 30, 9, 7},
        {"rotation beyond a full circle", position(1.5, 2, 9, 1e9, 7), 0, 0, 1.5, 30, 9, 7},
        {"an infinite tilt", position(1.5, 2, 9, 30, -kInf), 0, 0, 1.5, 30, 9, 7},
        {"the largest travel is taken", position(-1000, 2, 9, 30, 7), 1, 0, -1000, 30, 9, 7},
        {"a sixth value (a second tilt axis) is left unread",
         message("StgGetPosition", floatField(-999) + floatField(2) + floatField(9) + floatField(30) + floatField(7)
                                       + floatField(3)),
         1, 0, -999, 30, 9, 7},
    };
    for (const auto& step : steps) {
        testing::internal::CaptureStdout();
        const int movesBefore = stageMoves, zoomsBefore = zooms;
        server.sendControl(step.answer);
        // Has to come before the checks, since a refused answer gives no signal to wait for.
        sync();
        EXPECT_EQ(stageMoves - movesBefore, step.moves) << step.what;
        EXPECT_EQ(zooms - zoomsBefore, step.zooms) << step.what;
        EXPECT_EQ(client->stageX, step.x) << step.what;
        EXPECT_EQ(client->stageRotation, step.rotation) << step.what;
        EXPECT_EQ(client->stageZ, step.z) << step.what;
        EXPECT_EQ(client->stageTilt, step.tilt) << step.what;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(TescanClient, RefusesViewFieldsThatCannotPlaceAnImage)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    // Accepted are values above 0 and up to 1000 inclusive, a metre in millimetres. The first row
    // stores 0.5, so each refused row after it must leave 0.5 in place and raise no signal.
    const struct {
        const char* what;
        QByteArray field;
        double stored;
        int zooms;
    } steps[] = {
        {"a plausible view field", floatField(0.5), 0.5, 1},
        {"not a number", fakesem::stringField("nan"), 0.5, 0},
        {"text that is no number", fakesem::stringField("wide"), 0.5, 0},
        {"infinite", floatField(kInf), 0.5, 0},
        {"zero", floatField(0), 0.5, 0},
        {"negative", floatField(-0.5), 0.5, 0},
        {"beyond a metre", floatField(1000.5), 0.5, 0},
        {"a metre", floatField(1000), 1000, 1},
    };
    for (const auto& step : steps) {
        testing::internal::CaptureStdout();
        const int zoomsBefore = zooms;
        server.sendControl(message("GetViewField", step.field));
        sync();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(client->viewField, step.stored) << step.what;
        EXPECT_EQ(zooms - zoomsBefore, step.zooms) << step.what;
        if (step.zooms == 0) {
            EXPECT_NE(printed.find("from the microscope refused"), std::string::npos) << step.what << ": " << printed;
        }
    }
}

TEST_F(TescanClient, ScanFillsTheImageWhateverTheChunking)
{
    // A frame of 16 x 16 = 256 pixels in blocks of 50 gives five full blocks and one of 6, hence
    // the six image changes awaited below. The chunk sizes cut the byte stream without regard to
    // block borders, so headers and pixel arrays can arrive in pieces.
    server.script().blockPixels = 50;
    server.script().chunkSizes = {1, 7, 333, 64, 2, 31};
    makeClient(16, 1, 700);
    ASSERT_TRUE(connectClient());
    server.clearReceived();
    client->startScan();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.framesSent() == 1 && imageChanges == 6; }, 5000))
        << imageChanges << " blocks";
    const fakesem::Script& s = server.script();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(client->liveImage.pixel(x, y), grey(s.pattern(x, y, 16, s.stageX, s.stageY, s.viewField)))
                << x << "," << y;
    EXPECT_TRUE(statuses.contains(QStringLiteral("scanning...")));

    const QList<fakesem::Received> sent = server.received();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("ScStopScan"), QStringLiteral("DtSelect"),
                                          QStringLiteral("DtEnable"), QStringLiteral("DtAutoSignal"),
                                          QStringLiteral("ScScanXY")}));
    EXPECT_EQ(flagsOf(sent), (QList<quint16>{0, 0, 0, kScanStartWait, kScanStartWait}))
        << "the commands that start the scan wait";
    EXPECT_EQ(sent[1].words(), (QList<quint32>{0, 1}));
    EXPECT_EQ(sent[2].words(), (QList<quint32>{0, 1, 8}));
    EXPECT_EQ(sent[3].words(), QList<quint32>{0});
    // The arguments are the frame number, width and height, the rectangle from 0, 0 to 15, 15 with
    // both corners included, a 0, and the dwell time. Scan-data blocks carry the frame number too,
    // which lets the client drop blocks of an earlier scan.
    EXPECT_EQ(sent[4].words(), (QList<quint32>{client->frameId, 16, 16, 0, 0, 15, 15, 0, 700}));
}

TEST_F(TescanClient, EachCommandCarriesOnlyItsOwnWaitFlags)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    // StgMoveTo below would be refused without a position that has been read, so this has to come
    // first.
    ASSERT_TRUE(readPosition());
    server.clearReceived();
    // Not scanning: the detector change ends without starting a scan.
    client->setDetector(QStringLiteral("1 - BSE"));
    client->StgGetPosition();
    client->GetViewField();
    ASSERT_TRUE(client->StgMoveTo(1, 2, 25, 0, 0));
    ASSERT_TRUE(client->SetViewField(0.25f));
    client->startScan();
    client->GetViewField();
    client->setDewellTime(QStringLiteral("1000ns"));
    client->StgGetPosition();
    // StgGetPosition is the last command sent and the channel keeps the order, so its second
    // arrival means that the commands before it are in the list as well.
    ASSERT_TRUE(receivedCount("StgGetPosition", 2));
    const QList<fakesem::Received> sent = server.received();
    EXPECT_EQ(namesOf(sent).join(' ').toStdString(),
              "DtGetGainBlack ScStopScan DtSelect DtEnable StgGetPosition GetViewField StgMoveTo SetViewField "
              "ScStopScan DtSelect DtEnable DtAutoSignal ScScanXY GetViewField ScStopScan ScScanXY StgGetPosition");
    const quint16 w = kScanStartWait;
    // Three commands wait: DtAutoSignal and ScScanXY from startScan, and the ScScanXY that follows
    // the dwell change. ScStopScan must carry no flag, since a stop that waited for scanning to
    // end would hold up itself and everything behind it.
    EXPECT_EQ(flagsOf(sent), (QList<quint16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, w, w, 0, 0, w, 0}));
    // Behind a running scan a command waiting for scanning to stop would never run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.scanning() && server.framesSent() >= 1; }, 5000));
    client->positionKnown = false;
    ASSERT_TRUE(readPosition()) << server.heldCommands() << " commands held by the microscope";
}

TEST_F(TescanClient, TheFakeMicroscopeHoldsTheQueueBehindAWaitingCommand)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    client->startScan();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.scanning() && server.framesSent() == 1; }, 5000));
    const QString status = QStringLiteral("info: SW-Version: 4.1.19.0");
    // Connecting has already produced this status once, which would spoil the count of two below.
    statuses.clear();
    // Written straight to the socket, past the client, because it carries a wait flag that the
    // client does not put on this command. The running scan holds it, and the client's own query
    // and stop queue up behind it.
    client->controlSocket->write(message("TcpGetSWVersion", QByteArray(), fakesem::kWaitScanning));
    client->TcpGetSWVersion();
    ASSERT_TRUE(receivedCount("TcpGetSWVersion", 3));
    client->stopScan();
    ASSERT_TRUE(receivedCount("ScStopScan", 2));
    QTest::qWait(50);
    EXPECT_EQ(server.heldCommands(), 3) << "first in, first out: all wait behind the first, even the stop";
    EXPECT_FALSE(statuses.contains(status));
    // The jump flag puts this stop ahead of the queue. It ends the scan, which releases the
    // waiting command and then the other two, so the version status comes twice and nothing stays
    // held.
    client->controlSocket->write(message("ScStopScan", QByteArray(), fakesem::kJump));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.count(status) == 2; }, 5000)) << "a stop put first frees them";
    EXPECT_EQ(server.heldCommands(), 0);
}

TEST_F(TescanClient, DrawsExactlyTheSizedPixelsOfTheRunningFrame)
{
    makeClient(4);
    ASSERT_TRUE(connectClient());
    // Setting the flag directly instead of calling startScan means that the server sends no frames
    // of its own, and the image changes come from the blocks sent below.
    client->scanning = true;
    const quint32 frame = client->frameId;
    const QRgb unscanned = 0xff646464u;
    // Pixel n of this 4 x 4 image lies at x = n % 4, y = n / 4. In the first row pixel 15 is the
    // corner (3, 3), and indexes 16 and 17 wrap to (0, 0) and (1, 0). The rows share one image, so
    // a later row can check that earlier pixels are still there.
    const struct {
        const char* what;
        QByteArray block;
        // True if the block leads to an image change. That holds for the block past the frame as
        // well, though it draws no pixel.
        bool used;
        QList<std::pair<QPoint, QRgb>> pixels;
    } steps[] = {
        {"three pixels from the last one wrap to the top; the padding byte is no pixel",
         fakesem::scDataBlock(frame, 15, QByteArray("\x0a\x14\x1e", 3)), true,
         {{QPoint(3, 3), grey(10)}, {QPoint(0, 0), grey(20)}, {QPoint(1, 0), grey(30)}, {QPoint(2, 0), unscanned}}},
        {"a block past the frame writes nowhere", fakesem::scDataBlock(frame, 0xffffffffu, QByteArray("\x63", 1)), true,
         {{QPoint(0, 0), grey(20)}, {QPoint(1, 0), grey(30)}}},
        {"a block of an earlier scan is stale", fakesem::scDataBlock(frame + 7, 4, QByteArray("\x63", 1)), false,
         {{QPoint(0, 1), unscanned}}},
        {"a block of another channel", fakesem::scDataBlock(frame, 4, QByteArray("\x63", 1), 1), false,
         {{QPoint(0, 1), unscanned}}},
        {"16-bit pixels: the high byte of each little-endian pair",
         fakesem::scDataBlock(frame, 4, QByteArray("\x01\x50\xff\x60\x00\x70", 6), 0, 16), true,
         {{QPoint(0, 1), grey(0x50)}, {QPoint(1, 1), grey(0x60)}, {QPoint(2, 1), grey(0x70)}, {QPoint(3, 1), unscanned}}},
        {"bits per pixel neither 8 nor 16", fakesem::scDataBlock(frame, 8, QByteArray("\x63", 1), 0, 12), false,
         {{QPoint(0, 2), unscanned}}},
        {"the frame start", fakesem::scDataBlock(frame, 0, QByteArray("\x28", 1)), true, {{QPoint(0, 0), grey(40)}}},
    };
    for (const auto& step : steps) {
        testing::internal::CaptureStdout();
        const int before = imageChanges;
        server.sendData(step.block);
        // The marker writes grey 10 to pixel 15, the value the first row leaves there, so it
        // disturbs no expected pixel. Its image change shows that the block before it has been
        // handled even if that one was dropped: one change then, otherwise two.
        server.sendData(fakesem::scDataBlock(frame, 15, QByteArray("\x0a", 1))); // a marker block after it
        EXPECT_TRUE(QTest::qWaitFor([&] { return imageChanges - before == (step.used ? 2 : 1); }, 5000)) << step.what;
        QTest::qWait(10);
        EXPECT_EQ(imageChanges - before, step.used ? 2 : 1) << step.what;
        testing::internal::GetCapturedStdout();
        for (const auto& [point, colour] : step.pixels)
            EXPECT_EQ(client->liveImage.pixel(point), colour) << step.what << " at " << point.x() << "," << point.y();
    }
    // Only the last row's block starts at pixel 0. The first row wraps over pixel 0, and that does
    // not count as a frame start.
    EXPECT_EQ(statuses.count(QStringLiteral("scanning...")), 1) << "only a frame start says so";
}

TEST_F(TescanClient, MalformedInputIsRefusedCleanly)
{
    // A new client takes blocks of frame 0, so this one is drawn unless the bad bytes before it
    // take it along.
    const QByteArray validBlock = fakesem::scDataBlock(0, 0, QByteArray("\x4d", 1)); // grey 77 at (0, 0)
    // Sizes in the printed texts follow from the bytes: five 4-byte fields and one pixel make the
    // 21-byte body, a length word and the 7 letters of FakeSEM the 11-byte one.
    const struct {
        const char* what;
        bool dataChannel;
        QByteArray bytes;
        // True for the two declared sizes that cannot fit: to find the next message the client
        // would have to read past gigabytes. The other bad inputs leave the session connected.
        bool dropped;
        QString status; // the last status, or empty for no change
        QRgb corner;    // pixel (0, 0) afterwards
        const char* printed;
    } cases[] = {
        {"control body size that cannot fit", false, fakesem::header("TcpGetVersion", 0xffffffffu), true,
         QStringLiteral("disconnected: answer \"TcpGetVersion\" declares a body of 4294967295 bytes"), 0xff646464,
         "connection dropped"},
        {"data body size that cannot fit", true, fakesem::header("ScData", 0x7fffffffu), true,
         QStringLiteral("disconnected: scan data declares a body of 2147483647 bytes"), 0xff646464,
         "connection dropped"},
        {"short scan-data block, then a good one", true, message("ScData", QByteArray(10, 'x')) + validBlock, false,
         QString(), grey(77), "shorter than its 20-byte header, ignored"},
        {"pixel array running past the body is clipped to it", true,
         message("ScData", intField(0) + intField(0) + intField(0) + intField(8) + intField(100) + "\x4d"), false,
         QString(), grey(77), "runs past the end of its 21-byte body, clipped"},
        {"string running past the body", false, message("TcpGetVersion", intField(1000) + QByteArray("FakeSEM")), false,
         QStringLiteral("info: Version: FakeSEM"), 0xff646464, "runs past the end of its 11-byte body"},
        {"unexpected message on the data channel takes the rest with it", true,
         message("J\x1bnk", QByteArray(8, '\x07')) + validBlock, false, QString(), 0xff646464,
         "command data J\\x1bnk"},
        {"unknown answer", false, message("Wh\x01t", intField(5)), false, QString(), 0xff646464,
         "unsupported responce Wh\\x01t size: 4"},
    };
    for (const auto& c : cases) {
        makeClient(4);
        ASSERT_TRUE(connectClient()) << c.what;
        statuses.clear();
        imageChanges = 0;
        testing::internal::CaptureStdout();
        if (c.dataChannel)
            server.sendData(c.bytes);
        else
            server.sendControl(c.bytes);
        bool settled = false;
        if (c.dropped) {
            settled = QTest::qWaitFor([this] { return client->state == tescan::NotConnected; }, 5000)
                      && QTest::qWaitFor([this] { return !server.controlConnected(); }, 5000);
        } else if (c.dataChannel) {
            // A good block on its own shows that the channel still works. It is
            // sent again while it lands in the same read as the bad bytes,
            // which take everything they arrive with.
            for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
                // Writes pixel 1 and not 0, so the corner checked below still shows what the case
                // itself did. Twenty tries of 250 ms allow 5 s in all.
                server.sendData(fakesem::scDataBlock(0, 1, QByteArray("\x01", 1)));
                settled = QTest::qWaitFor([this] { return client->liveImage.pixel(1, 0) == grey(1); }, 250);
            }
        } else {
            const QString marker = QStringLiteral("info: Version: after");
            // Control answers are handled in order, so the status from this good answer shows that
            // the bad one before it is done with and that the channel still works.
            server.sendControl(message("TcpGetVersion", stringField("after")));
            settled = QTest::qWaitFor([&] { return statuses.contains(marker); }, 5000);
        }
        // Ends the capture before the checks, because gtest writes its failure messages to
        // standard output too and they would be caught with the rest.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(settled) << c.what;
        EXPECT_EQ(client->state, c.dropped ? tescan::NotConnected : tescan::Connected) << c.what;
        if (!c.status.isEmpty()) {
            EXPECT_TRUE(statuses.contains(c.status)) << c.what << ": " << statuses.join(" | ").toStdString();
        }
        EXPECT_EQ(client->liveImage.pixel(0, 0), c.corner) << c.what;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << ": " << printed;
        // Two of the names contain the bytes 01 and 1b and one body holds 07. Printed raw, such
        // bytes could act as control codes in a terminal, so they have to appear escaped.
        EXPECT_EQ(printed.find_first_of("\x01\x07\x1b"), std::string::npos) << c.what << ": raw bytes printed";
        client.reset();
    }
}

TEST_F(TescanClient, PanelChoicesSendTheirCommands)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    // With the flag set, a panel change restarts the scan. Without it the detector change would
    // end after DtEnable, as in the test of the wait flags.
    client->scanning = true;
    server.clearReceived();

    client->setDetector(QStringLiteral("2 - BSE"));
    EXPECT_EQ(client->detector, 2);
    ASSERT_TRUE(receivedCount("ScScanXY", 1));
    QList<fakesem::Received> sent = server.received();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("DtGetGainBlack"), QStringLiteral("ScStopScan"),
                                          QStringLiteral("DtSelect"), QStringLiteral("DtEnable"),
                                          QStringLiteral("DtAutoSignal"), QStringLiteral("ScScanXY")}));
    EXPECT_EQ(flagsOf(sent), (QList<quint16>{0, 0, 0, 0, kScanStartWait, kScanStartWait}));
    EXPECT_EQ(sent[0].words(), QList<quint32>{2}) << "gain and black of the detector, not of the channel";
    EXPECT_EQ(sent[2].words(), (QList<quint32>{0, 2}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("set detector")));

    server.clearReceived();
    client->setDetector(QStringLiteral("BSE"));         // no "-": nothing
    client->setDetector(QStringLiteral(" 2 - again"));  // the same detector: nothing
    client->setDewellTime(QStringLiteral("0ns"));       // refused
    client->setDewellTime(QStringLiteral("1000ns"));
    EXPECT_EQ(client->detector, 2);
    EXPECT_EQ(client->dwellTime, 1000);
    // Of the four calls above one leads to a scan, the other three send nothing. A new dwell time
    // needs just a stop and a new scan, while a detector change also selects and enables the
    // detector.
    ASSERT_TRUE(receivedCount("ScScanXY", 1));
    sent = server.received();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("ScStopScan"), QStringLiteral("ScScanXY")}));
    EXPECT_EQ(flagsOf(sent), (QList<quint16>{0, kScanStartWait}));
    EXPECT_EQ(sent[1].words().value(8), 1000u);
    EXPECT_TRUE(statuses.contains(QStringLiteral("dwell time 0 ns refused")));

    server.clearReceived();
    client->setImageSize(0); // from a text without a number: refused
    EXPECT_EQ(client->imageSize, 16);
    EXPECT_TRUE(statuses.contains(QStringLiteral("image size 0 refused")));
    client->setImageSize(32);
    EXPECT_EQ(client->liveImage.size(), QSize(32, 32));
    EXPECT_EQ(client->liveImage.pixel(31, 31), 0xff646464u);
    ASSERT_TRUE(receivedCount("ScScanXY", 1));
    sent = server.received();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("ScStopScan"), QStringLiteral("ScScanXY")}));
    // The last corner moves to 31, 31 with the new size, and the dwell time of 1000 set before is
    // kept.
    EXPECT_EQ(sent[1].words(), (QList<quint32>{client->frameId, 32, 32, 0, 0, 31, 31, 0, 1000}));

    server.clearReceived();
    client->stopScan();
    EXPECT_FALSE(client->scanning);
    EXPECT_EQ(statuses.last(), QStringLiteral("scanning stoped"));
    ASSERT_TRUE(receivedCount("ScStopScan", 1));
}

TEST_F(TescanClient, StageMovesWaitForAReadPositionAndRefuseWildTargets)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    EXPECT_FALSE(client->StgMoveTo(1.5, -2, 0, 0, 0)) << "height and tilt are not known yet";
    EXPECT_EQ(statuses.last(), QStringLiteral("stage move refused: stage position not read yet"));
    ASSERT_TRUE(readPosition());

    // Each refused row has one bad value and zeros elsewhere, so a missing check on one axis would
    // show. For x and y the limit of 1000 is inclusive in both directions, as the last row shows.
    const struct {
        double x, y, z, rotation, tilt;
        bool sent;
    } moves[] = {
        {1.5, -2, 0, 0, 0, true},   {kNan, 0, 0, 0, 0, false},      {0, kInf, 0, 0, 0, false},
        {0, 0, kNan, 0, 0, false},   {0, 0, 0, -kInf, 0, false},     {0, 0, 0, 0, kNan, false},
        {1000.5, 0, 0, 0, 0, false}, {0, -1e9, 0, 0, 0, false},    {-1000, 1000, 25, 30, 5, true},
    };
    int expected = 0;
    for (const auto& m : moves) {
        EXPECT_EQ(client->StgMoveTo(m.x, m.y, m.z, m.rotation, m.tilt), m.sent) << m.x << " " << m.y << " " << m.z;
        expected += m.sent ? 1 : 0;
    }
    ASSERT_TRUE(receivedCount("StgMoveTo", expected));
    const fakesem::Received first = server.received(QStringLiteral("StgMoveTo")).first();
    EXPECT_EQ(first.strings(), (QStringList{QStringLiteral("1.500000e+00"), QStringLiteral("-2.000000e+00"),
                                            QStringLiteral("0.000000e+00"), QStringLiteral("0.000000e+00"),
                                            QStringLiteral("0.000000e+00")}));
    EXPECT_EQ(first.body.size(), 5 * 20) << "each text declared with length 16";

    const struct {
        float field;
        bool sent;
    } fields[] = {{0.5f, true}, {0, false}, {-1, false}, {float(kInf), false}, {float(kNan), false}, {1001, false}};
    for (const auto& f : fields)
        EXPECT_EQ(client->SetViewField(f.field), f.sent) << f.field;
    ASSERT_TRUE(receivedCount("SetViewField", 1));
    EXPECT_EQ(server.received(QStringLiteral("SetViewField")).first().strings(),
              QStringList{QStringLiteral("5.000000e-01")});

    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::NotConnected; }, 5000));
    EXPECT_FALSE(client->positionKnown) << "a new connection reads the position again";
}

TEST_F(TescanClient, ReconnectingStartsWithEmptyBuffers)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    // 20 bytes are less than a header, and the 40 on the data channel are a header and 8 bytes of
    // body, so both wait in the client's buffers when the connection drops. Left there, they would
    // be read as the start of the next session's first message and put its header out of place.
    server.sendControl(message("GetViewField", floatField(0.5)).left(20));
    server.sendData(fakesem::scDataBlock(0, 0, QByteArray(8, 'x')).left(40));
    QTest::qWait(50);
    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::NotConnected; }, 5000));
    EXPECT_EQ(statuses.last(), QStringLiteral("disconnected..."));
    EXPECT_TRUE(client->controlBuffer.isEmpty());
    EXPECT_TRUE(client->dataBuffer.isEmpty());

    ASSERT_TRUE(connectClient()) << "the registration answer is read from a clean start";
    ASSERT_TRUE(readPosition());
}

TEST_F(TescanClient, UsesWhatTheMicroscopesProtocolRevisionOffers)
{
    // The rows cover two borders: ScScanXY has its ninth argument, the dwell time, from 2.0.6 on,
    // and the software version is asked for from 2.0.9 on. A higher major number counts as newer,
    // so 3.2.20 gets both.
    const struct {
        const char* revision;
        bool softwareVersionAsked;
        int scanWords; // ScScanXY with the dwell argument: 9
    } cases[] = {
        {"2.0.5", false, 8},
        {"2.0.6", false, 9},
        {"2.0.9", true, 9},
        {"3.2.20", true, 9},
    };
    for (const auto& c : cases) {
        fakesem::Server fresh;
        ASSERT_TRUE(fresh.listen());
        fresh.script().protocolVersion = c.revision;
        fresh.script().blockPixels = 256;
        makeClient();
        // Set before connecting, so that the client starts the scan by itself once the session is
        // up; startScan is not called here.
        client->scanning = true;
        client->connectToSEM(QStringLiteral("127.0.0.1"), fresh.port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.framesSent() == 1; }, 5000))
            << c.revision << ": the microscope ignored the scan";
        EXPECT_EQ(fresh.received(QStringLiteral("TcpGetSWVersion")).size(), c.softwareVersionAsked ? 1 : 0) << c.revision;
        EXPECT_EQ(fresh.received(QStringLiteral("ScScanXY")).value(0).words().size(), c.scanWords) << c.revision;
        client.reset();
    }
}

TEST_F(TescanClient, ClosesTheDataChannelBeforeTheControlChannel)
{
    // Both ways of ending a session, the call of disconnected and the destruction of the client,
    // have to close the sockets in the same order.
    for (const bool destroyed : {false, true}) {
        makeClient();
        ASSERT_TRUE(connectClient());
        QStringList closed;
        for (auto [socket, name] : {std::pair{client->dataSocket, "data"}, std::pair{client->controlSocket, "control"}}) {
            QObject::connect(socket, &QAbstractSocket::stateChanged, socket, [&closed, name](QAbstractSocket::SocketState st) {
                // Notes a socket when it first leaves the connected state. Closing can pass
                // through more than one state, so the contains check keeps a name from being
                // listed twice.
                if (st != QAbstractSocket::ConnectedState && !closed.contains(QLatin1String(name)))
                    closed << QLatin1String(name);
            });
        }
        if (destroyed)
            client.reset();
        else
            client->disconnected();
        EXPECT_EQ(closed, (QStringList{QStringLiteral("data"), QStringLiteral("control")}))
            << (destroyed ? "destroyed" : "disconnected");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !server.controlConnected(); }, 5000));
    }
}
