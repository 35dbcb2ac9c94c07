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
    // Lists the detectors of the microscope's detector map ("det.N.name" and
    // "det.N.detector" lines in any order) as "number - name", in the order of
    // N, and selects the one numbered `selected` (else the first).
    void detectorInfo(QString text, int selected);
};
