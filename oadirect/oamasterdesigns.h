#pragma once

#include "oadatabase.h"
#include "oamasterkey.h"

#include <QHash>
#include <QString>

#include <memory>

class OaDirectSink;

// The master designs that the instances of one read or save place, each found
// and loaded at most once. Instance terminals name their terminal through
// their instance header, or by its row among the master's terminals, and a
// netlist device takes its parameters from its master.
class OaMasterDesigns {
public:
    // `lib` stands for the instances that name no library.
    OaMasterDesigns(OaDirectSink& sink, const QString& lib);
    ~OaMasterDesigns();

    const QString& defaultLibrary() const { return lib; }
    // The master's terminals and properties; null when its library, view or
    // file cannot be found or read.
    const oa::OaDatabase* find(const QString& lib, const QString& cell, const QString& view);
    // The name of the master's terminal in that row, as stored; empty when
    // the master or the row is unknown.
    QString terminalName(const QString& lib, const QString& cell, const QString& view, quint32 row);
    // The name of an instance terminal's terminal, as stored: its instance
    // header's name for it, else the master's terminal in its row. `design`
    // holds the instance and the instance terminal.
    QString terminalName(const oa::OaDatabase& design, const oa::InstanceView& inst, const oa::InstTermRecord& instTerm);
    // The row of the master's terminal of that name (in Korvane's bus
    // notation); kNoRef when the master or the name is unknown.
    quint32 terminalRow(const QString& lib, const QString& cell, const QString& view, const QString& name);

private:
    struct Master {
        std::unique_ptr<oa::OaDatabase> design; // null: not found or unreadable
        QHash<quint32, QString> names;          // terminal row -> name as stored
        QHash<QString, quint32> rows;           // Korvane's name -> row
    };
    Master& master(const QString& lib, const QString& cell, const QString& view);

    OaDirectSink& sink;
    QString lib;
    QHash<OaMasterKey, std::shared_ptr<Master>> masters;
};
