// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>

#include <functional>
#include <utility>

namespace {

using WindowAccessibilityTest = WindowFixture;

// Uses an expectation because googletest's assertions only work in functions that return void. A
// null result is still handed back, so a caller that goes on to use it should assert first.
QAccessibleInterface* accessibleOf(QWidget* widget)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(found, nullptr) << widget->objectName().toStdString();
    return found;
}

TEST_F(WindowAccessibilityTest, EveryControlHasAFrenchNameOfItsOwn)
{
    // Opens the panel; until then its controls are reported as invisible and the state check below
    // would fail.
    entry("mnuenreg")->trigger();
    struct Expected {
        const char* control;
        const char* name; // nullptr: named by a label, below
        QAccessible::Role role;
    };
    const Expected expected[] = {
        {"Label1", "Entrer Votre Texte Içi :", QAccessible::StaticText},
        {"Text1", "Texte du document", QAccessible::EditableText},
        {"Drive1", nullptr, QAccessible::ComboBox},
        {"Dir1", "Dossier", QAccessible::Tree},
        {"Text2", "Nom du fichier", QAccessible::EditableText},
        {"Command1", "Enregistrer", QAccessible::Button},
        {"Label2", "Masquer", QAccessible::Button},
    };
    for (const Expected& e : expected) {
        QAccessibleInterface* control = accessibleOf(this->control<QWidget>(e.control));
        ASSERT_NE(control, nullptr);
        // Drive1 is the entry without a name; its naming is checked through its label after the
        // loop.
        if (e.name) {
            EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(e.name)) << e.control;
        }
        EXPECT_EQ(control->role(), e.role) << e.control;
        EXPECT_FALSE(control->state().invisible) << e.control;
        // Label1 is the one control here that may go without a description.
        if (std::string_view(e.control) != "Label1") {
            EXPECT_FALSE(control->text(QAccessible::Description).isEmpty()) << e.control;
        }
    }
    // Qt names a combo box on Linux by its current item, and by the label that
    // it is the buddy of.
    QAccessibleInterface* drives = accessibleOf(drive1());
    ASSERT_NE(drives, nullptr);
    QStringList labels;
    // Each relation is a pair of the related object and the kind of relation. Comparing the whole
    // list also fails if a second label claims the drive list.
    for (const auto& [label, relation] : drives->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    EXPECT_EQ(labels, QStringList{QStringLiteral("Lecteur")});
    EXPECT_EQ(drives->text(QAccessible::Value), drive1()->currentText());
    QAccessibleTableInterface* tree = accessibleOf(dir1())->tableInterface();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->columnDescription(0), QStringLiteral("Dossier"));
}

// Checks both sides of the menu entry: the same controls are invisible before it is triggered, and
// visible and focusable after.
TEST_F(WindowAccessibilityTest, HiddenPanelIsNotAnnouncedAsShowing)
{
    for (QWidget* w : panelControls()) {
        QAccessibleInterface* control = accessibleOf(w);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->state().invisible) << w->objectName().toStdString();
        // A hidden control may still call itself focusable; this fails only if it is also visible.
        EXPECT_FALSE(control->state().focusable && w->isVisible());
    }
    entry("mnuenreg")->trigger();
    for (QWidget* w : panelControls()) {
        EXPECT_FALSE(accessibleOf(w)->state().invisible) << w->objectName().toStdString();
        EXPECT_TRUE(accessibleOf(w)->state().focusable) << w->objectName().toStdString();
    }
}

TEST_F(WindowAccessibilityTest, MasquerOffersAPressActionThatHidesThePanel)
{
    // Taken before the panel opens, as the window must return to exactly this height once the
    // panel is hidden.
    const int hiddenHeight = window->height();
    entry("mnuenreg")->trigger();
    QAccessibleInterface* masquer = accessibleOf(control<QWidget>("Label2"));
    ASSERT_NE(masquer, nullptr);
    QAccessibleActionInterface* actions = masquer->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << actions->actionNames().join(QLatin1Char(',')).toStdString();

    // Goes through the accessibility interface, as a screen reader would, with no mouse or key
    // event from the test.
    actions->doAction(QAccessibleActionInterface::pressAction());

    EXPECT_EQ(window->height(), hiddenHeight);
    EXPECT_FALSE(control<QWidget>("Label2")->isVisible());
}

// Every object a screen reader can reach under `root`, `root` included.
QList<QAccessibleInterface*> descendants(QAccessibleInterface* root)
{
    QList<QAccessibleInterface*> all{root};
    // The list grows while it is walked, so one pass reaches every level: children are appended
    // behind the objects still to be visited. It goes by index because append() may move the
    // storage and would invalidate an iterator. The root stays at position 0, which lets callers
    // drop it with mid(1).
    for (qsizetype i = 0; i < all.size(); ++i) {
        QAccessibleInterface* at = all.at(i);
        for (int c = 0; c < at->childCount(); ++c)
            if (QAccessibleInterface* child = at->child(c))
                all.append(child);
    }
    return all;
}

