/*
 * Drives an alignment by hand and checks where it places the live image on the layout, which
 * stage-to-layout map it learns and which stage moves it sends. The usual path is getView to
 * record a view, then getPos to turn view, stage position and view field into a placement, which
 * align1 and align2 refine with pairs of layout and stage points. Stage values are in mm and
 * layout values in nm, with both axes opposed: one mm of stage travel shifts the image by -1e6.
 * Tests that expect a stage move connect to the fake microscope first; the others write the
 * client's fields directly.
 */
#include "clientfixture.h"

#include "semalignment.h"
#include "semcontrol.h"
#include "signalrecorder.h"

#include <limits>

using semplace::Placement;

namespace {

constexpr double kPixel = 976.5625; // 0.5 mm over 512 pixels at 1 nm units

// A failure is reported at the lines in here, not at the caller, so `what` has to tell which check
// failed. The default tolerance is a thousandth of a layout unit.
void expectNear(QPointF actual, QPointF expected, const char* what, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

} // namespace

// The alignment over a client whose position the test sets, or reads from the
// fake microscope where stage moves are to be seen.
class SemAlignment : public ClientFixture {
protected:
    // The client must exist before the alignment, which is built on plain pointers to it and to
    // the panel. The recorder is attached last, so transcripts start without any signals from the
    // setup.
    void SetUp() override
    {
        ClientFixture::SetUp();
        makeClient(512);
        alignment = std::make_unique<semAlignment>(client.get(), &panel);
        alignment->alignState = semAlignment::NotPlaced;
        // As in the plug-in, the client's refusals show in the panel too.
        QObject::connect(client.get(), &tescan::setStatus, &panel, &semControl::setStatus);
        recorder.attach(alignment.get());
    }

    // The default view field of 0.5 mm gives kPixel at the fixture's 512 pixels.
    void stageAt(double x, double y, double viewField = 0.5)
    {
        client->stageX = x;
        client->stageY = y;
        client->viewField = viewField;
    }

    // The placement goes in as well as out: a dragged position or a drifted scale in `pos` is what
    // the alignment sees on the next call.
    void getPos() { alignment->getPos(&pos.x, &pos.y, &pos.scaleX, &pos.scaleY, &pos.shearX, &pos.shearY, &pos.angle); }
    QPointF centre() const { return semplace::imageCentre(pos, alignment->snapSize); }

    // The first placement with the view centred on `view` and the stage at (10, 20).
    void placeAt(QPointF view)
    {
        // getView records the view and getPos places the image, so both are needed, in this order.
        // The view centre is cut to whole layout units.
        stageAt(10, 20);
        alignment->getView(0.0016, int(view.x()), int(view.y()), 800, 600);
        getPos();
        ASSERT_EQ(alignment->alignState, semAlignment::Placed);
    }

    // Korvane's answer to a step: the user drags the image by this much.
    void drag(double dx, double dy)
    {
        pos.x += dx;
        pos.y += dy;
    }

