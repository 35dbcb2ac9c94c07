/*
 * Tests the semControl panel alone, with no plug-in or server behind it. Its controls are public
 * members, so the tests feed it status texts and detector lists and read the result straight from
 * the widgets. Two inputs drive it: setStatus, which chooses the page, the status line and the
 * collected information from the text alone, and detectorInfo, which rebuilds the detector list
 * from key=value lines.
 */
#include "qtprinters.h"
#include "semcontrol.h"

#include <gtest/gtest.h>

namespace {

// Reads the texts in list order. An empty list gives an empty result, which one of the detector
// cases relies on.
QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

TEST(SemControlPanel, StartsOnTheConnectPageWithTheFormsValues)
{
    semControl panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("semControlWidget"));
    EXPECT_EQ(panel.size(), QSize(246, 933));
    EXPECT_EQ(panel.stackedWidget->currentIndex(), 0);
    EXPECT_EQ(panel.host->text(), QStringLiteral("localhost"));
    EXPECT_EQ(panel.port->value(), 8300);
    EXPECT_EQ(panel.port->maximum(), 64538);
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("not connected"));
    EXPECT_TRUE(panel.displayCross->isChecked());
    // The order counts as well as the texts, because the plug-in's tests choose entries by index,
    // such as index 0 for 100ns.
    EXPECT_EQ(entries(panel.dwellTime).join(','),
              QStringLiteral("100ns,300ns,500ns,1000ns,2000ns,5000ns,10000ns,20000ns,50000ns,100000ns"));
    EXPECT_EQ(entries(panel.imageSize).join(','),
              QStringLiteral("512x512,768x768,1024x1024,1536x1536,2048x2048,3072x3072,4096x4096,8192x8192"));
    EXPECT_EQ(panel.detector->count(), 0);
    for (const char* name : {"connectButton", "disconnectButton", "freezeButton", "align1", "align2", "align3",
                             "alignClear", "stageToView", "viewToStage", "displayNone", "displayBox", "displayLive"})
        EXPECT_NE(panel.findChild<QAbstractButton*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(panel.align2->text(), QStringLiteral("start alignment"));
    // Texts from the microscope are never taken for markup.
    EXPECT_EQ(panel.statusDisplay->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.infoText->textFormat(), Qt::PlainText);
}

TEST(SemControlPanel, StatusTextsSwitchPagesByTheirFirstNineCharacters)
{
    semControl panel;
    // All rows run on one panel, so each starts from the page and text left by the row before.
    // "connecting" differs from "connected" at its eighth letter and stays on page 0, while
    // "connected again" shares the first nine and opens page 1. "scanning..." keeps the page it
    // finds, and "info: " changes neither page nor status line. A disconnect goes back to page 0
    // whatever follows the word.
    const struct {
        QString status;
        int page;
        QString shown;
    } steps[] = {
        {QStringLiteral("connecting..."), 0, QStringLiteral("connecting...")},
        {QStringLiteral("connecting data channel..."), 0, QStringLiteral("connecting data channel...")},
        {QStringLiteral("connected"), 1, QStringLiteral("connected")},
        {QStringLiteral("scanning..."), 1, QStringLiteral("scanning...")},
        {QStringLiteral("info: Version: 3.2"), 1, QStringLiteral("scanning...")},
        {QStringLiteral("disconnected: protocol error"), 0, QStringLiteral("disconnected: protocol error")},
        {QStringLiteral("connected again"), 1, QStringLiteral("connected again")},
        {QStringLiteral("disconnected..."), 0, QStringLiteral("disconnected...")},
    };
    for (const auto& step : steps) {
        panel.setStatus(step.status);
        EXPECT_EQ(panel.stackedWidget->currentIndex(), step.page) << step.status.toStdString();
        EXPECT_EQ(panel.statusDisplay->text(), step.shown) << step.status.toStdString();
    }
}

