// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The shared open-file dialog `Comm`: one object for the whole run that keeps
// its title, filter, cancel flag and last file name between uses. Only how it
// is shown differs from one platform (or test) to another.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    void setDialogTitle(const QString& title) { m_title = title; }
    QString dialogTitle() const { return m_title; }

    // "description|patterns|description|patterns...", patterns separated by ";".
    // Patterns match regardless of letter case.
    void setFilter(const QString& filter) { m_filter = filter; }
    QString filter() const { return m_filter; }

    // When set, a cancel is reported by showOpen as a failure.
    void setCancelError(bool cancelIsFailure) { m_cancelError = cancelIsFailure; }
    bool cancelError() const { return m_cancelError; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // True when the user chose a file, whose full path is then fileName().
    // A cancel returns false and leaves fileName() as it was.
    virtual bool showOpen() = 0;

private:
    QString m_title;
    QString m_filter;
    bool m_cancelError = false;
    QString m_fileName;
};
