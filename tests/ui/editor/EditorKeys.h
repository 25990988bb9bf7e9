// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModalDriver.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>

#include <vector>

// The keys a user edits with, each with a short name, so that a sequence of
// them reads and prints as a line: "C-Home End Enter 'x S-Left Del".
namespace EditorKeys {

enum class Key {
    Type,   // the character of the action, as a key
    Commit, // the character of the action, from an input method
    Enter,
    ShiftEnter,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    ShiftLeft,
    ShiftRight,
    ShiftUp,
    ShiftDown,
    Home,
    End,
    ShiftHome,
    ShiftEnd,
    CtrlHome,
    CtrlEnd,
    Cut,
    Copy,
    Paste,
    Undo,
    Redo,
    MenuCut,    // Cut in the editor's context menu
    MenuDelete, // Delete in the editor's context menu
    Tab,
    CtrlBackspace,
    CtrlDelete,
    DoubleClick, // on the cursor
    ShiftClick,  // at a point of the text's area
};

struct Action {
    Key key = Key::Type;
    // Type and Commit: the text of the key, one character (two halves of a
    // surrogate pair for one outside the BMP).
    QString text;
    // ShiftClick: where, in thousandths of the width and height of the area.
    QPoint at;
};

// Each key with its name and how it is pressed: a key with modifiers, a
// standard key of the platform, or an entry of the context menu.
struct Named {
    const char* name;
    Key key;
    Qt::Key qtKey = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = {};
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    const char* menuEntry = nullptr;
};

constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

inline const Named Names[] = {
    {"Enter", Key::Enter, Qt::Key_Return},
    {"S-Enter", Key::ShiftEnter, Qt::Key_Return, Shift},
    {"Bksp", Key::Backspace, Qt::Key_Backspace},
    {"Del", Key::Delete, Qt::Key_Delete},
    {"Left", Key::Left, Qt::Key_Left},
    {"Right", Key::Right, Qt::Key_Right},
    {"Up", Key::Up, Qt::Key_Up},
    {"Down", Key::Down, Qt::Key_Down},
    {"S-Left", Key::ShiftLeft, Qt::Key_Left, Shift},
    {"S-Right", Key::ShiftRight, Qt::Key_Right, Shift},
    {"S-Up", Key::ShiftUp, Qt::Key_Up, Shift},
    {"S-Down", Key::ShiftDown, Qt::Key_Down, Shift},
    {"Home", Key::Home, Qt::Key_Home},
    {"End", Key::End, Qt::Key_End},
    {"S-Home", Key::ShiftHome, Qt::Key_Home, Shift},
    {"S-End", Key::ShiftEnd, Qt::Key_End, Shift},
    {"C-Home", Key::CtrlHome, Qt::Key_Home, Ctrl},
    {"C-End", Key::CtrlEnd, Qt::Key_End, Ctrl},
    {"Cut", Key::Cut, Qt::Key_unknown, {}, QKeySequence::Cut},
    {"Copy", Key::Copy, Qt::Key_unknown, {}, QKeySequence::Copy},
    {"Paste", Key::Paste, Qt::Key_unknown, {}, QKeySequence::Paste},
    {"Undo", Key::Undo, Qt::Key_unknown, {}, QKeySequence::Undo},
    {"Redo", Key::Redo, Qt::Key_unknown, {}, QKeySequence::Redo},
    {"MenuCut", Key::MenuCut, Qt::Key_unknown, {}, QKeySequence::UnknownKey, "edit-cut"},
    {"MenuDelete", Key::MenuDelete, Qt::Key_unknown, {}, QKeySequence::UnknownKey, "edit-delete"},
    {"Tab", Key::Tab, Qt::Key_Tab},
    {"C-Bksp", Key::CtrlBackspace, Qt::Key_unknown, {}, QKeySequence::DeleteStartOfWord},
    {"C-Del", Key::CtrlDelete, Qt::Key_unknown, {}, QKeySequence::DeleteEndOfWord},
    {"DClick", Key::DoubleClick},
    {"S-Click", Key::ShiftClick},
};

// A character as a name shows it: printable ASCII as itself, others as \uXXXX.
inline QString shown(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() > 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return out;
}

inline QString nameOf(const Action& action)
{
    if (action.key == Key::Type)
        return QStringLiteral("'") + shown(action.text);
    if (action.key == Key::Commit)
        return QStringLiteral("~") + shown(action.text);
    if (action.key == Key::ShiftClick)
        return QStringLiteral("S-Click@%1,%2").arg(action.at.x()).arg(action.at.y());
    for (const Named& named : Names)
        if (named.key == action.key)
            return QLatin1String(named.name);
    return QStringLiteral("?");
}

inline QString namesOf(const std::vector<Action>& actions)
{
    QStringList names;
    for (const Action& action : actions)
        names.append(nameOf(action));
    return names.join(u' ');
}

// "'x" types x, "~x" commits it from an input method ("'\\u00e9" for a
// character written by its code), "S-Click@500,250" shift-clicks in the
// middle of the area's width, a quarter down; every other word is a name above.
inline std::vector<Action> parse(const QString& line)
{
    std::vector<Action> actions;
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
        if ((word.startsWith(u'\'') || word.startsWith(u'~')) && word.size() >= 2) {
            QString text = word.mid(1);
            if (text.startsWith(QLatin1String("\\u"))) {
                QString decoded;
                for (const QString& code : text.split(QLatin1String("\\u"), Qt::SkipEmptyParts))
                    decoded += QChar(char16_t(code.toUShort(nullptr, 16)));
                text = decoded;
            }
            actions.push_back({word[0] == u'~' ? Key::Commit : Key::Type, text, {}});
            continue;
        }
        if (word.startsWith(QLatin1String("S-Click@"))) {
            const QStringList xy = word.mid(8).split(u',');
            actions.push_back(
                {Key::ShiftClick, {}, QPoint(xy.value(0).toInt(), xy.value(1).toInt())});
            continue;
        }
        bool found = false;
        for (const Named& named : Names) {
            if (word == QLatin1String(named.name)) {
                actions.push_back({named.key, {}, {}});
                found = true;
            }
        }
        if (!found)
            qFatal("unknown key name %s", qPrintable(word));
    }
    return actions;
}