    // Members are destroyed in reverse order, so the alignment goes before the panel it points to;
    // the client belongs to the base class and outlives both.
    semControl panel;
    std::unique_ptr<semAlignment> alignment;
    kvhost::SignalRecorder recorder;
    // Deliberately unlike any real placement, so that a field left untouched can be told from one
    // that was written.
    Placement pos{5, 6, 7, 8, 0.1, 0.2, 9};
};

TEST_F(SemAlignment, PlacesNothingWhileNoViewFieldIsKnown)
{
    // With a view field of 0 the pixel size would be 0 as well. The recorded view is kept, so a
    // later getPos can still place the image.
    stageAt(10, 20, 0);
    alignment->getView(0.0016, 1000, 2000, 800, 600);
    const Placement before = pos;
    getPos();
    EXPECT_EQ(std::tie(pos.x, pos.y, pos.scaleX, pos.scaleY, pos.shearX, pos.shearY, pos.angle),
              std::tie(before.x, before.y, before.scaleX, before.scaleY, before.shearX, before.shearY, before.angle));
    EXPECT_EQ(alignment->alignState, semAlignment::ViewRecorded);
}

TEST_F(SemAlignment, FirstPlacementCentresTheImageOnTheView)
{
    stageAt(10, 20);
    alignment->getView(0.0016, 1000, 2000, 800, 600);
    EXPECT_EQ(alignment->alignState, semAlignment::ViewRecorded);
    EXPECT_EQ(alignment->alignPoints, QPolygonF({QPointF(1000, 2000)}));
    EXPECT_FALSE(panel.align1->isEnabled() && recorder.count(QStringLiteral("placed")) > 0);
    getPos();
    EXPECT_EQ(alignment->alignState, semAlignment::Placed);
    EXPECT_DOUBLE_EQ(pos.scaleX, kPixel);
    EXPECT_DOUBLE_EQ(pos.scaleY, kPixel);
    EXPECT_EQ(std::tie(pos.shearX, pos.shearY, pos.angle), std::make_tuple(0.0, 0.0, 0.0));
    expectNear(centre(), {1000, 2000}, "pixel (256, 256) on the view centre");
    expectNear(alignment->stageMap.map(QPointF(10, 20)), {1000, 2000}, "stage position on the view centre");
    // One mm further in stage x gives 1000 - 1e6: the layout point under the beam moves against
    // the stage.
    expectNear(alignment->stageMap.map(QPointF(11, 20)), {1000 - 1e6, 2000}, "stage x against layout x");
    EXPECT_TRUE(panel.align1->isEnabled());
    EXPECT_EQ(recorder.transcript(), (QStringList{QStringLiteral("posUpdate()"), QStringLiteral("placed()")}));
}

TEST_F(SemAlignment, StageMovesRecentreAndZoomsRescale)
{
    placeAt({0, 0});
    // A move of 0.1 mm in x is 1e5 nm, so the centre goes from 0 to -100000 while y stays.
    stageAt(10.1, 20);
    getPos();
    expectNear(centre(), {-100000, 0}, "the image follows the stage");

    stageAt(10.1, 20, 0.25);
    getPos();
    EXPECT_DOUBLE_EQ(pos.scaleX, kPixel / 2) << "half the view field, half the pixel";
    EXPECT_DOUBLE_EQ(pos.scaleY, kPixel / 2);
    expectNear(centre(), {-100000, 0}, "zooming keeps the image on the stage position");

    // Scaling by the ratio of the view fields would carry the 20 % error along and give 1.2 *
    // kPixel / 4; the expected kPixel / 4 shows that the scale is computed afresh from 0.125 mm
    // over 512 pixels.
    pos.scaleX = 1.2 * kPixel / 2; // drifted
    stageAt(10.1, 20, 0.125);
    getPos();
    EXPECT_DOUBLE_EQ(pos.scaleX, kPixel / 4) << "a drifted scale snaps to the new pixel size";
    EXPECT_DOUBLE_EQ(pos.scaleY, kPixel / 4);
    expectNear(centre(), {-100000, 0}, "still on the stage");
}

TEST_F(SemAlignment, ImageSizeChangeKeepsTheImageItsSize)
{
    placeAt({0, 0});
    // The view field is still 0.5 mm, now over 1024 pixels, so a pixel is 488.28125 nm and the
    // image covers the same 500000 nm.
    client->imageSize = 1024;
    getPos();
    EXPECT_DOUBLE_EQ(pos.scaleX, kPixel / 2);
    EXPECT_EQ(alignment->snapSize, 1024);
    EXPECT_EQ(recorder.count(QStringLiteral("imageSizeChanged")), 1);
}

// The align slots are toggles: the first call starts a step, the second confirms it, and the next
// getPos takes the pair and builds the map. For align1 the states are 11, 31 and Aligned, for
// align2 12, 32 and Aligned.
TEST_F(SemAlignment, TwoPairAlignmentIsLearntStoredAndRestored)
{
    alignment->getDesignName(QStringLiteral("chipA"));
    placeAt({0, 0});
    recorder.clear();

    alignment->align1(); // start: no pair yet, the user places the image here
    EXPECT_EQ(alignment->alignState, 11);
    EXPECT_EQ(recorder.transcript(), (QStringList{QStringLiteral("requestAlignManuel()"), QStringLiteral("posUpdate()")}));
    EXPECT_EQ(panel.align1->text(), QStringLiteral("align"));
    EXPECT_FALSE(panel.align1status->pixmap().isNull());
    EXPECT_FALSE(panel.align2->isEnabled() || panel.align3->isEnabled() || panel.alignClear->isEnabled());

    // Following this stage move would shift the image by -50000 nm and undo the user's dragging
    // during the step.
    stageAt(10.05, 20);
    const Placement held = pos;
    getPos();
    EXPECT_EQ(QPointF(pos.x, pos.y), QPointF(held.x, held.y)) << "a running step holds the image";
    drag(500, -300);
    const QPointF pair0 = centre();

    recorder.clear();
    alignment->align1(); // confirm
    EXPECT_EQ(alignment->alignState, 31);
    EXPECT_EQ(recorder.transcript(), (QStringList{QStringLiteral("requestDefaultMode()"), QStringLiteral("posUpdate()")}));
    EXPECT_EQ(panel.align1->text(), QStringLiteral("re-align"));
    EXPECT_TRUE(panel.align2->isEnabled());
    EXPECT_FALSE(panel.align3->isEnabled());
    EXPECT_TRUE(panel.alignClear->isEnabled());
    getPos();
    EXPECT_EQ(alignment->alignState, semAlignment::Aligned);
    // Points alternate between layout and stage, so pair n sits at indices 2n and 2n + 1. Here
    // that is (500, -300) for stage (10.05, 20).
    EXPECT_EQ(alignment->alignPoints, QPolygonF({pair0, QPointF(10.05, 20)}));
    expectNear(alignment->stageMap.map(QPointF(10.05, 20)), pair0, "the one-pair map of pair 0");
    EXPECT_TRUE(alignment->alignMaps.isEmpty()) << "one pair is not stored";

    // Both axes move by 0.1 mm, so the one-pair map puts the centre 1e5 lower in x and in y, at
    // (-99500, -100300).
    stageAt(10.15, 20.1);
    getPos();
    expectNear(centre(), pair0 - QPointF(1e5, 1e5), "after confirming, the image follows the stage again");

    alignment->align2();
    EXPECT_EQ(alignment->alignState, 12);
    // Pair 1 ends at (-79500, -110300), about 136015 nm from pair 0 where the stage travelled
    // 141421 nm. That is 4 % short and turned by some 9 degrees, which is still accepted.
    drag(20000, -10000); // the layout is a little off the one-pair guess
    const QPointF pair1 = centre();
    alignment->align2();
    EXPECT_EQ(alignment->alignState, 32);
    getPos();
    EXPECT_EQ(alignment->alignState, semAlignment::Aligned);
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("alignment complete"));
    const QTransform learnt = alignment->stageMap;
    expectNear(learnt.map(QPointF(10.05, 20)), pair0, "pair 0");
    expectNear(learnt.map(QPointF(10.15, 20.1)), pair1, "pair 1");
    ASSERT_EQ(alignment->alignMaps.keys(), QStringList{QStringLiteral("chipA")});
    EXPECT_EQ(alignment->alignMaps.value(QStringLiteral("chipA")).size(), 4);

