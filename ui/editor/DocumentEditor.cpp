// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DocumentEditor.h"

#include "editor/EditorAccessible.h"
#include "editor/LineEndEditing.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The editor's text can be made larger or smaller than the designed 8 points,
// within sizes a text is still read at.
constexpr int SmallestEditorPoints = 4;
constexpr int LargestEditorPoints = 72;

// The editor takes every attribute of its font from the form but one: every
// character of a document is in a Latin code page, where shaping adds only
// kerning and ligatures, and without it a line of megabytes is laid out in
// about half the time.
QFont editorFont()
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The key right of 9 on the top row, by its number on X11 and Wayland alike
// (the kernel's KEY_0 plus 8): 0 on most keyboards, but "à" unshifted on a
// French AZERTY one, where its 0 needs Shift.
constexpr quint32 TopRowZeroKey = 19;

// Backspace with no modifier but Shift, as the text document takes it.
bool isBackspace(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier);
}

bool overLines(const QTextCursor& cursor)
{
    return cursor.hasSelection() && cursor.document()->findBlock(cursor.selectionStart()) !=
                                        cursor.document()->findBlock(cursor.selectionEnd());
}

// Where a character, or the pair it is half of, starts before `position`, as
// Backspace takes it away: one code point, never a whole cluster.
int codePointBefore(const QTextDocument* document, int position)
{
    const int before = position - 1;
    if (before > 0 && document->characterAt(before).isLowSurrogate() &&
        document->characterAt(before - 1).isHighSurrogate())
        return before - 1;
    return before;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

} // namespace

DocumentEditor::DocumentEditor(QWidget* parent, LongLines longLines)
    : QPlainTextEdit(parent)
    , m_lines(*this, longLines)
{
    EditorAccessible::install();
    setFont(editorFont());
    addZoomKeys();
    viewport()->installEventFilter(this);
    adopt(document());
    // A selection of joins alone holds nothing: it is none, so that a copy,
    // a cut or a key over it does what it does without one.
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (!m_crossing)
            dropSelectionOfJoins();
    });
}

void DocumentEditor::adopt(QTextDocument* document)
{
    if (document != this->document())
        setDocument(document);
    keepChangesToItself();
    connect(document, &QTextDocument::contentsChange, this, &DocumentEditor::contentsChanged,
            Qt::UniqueConnection);
}

void DocumentEditor::dropSelectionOfJoins()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && m_lines.onlyJoinsBetween(cursor.anchor(), cursor.position())) {
        cursor.setPosition(cursor.anchor());
        setTextCursor(cursor);
    }
}

void DocumentEditor::keepChangesToItself()
{
    // The text control tells screen readers of each change in document
    // positions, which count the joins; the editor tells them in offsets
    // instead (contentsChanged). The control connects its report again each
    // time a text is set whole.
    for (QObject* child : children())
        if (child->inherits("QWidgetTextControl"))
            disconnect(document(), &QTextDocument::contentsChange, child, nullptr);
}

void DocumentEditor::addZoomKeys()
{
    auto* zoomIn = new QShortcut(this);
    zoomIn->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QShortcut::activated, this, [this] { zoomBy(1); });
    auto* zoomOut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this);
    connect(zoomOut, &QShortcut::activated, this, [this] { zoomBy(-1); });
    auto* zoomReset = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    connect(zoomReset, &QShortcut::activated, this, &DocumentEditor::resetZoom);
    // Ctrl+0 is also taken by its key, whatever character the keyboard puts
    // on it, from any control of the window (eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
}

