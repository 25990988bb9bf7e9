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

#include <optional>
#include <utility>
#include <vector>

// The keys a user edits with, each with a short name, so that a sequence of
// them reads and prints as a line: "C-Home End Enter 'x S-Left Del".
namespace EditorKeys {

// One value for each editing step press() can replay. Type and Commit take their character from
// the Action; the others need none. A new value needs a case in press() and a row in Names:
// without the row nameOf() prints "?" and parse() cannot read it.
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
};

// `character` counts only for Type and Commit; parse() leaves it null for every other key.
struct Action {
    Key key = Key::Type;
    QChar character;
};

struct Named {
    const char* name;
    Key key;
};

// Read both ways: nameOf() searches by key and stops at the first row, parse() searches by name
// and goes through every row, so a name listed twice would add two actions. A name must hold no
// space, since parse() splits there.
inline constexpr Named Names[] = {
    {"Enter", Key::Enter},
    {"S-Enter", Key::ShiftEnter},
    {"Bksp", Key::Backspace},
    {"Del", Key::Delete},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"S-Left", Key::ShiftLeft},
    {"S-Right", Key::ShiftRight},
    {"S-Up", Key::ShiftUp},
    {"S-Down", Key::ShiftDown},
    {"Home", Key::Home},
    {"End", Key::End},
    {"S-Home", Key::ShiftHome},
    {"S-End", Key::ShiftEnd},
    {"C-Home", Key::CtrlHome},
    {"C-End", Key::CtrlEnd},
    {"Cut", Key::Cut},
    {"Copy", Key::Copy},
    {"Paste", Key::Paste},
    {"Undo", Key::Undo},
    {"Redo", Key::Redo},
    {"MenuCut", Key::MenuCut},
    {"MenuDelete", Key::MenuDelete},
};

// The reverse of parse() for one action: {Type, x} gives "'x", {Commit, x} gives "~x", and
// {CtrlHome} gives "C-Home".
inline QString nameOf(const Action& action)
{
    if (action.key == Key::Type)
        return QStringLiteral("'") + action.character;
    if (action.key == Key::Commit)
        return QStringLiteral("~") + action.character;
    for (const Named& named : Names)
        if (named.key == action.key)
            return QLatin1String(named.name);
    // Reached only by a key that has no row in Names.
    return QStringLiteral("?");
}

// Joins with one space, the separator parse() splits on, so a sequence printed by a failing test
// can be pasted back as its input. No actions give an empty string.
inline QString namesOf(const std::vector<Action>& actions)
{
    QStringList names;
    for (const Action& action : actions)
        names.append(nameOf(action));
    return names.join(u' ');
}

// "'x" types x, "~x" commits it from an input method; every other word is a
// name above.
inline std::vector<Action> parse(const QString& line)
{
    std::vector<Action> actions;
    // Leading, trailing and repeated spaces add nothing, and an empty line gives no actions. A
    // space therefore cannot be the character of a Type or Commit written this way.
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
        // The mark and exactly one UTF-16 unit. A lone "'" or a longer "'ab" falls through to the
        // names and ends in qFatal.
        if ((word.startsWith(u'\'') || word.startsWith(u'~')) && word.size() == 2) {
            actions.push_back({word[0] == u'~' ? Key::Commit : Key::Type, word[1]});
            continue;
        }
        bool found = false;
        // The comparison is exact, case included: "Del" is found, "del" is not.
        for (const Named& named : Names) {
            if (word == QLatin1String(named.name)) {
                actions.push_back({named.key, {}});
                found = true;
            }
        }
        // Stops the program rather than skipping the word, since a sequence with a step missing
        // would test something else.
        if (!found)
            qFatal("unknown key name %s", qPrintable(word));
    }
    return actions;
}

// Presses the first key combination of the first binding the platform has for `standard`, so the
// test follows the platform's shortcuts instead of fixing Ctrl+X and the like. The platform must
// have at least one binding: front() is not valid on an empty list.
inline void pressStandard(QWidget* editor, QKeySequence::StandardKey standard)
{
    const QKeyCombination combination = QKeySequence::keyBindings(standard).front()[0];
    QTest::keyClick(editor, combination.key(), combination.keyboardModifiers());
}

