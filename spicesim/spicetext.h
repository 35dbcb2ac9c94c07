#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Pure text rules that turn the engine's output into the plug-in's log, status
// and error texts, and Korvane's netlist into the engine's lines.
namespace spice {

// Trims `text` and removes one leading "stdout " or "stderr " (then trims again).
QString stripSpiceLogPrefix(const QString& text);

// Appends one engine output line to `log`: a "\n" separator when the log does not
// already end in one, then the line trimmed at both ends. The prefix stays.
void appendSpiceLogLine(QString& log, const QString& text);

// Applies one status text (prefix already stripped) to the status name and
// percent: "name: 45.5%" sets both, "--ready--" sets 100 and keeps the name, a
// text without ":" becomes the name with 0, an unreadable number keeps percent.
void applySpiceStatus(const QString& text, QString& statusText, double& percent);

// The first line of `log` that reports a fatal engine error, without its output
// prefix; empty when there is none.
QString firstFatalSpiceLine(const QString& log);

// The engine's line saying that a run had no analysis to do, without its
// prefix; empty when `log` has none.
QString spiceNoJobLine(const QString& log);

// The engine's line saying that a simulation was interrupted, without its
// prefix; empty when `log` has none.
QString spiceInterruptionLine(const QString& log);

// True when `log` holds the engine's own line (on its error output) with which
// it gives up and asks to be unloaded ("... cannot recover and awaits to be
// detached"); an exit request follows it.
bool spiceEngineGaveUp(const QString& log);

// True when `log` holds the line with which the engine says that it has read
// a netlist into a circuit ("Circuit: TITLE" on its standard output).
bool spiceReadCircuit(const QString& log);

// `error`, followed on a line of its own by the code-model hint when the error or
// the log says that a device type is unknown, or that a model card's type is
// (a missing definition of a model that has a card); not for a device naming a
// model without any card.
QString annotateSpiceError(const QString& error, const QString& log);

// The engine's netlist lines, as UTF-8: one trailing carriage return removed;
// the first line kept as the title ("*" when blank); later blank lines and every
// ".end" line dropped; everything else kept untrimmed; one ".end" at the end.
QList<QByteArray> spiceNetlistLines(const QStringList& lines);

// True when a line of the netlist after its title opens a command block (".control").
bool spiceHasCommandBlock(const QList<QByteArray>& lines);

// True when the engine runs `command` on its background thread: it starts with
// "bg_" and is none of the engine's halt, print-stop and "bg_ctrl" commands.
bool spiceCommandStartsThread(const QString& command);

// "time", "frequency", "voltage" and "current" for the engine's vector types 1
// to 4; any other type as its number.
QString spiceVectorType(int engineType);

} // namespace spice
