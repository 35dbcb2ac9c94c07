#include "clientfixture.h"

#include "semprotocol.h"

#include <QTcpSocket>

#include <cmath>
#include <limits>

using fakesem::floatField;
using fakesem::intField;
using fakesem::message;
using fakesem::stringField;

namespace {

QRgb grey(int value)
{
    return 0xff000000u + quint32(value) * 0x010101u;
}

QByteArray position(double x, double y, double z, double rotation, double tilt)
{
    QByteArray body;
    for (const double value : {x, y, z, rotation, tilt})
        body += floatField(value);
    return message("StgGetPosition", body);
}

QList<quint8> flagsOf(const QList<fakesem::Received>& messages)
{
    QList<quint8> flags;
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
    ASSERT_TRUE(receivedCount("DtEnumDetectors", 1));
    EXPECT_EQ(client->state, tescan::Registering);
    EXPECT_EQ(namesOf(server.received()), (QStringList{QStringLiteral("TcpRegDataPort"), QStringLiteral("DtEnumDetectors")}));
    EXPECT_EQ(server.received().first().words(), QList<quint32>{quint32(client->dataPort)});
    EXPECT_EQ(statuses.last(), QStringLiteral("connecting data channel..."));

    // The registration answer: the data channel connects to the next port.
    server.sendControl(message("TcpRegDataPort", intField(0)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state != tescan::Registering; }, 5000));
    EXPECT_EQ(client->state, tescan::DataConnecting);
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::Connected; }, 5000));
    ASSERT_TRUE(receivedCount("TcpGetSWVersion", 1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return statuses.size() >= 5; }, 5000));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("connecting..."), QStringLiteral("connecting data channel..."),
                                     QStringLiteral("connected"), QStringLiteral("info: Version: FakeSEM 1.0"),
                                     QStringLiteral("info: SW-Version: fakesem remote 3.2")}));
    EXPECT_EQ(detectorTexts, QStringList{QString::fromLatin1(server.script().detectors) + QStringLiteral("|0")});
    EXPECT_EQ(server.received(QStringLiteral("ScScanXY")).size(), 0) << "no scan unless the live image is wanted";
    EXPECT_TRUE(server.dataChannelBytes().isEmpty()) << "nothing is ever written on the data channel";
}

TEST_F(TescanClient, RetriesTheRegistrationWithTheNextEvenPort)
{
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
    client->triggerTimer();
    ASSERT_TRUE(receivedCount("StgGetPosition", 3));
    QList<quint32> ports;
    for (const fakesem::Received& m : server.received(QStringLiteral("TcpRegDataPort")))
        ports << m.words().value(0);
    EXPECT_EQ(ports, (QList<quint32>{first, first + 2, first + 4})) << "no retry once registered";
    EXPECT_EQ(server.received(QStringLiteral("GetViewField")).size(), 3) << "every tick polls";
}

TEST_F(TescanClient, GivesUpARegistrationThatIsNeverAnswered)
{
    server.script().registrationWithheld = -1;
    makeClient();
    startConnecting();
    ASSERT_TRUE(receivedCount("TcpRegDataPort", 1));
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

TEST_F(TescanClient, SignalsOnlyStageMovesAndZoomsThatHappened)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    const struct {
        const char* what;
        QByteArray answer;
        int moves, zooms;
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
    };
    for (const auto& step : steps) {
        const int movesBefore = stageMoves, zoomsBefore = zooms;
        server.sendControl(step.answer);
        sync();
        EXPECT_EQ(stageMoves - movesBefore, step.moves) << step.what;
        EXPECT_EQ(zooms - zoomsBefore, step.zooms) << step.what;
        EXPECT_EQ(client->stageX, step.x) << step.what;
        EXPECT_EQ(client->stageRotation, step.rotation) << step.what;
        EXPECT_EQ(client->stageZ, step.z) << step.what;
        EXPECT_EQ(client->stageTilt, step.tilt) << step.what;
    }
}

TEST_F(TescanClient, ScanFillsTheImageWhateverTheChunking)
{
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
    EXPECT_EQ(flagsOf(sent), (QList<quint8>{0, 0, 0, 9, 9})) << "the commands that start the scan wait";
    EXPECT_EQ(sent[1].words(), (QList<quint32>{0, 1}));
    EXPECT_EQ(sent[2].words(), (QList<quint32>{0, 1, 8}));
    EXPECT_EQ(sent[3].words(), QList<quint32>{0});
    EXPECT_EQ(sent[4].words(), (QList<quint32>{0, 16, 16, 0, 0, 15, 15, 0, 700}));
    EXPECT_EQ(client->waitFlags, 0);
}

