// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QApplication>
#include <QGuiApplication>

// Redo is Ctrl+Shift+Z on this desktop, and Ctrl+Y as well, as other systems
// have it. Offscreen, Qt's own keys already redo with Ctrl+Y; under weston
// they are the desktop's, where only Ctrl+Shift+Z does, so there this test
// tells whether the editor adds Ctrl+Y.
namespace {

class RedoKeyTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(RedoKeyTest, CtrlYRedoesAsCtrlShiftZDoes)
{
    auto* editor = control<QPlainTextEdit>("Text1");
    editor->setFocus();
    for (const QKeyCombination redo : {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}) {
        SCOPED_TRACE(QKeySequence(redo).toString().toStdString());
        window->setEditorText(QString());
        QTest::keyClicks(editor, QStringLiteral("mot"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(window->editorText(), QString());
        QTest::keyClick(editor, redo.key(), redo.keyboardModifiers());
        EXPECT_EQ(window->editorText(), QStringLiteral("mot"))
            << QGuiApplication::platformName().toStdString();
    }
}

} // namespace
