// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentEditor.h"

#include "EditorAccessible.h"
#include "LineEndEditing.h"
#include "LongLines.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int LineEndProperty = LineEndEditing::Property;

LineEnd lineEndOf(char16_t c)
{
    if (c == QChar::LineSeparator)
        return LineEnd::Lf;
    return c == u'\r' ? LineEnd::Cr : LineEnd::CrLf;
}

// Where a run of line breaks of one kind ends, just after its last break.
struct Run {
    qsizetype end;
    LineEnd lineEnd;
};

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

// The area the text is drawn in passes the focus on to the editor, and Qt
// would announce it as focused too, a second object beside the editor.
class ViewportAccessible : public QAccessibleWidget {
public:
    explicit ViewportAccessible(QWidget* viewport)
        : QAccessibleWidget(viewport, QAccessible::Client)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && qobject_cast<DocumentEditor*>(widget->parentWidget()) &&
        static_cast<DocumentEditor*>(widget->parentWidget())->viewport() == widget)
        return new ViewportAccessible(widget);
    return nullptr;
}

} // namespace

DocumentEditor::DocumentEditor(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_longLines(new LongLines(this))
{
    EditorAccessible::install();
    setFont(editorFont());
    addZoomKeys();
    viewport()->installEventFilter(this);
    // Installing the same factory again leaves one copy.
    QAccessible::installFactory(accessibleFor);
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

// Builds a document's paragraphs from editor text that arrives a piece at a
// time, cut anywhere: every line break becomes a paragraph break, and a long
// line is cut into paragraphs joined by joins. The text goes in a run of
// breaks of one kind at a time, and the paragraphs a run makes take the block
// format the cursor has when it goes in. A line still open at the end of a
// piece goes on in the next one, or, when the two parts would make it longer
// than LongLines::Longest, is joined to it.
class DocumentEditor::TextAppender {
public:
    explicit TextAppender(QTextDocument* document)
        : m_cursor(document)
    {
        m_cursor.beginEditBlock();
    }

    void append(QString text)
    {
        const std::vector<qsizetype> cuts = LongLines::cuts(text);
        const qsizetype firstBreak = firstLineBreak(text);
        if (m_open > 0 && m_open + firstBreak > LongLines::Longest)
            endParagraph(LineEnd::Join);
        std::vector<Run> runs;
        auto* chars = reinterpret_cast<char16_t*>(text.data());
        auto cut = cuts.begin();
        for (qsizetype i = 0; i < text.size(); ++i) {
            for (; cut != cuts.end() && *cut == i; ++cut) {
                if (!runs.empty() && runs.back().lineEnd == LineEnd::Join)
                    runs.back().end = i;
                else
                    runs.push_back({i, LineEnd::Join});
            }
            const char16_t c = chars[i];
            if (!LineEndEditing::isLineBreak(c))
                continue;
            const LineEnd lineEnd = lineEndOf(c);
            m_others = m_others || lineEnd != LineEnd::CrLf;
            chars[i] = QChar::ParagraphSeparator;
            if (!runs.empty() && runs.back().lineEnd == lineEnd)
                runs.back().end = i + 1;
            else
                runs.push_back({i + 1, lineEnd});
        }
        m_others = m_others || !cuts.empty();
        qsizetype from = 0;
        cut = cuts.begin();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            setLineEnd(runs[r].lineEnd);
            // A join has no character of its own: each piece goes in, then a break.
            if (runs[r].lineEnd == LineEnd::Join) {
                for (; cut != cuts.end() && *cut <= runs[r].end; ++cut) {
                    m_cursor.insertText(text.sliced(from, *cut - from));
                    m_cursor.insertBlock();
                    from = *cut;
                }
            } else {
                m_lastLineEnd = runs[r].lineEnd;
            }
            // The last line has no line end of its own: it goes in with the last run.
            const qsizetype end = r + 1 < runs.size() ? runs[r].end : text.size();
            if (end > from)
                m_cursor.insertText(
                    from == 0 && end == text.size() ? text : text.sliced(from, end - from));
            from = std::max(from, end);
        }
        if (runs.empty() && !text.isEmpty())
            m_cursor.insertText(text);
        m_open = m_cursor.block().length() - 1;
    }

    // Whether a paragraph has a join or a line end other than CR LF.
    bool readByParagraph() const { return m_others; }

    void finish()
    {
        // The last paragraph says the line end of the line before it, as
        // Enter there would give, never a join.
        if (LineEndEditing::lineEndOf(m_cursor.block()) == LineEnd::Join)
            setLineEnd(m_lastLineEnd);
        m_cursor.endEditBlock();
    }

private:
    static qsizetype firstLineBreak(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (LineEndEditing::isLineBreak(text[i].unicode()))
                return i;
        }
        return text.size();
    }

    void setLineEnd(LineEnd lineEnd)
    {
        QTextBlockFormat format;
        format.setProperty(LineEndProperty, int(lineEnd));
        m_cursor.setBlockFormat(format);
    }

    void endParagraph(LineEnd lineEnd)
    {
        setLineEnd(lineEnd);
        m_others = true;
        m_cursor.insertBlock();
    }

    QTextCursor m_cursor;
    qsizetype m_open = 0; // characters of the line still open at the end
    LineEnd m_lastLineEnd = LineEnd::CrLf;
    bool m_others = false;
};