TEST(SemControlPanel, InfoStatusesCollectUnderTheNotice)
{
    semControl panel;
    panel.setStatus(QStringLiteral("info: Version: TESCAN 4.1"));
    // Keeps the notice with its first entry as the base for the second check. Only its beginning
    // and end are compared, with the "info: " prefix gone and the rest added after a blank line.
    const QString notice = panel.infoText->text();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Under Development\n\nPlease mail a screen copy\nof this dialog to\n")));
    EXPECT_TRUE(notice.endsWith(QStringLiteral("\nto support its development\n\nThanks you!\n\nVersion: TESCAN 4.1")))
        << notice.toStdString();
    panel.setStatus(QStringLiteral("info: SW-Version: 2.0"));
    // Later entries are appended after a single line break and nothing already shown is lost. The
    // status line still has its initial text, since information is no change of state.
    EXPECT_EQ(panel.infoText->text(), notice + QStringLiteral("\nSW-Version: 2.0"));
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("not connected"));
}

TEST(SemControlPanel, DetectorMapsAreReadByTheirKeys)
{
    // The selected value is a detector number, not a position in the list: in the second case 4
    // selects index 1. Names and numbers are joined by the N in their keys, and keys are
    // case-sensitive, so "Det.1.name" is ignored. Only the first '=' separates key and value. An
    // entry needs both a name and a numeric detector, which leaves the fifth case with an empty
    // list and index -1.
    const struct {
        const char* what;
        QString text;
        int selected;
        QStringList listed;
        int current;
    } cases[] = {
        {"the manual's form, in order",
         QStringLiteral("det.0.name=SE\ndet.0.detector=0\ndet.1.name=BSE\ndet.1.detector=1\n"), 1,
         {QStringLiteral("0 - SE"), QStringLiteral("1 - BSE")}, 1},
        {"keys in any order pair by N",
         QStringLiteral("det.1.detector=4\ndet.0.detector=2\ndet.1.name=BSE\ndet.0.name=SE"), 4,
         {QStringLiteral("2 - SE"), QStringLiteral("4 - BSE")}, 1},
        {"unknown keys are ignored",
         QStringLiteral("det.0.name=SE\ndet.count=2\ndet.0.kind=secondary\ndet.0.detector=0\nx.1.name=Bogus\n"
                        "Det.1.name=Case\ndet.1.name=BSE\ndet.1.detector=3"),
         3, {QStringLiteral("0 - SE"), QStringLiteral("3 - BSE")}, 1},
        {"a value may hold '='", QStringLiteral("det.0.name=In=Lens\ndet.0.detector=5"), 5,
         {QStringLiteral("5 - In=Lens")}, 0},
        {"an entry without a name or number is left out",
         QStringLiteral("det.0.name=SE\ndet.1.detector=2\ndet.2.name=X\ndet.2.detector=two"), 2, {}, -1},
        {"a selected detector not listed selects the first", QStringLiteral("det.0.name=SE\ndet.0.detector=7"), 9,
         {QStringLiteral("7 - SE")}, 0},
    };
    for (const auto& c : cases) {
        semControl panel;
        int changes = 0;
        // Connected before the list is filled. Filling a combo box and setting its index would
        // normally emit this signal, and the counter shows that detectorInfo keeps it from getting
        // out, so that no listener takes it for a user's choice.
        QObject::connect(panel.detector, &QComboBox::currentTextChanged, [&] { ++changes; });
        panel.detectorInfo(c.text, c.selected);
        EXPECT_EQ(entries(panel.detector), c.listed) << c.what;
        EXPECT_EQ(panel.detector->currentIndex(), c.current) << c.what;
        EXPECT_EQ(changes, 0) << c.what << ": listing selects nothing on the microscope";
        // The same answer again must give the same list, not one twice as long.
        panel.detectorInfo(c.text, c.selected);
        EXPECT_EQ(entries(panel.detector), c.listed) << c.what << ": a second answer replaces the list";
    }
}
