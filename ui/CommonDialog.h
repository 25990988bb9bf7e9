#pragma once

#include "OpenFileDialog.h"

#include <QStringList>

class QWidget;

// The shared open-file dialog `Comm`, shown as Qt's own file dialog (the same on
// every desktop), with its settings kept from one use to the next.
class CommonDialog : public OpenFileDialog {
public:
    explicit CommonDialog(QWidget* parent);

    void setDialogTitle(const QString& title) override { m_title = title; }
    QString dialogTitle() const override { return m_title; }
    void setFilter(const QString& filter) override { m_filter = filter; }
    QString filter() const override { return m_filter; }
    void setCancelError(bool cancelIsFailure) override { m_cancelError = cancelIsFailure; }
    bool cancelError() const override { return m_cancelError; }
    void setFileName(const QString& fileName) override { m_fileName = fileName; }
    QString fileName() const override { return m_fileName; }

    // Opens in the directory of the last file name, or the working directory.
    bool showOpen() override;

    // "Texte|*.txt;*.ini|Tout|*" becomes {"Texte (*.txt *.ini)", "Tout (*)"}; a
    // description without patterns gets "*".
    static QStringList toQtNameFilters(const QString& filter);

private:
    QWidget* m_parent;
    QString m_title;
    QString m_filter;
    bool m_cancelError = false;
    QString m_fileName;
};