    // Another session restores it for the same design only.
    semControl otherPanel;
    semAlignment restored(client.get(), &otherPanel);
    restored.alignState = semAlignment::NotPlaced;
    restored.alignMaps = alignment->alignMaps;
    // Disabled beforehand, so that finding them enabled at the end proves that restoring the
    // alignment did it.
    for (QPushButton* b : {otherPanel.align1, otherPanel.align2, otherPanel.align3, otherPanel.alignClear})
        b->setEnabled(false);
    restored.getDesignName(QStringLiteral("ch"));
    EXPECT_EQ(restored.designName, QStringLiteral("ch"));
    EXPECT_EQ(restored.alignState, semAlignment::NotPlaced) << "names under three characters restore nothing";
    // Long enough to be looked up, but nothing is stored under this name.
    restored.getDesignName(QStringLiteral("chipB"));
    EXPECT_EQ(restored.alignState, semAlignment::NotPlaced);
    restored.getDesignName(QStringLiteral("chipA"));
    EXPECT_EQ(restored.alignState, semAlignment::Aligned);
    EXPECT_EQ(restored.alignPoints, alignment->alignMaps.value(QStringLiteral("chipA")));
    // What is stored is the list of points, so the map has to be rebuilt from them and must come
    // out equal.
    EXPECT_TRUE(qFuzzyCompare(restored.stageMap, learnt));
    for (QPushButton* b : {otherPanel.align1, otherPanel.align2, otherPanel.align3, otherPanel.alignClear})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(SemAlignment, ImplausiblePairsFallBackToTheFirstPair)
{
    // State and name are set directly, since createStageMap is called without going through any
    // steps. The name is one that could be stored, so an empty alignMaps below is due to the
    // pairs.
    alignment->alignState = semAlignment::Aligned;
    alignment->designName = QStringLiteral("chipA");
    // The first case is 30 % off the expected 1e6 nm per mm. Identical pairs have no distance to
    // take a scale or direction from, and three stage points on a line leave the direction across
    // it undetermined.
    const struct {
        const char* what;
        QPolygonF points;
    } cases[] = {
        {"1.3e6 for 1 mm", {{0, 0}, {10, 20}, {-1.3e6, 0}, {11, 20}}},
        {"two identical pairs", {{0, 0}, {10, 20}, {0, 0}, {10, 20}}},
        {"three stage points on a line", {{0, 0}, {10, 20}, {-1e6, 0}, {11, 20}, {-2e6, 0}, {12, 20}}},
    };
    for (const auto& c : cases) {
        alignment->alignPoints = c.points;
        alignment->createStageMap();
        EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("alignment error")) << c.what;
        // Pair 0 alone ties stage (10, 20) to layout (0, 0) at the nominal scale, so (11, 20)
        // gives -1e6; the first case would give -1.3e6 if its second pair were used.
        expectNear(alignment->stageMap.map(QPointF(11, 20)), {-1e6, 0}, c.what);
        EXPECT_TRUE(alignment->alignMaps.isEmpty()) << c.what;
        EXPECT_EQ(alignment->alignPoints, c.points) << "the pairs are kept";
    }