// Triggers the entry of the editor's context menu named `name`, as a right
// click on the cursor and a click on the entry would.
inline void chooseFromMenu(QPlainTextEdit* editor, const QString& name)
{
    // cursorRect() is in viewport coordinates, which is why the viewport maps the point to the
    // screen and receives the event.
    const QPoint at = editor->cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
    // sendEvent() delivers before it returns, and no event loop runs before the popup is looked
    // up: the editor must open its menu while handling this event, and without waiting for it to
    // close.
    QApplication::sendEvent(editor->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        qFatal("the editor showed no context menu");
    // Matches the object name, not the visible text, so the language of the menu does not matter.
    // A disabled entry does nothing, as when a user clicks it.
    for (QAction* action : menu->actions())
        if (action->objectName() == name && action->isEnabled())
            action->trigger();
    // trigger() from code leaves the menu open, and it would still be the active popup at the next
    // step.
    menu->close();
}

// Replays one action on `editor`, which gets the events directly. To replay a whole line, pass it
// to parse() and hand over the actions in order.
inline void press(QPlainTextEdit* editor, const Action& action)
{
    const auto click = [editor](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(editor, key, modifiers);
    };
    // There is no default, so a compiler that checks switches over enums can report a Key without
    // a case.
    switch (action.key) {
    case Key::Type:
        ModalDriver::typeText(editor, QString(action.character));
        break;
    case Key::Commit: {
        // The character arrives as committed text with no key press, so code in the editor that
        // watches key events does not see it.
        QInputMethodEvent commit;
        commit.setCommitString(QString(action.character));
        QApplication::sendEvent(editor, &commit);
        break;
    }
    case Key::Enter:
        click(Qt::Key_Return);
        break;
    case Key::ShiftEnter:
        click(Qt::Key_Return, Qt::ShiftModifier);
        break;
    case Key::Backspace:
        click(Qt::Key_Backspace);
        break;
    case Key::Delete:
        click(Qt::Key_Delete);
        break;
    case Key::Left:
        click(Qt::Key_Left);
        break;
    case Key::Right:
        click(Qt::Key_Right);
        break;
    case Key::Up:
        click(Qt::Key_Up);
        break;
    case Key::Down:
        click(Qt::Key_Down);
        break;
    case Key::ShiftLeft:
        click(Qt::Key_Left, Qt::ShiftModifier);
        break;
    case Key::ShiftRight:
        click(Qt::Key_Right, Qt::ShiftModifier);
        break;
    case Key::ShiftUp:
        click(Qt::Key_Up, Qt::ShiftModifier);
        break;
    case Key::ShiftDown:
        click(Qt::Key_Down, Qt::ShiftModifier);
        break;
    case Key::Home:
        click(Qt::Key_Home);
        break;
    case Key::End:
        click(Qt::Key_End);
        break;
    case Key::ShiftHome:
        click(Qt::Key_Home, Qt::ShiftModifier);
        break;
    case Key::ShiftEnd:
        click(Qt::Key_End, Qt::ShiftModifier);
        break;
    case Key::CtrlHome:
        click(Qt::Key_Home, Qt::ControlModifier);
        break;
    case Key::CtrlEnd:
        click(Qt::Key_End, Qt::ControlModifier);
        break;
    case Key::Cut:
        pressStandard(editor, QKeySequence::Cut);
        break;
    case Key::Copy:
        pressStandard(editor, QKeySequence::Copy);
        break;
    case Key::Paste:
        pressStandard(editor, QKeySequence::Paste);
        break;
    case Key::Undo:
        pressStandard(editor, QKeySequence::Undo);
        break;
    case Key::Redo:
        pressStandard(editor, QKeySequence::Redo);
        break;
    case Key::MenuCut:
        chooseFromMenu(editor, QStringLiteral("edit-cut"));
        break;
    case Key::MenuDelete:
        chooseFromMenu(editor, QStringLiteral("edit-delete"));
        break;
    }
}

} // namespace EditorKeys
