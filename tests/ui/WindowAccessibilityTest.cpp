// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

using WindowAccessibilityTest = WindowFixture;

QAccessibleInterface* accessibleOf(QWidget* widget)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(found, nullptr) << widget->objectName().toStdString();
    return found;
}

TEST_F(WindowAccessibilityTest, EveryControlHasAFrenchNameOfItsOwn)
{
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
        if (e.name) {
            EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(e.name)) << e.control;
        }
        EXPECT_EQ(control->role(), e.role) << e.control;
        EXPECT_FALSE(control->state().invisible) << e.control;
        if (std::string_view(e.control) != "Label1") {
            EXPECT_FALSE(control->text(QAccessible::Description).isEmpty()) << e.control;
        }
    }
    // Qt names a combo box on Linux by its current item, and by the label that
    // it is the buddy of.
    QAccessibleInterface* drives = accessibleOf(drive1());
    ASSERT_NE(drives, nullptr);
    QStringList labels;
    for (const auto& [label, relation] : drives->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    EXPECT_EQ(labels, QStringList{QStringLiteral("Lecteur")});
    EXPECT_EQ(drives->text(QAccessible::Value), drive1()->currentText());
    QAccessibleTableInterface* tree = accessibleOf(dir1())->tableInterface();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->columnDescription(0), QStringLiteral("Dossier"));
}

TEST_F(WindowAccessibilityTest, HiddenPanelIsNotAnnouncedAsShowing)
{
    for (QWidget* w : panelControls()) {
        QAccessibleInterface* control = accessibleOf(w);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->state().invisible) << w->objectName().toStdString();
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
    const int hiddenHeight = window->height();
    entry("mnuenreg")->trigger();
    QAccessibleInterface* masquer = accessibleOf(control<QWidget>("Label2"));
    ASSERT_NE(masquer, nullptr);
    QAccessibleActionInterface* actions = masquer->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << actions->actionNames().join(QLatin1Char(',')).toStdString();

    actions->doAction(QAccessibleActionInterface::pressAction());

    EXPECT_EQ(window->height(), hiddenHeight);
    EXPECT_FALSE(control<QWidget>("Label2")->isVisible());
}

} // namespace