    alignment->designName = QStringLiteral("lib;cell");
    // These pairs fit the nominal scale exactly, so the map is accepted and just the storing is
    // skipped.
    alignment->alignPoints = {{0, 0}, {10, 20}, {-1e6, 0}, {11, 20}};
    alignment->createStageMap();
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("alignment complete"));
    EXPECT_TRUE(alignment->alignMaps.isEmpty()) << "a name with ';' would be read back as another design";
}

TEST_F(SemAlignment, ClearingReturnsToTheFirstPlacement)
{
    placeAt({0, 0});
    // Clearing is tried in the middle of a running step, when the button text and the status
    // picture differ from their resting state.
    alignment->align1();
    recorder.clear();
    alignment->alignClear();
    EXPECT_EQ(alignment->alignState, semAlignment::NotPlaced);
    EXPECT_EQ(recorder.transcript(), QStringList{QStringLiteral("requestView()")});
    for (QPushButton* b : {panel.align1, panel.align2, panel.align3})
        EXPECT_EQ(b->text(), QStringLiteral("start alignment"));
    EXPECT_TRUE(panel.align1status->pixmap().isNull());
    EXPECT_TRUE(panel.align1->isEnabled());
    EXPECT_FALSE(panel.align2->isEnabled() || panel.align3->isEnabled() || panel.alignClear->isEnabled());
}

