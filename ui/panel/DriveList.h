// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QHash>

// The drives a user saves to: "/" and the mounted volumes that hold files (not
// the kernel's pseudo file systems), each shown with its volume name. It also
// remembers the directory last shown on each drive during this run.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    struct Drive {
        QString rootPath;
        QString name; // the volume's label, may be empty
    };

    explicit DriveList(QWidget* parent = nullptr);

    // Replaces the list; the mounted volumes by default.
    void setDrives(const QList<Drive>& drives);
    static QList<Drive> mountedDrives();

    // Whether a volume mounted at `rootPath` with `fileSystemType` is one a user
    // keeps documents on.
    static bool isUserVolume(const QString& rootPath, const QByteArray& fileSystemType);

    QString rootPath(int index) const;

    // The drive holding `path`: the one with the longest root that contains it.
    int driveIndexOf(const QString& path) const;

    void rememberDirectory(const QString& path);
    // The directory last shown on that drive, or its root.
    QString directoryToShow(int index) const;

    // While the list is hidden the rows of its pop-up are too, so that
    // assistive technologies do not read them as showing.
    void setVisible(bool visible) override;
    // The pop-up's list has a current row, which assistive technologies take
    // for the focused object, only while it is open.
    void hidePopup() override;

private:
    void showRows(bool shown);
    void leaveNoCurrentRow();

    QHash<QString, QString> m_lastDirectory; // drive root -> directory
};
