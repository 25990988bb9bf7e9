// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileDrop.h"

#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QSysInfo>
#include <QWidget>

namespace {

// A file is only ever read: a drop taken as a move would let the source
// delete what it sent.
bool takeAsCopy(QDropEvent* drop)
{
    // False leaves the event to the widget; true keeps it from the widget, even when the drag is
    // refused.
    if (!drop->mimeData() || !drop->mimeData()->hasUrls())
        return false;
    // Copy is preferred to link. A source that offers neither is refused below.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (drop->possibleActions() & action) {
            drop->setDropAction(action);
            drop->accept();
            return true;
        }
    }
    drop->ignore();
    return true;
}

} // namespace

std::optional<QString> FileDrop::localFile(const QUrl& address)
{
    if (!address.isLocalFile())
        return std::nullopt;
    const QString host = address.host();
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0 &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // With a host, the path would come back as a network share's, "//host/...".
    QUrl here = address;
    here.setHost(QString());
    return here.toLocalFile();
}

void FileDrop::watch(QWidget* widget)
{
    // Without this the widget gets no drag events to filter.
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return takeAsCopy(static_cast<QDropEvent*>(event));
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!takeAsCopy(drop))
            break;
        // takeAsCopy also returns true for a refused drop, so acceptance is checked separately.
        // The addresses are copied because the queued call runs after the event and its mime data
        // may be gone.
        if (drop->isAccepted()) {
            const QList<QUrl> addresses = drop->mimeData()->urls();
            QMetaObject::invokeMethod(
                this, [this, addresses] { emit dropped(addresses); }, Qt::QueuedConnection);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