TEST_F(TescanClient, BlocksWrapAtTheFrameEndAndOnlyAFrameStartResetsTheFlags)
{
    makeClient(4);
    ASSERT_TRUE(connectClient());
    client->scanning = true;
    client->waitFlags = 9;
    server.sendData(fakesem::scDataBlock(15, QByteArray("\x0a\x14\x1e", 3)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return imageChanges == 1; }, 5000));
    EXPECT_EQ(client->liveImage.pixel(3, 3), grey(10)) << "bottom-right corner";
    EXPECT_EQ(client->liveImage.pixel(0, 0), grey(20)) << "then the top-left";
    EXPECT_EQ(client->liveImage.pixel(1, 0), grey(30));
    EXPECT_EQ(client->waitFlags, 9) << "not a frame start";
    EXPECT_FALSE(statuses.contains(QStringLiteral("scanning...")));

    server.sendData(fakesem::scDataBlock(0xffffffffu, QByteArray("\x63", 1)));
    server.sendData(fakesem::scDataBlock(0, QByteArray("\x28", 1)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return imageChanges == 3; }, 5000));
    EXPECT_EQ(client->liveImage.pixel(0, 0), grey(40));
    EXPECT_EQ(client->liveImage.pixel(1, 0), grey(30)) << "a block past the frame writes nowhere";
    EXPECT_EQ(client->waitFlags, 0);
    EXPECT_EQ(statuses.count(QStringLiteral("scanning...")), 1);
}

TEST_F(TescanClient, MalformedInputIsRefusedCleanly)
{
    const QByteArray validBlock = fakesem::scDataBlock(0, QByteArray("\x4d", 1)); // grey 77 at (0, 0)
    const struct {
        const char* what;
        bool dataChannel;
        QByteArray bytes;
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
                server.sendData(fakesem::scDataBlock(1, QByteArray("\x01", 1)));
                settled = QTest::qWaitFor([this] { return client->liveImage.pixel(1, 0) == grey(1); }, 250);
            }
        } else {
            const QString marker = QStringLiteral("info: Version: after");
            server.sendControl(message("TcpGetVersion", stringField("after")));
            settled = QTest::qWaitFor([&] { return statuses.contains(marker); }, 5000);
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(settled) << c.what;
        EXPECT_EQ(client->state, c.dropped ? tescan::NotConnected : tescan::Connected) << c.what;
        if (!c.status.isEmpty()) {
            EXPECT_TRUE(statuses.contains(c.status)) << c.what << ": " << statuses.join(" | ").toStdString();
        }
        EXPECT_EQ(client->liveImage.pixel(0, 0), c.corner) << c.what;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << ": " << printed;
        EXPECT_EQ(printed.find_first_of("\x01\x07\x1b"), std::string::npos) << c.what << ": raw bytes printed";
        client.reset();
    }
}

TEST_F(TescanClient, PanelChoicesSendTheirCommands)
{
    makeClient();
    ASSERT_TRUE(connectClient());
    client->scanning = true;
    server.clearReceived();

    client->setDetector(QStringLiteral("2 - BSE"));
    EXPECT_EQ(client->detector, 2);
    ASSERT_TRUE(receivedCount("ScScanXY", 1));
    QList<fakesem::Received> sent = server.received();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("DtGetGainBlack"), QStringLiteral("ScStopScan"),
                                          QStringLiteral("DtSelect"), QStringLiteral("DtEnable"),
                                          QStringLiteral("DtAutoSignal"), QStringLiteral("ScScanXY")}));
    EXPECT_EQ(flagsOf(sent), (QList<quint8>{0, 0, 0, 0, 9, 9}));
    EXPECT_EQ(sent[2].words(), (QList<quint32>{0, 2}));
    EXPECT_EQ(client->waitFlags, 0);
    EXPECT_TRUE(statuses.contains(QStringLiteral("set detector")));

    server.clearReceived();
    client->setDetector(QStringLiteral("BSE"));         // no "-": nothing
    client->setDetector(QStringLiteral(" 2 - again"));  // the same detector: nothing
    client->setDewellTime(QStringLiteral("0ns"));       // refused
    client->setDewellTime(QStringLiteral("1000ns"));
    EXPECT_EQ(client->detector, 2);
    EXPECT_EQ(client->dwellTime, 1000);
    ASSERT_TRUE(receivedCount("ScScanXY", 1));
    sent = server.received();
    EXPECT_EQ(namesOf(sent), (QStringList{QStringLiteral("ScStopScan"), QStringLiteral("ScScanXY")}));
    EXPECT_EQ(flagsOf(sent), (QList<quint8>{0, 9}));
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
    EXPECT_EQ(sent[1].words(), (QList<quint32>{0, 32, 32, 0, 0, 31, 31, 0, 1000}));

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

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x, y, z, rotation, tilt;
        bool sent;
    } moves[] = {
        {1.5, -2, 0, 0, 0, true},   {nan, 0, 0, 0, 0, false},      {0, inf, 0, 0, 0, false},
        {0, 0, nan, 0, 0, false},   {0, 0, 0, -inf, 0, false},     {0, 0, 0, 0, nan, false},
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
    } fields[] = {{0.5f, true}, {0, false}, {-1, false}, {float(inf), false}, {float(nan), false}, {1001, false}};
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
    server.sendControl(message("GetViewField", floatField(0.5)).left(20));
    server.sendData(fakesem::scDataBlock(0, QByteArray(8, 'x')).left(40));
    QTest::qWait(50);
    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::NotConnected; }, 5000));
    EXPECT_EQ(statuses.last(), QStringLiteral("disconnected..."));
    EXPECT_TRUE(client->controlBuffer.isEmpty());
    EXPECT_TRUE(client->dataBuffer.isEmpty());

    ASSERT_TRUE(connectClient()) << "the registration answer is read from a clean start";
    ASSERT_TRUE(readPosition());
}
