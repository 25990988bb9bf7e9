// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clorvane.h"
#include "FileBytes.h"
#include "Module1.h"
#include "panel/DirectoryList.h"
#include "panel/DriveList.h"
#include "TempDir.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets GoogleTest print Qt strings as text in its failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The real main window, shown offscreen, with its password store in a private
// temporary directory, and helpers for the files and directories beside it.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { openWindow(); }

    void openWindow()
    {
        window = std::make_unique<Clorvane>(temp.storePath());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The save panel is filled just after the window's first paint.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->directoryPath().isEmpty(); }))
            << "the save panel was never filled";
    }

    template <typename Control> Control* control(const char* name) const
    {
        auto* found = window->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* entry(const char* name) const { return control<QAction>(name); }
    // The window's text with each line break written as "\n"; the editor gives
    // them back as paragraph or line separators.
    QString editorTextWithNewlines() const
    {
        QString text = window->editorText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }
    DirectoryList* dir1() const { return control<DirectoryList>("Dir1"); }
    DriveList* drive1() const { return control<DriveList>("Drive1"); }
    QLineEdit* text2() const { return control<QLineEdit>("Text2"); }

    // Clicks an item of Dir1 as a user would: scrolled into sight first; a
    // double click is a press and release followed by the double-click event.
    void clickDirectory(QTreeWidgetItem* item, bool twice) const
    {
        dir1()->scrollToItem(item);
        const QPoint at = dir1()->visualItemRect(item).center();
        ASSERT_TRUE(dir1()->viewport()->rect().contains(at)) << "not in sight";
        QTest::mouseClick(dir1()->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(dir1()->viewport(), Qt::LeftButton, {}, at);
    }
    QTreeWidgetItem* directoryItem(const QString& path) const
    {
        for (QTreeWidgetItem* item : dir1()->items())
            if (DirectoryList::pathOf(item) == path)
                return item;
        return nullptr;
    }

    QList<QWidget*> panelControls() const
    {
        return {control<QWidget>("Drive1"), control<QWidget>("Dir1"), control<QWidget>("Text2"),
                control<QWidget>("Command1"), control<QWidget>("Label2")};
    }
    bool inSight(const QWidget* w) const
    {
        return window->centralWidget()->rect().contains(w->geometry());
    }
    bool outOfSight(const QWidget* w) const
    {
        return w->geometry().top() >= window->centralWidget()->height();
    }

    QString path(const QString& relative) const { return temp.file(relative); }
    QString makeDir(const QString& relative) const
    {
        EXPECT_TRUE(QDir(temp.path()).mkpath(relative)) << relative.toStdString();
        return QDir(temp.path()).absoluteFilePath(relative);
    }

    TempDir temp;
    std::unique_ptr<Clorvane> window;
};
