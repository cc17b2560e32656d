/*
 * Reads a Designer form as a stream of XML tokens, in one pass and without creating widgets, into
 * the panel's name, its id and its control names. A control's id is derived from its position in
 * that list, so the order of the appends fixes the ids. Failures come back as the error text of
 * the index, possibly beside half-filled fields, so ok() must be checked first.
 */
#include "rte/panels/formindex.h"

#include <QFile>
#include <QXmlStreamReader>

namespace hue3 {

int FormIndex::controlIdOf(const QString& name) const {
    const auto index = controls.indexOf(name);
    // A name that occurs twice resolves to its first position. With controls {GRAPH, QUIT}, QUIT
    // has index 1 and gets id 3.
    return index < 0 ? -1 : controlId(static_cast<int>(index));
}

bool IsControlName(const QString& objectName) {
    return !objectName.isEmpty() && objectName.at(0).isUpper();
}

FormIndex ReadFormIndex(QIODevice& device) {
    FormIndex index;
    QXmlStreamReader xml(&device);
    QStringList elements; // open elements, innermost last
    int widgetDepth = 0;  // 1 inside the top-level widget
    bool inPanelIdProperty = false;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("widget")) {
                ++widgetDepth;
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (widgetDepth == 1) {
                    // After the first top-level widget closes, a sibling brings the depth back to
                    // 1; the name already stored gives it away.
                    if (!index.panelName.isEmpty()) {
                        index.error = "more than one top-level widget";
                        return index;
                    }
                    index.panelName = name;
                } else if (IsControlName(name)) {
                    index.controls.append(name);
                }
            } else if (tag == QLatin1String("property") && widgetDepth == 1 && !elements.isEmpty() &&
                       elements.last() == QLatin1String("widget") &&
                       xml.attributes().value(QLatin1String("name")) == QLatin1String("panelId")) {
                inPanelIdProperty = true;
            } else if (inPanelIdProperty && tag == QLatin1String("number")) {
                bool ok = false;
                index.panelId = xml.readElementText().trimmed().toInt(&ok);
                if (!ok) {
                    index.error = "panelId is not an integer";
                    return index;
                }
                index.hasPanelId = true;
                // Pushing the tag would leave an entry that its own end token never removes.
                continue; // readElementText consumed the end element
            }
            elements.append(tag);
        } else if (token == QXmlStreamReader::EndElement) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("widget")) --widgetDepth;
            if (tag == QLatin1String("property")) inPanelIdProperty = false;
            if (!elements.isEmpty()) elements.removeLast();
        }
    }
    // A parse error also ends the loop; it goes first because a missing name or id may just follow
    // from it.
    if (xml.hasError())
        index.error = QString("XML error at line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    else if (index.panelName.isEmpty())
        index.error = "no top-level widget";
    else if (!index.hasPanelId)
        index.error = "top-level widget " + index.panelName + " has no int property panelId";
    return index;
}

FormIndex ReadFormIndex(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FormIndex index;
        index.error = "cannot open " + path;
        return index;
    }
    return ReadFormIndex(file);
}

QString ControlConstantName(const QString& panelName, const QString& controlName) {
    // The underscore counts in the test: under PANEL, PANELGRAPH becomes PANEL_PANELGRAPH.
    const QString prefix = panelName + '_';
    return controlName.startsWith(prefix) ? controlName : prefix + controlName;
}

} // namespace hue3