TEST_F(SemAlignment, MovesTheStageToTheViewOnlyWithAUsableMapAndView)
{
    ASSERT_TRUE(connectClient());
    // The placement needs the view field, and the client refuses stage moves until a position has
    // been read, so both answers are awaited first.
    client->GetViewField();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->viewField == 0.5; }, 5000));
    ASSERT_TRUE(readPosition()); // the fake stage: (10, 20), height 25

    // stageToView merely asks for the current view; the move is decided in the getView call that
    // answers it.
    alignment->stageToView();
    EXPECT_EQ(recorder.transcript(), QStringList{QStringLiteral("requestView()")});
    alignment->alignState = semAlignment::Placed; // pretend placed, without a map
    alignment->getView(0.0016, 0, 0, 800, 600);
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("stage move refused: no usable stage map"));

    // Back to the start, so that the next getView and getPos make a real placement and with it a
    // usable map.
    alignment->alignState = semAlignment::NotPlaced;
    alignment->getView(0.0016, 0, 0, 800, 600);
    getPos(); // first placement: stage (10, 20) on layout (0, 0)
    ASSERT_EQ(alignment->alignState, semAlignment::Placed);

    // The view field is width / scale: 800 / 0.0016 is 500000 nm or 0.5 mm, scale 0 gives infinity
    // and a negative scale -0.5. A centre at x = 2e9 nm lies 2000 mm away, at stage x 10 - 2000 =
    // -1990. An empty refusal marks the view that must lead to a move.
    const struct {
        const char* what;
        double scale;
        int x, y;
        QString refusal;
    } views[] = {
        {"view scale 0", 0, 0, 0, QStringLiteral("stage move refused: view field inf mm")},
        {"negative view scale", -0.0016, 0, 0, QStringLiteral("stage move refused: view field -0.5 mm")},
        {"view centre far beyond any stage", 0.0016, 2000000000, 0,
         QStringLiteral("stage move refused: target (-1990, 20) mm is out of range")},
        {"800 x 600 at 0.0016", 0.0016, 200000, 100000, QString()},
    };
    for (const auto& v : views) {
        alignment->stageToView();
        alignment->getView(v.scale, v.x, v.y, 800, 600);
        // The request is used up even by a refusal; otherwise a later getView meant for a
        // placement would move the stage.
        EXPECT_FALSE(alignment->moveStagePending) << v.what;
        if (!v.refusal.isEmpty()) {
            EXPECT_EQ(panel.statusDisplay->text(), v.refusal) << v.what;
        }
    }
    // The accepted view comes last on an ordered channel, so a message sent for one of the refused
    // views would have arrived before it and made the count too high.
    ASSERT_TRUE(receivedCount("StgMoveTo", 1));
    ASSERT_TRUE(receivedCount("SetViewField", 1));
    // Layout (200000, 100000) is 0.2 and 0.1 mm from the placement, hence 10 - 0.2 = 9.8 and 20 -
    // 0.1 = 19.9. Height, rotation and tilt are passed on as read from the stage.
    EXPECT_EQ(server.received(QStringLiteral("StgMoveTo")).first().strings(),
              (QStringList{QStringLiteral("9.800000e+00"), QStringLiteral("1.990000e+01"), QStringLiteral("2.500000e+01"),
                           QStringLiteral("0.000000e+00"), QStringLiteral("0.000000e+00")}));
    EXPECT_EQ(server.received(QStringLiteral("SetViewField")).first().strings(), QStringList{QStringLiteral("5.000000e-01")});
}

TEST_F(SemAlignment, StartingAStepForAKnownPairFirstBringsItsStagePoint)
{
    ASSERT_TRUE(connectClient());
    client->GetViewField();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->viewField == 0.5; }, 5000));
    ASSERT_TRUE(readPosition());
    alignment->getView(0.0016, 0, 0, 800, 600);
    getPos();
    // Puts a known pair 0 in place without running a step: layout point first, then its stage
    // point.
    alignment->alignPoints = {{300000, -200000}, {9.7, 20.2}};

    alignment->align1();
    // State 21 stands between the move request and the step: the next getPos puts the image on the
    // pair's layout point and enters 11.
    EXPECT_EQ(alignment->alignState, 21);
    ASSERT_TRUE(receivedCount("StgMoveTo", 1));
    EXPECT_EQ(server.received(QStringLiteral("StgMoveTo")).first().strings().mid(0, 2),
              (QStringList{QStringLiteral("9.700000e+00"), QStringLiteral("2.020000e+01")}));
    getPos();
    EXPECT_EQ(alignment->alignState, 11);
    expectNear(centre(), {300000, -200000}, "the image on the pair's layout point");

    // Without a known stage position the step starts where the stage is.
    server.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client->state == tescan::NotConnected; }, 5000));
    // The step from above is still running, and another align1 would confirm it instead of
    // starting a new one.
    alignment->alignState = semAlignment::Aligned;
    alignment->align1();
    EXPECT_EQ(alignment->alignState, 11);
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("stage move refused: stage position not read yet"));
}

TEST_F(SemAlignment, NoMoveBeforeAPlacementTookTheStageRotation)
{
    ASSERT_TRUE(connectClient());
    ASSERT_TRUE(readPosition());
    // The position has been read, so the client itself would accept a move; the refusal comes from
    // the alignment, as no getPos has placed the image yet.
    alignment->alignPoints = {{0, 0}, {9.7, 20.2}};
    alignment->align1();
    EXPECT_EQ(alignment->alignState, 11);
    EXPECT_EQ(panel.statusDisplay->text(), QStringLiteral("stage move refused: stage rotation not known yet"));
    // Serves as a marker: it is sent after any move align1 could have made, so once this second
    // request has arrived, a missing StgMoveTo was really not sent.
    client->StgGetPosition();
    ASSERT_TRUE(receivedCount("StgGetPosition", 2));
    EXPECT_EQ(server.received(QStringLiteral("StgMoveTo")).size(), 0);
}
