// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <ctime>
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>

// Loaded into any Qt program started with QT_QPA_GENERIC_PLUGINS=clorvanefirstpaint
// (and this folder's parent on QT_PLUGIN_PATH): once the first widget paint of
// the run is over, prints "first-paint <CLOCK_MONOTONIC nanoseconds>" and ends
// the program. The program itself is not changed in any way.
namespace {

class FirstPaintReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            // Queued, so that the whole window, not only its first widget, has
            // been painted and flushed when the time is taken.
            QTimer::singleShot(0, this, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-paint %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

class FirstPaintPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "FirstPaintPlugin.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        auto* reporter = new FirstPaintReporter;
        QCoreApplication::instance()->installEventFilter(reporter);
        return reporter;
    }
};

#include "FirstPaintPlugin.moc"