// Gives "Text1:Texte du document" for the editor, so that two objects with the same name can be
// told apart. An object with no QObject behind it, as interfaces for parts of a widget may be,
// gives its name alone.
QString nameOf(QAccessibleInterface* object)
{
    const QString name = object->text(QAccessible::Name);
    return object->object() ? object->object()->objectName() + QLatin1Char(':') + name : name;
}

QStringList focusedIn(QAccessibleInterface* root)
{
    QStringList focused;
    for (QAccessibleInterface* object : descendants(root))
        if (object->state().focused)
            focused.append(nameOf(object));
    return focused;
}

// The rows of the folder list and of the drive list (its closed pop-up's
// list included) are out of a screen reader's sight with the panel.
TEST_F(WindowAccessibilityTest, TheHiddenPanelsRowsAreNeitherShowingNorFocused)
{
    for (QWidget* list : {static_cast<QWidget*>(dir1()), static_cast<QWidget*>(drive1())}) {
        SCOPED_TRACE(list->objectName().toStdString());
        const auto shownRows = [list] {
            QStringList shown;
            for (QAccessibleInterface* row : descendants(accessibleOf(list)).mid(1))
                if (!row->state().invisible || row->state().focused)
                    shown.append(nameOf(row));
            return shown;
        };
        EXPECT_EQ(shownRows(), QStringList());
        entry("mnuenreg")->trigger();
        EXPECT_FALSE(shownRows().isEmpty()) << "in sight, the rows are there to be read";
        control<QWidget>("Label2")->setFocus();
        QTest::keyClick(control<QWidget>("Label2"), Qt::Key_Space);
        ASSERT_FALSE(list->isVisible());
        EXPECT_EQ(shownRows(), QStringList());
    }
}

// One object has the focus, the one that takes the keys: the editor, or the
// folder list's current row while the list has the focus, never both.
TEST_F(WindowAccessibilityTest, OnlyTheControlThatTakesTheKeysIsFocused)
{
    entry("mnuenreg")->trigger();
    window->activateWindow();
    // A widget has the focus only in the active window, so the focus checks would be meaningless
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QAccessibleInterface* root = accessibleOf(window.get());
    auto* editor = control<QWidget>("Text1");
    editor->setFocus();
    EXPECT_EQ(focusedIn(root), QStringList{nameOf(accessibleOf(editor))});

    dir1()->setFocus(Qt::TabFocusReason);
    const QStringList inList = focusedIn(root);
    // Only the absence of the editor is checked in the full list, which may hold more than the
    // row. The rows are then compared exactly, without the list itself.
    EXPECT_FALSE(inList.contains(nameOf(accessibleOf(editor))));
    QStringList rows;
    for (QAccessibleInterface* row : descendants(accessibleOf(dir1())).mid(1))
        if (row->state().focused)
            rows.append(row->text(QAccessible::Name));
    EXPECT_EQ(rows, QStringList{dir1()->currentItem()->text(0)}) << inList.join(u'|').toStdString();

    editor->setFocus();
    EXPECT_EQ(focusedIn(root), QStringList{nameOf(accessibleOf(editor))});
}

// How the focus moves, as the focus events tell it: one change for each move,
// to the control the keys go to, and no row of the folder list that claims the
// focus before the list itself has it.
class FocusChanges : public WindowFixture {
protected:
    // The filter goes in last, so that opening the panel and placing the focus in the editor are
    // not recorded as moves.
    void SetUp() override
    {
        WindowFixture::SetUp();
        entry("mnuenreg")->trigger();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        control<QWidget>("Text1")->setFocus();
        qApp->installEventFilter(&m_focusIns);
    }
    void TearDown() override
    {
        // Removed before the base class takes the window down, so focus events from that are not
        // recorded.
        qApp->removeEventFilter(&m_focusIns);
        WindowFixture::TearDown();
    }

    // The widgets that got the focus since the last look, in order.
    QStringList focusIns() { return std::exchange(m_focusIns.names, {}); }
    QStringList focusedRows() const
    {
        QStringList rows;
        for (QAccessibleInterface* row : descendants(accessibleOf(dir1())).mid(1))
            if (row->state().focused)
                rows.append(row->text(QAccessible::Name));
        return rows;
    }

private:
    struct FocusIns : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The filter sits on the application and sees the events of all its objects. Windows
            // also get FocusIn, so without the widget test one move could be counted twice.
            if (event->type() == QEvent::FocusIn && watched->isWidgetType())
                names.append(watched->objectName());
            // The event goes on to its receiver; the filter only watches.
            return false;
        }
        QStringList names;
    } m_focusIns;
};