bool DocumentEditor::isTopRowZero(QObject* receiver, const QKeyEvent& key) const
{
    if (key.nativeScanCode() != TopRowZeroKey || key.key() == Qt::Key_0 ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && widget->window() == window();
}

void DocumentEditor::zoomBy(int points)
{
    const int size = font().pointSize();
    const int wanted = std::clamp(size + points, SmallestEditorPoints, LargestEditorPoints);
    if (wanted == size)
        return;
    QFont zoomed = font();
    zoomed.setPointSize(wanted);
    setFont(zoomed);
}

void DocumentEditor::resetZoom()
{
    setFont(editorFont());
}

bool DocumentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        isTopRowZero(watched, *static_cast<QKeyEvent*>(event))) {
        resetZoom();
        return true;
    }
    // The wheel over the text, taken before the editor scrolls with it.
    if (event->type() == QEvent::Wheel && watched == viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // A wheel notch is 120 eighths of a degree; touchpads send less at a time.
        m_wheelZoom += wheel->angleDelta().y();
        const int steps = m_wheelZoom / 120;
        m_wheelZoom -= steps * 120;
        zoomBy(steps);
        return true;
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void DocumentEditor::setDocumentText(QString text)
{
    m_lines.setText(std::move(text));
    keepChangesToItself();
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
}

QString DocumentEditor::documentText() const
{
    return m_lines.text();
}

bool DocumentEditor::setDocumentTextInPieces(const DocumentFiles::EditorTextSource& pieces)
{
    // The editor lays out a document it is given whole (a layout object for
    // every paragraph), so the new one is given to it empty and grows in
    // sight; the earlier one is kept aside to be given back.
    QTextDocument* earlier = document();
    const bool joins = m_lines.joins();
    const bool otherLineEnds = m_lines.otherLineEnds();
    auto* built = new QTextDocument(this);
    built->setDocumentLayout(new QPlainTextDocumentLayout(built));
    built->setDefaultFont(earlier->defaultFont());
    built->setDocumentMargin(earlier->documentMargin());
    // The control deletes the document it made itself when it is given another.
    earlier->setParent(this);
    adopt(built);
    const auto giveBack = [&] {
        adopt(earlier);
        m_lines.documentRestored(joins, otherLineEnds);
        delete built;
    };
    bool whole = false;
    try {
        whole = m_lines.setTextInPieces(pieces);
    } catch (...) {
        giveBack();
        throw;
    }
    if (!whole) {
        giveBack();
        return false;
    }
    built->setModified(false);
    delete earlier;
    moveCursor(QTextCursor::Start);
    return true;
}

bool DocumentEditor::documentTextPieces(const DocumentFiles::TextPiece& piece) const
{
    return m_lines.textPieces(piece);
}

qint64 DocumentEditor::documentTextSize() const
{
    return document()->characterCount();
}

void DocumentEditor::contentsChanged(int from, int charsRemoved, int charsAdded)
{
    if (m_editing || !QAccessible::isActive()) {
        m_lines.changedUnseen();
        return;
    }
    const EditorLines::TextChange change = m_lines.changed(from, charsRemoved, charsAdded);
    EditorAccessible::announce(this, change.offset, QString(change.removed, u' '), change.inserted);
}

void DocumentEditor::edit(QTextCursor cursor, const std::function<void(QTextCursor&)>& change)
{
    // Within a drop the change is told with the removal of the text dragged,
    // once the text document's edit block ends.
    const bool told = QAccessible::isActive() && !m_dragged;
    const int startOffset = told ? m_lines.offsetOf(cursor.selectionStart()) : 0;
    const QString removed =
        told ? m_lines.textBetween(startOffset, m_lines.offsetOf(cursor.selectionEnd()))
             : QString();
    {
        const QScopedValueRollback editing(m_editing, true);
        const int from = cursor.selectionStart();
        cursor.beginEditBlock();
        change(cursor);
        m_lines.settle(from, cursor.position());
        cursor.endEditBlock();
    }
    // Within a drop the text document's edit block is still open: it puts
    // its cursor after the text itself, once the paragraphs are laid out.
    if (!m_dragged)
        setTextCursor(cursor);
    if (told) {
        const QString inserted =
            m_lines.textBetween(startOffset, m_lines.offsetOf(cursor.position()));
        EditorAccessible::announce(this, startOffset, removed, inserted);
    }
}

void DocumentEditor::typeOver(QTextCursor cursor, QStringView text)
{
    edit(cursor, [this, text](QTextCursor& at) {
        if (LineEndEditing::insertTyped(at, text))
            m_lines.noteOtherLineEnds();
    });
}

void DocumentEditor::insertFromMimeData(const QMimeData* source)
{
    // Qt pastes plain text as a fragment of paragraphs with formats of their
    // own, which would move the line end of the line pasted into to the end of
    // what was pasted. Typed in instead, each pasted line break is an Enter.
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    edit(textCursor(), [this, &text](QTextCursor& cursor) {
        if (m_dragged) {
            // A text moved within the editor has just been removed, the joined
            // line ending as the text document chose: it ends as a removal
            // leaves it, and is settled with the insertion.
            EditorLines::setLineEnd(m_dragged->from, m_dragged->lineEnd);
            m_lines.settle(m_dragged->from.position(), m_dragged->from.position());
        }
        if (LineEndEditing::insertTyped(cursor, text))
            m_lines.noteOtherLineEnds();
    });
    if (!m_dragged)
        ensureCursorVisible();
}

void DocumentEditor::dropEvent(QDropEvent* event)
{
    // A move within the editor removes the dragged text, then inserts it here.
    const QTextCursor dragged = textCursor();
    if (!isReadOnly() && event->source() == viewport() && event->dropAction() == Qt::MoveAction &&
        dragged.hasSelection())
        m_dragged =
            Dragged{dragged, EditorLines::lineEndOf(document()->findBlock(dragged.selectionEnd()))};
    QPlainTextEdit::dropEvent(event);
    m_dragged.reset();
}

bool DocumentEditor::staysWithinParagraph(const QTextCursor& cursor, qsizetype inserted) const
{
    if (overLines(cursor))
        return false;
    const QTextBlock block = cursor.block();
    const qsizetype length =
        block.length() - 1 - (cursor.selectionEnd() - cursor.selectionStart()) + inserted;
    if (length > m_lines.longLines().longest())
        return false;
    // A piece of a long line left empty goes with its join.
    return length > 0 ||
           !(EditorLines::endsInJoin(block) || EditorLines::endsInJoin(block.previous()));
}

DocumentEditor::KeyAction DocumentEditor::classify(QKeyEvent* event) const
{
    KeyAction action;
    // Redo as Ctrl+Shift+Z does, for users of systems where Ctrl+Y is redo;
    // taken here, as the editor takes its own keys, and not as a shortcut,
    // which needs a window the desktop says is active.
    if (event->keyCombination() == (Qt::CTRL | Qt::Key_Y)) {
        action.kind = KeyKind::Redo;
        return action;
    }
    if (event->matches(QKeySequence::MoveToNextChar) ||
        event->matches(QKeySequence::MoveToPreviousChar) ||
        event->matches(QKeySequence::SelectNextChar) ||
        event->matches(QKeySequence::SelectPreviousChar) ||
        event->matches(QKeySequence::MoveToNextWord) ||
        event->matches(QKeySequence::MoveToPreviousWord) ||
        event->matches(QKeySequence::SelectNextWord) ||
        event->matches(QKeySequence::SelectPreviousWord)) {
        action.kind = KeyKind::Move;
        return action;
    }
    if (isReadOnly())
        return action;
    if (event == QKeySequence::InsertParagraphSeparator) {
        action.kind = KeyKind::Enter;
    } else if (event == QKeySequence::InsertLineSeparator) {
        action.kind = KeyKind::LineBreak;
    } else if (event == QKeySequence::Cut) {
        action.kind = KeyKind::Cut;
    } else if (std::optional<QTextCursor> removal = removalBy(event)) {
        action.kind = KeyKind::Removal;
        action.removal = *removal;
        // Backspace and Delete of one character the text document runs into
        // the step of the removals before; a character with the marks on it,
        // typed apart, it would remove in steps of its own and put back out
        // of order when they run together.
        const int start = removal->selectionStart();
        const int span = removal->selectionEnd() - start;
        const bool oneCharacter =
            span <= 1 || (span == 2 && document()->characterAt(start).isHighSurrogate());
        action.simple = staysWithinParagraph(*removal, 0) &&
                        (textCursor().hasSelection() || oneCharacter ||
                         !(isBackspace(*event) || event == QKeySequence::Delete));
    } else if (typesText(event)) {
        action.kind = KeyKind::Typing;
        action.text = event->text();
        // A mark typed at the start of a piece goes with the character
        // before it, at the end of the piece before.
        const QTextCursor cursor = textCursor();
        const bool startsPiece = cursor.selectionStart() == cursor.block().position() &&
                                 EditorLines::endsInJoin(cursor.block().previous());
        action.simple = !LineEndEditing::needsTyping(action.text) &&
                        !(startsPiece && action.text.front().isMark()) &&
                        staysWithinParagraph(cursor, action.text.size());
    }
    return action;
}

void DocumentEditor::keyPressEvent(QKeyEvent* event)
{
    const KeyAction action = classify(event);
    switch (action.kind) {
    case KeyKind::Redo:
        redo();
        break;
    case KeyKind::Move:
        moveCrossingJoins(event);
        return;
    case KeyKind::Enter:
        edit(textCursor(), LineEndEditing::insertEnter);
        break;
    case KeyKind::LineBreak:
        edit(textCursor(), [this](QTextCursor& cursor) {
            LineEndEditing::insertLineBreak(cursor, LineEnd::Lf);
            m_lines.noteOtherLineEnds();
        });
        break;
    case KeyKind::Cut:
        cutSelection();
        break;
    case KeyKind::Removal:
        if (action.simple) {
            // The text document removes the same characters, and runs a
            // series of removals into one undo step; next to a join the
            // cursor first goes past it.
            QTextCursor cursor = textCursor();
            if (cursor.hasSelection() &&
                m_lines.onlyJoinsBetween(cursor.anchor(), cursor.position()))
                cursor.setPosition(cursor.position()); // it held joins alone
            if (!cursor.hasSelection() && (isBackspace(*event) || event == QKeySequence::Delete))
                cursor.setPosition(isBackspace(*event) ? action.removal.selectionEnd()
                                                       : action.removal.selectionStart());
            setTextCursor(cursor);
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        edit(action.removal, LineEndEditing::removeSelection);
        break;
    case KeyKind::Typing:
        if (action.simple) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        typeOver(textCursor(), action.text);
        break;
    case KeyKind::Other:
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    ensureCursorVisible();
}

void DocumentEditor::moveCrossingJoins(QKeyEvent* event)
{
    // A move that only crossed a join has moved over nothing: it goes on.
    const QScopedValueRollback crossing(m_crossing, true);
    for (int again = 0; again < 64; ++again) {
        const int before = textCursor().position();
        QPlainTextEdit::keyPressEvent(event);
        const int after = textCursor().position();
        if (before == after || !m_lines.onlyJoinsBetween(before, after))
            break;
    }
    m_crossing = false;
    dropSelectionOfJoins();
}

std::optional<QTextCursor> DocumentEditor::removalBy(QKeyEvent* event) const
{
    QTextCursor cursor = textCursor();
    // A selection of joins alone holds nothing.
    if (cursor.hasSelection() && m_lines.onlyJoinsBetween(cursor.anchor(), cursor.position()))
        cursor.setPosition(cursor.position());
    const QTextDocument* doc = document();
    const auto past = [&](QTextCursor::MoveOperation move) {
        if (cursor.hasSelection())
            return cursor;
        // The move is made again while all it took is joins.
        for (int again = 0; again < 64; ++again)
            if (!cursor.movePosition(move, QTextCursor::KeepAnchor) ||
                !m_lines.onlyJoinsBetween(cursor.anchor(), cursor.position()))
                break;
        return cursor;
    };
    if (isBackspace(*event) || event == QKeySequence::Backspace) {
        if (cursor.hasSelection())
            return cursor;
        while (cursor.atBlockStart() && EditorLines::endsInJoin(cursor.block().previous()))
            cursor.setPosition(cursor.position() - 1);
        if (cursor.position() > 0)
            cursor.setPosition(codePointBefore(doc, cursor.position()), QTextCursor::KeepAnchor);
        return cursor;
    }
    if (event == QKeySequence::Delete) {
        if (cursor.hasSelection())
            return cursor;
        while (cursor.atBlockEnd() && EditorLines::endsInJoin(cursor.block()))
            cursor.setPosition(cursor.position() + 1);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        // The marks on the character go with it, in the next piece too.
        while (cursor.atBlockEnd() && EditorLines::endsInJoin(cursor.block()) &&
               EditorLines::startsInsideACharacter(cursor.block().next())) {
            cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
            if (doc->characterAt(cursor.position()).isLowSurrogate())
                cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
            while (!cursor.atBlockEnd() && doc->characterAt(cursor.position()).isMark())
                cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
        }
        return cursor;
    }
    if (event == QKeySequence::DeleteStartOfWord)
        return past(QTextCursor::PreviousWord);
    if (event == QKeySequence::DeleteEndOfWord)
        return past(QTextCursor::NextWord);
    if (event == QKeySequence::DeleteEndOfLine) {
        // As the editor does it: at the end of a line, its line end.
        const QTextBlock block = cursor.block();
        cursor.movePosition(cursor.position() == block.position() + block.length() - 2
                                ? QTextCursor::Right
                                : QTextCursor::EndOfBlock,
                            QTextCursor::KeepAnchor);
        return cursor;
    }
    return std::nullopt;
}

bool DocumentEditor::typesText(const QKeyEvent* event)
{
    // The keys the editor types as text: a printable character, a tab or a
    // formatting character, neither with Ctrl alone nor Ctrl+Shift.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\t' ||
           (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

void DocumentEditor::cutSelection()
{
    const QTextCursor cursor = textCursor();
    if (isReadOnly() || !cursor.hasSelection())
        return;
    copy();
    edit(cursor, LineEndEditing::removeSelection);
}

void DocumentEditor::removeSelected()
{
    edit(textCursor(), LineEndEditing::removeSelection);
}

QMimeData* DocumentEditor::createMimeDataFromSelection() const
{
    // The text document's own export makes a no-break space a plain one. The
    // selection's characters go out as they are, the joins of long lines left
    // out, each line break as "\n".
    auto* data = new QMimeData;
    data->setText(EditorLines::copiedText(textCursor()));
    return data;
}

void DocumentEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's Cut and Delete remove as the keys do.
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, void (DocumentEditor::*)()> removals[] = {
        {"edit-cut", &DocumentEditor::cutSelection},
        {"edit-delete", &DocumentEditor::removeSelected},
    };
    for (QAction* action : menu->actions()) {
        for (const auto& [name, removal] : removals) {
            if (action->objectName() != QLatin1String(name))
                continue;
            // An entry of the same look takes the place of the menu's own.
            auto* entry = new QAction(action->icon(), action->text(), menu);
            entry->setObjectName(action->objectName());
            entry->setEnabled(action->isEnabled());
            connect(entry, &QAction::triggered, this, removal);
            menu->insertAction(action, entry);
            menu->removeAction(action);
        }
    }
    menu->popup(event->globalPos());
}

void DocumentEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // A committed text the text document would not type as this editor does
    // (over more than one line, a line break, a paragraph made too long, a
    // replacement counted in offsets across joins) is typed in here, in one
    // undo step; what is still being composed is left to the text document.
    const QString commit = event->commitString();
    QTextCursor cursor = textCursor();
    const bool replaces = event->replacementStart() != 0 || event->replacementLength() != 0;
    const bool markStartingPiece = !commit.isEmpty() && commit.front().isMark() &&
                                   cursor.selectionStart() == cursor.block().position() &&
                                   EditorLines::endsInJoin(cursor.block().previous());
    if (isReadOnly() || commit.isEmpty() ||
        (!replaces && !markStartingPiece && !LineEndEditing::needsTyping(commit) &&
         staysWithinParagraph(cursor, commit.size()))) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    if (replaces) {
        const int at = m_lines.offsetOf(cursor.position()) + event->replacementStart();
        cursor.setPosition(m_lines.positionOf(std::max(at, 0)));
        cursor.setPosition(m_lines.positionOf(std::max(at + event->replacementLength(), 0)),
                           QTextCursor::KeepAnchor);
    }
    typeOver(cursor, commit);
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&composing);
    event->accept();
}

QVariant DocumentEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // An input method reads the text around the cursor as one line: a piece
    // of a long line is read with the pieces on either side of it.
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextBlock before = EditorLines::endsInJoin(block.previous()) ? block.previous() : block;
    const QTextBlock after = EditorLines::endsInJoin(block) ? block.next() : block;
    const bool around = query == Qt::ImSurroundingText || query == Qt::ImCursorPosition ||
                        query == Qt::ImAnchorPosition || query == Qt::ImTextBeforeCursor ||
                        query == Qt::ImTextAfterCursor;
    if (!around || (before == block && after == block))
        return QPlainTextEdit::inputMethodQuery(query);
    const int start = before.position();
    const int end = after.position() + after.length() - 1;
    const auto offsetIn = [&](int position) {
        return m_lines.offsetOf(std::clamp(position, start, end)) - m_lines.offsetOf(start);
    };
    QTextCursor line(document());
    line.setPosition(start);
    line.setPosition(end, QTextCursor::KeepAnchor);
    const QString text = EditorLines::selectedText(line);
    switch (query) {
    case Qt::ImSurroundingText:
        return text;
    case Qt::ImCursorPosition:
        return offsetIn(cursor.position());
    case Qt::ImAnchorPosition:
        return offsetIn(cursor.anchor());
    case Qt::ImTextBeforeCursor:
        return text.left(offsetIn(cursor.position()));
    default:
        return text.mid(offsetIn(cursor.position()));
    }
}

void DocumentEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // The word the text document selected goes on past the joins at its ends.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    const QTextDocument* doc = document();
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    for (QTextBlock block = doc->findBlock(start);
         start == block.position() && EditorLines::endsInJoin(block.previous()) &&
         isWordCharacter(doc->characterAt(start)) && isWordCharacter(doc->characterAt(start - 2));
         block = doc->findBlock(start)) {
        QTextCursor word(doc->findBlock(start - 1));
        word.setPosition(start - 1);
        word.movePosition(QTextCursor::StartOfWord);
        start = word.position();
    }
    for (QTextBlock block = doc->findBlock(end);
         end == block.position() + block.length() - 1 && EditorLines::endsInJoin(block) &&
         isWordCharacter(doc->characterAt(end - 1)) && isWordCharacter(doc->characterAt(end + 1));
         block = doc->findBlock(end)) {
        QTextCursor word(block.next());
        word.movePosition(QTextCursor::EndOfWord);
        end = word.position();
    }
    if (start == cursor.selectionStart() && end == cursor.selectionEnd())
        return;
    const bool forward = cursor.position() == cursor.selectionEnd();
    cursor.setPosition(forward ? start : end);
    cursor.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}
