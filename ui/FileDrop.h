// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

// Takes every drag that carries addresses (files from a file manager, links
// from a browser) off the widgets it watches, so that no text box types one
// in as text; a drop hands the addresses on. Other drags, a dragged text among
// them, go on to the widget as before.
class FileDrop : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void watch(QWidget* widget);

    // The path of the file of this computer that `address` names: a file
    // address with no host, "localhost" or this computer's own name (in any
    // letter case). Nothing for any other address, a file address of another
    // computer included.
    static std::optional<QString> localFile(const QUrl& address);

signals:
    // Emitted once the drop is over: whatever is done with the addresses may
    // open dialogs without holding the drag source up.
    void dropped(const QList<QUrl>& addresses);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
