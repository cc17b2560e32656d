// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/formindex.h"

#include <QFile>
#include <QXmlStreamReader>

namespace hue3 {

// Ids follow position: the third control has index 2 and so id 4. The miss is tested first because
// -1 put through controlId would come out as 1. When two controls share a name, the first in the
// document is found.
int FormIndex::controlIdOf(const QString& name) const {
    const auto index = controls.indexOf(name);
    return index < 0 ? -1 : controlId(static_cast<int>(index));
}

// The empty test comes first because at(0) needs at least one character; a widget without a name
// is therefore no control.
bool IsControlName(const QString& objectName) {
    return !objectName.isEmpty() && objectName.at(0).isUpper();
}

// Walks the XML once, with two stacks: elements tells what directly encloses a tag, widgets tells
// whose property is being read. On failure the index may be partly filled, so ok() has to be
// checked before its ids are used.
FormIndex ReadFormIndex(QIODevice& device) {
    FormIndex index;
    QXmlStreamReader xml(&device);
    QStringList elements; // open elements, innermost last
    // Per open widget: what its properties belong to (kTopLevel, kNoControl or the control's index).
    constexpr int kTopLevel = -1, kNoControl = -2;
    QList<int> widgets;
    enum class Reading { Nothing, PanelId, Callback } reading = Reading::Nothing;
    int callbackOf = kNoControl;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("widget")) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (widgets.isEmpty()) {
                    if (!index.panelName.isEmpty()) {
                        index.error = "more than one top-level widget";
                        return index;
                    }
                    index.panelName = name;
                    widgets.append(kTopLevel);
                } else if (IsControlName(name)) {
                    // The size before the append is the new control's index. An empty callback is
                    // added with each name, so both lists stay the same length and callbackOf can
                    // index either.
                    widgets.append(static_cast<int>(index.controls.size()));
                    index.controls.append(name);
                    index.callbacks.append(QString());
                } else {
                    widgets.append(kNoControl);
                }
            } else if (tag == QLatin1String("property") && !widgets.isEmpty() && !elements.isEmpty() &&
                       elements.last() == QLatin1String("widget")) {
                // Only a property directly inside a widget gets here; one of a layout or an item
                // has another element innermost and is passed over.
                const auto property = xml.attributes().value(QLatin1String("name"));
                if (property == QLatin1String("panelId") && widgets.last() == kTopLevel) {
                    reading = Reading::PanelId;
                } else if (property == QLatin1String("callback")) {
                    reading = Reading::Callback;
                    // Kept until the string element arrives. For a helper widget it is kNoControl,
                    // and the name read is then dropped.
                    callbackOf = widgets.last();
                }
            } else if (reading == Reading::PanelId && tag == QLatin1String("number")) {
                bool ok = false;
                index.panelId = xml.readElementText().trimmed().toInt(&ok);
                if (!ok) {
                    index.error = "panelId is not an integer";
                    return index;
                }
                index.hasPanelId = true;
                continue; // readElementText consumed the end element
            } else if (reading == Reading::Callback && tag == QLatin1String("string")) {
                const QString name = xml.readElementText().trimmed();
                if (callbackOf == kTopLevel)
                    index.panelCallback = name;
                else if (callbackOf >= 0)
                    index.callbacks[callbackOf] = name;
                // The end element is already consumed here too. Appending the tag would leave it
                // on the stack for good, and later properties of the same widget would no longer
                // find "widget" innermost.
                continue;
            }
            elements.append(tag);
        } else if (token == QXmlStreamReader::EndElement) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("widget") && !widgets.isEmpty()) widgets.removeLast();
            // Ends the wait for a value, so a string or number element further on is not taken for
            // a callback or panel id.
            if (tag == QLatin1String("property")) reading = Reading::Nothing;
            if (!elements.isEmpty()) elements.removeLast();
        }
    }
    // An XML error is reported first, since a broken document can also lack the widget or its id.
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

// The prefix includes the underscore: in PANEL, a control PANELX becomes PANEL_PANELX.
QString ControlConstantName(const QString& panelName, const QString& controlName) {
    const QString prefix = panelName + '_';
    return controlName.startsWith(prefix) ? controlName : prefix + controlName;
}

} // namespace hue3