void DocumentEditor::setDocumentText(QString text)
{
    const bool others = text.contains(QChar::LineSeparator) || text.contains(u'\r');
    if (!others && LongLines::cuts(text).empty()) {
        m_longLines->setReadByParagraph(false);
        setPlainText(text);
        return;
    }
    setPlainText(QString());
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    TextAppender appender(doc);
    appender.append(std::move(text));
    appender.finish();
    m_longLines->setReadByParagraph(appender.readByParagraph());
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
}

bool DocumentEditor::setDocumentTextInPieces(const DocumentFiles::EditorTextSource& pieces)
{
    // The text goes into a document of its own, shown as it grows, so that a
    // Load given up midway can give the editor back its earlier document as
    // it was. The editor lays out a document it is given whole, so the new
    // one is given to it empty.
    QTextDocument* earlier = document();
    auto* built = new QTextDocument(this);
    built->setDocumentLayout(new QPlainTextDocumentLayout(built));
    built->setDefaultFont(earlier->defaultFont());
    built->setDocumentMargin(earlier->documentMargin());
    built->setUndoRedoEnabled(false);
    const bool earlierReadByParagraph = m_longLines->readByParagraph();
    // The control deletes the document it made itself when it is given another.
    earlier->setParent(this);
    setDocument(built);
    m_longLines->watch(built);
    std::optional<TextAppender> appender(std::in_place, built);
    const auto giveBack = [&] {
        appender.reset();
        setDocument(earlier);
        m_longLines->watch(earlier);
        m_longLines->setReadByParagraph(earlierReadByParagraph);
        delete built;
    };
    try {
        if (!pieces([&](QStringView piece) {
                appender->append(piece.toString());
                return true;
            })) {
            giveBack();
            return false;
        }
    } catch (...) {
        giveBack();
        throw;
    }
    appender->finish();
    m_longLines->setReadByParagraph(appender->readByParagraph());
    appender.reset();
    built->setUndoRedoEnabled(true);
    built->setModified(false);
    delete earlier;
    moveCursor(QTextCursor::Start);
    return true;
}

qint64 DocumentEditor::documentTextSize() const
{
    return document()->characterCount();
}

bool DocumentEditor::documentTextPieces(const DocumentFiles::TextPiece& piece) const
{
    QTextDocument* doc = document();
    const int end = doc->characterCount() - 1;
    QTextCursor cursor(doc);
    const auto textOf = [&cursor](int from, int to) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    if (!m_longLines->readByParagraph()) {
        for (int from = 0; from < end; from += TextPieceSize) {
            if (!piece(textOf(from, std::min(end, from + TextPieceSize))))
                return false;
        }
        return true;
    }
    // Paragraphs are taken whole, several at a time; the walk adds up their
    // lengths rather than asking each its position.
    std::vector<int> lineEndOfFormat;
    std::vector<std::pair<int, LineEnd>> ends; // in the piece, the paragraphs that are no CR LF
    int from = 0;
    int position = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        position += block.length();
        const bool last = !block.next().isValid();
        if (!last) {
            const auto index = static_cast<std::size_t>(block.blockFormatIndex());
            if (index >= lineEndOfFormat.size())
                lineEndOfFormat.resize(index + 1, -1);
            if (lineEndOfFormat[index] < 0)
                lineEndOfFormat[index] = block.blockFormat().intProperty(LineEndProperty);
            const auto lineEnd = LineEnd(lineEndOfFormat[index]);
            if (lineEnd != LineEnd::CrLf)
                ends.push_back({position - 1 - from, lineEnd});
        }
        if (!last && position - from < TextPieceSize)
            continue;
        const int to = last ? end : position;
        QString text = textOf(from, to);
        std::vector<qsizetype> joins;
        for (const auto& [at, lineEnd] : ends) {
            if (lineEnd == LineEnd::Join)
                joins.push_back(at);
            else
                text[at] = lineEnd == LineEnd::Lf ? QChar(QChar::LineSeparator) : QChar(u'\r');
        }
        LongLines::removeAt(text, joins);
        ends.clear();
        if (!text.isEmpty() && !piece(text))
            return false;
        from = to;
    }
    return true;
}

