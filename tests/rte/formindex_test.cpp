// SPDX-License-Identifier: Apache-2.0
// The form index and the form header generator: the ids written into the headers are the ids the
// loader resolves, and broken forms are refused at build time.
#include "recorder.h"
#include "rte/panels/formindex.h"
#include "rte/panels/panelaccess.h"
#include "testpanels.h"
#include "tests/support/qtapp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using hue3::ControlConstantName;
using hue3::ReadFormIndex;

// The form text is handed to the reader as an open device, so no file is needed. The buffer must
// get its data before it is opened: QBuffer ignores setData() once it is open.
hue3::FormIndex IndexOf(const QByteArray& ui) {
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    return ReadFormIndex(buffer);
}

// Puts panelIdProperty and body unescaped as direct children of the top widget, so a case can
// leave the id out, pass a broken one or nest widgets freely. Whatever is passed has to be
// well-formed XML itself.
QByteArray Form(const char* name, const char* panelIdProperty, const char* body) {
    return QByteArray("<ui version=\"4.0\"><widget class=\"QWidget\" name=\"") + name + "\">" +
           panelIdProperty + body + "</widget></ui>";
}

constexpr const char* kId7 = R"(<property name="panelId" stdset="0"><number>7</number></property>)";

// The lower-case frame gets no id, yet the search goes on through it and through the layout's item
// inside it, which is how STATUS is found.
TEST(FormIndex, listsUpperCaseWidgetsInDocumentOrderIncludingNestedOnes) {
    const auto index = IndexOf(Form("MAINP", kId7, R"(
        <widget class="QPushButton" name="SEND"/>
        <widget class="QGroupBox" name="frame">
          <property name="panelId"><number>99</number></property>
          <layout class="QVBoxLayout" name="layout"><item><widget class="QLabel" name="STATUS"/></item></layout>
          <widget class="QLabel" name="label_2"/>
        </widget>
        <widget class="GraphControl" name="GRAPH"/>)"));
    ASSERT_TRUE(index.ok()) << index.error.toStdString();
    EXPECT_EQ(index.panelName, "MAINP");
    EXPECT_EQ(index.panelId, 7); // a nested widget's property of that name does not count
    EXPECT_EQ(index.controls, QStringList({"SEND", "STATUS", "GRAPH"}));
    // Control ids start at 2 and count only the listed widgets: SEND is 2, STATUS 3 and GRAPH 4.
    // The group box and label_2 use up no number, and a name that is not listed gives -1.
    EXPECT_EQ(index.controlIdOf("SEND"), 2);
    EXPECT_EQ(index.controlIdOf("GRAPH"), 4);
    EXPECT_EQ(index.controlIdOf("label_2"), -1);
}

// A callback belongs only to the widget it is a direct property of: the frame's is dropped and not
// passed down to STATUS, and the string of another property, such as GO's text, is not mistaken
// for one.
TEST(FormIndex, takesTheCallbackEachControlAndThePanelName) {
    const auto index = IndexOf(Form("MAINP", kId7, R"(
        <property name="callback" stdset="0"><string> CBF_Panel </string></property>
        <widget class="QPushButton" name="SEND">
          <property name="callback" stdset="0"><string>CBF_Send</string></property>
        </widget>
        <widget class="QGroupBox" name="frame">
          <property name="callback" stdset="0"><string>CBF_NotAControl</string></property>
          <widget class="QLabel" name="STATUS"/>
          <widget class="QPushButton" name="GO">
            <property name="text"><string>CBF_NotTheCallback</string></property>
            <property name="callback" stdset="0"><string>CBF_Go</string></property>
          </widget>
        </widget>)"));
    ASSERT_TRUE(index.ok()) << index.error.toStdString();
    // The blanks around the name in the form are trimmed.
    EXPECT_EQ(index.panelCallback, "CBF_Panel");
    EXPECT_EQ(index.controls, QStringList({"SEND", "STATUS", "GO"}));
    // This list runs parallel to controls, so STATUS holds its place with an empty entry; leaving
    // it out would give CBF_Go to the wrong control.
    EXPECT_EQ(index.callbacks, QStringList({"CBF_Send", "", "CBF_Go"}));
}

TEST(FormIndex, refusesFormsWithoutUsablePanelId) {
    const struct {
        const char* what;
        QByteArray ui;
    } cases[] = {
        {"no panelId", Form("P", "", "")},
        {"panelId not a number", Form("P", R"(<property name="panelId"><number>x</number></property>)", "")},
        {"not XML", "<ui><widget"},
        {"no widget", "<ui version=\"4.0\"></ui>"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(IndexOf(c.ui).ok()) << c.what;
}

// A control counts as prefixed only when its name begins with the panel's name and an underscore.
// PANELGRAPH merely starts with the same letters, so it still becomes PANEL_PANELGRAPH.
TEST(FormIndex, controlConstantIsPrefixedOnceWithThePanelName) {
    const struct {
        const char* panel;
        const char* control;
        const char* constant;
    } cases[] = {
        {"PANEL", "GRAPH", "PANEL_GRAPH"},
        {"PANEL", "PANEL_GRAPH", "PANEL_GRAPH"},
        {"PANEL", "PANELGRAPH", "PANEL_PANELGRAPH"},
        {"INTERFACEP", "TCP_PORT", "INTERFACEP_TCP_PORT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlConstantName(c.panel, c.control), c.constant);
}

class GeneratedHeader : public hue3::test::QtAppTest {};

// Every constant of the generated header addresses the widget of that name once loaded.
TEST_F(GeneratedHeader, constantsAddressTheNamedWidgets) {
    hue3::test::RegisterRecorders();
    const int panel = loadPanel("Hue3 Test.uir", TESTP);
    ASSERT_GT(panel, 0);
    const struct {
        int id;
        const char* name;
    } cases[] = {{TESTP_BUTTON, "BUTTON"}, {TESTP_NUMERIC, "NUMERIC"}, {TESTP_READOUT, "READOUT"},
                 {TESTP_TABLE, "TABLE"},   {TESTP_GRAPH, "GRAPH"},     {TESTP_CHART, "CHART"}};
    for (const auto& c : cases) {
        QWidget* w = ControlWidget(panel, c.id);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->objectName(), c.name);
    }
    // An id outside the controls' range gives null and not a neighbour's widget. Since controls
    // are numbered from 2, the 1 below belongs to none.
    EXPECT_EQ(ControlWidget(panel, TESTP_CHART + 1), nullptr);
    EXPECT_EQ(ControlWidget(panel, 1), nullptr);
}

// Runs the generator on forms written into a temporary folder.
class UirGen : public ::testing::Test {
protected:
    // run() asks for the application's directory, which Qt knows only once an application object
    // exists.
    void SetUp() override {
        hue3::test::EnsureQtApp();
        ASSERT_TRUE(dir.isValid());
    }
    // Returns the full path for the generator's command line. The file is closed, and so flushed,
    // when it goes out of scope here; the generator, a separate process, then finds the whole
    // text.
    QString write(const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }
    // Starts the generator that lies beside the test program, with one --form for each path, and
    // returns its exit code with its error output in errors. Each run names the same out.h and
    // out.qrc, so a header must be read before the next run.
    int run(const QStringList& forms, QString& errors) {
        QStringList args{"--header", dir.filePath("out.h"), "--qrc", dir.filePath("out.qrc")};
        for (const QString& form : forms)
            args << "--form" << form;
        QProcess tool;
        tool.start(QDir(QCoreApplication::applicationDirPath()).filePath("hue3-uirgen"), args);
        EXPECT_TRUE(tool.waitForFinished(10000));
        errors = QString::fromLocal8Bit(tool.readAllStandardError());
        return tool.exitCode();
    }
    QTemporaryDir dir;
};

// The first form alone defines AP as 7 and, for its label X, AP_X. The second form repeats the 7;
// the third has an id of its own, but its panel is named AP_X, the constant already taken by that
// label.
TEST_F(UirGen, refusesDuplicatePanelIdsAndClashingConstants) {
    const QString a = write("a.ui", Form("AP", kId7, R"(<widget class="QLabel" name="X"/>)"));
    const QString sameId = write("b.ui", Form("BP", kId7, ""));
    const QString clash =
        write("c.ui", Form("AP_X", R"(<property name="panelId"><number>8</number></property>)", ""));
    const QString noId = write("d.ui", Form("DP", "", ""));
    const struct {
        QStringList forms;
        const char* message;
    } cases[] = {
        {{a, sameId}, "panelId 7"},
        {{a, clash}, "AP_X"},
        {{noId}, "panelId"},
    };
    for (const auto& c : cases) {
        QString errors;
        EXPECT_NE(run(c.forms, errors), 0) << c.message;
        // The message has to name the id, constant or property at fault, so that a failed build
        // points to the form to change.
        EXPECT_TRUE(errors.contains(c.message)) << errors.toStdString();
    }
    QString errors;
    // The form used in both refused pairs passes alone, which shows that the pairing was refused
    // and not the form.
    EXPECT_EQ(run({a}, errors), 0) << errors.toStdString();
    QFile header(dir.filePath("out.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QByteArray text = header.readAll();
    EXPECT_TRUE(text.contains("constexpr int AP = 7;"));
    EXPECT_TRUE(text.contains("constexpr int AP_X = 2;"));
}

} // namespace
