#pragma once

// The microscope plug-in's side panel: a connect page and a control page,
// switched by the client's status texts, and a status box below both.

#include "ui_semcontrolwidget.h"

#include <QWidget>

class semControl : public QWidget, public Ui::semControlWidget {
    Q_OBJECT

public:
    explicit semControl(QWidget* parent = nullptr);

    enum Page { ConnectPage = 0, ControlPage = 1 };

public slots:
    // "disconnec…" shows the connect page, "connected…" the control page;
    // "info: …" texts collect on the connect page, all others go to the status box.
    void setStatus(QString status);
    // Appends the detectors of a "key=value" list (a ".name" key names the
    // detector whose number follows) and selects the one numbered `selected`.
    void detectorInfo(QString text, int selected);
};