QString DocumentEditor::documentText() const
{
    // toPlainText() would turn a no-break space into a plain one; the raw text
    // keeps every character, and gives each paragraph break as U+2029.
    if (!m_longLines->readByParagraph())
        return document()->toRawText();
    QString text;
    text.reserve(document()->characterCount());
    documentTextPieces([&text](QStringView piece) {
        text += piece;
        return true;
    });
    return text;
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
    if (m_dragged) {
        // A text moved within the editor has just been removed, the joined
        // line ending as the text document chose: it ends as a removal leaves it.
        LineEndEditing::setLineEnd(m_dragged->from, m_dragged->lineEnd);
        m_dragged.reset();
    }
    QTextCursor cursor = textCursor();
    typeIn(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void DocumentEditor::dropEvent(QDropEvent* event)
{
    // A move within the editor removes the dragged text, then inserts it here.
    const QTextCursor dragged = textCursor();
    if (!isReadOnly() && event->source() == viewport() && event->dropAction() == Qt::MoveAction &&
        dragged.hasSelection())
        m_dragged = Dragged{
            dragged, LineEndEditing::lineEndOf(document()->findBlock(dragged.selectionEnd()))};
    QPlainTextEdit::dropEvent(event);
    m_dragged.reset();
}

void DocumentEditor::typeIn(QTextCursor& cursor, QStringView text)
{
    // A long line typed in goes in pieces.
    m_longLines->insertTyped(cursor, text);
}

void DocumentEditor::keyPressEvent(QKeyEvent* event)
{
    const auto handle = [this, event] {
        // Redo as Ctrl+Shift+Z does, for users of systems where Ctrl+Y is redo;
        // taken here, as the editor takes its own keys, and not as a shortcut,
        // which needs a window the desktop says is active.
        if (event->keyCombination() == (Qt::CTRL | Qt::Key_Y)) {
            redo();
            event->accept();
            return;
        }
        if (!isReadOnly() && editKeepingLineEnds(event)) {
            event->accept();
            ensureCursorVisible();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    };
    // The keys that must see the joins of a long line as nothing.
    if (!m_longLines->keyPress(event, handle))
        handle();
}

bool DocumentEditor::editKeepingLineEnds(QKeyEvent* event)
{
    QTextCursor cursor = textCursor();
    if (event == QKeySequence::InsertParagraphSeparator) {
        LineEndEditing::insertEnter(cursor);
    } else if (event == QKeySequence::InsertLineSeparator) {
        LineEndEditing::insertLineBreak(cursor, LineEnd::Lf);
        m_longLines->setReadByParagraph(true);
    } else if (event == QKeySequence::Cut) {
        cutSelection();
        return true;
    } else if (std::optional<QTextCursor> removal = removalBy(event)) {
        // Within a line the text document removes the same characters, and
        // keeps its way of making one undo step of a run of removals.
        if (removal->document()->findBlock(removal->selectionStart()) ==
            removal->document()->findBlock(removal->selectionEnd()))
            return false;
        cursor = *removal;
        LineEndEditing::removeSelection(cursor);
    } else if (typesText(event)) {
        const bool overLines =
            cursor.hasSelection() && document()->findBlock(cursor.selectionStart()) !=
                                         document()->findBlock(cursor.selectionEnd());
        if (!overLines && !LineEndEditing::needsTyping(event->text()))
            return false;
        typeIn(cursor, event->text());
    } else {
        return false;
    }
    setTextCursor(cursor);
    return true;
}

std::optional<QTextCursor> DocumentEditor::removalBy(QKeyEvent* event) const
{
    QTextCursor cursor = textCursor();
    const auto extendedBy = [&](QTextCursor::MoveOperation move) {
        if (!cursor.hasSelection())
            cursor.movePosition(move, QTextCursor::KeepAnchor);
        return cursor;
    };
    if (LongLines::isBackspace(*event) || event == QKeySequence::Backspace)
        return extendedBy(QTextCursor::PreviousCharacter);
    if (event == QKeySequence::Delete)
        return extendedBy(QTextCursor::NextCharacter);
    if (event == QKeySequence::DeleteStartOfWord)
        return extendedBy(QTextCursor::PreviousWord);
    if (event == QKeySequence::DeleteEndOfWord)
        return extendedBy(QTextCursor::NextWord);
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
    QTextCursor cursor = textCursor();
    if (isReadOnly() || !cursor.hasSelection())
        return;
    copy();
    LineEndEditing::removeSelection(cursor);
    setTextCursor(cursor);
}

void DocumentEditor::removeSelected()
{
    QTextCursor cursor = textCursor();
    LineEndEditing::removeSelection(cursor);
    setTextCursor(cursor);
}

QMimeData* DocumentEditor::createMimeDataFromSelection() const
{
    // The text document's own export makes a no-break space a plain one. The
    // selection's characters go out as they are, the joins of long lines left
    // out, each line break as "\n".
    auto* data = new QMimeData;
    data->setText(LongLines::copiedText(textCursor()));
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
    // A text an input method commits over a selection of more than one line
    // replaces it as a typed key does, in the same undo step.
    QTextCursor cursor = textCursor();
    const bool overLines = !isReadOnly() && !event->commitString().isEmpty() &&
                           cursor.hasSelection() &&
                           document()->findBlock(cursor.selectionStart()) !=
                               document()->findBlock(cursor.selectionEnd());
    if (!overLines) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    cursor.beginEditBlock();
    LineEndEditing::removeSelection(cursor);
    setTextCursor(cursor);
    QPlainTextEdit::inputMethodEvent(event);
    cursor.endEditBlock();
}
