#pragma once

#include "deckdevice.h"
#include "deckmodel.h"
#include "deckreports.h"
#include "deckstate.h"
#include "hidPlugIn.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// The plug-in object Korvane loads: a thread that drives one Stream Deck MK2
// or XL. Korvane's thread calls the operations; the device thread (run) polls
// the key pad, sends what changed and emits keyPressed, which reaches
// receivers on Korvane's thread queued.
class streamDeck : public hidPlugIn {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID hidPlugIn_iid FILE "deckhid.json")
    Q_INTERFACES(hidPlugIn)

public:
    static constexpr int imageReportLength = deck::imageReportLength;
    static constexpr int imageReportHeaderLength = deck::imageReportHeaderLength;

    streamDeck() = default;
    // Waits for the device thread to end.
    ~streamDeck() override;

    bool init(bool debug) override;
    void close() override;
    void setKey(int key, QString icon, QString text) override;
    void setBrightness(int percent) override;
    void setUpdateEnabled(bool enabled) override;
    int numKeys() override;

    // Direct sends to the open device; each does nothing while none is open.
    void sendReset();
    void sendResetKeys();
    void sendBrightness(int percent);
    void sendImage(int key, QString icon, QString text);

signals:
    void keyPressed(int key);

protected:
    void run() override;

private:
    deck::sharedState m_state;
    deck::device m_device;
    std::atomic<bool> stopRequested{false};
    // Written by init only while no device thread runs.
    bool debug = false;
    QByteArray path;
    const deck::model* model = nullptr;
};
