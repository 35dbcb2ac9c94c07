#pragma once

// A microscope client connected to the fake microscope, with its poll timer
// stopped so that each test decides when a tick happens.

#include "fakesemserver.h"
#include "qtprinters.h"
#include "tescan.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.listen(0, &error)) << error.toStdString();
    }

    void makeClient(int imageSize = 16, int detector = 0, int dwellTime = 500)
    {
        client = std::make_unique<tescan>(detector, dwellTime, imageSize);
        client->close();
        QObject::connect(client.get(), &tescan::setStatus, [this](const QString& s) { statuses << s; });
        QObject::connect(client.get(), &tescan::imageChanged, [this] { ++imageChanges; });
        QObject::connect(client.get(), &tescan::stageMoved, [this] { ++stageMoves; });
        QObject::connect(client.get(), &tescan::zoomed, [this] { ++zooms; });
        QObject::connect(client.get(), &tescan::detectorInfo, [this](const QString& text, int selected) {
            detectorTexts << QStringLiteral("%1|%2").arg(text).arg(selected);
        });
    }

    void startConnecting() { client->connectToSEM(QStringLiteral("127.0.0.1"), server.port()); }

    // Connects through to the data channel and waits for the version answers.
    ::testing::AssertionResult connectClient()
    {
        startConnecting();
        if (!QTest::qWaitFor([this] { return client->state == tescan::Connected && server.dataConnected(); }, 5000))
            return ::testing::AssertionFailure() << "not connected, state " << client->state << ", "
                                                 << server.refusedDataConnections() << " data connections refused";
        if (!QTest::qWaitFor([this] { return statuses.contains(QStringLiteral("info: SW-Version: 4.1.19.0")); }, 5000))
            return ::testing::AssertionFailure() << "no version answers";
        return ::testing::AssertionSuccess();
    }

    // Waits until the server has received `count` messages of this name.
    ::testing::AssertionResult receivedCount(const char* name, int count)
    {
        const QString n = QString::fromLatin1(name);
        if (QTest::qWaitFor([&] { return server.received(n).size() >= count; }, 5000)
            && server.received(n).size() == count)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << " received " << server.received(n).size() << " times, wanted "
                                             << count;
    }

    // Reads a position from the fake stage, as a timer tick would.
    ::testing::AssertionResult readPosition()
    {
        client->StgGetPosition();
        if (QTest::qWaitFor([this] { return client->positionKnown; }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no position read";
    }

    // Returns once the client has handled everything the server sent before.
    void sync()
    {
        const QString marker = QStringLiteral("sync %1").arg(++m_syncs);
        server.sendControl(fakesem::message("TcpGetSWVersion", fakesem::stringField(marker.toLatin1())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.contains(QStringLiteral("info: SW-Version: ") + marker); }, 5000));
    }

    fakesem::Server server;
    std::unique_ptr<tescan> client;
    QStringList statuses;
    QStringList detectorTexts;
    int imageChanges = 0;
    int stageMoves = 0;
    int zooms = 0;

private:
    int m_syncs = 0;
};
