#pragma once

#include <QString>

// The shared open-file dialog `Comm`: one object for the whole run that keeps
// its title, filter, cancel flag and last file name between uses.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    virtual void setDialogTitle(const QString& title) = 0;
    virtual QString dialogTitle() const = 0;

    // "description|patterns|description|patterns...", patterns separated by ";".
    // Patterns match regardless of letter case.
    virtual void setFilter(const QString& filter) = 0;
    virtual QString filter() const = 0;

    // When set, a cancel is reported by showOpen as a failure.
    virtual void setCancelError(bool cancelIsFailure) = 0;
    virtual bool cancelError() const = 0;

    // True when the user chose a file, whose full path is then fileName().
    // A cancel returns false and leaves fileName() as it was.
    virtual bool showOpen() = 0;
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& fileName) = 0;
};
