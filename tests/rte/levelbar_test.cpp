// SPDX-License-Identifier: Apache-2.0
// A bar drawn from its copied empty face looks exactly as the bar draws itself, at every value, in
// both orientations, with and without the panels' style sheet, and after every change of its face.
#include "rte/controls/levelbar.h"
#include "tests/support/imagediff.h"
#include "tests/support/qtapp.h"

#include <QApplication>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creating any QWidget without a QApplication aborts the process, so the application is made once
// before the first test of the suite.
class LevelBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hue3::test::EnsureQtApp(); }
};

// The rules select on the dynamic property role, which Panel sets on both the panel and the bar.
// The 1 px border takes 2 px from the bar's width and height, and the chunkRoom test counts on
// that.
const char* const kPanelSheet = "QWidget[role=\"panel\"] { background-color: #eef1f4; }"
                                "QProgressBar { background-color: #eef1f4; border: 1px solid #c3cad2; }"
                                "QProgressBar[role=\"red\"]::chunk { background-color: #d32f2f; }"
                                "QProgressBar[role=\"green\"]::chunk { background-color: #388e3c; }";

struct Look {
    const char* name;
    const char* sheet;
    Qt::Orientation orientation;
    const char* role;
    bool textVisible = false;
};

// The QWidget is a member and the bar becomes its child, so destroying the Panel deletes the bar
// too. A caller passes a new bar and must not delete it.
struct Panel {
    QWidget panel;
    QProgressBar* bar;
    Panel(QProgressBar* b, const Look& look) : bar(b) {
        panel.setProperty("role", "panel");
        panel.setStyleSheet(look.sheet);
        panel.resize(120, 240);
        bar->setParent(&panel);
        bar->setProperty("role", look.role);
        bar->setOrientation(look.orientation);
        bar->setRange(0, 4095);
        bar->setTextVisible(look.textVisible);
        if (look.orientation == Qt::Vertical)
            bar->setGeometry(20, 20, 30, 180);
        else
            bar->setGeometry(10, 20, 100, 24);
        if (!QString(look.sheet).isEmpty()) bar->setAttribute(Qt::WA_OpaquePaintEvent);
        // Roles and sheet are set before this, because Qt does not match property selectors again
        // by itself when a property changes on a styled widget.
        panel.show();
    }
};

TEST_F(LevelBarTest, aBarLooksAsTheBarDrawsItself) {
    const Look looks[] = {
        {"style sheet, vertical", kPanelSheet, Qt::Vertical, "red"},
        {"style sheet, horizontal", kPanelSheet, Qt::Horizontal, "green"},
        {"plain style, vertical", "", Qt::Vertical, ""},
        {"with its text", kPanelSheet, Qt::Horizontal, "green", true},
    };
    // The changes build on one another. With 178 px of room, 1365 of 4095 fills 59.3 px and 1400
    // fills 60.9 px, so a face reused one pixel short would show. The value 2000 set while dimmed
    // lies outside the last range, 0 to 1000, which makes QProgressBar reset itself.
    const struct {
        const char* name;
        std::function<void(QProgressBar&)> change;
    } changes[] = {
        {"empty", [](QProgressBar& b) { b.setValue(0); }},
        {"a third", [](QProgressBar& b) { b.setValue(1365); }},
        {"a pixel more", [](QProgressBar& b) { b.setValue(1400); }},
        {"full", [](QProgressBar& b) { b.setValue(4095); }},
        {"dimmed",
         [](QProgressBar& b) {
             b.setEnabled(false);
             b.setValue(2000);
         }},
        {"enabled again", [](QProgressBar& b) { b.setEnabled(true); }},
        {"resized", [](QProgressBar& b) { b.resize(b.width() + 6, b.height() + 10); }},
        {"inverted", [](QProgressBar& b) { b.setInvertedAppearance(true); }},
        {"turned",
         [](QProgressBar& b) {
             b.setOrientation(b.orientation() == Qt::Vertical ? Qt::Horizontal : Qt::Vertical);
         }},
        {"new range", [](QProgressBar& b) { b.setRange(0, 1000); }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        Panel plain(new QProgressBar, look);
        Panel level(new LevelBar, look);
        for (const auto& change : changes) {
            SCOPED_TRACE(change.name);
            // The setters are called through QProgressBar& and are not virtual, so LevelBar has to
            // notice a change without replacing them.
            change.change(*plain.bar);
            change.change(*level.bar);
            QApplication::processEvents();
            // Twice: the face found in one paint is used by the next.
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(
                    hue3::test::DifferingPixels(plain.panel.grab().toImage(), level.panel.grab().toImage()),
                    0);
        }
    }
}

// The chunk's room is the style's contents rectangle, also after the bar was resized or turned.
TEST_F(LevelBarTest, theChunksRoomFollowsTheBarsShape) {
    Panel level(new LevelBar, Look{"style sheet", kPanelSheet, Qt::Vertical, "red"});
    auto* bar = static_cast<LevelBar*>(level.bar);
    EXPECT_EQ(bar->chunkRoom(), 178) << "180 pixels less the frame";
    bar->resize(30, 120);
    EXPECT_EQ(bar->chunkRoom(), 118);
    // Turning leaves the widget 30 wide and 120 high, so the room is now measured across the
    // width: 30 less 2 is 28. No events are processed in between, so chunkRoom must be right at
    // once.
    bar->setOrientation(Qt::Horizontal);
    EXPECT_EQ(bar->chunkRoom(), 28);
}

} // namespace