// Triggers the entry of the editor's context menu named `name`, as a right
// click on the cursor and a click on the entry would.
inline void chooseFromMenu(QPlainTextEdit* editor, const QString& name)
{
    const QPoint at = editor->cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        qFatal("the editor showed no context menu");
    for (QAction* action : menu->actions())
        if (action->objectName() == name && action->isEnabled())
            action->trigger();
    menu->close();
}

inline void press(QPlainTextEdit* editor, const Action& action)
{
    if (action.key == Key::Type) {
        // One key, whatever its text holds.
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, action.text, Qt::NoModifier);
        return;
    }
    if (action.key == Key::Commit) {
        QInputMethodEvent commit;
        commit.setCommitString(action.text);
        QApplication::sendEvent(editor, &commit);
        return;
    }
    if (action.key == Key::DoubleClick) {
        editor->ensureCursorVisible();
        QTest::mouseDClick(editor->viewport(), Qt::LeftButton, {}, editor->cursorRect().center());
        return;
    }
    if (action.key == Key::ShiftClick) {
        const QSize area = editor->viewport()->size();
        const QPoint at(area.width() * action.at.x() / 1000, area.height() * action.at.y() / 1000);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
        return;
    }
    for (const Named& named : Names) {
        if (named.key != action.key)
            continue;
        if (named.menuEntry) {
            chooseFromMenu(editor, QLatin1String(named.menuEntry));
        } else if (named.standard != QKeySequence::UnknownKey) {
            const QKeyCombination combination =
                QKeySequence::keyBindings(named.standard).front()[0];
            QTest::keyClick(editor, combination.key(), combination.keyboardModifiers());
        } else {
            QTest::keyClick(editor, named.qtKey, named.modifiers);
        }
    }
}

} // namespace EditorKeys
