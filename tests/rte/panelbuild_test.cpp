// SPDX-License-Identifier: Apache-2.0
// A panel's window is built from its form when the program first uses the panel, and a form is read
// once for it: the index the build packed into the resource stands for the form until then.
#include "recorder.h"
#include "rte/panels/formindex.h"
#include "rte/panels/formindexlist.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/uirresource.h"
#include "rte/panels/userint.h"
#include "testpanels.h"
#include "tests/support/qtapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr const char* kResource = "Hue3 Test.uir";

int WindowsNamed(const QString& name) {
    int count = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        count += w->objectName() == name;
    return count;
}

class PanelBuild : public hue3::test::QtAppTest {
protected:
    void SetUp() override {
        QtAppTest::SetUp();
        hue3::test::RegisterRecorders();
        before = WindowsNamed("TESTP");
    }
    int before = 0;
};

TEST_F(PanelBuild, theWindowIsBuiltWhenThePanelIsFirstUsed) {
    const int panel = loadPanel(kResource, TESTP);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(WindowsNamed("TESTP"), before) << "built at load";
    QWidget* button = ControlWidget(panel, TESTP_BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "BUTTON");
    EXPECT_EQ(WindowsNamed("TESTP"), before + 1);
    EXPECT_EQ(PanelWindow(panel), button->window());
    EXPECT_EQ(WindowsNamed("TESTP"), before + 1) << "built twice";
}

TEST_F(PanelBuild, aPanelHiddenOrDiscardedBeforeUseIsNeverBuilt) {
    const int panel = LoadPanel(0, kResource, TESTP);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(HidePanel(panel), 0);
    EXPECT_EQ(DiscardPanel(panel), 0);
    EXPECT_EQ(WindowsNamed("TESTP"), before);
    EXPECT_EQ(PanelWindow(panel), nullptr);
    EXPECT_EQ(DiscardPanel(panel), UIE_BAD_HANDLE);
}

#ifdef __linux__
// Qt's form loader takes in every Designer plugin it finds (Qt Quick's among them on Debian); the
// panels use none, and loading them cost more than all of the main panel's form.
TEST_F(PanelBuild, buildingAPanelTakesInNoDesignerPlugin) {
    const int panel = loadPanel(kResource, TESTP);
    ASSERT_NE(PanelWindow(panel), nullptr);
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("/designer/")) << "a Designer plugin is loaded";
}
#endif

// The index packed by the build says what reading each form says.
TEST(PackedFormIndex, agreesWithTheFormsItWasWrittenFrom) {
    hue3::test::EnsureQtApp();
    QString root, error;
    ASSERT_TRUE(hue3::OpenUirResource(kResource, root, error)) << error.toStdString();
    QFile packed(QDir(root).filePath(hue3::kFormIndexListName));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly)) << "the resource holds no form index";
    QList<hue3::IndexedForm> forms;
    ASSERT_TRUE(hue3::ParseFormIndexList(packed.readAll(), forms, error)) << error.toStdString();
    ASSERT_EQ(forms.size(), 2);
    for (const hue3::IndexedForm& form : forms) {
        const hue3::FormIndex read = hue3::ReadFormIndex(QDir(root).filePath(form.file));
        ASSERT_TRUE(read.ok()) << form.file.toStdString();
        // The digest names this very text: a program makes the window it has built in for it only.
        QFile text(QDir(root).filePath(form.file));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(form.digest, hue3::FormDigest(text.readAll())) << form.file.toStdString();
        EXPECT_EQ(form.index.panelName, read.panelName);
        EXPECT_EQ(form.index.panelId, read.panelId);
        EXPECT_EQ(form.index.panelCallback, read.panelCallback);
        EXPECT_EQ(form.index.controls, read.controls);
        EXPECT_EQ(form.index.callbacks, read.callbacks);
        const hue3::UirForm* used = hue3::FindUirForm(root, read.panelId);
        ASSERT_NE(used, nullptr);
        EXPECT_EQ(used->index.controls, read.controls);
        EXPECT_EQ(used->digest, form.digest);
    }
}

TEST(PackedFormIndex, aBrokenIndexIsRefused) {
    const char* const cases[] = {
        "",
        "some other file\n",
        "hue3 form index 1\ncontrol\tGO\tCBF_Go\n",            // a control before any form
        "hue3 form index 1\nform\tP.ui\tseven\tP\t\n",         // a panel id that is no number
        "hue3 form index 1\nform\tP.ui\t7\tP\n",               // a field short
        "hue3 form index 1\nform\tP.ui\t7\tP\t\nwhat\tGO\t\n", // neither form nor control
    };
    for (const char* text : cases) {
        QList<hue3::IndexedForm> forms;
        QString error;
        EXPECT_FALSE(hue3::ParseFormIndexList(text, forms, error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

} // namespace