// Each call to focusIns() empties the record, so each expectation covers just the key press before
// it. One name in the list means that the focus went there directly.
TEST_F(FocusChanges, EnteringThePanelFocusesTheDriveListAloneAndTheFolderRowOnlyWithItsList)
{
    // Ctrl+Tab is used since a QPlainTextEdit by default takes a plain Tab as text.
    QTest::keyClick(control<QWidget>("Text1"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(focusIns(), QStringList{QStringLiteral("Drive1")});
    EXPECT_EQ(focusedRows(), QStringList());
    QTest::keyClick(drive1(), Qt::Key_Tab);
    EXPECT_EQ(focusIns(), QStringList{QStringLiteral("Dir1")});
    ASSERT_NE(dir1()->currentItem(), nullptr) << "the keys move from the highlighted folder";
    EXPECT_EQ(focusedRows(), QStringList{dir1()->currentItem()->text(0)});
    QTest::keyClick(dir1(), Qt::Key_Tab);
    EXPECT_EQ(focusIns(), QStringList{QStringLiteral("Text2")});
    EXPECT_EQ(focusedRows(), QStringList());
    // Losing the focus must not clear the selection: the two states are separate.
    EXPECT_FALSE(dir1()->selectedItems().isEmpty()) << "the highlighted folder stays chosen";
}

// Hiding a focused widget makes Qt pass the focus to another one, which may be in the panel too.
// Each such stop would appear in the record before "Text1", so the list of one name proves that
// there was none.
TEST_F(FocusChanges, APanelHiddenWithTheFocusInsideHandsItStraightToTheEditor)
{
    const char* starts[] = {"Drive1", "Dir1", "Text2", "Command1", "Label2"};
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        // Each round opens the panel again, as the one before ended by hiding it.
        entry("mnuenreg")->trigger();
        control<QWidget>(start)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control<QWidget>(start)->hasFocus());
        // Throws away what opening the panel and focusing the start control recorded.
        focusIns();
        QTest::keyClick(control<QWidget>(start), Qt::Key_Escape);
        ASSERT_FALSE(dir1()->isVisible());
        EXPECT_EQ(focusIns(), QStringList{QStringLiteral("Text1")});
    }
}

// A list's current row is what a screen reader is told has the focus: the
// accessibility bridge announces each new one as a focus event, for a row of
// a hidden list as one for the list's hidden header. So no row of the folder
// list is made current while the list lacks the focus, nor one of the drive
// list's pop-up while it is closed: not at start-up, not when the panel is
// shown (the folders listed again), hidden, or shown again.
class QuietRows : public WindowFixture {
protected:
    void SetUp() override {}
    // Every row made current without the keys, as "list:row".
    void watch(QAbstractItemView* view, std::function<bool()> hasTheKeys)
    {
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         [this, view, hasTheKeys](const QModelIndex& current) {
                             if (current.isValid() && !hasTheKeys())
                                 m_stray.append(view->objectName() + QLatin1Char(':') +
                                                current.data().toString());
                         });
    }
    QStringList stray() { return std::exchange(m_stray, {}); }

private:
    QStringList m_stray;
};

TEST_F(QuietRows, NoRowIsMadeCurrentWhileItsListLacksTheKeys)
{
    window = std::make_unique<Clorvane>(temp.storePath());
    DirectoryList* folders = dir1();
    DriveList* drives = drive1();
    drives->view()->setObjectName(QStringLiteral("Drive1.popup"));
    watch(folders, [folders] { return folders->hasFocus(); });
    watch(drives->view(), [drives] { return drives->view()->isVisible(); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->directoryPath().isEmpty(); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(stray(), QStringList()) << "at start-up";

    auto* editor = control<QWidget>("Text1");
    editor->setFocus();
    entry("mnuenreg")->trigger();
    EXPECT_EQ(stray(), QStringList()) << "the panel shown";
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_TRUE(accessibleOf(editor)->state().focused) << "the keys still go to the editor";

    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(drives, Qt::Key_Tab);
    ASSERT_TRUE(folders->hasFocus());
    ASSERT_NE(folders->currentItem(), nullptr) << "with the keys, the list has its current row";
    QTest::keyClick(folders, Qt::Key_Escape);
    ASSERT_FALSE(folders->isVisible());
    entry("mnuenreg")->trigger();
    EXPECT_EQ(stray(), QStringList()) << "hidden from the list, then shown again";
    EXPECT_TRUE(editor->hasFocus());
}

} // namespace
